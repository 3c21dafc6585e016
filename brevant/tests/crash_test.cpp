// A walk as one change: a saved game another program is writing is left
// alone, and a walk stopped at any moment leaves the old bytes or the whole
// walk, never a mix, once the next walk has undone what it left.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/transaction.hpp"
#include "core/walk.hpp"
#include "temp_dir.hpp"
#include "unit_table_fixture.hpp"
#ifndef _WIN32
#include "crash_harness.hpp"
#endif

namespace brevant {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using namespace brevant::testing;

// A saved game, a table whose walk gives gold at 10, troops at 20 and
// statistics at 30 and 40, and the bytes that walk leaves.
struct SavedGame {
    TempDir dir;
    std::filesystem::path path = dir / "DARKOMEN.SAV";
    Bytes before = testsupport::patternedBytes(100);
    Bytes after = [this] {
        Bytes bytes = before;
        bytes[10] = bytes[11] = 0xFF;
        bytes[20] = bytes[21] = 0x20;
        for (std::size_t i = 30; i < 39; ++i) bytes[i] = 0x0A;
        for (std::size_t i = 40; i < 49; ++i) bytes[i] = 0x0A;
        return bytes;
    }();
    UnitTable table;

    SavedGame() {
        writeFile(path, before);
        makeUnitTable(dir / "units.db", {{10LL}, {std::string("Unit"), 0LL, 20LL, 30LL, 40LL}});
        EXPECT_TRUE(openUnitTable(table, (dir / "units.db").string()).ok());
    }
    ~SavedGame() { closeUnitTable(table); }
    SavedGame(const SavedGame&) = delete;
    SavedGame& operator=(const SavedGame&) = delete;

    [[nodiscard]] std::string file() const { return path.string(); }
    [[nodiscard]] bool journalThere() const { return std::filesystem::exists(dir / "DARKOMEN.SAV-journal"); }
};

TEST(WriteLock, ASavedGameAnotherProgramWritesIsNotWalked) {
    SavedGame game;
    datafile::LockAttempt other = datafile::lockForWriting(game.file());
    ASSERT_TRUE(other) << other.problem;
    const Outcome outcome = maximiseSaveGame(game.table, game.file(), std::chrono::milliseconds(50));
    EXPECT_EQ(outcome.kind, Outcome::Kind::SaveBusy);
    EXPECT_EQ(outcome.message, "The saved game " + game.file() +
                                   " is being written by another program. The saved game was not changed.");
    EXPECT_EQ(readFile(game.path), game.before);
    EXPECT_FALSE(game.journalThere());

    other.lock.release();
    EXPECT_TRUE(maximiseSaveGame(game.table, game.file(), std::chrono::milliseconds(50)).ok());
    EXPECT_EQ(readFile(game.path), game.after);
}

#ifndef _WIN32
// Stopped at every file event of a walk, as by a kill or a power loss. The
// next walk, with a table that needs a longer saved game, undoes what the
// stopped one left and is then refused: the file holds the old bytes or the
// whole walk.
TEST(CrashTrials, AWalkStoppedAnywhereLeavesTheOldBytesOrTheWholeWalk) {
    SavedGame game;
    // The child process opens the table itself: a SQLite connection is not
    // carried across a fork.
    const auto walk = [&] {
        UnitTable table;
        if (!openUnitTable(table, (game.dir / "units.db").string()).ok()) throw std::runtime_error("no table");
        if (!maximiseSaveGame(table, game.file()).ok()) throw std::runtime_error("the walk failed");
    };
    const int events = crashharness::countEvents(walk);
    ASSERT_EQ(readFile(game.path), game.after);
    ASSERT_FALSE(game.journalThere());
    ASSERT_GE(events, 4);

    makeUnitTable(game.dir / "long.db", {{1000LL}});
    UnitTable longWalk;
    ASSERT_TRUE(openUnitTable(longWalk, (game.dir / "long.db").string()).ok());
    int sawOld = 0;
    for (const crashharness::Mode mode : {crashharness::Mode::Kill, crashharness::Mode::PowerLoss}) {
        for (int n = 1; n <= events; ++n) {
            SCOPED_TRACE("stopped at event " + std::to_string(n) +
                         (mode == crashharness::Mode::Kill ? " (kill)" : " (power loss)"));
            writeFile(game.path, game.before);
            ASSERT_TRUE(crashharness::stopAt(n, mode, walk));
            const Outcome next = maximiseSaveGame(longWalk, game.file());
            ASSERT_EQ(next.kind, Outcome::Kind::SaveTooShort) << next.message;
            const Bytes bytes = readFile(game.path);
            EXPECT_TRUE(bytes == game.before || bytes == game.after);
            EXPECT_FALSE(game.journalThere());
            sawOld += bytes == game.before;
        }
    }
    closeUnitTable(longWalk);
    EXPECT_GT(sawOld, 0);
    // Every stop comes before the journal's removal, the moment the change
    // is made: each one leaves the old bytes (the whole run gave the new).
}
#endif

}  // namespace
}  // namespace brevant
