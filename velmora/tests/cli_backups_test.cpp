// velmora-cli's backups: a write backs the slot up unless a recent backup is
// there (never with --no-backup), `backups` lists them newest first and
// `backups restore ID` puts one back byte for byte; an unknown ID, wrong
// usage and a backup that cannot be made each write nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup_checks.hpp"
#include "common/backup_store.hpp"
#include "folder_snapshot.hpp"
#include "model/demo_folder.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::CommandResult;
using testsupport::runCommand;
using testsupport::splitLines;
using testsupport::TempDir;

using FolderBytes = testing_folder::Snapshot;
using testing_folder::snapshot;

// A one-slot demo folder, the command line on its slot 1 with settings of
// its own (missing: the defaults) and backups in the test's folder.
class VelmoraCliBackups : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writeDemoFolder(game(), {1, 150, 15, 9})); }

    [[nodiscard]] fs::path game() const { return dir_ / "game"; }
    [[nodiscard]] CommandResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"VELMORA_SETTINGS=" + (dir_ / "settings.ini").string(),
                                   "VELMORA_BACKUP_DIR=" + backupDir.string(), VELMORA_CLI, "--game",
                                   game().string(), "--slot", "1"});
        return runCommand("env", args);
    }
    // The listing's lines, each split at its tabs.
    [[nodiscard]] std::vector<std::vector<std::string>> listed() const {
        const CommandResult r = cli({"backups"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return testsupport::tabLines(r.out);
    }

    TempDir dir_;
    fs::path backupDir = dir_ / "backups";
};

TEST_F(VelmoraCliBackups, AWriteIsBackedUpAndPutBackByteForByte) {
    const FolderBytes original = snapshot(game());
    EXPECT_TRUE(listed().empty());

    CommandResult r = cli({"player", "5", "set", "IntCaps=999"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A second write within ten minutes is covered by the first backup.
    r = cli({"team", "7", "set", "Blend=254"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const FolderBytes edited = snapshot(game());
    ASSERT_NE(edited, original);

    const std::string id = testsupport::onlyBackupListed(listed(), "velmora-cli player 5 set");
    ASSERT_FALSE(id.empty());

    r = cli({"backups", "restore", id});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(snapshot(game()), original);
    const auto out = splitLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0], "restored backup " + id + " to slot 1: PLDATA1.S16, TMDATA1.S16");
    auto lines = listed();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(out[1], "slot 1 as it was is backup " + lines[0][0]);
    EXPECT_EQ(lines[0][2], "velmora-cli backups restore " + id);
    EXPECT_EQ(lines[1][0], id);

    // The slot as it was before the restore comes back as well.
    r = cli({"--no-backup", "backups", "restore", lines[0][0]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(snapshot(game()), edited);
    EXPECT_EQ(splitLines(r.out).size(), 1u) << r.out;  // --no-backup: nothing put aside
    EXPECT_EQ(listed().size(), 2u);
    r = cli({"backups", "restore", lines[0][0]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "slot 1 holds backup " + lines[0][0] + " already; nothing was written\n");
}

TEST_F(VelmoraCliBackups, NoBackupWritesWithoutOne) {
    const CommandResult r = cli({"--no-backup", "player", "5", "set", "IntCaps=999"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(backupDir));
    EXPECT_TRUE(listed().empty());
}

TEST_F(VelmoraCliBackups, RefusalsWriteNothing) {
    ASSERT_EQ(cli({"player", "5", "set", "IntCaps=999"}).exitCode, 0);
    const FolderBytes before = snapshot(game());

    CommandResult r = cli({"backups", "restore", "20000101-000000-000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velmora-cli: there is no backup 20000101-000000-000 of slot 1\n");
    EXPECT_EQ(r.out, "");
    r = cli({"backups", "restore", "../game"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("there is no backup ../game of slot 1"), std::string::npos) << r.err;

    for (const auto& wrong : {std::vector<std::string>{"backups", "restore"},
                              {"backups", "restore", "a", "b"},
                              {"backups", "list"}}) {
        r = cli(wrong);
        EXPECT_EQ(r.exitCode, 2) << wrong.back();
        EXPECT_NE(r.err.find("(try velmora-cli --help)"), std::string::npos) << r.err;
    }
    EXPECT_EQ(snapshot(game()), before);
    EXPECT_EQ(listed().size(), 1u);
}

// A backup that cannot be made stops the write: a store inside the game
// folder is refused.
TEST_F(VelmoraCliBackups, AStoreInsideTheGameFolderStopsTheWrite) {
    backupDir = game() / "backups";
    const FolderBytes before = snapshot(game());
    CommandResult r = cli({"player", "5", "set", "IntCaps=999"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot save player 5: no backup of slot 1 could be made"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("lies inside the game folder"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(game()), before);
    EXPECT_FALSE(fs::exists(backupDir));
    r = cli({"backups"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("lies inside the game folder"), std::string::npos) << r.err;
}

TEST_F(VelmoraCliBackups, TheHelpSaysWhereBackupsGo) {
    const CommandResult r = runCommand(VELMORA_CLI, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* text : {"backups restore ID", "--no-backup", "~/.local/share/velmora/backups"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora
