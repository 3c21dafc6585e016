// Backups before a save: the file as the save finds it (an interrupted save
// undone first) is backed up once per run and said to be for the stats that
// change; a backup that cannot be made stops the save with the file
// byte-identical and says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup_checks.hpp"
#include "common/file_backups.hpp"
#include "common/transaction.hpp"
#include "core/stat_patch.hpp"
#include "fault_injection.hpp"
#include "temp_dir.hpp"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A character file in a folder of its own, and backups beside that folder
// as the window takes them.
struct Scene {
    TempDir dir;
    fs::path file = dir / "saves" / "HERO.GCD";
    Bytes original = testsupport::patternedBytes(64);
    datafile::BackupPolicy policy = datafile::programBackups(datafile::BackupWhen::OncePerRun, dir / "backups", "quillet");

    Scene() {
        fs::create_directory(dir / "saves");
        for (std::size_t row = 0; row < kStatCount; ++row) original[kStatTable[row].offset] = 5;
        writeFile(file, original);
    }
    [[nodiscard]] std::vector<testsupport::HeldBackup> held() const { return testsupport::heldBackups(policy, file); }
};

TEST(SaveBackups, TheFileAsTheFirstSaveOfARunFindsItIsBackedUp) {
    Scene s;
    datafile::WriteBackups run(s.policy);
    StatChanges changes;
    changes[0] = 8;   // Strength, from 5
    changes[2] = 5;   // Endurance, unchanged
    changes[6] = 200; // Luck, from 5
    ASSERT_TRUE(changeStats(s.file.string(), changes, {}, datafile::kLockWait, &run).ok());
    const Bytes firstSaved = readFile(s.file);
    EXPECT_NE(firstSaved, s.original);

    auto held = s.held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].change, "quillet HERO.GCD Strength=8 Luck=200");
    EXPECT_EQ(held[0].bytes, s.original);

    // The run's later saves are covered by it; a new run takes another,
    // of the file as that run finds it. A save that changes no stat says so.
    ASSERT_TRUE(writeStats(s.file.string(), Stats{1, 2, 3, 4, 5, 6, 7}, {}, datafile::kLockWait, &run).ok());
    EXPECT_EQ(s.held().size(), 1u);
    const Bytes secondSaved = readFile(s.file);
    datafile::WriteBackups nextRun(s.policy);
    ASSERT_TRUE(writeStats(s.file.string(), Stats{1, 2, 3, 4, 5, 6, 7}, {}, datafile::kLockWait, &nextRun).ok());
    held = s.held();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].change, "quillet HERO.GCD (no stat changes)");
    EXPECT_EQ(held[0].bytes, secondSaved);
}

// A save killed part way is undone before the backup is taken: the backup
// holds the file as it was before that save, never half of it.
TEST(SaveBackups, AreTakenAfterAnInterruptedSaveIsUndone) {
    Scene s;
    {
        datafile::Transaction change(s.file.parent_path().string(), "HERO.GCD-journal");
        change.add("HERO.GCD", 7, {5}, {99});
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    datafile::WriteBackups run(s.policy);
    const FileOutcome outcome = writeStats(s.file.string(), Stats{1, 2, 3, 4, 5, 6, 7}, {}, datafile::kLockWait, &run);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    EXPECT_EQ(outcome.undone, "An interrupted change to HERO.GCD was undone: 1 block put back.");
    const auto held = s.held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].bytes, s.original);
}

// A save whose backup cannot be made: refused with the reason, no stat
// byte handed to the file, and the file byte-identical.
void expectTheSaveStopped(const Scene& s, const std::string& reason) {
    datafile::WriteBackups run(s.policy);
    bool called = false;
    const FileOutcome outcome = writeStats(s.file.string(), Stats{1, 2, 3, 4, 5, 6, 7},
                                           [&](std::size_t) { called = true; }, datafile::kLockWait, &run);
    EXPECT_EQ(outcome.kind, FileOutcome::Kind::WriteFailed);
    EXPECT_FALSE(called);
    const std::string message = saveFailureMessage(outcome, "HERO.GCD");
    EXPECT_EQ(message.find("Writing the stats to the character file\nHERO.GCD\nfailed: no backup of it could be "
                           "made first ("),
              0u)
        << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_NE(message.find(").\nThe file was left as it was."), std::string::npos) << message;
    EXPECT_EQ(readFile(s.file), s.original);
    EXPECT_FALSE(fs::exists(s.file.parent_path() / "HERO.GCD-journal"));
    EXPECT_FALSE(fs::exists(s.file.parent_path() / "backups"));
}

TEST(SaveBackups, ThatCannotBeMadeStopTheSave) {
    for (const testsupport::BackupFault& fault : testsupport::backupFaults()) {
        SCOPED_TRACE(fault.what);
        Scene s;
        fault.apply(s.policy, s.file.parent_path());
        expectTheSaveStopped(s, fault.reason);
    }
}

TEST(SaveBackups, ThatFindTheDiskFullStopTheSave) {
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small file system is not permitted here";
    disk->fill("FILLER");
    Scene s;
    s.policy.root = *disk / "backups";
    expectTheSaveStopped(s, "No space left on device");
}

}  // namespace
}  // namespace quillet
