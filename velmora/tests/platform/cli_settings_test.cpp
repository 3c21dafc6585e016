// The command line reads the editor's stored settings: the game folder when
// --game is not given, and the setup options that loading follows. It never
// writes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "platform/qsettings_store.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempDir;

TEST(VelmoraCliSettings, TheStoredFolderAndOptionsAreUsedAndNeverWritten) {
    TempDir dir;
    const std::filesystem::path game = dir / "game";
    ASSERT_TRUE(writeDemoFolder(game, {1, 100, 12, 5}));
    std::filesystem::remove(game / "TRDATA1.S16");
    const std::filesystem::path ini = dir / "settings.ini";
    auto store = [&](bool warnIfBidding) {
        QSettingsStore settingsFile(QString::fromStdString(ini.string()), QSettings::IniFormat);
        TSettings s;
        s.GamePath = game.string() + "/";
        s.setFlag(SetupFlag::WarnIfBidding, warnIfBidding);
        ASSERT_TRUE(saveSetup(settingsFile, s).Ok);
    };
    auto cli = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all = {"VELMORA_SETTINGS=" + ini.string(), VELMORA_CLI};
        all.insert(all.end(), args.begin(), args.end());
        return runCommand("env", all);
    };

    store(false);
    const auto stored = readFile(ini);
    auto r = cli({"slots"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("1\tDemo 1: ", 0), 0u) << r.out;
    // Without the bidding warning the missing transfer file does not matter.
    r = cli({"--slot", "1", "player", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(ini), stored);

    store(true);
    r = cli({"--slot", "1", "player", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Unable to open file."), std::string::npos) << r.err;
}

// The backup numbers stored for the editor apply to the command line: no
// minutes between backups, and two kept.
TEST(VelmoraCliSettings, TheStoredBackupNumbersApply) {
    TempDir dir;
    const std::filesystem::path game = dir / "game";
    ASSERT_TRUE(writeDemoFolder(game, {1, 100, 12, 5}));
    const std::filesystem::path ini = dir / "settings.ini";
    {
        QSettingsStore settingsFile(QString::fromStdString(ini.string()), QSettings::IniFormat);
        ASSERT_TRUE(settingsFile.writeInteger(kSetupKey, kBackupsKeptValue, 2));
        ASSERT_TRUE(settingsFile.writeInteger(kSetupKey, kBackupMinutesValue, 0));
        ASSERT_TRUE(settingsFile.flush());
    }
    auto cli = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all = {"VELMORA_SETTINGS=" + ini.string(),
                                        "VELMORA_BACKUP_DIR=" + (dir / "backups").string(), VELMORA_CLI, "--game",
                                        game.string(), "--slot", "1"};
        all.insert(all.end(), args.begin(), args.end());
        return runCommand("env", all);
    };
    for (const char* caps : {"IntCaps=1", "IntCaps=2", "IntCaps=3"}) {
        const auto r = cli({"player", "1", "set", caps});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const auto r = cli({"backups"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::splitLines(r.out).size(), 2u) << r.out;
}

}  // namespace
}  // namespace velmora
