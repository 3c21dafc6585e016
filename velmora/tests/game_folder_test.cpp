/*
 * Checks how a game folder is recognised and read: the required files, the number of slots, the
 * captions, the file names of a slot, the game date and the state built from them. Each case
 * builds a small folder from one-byte files or handmade bytes, since most of these functions look
 * only at names. The functions take the folder as a string ending in a separator, which folderOf
 * supplies; checkFolder is also tried without one. Old values are put in place before some calls,
 * so that a value kept can be told from a value read as empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/game_folder.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::Bytes;
using testsupport::TempDir;
using testsupport::writeFile;

std::string folderOf(const TempDir& dir) { return normaliseFolder(dir.path().string()); }

void touch(const TempDir& dir, const std::string& name) { writeFile(dir / name, Bytes{0}); }

// Builds the bytes of a slot index: each caption gets one record of kCaptionRecordSize bytes,
// filled up with zeros or cut if longer. A caption of exactly that size has no closing NUL.
Bytes captionRecords(const std::vector<std::string>& captions) {
    Bytes out;
    for (const auto& c : captions) {
        Bytes record(kCaptionRecordSize, 0);
        std::copy(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(std::min(c.size(), kCaptionRecordSize)),
                  record.begin());
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

TEST(GameFolder, NormaliseFolder) {
    // Only "/" counts as a separator: a name ending in a backslash still gets one, and an empty
    // folder becomes the root.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "/"}, {"/games/cm2", "/games/cm2/"}, {"/games/cm2/", "/games/cm2/"}, {"cm2\\", "cm2\\/"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(normaliseFolder(in), out) << in;
}

TEST(GameFolder, GameFolderNeedsTheFourFilesInAnyCase) {
    const std::vector<std::string> required = {"CM2E16.EXE", "GAMESS16.IDX", "PLDATA1.S16", "TMDATA1.S16"};
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> directories;
        bool accepted;
    };
    // Slot 1 must have both its files: TMDATA2.S16 does not stand in for TMDATA1.S16. A name is
    // not enough either, since a directory called CM2E16.EXE is refused.
    const std::vector<Case> cases = {
        {"all four", required, {}, true},
        {"names in other cases", {"cm2e16.exe", "Gamess16.idx", "pldata1.s16", "TMDATA1.s16"}, {}, true},
        {"no program, every slot file there",
         {"GAMESS16.IDX", "PLDATA1.S16", "TMDATA1.S16", "NMDATA1.S16", "GNDATA1.S16"},
         {},
         false},
        {"no slot index", {"CM2E16.EXE", "PLDATA1.S16", "TMDATA1.S16"}, {}, false},
        {"no team file", {"CM2E16.EXE", "GAMESS16.IDX", "PLDATA1.S16", "TMDATA2.S16"}, {}, false},
        {"a folder in the program's place", {"GAMESS16.IDX", "PLDATA1.S16", "TMDATA1.S16"}, {"CM2E16.EXE"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& f : c.files) touch(dir, f);
        for (const auto& d : c.directories) std::filesystem::create_directory(dir / d);
        EXPECT_EQ(isGameFolder(folderOf(dir)), c.accepted);
    }
    EXPECT_FALSE(isGameFolder("/no/such/folder/"));
}

TEST(GameFolder, SlotCountStopsAtTheFirstMissingPlayerFile) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        int count;
    };
    // Counting goes up from 1 and ends at the first gap, so with files 1, 2 and 4 the answer is 2
    // and slot 4 is ignored.
    const std::vector<Case> cases = {
        {"none", {"TMDATA1.S16"}, 0},
        {"a gap after two", {"PLDATA1.S16", "PLDATA2.S16", "PLDATA4.S16"}, 2},
        {"nine in a row",
         {"PLDATA1.S16", "PLDATA2.S16", "PLDATA3.S16", "PLDATA4.S16", "PLDATA5.S16", "PLDATA6.S16", "PLDATA7.S16",
          "PLDATA8.S16", "PLDATA9.S16"},
         9},
        {"mixed case", {"PLDATA1.S16", "pldata2.s16", "PlData3.S16"}, 3},
        {"team files do not count", {"PLDATA1.S16", "TMDATA2.S16"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& f : c.files) touch(dir, f);
        EXPECT_EQ(countSlots(folderOf(dir)), c.count);
    }
}

TEST(GameFolder, SlotCaptions) {
    const std::string full80(80, 'Z');
    struct Case {
        const char* name;
        std::optional<Bytes> file;
        std::array<std::string, 7> expected;
    };
    Bytes twoAndAHalf = captionRecords({"Season one", "Cup run", "cut"});
    // Three records take 240 bytes; cutting to 200 leaves 160 for two whole ones and 40 of the
    // third. The text "cut" is still complete in those 40 bytes, yet a partial record must not be
    // read, so "old3" stays.
    twoAndAHalf.resize(200);
    // Names that no file contains: an empty caption in the file replaces its old text, while a
    // caption without a record keeps it.
    const std::array<std::string, 7> before = {"old1", "old2", "old3", "old4", "old5", "old6", "old7"};
    const std::vector<Case> cases = {
        {"200 bytes give two captions", twoAndAHalf, {"Season one", "Cup run", "old3", "old4", "old5", "old6", "old7"}},
        {"no NUL gives all 80 characters", captionRecords({full80}), {full80, "old2", "old3", "old4", "old5", "old6", "old7"}},
        {"only seven records are read",
         captionRecords({"a", "b", "", "d", "e", "f", "g", "eighth"}),
         {"a", "b", "", "d", "e", "f", "g"}},
        {"no slot index file", std::nullopt, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The file is written in lower case, so the reader also has to find it whatever its case.
        if (c.file) writeFile(dir / "gamess16.idx", *c.file);
        auto captions = before;
        readSlotCaptions(folderOf(dir), captions);
        EXPECT_EQ(captions, c.expected);
    }
}

TEST(GameFolder, SlotFileNamesResolveInTheFolder) {
    TempDir dir;
    const std::string game = folderOf(dir);
    EXPECT_EQ(slotFileName(game, kPlayerFilePrefix, 3), game + "PLDATA3.S16");  // not there: the game's name
    EXPECT_EQ(slotFileName(game, kManagerHistoryFilePrefix, 12), game + "MGHIST12.S16");
    touch(dir, "tmdata3.s16");
    EXPECT_EQ(slotFileName(game, kTeamFilePrefix, 3), game + "tmdata3.s16");
    // Now both spellings exist as two files, which needs a file system that tells case apart; the
    // game's own spelling wins over the lower-case one.
    touch(dir, "TMDATA3.S16");
    EXPECT_EQ(slotFileName(game, kTeamFilePrefix, 3), game + "TMDATA3.S16");
}

TEST(GameFolder, GameDate) {
    TempDir dir;
    const std::string game = folderOf(dir);
    // The first two bytes are a little-endian number, 0x1234, followed by weekday, day, month and
    // year less 1900. The ninth byte lies beyond the eight-byte record and is ignored.
    writeFile(dir / "GNDATA1.S16", Bytes{0x34, 0x12, 1, 3, 8, 97, 0x77, 0x88, 0xFF});
    writeFile(dir / "gndata2.s16", Bytes{0, 0, 7, 31, 12, 255, 0});  // one byte short
    const auto date = readGameDate(game, 1);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, (TGameDate{0x1234, 1, 3, 8, 97, 0x77, 0x88}));
    EXPECT_EQ(date->toBytes(), (std::array<std::uint8_t, 8>{0x34, 0x12, 1, 3, 8, 97, 0x77, 0x88}));
    EXPECT_FALSE(readGameDate(game, 2).has_value());
    EXPECT_FALSE(readGameDate(game, 3).has_value());

    // The weekday is taken from its own byte, 1 for Sunday to 7 for Saturday, and not worked out
    // from the date: 1 January 2000 was a Saturday, but byte 4 prints Wednesday. The year byte
    // adds to 1900, so 255 gives 2155.
    const std::vector<std::pair<TGameDate, std::string>> texts = {
        {{0, 1, 3, 8, 97, 0, 0}, "Sunday, 3 August 1997"},
        {{0, 7, 31, 12, 255, 0, 0}, "Saturday, 31 December 2155"},
        {{0, 4, 1, 1, 100, 0, 0}, "Wednesday, 1 January 2000"},
        {{0, 0, 9, 13, 98, 0, 0}, ", 9  1998"},  // out-of-range names stay empty
    };
    for (const auto& [d, text] : texts) EXPECT_EQ(gameDateText(d), text);
}

TEST(GameFolder, CheckFolderSetsTheStateOnlyForAGameFolder) {
    TempDir dir;
    for (const char* f : {"CM2E16.EXE", "PLDATA1.S16", "TMDATA1.S16", "PLDATA2.S16"}) touch(dir, f);
    writeFile(dir / "GAMESS16.IDX", captionRecords({"First"}));

    GameFolder state;
    state.GamePath = "/old/";
    state.SlotCount = 5;
    state.Captions = {"a", "b", "c", "d", "e", "f", "g"};
    const GameFolder before = state;
    TempDir empty;
    // A refused folder must leave all three fields as they were, so a wrong choice does not lose
    // the game already open.
    EXPECT_FALSE(checkFolder(state, empty.path().string()));
    EXPECT_EQ(state.GamePath, before.GamePath);
    EXPECT_EQ(state.SlotCount, before.SlotCount);
    EXPECT_EQ(state.Captions, before.Captions);

    ASSERT_TRUE(checkFolder(state, dir.path().string()));  // no separator at the end
    EXPECT_EQ(state.GamePath, dir.path().string() + "/");
    EXPECT_EQ(state.SlotCount, 2);
    // The index has one record, yet the old captions "b" to "g" are gone: checkFolder starts from
    // empty captions, while readSlotCaptions alone would keep them.
    EXPECT_EQ(state.Captions, (std::array<std::string, 7>{"First", "", "", "", "", "", ""}));
    // A slot is selectable from 1 up to SlotCount, here 2.
    const std::vector<std::pair<int, bool>> selectable = {{0, false}, {1, true}, {2, true}, {3, false}, {8, false}};
    for (const auto& [slot, on] : selectable) EXPECT_EQ(slotSelectable(state, slot), on) << slot;

    for (int i = 3; i <= 9; ++i) touch(dir, "PLDATA" + std::to_string(i) + ".S16");
    ASSERT_TRUE(checkFolder(state, dir.path().string()));
    EXPECT_EQ(state.SlotCount, 9);
    EXPECT_TRUE(slotSelectable(state, 7));
    EXPECT_FALSE(slotSelectable(state, 8));  // only seven slot buttons exist
}

}  // namespace
