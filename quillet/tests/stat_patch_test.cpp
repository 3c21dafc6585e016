/*
 * Exercises the path of seven one-byte stats between a character file and their texts: reading,
 * formatting, parsing and writing back. The tests that touch files mostly build one from patterned
 * bytes, keep a copy, call readStats or writeStats and compare the whole content afterwards, so a
 * stray byte shows as well as a wrong stat. The failure tests check the outcome's kind together
 * with the message built from it. For writes they also check that the per-row callback did not run
 * and that the file kept its bytes.
 */
#include "core/stat_patch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fault_injection.hpp"
#include "temp_dir.hpp"

namespace quillet {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Spelled out here and not taken from kStatTable, so that a wrong offset in the table fails a test
// instead of moving the expected values with it. Row r sits at 7 + 4 * r, which puts row 6 at 31.
constexpr std::size_t kOffsets[kStatCount] = {7, 11, 15, 19, 23, 27, 31};

// A character file of `size` patterned bytes with `stats` at the seven stat
// offsets.
Bytes characterFile(const Stats& stats, std::size_t size = 64) {
    // The size must be at least 32, because the loop below writes index 31 without a bounds check.
    // Tests that need a shorter file call patternedBytes directly.
    Bytes b = testsupport::patternedBytes(size);
    for (std::size_t row = 0; row < kStatCount; ++row) b[kOffsets[row]] = stats[row];
    return b;
}

// Gives the differing offsets in ascending order. Only the common length is compared, so a file
// that grew or shrank goes unnoticed here and callers have to compare the sizes themselves.
std::vector<std::size_t> changedOffsets(const Bytes& before, const Bytes& after) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    return changed;
}

TEST(StatTable, HoldsTheSevenStatsFourBytesApartInOrder) {
    std::vector<std::string> names, labels;
    for (std::size_t row = 0; row < kStatCount; ++row) {
        EXPECT_EQ(kStatTable[row].offset, kOffsets[row]);
        names.emplace_back(kStatTable[row].name);
        labels.emplace_back(kStatTable[row].label);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Strength", "Perception", "Endurance", "Charisma", "Intelligence",
                                               "Agility", "Luck"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Strength:", "Perception:", "Endurance:", "Charisma:",
                                                "Intelligence:", "Agility:", "Luck:"}));
    // The last stat is the single byte at offset 31, so the shortest file that holds all seven is
    // 31 + 1 = 32 bytes.
    EXPECT_EQ(kMinimumFileSize, 32u);
}

// One file to read: the stats planted in it, its size, and the texts expected for them in the same
// row order.
struct ReadCase {
    const char* name;
    Stats stats;
    std::size_t size;
    std::vector<std::string> texts;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a
    // dump of the struct's bytes.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadStats : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadStats, GivesTheSevenBytesAndTheirTextsInTableOrder) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const Bytes before = characterFile(c.stats, c.size);
    writeFile(dir / "HERO.GCD", before);

    const FileOutcome outcome = readStats((dir / "HERO.GCD").string());
    ASSERT_TRUE(outcome.ok()) << loadFailureMessage(outcome, "HERO.GCD");
    EXPECT_EQ(outcome.stats, c.stats);
    std::vector<std::string> texts;
    for (std::uint8_t stat : outcome.stats) texts.push_back(statText(stat));
    EXPECT_EQ(texts, c.texts);
    // Reading must leave the file as it was, even though the default access also needs the file to
    // be writable.
    EXPECT_EQ(readFile(dir / "HERO.GCD"), before);
}

