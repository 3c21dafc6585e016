/*
 * Checks two path lookups that take their environment values as plain arguments, so no test has to
 * change the process environment. One lookup is compared with fixed paths; the other searches real
 * folders made under a temporary home.
 */
#include "core/places.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace brevant {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(Places, DefaultUnitTableLivesInTheUserDataFolder) {
    EXPECT_EQ(defaultUnitTablePath("/data", "/home/u"), fs::path("/data/Brevant/units.db"));
    EXPECT_EQ(defaultUnitTablePath(nullptr, "/home/u"), fs::path("/home/u/.local/share/Brevant/units.db"));
    // An empty value counts as unset and gives the same path as a null pointer.
    EXPECT_EQ(defaultUnitTablePath("", "/home/u"), fs::path("/home/u/.local/share/Brevant/units.db"));
    // A relative XDG_DATA_HOME is not to be used.
    EXPECT_EQ(defaultUnitTablePath("rel", "/home/u"), fs::path("/home/u/.local/share/Brevant/units.db"));
}

TEST(Places, SaveGameFolderIsFoundInAWinePrefixInAnyCase) {
    TempDir home;
    const char* h = home.path().c_str();
    EXPECT_FALSE(findSaveGameFolder(nullptr, h).has_value());

    const fs::path inDefault = home / ".wine/drive_c/program files/DARK OMEN/SaveGame";
    fs::create_directories(inDefault);
    // The result keeps the spelling found on disk, here DARK OMEN and SaveGame.
    EXPECT_EQ(findSaveGameFolder(nullptr, h), inDefault);

    // $WINEPREFIX comes first, and 64-bit prefixes keep the game under (x86).
    const fs::path inPrefix = home / "games/drive_c/Program Files (x86)/Dark Omen/savegame";
    fs::create_directories(inPrefix);
    EXPECT_EQ(findSaveGameFolder((home / "games").c_str(), h), inPrefix);
    // A prefix without the game falls back to .wine in the home folder.
    EXPECT_EQ(findSaveGameFolder((home / "elsewhere").c_str(), h), inDefault);
}

}  // namespace
}  // namespace brevant
