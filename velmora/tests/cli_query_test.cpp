// The command line as one scripting interface: the player schema (numbers
// from 1, full years, fixed keys), `set` under the editor's rules, `query`
// over the slot's tables, `export` and `import`. Answers are computed from
// the demo generator's records and the core's own rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_injection.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "records/record_writer.hpp"
#include "records/text_encoding.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::Bytes;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::splitLines;
using testsupport::TempDir;

// A one-slot demo folder whose player 1 is an injured goalkeeper, player 2
// a player without a contract on a free transfer; and its players as the
// editor shows them.
class VelmoraCliQuery : public ::testing::Test {
protected:
    // The players are altered in memory, written as the player file, and then copied to shown_ and
    // normalised there. slot_ therefore keeps what the files hold and shown_ what the program
    // should report: the tests take expected player values from shown_, and teams and transfers
    // from slot_.
    void SetUp() override {
        slot_ = buildDemoSlot(options_, 1);
        PlayerData& keeper = slot_.Players[0].Data;
        // With the goalkeeper's bit alone, player 1 gets a goalkeeper's captions, such as "Aerial
        // Ability" for Heading.
        setPositionsMask(keeper, kGoalkeeperBit);
        set(keeper, PlayerField::Injury1, 3);
        set(keeper, PlayerField::Injury2, 4);
        PlayerData& free = slot_.Players[1].Data;
        set(free, PlayerField::TransferStatus, kOnFreeTransfer);
        set(free, PlayerField::NoContract, 1);
        // Players 3 and 4: fit, under contract, not on a free transfer, in
        // average form.
        for (std::size_t i : {2u, 3u}) {
            // Indexes 2 and 3 are players 3 and 4. What the rules of `set` look at is fixed here
            // and not left to the generator, so a refusal in a test comes from the change it makes
            // and not from the seed.
            PlayerData& d = slot_.Players[i].Data;
            set(d, PlayerField::Injury1, 0);
            set(d, PlayerField::TransferStatus, 1);
            set(d, PlayerField::NoContract, 0);
            set(d, PlayerField::Form, 65);
        }
        ASSERT_TRUE(writeDemoFolder(dir_.path(), options_));
        ASSERT_TRUE(writeBytes(dir_ / "PLDATA1.S16", playerFileBytes(slot_.Players)));
        for (TPlayerRecord& p : slot_.Players) {
            shown_.push_back(p);
            normalisePlayer(shown_.back(), game());
        }
    }

    // Ages and normalising go by the date in the game, not by the day on which the test runs.
    [[nodiscard]] GameDay game() const { return {slot_.GameDate.Day, slot_.GameDate.Month, slot_.GameDate.Year}; }

    // Each call is a new process, so a value that a later call reads back has come from the files.
    // `timeout` ends a command that hangs after 60 seconds.
    testsupport::CommandResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"60", "env", "VELMORA_SETTINGS=" + (dir_ / "settings.ini").string(),
                                   "VELMORA_BACKUP_DIR=" + backups_.path().string(), VELMORA_CLI, "--game",
                                   dir_.path().string(), "--slot", "1"});
        return runCommand("timeout", args);
    }
    // Contents of the game folder only, so backups are not seen here. The settings file's path
    // lies in this folder too: a command that created it would show as a difference.
    [[nodiscard]] std::vector<Bytes> files() const {
        std::vector<Bytes> all;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) all.push_back(readFile(entry.path()));
        return all;
    }
    // `import TABLE` of a change list in a file of the test's own,
    // changes().
    testsupport::CommandResult importJson(const std::string& table, const std::string& json) const {
        // The list is kept outside the game folder, so that writing it does not alter what files()
        // compares.
        testsupport::writeFile(changes(), Bytes(json.begin(), json.end()));
        return cli({"import", table, changes().string()});
    }
    [[nodiscard]] std::filesystem::path changes() const { return changesDir_ / "changes.json"; }
    // The tab-separated rows of a query, without the header.
    std::vector<std::string> rows(const std::string& sql) const {
        // TSV gives one line per row, so a case can state a row as one string with tabs. EXPECT
        // and not ASSERT, because ASSERT_EQ can only return from a void function. Empty output is
        // left alone, as erasing the first element of an empty vector is undefined.
        const auto r = cli({"query", sql, "--format", "tsv"});
        EXPECT_EQ(r.exitCode, 0) << sql << "\n" << r.err;
        auto lines = splitLines(r.out);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    // One slot, 300 players, 30 teams, seed 11. The tests count on these numbers: 301 is the first
    // player number beyond the end, and 30 the last team.
    DemoOptions options_{1, 300, 30, 11};
    DemoSlot slot_;
    std::vector<TPlayerRecord> shown_;
    TempDir dir_;
    TempDir backups_;     // the slot's backups, outside the game folder
    TempDir changesDir_;  // change lists to import
};

