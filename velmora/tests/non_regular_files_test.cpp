// Every file of a game folder that Velmora reads or writes may turn out to be
// a FIFO, a folder or a device. Each must be refused at once: a FIFO must
// never make a load, a walk or a history write wait for ever.

#include <gtest/gtest.h>

#include <functional>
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

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        slot.writeSlot({player("Ann", "Ash"), player("Bob", "Birch")},
                       {team("Nation A", "A"), team("Nation B", "B"), team("Nation C", "C"), team("Nation D", "D"),
                        team("Nation E", "E"), team("Club", "City")},
                       TGameDate{0, 1, 3, 8, 97, 0, 0});
        slot.writeNames({{0, 0, 1, 10}, {0, 0, 2, 20}});
        slot.writeHistory(kPlayerHistoryFilePrefix, 2, kPlayerHistoryRecordSize);
        slot.writeHistory(kManagerHistoryFilePrefix, 1, kManagerHistoryRecordSize);
    }

    // Puts a FIFO, a folder or a link to a FIFO in the place of the slot's
    // file `prefix`.
    void replace(std::string_view prefix, const std::string& kind) {
        const std::filesystem::path path = slot.file(prefix);
        std::filesystem::remove(path);
        if (kind == "fifo") {
            testsupport::makeFifo(path);
        } else if (kind == "folder") {
            std::filesystem::create_directory(path);
        } else {
            testsupport::makeFifo(slot.dir / "elsewhere");
            std::filesystem::create_symlink(slot.dir / "elsewhere", path);
        }
    }

    SlotFixture slot;
};

TEST_F(SpecialFiles, AreRefusedWithoutWaiting) {
    const testsupport::HangGuard guard;
    struct Case {
        std::string_view Prefix;
        std::function<bool(SlotFixture&)> Reads;  // true when the read succeeds
    };
    const auto history = [](SlotFixture& s, std::string_view prefix) {
        const HistoryWriteResult r = prefix == kPlayerHistoryFilePrefix
                                         ? writePlayerHistory(s.file(prefix), 0, {}, {})
                                         : writeManagerHistory(s.file(prefix), 0, {});
        if (!r) {
            EXPECT_EQ(r.error, s.file(prefix).filename().string() + " is not a regular file");
        }
        return r.ok;
    };
    const Case cases[] = {
        {kPlayerFilePrefix,
         [](SlotFixture& s) { return GameFiles().openPlayerFile(s.file(kPlayerFilePrefix)).has_value(); }},
        {kTeamFilePrefix,
         [](SlotFixture& s) {
             Session session(s.settings, s.folder());
             return session.loadSlot(1);
         }},
        {kGeneralFilePrefix,
         [](SlotFixture& s) {
             Session session(s.settings, s.folder());
             if (session.loadSlot(1)) return true;
             EXPECT_FALSE(session.Files.playerFileOpen());  // a failed load leaves no file open
             return readGameDate(s.folder(), 1).has_value();
         }},
        {kTransferFilePrefix,
         [](SlotFixture& s) {
             Session session(s.settings, s.folder());  // WarnIfBidding is on by default
             return session.loadSlot(1) || loadTransfers(s.file(kTransferFilePrefix), {});
         }},
        {kNameFilePrefix, [](SlotFixture& s) { return GameFiles().loadNames(s.file(kNameFilePrefix), {}); }},
        {kPlayerHistoryFilePrefix, [&](SlotFixture& s) { return history(s, kPlayerHistoryFilePrefix); }},
        {kManagerHistoryFilePrefix, [&](SlotFixture& s) { return history(s, kManagerHistoryFilePrefix); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.Reads(slot)) << c.Prefix << " as a regular file";
        for (const std::string kind : {"fifo", "folder", "link to a fifo"}) {
            SCOPED_TRACE(std::string(c.Prefix) + " as a " + kind);
            const auto kept = testsupport::readFile(slot.file(c.Prefix));
            replace(c.Prefix, kind);
            EXPECT_FALSE(c.Reads(slot));
            std::filesystem::remove(slot.file(c.Prefix));
            std::filesystem::remove(slot.dir / "elsewhere");
            testsupport::writeFile(slot.file(c.Prefix), kept);
        }
    }
}

TEST_F(SpecialFiles, ASlotIndexThatIsNotAFileLeavesTheCaptions) {
    const testsupport::HangGuard guard;
    testsupport::makeFifo(slot.dir / "GAMESS16.IDX");
    std::array<std::string, kSlotButtonCount> captions{"kept"};
    readSlotCaptions(slot.folder(), captions);
    EXPECT_EQ(captions[0], "kept");
}

}  // namespace
}  // namespace velmora
