// The setup page's rules: the folder a lower-case text names on a file
// system that keeps case, the choice made the settings and stored, and the
// recent folders.

#include "model/setup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(SetupFolder, ALowerCaseTextFindsTheFolderWhateverItsCase) {
    testsupport::TempDir dir;
    const std::string root = dir.path().string();
    fs::create_directories(dir.path() / "Games" / "CM2 Enhanced");
    fs::create_directories(dir.path() / "games2");
    const std::string base = setupEditText(root);  // the temporary folder may hold capitals too

    struct Case {
        std::string Typed;
        std::string Expected;
    };
    const Case cases[] = {
        {"/games/cm2 enhanced", "/Games/CM2 Enhanced/"},
        {"/games/cm2 enhanced/", "/Games/CM2 Enhanced/"},
        {"/games2", "/games2/"},
        // From the first name that matches nothing on, the text stays as typed.
        {"/games/missing/cm2", "/Games/missing/cm2/"},
    };
    // Where the file system finds names whatever their case (Windows), the
    // text as typed already names the folder and is kept.
    const bool anyCase = fs::exists(dir.path() / "GAMES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        const std::string typed = base + c.Typed;
        EXPECT_EQ(setupFolder(typed), anyCase ? (typed.ends_with('/') ? typed : typed + '/') : root + c.Expected);
    }
    // A folder dropped on the window, or any file inside it.
    EXPECT_EQ(droppedFolder(root + "/Games"), root + "/Games/");
    testsupport::writeFile(dir.path() / "Games" / "CM2E16.EXE", {});
    EXPECT_EQ(droppedFolder(root + "/Games/CM2E16.EXE"), root + "/Games/");
    // The edit shows lower case only.
    EXPECT_EQ(setupEditText("/Games/CM2 Enhanced/"), "/games/cm2 enhanced/");
}

TEST(SetupChoice, AnAcceptedChoiceBecomesTheSettingsAndIsStoredWithTheRecentFolders) {
    MemorySettingsStore store;
    TSettings s;
    ASSERT_TRUE(loadSettings(store, s).Ok);
    SetupChoice choice = setupChoiceOf(s);
    EXPECT_EQ(choice.Folder, ".");
    EXPECT_EQ(setupChoiceOf(s, "/run/only/").Folder, "/run/only/");
    // The options in page order (&1 .. &8) with their defaults.
    EXPECT_EQ(choice.Options, (std::array<bool, 8>{false, false, true, true, true, true, false, true}));

    choice.Folder = "/games/cm2/";
    choice.FormatName = 9;
    choice.Options = {true, false, false, true, false, true, true, false};
    applySetup(s, choice);
    EXPECT_EQ(s.FormatName, 6);
    EXPECT_TRUE(s.flag(SetupFlag::ConfirmUnsavedPlayer));
    EXPECT_FALSE(s.flag(SetupFlag::RememberPlayer));
    EXPECT_TRUE(s.flag(SetupFlag::UpdateManagerHistory));
    EXPECT_FALSE(s.flag(SetupFlag::WarnIfBidding));
    choice.Folder = "/other/";
    applySetup(s, choice);
    ASSERT_TRUE(saveSetup(store, s).Ok);

    TSettings reread;
    ASSERT_TRUE(loadSettings(store, reread).Ok);
    EXPECT_EQ(reread.GamePath, "/other/");
    EXPECT_EQ(reread.RecentFolders, (std::vector<std::string>{"/other/", "/games/cm2/"}));
    choice.FormatName = 6;
    EXPECT_EQ(setupChoiceOf(reread), choice);
}

TEST(SetupChoice, RecentFoldersKeepTheLastFiveNewestFirstWithoutRepeats) {
    std::vector<std::string> recent;
    for (const char* folder : {"/a/", "/b/", "/c/", "/b/", "/d/", "/e/", "/f/", "", "/bad\nname/"})
        rememberFolder(recent, folder);
    EXPECT_EQ(recent, (std::vector<std::string>{"/f/", "/e/", "/d/", "/b/", "/c/"}));
}

}  // namespace
}  // namespace velmora
