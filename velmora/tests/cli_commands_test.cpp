// velmora-cli's commands as every build of it runs them, the Windows build
// under Wine too: the program is started directly (no `env` or `timeout`),
// its settings and backups pointed at the test's own folder through the
// test program's environment. A build without SQLite answers `query` with
// its reason and runs every other command.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "folder_snapshot.hpp"
#include "run_command.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::CommandResult;
using testsupport::runCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class VelmoraCliCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const CommandResult made = cli({"demo", game(), "--slots", "1", "--players", "120", "--teams", "20"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    std::string game() const { return (dir_ / "game").string(); }
    CommandResult cli(const std::vector<std::string>& args) const { return runCommand(VELMORA_CLI, args); }
    CommandResult onSlot(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--game", game(), "--slot", "1"});
        return cli(args);
    }

    TempDir dir_;
    ScopedEnv settings_{"VELMORA_SETTINGS", (dir_ / "settings.ini").string()};
    ScopedEnv backups_{"VELMORA_BACKUP_DIR", (dir_ / "backups").string()};
};

// What a user reads and writes a slot with: the slots, a player, an export
// to a file and to standard output, a change and an import of a change list.
TEST_F(VelmoraCliCommands, ReadExportChangeAndImportASlot) {
    const CommandResult slots = cli({"--game", game(), "slots"});
    ASSERT_EQ(slots.exitCode, 0) << slots.err;
    EXPECT_EQ(slots.out.substr(0, 2), "1\t");

    const CommandResult shown = onSlot({"player", "3", "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"Number\": 3,"), std::string::npos);

    const std::string csv = (dir_ / "players.csv").string();
    const CommandResult exported = onSlot({"export", "players", "--format", "csv", "--out", csv});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::vector<std::string> lines = testsupport::splitLines(testsupport::slurp(csv));
    ASSERT_EQ(lines.size(), 121u);  // the heading and one line per player
    EXPECT_EQ(lines[0].substr(0, 7), "Number,");
    EXPECT_EQ(lines[1].substr(0, 2), "1,");
    const CommandResult teams = onSlot({"export", "teams", "--format", "json"});
    ASSERT_EQ(teams.exitCode, 0) << teams.err;
    EXPECT_EQ(teams.out.front(), '[');
    EXPECT_NE(teams.out.find("\"TeamName\": "), std::string::npos);

    const CommandResult set = onSlot({"player", "5", "set", "Contract.Wages=1234"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::string changes = (dir_ / "changes.json").string();
    {
        std::ofstream out(changes, std::ios::binary);
        out << "[{\"Number\": 5, \"Contract\": {\"Wages\": 2000}}, {\"Number\": 6, \"Contract_Wages\": 2000}]";
    }
    const CommandResult imported = onSlot({"import", "players", changes});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out.rfind("5\tContract.Wages\t1234\t2000\n", 0), 0u) << imported.out;
    EXPECT_NE(imported.out.find("\n6\tContract.Wages\t"), std::string::npos);
    for (const char* number : {"5", "6"})
        EXPECT_NE(onSlot({"player", number, "--raw"}).out.find("\nContract.Wages\t2000\n"), std::string::npos);
}

// A query, and a batch (which selects by a query's expression), run where
// the build has SQLite; elsewhere each is refused with the reason (exit 1),
// the slot's files untouched.
TEST_F(VelmoraCliCommands, QueryRunsOrSaysTheBuildHasNone) {
    const auto before = velmora::testing_folder::snapshot(game());
    const CommandResult r = onSlot({"query", "SELECT count(*) FROM players"});
    const CommandResult batch = onSlot({"batch", "players", "Number <= 3", "Ability=100", "--dry-run"});
#if VELMORA_HAVE_SQLITE
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("120"), std::string::npos);
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
#else
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "velmora-cli: query is not available in this build (it needs SQLite)\n");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(batch.err, "velmora-cli: batch is not available in this build (it needs SQLite)\n");
#endif
    EXPECT_EQ(velmora::testing_folder::snapshot(game()), before);
}

}  // namespace
