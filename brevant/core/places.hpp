#pragma once
// Where Brevant looks for things on this system: the unit table's default
// file and the game's folder of saved games.

#include <filesystem>
#include <optional>
#include <string>

namespace brevant {

// The unit table's default file: "Brevant/units.db" in the user's data
// folder, $XDG_DATA_HOME when it is set to an absolute path, else
// ~/.local/share. The caller passes the two variables (null when unset).
[[nodiscard]] std::filesystem::path defaultUnitTablePath(const char* xdgDataHome, const char* home);

// The game's "SaveGame" folder inside a Wine prefix: "drive_c/Program
// Files/Dark Omen/SaveGame" (or under "Program Files (x86)"), each name
// matched without regard to case. The prefixes tried are $WINEPREFIX, then
// ~/.wine. Gives nothing when no such folder exists.
[[nodiscard]] std::optional<std::filesystem::path> findSaveGameFolder(const char* winePrefix, const char* home);

}  // namespace brevant
