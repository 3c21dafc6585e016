// Backups before a walk: the saved game as the walk finds it (an
// interrupted walk undone first) is backed up once per run and said to be
// for the walk; a backup that cannot be made stops the walk with the saved
// game byte-identical and says why; a table or saved game the walk refuses
// is not backed up.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup_checks.hpp"
#include "common/file_backups.hpp"
#include "common/transaction.hpp"
#include "core/unit_table.hpp"
#include "core/walk.hpp"
#include "fault_injection.hpp"
#include "temp_dir.hpp"
#include "unit_table_fixture.hpp"

namespace brevant {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using namespace brevant::testing;

// A unit table of four edits (gold at 10, troops at 20, unit and hero
// statistics at 30 and 40), a saved game in a folder of its own, and
// backups beside that folder as the window takes them.
struct Scene {
    TempDir dir;
    fs::path save = dir / "SaveGame" / "DARKOMEN.SAV";
    Bytes before = testsupport::patternedBytes(100);
    UnitTable table;
    datafile::BackupPolicy policy = datafile::programBackups(datafile::BackupWhen::OncePerRun, dir / "backups", "brevant");

    Scene() {
        fs::create_directory(dir / "SaveGame");
        writeFile(save, before);
        makeUnitTable(dir / "units.db", {{10LL, Null{}, Null{}, Null{}, Null{}},
                                         {std::string("Unit"), 0LL, 20LL, 30LL, 40LL}});
        if (!openUnitTable(table, (dir / "units.db").string()).ok()) throw std::runtime_error("no unit table");
    }
    ~Scene() { closeUnitTable(table); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] Outcome walk(datafile::WriteBackups& backups) {
        return maximiseSaveGame(table, save.string(), datafile::kLockWait, &backups);
    }
    [[nodiscard]] std::vector<testsupport::HeldBackup> held() const { return testsupport::heldBackups(policy, save); }
};

TEST(WalkBackups, TheSavedGameAsTheFirstWalkOfARunFindsItIsBackedUp) {
    Scene s;
    datafile::WriteBackups run(s.policy);
    ASSERT_TRUE(s.walk(run).ok());
    const Bytes walked = readFile(s.save);
    EXPECT_NE(walked, s.before);
    auto held = s.held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].change, "brevant DARKOMEN.SAV (4 edits)");
    EXPECT_EQ(held[0].bytes, s.before);

    // The game wrote the file again: the run's next walk is covered, a new
    // run's first walk backs up what it finds.
    writeFile(s.save, s.before);
    ASSERT_TRUE(s.walk(run).ok());
    EXPECT_EQ(s.held().size(), 1u);
    writeFile(s.save, testsupport::patternedBytes(120));
    datafile::WriteBackups nextRun(s.policy);
    ASSERT_TRUE(s.walk(nextRun).ok());
    held = s.held();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].bytes, testsupport::patternedBytes(120));
}

// A walk killed part way is undone before the backup is taken: the backup
// holds the saved game as it was before that walk, never half of it.
TEST(WalkBackups, AreTakenAfterAnInterruptedWalkIsUndone) {
    Scene s;
    {
        datafile::Transaction change(s.save.parent_path().string(), "DARKOMEN.SAV-journal");
        change.add("DARKOMEN.SAV", 10, {}, {0xFF, 0xFF});
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    datafile::WriteBackups run(s.policy);
    const Outcome outcome = s.walk(run);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(outcome.undone, "An interrupted change to DARKOMEN.SAV was undone: 1 block put back.");
    const auto held = s.held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].bytes, s.before);
}

// A walk the saved game is refused for (too short) takes no backup.
TEST(WalkBackups, ARefusedWalkTakesNone) {
    Scene s;
    writeFile(s.save, testsupport::patternedBytes(40));
    datafile::WriteBackups run(s.policy);
    EXPECT_EQ(s.walk(run).kind, Outcome::Kind::SaveTooShort);
    EXPECT_TRUE(s.held().empty());
    EXPECT_FALSE(fs::exists(s.policy.root));
}

// A walk whose backup cannot be made: refused with the reason and the saved
// game byte-identical.
void expectTheWalkStopped(Scene& s, const std::string& reason) {
    datafile::WriteBackups run(s.policy);
    const Outcome outcome = s.walk(run);
    EXPECT_EQ(outcome.kind, Outcome::Kind::WriteFailed);
    EXPECT_EQ(outcome.message.find("No backup of the saved game " + s.save.string() + " could be made ("), 0u)
        << outcome.message;
    EXPECT_NE(outcome.message.find(reason), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("). The saved game was not changed."), std::string::npos) << outcome.message;
    EXPECT_EQ(readFile(s.save), s.before);
    EXPECT_FALSE(fs::exists(s.save.parent_path() / "DARKOMEN.SAV-journal"));
    EXPECT_FALSE(fs::exists(s.save.parent_path() / "backups"));
}

TEST(WalkBackups, ThatCannotBeMadeStopTheWalk) {
    for (const testsupport::BackupFault& fault : testsupport::backupFaults()) {
        SCOPED_TRACE(fault.what);
        Scene s;
        fault.apply(s.policy, s.save.parent_path());
        expectTheWalkStopped(s, fault.reason);
    }
}

TEST(WalkBackups, ThatFindTheDiskFullStopTheWalk) {
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small file system is not permitted here";
    disk->fill("FILLER");
    Scene s;
    s.policy.root = *disk / "backups";
    expectTheWalkStopped(s, "No space left on device");
}

}  // namespace
}  // namespace brevant
