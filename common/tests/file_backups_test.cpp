// Backups before writes and of single files: the root chosen from the
// environment's values and refused inside the file's folder; when a policy
// takes a backup (never, once per run, unless a recent one is there) and
// how many it keeps; a backup that cannot be made; a file put back byte for
// byte whatever its length became, the file as it was backed up first.

#include "common/file_backups.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "system_faults.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using datafile::BackupPolicy;
using datafile::BackupWhen;
using datafile::FileBackups;
using datafile::WriteBackups;
using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

using Clock = std::chrono::system_clock;

// A clock the test moves on by hand.
struct HandClock {
    std::shared_ptr<Clock::time_point> now =
        std::make_shared<Clock::time_point>(Clock::time_point(std::chrono::milliseconds(1797282930123)));
    [[nodiscard]] datafile::BackupStore::Clock clock() const {
        return [now = now] { return *now; };
    }
    void advance(std::chrono::milliseconds step) const { *now += step; }
};

// A character file in a folder of its own and a store beside that folder.
struct Scene {
    TempDir dir;
    fs::path folder = dir / "saves";
    fs::path file = folder / "HERO.GCD";
    Bytes original = testsupport::patternedBytes(64);
    HandClock time;

    Scene() {
        fs::create_directory(folder);
        writeFile(file, original);
    }
    [[nodiscard]] BackupPolicy policy(BackupWhen when) const {
        BackupPolicy p;
        p.when = when;
        p.root = dir / "backups";
        p.program = "quillet-cli";
        p.clock = time.clock();
        return p;
    }
    [[nodiscard]] std::vector<datafile::BackupSummary> listed() const {
        return FileBackups(policy(BackupWhen::Never), file.string()).list().backups;
    }
};

TEST(BackupRootFrom, TakesTheToolsVariableThenTheDataHomeThenTheHome) {
    const struct {
        const char* backupDir;
        const char* dataHome;
        const char* home;
        fs::path root;
    } cases[] = {
        {"/b", "/d", "/h", "/b"},
        {"", "/d", "/h", fs::path("/d") / "brevant" / "backups"},
        {nullptr, nullptr, "/h", fs::path("/h") / ".local" / "share" / "brevant" / "backups"},
        {nullptr, "", "", fs::path()},
    };
    for (const auto& c : cases) EXPECT_EQ(datafile::backupRootFrom("brevant", c.backupDir, c.dataHome, c.home), c.root);

    // No root: the program writes without backups.
    EXPECT_EQ(datafile::programBackups(BackupWhen::OncePerRun, {}, "brevant").when, BackupWhen::Never);
    EXPECT_EQ(datafile::programBackups(BackupWhen::OncePerRun, "/b", "brevant").when, BackupWhen::OncePerRun);
}

TEST(FileBackups, AreRefusedWithoutARootOrInsideTheFilesFolder) {
    Scene s;
    fs::create_directory(s.dir / "savesx");
    const struct {
        fs::path root;
        std::string refusal;  // a part of it; empty: none
    } cases[] = {
        {fs::path(), "no folder for backups is set"},
        {s.folder / "backups", "lies inside the file's folder"},
        {s.folder, "lies inside the file's folder"},
        {s.dir / "savesx" / "backups", ""},
        {s.dir / "backups", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root.string());
        BackupPolicy policy = s.policy(BackupWhen::OncePerRun);
        policy.root = c.root;
        const FileBackups backups(policy, s.file.string());
        if (c.refusal.empty()) {
            EXPECT_EQ(backups.refusal(), "");
        } else {
            EXPECT_NE(backups.refusal().find(c.refusal), std::string::npos) << backups.refusal();
        }
        WriteBackups writes(policy);
        EXPECT_EQ(writes.beforeWrite(s.file.string(), "HERO.GCD Luck=1").empty(), c.refusal.empty());
    }
    // Nothing was made inside the file's folder.
    EXPECT_EQ(readFile(s.file), s.original);
    EXPECT_FALSE(fs::exists(s.folder / "backups"));
}

