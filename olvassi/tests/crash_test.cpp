// A patch as one change: an interrupted patch is undone before the next
// one (and its backup made from the file put back), a saved game another
// program is writing is left alone, and a patch stopped at any moment
// leaves the old money or the new, never a mix.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/transaction.hpp"
#include "core/money_patch.hpp"
#include "temp_dir.hpp"
#ifndef _WIN32
#include "crash_harness.hpp"
#endif

namespace olvassi {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A UCS saved game, and what a patch makes of it.
struct SavedGame {
    TempDir dir;
    std::filesystem::path path = dir / "SAVE01.DAT";
    Bytes before = [] {
        Bytes bytes = testsupport::patternedBytes(6000);
        bytes[kSideMarkerOffset] = kUcsMarker;
        return bytes;
    }();
    Bytes after = [this] {
        Bytes bytes = before;
        for (const std::size_t place : {std::size_t{5096}, std::size_t{5100}}) {
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(place), kMoneyPatternLength, 0xFF);
        }
        return bytes;
    }();

    SavedGame() { writeFile(path, before); }
    [[nodiscard]] bool journalThere() const { return std::filesystem::exists(dir / "SAVE01.DAT-journal"); }
    PatchOutcome patch(std::vector<std::string>* texts = nullptr,
                       std::chrono::milliseconds wait = datafile::kLockWait) const {
        return patchSavedGame(
            path.string(), PatchMode::AutoDetect,
            [texts](const std::string& text) {
                if (texts != nullptr) texts->push_back(text);
            },
            wait);
    }
};

TEST(InterruptedPatch, IsUndoneBeforeTheBackupOfTheNextPatchAndSaid) {
    const SavedGame game;
    {
        // A patch killed after writing both places.
        datafile::Transaction change(game.dir.path().string(), journalNameFor("SAVE01.DAT"));
        change.add("SAVE01.DAT", 5096, {}, Bytes(3, 0xFF));
        change.add("SAVE01.DAT", 5100, {}, Bytes(3, 0xFF));
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
        ASSERT_TRUE(change.write(1).ok());
    }
    ASSERT_EQ(readFile(game.path), game.after);
    std::vector<std::string> texts;
    const PatchOutcome outcome = game.patch(&texts);
    ASSERT_TRUE(outcome.patched()) << errorText(outcome) << outcome.reason;
    EXPECT_EQ(outcome.undone, "An interrupted change to SAVE01.DAT was undone: 2 blocks put back.");
    EXPECT_EQ(texts, (std::vector<std::string>{"File [ SAVE01.bak ] backed up", "File [ SAVE01.DAT ] modified (UCS)"}));
    EXPECT_EQ(readFile(game.dir / "SAVE01.bak"), game.before);
    EXPECT_EQ(readFile(game.path), game.after);
    EXPECT_FALSE(game.journalThere());
    EXPECT_EQ(game.patch().undone, "");
}

TEST(WriteLock, ASavedGameAnotherProgramWritesIsNeitherBackedUpNorPatched) {
    const SavedGame game;
    const Bytes oldBackup(10, 0x42);
    writeFile(game.dir / "SAVE01.bak", oldBackup);
    datafile::LockAttempt other = datafile::lockForWriting(game.path.string());
    ASSERT_TRUE(other) << other.problem;

    std::vector<std::string> texts;
    const PatchOutcome outcome = game.patch(&texts, std::chrono::milliseconds(50));
    EXPECT_EQ(outcome.kind, PatchOutcome::Kind::Busy);
    EXPECT_EQ(errorText(outcome), "File busy! The saved game is being written by another program; nothing was changed.");
    EXPECT_EQ(outcome.reason, "SAVE01.DAT is being written by another program");
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(readFile(game.path), game.before);
    EXPECT_EQ(readFile(game.dir / "SAVE01.bak"), oldBackup);
    EXPECT_FALSE(game.journalThere());

    other.lock.release();
    EXPECT_TRUE(game.patch(&texts, std::chrono::milliseconds(50)).patched());
    EXPECT_EQ(readFile(game.path), game.after);
}

#ifndef _WIN32
TEST(InterruptedPatch, ThatCannotBeUndoneKeepsTheOldBackup) {
    // The running test program cannot be opened for writing ("text file
    // busy"), so the journal beside it cannot be applied.
    TempDir dir;
    std::filesystem::create_symlink("/proc/self/exe", dir / "RUNNING.EXE");
    writeFile(dir / "RUNNING.EXE-journal", Bytes(40, 1));
    const Bytes oldBackup(10, 0x42);
    writeFile(dir / "RUNNING.bak", oldBackup);
    const PatchOutcome outcome =
        patchSavedGame((dir / "RUNNING.EXE").string(), PatchMode::ED, [](const std::string&) {});
    EXPECT_EQ(outcome.kind, PatchOutcome::Kind::OpenFailed);
    EXPECT_NE(outcome.reason.find("RUNNING.EXE: an interrupted change to it cannot be undone: "), std::string::npos)
        << outcome.reason;
    EXPECT_EQ(readFile(dir / "RUNNING.bak"), oldBackup);
    EXPECT_TRUE(std::filesystem::exists(dir / "RUNNING.EXE-journal"));
}

// Stopped at every file event of a patch, as by a kill or a power loss: the
// next patch first puts back what the stopped one left half done, so the
// backup it makes holds the old money or the new, whole.
TEST(CrashTrials, APatchStoppedAnywhereLeavesTheOldOrTheNewMoney) {
    const SavedGame game;
    const auto patch = [&] {
        if (!game.patch().patched()) throw std::runtime_error("the patch failed");
    };
    const int events = crashharness::countEvents(patch);
    ASSERT_EQ(readFile(game.path), game.after);
    ASSERT_FALSE(game.journalThere());
    ASSERT_GE(events, 2);
    int sawOld = 0;
    for (const crashharness::Mode mode : {crashharness::Mode::Kill, crashharness::Mode::PowerLoss}) {
        for (int n = 1; n <= events; ++n) {
            SCOPED_TRACE("stopped at event " + std::to_string(n) +
                         (mode == crashharness::Mode::Kill ? " (kill)" : " (power loss)"));
            writeFile(game.path, game.before);
            ASSERT_TRUE(crashharness::stopAt(n, mode, patch));
            const PatchOutcome next = game.patch();
            ASSERT_TRUE(next.patched()) << errorText(next) << next.reason;
            const Bytes found = readFile(game.dir / "SAVE01.bak");
            EXPECT_TRUE(found == game.before || found == game.after);
            EXPECT_EQ(readFile(game.path), game.after);
            EXPECT_FALSE(game.journalThere());
            sawOld += found == game.before;
        }
    }
    EXPECT_GT(sawOld, 0);
    // Every stop comes before the journal's removal, the moment the change
    // is made: each one leaves the old money (the whole run gave the new).
}
#endif

}  // namespace
}  // namespace olvassi
