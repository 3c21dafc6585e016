// `batch`: one change to every player (team) a WHERE expression selects,
// through the rules of `set`, all or nothing, with a report of each
// changed field.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folder_snapshot.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "records/record_writer.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testing_folder::snapshot;
using testing_folder::Snapshot;
using testsupport::runCommand;
using testsupport::TempDir;

// A one-slot demo folder whose player 1 is injured and players 2 to 4 fit.
class VelmoraCliBatch : public ::testing::Test {
protected:
    // slot_ is built with the same options that writeDemoFolder gets, altered in memory, and then
    // written out as the player file, so slot_ and the disk hold the same players and a test can
    // work out its expected answers from slot_.
    void SetUp() override {
        slot_ = buildDemoSlot(options_, 1);
        for (std::size_t i = 0; i < 4; ++i) {
            // Both injury fields are set for each of the four players, so the generator's own
            // values cannot decide who is injured. Happiness becomes 40 + i: players 2, 3 and 4
            // hold 41, 42 and 43, the old values the first test expects.
            PlayerData& d = slot_.Players[i].Data;
            set(d, PlayerField::Injury1, static_cast<std::uint16_t>(i == 0 ? 3 : 0));
            set(d, PlayerField::Injury2, static_cast<std::uint16_t>(i == 0 ? 4 : 0));
            set(d, PlayerField::Happiness, static_cast<std::uint8_t>(40 + i));
        }
        ASSERT_TRUE(writeDemoFolder(game_.path(), options_));
        // Comes after writeDemoFolder, so that the altered players are what the file holds in the
        // end.
        ASSERT_TRUE(writeBytes(game_ / "PLDATA1.S16", playerFileBytes(slot_.Players)));
    }

    // A command that hangs is ended by `timeout` after 60 seconds and fails its test. `env` points
    // the settings and the backups at this test's own folders, so a run does not depend on what
    // the user has set.
    testsupport::CommandResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"60", "env", "VELMORA_SETTINGS=" + (game_ / "settings.ini").string(),
                                   "VELMORA_BACKUP_DIR=" + backups_.path().string(), VELMORA_CLI, "--game",
                                   game_.path().string(), "--slot", "1", "batch"});
        return runCommand("timeout", args);
    }
    // The game folder's files and every file of the backups.
    [[nodiscard]] Snapshot files() const {
        // Backups go in under the prefix "backups/", so one comparison of two snapshots covers
        // both folders, and a refused batch that left a backup behind shows as a difference.
        Snapshot all = snapshot(game_.path());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(backups_.path()))
            if (entry.is_regular_file())
                all["backups/" + std::filesystem::relative(entry.path(), backups_.path()).string()] =
                    testsupport::readFile(entry.path());
        return all;
    }
    // `player` counts from 1 as on the command line, so player 2 is Players[1].
    [[nodiscard]] int condition(int player) const {
        normalisePlayer(slot_.Players[static_cast<std::size_t>(player - 1)], {});
        return velmora::condition(slot_.Players[static_cast<std::size_t>(player - 1)].Data);
    }

    DemoOptions options_{.Slots = 1, .Players = 120, .Teams = 12, .Seed = 3};
    // Mutable because condition(), a const method, normalises the record in place before it reads
    // it.
    mutable DemoSlot slot_;
    TempDir game_, backups_;
};