// The cases cover one to three digits, both ends of the byte range (0 and 255), and a file whose
// last byte is the last stat. The lambda turns each name into part of the test's name, so names
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStats,
    ::testing::Values(ReadCase{"SmallValues", {5, 6, 7, 8, 9, 10, 4}, 64, {"5", "6", "7", "8", "9", "10", "4"}},
                      ReadCase{"ThreeDigitsAndExtremes", {200, 120, 0, 255, 100, 1, 99}, 64,
                               {"200", "120", "0", "255", "100", "1", "99"}},
                      ReadCase{"ExactlyThirtyTwoBytes", {1, 2, 3, 4, 5, 6, 7}, 32, {"1", "2", "3", "4", "5", "6", "7"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteStats, WritesOnlyTheSevenStatBytesInOrder) {
    // 32 bytes is the shortest file accepted; 5000 adds a long tail after the last stat that has
    // to survive the save.
    for (std::size_t size : {std::size_t{32}, std::size_t{5000}}) {
        TempDir dir;
        const auto path = dir / "HERO.GCD";
        // Each old stat differs from the new one in its row (5 to 10, 6 to 9, and so on to 4 to
        // 1). An equal pair would be missing from changedOffsets and fail the comparison below.
        const Bytes before = characterFile({5, 6, 7, 8, 9, 10, 4}, size);
        writeFile(path, before);

        std::vector<std::size_t> rowsWritten;
        const auto parsed = parseStatTexts({"10", "9", "8", "7", "6", "5", "1"});
        ASSERT_TRUE(parsed.stats);
        const FileOutcome outcome =
            writeStats(path.string(), *parsed.stats, [&](std::size_t row) { rowsWritten.push_back(row); });
        ASSERT_TRUE(outcome.ok()) << saveFailureMessage(outcome, path.string());

        const Bytes after = readFile(path);
        // Has to come before changedOffsets, which does not see a change of length.
        ASSERT_EQ(after.size(), size);
        EXPECT_EQ(changedOffsets(before, after), (std::vector<std::size_t>(std::begin(kOffsets), std::end(kOffsets))));
        Bytes written;
        for (std::size_t offset : kOffsets) written.push_back(after[offset]);
        EXPECT_EQ(written, (Bytes{0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x01}));
        // The callback receives each row once, in table order.
        EXPECT_EQ(rowsWritten, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    }
}

TEST(WriteStats, ReadingAndWritingBackUneditedLeavesTheFileIdentical) {
    TempDir dir;
    const auto path = dir / "HERO.GCD";
    const Bytes before = characterFile({200, 120, 255, 0, 7, 64, 3}, 100);
    writeFile(path, before);
    const FileOutcome read = readStats(path.string());
    ASSERT_TRUE(read.ok());
    std::array<std::string, kStatCount> texts;
    for (std::size_t row = 0; row < kStatCount; ++row) texts[row] = statText(read.stats[row]);
    const auto parsed = parseStatTexts(texts);
    ASSERT_TRUE(parsed.stats);
    ASSERT_TRUE(writeStats(path.string(), *parsed.stats).ok());
    EXPECT_EQ(readFile(path), before);
}

TEST(StatText, EveryByteRoundTripsThroughItsText) {
    // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 255 to 0 and the
    // loop would never end.
    for (unsigned value = 0; value <= 255; ++value) {
        const auto stat = static_cast<std::uint8_t>(value);
        const std::string text = statText(stat);
        EXPECT_EQ(text, std::to_string(value));
        EXPECT_EQ(parseStatText(text), stat) << text;
    }
}

TEST(ParseStatText, JudgesTextsByTheDigitRule) {
    // Spaces and tabs around the number are dropped, but a newline is not. What remains must be
    // one to three digits with a value of at most 255. Leading zeros count as digits, so "007"
    // gives 7 while "0255" is refused although its value would fit.
    const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> cases = {
        {"0", 0},       {"255", 255},   {"007", 7},         {"09", 9},           {" 42 ", 42},
        {"\t3\t", 3},   {"  200", 200}, {"", std::nullopt}, {"   ", std::nullopt}, {"na", std::nullopt},
        {"256", std::nullopt}, {"999", std::nullopt}, {"0255", std::nullopt}, {"-1", std::nullopt},
        {"+1", std::nullopt},  {"1.0", std::nullopt}, {"1.", std::nullopt},   {"4 2", std::nullopt},
        {"1e2", std::nullopt}, {"x", std::nullopt},   {"0x1", std::nullopt},  {"\n5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseStatText(text), expected) << '"' << text << '"';
}

TEST(ParseStatTexts, ReportsTheFirstTextThatIsNotAStat) {
    for (std::size_t bad = 0; bad < kStatCount; ++bad) {
        std::array<std::string, kStatCount> texts{"1", "2", "3", "4", "5", "6", "7"};
        texts[bad] = "na";
        // A second bad text right after the first proves that the first one is reported: with bad
        // = 2, rows 2 and 3 are both unusable and badRow must be 2. The last row has no successor,
        // hence the check.
        if (bad + 1 < kStatCount) texts[bad + 1] = "";
        const ParsedStats parsed = parseStatTexts(texts);
        EXPECT_FALSE(parsed.stats);
        EXPECT_EQ(parsed.badRow, bad);
        const std::string message = badStatMessage(bad, texts[bad]);
        EXPECT_NE(message.find(std::string(kStatTable[bad].name) + ": \"na\""), std::string::npos) << message;
        EXPECT_NE(message.find("Nothing was written"), std::string::npos);
    }
}

TEST(RowNamed, FindsExactNamesOnly) {
    EXPECT_EQ(rowNamed("Strength"), 0u);
    EXPECT_EQ(rowNamed("Luck"), 6u);
    EXPECT_FALSE(rowNamed("luck"));
    EXPECT_FALSE(rowNamed("Str"));
    EXPECT_FALSE(rowNamed(""));
}

TEST(ShortFiles, AreRefusedByReadAndWriteAndNeverLengthened) {
    // An empty file, one that holds only the first stat (offset 7), and one a single byte short,
    // where six stats fit but the one at offset 31 does not.
    for (std::size_t size : {std::size_t{0}, std::size_t{8}, std::size_t{31}}) {
        TempDir dir;
        const auto path = dir / "SHORT.GCD";
        const Bytes before = testsupport::patternedBytes(size);
        writeFile(path, before);

        const FileOutcome read = readStats(path.string());
        EXPECT_EQ(read.kind, FileOutcome::Kind::TooShort);
        EXPECT_EQ(read.fileSize, size);
        const std::string message = loadFailureMessage(read, path.string());
        EXPECT_NE(message.find(path.string()), std::string::npos);
        EXPECT_NE(message.find("holds only " + std::to_string(size) + " bytes"), std::string::npos) << message;

        bool called = false;
        const FileOutcome write = writeStats(path.string(), Stats{1, 2, 3, 4, 5, 6, 7}, [&](std::size_t) { called = true; });
        EXPECT_EQ(write.kind, FileOutcome::Kind::TooShort);
        EXPECT_FALSE(called);
        EXPECT_NE(saveFailureMessage(write, path.string()).find("Nothing was written"), std::string::npos);
        // Comparing the whole content also covers the length, so a refused write cannot have
        // padded the file.
        EXPECT_EQ(readFile(path), before);
    }
}

TEST(UnopenableFiles, AreOpenFailuresThatCreateAndChangeNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir / "FOLDER.GCD");
    // The running test program cannot be opened for writing ("text file
    // busy"), even by root.
    std::filesystem::create_symlink("/proc/self/exe", dir / "RUNNING.GCD");
    // Files that are no regular files are refused without being waited on.
    testsupport::makeFifo(dir / "PIPE.GCD");
    // Opening the null device for writing would normally succeed, so it takes a check of the
    // file's type to refuse it.
    std::filesystem::create_symlink("/dev/null", dir / "DEVICE.GCD");
    const std::vector<std::filesystem::path> paths = {dir / "MISSING.GCD", dir / "NO-FOLDER" / "X.GCD",
                                                      dir / "FOLDER.GCD",  dir / "RUNNING.GCD",
                                                      dir / "PIPE.GCD",    dir / "DEVICE.GCD"};
    for (const auto& path : paths) {
        // The default access asks for writing too: RUNNING.GCD fails here, yet opens further down
        // with ReadAccess::ReadOnly.
        const FileOutcome read = readStats(path.string());
        EXPECT_EQ(read.kind, FileOutcome::Kind::OpenFailed) << path;
        const std::string message = loadFailureMessage(read, path.string());
        EXPECT_NE(message.find("Cannot open the character file\n" + path.string()), std::string::npos) << message;
        EXPECT_NE(message.find("not loaded"), std::string::npos);

        bool called = false;
        const FileOutcome write = writeStats(path.string(), Stats{}, [&](std::size_t) { called = true; });
        EXPECT_EQ(write.kind, FileOutcome::Kind::OpenFailed) << path;
        EXPECT_FALSE(called);
        EXPECT_FALSE(write.reason.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "MISSING.GCD"));
    // No journal or other file may be left inside the folder either.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "FOLDER.GCD"));

    // Opened for reading only, a file that cannot be written still shows its
    // stats; one that cannot be opened at all is named as such.
    EXPECT_TRUE(readStats((dir / "RUNNING.GCD").string(), ReadAccess::ReadOnly).ok());
    EXPECT_EQ(readStats((dir / "FOLDER.GCD").string(), ReadAccess::ReadOnly).reason, "it is a folder, not a regular file");
    EXPECT_EQ(readStats((dir / "PIPE.GCD").string(), ReadAccess::ReadOnly).reason,
              "it is a FIFO (named pipe), not a regular file");
    // The path is a symbolic link, and the reason describes what it points to, not the link.
    EXPECT_EQ(writeStats((dir / "DEVICE.GCD").string(), Stats{}).reason,
              "it is a character device, not a regular file");
    const FileOutcome missing = readStats((dir / "MISSING.GCD").string(), ReadAccess::ReadOnly);
    EXPECT_EQ(missing.kind, FileOutcome::Kind::OpenFailed);
    // The access mode goes to the message as well as to the read, as the wording "for reading"
    // depends on it.
    const std::string message = loadFailureMessage(missing, "M.GCD", ReadAccess::ReadOnly);
    EXPECT_NE(message.find("M.GCD\nfor reading (No such file or directory).\nThe file was not loaded."), std::string::npos)
        << message;
}

TEST(WriteStats, AWriteTheSystemRefusesLeavesTheFileAsItWas) {
    // The system refuses this program's writes at and after a given offset
    // of any file: the journal, longer than a character file's first 32
    // bytes, cannot be written, so no stat byte is.
    const Stats stats{1, 2, 3, 4, 5, 6, 7};
    const Bytes before = characterFile({50, 60, 70, 80, 90, 100, 40});
    // Most of these limits would let a direct write get part way: at 15, the stats at 7 and 11
    // would be saved and the one at 15 refused, leaving a mix of old and new. Writing the journal
    // first makes each limit fail before the character file is touched.
    for (const std::size_t offset : kOffsets) {
        TempDir dir;
        writeFile(dir / "HERO.GCD", before);
        std::vector<std::size_t> rowsWritten;
        FileOutcome outcome;
        {
            // The limit lasts for this block only, so outcome is declared outside it and the
            // checks run after it has ended.
            testsupport::WriteLimit limit(offset);
            outcome = writeStats((dir / "HERO.GCD").string(), stats,
                                 [&](std::size_t row) { rowsWritten.push_back(row); });
        }
        EXPECT_EQ(outcome.kind, FileOutcome::Kind::WriteFailed);
        EXPECT_TRUE(rowsWritten.empty());
        const std::string message = saveFailureMessage(outcome, "HERO.GCD");
        EXPECT_EQ(message.find("Writing the stats to the character file\nHERO.GCD\nfailed: the journal "), 0u)
            << message;
        EXPECT_NE(message.find("HERO.GCD-journal cannot be written (File too large); nothing was written.\n"
                               "The file was left as it was."),
                  std::string::npos)
            << message;
        EXPECT_EQ(readFile(dir / "HERO.GCD"), before) << offset;
        // A journal left behind would look like an interrupted save to the next one.
        EXPECT_FALSE(std::filesystem::exists(dir / "HERO.GCD-journal"));
    }
}

TEST(WriteStats, AFullDiskStopsASaveBeforeAnyByteIsWritten) {
    // The journal needs room on the disk before a stat byte is written.
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    // Mounting needs rights that a test run may lack, so the test is then skipped, not failed.
    if (!disk) GTEST_SKIP() << "mounting a small file system is not permitted here";
    const Bytes before = characterFile({50, 60, 70, 80, 90, 100, 40});
    // The character file must be written before the filler takes the remaining room, or there
    // would be nothing to save into.
    writeFile(*disk / "HERO.GCD", before);
    disk->fill("FILLER");
    const FileOutcome outcome = writeStats((*disk / "HERO.GCD").string(), Stats{1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(outcome.kind, FileOutcome::Kind::WriteFailed);
    EXPECT_NE(outcome.reason.find("No space left on device"), std::string::npos) << outcome.reason;
    EXPECT_EQ(readFile(*disk / "HERO.GCD"), before);
    EXPECT_FALSE(std::filesystem::exists(*disk / "HERO.GCD-journal"));
}

TEST(ReadStats, AStreamThatCannotBeReadIsAReadFailure) {
    std::stringbuf empty;
    std::istream broken(&empty);
    // Without the bad bit this would just be a stream with no bytes, and an empty file counts as
    // TooShort in readStats. The bit is what makes it a failed read.
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(readStatsFrom(broken).kind, FileOutcome::Kind::ReadFailed);
}

}  // namespace
}  // namespace quillet
