/*
 * Stores each setting under one path built from its key and name, all through a single QSettings
 * object. Reads return nothing when the value is absent or of the wrong kind, with byte arrays
 * kept apart from numbers and text. Writes only hand the value to QSettings; whether it reached
 * storage is known after flush, so call that last and check its result.
 */
#include "platform/qsettings_store.hpp"

#include <QByteArray>
#include <QVariant>

namespace velmora {

namespace {

// Key "Options" and name "Width" give "Options/Width"; QSettings takes the slash as its group
// separator. Sizes are passed because a string_view need not end in a null.
QString fullKey(std::string_view key, std::string_view name) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) + QLatin1Char('/') +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::unique_ptr<QSettings> programSettings(QSettings::Format format) {
#ifdef Q_OS_WIN
    // The registry path is spelled out because organisation "Software" and application "Velmora"
    // would lead to HKEY_CURRENT_USER\Software\Software\Velmora.
    if (format == QSettings::NativeFormat)
        return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Velmora"),
                                           QSettings::NativeFormat);
#endif
    return std::make_unique<QSettings>(format, QSettings::UserScope, QStringLiteral("Software"),
                                       QStringLiteral("Velmora"));
}

}  // namespace

QSettingsStore::QSettingsStore(QSettings::Format format) : settings_(programSettings(format)) {}

QSettingsStore::QSettingsStore(const QString& fileName, QSettings::Format format)
    : settings_(std::make_unique<QSettings>(fileName, format)) {}

bool QSettingsStore::openKey(std::string_view) {
    // Keys come into being with their first value; a store that cannot be
    // written to counts as a key that cannot be opened.
    return settings_->isWritable() && settings_->status() != QSettings::AccessError;
}

std::optional<std::int32_t> QSettingsStore::readInteger(std::string_view key, std::string_view name) {
    const QVariant v = settings_->value(fullKey(key, name));
    // A byte array would convert as well: the bytes "12" would read as the number 12. Binary
    // values therefore count as absent here.
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return std::nullopt;
    bool ok = false;
    const int value = v.toInt(&ok);  // text formats hand integers back as text
    if (!ok) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::string> QSettingsStore::readString(std::string_view key, std::string_view name) {
    const QVariant v = settings_->value(fullKey(key, name));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return std::nullopt;
    return v.toString().toStdString();
}

std::optional<std::vector<std::uint8_t>> QSettingsStore::readBinary(std::string_view key, std::string_view name) {
    const QVariant v = settings_->value(fullKey(key, name));
    // The INI format marks byte arrays in its text, so their type survives a reload and this test
    // works there too.
    if (!v.isValid() || v.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray bytes = v.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool QSettingsStore::writeInteger(std::string_view key, std::string_view name, std::int32_t value) {
    if (!settings_->isWritable()) return false;
    settings_->setValue(fullKey(key, name), static_cast<int>(value));
    // True means QSettings accepted the value, not that it has been saved.
    return true;
}

bool QSettingsStore::writeString(std::string_view key, std::string_view name, std::string_view value) {
    if (!settings_->isWritable()) return false;
    settings_->setValue(fullKey(key, name), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    return true;
}

bool QSettingsStore::writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value) {
    if (!settings_->isWritable()) return false;
    settings_->setValue(fullKey(key, name),
                        QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
    return true;
}

bool QSettingsStore::flush() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace velmora
