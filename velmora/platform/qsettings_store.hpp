#pragma once
// The program's settings store over QSettings: the registry key
// "HKEY_CURRENT_USER\Software\Velmora" on Windows, elsewhere the user's
// settings file of organisation "Software" and application "Velmora"
// (on Linux ~/.config/Software/Velmora.conf).

#include <QSettings>
#include <QString>

#include <memory>

#include "model/settings.hpp"

namespace velmora {

class QSettingsStore final : public SettingsStore {
public:
    // The program's own location in the given format (the native one by
    // default; QSettings::setPath decides where other formats live).
    explicit QSettingsStore(QSettings::Format format = QSettings::NativeFormat);
    // An explicit settings file.
    QSettingsStore(const QString& fileName, QSettings::Format format);

    bool openKey(std::string_view key) override;
    std::optional<std::int32_t> readInteger(std::string_view key, std::string_view name) override;
    std::optional<std::string> readString(std::string_view key, std::string_view name) override;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) override;
    bool writeInteger(std::string_view key, std::string_view name, std::int32_t value) override;
    bool writeString(std::string_view key, std::string_view name, std::string_view value) override;
    bool writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value) override;
    bool flush() override;

    [[nodiscard]] QString fileName() const { return settings_->fileName(); }

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace velmora