TEST(WriteBackups, TakeABackupAsThePolicySays) {
    using namespace std::chrono_literals;
    const struct {
        BackupWhen when;
        std::size_t afterTwoWrites;  // backups after two writes of one run
        std::size_t inALaterRun;     // after a third write in a new run, five minutes on
        std::size_t muchLater;       // after a fourth in another run, eleven minutes on
    } cases[] = {
        {BackupWhen::Never, 0, 0, 0},
        {BackupWhen::OncePerRun, 1, 2, 3},
        {BackupWhen::UnlessRecent, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.when));
        Scene s;
        WriteBackups run(s.policy(c.when));
        EXPECT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Strength=8"), "");
        writeFile(s.file, Bytes(64, 8));
        s.time.advance(1s);
        EXPECT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Luck=2"), "");
        EXPECT_EQ(s.listed().size(), c.afterTwoWrites);

        s.time.advance(5min);
        WriteBackups later(s.policy(c.when));
        EXPECT_EQ(later.beforeWrite(s.file.string(), "HERO.GCD Luck=3"), "");
        EXPECT_EQ(s.listed().size(), c.inALaterRun);
        s.time.advance(11min);
        WriteBackups muchLater(s.policy(c.when));
        EXPECT_EQ(muchLater.beforeWrite(s.file.string(), "HERO.GCD Luck=4"), "");
        EXPECT_EQ(s.listed().size(), c.muchLater);
    }

    // The first backup holds the file as the first write found it, and says
    // what the write was for.
    Scene s;
    WriteBackups run(s.policy(BackupWhen::OncePerRun));
    ASSERT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Strength=8"), "");
    writeFile(s.file, Bytes(64, 8));
    const auto listed = s.listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].change, "quillet-cli HERO.GCD Strength=8");
    const datafile::BackupContent content = FileBackups(s.policy(BackupWhen::Never), s.file.string()).read(listed[0].id);
    ASSERT_TRUE(content.ok()) << content.problem;
    ASSERT_EQ(content.files.size(), 1u);
    EXPECT_EQ(content.files[0].name, "HERO.GCD");
    EXPECT_EQ(content.files[0].bytes, s.original);
}

TEST(WriteBackups, OneFileByAnyPathIsOneSubjectAndEachFileHasItsOwn) {
    Scene s;
    fs::create_directory(s.folder / "sub");
    writeFile(s.folder / "OTHER.GCD", Bytes(40, 1));
    WriteBackups run(s.policy(BackupWhen::OncePerRun));
    ASSERT_EQ(run.beforeWrite(s.file.string(), "one"), "");
    ASSERT_EQ(run.beforeWrite((s.folder / "sub" / ".." / "HERO.GCD").string(), "two"), "");
    ASSERT_EQ(run.beforeWrite((s.folder / "OTHER.GCD").string(), "three"), "");
    ASSERT_EQ(s.listed().size(), 1u);
    EXPECT_EQ(FileBackups(s.policy(BackupWhen::Never), (s.folder / "OTHER.GCD").string()).list().backups.size(), 1u);
}

TEST(WriteBackups, KeepTheNewestTen) {
    using namespace std::chrono_literals;
    Scene s;
    std::vector<std::string> changes;
    for (int i = 0; i < 11; ++i) {
        WriteBackups run(s.policy(BackupWhen::OncePerRun));
        changes.push_back("HERO.GCD Luck=" + std::to_string(i));
        ASSERT_EQ(run.beforeWrite(s.file.string(), changes.back()), "");
        s.time.advance(1s);
    }
    const auto listed = s.listed();
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.front().change, "quillet-cli " + changes.back());
    EXPECT_EQ(listed.back().change, "quillet-cli " + changes[1]);
}

// A root that cannot be made (a file is in its place): the reason, no
// backup, and the next write asks again.
TEST(WriteBackups, ABackupThatCannotBeMadeSaysWhyAndIsTriedAgain) {
    Scene s;
    writeFile(s.dir / "backups", Bytes{1});
    WriteBackups run(s.policy(BackupWhen::OncePerRun));
    const std::string problem = run.beforeWrite(s.file.string(), "HERO.GCD Luck=1");
    EXPECT_NE(problem.find("the backup folder"), std::string::npos) << problem;
    EXPECT_NE(problem.find("cannot be made"), std::string::npos) << problem;
    EXPECT_FALSE(run.beforeWrite(s.file.string(), "HERO.GCD Luck=1").empty());
    fs::remove(s.dir / "backups");
    EXPECT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Luck=1"), "");
    EXPECT_EQ(s.listed().size(), 1u);
}

