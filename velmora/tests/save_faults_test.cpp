// Saving players and teams and writing history records when the disk fails
// part way, is full, or the file was taken away after the slot was opened:
// either the write succeeds in place, or the file is byte-identical
// afterwards and the outcome says so.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.hpp"
#include "model/history_files.hpp"
#include "slot_fixture.hpp"

namespace velmora {
namespace {

using testing_slot::player;
using testing_slot::SlotFixture;
using testing_slot::team;
using testsupport::Bytes;
using testsupport::readFile;

// Which editor a case saves through.
struct Editor {
    const char* Name;
    std::string_view Prefix;
    bool (*Change)(Session&);  // loads record 2, changes it, then saves it
    bool (*Changed)(const Session&);
    // Offset in the file where the data block of record 2 begins. Records are numbered from 1 and
    // the index from 0, so record 2 is index entry 1.
    std::int64_t (*DataStart)(const Session&);
};

const Editor kEditors[] = {
    {"player", kPlayerFilePrefix,
     [](Session& s) {
         if (!s.loadPlayer(2)) return false;
         // Two bytes are changed: one inside the block and, below, its last one. The last byte
         // gives the tests a fixed end to look for, so it must differ from what the fixture wrote
         // there.
         s.CurrentPlayer.Data[PlayerField::Morale.Offset] = 7;
         s.CurrentPlayer.Data[kPlayerDataSize - 1] = 0x5A;
         s.PlayerChanged = true;
         return s.savePlayer();
     },
     [](const Session& s) { return s.PlayerChanged; },
     [](const Session& s) { return static_cast<std::int64_t>(s.PlayerIndex[1].DataStart); }},
    {"team", kTeamFilePrefix,
     [](Session& s) {
         if (!s.loadTeam(2)) return false;
         s.CurrentTeam.Data[0] = 0x11;
         s.CurrentTeam.Data[kTeamDataSize - 1] = 0x5A;
         s.TeamChanged = true;
         return s.saveTeam();
     },
     [](const Session& s) { return s.TeamChanged; },
     [](const Session& s) { return static_cast<std::int64_t>(s.TeamIndex[1].DataStart); }},
};

// Positions where two files differ.
std::vector<std::size_t> differences(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> at;
    // Compares as far as the shorter file reaches. The positions come out in rising order, so
    // front() and back() are the lowest and highest changed offsets.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

// Three players, three teams and their history files.
void writeSmallSlot(SlotFixture& s) {
    // The save tests change record 2, which has a neighbour on both sides, so a write that strays
    // either way lands in another record.
    s.writeSlot({player("Ann", "Ash"), player("Bob", "Birch"), player("Cy", "Cedar")},
                {team("Nation A", "A"), team("Nation B", "B"), team("Club", "City")});
    s.writeHistory(kPlayerHistoryFilePrefix, 3, kPlayerHistoryRecordSize);
    s.writeHistory(kManagerHistoryFilePrefix, 2, kManagerHistoryRecordSize);
}

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override { writeSmallSlot(slot); }
    SlotFixture slot;
};

// Each editor saves twice through the same session: first under a limit that fails part way, then
// without it. The second save shows that the failure left both the file and the session usable.
TEST_F(SaveFaults, AWriteCutShortLeavesTheFileAsItWasAndCanBeTriedAgain) {
    slot.open();
    Session& session = *slot.session;
    for (const Editor& e : kEditors) {
        SCOPED_TRACE(e.Name);
        const Bytes before = readFile(slot.file(e.Prefix));
        const std::int64_t start = e.DataStart(session);
        {
            // The limit is a file position, so bytes up to start + 100 could still go out before
            // the write fails. The inner scope ends it before the file is read back and before the
            // second save.
            const testsupport::WriteLimit limit(static_cast<std::uint64_t>(start) + 100);  // inside the block
            EXPECT_FALSE(e.Change(session));
        }
        EXPECT_EQ(readFile(slot.file(e.Prefix)), before);
        EXPECT_EQ(session.LastWriteError, "cannot write " + slot.file(e.Prefix).filename().string() +
                                                      " (File too large); the file was left as it was");
        EXPECT_TRUE(e.Changed(session));  // the change waits to be saved again

        ASSERT_TRUE(e.Change(session));
        EXPECT_EQ(session.LastWriteError, "");
        const auto changed = differences(before, readFile(slot.file(e.Prefix)));
        ASSERT_FALSE(changed.empty());
        EXPECT_GE(changed.front(), static_cast<std::size_t>(start));
        // The last byte of the block is the highest offset that may change: start + size - 1,
        // where the editor put 0x5A. Together with the line above this keeps the whole write
        // inside the block.
        EXPECT_EQ(changed.back(), static_cast<std::size_t>(start) + (e.Prefix == kPlayerFilePrefix ? kPlayerDataSize
                                                                                                 : kTeamDataSize) - 1);
    }
}

TEST_F(SaveFaults, ASaveGoesOnlyToTheFileTheSlotOpened) {
    for (const Editor& e : kEditors) {
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(e.Name) + (replaced ? ": file replaced" : ": file removed"));
            slot.open();
            const std::filesystem::path path = slot.file(e.Prefix);
            const Bytes before = readFile(path);
            if (replaced) {
                // The new file has the same bytes and the same name, so comparing contents would
                // not reveal the swap; the save has to notice that the path no longer leads to the
                // file it opened.
                testsupport::writeFile(slot.dir / "copy", before);
                std::filesystem::rename(slot.dir / "copy", path);  // as a program that saves by renaming does
            } else {
                std::filesystem::remove(path);
            }
            EXPECT_FALSE(e.Change(*slot.session));
            // A failed load would also make Change return false. The message shows that the record
            // was loaded and the save itself was refused.
            EXPECT_EQ(slot.session->LastWriteError,
                      path.filename().string() + " was removed or replaced since it was opened; nothing was written");
            EXPECT_TRUE(e.Changed(*slot.session));
            if (replaced) EXPECT_EQ(readFile(path), before);
            else EXPECT_FALSE(std::filesystem::exists(path));
            // The session goes first, then the original bytes are put back, so that the next round
            // opens an intact slot.
            slot.session.reset();
            testsupport::writeFile(path, before);
        }
    }
}

