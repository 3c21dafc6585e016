#include "core/money_patch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace olvassi {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

constexpr std::size_t kSaveSize = 6000;

Bytes saveWithMarker(std::uint8_t marker, std::size_t size = kSaveSize) {
    Bytes b = testsupport::patternedBytes(size);
    if (size > kSideMarkerOffset) b[kSideMarkerOffset] = marker;
    return b;
}

std::vector<std::size_t> changedOffsets(const Bytes& before, const Bytes& after) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    return changed;
}

struct PatchCase {
    const char* name;
    PatchMode mode;
    std::uint8_t marker;
    Side expectedSide;
};
// Each case is known in test names and failures by its name.
void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

class PatchSides : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchSides, WritesExactlyTheSixPatternBytesOfTheSide) {
    const PatchCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "SAVE01.DAT";
    Bytes before = saveWithMarker(c.marker);
    // Places hold amounts whose fourth bytes must survive.
    const SidePlaces places = placesOf(c.expectedSide);
    before[places.first] = 0x34;
    before[places.first + 1] = 0x12;
    before[places.first + 2] = 0x00;
    before[places.first + 3] = 0x00;
    writeFile(path, before);

    std::vector<std::string> texts;
    const PatchOutcome outcome =
        patchSavedGame(path.string(), c.mode, [&](const std::string& t) { texts.push_back(t); });