TEST_F(VelmoraCliQuery, QueriesAnswerAsTheCoreDoes) {
    std::vector<std::string> young, passing, squad;
    std::size_t squads = 0;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const PlayerData& d = shown_[i].Data;
        // The same three conditions as the WHERE clause of the second case, asked of the core.
        // Index i is player i + 1.
        if (playerAge(d, game()) <= 21 && get(d, PlayerField::Ability) >= 100 &&
            get(d, PlayerField::TransferStatus) != 5)
            young.push_back(std::to_string(i + 1) + "\t" + std::to_string(get(d, PlayerField::Ability)));
        // Byte 230 of a record is what the tables call Skills_Passing.
        if (d[230] >= 15) passing.push_back(std::to_string(i + 1));
    }
    // Sorts by the ability after the tab, highest first. Rows were added in order of number and a
    // stable sort keeps that order among equals, as ORDER BY Ability DESC, Number does: players 7,
    // 9 and 12 with 120, 130 and 120 come out as 9, 7, 12.
    std::stable_sort(young.begin(), young.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.find('\t') + 1)) > std::stoi(b.substr(b.find('\t') + 1));
    });
    for (const TTeamRecord& t : slot_.Teams) squads += squadEntries(t).size();
    const TTeamRecord& team9 = slot_.Teams[8];
    for (const std::uint16_t p : squadEntries(team9)) squad.push_back(std::to_string(p + 1));
    const PlayerData& p17 = shown_[16].Data;
    // Clubs are stored from 0 and shown from 1, so the expected row has club17 + 1 while Teams is
    // indexed with club17 itself. Player 17 must have a club under this seed, because that team's
    // name is read.
    const std::uint16_t club17 = get(p17, PlayerField::ClubTeam);

    struct Case {
        std::string Sql;
        std::vector<std::string> Rows;
    };
    // Stored forms differ from shown ones, and the expected rows convert them: years are kept as
    // years since 1900 (75 is 1975), and names are kept in code page 1252 and come out as UTF-8.
    // Player 1 is the injured goalkeeper of SetUp, hence "Injured" and "Aerial Ability".
    const std::vector<Case> cases = {
        {"SELECT count(*) FROM players", {std::to_string(slot_.Players.size())}},
        {"SELECT Number, Ability FROM players WHERE Age <= 21 AND Ability >= 100 AND TransferStatus <> 5 "
         "ORDER BY Ability DESC, Number",
         young},
        {"SELECT Number FROM players WHERE Skills_Passing >= 15", passing},
        {"SELECT ClubTeam, Club, BirthYear, Contract_Wages, Contract_ExpiryYear FROM players WHERE Number = 17",
         {std::to_string(club17 + 1) + "\t" + cp1252ToUtf8(slot_.Teams[club17].TeamName) + "\t" +
          std::to_string(1900 + get(p17, PlayerField::BirthYear)) + "\t" + std::to_string(get(p17, PlayerField::Wages)) +
          "\t" + std::to_string(1900 + get(p17, PlayerField::ExpiryYear))}},
        {"SELECT AskingPriceText, ConditionText, SkillCaptions_Heading FROM players WHERE rowid = 1",
         {cp1252ToUtf8(askingPriceText(shown_[0])) + "\tInjured\tAerial Ability"}},
        {"SELECT count(*) FROM squads WHERE List = 'Squad'", {std::to_string(squads)}},
        {"SELECT Player FROM squads WHERE Team = 9 AND List = 'Squad' ORDER BY Place", squad},
        {"SELECT Number FROM players WHERE Number = 0 OR Number = 301", {}},
        // SQLite's core, date, math, JSON and window functions.
        {"SELECT abs(-3), upper('ab'), length('abc'), date('2026-01-31', '+1 day'), round(sqrt(16) + pi(), 2), "
         "json_extract('{\"a\": [1, 2]}', '$.a[1]'), '{\"b\": 7}' ->> 'b'",
         {"3\tAB\t3\t2026-02-01\t7.14\t2\t7"}},
        {"SELECT Number, row_number() OVER (ORDER BY Number DESC), count(*) OVER () FROM players WHERE Number <= 2 "
         "ORDER BY Number",
         {"1\t2\t2", "2\t1\t2"}},
        {"SELECT count(*) FROM squads WHERE Team = 9 AND List = 'Squad' AND Player IN "
         "(SELECT value FROM teams, json_each('[' || Squad || ']') WHERE Number = 9)",
         {std::to_string(squad.size())}},
        {"SELECT count(*) FROM transfers WHERE Player > 0", {std::to_string([&] {
             // A transfer has one row per bid, and one row even without a bid: a BidCount of 0
             // counts as 1, one above kBidSlots as kBidSlots.
             std::size_t n = 0;
             for (const TTransferEntry& t : slot_.Transfers)
                 n += std::max<std::size_t>(std::min<std::size_t>(t.BidCount, kBidSlots), 1);
             return n;
         }())}},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.Sql), c.Rows) << c.Sql;
}

TEST_F(VelmoraCliQuery, StatementsThatWriteOrFailNameTheProblem) {
    const auto before = files();
    struct Case {
        std::string Sql;
        std::string Says;
    };
    // "not authorized" is the answer of SQLite's authorizer and "syntax error" that of its parser;
    // the other texts are the program's own or name the column. Each case asks for the words of
    // the check that should stop it, so a statement refused for another reason fails the test.
    const std::vector<Case> cases = {
        {"DELETE FROM players", "query: "},
        {"UPDATE players SET Ability = 1", "query: "},
        {"CREATE TABLE t(x)", "not authorized"},
        {"ATTACH '" + (dir_ / "x.db").string() + "' AS x", "not authorized"},
        {"PRAGMA writable_schema = 1", "not authorized"},
        {"SELECT 1; DELETE FROM players", "only one statement"},
        {"SELEC Number FROM players", "syntax error"},
        {"SELECT Nope FROM players", "no such column: Nope"},
        // Statements that are not reads, whether or not SQLite calls them
        // writing.
        {"REINDEX", "query: REINDEX is not a read"},
        {"/* tidy */ reindex", "query: REINDEX is not a read"},
        {"VACUUM", "would write"},
        {"ANALYZE", "not authorized"},
        {"BEGIN", "not authorized"},
        // Functions beyond SQLite's core: the tokenizer's pointer in and
        // out, loading code, full-text matching.
        {"SELECT hex(fts3_tokenizer('simple'))", "not authorized to use function: fts3_tokenizer"},
        {"SELECT fts3_tokenizer('simple', x'0000000000000000')", "not authorized to use function: fts3_tokenizer"},
        {"SELECT load_extension('x')", "not authorized to use function: load_extension"},
        {"SELECT Number FROM players WHERE Surname MATCH 'a'", "not authorized to use function: MATCH"},
    };
    for (const Case& c : cases) {
        const auto r = cli({"query", c.Sql});
        EXPECT_EQ(r.exitCode, 1) << c.Sql;
        EXPECT_EQ(r.out, "") << c.Sql;
        EXPECT_NE(r.err.find(c.Says), std::string::npos) << c.Sql << ": " << r.err;
    }
    EXPECT_EQ(files(), before);
    // ATTACH names this file inside the game folder; a refusal must come before SQLite creates it.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.db"));
}