TEST_F(SaveFaults, HistoryWritesCutShortLeaveTheFileAsItWas) {
    struct Case {
        std::string_view Prefix;
        std::size_t RecordSize;
        HistoryWriteResult (*Write)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {kPlayerHistoryFilePrefix, kPlayerHistoryRecordSize,
         [](const std::filesystem::path& p) { return writePlayerHistory(p, 1, {1, 2, 1}, {1, 3, 0}); }},
        {kManagerHistoryFilePrefix, kManagerHistoryRecordSize,
         [](const std::filesystem::path& p) { return writeManagerHistory(p, 1, {2, kManagerSignedPlayer}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Prefix);
        const std::filesystem::path path = slot.file(c.Prefix);
        const Bytes before = readFile(path);
        // Record 1, counted from 0 here, fills the offsets from RecordSize to 2 * RecordSize - 1.
        // The limits stop the write ten bytes into it, one byte before its end, and before its
        // first byte.
        for (const std::uint64_t limit : {c.RecordSize + 10, 2 * c.RecordSize - 1, c.RecordSize}) {
            HistoryWriteResult r;
            {
                const testsupport::WriteLimit cut(limit);
                r = c.Write(path);
            }
            EXPECT_FALSE(r) << limit;
            EXPECT_EQ(r.error, "cannot write " + path.filename().string() +
                                   " (File too large); the file was left as it was");
            EXPECT_EQ(readFile(path), before) << limit;
        }
        // The same call without a limit succeeds, so the failures above came from the limit and
        // not from the arguments.
        ASSERT_TRUE(c.Write(path));
        const auto changed = differences(before, readFile(path));
        ASSERT_FALSE(changed.empty());
        EXPECT_GE(changed.front(), c.RecordSize);
        EXPECT_LT(changed.back(), 2 * c.RecordSize);
    }
}

// On a full disk a save cannot make its journal, without which a stop part
// way could leave the record half written: it is refused with nothing
// written, and the change waits to be saved once there is room.
TEST(SaveOnAFullDisk, ASaveIsRefusedWithNothingWrittenAndCanBeTriedAgain) {
    const auto disk = testsupport::SmallDisk::mount(1024 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small tmpfs needs root";
    SlotFixture made;
    writeSmallSlot(made);
    for (const auto& entry : std::filesystem::directory_iterator(made.dir.path()))
        std::filesystem::copy_file(entry.path(), *disk / entry.path().filename().string());
    disk->fill("FILLER");
    const std::string folder = normaliseFolder(disk->path().string());
    ASSERT_TRUE(disk->full());

    TSettings settings;
    Session session(settings, folder);
    ASSERT_TRUE(session.loadSlot(1));
    for (const Editor& e : kEditors) {
        SCOPED_TRACE(e.Name);
        const Bytes before = readFile(slotFileName(folder, e.Prefix, 1));
        EXPECT_FALSE(e.Change(session));
        // The error has to name the journal: the save must stop at that step, before it touches
        // the data file.
        EXPECT_NE(session.LastWriteError.find("journal"), std::string::npos) << session.LastWriteError;
        EXPECT_TRUE(e.Changed(session));
        EXPECT_EQ(readFile(slotFileName(folder, e.Prefix, 1)), before);
        EXPECT_FALSE(std::filesystem::exists(disk->path() / slotJournalName(1)));
    }
    // Removing the filler gives the space back; the same session then saves, without the slot
    // being opened again.
    std::filesystem::remove(disk->path() / "FILLER");
    for (const Editor& e : kEditors) {
        SCOPED_TRACE(e.Name);
        EXPECT_TRUE(e.Change(session)) << session.LastWriteError;
        EXPECT_FALSE(e.Changed(session));
    }
}

}  // namespace
}  // namespace velmora
