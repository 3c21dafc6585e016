/*
 * Runs walks of a unit table over a saved game and compares the resulting file byte for byte with
 * an expectation built in memory. A typical test writes patterned bytes, fills a table with
 * makeUnitTable, opens it with openUnitTable and calls maximiseSaveGame; withWrites then applies
 * the expected edits to a copy of the original bytes. Parameterised suites cover where edits land,
 * which hero values suppress edits and which tables or files are refused. The single tests cover
 * opening and closing the table, saved games that cannot be opened, and writes the system refuses,
 * after which the file must be as it was.
 */
#include "core/walk.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/unit_table.hpp"
#include "fault_injection.hpp"
#include "temp_dir.hpp"
#include "unit_table_fixture.hpp"

namespace brevant {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using namespace brevant::testing;

// The default length of a saved game. FileExactlyAsLongAsTheLastEdit depends on it: gold at 998
// takes two bytes and ends exactly at 1000.
constexpr std::size_t kSaveSize = 1000;

// One expected edit: count copies of value, starting at offset at.
struct Write {
    std::size_t at;
    std::uint8_t value;
    std::size_t count;
};

// Works on its own copy, so the caller's original stays usable for later comparisons. Writes are
// applied in list order and are not range checked, so each must fit within bytes.
Bytes withWrites(Bytes bytes, const std::vector<Write>& writes) {
    for (const Write& w : writes)
        for (std::size_t i = 0; i < w.count; ++i) bytes[w.at + i] = w.value;
    return bytes;
}

// The lengths of these three edits, two, two and nine bytes, decide the positions in the cases
// below: troops at 300 leave the position at 302, and statistics written there leave it at 311.
const Write gold(std::size_t at) { return {at, 0xFF, 2}; }
const Write troops(std::size_t at) { return {at, 0x20, 2}; }
const Write stats(std::size_t at) { return {at, 0x0A, 9}; }

// The first row of a table gives the gold offset in its HeroName cell and needs no other value.
// Cells follow the order of kAllColumns.
const Row goldRow(Cell heroName) { return {std::move(heroName), Null{}, Null{}, Null{}, Null{}}; }
// Rows after the first hold a name in HeroName, so the text "Unit" is not taken for an offset.
const Row unitRow(Cell hero, Cell unitNum, Cell unitStat, Cell heroStat) {
    return {std::string("Unit"), std::move(hero), std::move(unitNum), std::move(unitStat), std::move(heroStat)};
}

// A table and the edits its walk must make. A case sets saveSize when the default length does not
// suit its offsets.
struct WalkCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<Write> writes;
    std::size_t saveSize = kSaveSize;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class Walks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walks, WriteExactlyTheirBytesAndAgainNothingNew) {
    const WalkCase& c = GetParam();
    TempDir dir;
    makeUnitTable(dir / "units.db", c.rows);
    const Bytes before = testsupport::patternedBytes(c.saveSize);
    writeFile(dir / "DARKOMEN.SAV", before);

    UnitTable table;
    ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    const Outcome first = maximiseSaveGame(table, (dir / "DARKOMEN.SAV").string());
    ASSERT_TRUE(first.ok()) << first.message;
    // The expectation covers the whole file, so a stray byte outside the listed edits fails the
    // test as surely as a missing edit.
    const Bytes expected = withWrites(before, c.writes);
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), expected);

    // The second walk starts from the edited file. It must find the same positions and write the
    // same values, so nothing may depend on what the file held before.
    ASSERT_TRUE(maximiseSaveGame(table, (dir / "DARKOMEN.SAV").string()).ok());
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), expected);
}