TEST(RestoreFileBackup, PutsTheFileBackByteForByteWhateverItsLengthBecame) {
    const struct {
        const char* what;
        Bytes now;
    } cases[] = {
        {"the same length", Bytes(64, 0xAA)},
        {"shorter", Bytes(10, 0xBB)},
        {"longer", testsupport::patternedBytes(200)},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        WriteBackups run(s.policy(BackupWhen::OncePerRun));
        ASSERT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Luck=1"), "");
        const std::string id = s.listed().at(0).id;
        writeFile(s.file, c.now);
        s.time.advance(std::chrono::seconds(1));

        const datafile::FileRestore r = datafile::restoreFileBackup(s.policy(BackupWhen::UnlessRecent), s.file.string(), id);
        ASSERT_TRUE(r.restored) << r.problem;
        EXPECT_TRUE(r.written);
        EXPECT_EQ(readFile(s.file), s.original);
        EXPECT_FALSE(fs::exists(s.folder / "HERO.GCD-journal"));
        // The file as it was is the newest backup, taken for the restore.
        const auto listed = s.listed();
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].id, r.savedId);
        EXPECT_EQ(listed[0].change, "quillet-cli backups restore " + id);
        const datafile::BackupContent saved = FileBackups(s.policy(BackupWhen::Never), s.file.string()).read(r.savedId);
        ASSERT_TRUE(saved.ok()) << saved.problem;
        EXPECT_EQ(saved.files.at(0).bytes, c.now);
    }
}

TEST(RestoreFileBackup, WritesNothingWhenThereIsNothingToPutBack) {
    Scene s;
    WriteBackups run(s.policy(BackupWhen::OncePerRun));
    ASSERT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Luck=1"), "");
    const std::string id = s.listed().at(0).id;

    // The file holds the backup already.
    datafile::FileRestore r = datafile::restoreFileBackup(s.policy(BackupWhen::OncePerRun), s.file.string(), id);
    EXPECT_TRUE(r.restored) << r.problem;
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.savedId, "");
    EXPECT_EQ(s.listed().size(), 1u);

    // Without backups the file is put back, and nothing is put aside.
    writeFile(s.file, Bytes(64, 3));
    r = datafile::restoreFileBackup(s.policy(BackupWhen::Never), s.file.string(), id);
    EXPECT_TRUE(r.written) << r.problem;
    EXPECT_EQ(r.savedId, "");
    EXPECT_EQ(s.listed().size(), 1u);
    EXPECT_EQ(readFile(s.file), s.original);

    // An ID the file has no backup of, and a file that is gone.
    for (const char* unknown : {"20000101-000000-000", "../saves", ""}) {
        r = datafile::restoreFileBackup(s.policy(BackupWhen::OncePerRun), s.file.string(), unknown);
        EXPECT_FALSE(r.restored);
        EXPECT_TRUE(r.unknown);
        EXPECT_EQ(r.problem, "there is no backup " + std::string(unknown) + " of " + s.file.string());
    }
    fs::remove(s.file);
    r = datafile::restoreFileBackup(s.policy(BackupWhen::OncePerRun), s.file.string(), id);
    EXPECT_FALSE(r.restored);
    EXPECT_FALSE(r.unknown);
    EXPECT_NE(r.problem.find("cannot be opened"), std::string::npos) << r.problem;
    EXPECT_FALSE(fs::exists(s.file));
    EXPECT_EQ(s.listed().size(), 1u);
}

// The file as it is cannot be backed up first (the system refuses the
// copy part way): nothing is put back.
TEST(RestoreFileBackup, StopsWhenTheFileAsItIsCannotBeBackedUp) {
    Scene s;
    WriteBackups run(s.policy(BackupWhen::OncePerRun));
    ASSERT_EQ(run.beforeWrite(s.file.string(), "HERO.GCD Luck=1"), "");
    const std::string id = s.listed().at(0).id;
    const Bytes now(64, 3);
    writeFile(s.file, now);
    datafile::FileRestore r;
    {
        testsupport::WriteLimit limit(16);
        r = datafile::restoreFileBackup(s.policy(BackupWhen::OncePerRun), s.file.string(), id);
    }
    EXPECT_FALSE(r.restored);
    EXPECT_NE(r.problem.find("no backup of it as it is could be made"), std::string::npos) << r.problem;
    EXPECT_EQ(readFile(s.file), now);
    EXPECT_FALSE(fs::exists(s.folder / "HERO.GCD-journal"));
    EXPECT_EQ(s.listed().size(), 1u);
}

}  // namespace
