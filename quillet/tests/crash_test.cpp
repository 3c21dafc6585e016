// A save as one change: an interrupted save is undone by the next opening,
// a file another program is writing is left alone, and a save stopped at
// any moment leaves the old stats or the new ones, never a mix.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/transaction.hpp"
#include "core/stat_patch.hpp"
#include "temp_dir.hpp"
#ifndef _WIN32
#include "crash_harness.hpp"
#endif

namespace quillet {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

constexpr std::chrono::milliseconds kShortWait{50};

const Stats kOldStats{5, 6, 7, 8, 9, 10, 4};
const Stats kNewStats{10, 9, 8, 7, 6, 5, 200};

Bytes withStats(Bytes bytes, const Stats& stats) {
    for (std::size_t row = 0; row < kStatCount; ++row) bytes[kStatTable[row].offset] = stats[row];
    return bytes;
}

// A character file with the old stats, and what a save of the new ones makes of it.
struct CharacterFile {
    TempDir dir;
    std::filesystem::path path = dir / "HERO.GCD";
    Bytes before = withStats(testsupport::patternedBytes(64), kOldStats);
    Bytes after = withStats(before, kNewStats);

    CharacterFile() { writeFile(path, before); }
    [[nodiscard]] std::string file() const { return path.string(); }
    [[nodiscard]] bool journalThere() const { return std::filesystem::exists(dir / "HERO.GCD-journal"); }

    // What a save killed after its writes leaves: the new stats in the file
    // and the journal beside it.
    void leaveInterruptedSave() const {
        datafile::Transaction change(dir.path().string(), journalNameFor("HERO.GCD"));
        for (std::size_t row = 0; row < kStatCount; ++row) {
            change.add("HERO.GCD", kStatTable[row].offset, {kOldStats[row]}, {kNewStats[row]});
        }
        ASSERT_TRUE(change.begin().ok());
        for (std::size_t row = 0; row < kStatCount; ++row) ASSERT_TRUE(change.write(row).ok());
        ASSERT_EQ(readFile(path), after);
        ASSERT_TRUE(journalThere());
    }
};

TEST(InterruptedSave, IsUndoneBeforeTheNextReadOrSaveAndSaid) {
    struct Case {
        const char* what;
        std::function<FileOutcome(const std::string&)> open;
        Stats stats;  // what the file holds afterwards
    };
    const Stats saved{1, 1, 1, 1, 1, 1, 1};
    const std::vector<Case> cases = {
        {"a load", [](const std::string& path) { return readStats(path); }, kOldStats},
        {"a look at the stats", [](const std::string& path) { return readStats(path, ReadAccess::ReadOnly); },
         kOldStats},
        {"a save", [&](const std::string& path) { return writeStats(path, saved); }, saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CharacterFile character;
        character.leaveInterruptedSave();
        const FileOutcome outcome = c.open(character.file());
        ASSERT_TRUE(outcome.ok()) << saveFailureMessage(outcome, character.file());
        EXPECT_EQ(outcome.undone, "An interrupted change to HERO.GCD was undone: 7 blocks put back.");
        EXPECT_EQ(outcome.stats, c.stats);
        EXPECT_EQ(readFile(character.path), withStats(character.before, c.stats));
        EXPECT_FALSE(character.journalThere());

        // Said once: the next opening finds nothing to undo.
        EXPECT_EQ(readStats(character.file()).undone, "");
    }
}

TEST(InterruptedSave, AJournalThatCannotBeReadStopsLoadAndSave) {
    const CharacterFile character;
    std::filesystem::create_directory(character.dir / "HERO.GCD-journal");
    const FileOutcome load = readStats(character.file());
    EXPECT_EQ(load.kind, FileOutcome::Kind::OpenFailed);
    const std::string message = loadFailureMessage(load, character.file());
    EXPECT_NE(message.find("(an interrupted change to it cannot be undone: "), std::string::npos) << message;
    EXPECT_NE(message.find("The file was not loaded."), std::string::npos) << message;
    const FileOutcome save = writeStats(character.file(), kNewStats);
    EXPECT_EQ(save.kind, FileOutcome::Kind::OpenFailed);
    EXPECT_EQ(readFile(character.path), character.before);
}

TEST(WriteLock, AFileAnotherProgramWritesIsNeitherLoadedNorSaved) {
    const CharacterFile character;
    datafile::LockAttempt other = datafile::lockForWriting(character.file());
    ASSERT_TRUE(other) << other.problem;

    bool called = false;
    const FileOutcome save =
        writeStats(character.file(), kNewStats, [&](std::size_t) { called = true; }, kShortWait);
    EXPECT_EQ(save.kind, FileOutcome::Kind::OpenFailed);
    EXPECT_FALSE(called);
    EXPECT_EQ(saveFailureMessage(save, "HERO.GCD"),
              "Cannot open the character file\nHERO.GCD\nfor reading and writing (it is being written by another "
              "program).\nNothing was written.");
    const FileOutcome load = readStats(character.file(), ReadAccess::ReadWrite, kShortWait);
    EXPECT_EQ(load.kind, FileOutcome::Kind::OpenFailed);
    EXPECT_NE(loadFailureMessage(load, "HERO.GCD").find("is being written by another program"), std::string::npos);
    // Only looking needs no lock.
    EXPECT_TRUE(readStats(character.file(), ReadAccess::ReadOnly, kShortWait).ok());
    EXPECT_EQ(readFile(character.path), character.before);
    EXPECT_FALSE(character.journalThere());

    other.lock.release();
    EXPECT_TRUE(writeStats(character.file(), kNewStats, {}, kShortWait).ok());
    EXPECT_EQ(readFile(character.path), character.after);
}

#ifndef _WIN32
// Stopped at every file event of a save, as by a kill or a power loss, then
// loaded again: the file holds the old stats or the new ones, whole.
TEST(CrashTrials, ASaveStoppedAnywhereLeavesTheOldOrTheNewStats) {
    const CharacterFile character;
    const auto save = [&] {
        if (!writeStats(character.file(), kNewStats).ok()) throw std::runtime_error("the save failed");
    };
    const int events = crashharness::countEvents(save);
    ASSERT_EQ(readFile(character.path), character.after);
    ASSERT_FALSE(character.journalThere());
    ASSERT_GE(events, 7);
    int sawOld = 0;
    for (const crashharness::Mode mode : {crashharness::Mode::Kill, crashharness::Mode::PowerLoss}) {
        for (int n = 1; n <= events; ++n) {
            SCOPED_TRACE("stopped at event " + std::to_string(n) +
                         (mode == crashharness::Mode::Kill ? " (kill)" : " (power loss)"));
            writeFile(character.path, character.before);
            ASSERT_TRUE(crashharness::stopAt(n, mode, save));
            const FileOutcome load = readStats(character.file());
            ASSERT_TRUE(load.ok()) << loadFailureMessage(load, character.file());
            const Bytes bytes = readFile(character.path);
            EXPECT_TRUE(bytes == character.before || bytes == character.after);
            EXPECT_EQ(load.stats, bytes == character.after ? kNewStats : kOldStats);
            EXPECT_FALSE(character.journalThere());
            sawOld += bytes == character.before;
        }
    }
    EXPECT_GT(sawOld, 0);
    // Every stop comes before the journal's removal, the moment the change
    // is made: each one leaves the old bytes (the whole run gave the new).
}
#endif

}  // namespace
}  // namespace quillet