// Offsets are followed forwards only. In DescendingOffsetWritesAtTheCurrentPosition the gold at
// 100 leaves the position at 102, so statistics asked for at 50 go to 102. The next row's troops
// at 300 leave it at 302, so its statistics for 120 and 130 go to 302 and 311. In
// LastEditEndingAtTheLastPosition the final nine bytes start at 32758 and end at position 32767,
// which is also the file's length.
INSTANTIATE_TEST_SUITE_P(
    Cases, Walks,
    ::testing::Values(
        WalkCase{"GoldOnly", {goldRow(100LL)}, {gold(100)}},
        WalkCase{"UnitRowGetsAllThreeEdits",
                 {goldRow(100LL), unitRow(0LL, 200LL, 210LL, 230LL)},
                 {gold(100), troops(200), stats(210), stats(230)}},
        WalkCase{"HeroRowGetsOnlyItsUnitStatistics",
                 {goldRow(100LL), unitRow(1LL, 200LL, 210LL, 230LL)},
                 {gold(100), stats(210)}},
        WalkCase{"EmptyHeroIsAHero", {goldRow(100LL), unitRow(Null{}, 200LL, 210LL, 230LL)}, {gold(100), stats(210)}},
        // The troop bytes at 204 and 205 leave the position at 206, past the
        // statistics' offset of 205.
        WalkCase{"OverlapMovesTheStatisticsOn",
                 {goldRow(100LL), unitRow(0LL, 204LL, 205LL, 220LL)},
                 {gold(100), troops(204), stats(206), stats(220)}},
        WalkCase{"DescendingOffsetWritesAtTheCurrentPosition",
                 {goldRow(100LL), unitRow(std::string("yes"), Null{}, 50LL, Null{}),
                  unitRow(std::string("No"), 300LL, 120LL, 130LL)},
                 {gold(100), stats(102), troops(300), stats(302), stats(311)}},
        WalkCase{"OffsetsAsDecimalTextAndWholeReals",
                 {goldRow(std::string(" 100 ")), unitRow(std::string("FALSE"), 200.0, std::string("210"), 230LL)},
                 {gold(100), troops(200), stats(210), stats(230)}},
        WalkCase{"GoldAtZero", {goldRow(0LL)}, {gold(0)}},
        WalkCase{"LastEditEndingAtTheLastPosition",
                 {goldRow(32700LL), unitRow(0LL, 32740LL, 32749LL, 32758LL)},
                 {gold(32700), troops(32740), stats(32749), stats(32758)},
                 32767},
        WalkCase{"FileExactlyAsLongAsTheLastEdit", {goldRow(998LL)}, {gold(998)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value of the Hero field and how the walk must read it.
struct HeroCase {
    const char* name;
    Cell hero;
    bool isHero;
};

void PrintTo(const HeroCase& c, std::ostream* os) { *os << c.name; }

class HeroValues : public ::testing::TestWithParam<HeroCase> {};

// The row has valid offsets for all its edits, so only the Hero value decides whether the bytes at
// 20 and 40 change.
TEST_P(HeroValues, DecideWhetherTroopAndHeroEditsAreMade) {
    const HeroCase& c = GetParam();
    TempDir dir;
    makeUnitTable(dir / "units.db", {goldRow(10LL), unitRow(c.hero, 20LL, 30LL, 40LL)});
    const Bytes before = testsupport::patternedBytes(100);
    // The name differs from the other tests' DARKOMEN.SAV, so this also shows that the walk
    // accepts another extension.
    writeFile(dir / "darkomen.001", before);
    UnitTable table;
    ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    ASSERT_TRUE(maximiseSaveGame(table, (dir / "darkomen.001").string()).ok());
    // A hero row keeps its statistics edit at 30 but loses the troops at 20 and the hero
    // statistics at 40.
    const std::vector<Write> writes = c.isHero ? std::vector<Write>{gold(10), stats(30)}
                                               : std::vector<Write>{gold(10), troops(20), stats(30), stats(40)};
    EXPECT_EQ(readFile(dir / "darkomen.001"), withWrites(before, writes));
}

// NULL and blank text count as a hero; a row is a unit's only when the field says so with zero, no
// or false. Letter case does not matter, and numbers may be stored as integers, reals or text.
// Text outside these forms is refused, as the UnknownHero case below shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeroValues,
    ::testing::Values(HeroCase{"One", 1LL, true}, HeroCase{"MinusOne", -1LL, true},
                      HeroCase{"TextYes", std::string("Yes"), true}, HeroCase{"TextTrue", std::string("TRUE"), true},
                      HeroCase{"TextMinusOne", std::string("-1"), true}, HeroCase{"Null", Null{}, true},
                      HeroCase{"BlankText", std::string("  "), true}, HeroCase{"Zero", 0LL, false},
                      HeroCase{"TextNo", std::string("no"), false}, HeroCase{"TextFalse", std::string("False"), false},
                      HeroCase{"TextZero", std::string("0"), false}, HeroCase{"RealZero", 0.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A walk that must be refused, with the kind of failure and pieces of text its message must
// contain. Since members are initialised in order, a case that sets saveSize must also give
// columns.
struct RefusalCase {
    const char* name;
    std::vector<Row> rows;
    Outcome::Kind kind;
    std::vector<std::string> mentions;
    std::vector<std::string> columns = kAllColumns;
    std::size_t saveSize = kSaveSize;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheProblemAndLeaveTheSaveByteIdentical) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    makeUnitTable(dir / "units.db", c.rows, c.columns);
    const Bytes before = testsupport::patternedBytes(c.saveSize);
    writeFile(dir / "DARKOMEN.SAV", before);
    UnitTable table;
    ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    const Outcome outcome = maximiseSaveGame(table, (dir / "DARKOMEN.SAV").string());
    // The kind separates a bad table value from a saved game that is too short.
    EXPECT_EQ(outcome.kind, c.kind) << outcome.message;
    // Each piece is searched for on its own, so the wording between them may change without
    // breaking the case.
    for (const std::string& words : c.mentions) {
        EXPECT_NE(outcome.message.find(words), std::string::npos) << "'" << words << "' not in: " << outcome.message;
    }
    // This holds even when earlier edits were valid: in LaterRowFailsAfterGoodRows rows 1 and 2
    // are fine, yet the failure in row 3 must leave their bytes unwritten too.
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), before);
}

using K = Outcome::Kind;
// The highest end position is 32767. Gold at 32766 would end at 32768 and is refused although the
// file is 32768 bytes long, so the limit is separate from the file's length. GoldPastTheLimit
// expects a field error with a file of only 1000 bytes, so the limit takes precedence over the
// length. ShiftedPastTheLimit shows that the moved position counts: gold at 32760 leaves 32762,
// and nine bytes from there end at 32771. MissingColumnWhenNeeded spells out its rows because the
// helpers make five cells and its table has four columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"NoRows", {}, K::FieldError, {"no rows", "HeroName"}},
        RefusalCase{"EmptyGold", {goldRow(Null{})}, K::FieldError, {"Row 1 of tblUnits, field HeroName", "empty"}},
        RefusalCase{"GoldAsName", {goldRow(std::string("Morgan"))}, K::FieldError,
                    {"Row 1 of tblUnits, field HeroName", "\"Morgan\" is not a whole number"}},
        RefusalCase{"NegativeGold", {goldRow(-4LL)}, K::FieldError, {"Row 1", "-4 is not a whole number"}},
        RefusalCase{"FractionalGold", {goldRow(100.5)}, K::FieldError, {"Row 1", "100.5"}},
        RefusalCase{"SignedText", {goldRow(std::string("+100"))}, K::FieldError, {"Row 1", "\"+100\""}},
        RefusalCase{"GoldPastTheLimit", {goldRow(32768LL)}, K::FieldError, {"Row 1", "32768"}},
        RefusalCase{"GoldEndingPastTheLimit", {goldRow(32766LL)}, K::FieldError,
                    {"Row 1", "would end at position 32768"}, kAllColumns, 32768},
        RefusalCase{"MissingColumnWhenNeeded",
                    {Row{10LL, Null{}, Null{}, Null{}}, Row{std::string("Unit"), 0LL, 20LL, 40LL}},
                    K::FieldError,
                    {"Row 2 of tblUnits, field HeroStat", "no field HeroStat"},
                    {"HeroName", "Hero", "UnitNum", "UnitStat"}},
        RefusalCase{"UnknownHero", {goldRow(10LL), unitRow(std::string("maybe"), 20LL, 30LL, 40LL)}, K::FieldError,
                    {"Row 2 of tblUnits, field Hero", "\"maybe\" is not a yes/no value"}},
        RefusalCase{"EmptyTroopOffsetOfAUnit", {goldRow(10LL), unitRow(0LL, Null{}, 30LL, 40LL)}, K::FieldError,
                    {"Row 2 of tblUnits, field UnitNum", "empty"}},
        RefusalCase{"LaterRowFailsAfterGoodRows",
                    {goldRow(10LL), unitRow(1LL, Null{}, 30LL, Null{}), unitRow(1LL, Null{}, Null{}, Null{})},
                    K::FieldError, {"Row 3 of tblUnits, field UnitStat"}},
        RefusalCase{"ShiftedPastTheLimit",
                    {goldRow(32760LL), unitRow(1LL, Null{}, 10LL, Null{})},
                    K::FieldError,
                    {"Row 2 of tblUnits, field UnitStat", "at position 32762", "end at position 32771"},
                    kAllColumns, 32767},
        // The statistics' offset 5 is passed, so they go at 12 to 20.
        RefusalCase{"ShiftedEditNeedsALongerFile",
                    {goldRow(10LL), unitRow(1LL, Null{}, 5LL, Null{})},
                    K::SaveTooShort,
                    {"holds 20 bytes", "row 2, field UnitStat", "needs at least 21 bytes"},
                    kAllColumns, 20},
        RefusalCase{"SaveTooShortForTheLastEdit",
                    {goldRow(10LL), unitRow(0LL, 20LL, 30LL, 40LL)},
                    K::SaveTooShort,
                    {"holds 48 bytes", "row 2, field HeroStat", "needs at least 49 bytes", "not changed"},
                    kAllColumns, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// The same UnitTable is passed to each attempt, so a failed open must also leave it fit for the
// next one.
TEST(UnitTableSource, OpeningFailuresAreClearAndLeaveTheTableClosed) {
    TempDir dir;
    UnitTable table;
    Outcome outcome = openUnitTable(table, (dir / "none.db").string());
    EXPECT_EQ(outcome.kind, Outcome::Kind::TableError);
    EXPECT_NE(outcome.message.find("does not exist"), std::string::npos);
    // SQLite creates a missing file when opened in its default mode, so this checks that a
    // mistyped path leaves no empty database behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));

    writeFile(dir / "text.db", Bytes(2048, 'x'));
    outcome = openUnitTable(table, (dir / "text.db").string());
    EXPECT_EQ(outcome.kind, Outcome::Kind::TableError);
    EXPECT_NE(outcome.message.find("not a database"), std::string::npos) << outcome.message;

    {
        // The inner scope closes this connection before openUnitTable reads the file.
        Connection other(dir / "other.db");
        other.exec("CREATE TABLE tblHeroes (Name)");
    }
    // A valid database without tblUnits is refused when it is opened, not at the first walk.
    outcome = openUnitTable(table, (dir / "other.db").string());
    EXPECT_EQ(outcome.kind, Outcome::Kind::TableError);
    EXPECT_NE(outcome.message.find("no such table: tblUnits"), std::string::npos) << outcome.message;

    std::filesystem::create_directory(dir / "folder.db");
    EXPECT_EQ(openUnitTable(table, (dir / "folder.db").string()).kind, Outcome::Kind::TableError);
    EXPECT_FALSE(table.isOpen());

    // SQLite would wait for ever on a FIFO; it is refused at once.
    testsupport::makeFifo(dir / "pipe.db");
    outcome = openUnitTable(table, (dir / "pipe.db").string());
    EXPECT_EQ(outcome.kind, Outcome::Kind::TableError);
    EXPECT_EQ(outcome.message, "The unit table file " + (dir / "pipe.db").string() +
                                   " cannot be used: it is a FIFO (named pipe), not a regular file.");
    EXPECT_FALSE(table.isOpen());
}

TEST(UnitTableSource, RowsAreReadAfreshOnEveryWalkUntilClosed) {
    TempDir dir;
    makeUnitTable(dir / "units.db", {goldRow(10LL)});
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(dir / "DARKOMEN.SAV", before);
    UnitTable table;
    ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    ASSERT_TRUE(maximiseSaveGame(table, (dir / "DARKOMEN.SAV").string()).ok());

    // Another program adds a row while the table is open.
    Connection(dir / "units.db").insert("tblUnits", kAllColumns, {unitRow(0LL, 20LL, 30LL, 40LL)});
    // The temporary Connection above closed at the end of its statement, so the new row is stored
    // and no lock remains. The table is not reopened, so the walk itself must read the rows again.
    ASSERT_TRUE(maximiseSaveGame(table, (dir / "DARKOMEN.SAV").string()).ok());
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), withWrites(before, {gold(10), troops(20), stats(30), stats(40)}));

    closeUnitTable(table);
    // Closing a table that is already closed must do nothing.
    closeUnitTable(table);
    EXPECT_FALSE(table.isOpen());
    // The original bytes are put back first. On the edited file, a walk that wrongly ran would
    // write the same values again and go unnoticed.
    writeFile(dir / "DARKOMEN.SAV", before);
    const Outcome closed = maximiseSaveGame(table, (dir / "DARKOMEN.SAV").string());
    EXPECT_EQ(closed.kind, Outcome::Kind::TableError);
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), before);
}

