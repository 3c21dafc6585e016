#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fault_injection.hpp"
#include "folder_snapshot.hpp"
#include "model/game_folder.hpp"
#include "model/player_model.hpp"
#include "records/record_files.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::Bytes;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;
using testsupport::readFile;

Bytes caption(const std::string& text) {
    Bytes record(80, 0);
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

// Runs the command line with a settings file of the test's own (missing, so
// the defaults apply) and backups in a folder of its own: a run never reads
// or touches the user's settings or backups.
testsupport::CommandResult runCli(std::vector<std::string> args) {
    static const TempDir settings;
    args.insert(args.begin(), {"VELMORA_SETTINGS=" + (settings / "settings.ini").string(),
                               "VELMORA_BACKUP_DIR=" + (settings / "backups").string(), VELMORA_CLI});
    return runCommand("env", args);
}

TEST(VelmoraCli, SlotsListsEachUsableSlotInUtf8) {
    TempDir dir;
    for (const char* f : {"CM2E16.EXE", "PLDATA1.S16", "TMDATA1.S16", "pldata2.s16"}) writeFile(dir / f, Bytes{0});
    Bytes idx = caption("Cup \xA3" "5M run");
    const Bytes second = caption("Second");
    idx.insert(idx.end(), second.begin(), second.end());
    writeFile(dir / "GAMESS16.IDX", idx);
    writeFile(dir / "GNDATA1.S16", Bytes{0, 0, 1, 3, 8, 97, 0, 0});

    const auto r = runCli({"--game", dir.path().string(), "slots"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\tCup \xC2\xA3" "5M run\tSunday, 3 August 1997\n2\tSecond\t\n");
    EXPECT_EQ(r.err, "");
}

TEST(VelmoraCli, PositionsDecodesAndEncodes) {
    auto r = runCli({"positions", "0x20A20"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Defender/Attacking Midfielder (Left)\nGoalkeeper\t0\nSweeper\t0\nDefender\t1\nAnchor\t0\n"
              "Midfielder\t1\nSupport\t1\nAttacker\t0\nLeftSide\t1\nRightSide\t0\nCentralSide\t0\n");
    r = runCli({"positions", "8320"});  // 0x2080 in decimal
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Defensive Midfielder/Forward");

    r = runCli({"positions", "--encode", "Attacker,Left,Central"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0x0A0800\nSupport,LeftSide,CentralSide\n");
}

TEST(VelmoraCli, FailuresExitOneWithAMessage) {
    TempDir dir;
    const auto r = runCli({"--game", dir.path().string(), "slots"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Invalid path specified."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("usage:"), std::string::npos);
}

TEST(VelmoraCli, WrongUsageExitsTwoAndHelpExitsZero) {
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"--game"},                          // no value
        {"--slot", "0", "positions", "2"},   // slots count from 1
        {"frobnicate"},
        {"--colour", "positions", "2"},
        {"positions"},
        {"positions", "0x1000000"},          // more than 24 bits
        {"positions", "12z"},
        {"positions", "--encode", "Defender,Winger"},
        {"--game", "/tmp", "slots", "extra"},
        {"--slot", "1", "player"},                         // no number
        {"--slot", "1", "player", "x"},
        {"--slot", "1", "player", "1", "--pretty"},
        {"--slot", "1", "player", "1", "set"},             // nothing to set
        {"--slot", "1", "team", "1", "set", "Standard"},   // not Field=Value
        {"--slot", "1", "player", "1", "set", "+=5"},      // a change of no field
        {"--slot", "1", "query"},                          // no statement
        {"--slot", "1", "query", "SELECT 1", "--format", "xml"},
        {"--slot", "1", "query", "SELECT 1", "--timeout", "0"},
        {"--slot", "1", "query", "SELECT 1", "--timeout", "ten"},
        {"--slot", "1", "query", "SELECT 1", "--timeout", "nan"},
        {"--slot", "1", "query", "SELECT 1", "--timeout"},             // no seconds
        {"--slot", "1", "export", "players", "--format", "csv", "--timeout", "5"},
        {"--slot", "1", "export", "players"},              // no format
        {"--slot", "1", "export", "coaches", "--format", "csv"},
        {"--slot", "1", "import", "players"},              // no file
        {"demo"},                                          // no folder
        {"demo", "/tmp/x", "--players", "many"},
        {"demo", "/tmp/x", "--teams", "3"},                // too few to make clubs
    };
    for (const auto& args : wrong) {
        const auto r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]);
        // One line that names the problem and points to the help.
        EXPECT_EQ(r.err.rfind("velmora-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find("(try velmora-cli --help)"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const auto help = runCli({"positions", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--game DIR slots"), std::string::npos);
    EXPECT_NE(help.out.find("player set --list"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

// The command line on a demo folder, reading settings from a file of the
// test's own (missing, so the defaults apply) instead of the user's.
class VelmoraCliOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        const auto r = cli({"demo", game(), "--slots", "1", "--players", "200", "--teams", "20"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.out, "wrote 1 slot of 200 players and 20 teams to " + game() + "\n");
    }
    std::string game() const { return (dir_ / "game").string(); }
    // Each run is stopped after a minute, so that a command that waits for
    // ever fails its test (exit 124) instead of hanging it.
    testsupport::CommandResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"60", "env", "VELMORA_SETTINGS=" + (dir_ / "settings.ini").string(),
                                   "VELMORA_BACKUP_DIR=" + (dir_ / "backups").string(), VELMORA_CLI});
        return runCommand("timeout", args);
    }
    testsupport::CommandResult onSlot(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--game", game(), "--slot", "1"});
        return cli(args);
    }
    // Where player `number`'s data block lies in the player file.
    std::size_t playerDataStart(int number) const {
        velmora::GameFiles files;
        std::vector<velmora::TRecordLocator> index;
        const std::string folder = velmora::normaliseFolder(game());
        EXPECT_TRUE(files.loadPlayersAndTeams(
            velmora::slotFileName(folder, velmora::kPlayerFilePrefix, 1),
            velmora::slotFileName(folder, velmora::kTeamFilePrefix, 1),
            [&](const velmora::ProgressPayload& payload, std::int64_t, velmora::ProgressCode code) {
                if (code == velmora::ProgressCode::PlayerIndexed)
                    index.push_back(*std::get<const velmora::TRecordLocator*>(payload));
            }));
        return static_cast<std::size_t>(index.at(static_cast<std::size_t>(number - 1)).DataStart);
    }
    std::filesystem::path file(const std::string& name) const { return dir_ / "game" / name; }

    TempDir dir_;
};

TEST_F(VelmoraCliOnDemo, PlayerShowsTheEditorsViewAndRawShowsTheStoredValues) {
    // Morale stored above its limit: shown as 20, stored as 25.
    const std::size_t at = playerDataStart(4);
    auto bytes = readFile(file("PLDATA1.S16"));
    bytes[at + velmora::PlayerField::Morale.Offset] = 25;
    writeFile(file("PLDATA1.S16"), bytes);

    const auto shown = onSlot({"player", "4", "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.front(), '{');
    for (const char* key : {"\"Number\": 4,", "\"Morale\": 20,", "\"MoraleText\": \"Superb\"", "\"Skills\": {",
                            "\"Contract\": {", "\"Bonuses\": {", "\"DomesticStats\": {", "\"AverageRating\": ",
                            "\"Age\": ", "\"PositionText\": ", "\"AskingPriceText\": ", "\"ConditionText\": ",
                            "\"FormText\": ", "\"Club\": ", "\"Nation\": ", "\"OnLoanTo\": "})
        EXPECT_NE(shown.out.find(key), std::string::npos) << key;
    const auto raw = onSlot({"player", "4", "--raw"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_NE(raw.out.find("\nMorale\t25\n"), std::string::npos);
    EXPECT_NE(raw.out.find("\nSkills.Aggression\t"), std::string::npos);
    // Showing never writes.
    EXPECT_EQ(readFile(file("PLDATA1.S16")), bytes);

    const auto team = onSlot({"team", "7", "--json"});
    ASSERT_EQ(team.exitCode, 0) << team.err;
    for (const char* key : {"\"TeamName\": ", "\"HomeShirtColour\": ", "\"HomeKitHint\": ", "\"FinanceMonth\": {",
                            "\"TicketSales\": ", "\"CurrentBalance\": ", "\"Squad\": [", "\"ShortList\": "})
        EXPECT_NE(team.out.find(key), std::string::npos) << key;
}

TEST_F(VelmoraCliOnDemo, SetSavesOnlyThatRecordsDataBlock) {
    const auto before = readFile(file("PLDATA1.S16"));
    const auto r = onSlot({"player", "12", "set", "Morale=7", "Positions=Defender,Midfielder,Left",
                           "Skills.Off the Ball=3", "BirthYear=1975", "Contract.Wages=1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto after = readFile(file("PLDATA1.S16"));
    ASSERT_EQ(after.size(), before.size());
    const std::size_t at = playerDataStart(12);
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            ASSERT_TRUE(i >= at && i < at + velmora::kPlayerDataSize) << "byte " << i;
        }

    const auto shown = onSlot({"player", "12"});
    for (const char* line : {"\nMorale\t7\n", "\nPositionFlags\tDefender,Midfielder,LeftSide\n",
                             "\nSkills.OffTheBall\t3\n", "\nBirthYear\t1975\n", "\nContract.Wages\t1234\n",
                             "\nPositionText\tDefender/Midfielder (Left)\n"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line;

    const auto teamSet = onSlot({"team", "7", "set", "HomeShirt=vlred", "AwayShorts=0", "Ticket Sales=5000",
                                 "CurrentBalance=-1000"});
    ASSERT_EQ(teamSet.exitCode, 0) << teamSet.err;
    const auto team = onSlot({"team", "7"});
    for (const char* line : {"\nHomeShirt\t133\n", "\nHomeShirtColour\tVLRED\n", "\nAwayShortsColour\tBLACK\n",
                             "\nFinanceMonth.TicketSales\t5000\n", "\nCurrentBalance\t-1000\n"})
        EXPECT_NE(team.out.find(line), std::string::npos) << line;
}

TEST_F(VelmoraCliOnDemo, ChangesOutsideTheEditorsLimitsWriteNothing) {
    const std::vector<std::vector<std::string>> refused = {
        {"player", "3", "set", "Morale=7", "Morale=21"},  // one bad change spoils them all
        {"player", "3", "set", "Ability=201"},
        {"player", "3", "set", "TransferStatus=4"},
        {"player", "3", "set", "ClubTeam=2"},             // not edited by the editor
        {"player", "3", "set", "Shoe=9"},
        {"player", "3", "set", "Skills.Juggling=9"},
        {"player", "3", "set", "BirthYear=1995"},
        {"player", "3", "set", "Positions=Winger"},
        {"player", "3", "set", "DomesticStats.Apps=1", "DomesticStats.RatingTotal=11"},
        {"player", "3", "set", "BirthMonth=2", "BirthDay=30"},
        {"team", "3", "set", "HomeShirt=3"},              // a reserved colour
        {"team", "3", "set", "StadiumCapacity=900001"},
        {"team", "3", "set", "CurrentBalance=800000001"},
        {"team", "3", "set", "FinanceSeason.Prize Money=1"},
        {"team", "3", "set", "ManagerNo=1"},
    };
    const auto players = readFile(file("PLDATA1.S16"));
    const auto teams = readFile(file("TMDATA1.S16"));
    for (const auto& args : refused) {
        const auto r = onSlot(args);
        EXPECT_EQ(r.exitCode, 1) << args.back() << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readFile(file("PLDATA1.S16")), players);
    EXPECT_EQ(readFile(file("TMDATA1.S16")), teams);
}

// `set` takes Field+=N and Field-=N as a batch of that one record does:
// each changes the value the earlier changes left, through the field's
// rules, and a change the batch refuses is refused with the same reason.
TEST_F(VelmoraCliOnDemo, SetAddsAndSubtractsAsABatchOfOneRecord) {
    struct Case {
        std::string Kind;  // player or team
        std::string Number;
        std::vector<std::string> Changes;
        std::string Field;  // the field whose value moves by Step
        std::int64_t Step = 0;
    };
    const std::vector<Case> accepted = {
        {"player", "12", {"Ability+=5"}, "Ability", 5},
        {"player", "12", {"Ability-=7", "Morale=7"}, "Ability", -7},
        {"player", "12", {"Ability+=2", "Ability+=3"}, "Ability", 5},  // the second adds to the first
        {"player", "30", {"Contract.Wages+=100", "Morale-=1"}, "Contract.Wages", 100},
        {"team", "3", {"CurrentBalance-=1000"}, "CurrentBalance", -1000},
        {"team", "4", {"StadiumCapacity+=10", "Blend=2"}, "StadiumCapacity", 10},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.Kind + " " + c.Number + " " + c.Changes.front());
        std::vector<std::string> batch = {"batch", c.Kind + "s", "Number = " + c.Number};
        batch.insert(batch.end(), c.Changes.begin(), c.Changes.end());
        batch.push_back("--dry-run");
        const auto dry = onSlot(batch);
        ASSERT_EQ(dry.exitCode, 0) << dry.err;
        std::vector<std::string> set = {c.Kind, c.Number, "set"};
        set.insert(set.end(), c.Changes.begin(), c.Changes.end());
        const auto r = onSlot(set);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string shown = "\n" + onSlot({c.Kind, c.Number}).out;
        // Every field the batch would change holds the batch's value.
        bool stepped = false;
        std::istringstream report(dry.out);
        for (std::string line; std::getline(report, line) && line.rfind(c.Number + "\t", 0) == 0;) {
            std::vector<std::string> f;
            for (std::size_t from = 0, tab = 0; tab != std::string::npos; from = tab + 1) {
                tab = line.find('\t', from);
                f.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
            }
            ASSERT_EQ(f.size(), 4u) << line;
            EXPECT_NE(shown.find("\n" + f[1] + "\t" + f[3] + "\n"), std::string::npos) << line;
            if (f[1] == c.Field) {
                EXPECT_EQ(std::stoll(f[3]) - std::stoll(f[2]), c.Step) << line;
                stepped = true;
            }
        }
        EXPECT_TRUE(stepped) << dry.out;
    }

    const std::vector<std::vector<std::string>> refused = {
        {"player", "12", "set", "MoraleText+=1"},  // a word, not a number
        {"player", "12", "set", "Positions-=1"},
        {"player", "12", "set", "Ability+=x"},
        {"player", "12", "set", "Ability+=500"},    // past 200
        {"player", "12", "set", "Morale=7", "Ability-=500"},
        {"team", "3", "set", "HomeShirt+=1"},
    };
    const auto players = readFile(file("PLDATA1.S16"));
    const auto teams = readFile(file("TMDATA1.S16"));
    for (const auto& args : refused) {
        SCOPED_TRACE(args.back());
        const auto r = onSlot(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string head = "velmora-cli: ", tail = "; nothing was written\n";
        ASSERT_TRUE(r.err.starts_with(head) && r.err.ends_with(tail)) << r.err;
        const std::string reason = r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
        std::vector<std::string> batch = {"batch", args[0] + "s", "Number = " + args[1]};
        batch.insert(batch.end(), args.begin() + 3, args.end());
        const auto b = onSlot(batch);
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_NE(b.err.find(args[0] + " " + args[1] + ": " + reason + "\n"), std::string::npos) << b.err;
    }
    EXPECT_EQ(readFile(file("PLDATA1.S16")), players);
    EXPECT_EQ(readFile(file("TMDATA1.S16")), teams);
}

// A command that only reads creates and changes nothing: no settings
// folder or file, no backup folder in the home folder (the settings are
// read where the user keeps them: no settings file of the test's own is
// named), and the game folder stays as it was.
TEST_F(VelmoraCliOnDemo, CommandsThatOnlyReadCreateAndChangeNothing) {
    const std::vector<std::vector<std::string>> reads = {
        {"--help"},
        {"positions", "0x20A20"},
        {"player", "set", "--list"},
        {"team", "set", "--list"},
        {"--game", game(), "slots"},
        {"--game", game(), "--slot", "1", "player", "3"},
        {"--game", game(), "--slot", "1", "player", "3", "--json"},
        {"--game", game(), "--slot", "1", "player", "3", "--raw"},
        {"--game", game(), "--slot", "1", "team", "2", "--json"},
        {"--game", game(), "--slot", "1", "search", "players", "a"},
        {"--game", game(), "--slot", "1", "search", "teams", "a"},
        {"--game", game(), "--slot", "1", "query", "SELECT count(*) FROM players"},
        {"--game", game(), "--slot", "1", "query", "SELECT * FROM squads", "--format", "json"},
        {"--game", game(), "--slot", "1", "export", "players", "--format", "csv"},
        {"--game", game(), "--slot", "1", "export", "teams", "--format", "json"},
        {"--game", game(), "--slot", "1", "backups"},
    };
    const auto folder = velmora::testing_folder::snapshot(game());
    TempDir home;
    for (const auto& args : reads) {
        std::vector<std::string> run = {"60", "env", "-u", "VELMORA_SETTINGS", "-u", "VELMORA_BACKUP_DIR",
                                        "HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(), VELMORA_CLI};
        run.insert(run.end(), args.begin(), args.end());
        const auto r = runCommand("timeout", run);
        const std::string command = args[args.size() > 4 ? 4 : 0];
        EXPECT_EQ(r.exitCode, 0) << command << ": " << r.err;
        std::string made;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            made += entry.path().string() + " ";
        EXPECT_EQ(made, "") << command;
        EXPECT_EQ(velmora::testing_folder::differing(velmora::testing_folder::snapshot(game()), folder), "") << command;
    }
}

TEST_F(VelmoraCliOnDemo, RecordsAndSlotsThatAreNotThereFail) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--game", game(), "--slot", "1", "player", "201"}, "there is no player 201 (the slot has 200)"},
        {{"--game", game(), "--slot", "1", "team", "21"}, "there is no team 21"},
        {{"--game", game(), "--slot", "2", "player", "1"}, "slot 2 is not available"},
    };
    for (const Case& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    std::filesystem::remove(file("GNDATA1.S16"));
    const auto r = cli({"--game", game(), "--slot", "1", "player", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Unable to open file."), std::string::npos) << r.err;
    // Without --game the stored folder is used: none is stored here, so the
    // current folder, which is no game folder.
    const auto noGame = cli({"slots"});
    EXPECT_EQ(noGame.exitCode, 1);
    EXPECT_NE(noGame.err.find("Invalid path specified."), std::string::npos) << noGame.err;
}

TEST_F(VelmoraCliOnDemo, DemoNeverWritesOverAFolderThatHoldsFiles) {
    // The folder of SetUp holds a game now: a second demo over it is refused.
    std::vector<std::pair<std::string, Bytes>> before;
    for (const auto& entry : std::filesystem::directory_iterator(game()))
        before.emplace_back(entry.path().filename().string(), readFile(entry.path()));
    const auto r = cli({"demo", game(), "--players", "300", "--seed", "2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "velmora-cli: " + game() +
                         " is not empty; a demo folder is written only into a new or empty folder, so that no "
                         "game's files are replaced; nothing was written\n");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game())) {
        ++files;
        const auto kept = std::find_if(before.begin(), before.end(),
                                       [&](const auto& b) { return b.first == entry.path().filename().string(); });
        ASSERT_NE(kept, before.end()) << entry.path();
        EXPECT_EQ(readFile(entry.path()), kept->second) << kept->first;
    }
    EXPECT_EQ(files, before.size());

    const auto disk = testsupport::SmallDisk::mount(256 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const auto full = cli({"demo", (*disk / "game").string()});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("(No space left on device); the files written so far were removed"), std::string::npos)
        << full.err;
    EXPECT_TRUE(std::filesystem::is_empty(disk->path()));
}

TEST_F(VelmoraCliOnDemo, AGeneralDataFileThatIsAFifoNeitherHangsNorOpens) {
    testsupport::makeFifo(file("GNDATA1.S16"));
    const auto slots = cli({"--game", game(), "slots"});
    EXPECT_EQ(slots.exitCode, 0) << slots.err;
    EXPECT_EQ(slots.out.substr(0, 2), "1\t");
    EXPECT_EQ(slots.out.substr(slots.out.size() - 2), "\t\n");  // no game date
    const auto opened = onSlot({"player", "1"});
    EXPECT_EQ(opened.exitCode, 1);
    EXPECT_NE(opened.err.find("Unable to open file."), std::string::npos) << opened.err;
}

// A save that the disk stops part way: the command fails, says what the
// file holds, and the file is as it was.
TEST_F(VelmoraCliOnDemo, ASetCutShortLeavesTheFileAsItWas) {
    struct Case {
        std::vector<std::string> Args;
        std::string File;
        std::string Says;
    };
    const std::size_t at = playerDataStart(150);
    // Without a backup first, whose copies the same limit would stop.
    const Case cases[] = {
        {{"--no-backup", "player", "150", "set", "Morale=7"}, "PLDATA1.S16",
         "velmora-cli: cannot save player 150: cannot write PLDATA1.S16 (File too large); the file was left as it "
         "was\n"},
        {{"--no-backup", "team", "20", "set", "Standard=1"}, "TMDATA1.S16",
         "velmora-cli: cannot save team 20: cannot write TMDATA1.S16 (File too large); the file was left as it "
         "was\n"},
    };
    for (const Case& c : cases) {
        const Bytes before = readFile(file(c.File));
        // Writes stop inside player 150's data block, or inside the team
        // file's last block.
        const std::uint64_t limit = c.File == "PLDATA1.S16" ? at + 100 : before.size() - 100;
        testsupport::CommandResult r;
        {
            const testsupport::WriteLimit cut(limit);
            r = onSlot(c.Args);
        }
        EXPECT_EQ(r.exitCode, 1) << c.File;
        EXPECT_EQ(r.err, c.Says);
        EXPECT_EQ(readFile(file(c.File)), before) << c.File;
    }
}

}  // namespace