    ASSERT_TRUE(outcome.patched());
    EXPECT_EQ(outcome.side, c.expectedSide);
    const Bytes after = readFile(path);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t f = places.first, s = places.second;
    EXPECT_EQ(changedOffsets(before, after),
              (std::vector<std::size_t>{f, f + 1, f + 2, s, s + 1, s + 2}));
    EXPECT_EQ(after[f + 3], 0x00);
    EXPECT_EQ(after[s + 3], before[s + 3]);
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(f), after.begin() + static_cast<long>(f + 4)),
              (Bytes{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(texts, (std::vector<std::string>{"File [ SAVE01.bak ] backed up",
                                               "File [ SAVE01.DAT ] modified (" + sideName(c.expectedSide) + ")"}));
    EXPECT_EQ(readFile(dir / "SAVE01.bak"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchSides,
    ::testing::Values(PatchCase{"AutoMarker2", PatchMode::AutoDetect, 2, Side::UCS},
                      PatchCase{"AutoMarker0", PatchMode::AutoDetect, 0, Side::ED},
                      PatchCase{"AutoMarker1", PatchMode::AutoDetect, 1, Side::ED},
                      PatchCase{"AutoMarker3", PatchMode::AutoDetect, 3, Side::ED},
                      PatchCase{"AutoMarker10", PatchMode::AutoDetect, 10, Side::ED},
                      PatchCase{"AutoMarker255", PatchMode::AutoDetect, 255, Side::ED},
                      PatchCase{"ForcedEdIgnoresUcsMarker", PatchMode::ED, 2, Side::ED},
                      PatchCase{"ForcedUcsIgnoresEdMarker", PatchMode::UCS, 0, Side::UCS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackupName, FollowsTheFourCharacterRule) {
    EXPECT_EQ(backupNameFor("a.dat"), "a.bak");
    EXPECT_EQ(backupNameFor("MISSION3.DAT"), "MISSION3.bak");
    EXPECT_EQ(backupNameFor("game.data"), "game..bak");
    EXPECT_EQ(backupNameFor(".dat"), ".bak");
    // Too short for the rule: ".bak" is appended.
    EXPECT_EQ(backupNameFor("ab"), "ab.bak");
    EXPECT_EQ(backupNameFor(""), ".bak");
}

TEST(DetectSide, ReadsOnlyTheMarker) {
    std::string data(100, '\2');
    data[kSideMarkerOffset] = 2;
    std::istringstream ucs(data);
    EXPECT_EQ(detectSide(ucs), Side::UCS);
    data[kSideMarkerOffset] = 7;
    std::istringstream ed(data);
    EXPECT_EQ(detectSide(ed), Side::ED);
}

TEST(Patch, SecondPatchOverwritesTheBackupWithTheOncePatchedFile) {
    TempDir dir;
    const auto path = dir / "S.DAT";
    writeFile(path, saveWithMarker(0));
    auto ignore = [](const std::string&) {};
    ASSERT_TRUE(patchSavedGame(path.string(), PatchMode::AutoDetect, ignore).patched());
    const Bytes oncePatched = readFile(path);
    ASSERT_TRUE(patchSavedGame(path.string(), PatchMode::UCS, ignore).patched());
    EXPECT_EQ(readFile(dir / "S.bak"), oncePatched);
}

TEST(Patch, FailuresLeaveTheSavedGameByteIdentical) {
    auto ignore = [](const std::string&) {};
    {
        // A folder in the backup's place: the copy fails, nothing is written.
        TempDir dir;
        const auto path = dir / "SAVE02.DAT";
        const Bytes before = saveWithMarker(2);
        writeFile(path, before);
        std::filesystem::create_directory(dir / "SAVE02.bak");
        std::vector<std::string> texts;
        const auto outcome = patchSavedGame(path.string(), PatchMode::AutoDetect,
                                            [&](const std::string& t) { texts.push_back(t); });
        EXPECT_EQ(outcome.kind, PatchOutcome::Kind::BackupFailed);
        EXPECT_EQ(errorText(outcome), "File Backup Failed!");
        EXPECT_EQ(texts, std::vector<std::string>{"File [ SAVE02.bak ] backed up"});
        EXPECT_EQ(readFile(path), before);
    }
    {
        // A name that does not exist: backup fails and nothing is created.
        TempDir dir;
        const auto outcome = patchSavedGame((dir / "NONE.DAT").string(), PatchMode::ED, ignore);
        EXPECT_EQ(outcome.kind, PatchOutcome::Kind::BackupFailed);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    {
        // Missing folder.
        const auto outcome = patchSavedGame("/nonexistent-folder/X.DAT", PatchMode::ED, ignore);
        EXPECT_EQ(outcome.kind, PatchOutcome::Kind::BackupFailed);
    }
}

struct ShortCase {
    const char* name;
    PatchMode mode;
    std::uint8_t marker;
    std::size_t size;
    std::size_t required;
};
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ShortFiles : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortFiles, AreRefusedBeforeAnyByteIsWritten) {
    const ShortCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "SHORT.DAT";
    const Bytes before = saveWithMarker(c.marker, c.size);
    writeFile(path, before);
    std::vector<std::string> texts;
    const auto outcome = patchSavedGame(path.string(), c.mode, [&](const std::string& t) { texts.push_back(t); });
    EXPECT_EQ(outcome.kind, PatchOutcome::Kind::TooShort);
    EXPECT_EQ(outcome.requiredSize, c.required);
    EXPECT_NE(errorText(outcome).find(std::to_string(c.required)), std::string::npos);
    EXPECT_EQ(readFile(path), before);
    // The backup is made first, as for every patch.
    EXPECT_EQ(readFile(dir / "SHORT.bak"), before);
    EXPECT_EQ(texts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortFiles,
    ::testing::Values(ShortCase{"EdOneByteShort", PatchMode::ED, 0, 2715, 2716},
                      ShortCase{"UcsOneByteShort", PatchMode::UCS, 0, 5103, 5104},
                      ShortCase{"AutoUcsMarkerButEdSize", PatchMode::AutoDetect, 2, 3000, 5104},
                      ShortCase{"AutoNoMarker", PatchMode::AutoDetect, 2, 57, 58},
                      ShortCase{"AutoEmpty", PatchMode::AutoDetect, 0, 0, 58}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Patch, ExactMinimumSizesArePatched) {
    auto ignore = [](const std::string&) {};
    TempDir dir;
    writeFile(dir / "ED.DAT", saveWithMarker(0, 2716));
    EXPECT_TRUE(patchSavedGame((dir / "ED.DAT").string(), PatchMode::AutoDetect, ignore).patched());
    writeFile(dir / "UCS.DAT", saveWithMarker(2, 5104));
    EXPECT_TRUE(patchSavedGame((dir / "UCS.DAT").string(), PatchMode::AutoDetect, ignore).patched());
    EXPECT_EQ(readFile(dir / "UCS.DAT").size(), 5104u);
}

TEST(Patch, AFileThatCannotBeOpenedForWritingIsAnOpenFailure) {
    // The running test program can be copied but not opened for writing
    // (the system refuses with "text file busy", even to root).
    TempDir dir;
    const auto link = dir / "RUNNING.EXE";
    std::filesystem::create_symlink("/proc/self/exe", link);
    const auto outcome = patchSavedGame(link.string(), PatchMode::ED, [](const std::string&) {});
    EXPECT_EQ(outcome.kind, PatchOutcome::Kind::OpenFailed);
    EXPECT_EQ(errorText(outcome), "Open file Failed!");
    EXPECT_TRUE(std::filesystem::exists(dir / "RUNNING.bak"));
}

}  // namespace
}  // namespace olvassi

namespace olvassi {
namespace {

// A stream over a buffer that reads normally but refuses every write, as a
// disk that fails under the patch would.
class ReadOnlyBuffer : public std::stringbuf {
public:
    using std::stringbuf::stringbuf;

protected:
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(Patch, AWriteThatFailsIsReportedAsAFailure) {
    ReadOnlyBuffer buffer(std::string(kSaveSize, '\0'), std::ios::in | std::ios::out | std::ios::binary);
    std::iostream stream(&buffer);
    const auto outcome = patchOpenedGame(stream, PatchMode::ED);
    EXPECT_EQ(outcome.kind, PatchOutcome::Kind::WriteFailed);
    EXPECT_FALSE(outcome.patched());
    EXPECT_NE(errorText(outcome).find("File write Failed!"), std::string::npos);
}

}  // namespace
}  // namespace olvassi