// A value exported in a form that the import reads differently would count as a change, so "0
// written" for the whole table checks the two formats against each other, field by field.
TEST_F(VelmoraCliQuery, ExportImportedBackChangesNothing) {
    const auto before = files();
    TempDir out;
    for (const std::string table : {"players", "teams"}) {
        const std::string file = (out / (table + ".json")).string();
        auto r = cli({"export", table, "--format", "json", "--out", file});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        r = cli({"import", table, file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "0 " + table + " written\n");
    }
    EXPECT_EQ(files(), before);

    // The CSV export has the columns of a query over the whole table.
    const auto csv = cli({"export", "players", "--format", "csv"});
    const auto query = cli({"query", "SELECT * FROM players", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out, query.out);
    // The heading and 300 players make 301 lines; a line break inside a value would raise the
    // count.
    EXPECT_EQ(splitLines(csv.out).size(), slot_.Players.size() + 1);
}

// An export that cannot be written whole fails and leaves no file.
TEST_F(VelmoraCliQuery, AnExportThatDoesNotFitFailsAndLeavesNoFile) {
    // 64 KiB is less than the JSON of 300 players takes, so the disk fills up part of the way
    // through the export.
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const auto r = cli({"export", "players", "--format", "json", "--out", (*disk / "players.json").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // Empty means neither players.json nor a partly written file under another name.
    EXPECT_TRUE(std::filesystem::is_empty(disk->path()));
}

// Output to a full disk is a failure with a message, never a success.
TEST_F(VelmoraCliQuery, OutputToAFullDiskFails) {
    for (const char* format : {"csv", "json"}) {
        // runCommand collects standard output itself, so a shell is needed to send it to
        // /dev/full, where each write fails for lack of space. The second "sh" becomes $0, so "$@"
        // starts at `env`; `exec` puts the command in the shell's place, and the exit code is the
        // program's own.
        const auto r = runCommand("sh", {"-c", "exec \"$@\" >/dev/full", "sh", "env",
                                         "VELMORA_SETTINGS=" + (dir_ / "settings.ini").string(), VELMORA_CLI, "--game",
                                         dir_.path().string(), "--slot", "1", "export", "players", "--format", format});
        EXPECT_EQ(r.exitCode, 1) << format;
        EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
    }
}

// --out names where the export goes: a device is written into, not
// replaced; a link keeps pointing at the file it names; a folder is refused.
TEST_F(VelmoraCliQuery, ExportOutputGoesIntoWhatTheNameIs) {
    // /dev/full can be opened but not written, so the failure shows that the export did go to the
    // device. For a root user, renaming a finished file onto the name would replace the device,
    // hence the checks on its type and on what lies beside it.
    auto r = cli({"export", "teams", "--format", "csv", "--out", "/dev/full"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write /dev/full"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_FALSE(std::filesystem::exists("/dev/full.partial"));

    TempDir out;
    // A link stores only a path, so it can be made before teams.csv exists. The text "old" is what
    // the export has to replace through the link.
    std::filesystem::create_symlink(out / "teams.csv", out / "link.csv");
    testsupport::writeFile(out / "teams.csv", Bytes{'o', 'l', 'd'});
    r = cli({"export", "teams", "--format", "csv", "--out", (out / "link.csv").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(out / "link.csv"));
    const Bytes written = readFile(out / "teams.csv");
    // The same export to standard output gives the bytes the file must hold.
    EXPECT_EQ(std::string(written.begin(), written.end()), cli({"export", "teams", "--format", "csv"}).out);

    r = cli({"export", "teams", "--format", "csv", "--out", out.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
}

// The new file an export is written into is made where nothing can be
// planted: a link at any name beside FILE is never written through. A link
// that leads nowhere is refused; a file replaced keeps its permissions.
TEST_F(VelmoraCliQuery, ExportNeverWritesThroughAPlantedLinkAndKeepsTheFilesMode) {
    TempDir out;
    // other.txt is the witness: the planted names all link to it, so an export that opened one of
    // them for writing would change this content.
    const Bytes other{'o', 't', 'h', 'e', 'r'};
    testsupport::writeFile(out / "other.txt", other);
    // The names a writer beside FILE might choose, planted in advance.
    for (const char* planted : {"teams.csv.partial", ".teams.csv.new", "teams.csv.tmp", "teams.csv~"})
        std::filesystem::create_symlink(out / "other.txt", out / planted);
    testsupport::writeFile(out / "teams.csv", Bytes{'o', 'l', 'd'});
    // Owner only, which is narrower than what a new file usually gets, so permissions that were
    // kept can be told from default ones.
    std::filesystem::permissions(out / "teams.csv", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    auto r = cli({"export", "teams", "--format", "csv", "--out", (out / "teams.csv").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(out / "other.txt"), other);
    EXPECT_FALSE(std::filesystem::is_symlink(out / "teams.csv"));
    const Bytes written = readFile(out / "teams.csv");
    EXPECT_EQ(std::string(written.begin(), written.end()), cli({"export", "teams", "--format", "csv"}).out);
    EXPECT_EQ(std::filesystem::status(out / "teams.csv").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Expected are other.txt, the four links and teams.csv: 1 + 4 + 1 = 6. A seventh name would be
    // a working file left behind.
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out.path())) ++names;
    EXPECT_EQ(names, 6u);  // nothing left beside them

    std::filesystem::create_symlink(out / "missing.csv", out / "dangling.csv");
    r = cli({"export", "teams", "--format", "csv", "--out", (out / "dangling.csv").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("which does not exist; nothing was written"), std::string::npos) << r.err;
    // is_symlink looks at the link itself; exists() follows it and would answer false for a link
    // that leads nowhere, whether or not it is still there.
    EXPECT_TRUE(std::filesystem::is_symlink(out / "dangling.csv"));
    EXPECT_FALSE(std::filesystem::exists(out / "missing.csv"));
}

TEST_F(VelmoraCliQuery, ImportWritesAllItsChangesOrNone) {
    TempDir out;
    auto importing = [&](const std::string& json) {
        const auto file = out / "changes.json";
        testsupport::writeFile(file, Bytes(json.begin(), json.end()));
        return cli({"import", "players", file.string()});
    };
    const auto before = files();
    struct Case {
        std::string Json;
        std::string Says;
    };
    // Several lists begin with a good change to player 3. A program that wrote while it read would
    // leave that change behind, and files() would differ after the loop.
    const std::vector<Case> refused = {
        {R"([{"Number": 3, "Ability": 150}, {"Number": 4, "Ability": 999}])", "999 is outside 0..200"},
        {R"([{"Number": 3, "Ability": 150}, {"Number": 301, "Ability": 1}])", "there is no player 301"},
        {R"([{"Number": 3, "Shoe": 9}])", "unknown field"},
        {R"([{"Number": 3, "ClubTeam": 1}])", "ClubTeam is not edited by the editor"},
        {R"([{"Number": 1, "Condition": 50}])", "the player is injured"},
        {R"([{"Number": 3, "Ability": 150}, {"Number": 3, "Talent": 1}])", "changed twice"},
        {R"([{"Number": 3, "Ability": 150},])", "is not valid JSON: line 1, column "},
        {R"({"Number": 3})", "is not a list of changes"},
    };
    for (const Case& c : refused) {
        const auto r = importing(c.Json);
        EXPECT_EQ(r.exitCode, 1) << c.Json;
        EXPECT_NE(r.err.find(c.Says), std::string::npos) << c.Json << ": " << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    }
    EXPECT_EQ(files(), before);

    // Good changes: nested objects or '_' names, the editor's rules applied.
    const auto r = importing(
        R"([{"Number": 3, "Skills": {"Passing": 14}, "AskingPrice": 12345}, {"Number": 1, "Fix": 1, "Condition": 50},
            {"Number": 4, "Contract_Bonuses_WinBonus": true, "FormText": "Superb"}])");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = splitLines(r.out);
    // 12345 is reported as 10000, because the report shows the price after the editor's rounding
    // and not the number given. The old value comes from shown_, the state before the import.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "3\tAskingPrice\t" +
                                                        std::to_string(get(shown_[2].Data, PlayerField::AskingPrice)) +
                                                        "\t10000"),
              lines.end())
        << r.out;
    // Counts records and not fields: player 3 alone had two fields in the list.
    EXPECT_EQ(lines.back(), "3 players written");
    // Values that the import gave are written out (14, 10000, 50%, 1, and 100 for the form
    // "Superb"), and the rest are taken from shown_, so a field changed by mistake shows too.
    // Player 1 has 50% and not "Injured" because Fix=1 came in the same change; Condition alone
    // was refused above.
    EXPECT_EQ(rows("SELECT Number, Skills_Passing, AskingPrice, ConditionText, Contract_Bonuses_WinBonus, Form "
                   "FROM players WHERE Number IN (1, 3, 4) ORDER BY Number"),
              (std::vector<std::string>{"1\t" + std::to_string(shown_[0].Data[230]) + "\t" +
                                            std::to_string(get(shown_[0].Data, PlayerField::AskingPrice)) + "\t50%\t" +
                                            std::to_string(shown_[0].Data[PlayerField::Contract + 10] != 0) + "\t" +
                                            std::to_string(get(shown_[0].Data, PlayerField::Form)),
                                        "3\t14\t10000\t" + conditionText(shown_[2]) + "\t" +
                                            std::to_string(shown_[2].Data[PlayerField::Contract + 10] != 0) + "\t" +
                                            std::to_string(get(shown_[2].Data, PlayerField::Form)),
                                        "4\t" + std::to_string(shown_[3].Data[230]) + "\t" +
                                            std::to_string(get(shown_[3].Data, PlayerField::AskingPrice)) + "\t" +
                                            conditionText(shown_[3]) + "\t1\t100"}));
}

// A lookup by Number (or rowid) finds the record of a whole number from 1
// to the count and nothing for any other value: a real far outside 64 bits
// (which must not be converted to an integer: the sanitizer build traps
// that), a fraction, text, NULL.
TEST_F(VelmoraCliQuery, LookupsByNumberFindOnlyWholeNumbersInRange) {
    struct Case {
        std::string Value;
        std::vector<std::string> Rows;
    };
    // Each text goes into the SQL as it stands. In SQLite 0.0/0.0 is NULL and 1e999 is infinity;
    // 9223372036854775807 and -9223372036854775808 are the ends of the 64-bit range, and
    // 18446744073709551616.0 is 2 to the power of 64.
    const std::vector<Case> cases = {
        {"5", {"5"}},           {"5.0", {"5"}},         {"'5'", {"5"}},
        {"300.0", {"300"}},     {"1e300", {}},          {"-1e300", {}},
        {"1e999", {}},          {"-1e999", {}},         {"1.5", {}},
        {"300.5", {}},          {"0.0/0.0", {}},        {"'nan'", {}},
        {"NULL", {}},           {"301", {}},            {"0", {}},
        {"9223372036854775807", {}}, {"-9223372036854775808", {}}, {"18446744073709551616.0", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows("SELECT Number FROM players WHERE Number = " + c.Value), c.Rows) << c.Value;
        // The same value through rowid, on the 30 teams: 300.0 finds player 300 but no team, while
        // 5 finds both. The empty list is tested first, since it has no Rows[0].
        EXPECT_EQ(rows("SELECT Number FROM teams WHERE rowid = " + c.Value),
                  c.Rows.empty() || std::stoi(c.Rows[0]) > 30 ? std::vector<std::string>{} : c.Rows)
            << c.Value;
    }
}

// An equality on a player's ClubTeam is served by the players of each club
// (a join of teams to their players reads only the players of the teams it
// keeps): it finds what a scan of every player finds (the players read
// whole in a subquery first), whatever the value is.
TEST_F(VelmoraCliQuery, LookupsByClubFindWhatAScanFinds) {
    // Whole numbers as integer, real and text, text with a leading space, a fraction, numbers
    // without a club, and a blob: the lookup has to convert or reject each just as SQLite's own
    // comparison would.
    for (const std::string value : {"6", "6.0", "'6'", "' 6'", "6.5", "0", "-1", "31", "99999", "1e300", "-1e300",
                                    "0.0/0.0", "NULL", "9223372036854775807", "x'06'"}) {
        const auto found = rows("SELECT Number FROM players WHERE ClubTeam = " + value + " ORDER BY Number");
        // LIMIT -1 sets no limit, but SQLite does not move the outer condition into a subquery
        // that has one. The players are therefore read whole and compared afterwards, without the
        // lookup by club.
        EXPECT_EQ(found, rows("SELECT Number FROM (SELECT Number, ClubTeam FROM players LIMIT -1) WHERE ClubTeam = " +
                              value + " ORDER BY Number"))
            << value;
        // Two empty answers would agree as well, so the one value known to have players must give
        // rows.
        if (value == "6") {  // the demo's clubs are teams 6 to 30
            EXPECT_FALSE(found.empty());
        }
    }
    // The join of the kept teams to their players: teams are read whole,
    // their players looked up.
    const std::string join = "SELECT p.Number, p.Surname, t.Number, t.FullName FROM teams t JOIN players p ON "
                             "p.ClubTeam = t.Number WHERE t.Standard <= 5 ORDER BY p.Number";
    const std::string scanned = "SELECT p.Number, p.Surname, t.Number, t.FullName FROM teams t JOIN "
                                "(SELECT * FROM players LIMIT -1) p ON p.ClubTeam = t.Number WHERE t.Standard <= 5 "
                                "ORDER BY p.Number";
    EXPECT_FALSE(rows(join).empty());
    // Neither query proves itself: the join uses the lookup, and the scanned form gives the answer
    // to hold it against.
    EXPECT_EQ(rows(join), rows(scanned));
    // Equal rows do not show which way they were found, so the plan is read as well. The 2 is the
    // number by which the players table tells SQLite that it will look up by club; it has to
    // change here if the table numbers its ways of reading differently.
    const auto plan = cli({"query", "EXPLAIN QUERY PLAN " + join, "--format", "tsv"});
    EXPECT_NE(plan.out.find("SCAN p VIRTUAL TABLE INDEX 2"), std::string::npos) << plan.out;
}

// --timeout stops a statement that runs past it, with exit 1 and a message
// that says so; one that finishes in time answers as without it.
TEST_F(VelmoraCliQuery, ATimeoutStopsAQueryThatRunsTooLong) {
    // The recursion has no end condition, so only the timeout can stop it. Standard output must be
    // empty: no header and no part of an answer.
    const auto r = cli({"query", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
                        "--timeout", "0.2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "velmora-cli: query: stopped after 0.2 seconds (--timeout); the statement had not finished\n");

    // Also covers the form with '=' between the option and its value.
    const auto inTime = cli({"query", "SELECT count(*) FROM players", "--timeout=30", "--format", "tsv"});
    EXPECT_EQ(inTime.exitCode, 0) << inTime.err;
    EXPECT_EQ(inTime.out, "count(*)\n300\n");
}

// The change list is JSON as RFC 8259 has it, and UTF-8: anything else is
// refused with nothing written, saying where (columns count characters).
TEST_F(VelmoraCliQuery, ImportRefusesTextThatIsNotStrictJson) {
    const auto before = files();
    struct Case {
        std::string Json;
        // Columns count from 1. In the first list 12 characters stand before 007, so it is at
        // column 13; for -01 the column is 14, that of the zero after the sign. In the list of two
        // lines the zero is at column 30, where a count of bytes would say 32, because two letters
        // before it take two bytes each.
        std::string Says;  // after "is not valid JSON: "
    };
    // The three byte sequences refused as not UTF-8 differ in kind: a continuation byte on its
    // own, a '/' in a longer form than needed, and half of a surrogate pair encoded as if it were
    // a character. The case before the last has curly quotation marks, which are good UTF-8 but no
    // JSON quotes.
    const std::vector<Case> cases = {
        {R"([{"Number": 007}])", "line 1, column 13: a number with a leading zero"},
        {R"([{"Number": -01}])", "line 1, column 14: a number with a leading zero"},
        {R"([{"Number": 3, "Ability": True}])",
         "line 1, column 27: 'True' is not a value (only true, false and null stand without quotes)"},
        {R"([{"Number": 3, "Ability": NaN}])",
         "line 1, column 27: 'NaN' is not a value (only true, false and null stand without quotes)"},
        {R"([{"Number": 3, "Ability": .5}])", "line 1, column 27: unexpected '.' where a value is expected"},
        {R"([{"Number": 3, "Ability": 1.}])", "line 1, column 29: a '.' without digits after it"},
        {R"([{"Number": 3, "Ability": 150,}])", "line 1, column 31: a comma before '}'"},
        {R"([{"Number": 3},])", "line 1, column 16: a comma before ']'"},
        {"[{\"Number\": 3, \"Ability\": \"1\t5\"}]", "line 1, column 29: a control character (U+0009) inside a string"},
        {"[{\"Number\": 3, \"Ability\": \"\x80\"}]", "line 1, column 28: bytes that are not UTF-8 inside a string"},
        {"[{\"Number\": 3, \"Ability\": \"\xC0\xAF\"}]", "line 1, column 28: bytes that are not UTF-8 inside a string"},
        {"[{\"Number\": 3, \"Ability\": \"\xED\xA0\x80\"}]",
         "line 1, column 28: bytes that are not UTF-8 inside a string"},
        {R"([{"Number": 3, "Ability": "1\u0000"}])", "line 1, column 29: a string holding U+0000, which no value may hold"},
        {R"([{"Number": 3}] x)", "line 1, column 17: unexpected 'x' after the JSON value"},
        {std::string(R"([{"Number": 3}])") + '\0', "line 1, column 16: unexpected character U+0000 after the JSON value"},
        {"[\n {\"Ability\": \"\xC3\x87\xC3\xA9\", \"Number\": 01}]", "line 2, column 30: a number with a leading zero"},
        {"[{\xE2\x80\x9CNumber\xE2\x80\x9D: 3}]",
         "line 1, column 3: expected a member name in quotes, found '\xE2\x80\x9C' (U+201C)"},
        {"", "line 1, column 1: the text ends where a value is expected"},
    };
    for (const Case& c : cases) {
        const auto r = importJson("players", c.Json);
        EXPECT_EQ(r.exitCode, 1) << c.Json;
        // Compared whole, so the file's name, the position and the closing words are fixed as
        // well.
        EXPECT_EQ(r.err, "velmora-cli: " + changes().string() + " is not valid JSON: " + c.Says + "; nothing was written\n")
            << c.Json;
        EXPECT_EQ(r.out, "") << c.Json;
    }
    EXPECT_EQ(files(), before);

    // A byte order mark before the text is passed over.
    const auto r = importJson("players", "\xEF\xBB\xBF" R"([{"Number": 3, "Ability": 150}])");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Read back through a query: the text was not just accepted, its change was written.
    EXPECT_EQ(rows("SELECT Ability FROM players WHERE Number = 3"), std::vector<std::string>{"150"});
}

// Within one change a yes/no is no number, and a field is given once: under
// one name or two ('_' or '.', nested, a goalkeeper's caption, a month's
// finance item without FinanceMonth.), a second value is refused, naming
// both.
TEST_F(VelmoraCliQuery, ImportRefusesABooleanNumberAndAFieldGivenTwice) {
    const auto before = files();
    struct Case {
        std::string Table;
        std::string Json;
        std::string Says;  // the whole message
    };
    // "player 3" names a record, while "change 2" counts places in the list: with players 4 and 3
    // the clash is in the second change. Age cannot be edited, yet Age beside age is answered as a
    // field named twice, so that check comes before the one on what may be changed.
    const std::vector<Case> cases = {
        {"players", R"([{"Number": 3, "Ability": true}])", "player 3: 'Ability=true': 'true' is not a whole number"},
        {"players", R"([{"Number": 3, "Skills": {"Passing": false}}])",
         "player 3: 'Skills.Passing=false': 'false' is not a whole number"},
        {"teams", R"([{"Number": 2, "Standard": true}])", "team 2: 'Standard=true': 'true' is not a whole number"},
        {"players", R"([{"Number": 3, "Ability": 150, "Ability": 151}])", "change 1: Ability is given twice"},
        {"players", R"([{"Number": 3, "Number": 4}])", "change 1: Number is given twice"},
        {"players", R"([{"Number": 3, "Skills_Passing": 3, "Skills.Passing": 5}])",
         "change 1: Skills_Passing and Skills.Passing name the same field"},
        {"players", R"([{"Number": 3, "Skills": {"Passing": 3}, "skills passing": 5}])",
         "change 1: Skills.Passing and skills passing name the same field"},
        {"players", R"([{"Number": 4, "Ability": 150}, {"Number": 3, "Skills_Pace": 10, "Skills": {"RushingOut": 12}}])",
         "change 2: Skills_Pace and Skills.RushingOut name the same field"},
        {"players", R"([{"Number": 3, "Age": 30, "age": 30}])", "change 1: Age and age name the same field"},
        {"teams", R"([{"Number": 2, "FinanceMonth_TicketSales": 1, "Ticket Sales": 2}])",
         "change 1: FinanceMonth_TicketSales and Ticket Sales name the same field"},
    };
    for (const Case& c : cases) {
        const auto r = importJson(c.Table, c.Json);
        EXPECT_EQ(r.exitCode, 1) << c.Json;
        EXPECT_EQ(r.err, "velmora-cli: " + c.Says + "; nothing was written\n") << c.Json;
    }
    EXPECT_EQ(files(), before);
}

// A value in a message is cut to 80 characters (whole UTF-8 characters)
// with a mark that says so, and its control characters are escaped: a
// message stays one line of a few hundred characters whatever the file
// holds.
TEST_F(VelmoraCliQuery, ImportMessagesShowValuesEscapedAndCut) {
    const std::string big(1 << 20, 'x'), x80(80, 'x');
    std::string accents, accents80;
    // Each of these letters takes two bytes, so 100 of them are 200 bytes; the expected 80 and 100
    // show that characters are counted.
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
    for (int i = 0; i < 80; ++i) accents80 += "\xC3\xA9";
    struct Case {
        std::string Json;
        std::string Says;  // the whole message
    };
    const std::vector<Case> cases = {
        {R"([{"Number": 3, "Ability": ")" + big + R"("}])",
         "player 3: 'Ability=" + x80 + "... (80 of 1048576 characters shown)': '" + x80 +
             "... (80 of 1048576 characters shown)' is not a whole number"},
        {R"([{"Number": 3, "Ability": ")" + accents + R"("}])",
         "player 3: 'Ability=" + accents80 + "... (80 of 100 characters shown)': '" + accents80 +
             "... (80 of 100 characters shown)' is not a whole number"},
        {R"([{"Number": 3, "Ability": "\u001b[2J)" + std::string(100, 'x') + R"("}])",
         "player 3: 'Ability=\\x1b[2J" + std::string(76, 'x') + "... (80 of 104 characters shown)': '\\x1b[2J" +
             std::string(76, 'x') + "... (80 of 104 characters shown)' is not a whole number"},
        // An escaped character beyond the first plane, as UTF-8.
        {R"([{"Number": 3, "Ability": "\ud83d\ude00"}])",
         "player 3: 'Ability=\xF0\x9F\x98\x80': '\xF0\x9F\x98\x80' is not a whole number"},
        {R"([{"Number": 3, ")" + std::string(300, 'y') + R"(": 1}])",
         "change 1: '" + std::string(80, 'y') + "... (80 of 300 characters shown)=1': unknown field (see set --list)"},
        {R"([{"Number": ")" + std::string(200, '9') + R"("}])",
         "change 1: there is no player " + std::string(80, '9') + "... (80 of 200 characters shown) (the slot has 300)"},
    };
    for (const Case& c : cases) {
        const auto r = importJson("players", c.Json);
        EXPECT_EQ(r.exitCode, 1) << c.Says;
        EXPECT_EQ(r.err, "velmora-cli: " + c.Says + "; nothing was written\n");
    }
}

// Changes that leave a record as it was (a value in another form, a Fix or
// an offer of nothing) write nothing, not even a backup, and the record is
// not counted as written.
TEST_F(VelmoraCliQuery, ImportOfChangesThatChangeNothingWritesNothing) {
    // The team's present colour, asked for in lower case, is given back below: another spelling of
    // the value that is already there.
    const auto colour = rows("SELECT lower(HomeShirtColour) FROM teams WHERE Number = 2");
    // colour[0] is read below, so the test must stop here if the query found no row.
    ASSERT_EQ(colour.size(), 1u);
    const auto before = files();
    struct Case {
        std::string Table;
        std::string Json;
        std::string Out;
    };
    // Players 3 and 4 are fit and under contract, and Fix=1 or OfferContract=1 is refused for such
    // a player. The 0 and the false ask for nothing, so they pass and leave the record as it is.
    const std::vector<Case> cases = {
        {"players", R"([{"Number": 3, "Fix": 0}, {"Number": 4, "OfferContract": false}])", "0 players written\n"},
        {"teams", R"([{"Number": 2, "HomeShirt": ")" + colour[0] + R"("}])", "0 teams written\n"},
    };
    for (const Case& c : cases) {
        const auto r = importJson(c.Table, c.Json);
        EXPECT_EQ(r.exitCode, 0) << c.Json << "\n" << r.err;
        EXPECT_EQ(r.out, c.Out) << c.Json;
    }
    EXPECT_EQ(files(), before);
    // files() does not look at the backups. A program that made its backup before it found nothing
    // to write would fail here.
    EXPECT_TRUE(std::filesystem::is_empty(backups_.path()));
}

// One table over `player --json`: record numbers from 1, full years, and
// the same keys for a goalkeeper as for any player.
TEST_F(VelmoraCliQuery, PlayerJsonHasOneNumberingAndOneSchema) {
    auto json = [&](int number) {
        const auto r = cli({"player", std::to_string(number), "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    // The keys of an object member, in order.
    auto keys = [](const std::string& text, const std::string& object) {
        // Reads the printed layout, not the JSON itself: members stand on lines of their own,
        // indented by four spaces, and the object must hold no other object, as it is taken to end
        // at the first '}'. The line break, four spaces and quote are 6 characters, so at + 6 is
        // the key's first letter. When no more is found, npos is not below `to` and the loop ends.
        std::vector<std::string> out;
        const std::size_t from = text.find("\"" + object + "\": {");
        const std::size_t to = text.find('}', from);
        for (std::size_t at = text.find("\n    \"", from); at < to; at = text.find("\n    \"", at + 1))
            out.push_back(text.substr(at + 6, text.find('"', at + 6) - at - 6));
        return out;
    };
    // Player 1 was made a goalkeeper in SetUp. Player 5 has to be an outfield player under this
    // seed, which the check of his Heading caption relies on.
    const std::string keeper = json(1), outfield = json(5);
    EXPECT_EQ(keys(keeper, "Skills"), keys(outfield, "Skills"));
    // The captions of one player against the skills of the other: both objects must have the same
    // keys in the same order.
    EXPECT_EQ(keys(keeper, "SkillCaptions"), keys(outfield, "Skills"));
    EXPECT_EQ(keys(outfield, "Skills").size(), skills().size());

    const PlayerData& d = shown_[4].Data;
    // Teams are stored from 0 and years as years since 1900, so each is converted to the form
    // shown. The comma after a number belongs to the search: without it 5 would also be found in
    // 50. For WinBonus only the key is looked for.
    const std::vector<std::string> fields = {
        "\"Number\": 5,",
        "\"ClubTeam\": " + std::to_string(get(d, PlayerField::ClubTeam) + 1) + ",",
        "\"NationTeam\": " + std::to_string(get(d, PlayerField::NationTeam) + 1) + ",",
        "\"LoanTeam\": " + std::to_string(get(d, PlayerField::LoanTeam) + 1) + ",",
        "\"BirthYear\": " + std::to_string(1900 + get(d, PlayerField::BirthYear)) + ",",
        "\"ExpiryYear\": " + std::to_string(1900 + get(d, PlayerField::ExpiryYear)) + ",",
        "\"StartYear\": " + std::to_string(1900 + d[PlayerField::Contract + 6]) + ",",
        "\"OffTheBall\": " + std::to_string(d[228]) + ",",
        "\"WinBonus\": ",
    };
    for (const std::string& f : fields) EXPECT_NE(outfield.find(f), std::string::npos) << f;
    EXPECT_NE(keeper.find("\"Heading\": \"Aerial Ability\""), std::string::npos);
    EXPECT_NE(outfield.find("\"Heading\": \"Heading\""), std::string::npos);

    // Team numbers in the team's lists count from 1 too; 0 is an empty place.
    const TTeamRecord& team = slot_.Teams[8];
    const auto r = cli({"team", "9", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto squad = squadEntries(team);
    ASSERT_FALSE(squad.empty());
    EXPECT_NE(r.out.find("\"Player\": " + std::to_string(squad[0] + 1) + ","), std::string::npos) << r.out;
    // An empty place holds kNoPlayer and is shown as 0; an index such as 41 is shown as player 42.
    const std::uint16_t picked = get(team.Data, selectionEntry(0));
    EXPECT_NE(r.out.find("\"Selection\": [" + std::to_string(picked == kNoPlayer ? 0 : picked + 1)), std::string::npos);
}

TEST_F(VelmoraCliQuery, SetFollowsTheEditorsRules) {
    const PlayerData& third = shown_[2].Data;
    // The Morale case needs a value from a band the player is not in, so that the change is a real
    // one: 3 if he is in band 1, otherwise 1.
    const int band = moraleBand(get(third, PlayerField::Morale));
    const int otherBand = band == 1 ? 3 : 1;
    struct Case {
        std::vector<std::string> Set;
        std::string Sql;  // "raw Field": the line of `player P --raw` of that field
        std::string Row;  // empty: refused with this text in the message
        std::string Says;
    };
    // The cases run in order on the same files, and some build on earlier ones. Player 1 is
    // refused a Condition while injured and accepted with Fix=1; the last case finds day 31 from
    // the case before it and lowers it to 30 for April. A day that is given and does not fit, such
    // as 30 February, is refused. Morale is stored as band * 4 + 3, so 4 becomes 7 and 12 becomes
    // 15; Condition=40 is stored as Fitness 100 and FitnessScale 4000.
    const std::vector<Case> cases = {
        {{"3", "set", "AskingPrice=12345"}, "SELECT AskingPrice FROM players WHERE Number = 3", "10000", ""},
        {{"3", "set", "AskingPrice=2600001"}, "SELECT AskingPriceText FROM players WHERE Number = 3", "\xC2\xA3 2.6m", ""},
        {{"3", "set", "Morale=" + std::to_string(otherBand * 4)}, "SELECT Morale FROM players WHERE Number = 3",
         std::to_string(otherBand * 4 + 3), ""},
        {{"3", "set", "MoraleText=Superb"}, "SELECT Morale FROM players WHERE Number = 3", "20", ""},
        {{"3", "set", "FormText=Low"}, "SELECT Form, FormHistory FROM players WHERE Number = 3",
         "50\t5,5,5,5,5,5,5,5,5,5", ""},
        {{"3", "set", "Condition=40"}, "SELECT Fitness, FitnessScale FROM players WHERE Number = 3", "100\t4000", ""},
        {{"1", "set", "Condition=40"}, "", "", "the player is injured"},
        {{"1", "set", "Fix=1", "Condition=80"}, "SELECT ConditionText FROM players WHERE Number = 1", "80%", ""},
        {{"3", "set", "Fix=1"}, "", "", "not injured"},
        {{"3", "set", "OfferContract=1"}, "", "", "has a contract"},
        {{"2", "set", "AskingPrice=5000"}, "", "", "free transfer"},
        {{"2", "set", "OfferContract=1"}, "raw Contract.NoContract", "0", ""},
        {{"3", "set", "BirthYear=75"}, "", "", "75 is outside 1950.."},
        {{"3", "set", "BirthMonth=2", "BirthDay=30"}, "", "", "BirthDay 30 is beyond"},
        {{"3", "set", "BirthMonth=1", "BirthDay=31"}, "SELECT BirthDay, BirthMonth FROM players WHERE Number = 3",
         "31\t1", ""},
        {{"3", "set", "BirthMonth=4"}, "SELECT BirthDay, BirthMonth FROM players WHERE Number = 3", "30\t4", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"player"};
        args.insert(args.end(), c.Set.begin(), c.Set.end());
        // Taken anew for each case, since the cases before may have written.
        const auto before = files();
        const auto r = cli(args);
        // An empty Row marks a case that must be refused; `continue` passes over the check of a
        // stored value, as there is none.
        if (c.Row.empty()) {
            EXPECT_EQ(r.exitCode, 1) << c.Set.back();
            EXPECT_NE(r.err.find(c.Says), std::string::npos) << c.Set.back() << ": " << r.err;
            EXPECT_EQ(files(), before) << c.Set.back();
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << c.Set.back() << ": " << r.err;
        // "raw " has four characters, so substr(4) is the field's name. The line breaks on both
        // sides make the search match a whole line, not the end of a longer name or the start of a
        // longer value.
        if (c.Sql.rfind("raw ", 0) == 0) {
            const auto raw = cli({"player", c.Set[0], "--raw"});
            EXPECT_NE(raw.out.find("\n" + c.Sql.substr(4) + "\t" + c.Row + "\n"), std::string::npos) << c.Set.back();
        } else {
            EXPECT_EQ(rows(c.Sql), std::vector<std::string>{c.Row}) << c.Set.back();
        }
    }

    const auto list = cli({"player", "set", "--list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto lines = splitLines(list.out);
    // Name and range are compared as a whole line, so a range that is wider or narrower fails.
    for (const std::string line : {"Skills.Passing\t0..20", "Contract.Wages\t1..60000", "IntCaps\t0..1000"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // For these only the name is checked and not what follows the tab. The line break before it
    // keeps a short name such as Fix from being found inside another.
    for (const char* field : {"AskingPrice\t", "Morale\t", "FormText\t", "Condition\t", "Fix\t", "OfferContract\t",
                              "Contract.Clauses.FreeTransferOnExpiry\t", "DomesticStats.RatingTotal\t"})
        EXPECT_NE(list.out.find(std::string("\n") + field), std::string::npos) << field;
    EXPECT_NE(cli({"team", "set", "--list"}).out.find("\nFinanceMonth.TicketSales\t0..50000000\n"), std::string::npos);
}

}  // namespace