TEST(SavedGame, ThatCannotBeOpenedForWritingIsRefused) {
    TempDir dir;
    makeUnitTable(dir / "units.db", {goldRow(10LL)});
    UnitTable table;
    ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    std::filesystem::create_directory(dir / "folder");
    // The running test program cannot be opened for writing ("text file busy").
    std::filesystem::create_symlink("/proc/self/exe", dir / "RUNNING");
    testsupport::makeFifo(dir / "pipe.sav");
    // These are a missing file, a folder, a running program, a file in a missing folder and a
    // FIFO. The table is valid, so the refusal can only come from the saved game.
    for (const auto& path : {dir / "missing.sav", dir / "folder", dir / "RUNNING", dir / "no" / "DARKOMEN.SAV",
                             dir / "pipe.sav"}) {
        const Outcome outcome = maximiseSaveGame(table, path.string());
        EXPECT_EQ(outcome.kind, Outcome::Kind::SaveOpenFailed) << path;
        EXPECT_NE(outcome.message.find(path.string()), std::string::npos);
    }
    // Opening for writing must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.sav"));
    EXPECT_EQ(maximiseSaveGame(table, (dir / "pipe.sav").string()).message,
              "The saved game " + (dir / "pipe.sav").string() +
                  " cannot be opened for reading and writing (it is a FIFO (named pipe), not a regular file).");
}