TEST_F(VelmoraCliBatch, ReportsEachChangedFieldThenWritesAllInOneBackup) {
    const auto r = cli({"players", "Number BETWEEN 2 AND 4", "Happiness+=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each line is number, field, old value and new value with tabs between: player 2 goes from 40
    // + 1 = 41 to 51.
    EXPECT_EQ(r.out, "2\tHappiness\t41\t51\n3\tHappiness\t42\t52\n4\tHappiness\t43\t53\n3 players written\n");
    EXPECT_EQ(r.err, "");
    // Three players changed and the folder holds one entry, so the backup is made per batch and
    // not per player.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(backups_.path()), {}), 1) << "one backup of the slot";
    // The next batch starts from what this one wrote.
    const auto again = cli({"players", "Number = 2", "Happiness-=1"});
    EXPECT_EQ(again.out, "2\tHappiness\t51\t50\n1 player written\n");
}

// The cases run in order on one folder, and the one that writes is the last, so `before` is the
// right comparison for each of them. A writing case put earlier would spoil those after it.
TEST_F(VelmoraCliBatch, ARefusingPlayerRefusesTheWholeBatchUnlessSkipped) {
    const Snapshot before = files();
    struct Case {
        std::vector<std::string> Options;
        int Exit;
        bool Writes;
        std::string Summary;  // the last line, on standard output or standard error
    };
    const std::string refusal = "player 1: 'Condition=100': the player is injured (Fix=1 clears the injury first)\n";
    const Case cases[] = {
        {{}, 1, false, "velmora-cli: 1 of 4 players refuses the changes; nothing was written (--skip-refused writes the others)\n"},
        {{"--dry-run"}, 1, false, "velmora-cli: 1 of 4 players refuses the changes; nothing was written (--skip-refused writes the others)\n"},
        {{"--dry-run", "--skip-refused"}, 0, false, "3 players to write (dry run: nothing was written), 1 refused\n"},
        {{"--skip-refused"}, 0, true, "3 players written, 1 refused\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options.empty() ? "no options" : c.Options.back() + " " + c.Options.front());
        std::vector<std::string> args = {"players", "Number <= 4", "Condition=100"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const auto r = cli(args);
        EXPECT_EQ(r.exitCode, c.Exit) << r.err;
        // The size is checked first because the first case has no options, and Options[0] would be
        // out of range.
        const bool dry = c.Options.size() > 0 && c.Options[0] == "--dry-run";
        // slot_ stays as SetUp made it while the command changes the files, so condition() still
        // gives the old values here. A player already at 100 has no line, as nothing of his would
        // change.
        std::string changes;
        for (int p = 2; p <= 4; ++p)
            if (condition(p) != 100) changes += std::to_string(p) + "\tCondition\t" + std::to_string(condition(p)) + "\t100\n";
        // The refusal goes to standard error in each case. The summary follows the result: on
        // standard output with exit 0, after the refusal on standard error with exit 1.
        if (c.Exit == 0) {
            EXPECT_EQ(r.out, changes + c.Summary);
            EXPECT_EQ(r.err, refusal);
        } else {
            EXPECT_EQ(r.out, dry ? changes : "") << "a refused batch shows what it would write only in a dry run";
            EXPECT_EQ(r.err, refusal + c.Summary);
        }
        EXPECT_EQ(files() == before, !c.Writes) << "the folder and the backups are as before exactly when nothing is written";
    }
}

// Exit 1 means that the expression or a change was refused, exit 2 that the command line itself is
// wrong.
TEST_F(VelmoraCliBatch, TheExpressionOnlyReadsAndTheUsageIsChecked) {
    const Snapshot before = files();
    // The first expression closes a parenthesis and adds a statement of its own, which must end as
    // a query error. The recursive one has no end, so only --timeout stops it, long before the 60
    // seconds of cli().
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Error;  // a part of standard error
    } cases[] = {
        {{"players", "Number = 1); DELETE FROM players; SELECT (1", "Happiness=1"}, 1, "velmora-cli: query:"},
        {{"players", "NoSuchColumn = 1", "Happiness=1"}, 1, "no such column: NoSuchColumn"},
        {{"players", "Number IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)",
          "Happiness=1", "--timeout", "0.2"},
         1, "stopped after 0.2 seconds (--timeout)"},
        {{"players", "Number = 1", "Happiness=1", "--timeout", "0"}, 2, "--timeout needs a number of seconds"},
        {{"players", "Number = 1", "Age=30"}, 1, "'Age=30': Age is not edited by the editor; nothing was written"},
        {{"players", "Number = 1", "Skills.Passing+=x"}, 1, "'Skills.Passing+=x': 'x' is not a whole number"},
        {{"squads", "Number = 1", "Happiness=1"}, 2, "batch needs 'players' or 'teams'"},
        {{"players"}, 2, "batch needs a WHERE expression"},
        {{"players", "Number = 1"}, 2, "batch needs at least one Field=Value change"},
        {{"players", "Number", "=", "1", "Happiness=1"}, 2, "'=' is not a Field=Value, Field+=N or Field-=N change"},
        {{"players", "Number = 1", "Happiness=1", "--force"}, 2, "unknown option '--force'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.size() > 1 ? c.Args[1] : c.Args[0]);
        const auto r = cli(c.Args);
        EXPECT_EQ(r.exitCode, c.Exit);
        EXPECT_NE(r.err.find(c.Error), std::string::npos) << r.err;
    }
    EXPECT_TRUE(files() == before);
}

TEST_F(VelmoraCliBatch, TeamsTakeTheTeamFieldsOfSet) {
    const auto r = cli({"teams", "Number IN (7, 8)", "HomeShirt=VLRED", "StadiumCapacity-=0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = testsupport::splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    // The count is worked out from the output, since a team may wear the kit already.
    // StadiumCapacity-=0 changes nothing and gives no line, so each line before the summary is one
    // team: three lines end with "2 teams written", two with "1 team written".
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " team" + (lines.size() == 2 ? "" : "s") + " written");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find("\tHomeShirt\t"), std::string::npos);
    EXPECT_EQ(cli({"teams", "Number = 7", "HomeShirt=VLRED"}).out, "0 teams written\n") << "a kit it has already";
}

}  // namespace
