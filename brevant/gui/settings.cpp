#include "gui/settings.hpp"

#include <QFile>
#include <QSettings>
#include <cstdlib>

#include "core/places.hpp"

namespace brevant {

namespace {
const QString kUnitTableKey = QStringLiteral("UnitTable");
}

QString defaultUnitTablePath() {
    return QFile::decodeName(
        brevant::defaultUnitTablePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")).string().c_str());
}

QString userDataFolder() {
    const auto table = brevant::defaultUnitTablePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return QFile::decodeName(table.parent_path().parent_path().string().c_str());
}

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevant"),
                                            QStringLiteral("Brevant"))) {}

QtSettingsStore::QtSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::unitTablePath() const {
    const QString stored = settings_->value(kUnitTableKey).toString();
    return stored.isEmpty() ? defaultUnitTablePath() : stored;
}

void QtSettingsStore::setUnitTablePath(const QString& path) {
    settings_->setValue(kUnitTableKey, path);
    settings_->sync();
}

}  // namespace brevant
