/*
 * Pins down the byte layout of player and manager history lines and how new lines are pushed into
 * a record on disk. The write tests fill a temporary file with patterned bytes, write to one
 * record by index, then read the file back and compare it by ranges: new lines first, older
 * entries moved up behind them, other records as before. Failure is a result that tests as false
 * and carries an error text.
 */
#include "model/history_files.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace velmora {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(HistoryLines, EncodeAtTheirOffsets) {
    PlayerHistoryLine p;
    p.DateByte6 = 0x11;
    p.Team = 0x0302;
    p.OpensClub = 1;
    p.Appearances = 4;
    p.Goals = 5;
    p.Assists = 6;
    p.RatingTotal = 0x0807;
    p.ManOfTheMatch = 9;
    p.YellowCards = 10;
    p.RedCards = 11;
    p.DisciplinePoints = 12;
    const auto pb = encodePlayerHistoryLine(p);
    // Two-byte values go low byte first, so Team 0x0302 becomes 02 03 at offset 1. Offsets 4 to 10
    // come out as zero, which puts Appearances at 11.
    EXPECT_EQ(Bytes(pb.begin(), pb.end()),
              (Bytes{0x11, 0x02, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 0x07, 0x08, 9, 10, 11, 12}));
    EXPECT_EQ(decodePlayerHistoryLine(pb.data()), p);

    ManagerHistoryLine m{0x0102, kManagerSignedPlayer, 0x33, 3, 8, 97, 0x0A0B0C0D, -1, 7};
    const auto mb = encodeManagerHistoryLine(m);
    // The values fill the first 19 of the 47 bytes and the other 28 must be zero. The -1 takes
    // four bytes of FF.
    Bytes expected(47, 0);
    const Bytes head{0x02, 0x01, 12, 0x33, 3, 8, 97, 0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(Bytes(mb.begin(), mb.end()), expected);
    EXPECT_EQ(decodeManagerHistoryLine(mb.data()), m);
}

TEST(PlayerHistory, ShiftsTheRecordByTwoEntriesAndTouchesNothingElse) {
    TempDir dir;
    const auto path = dir / "PLHIST1.S16";
    const Bytes before = testsupport::patternedBytes(3 * kPlayerHistoryRecordSize);
    writeFile(path, before);

    PlayerHistoryLine opening{0x44, 9, 1};
    PlayerHistoryLine closing{0x44, 3, 0, 20, 5, 2, 140, 1, 3, 0, 7};
    ASSERT_TRUE(writePlayerHistory(path, 1, opening, closing));

    const Bytes after = readFile(path);
    ASSERT_EQ(after.size(), before.size());
    const auto rec = static_cast<long>(kPlayerHistoryRecordSize);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + rec, before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 2 * rec, after.end(), before.begin() + 2 * rec));
    EXPECT_EQ(decodePlayerHistoryLine(&after[rec]), opening);
    EXPECT_EQ(decodePlayerHistoryLine(&after[rec + 20]), closing);
    // e0..e27 follow; e28 and e29 drop off.
    EXPECT_TRUE(std::equal(after.begin() + rec + 40, after.begin() + 2 * rec, before.begin() + rec));
}

TEST(ManagerHistory, PutsTheEntryInFrontAndDropsTheOldest) {
    TempDir dir;
    const auto path = dir / "MGHIST1.S16";
    const Bytes before = testsupport::patternedBytes(2 * kManagerHistoryRecordSize);
    writeFile(path, before);
    const ManagerHistoryLine line{5, kManagerLostPlayer, 1, 3, 8, 97, 10, 11, 12};
    ASSERT_TRUE(writeManagerHistory(path, 0, line));
    const Bytes after = readFile(path);
    const auto rec = static_cast<long>(kManagerHistoryRecordSize);
    EXPECT_EQ(decodeManagerHistoryLine(after.data()), line);
    // One line pushes the record along by 47 bytes, so its last 47 are lost. Record 1 starts at
    // rec and must not shift.
    EXPECT_TRUE(std::equal(after.begin() + 47, after.begin() + rec, before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + rec, after.end(), before.begin() + rec));
}

TEST(HistoryWrites, FailWithoutWritingWhenTheRecordIsNotThere) {
    TempDir dir;
    const auto path = dir / "PLHIST1.S16";
    const Bytes before = testsupport::patternedBytes(kPlayerHistoryRecordSize + 100);  // record 1 is cut short
    writeFile(path, before);
    const auto beyond = writePlayerHistory(path, 1, {}, {});
    EXPECT_FALSE(beyond);
    EXPECT_FALSE(beyond.error.empty());
    // Comparing the whole file also catches a write that began before the bounds were checked, or
    // one that made the file longer.
    EXPECT_EQ(readFile(path), before);

    EXPECT_FALSE(writePlayerHistory(dir / "MISSING.S16", 0, {}, {}));
    std::filesystem::create_directory(dir / "MGHIST1.S16");
    EXPECT_FALSE(writeManagerHistory(dir / "MGHIST1.S16", 0, {}));
    EXPECT_FALSE(writeManagerHistory("/no-such-folder/MGHIST1.S16", 0, {}));
}

}  // namespace
}  // namespace velmora