// A walk of four edits: gold, troops and two statistics.
std::vector<Row> fourEdits(long long gold, long long troops, long long unitStat, long long heroStat) {
    // The Hero value 0 makes the second row a unit's, so all four edits are made. They are
    // numbered in argument order: edit 3 is the statistics at unitStat.
    return {goldRow(gold), unitRow(0LL, troops, unitStat, heroStat)};
}

TEST(SavedGame, AWriteTheSystemRefusesLeavesTheSavedGameAsItWas) {
    struct Case {
        std::vector<Row> rows;
        std::uint64_t limit;  // the system refuses this program's writes from this offset on
        const char* message;  // what the failure says after the file's name
    };
    // With a limit of 250, the gold at 200 and the troops at 210 are written, but the statistics
    // at 300 are refused. Undoing the first two has to work while the limit is still in force.
    const Case cases[] = {
        // The journal, longer than 35 bytes, cannot be written: nothing is.
        {fourEdits(10, 20, 30, 40), 35, " failed before its first edit (the journal "},
        // The journal and the first two edits fit below 250, the third does
        // not: the two are put back.
        {fourEdits(200, 210, 300, 320), 250,
         " failed at edit 3 of 4 (row 2, field UnitStat, at position 300). The saved game was not changed."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        makeUnitTable(dir / "units.db", c.rows);
        UnitTable table;
        ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
        const Bytes before = testsupport::patternedBytes(400);
        const auto save = (dir / "DARKOMEN.SAV").string();
        writeFile(save, before);
        Outcome outcome;
        {
            // The limit affects the whole program, so it lasts only for the walk. The outcome is
            // declared outside the scope to be checked once the limit is gone.
            testsupport::WriteLimit limit(c.limit);
            outcome = maximiseSaveGame(table, save);
        }
        EXPECT_EQ(outcome.kind, Outcome::Kind::WriteFailed);
        // A result of 0 means the message begins with this text; more may follow it.
        EXPECT_EQ(outcome.message.find("Writing the saved game " + save + c.message), 0u) << outcome.message;
        // The closing sentence is 31 characters long. A message shorter than that would make
        // substr throw.
        EXPECT_EQ(outcome.message.substr(outcome.message.size() - 31), "The saved game was not changed.");
        EXPECT_EQ(readFile(save), before) << c.limit;
        // A journal left behind would be taken for an interrupted change by the next walk.
        EXPECT_FALSE(std::filesystem::exists(dir / "DARKOMEN.SAV-journal"));
    }
}

TEST(SavedGame, AFullDiskStopsAWalkBeforeAnyByteIsWritten) {
    // The journal needs room on the disk before an edit is written.
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    // The test needs the right to mount a file system; without it the test is skipped, not failed.
    if (!disk) GTEST_SKIP() << "mounting a small file system is not permitted here";
    // The unit table stays on the ordinary disk, so only the saved game's folder runs out of room.
    TempDir dir;
    makeUnitTable(dir / "units.db", fourEdits(10, 20, 30, 40));
    UnitTable table;
    ASSERT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(*disk / "DARKOMEN.SAV", before);
    // The disk is filled after the saved game is stored, since there would be no room for it
    // afterwards.
    disk->fill("FILLER");
    const Outcome outcome = maximiseSaveGame(table, (*disk / "DARKOMEN.SAV").string());
    EXPECT_EQ(outcome.kind, Outcome::Kind::WriteFailed);
    EXPECT_NE(outcome.message.find("No space left on device"), std::string::npos) << outcome.message;
    EXPECT_EQ(readFile(*disk / "DARKOMEN.SAV"), before);
    EXPECT_FALSE(std::filesystem::exists(*disk / "DARKOMEN.SAV-journal"));
}

}  // namespace
}  // namespace brevant
