#pragma once
// Brevant's one setting: the file of the unit table. The window reads it at
// load and stores it when the user chooses another table.

#include <QString>
#include <memory>

class QSettings;

namespace brevant {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored unit table file, or the default in the user's data folder.
    [[nodiscard]] virtual QString unitTablePath() const = 0;
    virtual void setUnitTablePath(const QString& path) = 0;
};

// The setting kept by QSettings: by default in the user's configuration
// folder ($XDG_CONFIG_HOME or ~/.config, Brevant/Brevant.ini), or in the given INI file.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString& iniFile);
    ~QtSettingsStore() override;

    [[nodiscard]] QString unitTablePath() const override;
    void setUnitTablePath(const QString& path) override;

private:
    std::unique_ptr<QSettings> settings_;
};

// The default unit table file, from $XDG_DATA_HOME or the home folder.
[[nodiscard]] QString defaultUnitTablePath();

// The user's data folder, which holds Brevant's own: $XDG_DATA_HOME or
// ~/.local/share, by the same rule as the default unit table file.
[[nodiscard]] QString userDataFolder();

}  // namespace brevant
