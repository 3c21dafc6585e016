// The editor's stored settings as the command line reads them. Reading goes
// through loadSettings like the editor's start-up, over a store that drops
// every write, so that the command line never changes the user's settings,
// and that never asks whether a key could be written: QSettings finds that
// out by making the settings folder and a file in it, and reading must
// leave the user's folders as they are.
//
// On Windows the settings are in the registry, read through QSettings.
// Elsewhere they are files, read without Qt (see model/ini_settings.hpp):
// a command that needs nothing else of Qt then starts without loading it.

#include <cstdlib>
#include <memory>

#include "cli/cli.hpp"

#ifdef VELMORA_STORED_SETTINGS
#ifdef _WIN32
#include "platform/qsettings_store.hpp"
#else
#include "model/ini_settings.hpp"
#endif
#endif

namespace velmora::cli {

TSettings storedSettings() {
    TSettings settings;
#ifdef VELMORA_STORED_SETTINGS
    const char* file = std::getenv("VELMORA_SETTINGS");
    const bool named = file != nullptr && *file != '\0';
#ifdef _WIN32
    std::unique_ptr<QSettingsStore> store;
    if (named)
        store = std::make_unique<QSettingsStore>(QString::fromLocal8Bit(file), QSettings::IniFormat);
    else
        store = std::make_unique<QSettingsStore>();
#else
    const auto environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto store = std::make_unique<IniSettingsStore>(
        IniSettingsStore::fromFiles(named ? std::vector<std::string>{file} : iniSettingsFiles(environment)));
#endif
    ReadOnlySettingsStore readOnly(*store);
    (void)loadSettings(readOnly, settings);  // a store that cannot be read leaves the defaults
#endif
    return settings;
}

}  // namespace velmora::cli
