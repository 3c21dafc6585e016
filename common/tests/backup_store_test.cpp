// The backup store: a backup written, listed and read back byte for byte;
// IDs in time order, unique within a millisecond; rotation; refusals and
// failures part way that leave no backup folder; damaged backups.

#include "common/backup_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system_faults.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using datafile::BackupStore;
using testsupport::Bytes;
using testsupport::TempDir;

namespace {

using Clock = std::chrono::system_clock;

// 2026-12-14 21:15:30.123 UTC, and a clock that starts there and moves on
// by `step` at every reading.
constexpr std::int64_t kStartMillis = 1797282930123;
BackupStore::Clock steppingClock(std::chrono::milliseconds step) {
    auto next = std::make_shared<Clock::time_point>(Clock::time_point(std::chrono::milliseconds(kStartMillis)));
    return [next, step] {
        const Clock::time_point now = *next;
        *next += step;
        return now;
    };
}

// Every entry of a folder by name, hidden ones included; none when it is missing.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A source folder of two files and a store beside it.
struct Scene {
    TempDir dir;
    fs::path source = dir / "game";
    fs::path root = dir / "store" / "backups";
    Bytes a = testsupport::patternedBytes(5000);
    Bytes b = Bytes{'\n', 0, 0xFF, '\\', 'x'};
    Scene() {
        fs::create_directory(source);
        testsupport::writeFile(source / "PLDATA1.S16", a);
        testsupport::writeFile(source / "TMDATA1.S16", b);
    }
    [[nodiscard]] std::vector<fs::path> files() const { return {source / "PLDATA1.S16", source / "TMDATA1.S16"}; }
    [[nodiscard]] BackupStore store(BackupStore::Clock clock = {}) const {
        return BackupStore(root, source.string() + "|slot 1", std::move(clock));
    }
};

TEST(BackupStore, WritesListsAndReadsBackByteForByte) {
    Scene s;
    BackupStore store = s.store();
    const datafile::BackupWrite written = store.write(s.files(), "velmora-cli player 5 set\nsecond line");
    ASSERT_TRUE(written.ok()) << written.problem;
    EXPECT_TRUE(datafile::isBackupId(written.id)) << written.id;
    // The subject's folder lies in the root, named readably, and holds the
    // backup alone: no temporary folder is left.
    EXPECT_EQ(store.folder().parent_path(), s.root);
    EXPECT_NE(store.folder().filename().string().find("game-slot-1-"), std::string::npos) << store.folder();
    EXPECT_EQ(entries(store.folder()), std::vector<std::string>{written.id});
    EXPECT_EQ(entries(store.folder() / written.id),
              (std::vector<std::string>{"PLDATA1.S16", "TMDATA1.S16", "manifest.txt"}));

    const datafile::BackupListing listing = store.list();
    ASSERT_TRUE(listing.ok()) << listing.problem;
    ASSERT_EQ(listing.backups.size(), 1u);
    const datafile::BackupSummary& only = listing.backups[0];
    EXPECT_EQ(only.id, written.id);
    EXPECT_EQ(only.change, "velmora-cli player 5 set\nsecond line");
    EXPECT_EQ(fs::path(only.source), fs::canonical(s.source));
    EXPECT_EQ(only.when, datafile::localTimeText(only.millis));
    EXPECT_EQ(only.when.size(), 19u) << only.when;

    // The source changes afterwards; the backup still holds the bytes it took.
    testsupport::writeFile(s.source / "PLDATA1.S16", Bytes(10, 1));
    const datafile::BackupContent back = store.read(written.id);
    ASSERT_TRUE(back.ok()) << back.problem;
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[0].name, "PLDATA1.S16");
    EXPECT_EQ(back.files[0].bytes, s.a);
    EXPECT_EQ(back.files[1].name, "TMDATA1.S16");
    EXPECT_EQ(back.files[1].bytes, s.b);
    EXPECT_EQ(back.summary.change, only.change);
}

TEST(BackupStore, IdsFollowTheTimeInUtc) {
    const struct {
        std::int64_t millis;
        const char* id;
    } cases[] = {
        {0, "19700101-000000-000"},
        {kStartMillis, "20261214-211530-123"},
        {951782400999, "20000229-000000-999"},  // a leap day
        {4102444799001, "20991231-235959-001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(datafile::backupId(Clock::time_point(std::chrono::milliseconds(c.millis))), c.id);
        EXPECT_TRUE(datafile::isBackupId(c.id));
    }
    for (const char* notAnId : {"", "20261214-211530", "20261214-211530-12a", "../20261214-211530-123",
                                "20261214-211530-123-1", "20261214-211530-123x01", ".incomplete-0123456789ab"})
        EXPECT_FALSE(datafile::isBackupId(notAnId)) << notAnId;
    EXPECT_TRUE(datafile::isBackupId("20261214-211530-123-07"));
}

TEST(BackupStore, BackupsOfOneMillisecondGetTheirOwnIdsInOrder) {
    Scene s;
    BackupStore store = s.store(steppingClock(std::chrono::milliseconds(0)));
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        const datafile::BackupWrite written = store.write(s.files(), "change " + std::to_string(i));
        ASSERT_TRUE(written.ok()) << written.problem;
        ids.push_back(written.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"20261214-211530-123", "20261214-211530-123-01",
                                             "20261214-211530-123-02"}));
    const datafile::BackupListing listing = store.list();
    ASSERT_EQ(listing.backups.size(), 3u);
    // Newest first.
    EXPECT_EQ(listing.backups[0].change, "change 2");
    EXPECT_EQ(listing.backups[2].change, "change 0");
}

TEST(BackupStore, RotationKeepsTheNewest) {
    Scene s;
    BackupStore store = s.store(steppingClock(std::chrono::seconds(1)));
    std::vector<std::string> ids;
    for (int i = 0; i < 11; ++i) ids.push_back(store.write(s.files(), "change " + std::to_string(i)).id);
    ASSERT_EQ(store.list().backups.size(), 11u);
    EXPECT_EQ(store.keepNewest(10), "");
    const datafile::BackupListing listing = store.list();
    ASSERT_EQ(listing.backups.size(), 10u);
    EXPECT_EQ(listing.backups.front().id, ids.back());
    EXPECT_EQ(listing.backups.back().id, ids[1]);
    EXPECT_FALSE(store.read(ids[0]).found);
    EXPECT_EQ(entries(store.folder()).size(), 10u);  // nothing left of the one removed
    EXPECT_EQ(store.keepNewest(10), "");
    EXPECT_EQ(store.list().backups.size(), 10u);
}

TEST(BackupStore, RotationClearsLeftoversOfStoppedBackups) {
    Scene s;
    BackupStore store = s.store();
    ASSERT_TRUE(store.write(s.files(), "kept").ok());
    const fs::path stale = store.folder() / ".incomplete-000000000001";
    const fs::path fresh = store.folder() / ".incomplete-000000000002";
    const fs::path removing = store.folder() / ".removing-000000000003";
    for (const fs::path& p : {stale, fresh, removing}) {
        fs::create_directory(p);
        testsupport::writeFile(p / "PLDATA1.S16", s.a);
    }
    fs::last_write_time(stale / "PLDATA1.S16", fs::file_time_type::clock::now() - std::chrono::hours(2));
    // None of them is a backup.
    EXPECT_EQ(store.list().backups.size(), 1u);
    EXPECT_EQ(store.keepNewest(10), "");
    // A backup that may still be being written by another program stays.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(removing));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(store.list().backups.size(), 1u);
}

TEST(BackupStore, RefusedBackupsMakeNothing) {
    const struct {
        const char* what;
        std::function<std::vector<fs::path>(const Scene&)> files;
        const char* named;  // a part of the reason
    } cases[] = {
        {"no files", [](const Scene&) { return std::vector<fs::path>{}; }, "no files"},
        {"a missing file",
         [](const Scene& s) { return std::vector<fs::path>{s.source / "PLDATA1.S16", s.source / "NONE.S16"}; },
         "NONE.S16"},
        {"a folder", [](const Scene& s) { return std::vector<fs::path>{s.source / "PLDATA1.S16", s.source}; },
         "not a regular file"},
        {"one name twice",
         [](const Scene& s) { return std::vector<fs::path>{s.source / "PLDATA1.S16", s.source / "PLDATA1.S16"}; },
         "two files"},
        {"the manifest's name",
         [](const Scene& s) {
             testsupport::writeFile(s.source / "manifest.txt", Bytes{1});
             return std::vector<fs::path>{s.source / "manifest.txt"};
         },
         "manifest.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        BackupStore store = s.store();
        const datafile::BackupWrite written = store.write(c.files(s), "change");
        EXPECT_FALSE(written.ok());
        EXPECT_NE(written.problem.find(c.named), std::string::npos) << written.problem;
        EXPECT_EQ(written.id, "");
        EXPECT_EQ(entries(store.folder()), std::vector<std::string>{});
    }
}

// A disk that fills part way through the copies: the backup is refused
// with the system's reason and no folder of it stays, hidden or not.
TEST(BackupStore, AFullDiskLeavesNoBackupFolder) {
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small tmpfs needs root";
    Scene s;
    // The first file fits, the second does not.
    s.a = testsupport::patternedBytes(30 * 1024);
    s.b = testsupport::patternedBytes(50 * 1024);
    testsupport::writeFile(s.source / "PLDATA1.S16", s.a);
    testsupport::writeFile(s.source / "TMDATA1.S16", s.b);
    BackupStore store(disk->path() / "backups", s.source.string() + "|slot 1");
    const datafile::BackupWrite written = store.write(s.files(), "change");
    EXPECT_FALSE(written.ok());
    EXPECT_NE(written.problem.find("TMDATA1.S16"), std::string::npos) << written.problem;
    EXPECT_NE(written.problem.find(std::strerror(ENOSPC)), std::string::npos) << written.problem;
    EXPECT_EQ(entries(store.folder()), std::vector<std::string>{});
    EXPECT_TRUE(store.list().backups.empty());
    // With room again, the next backup is made.
    fs::remove(s.source / "TMDATA1.S16");
    EXPECT_TRUE(store.write({s.source / "PLDATA1.S16"}, "change").ok());
}

TEST(BackupStore, AWriteLimitPartWayLeavesNoBackupFolder) {
    Scene s;
    BackupStore store = s.store();
    {
        // Files may not grow past 4 KiB: the first file (5000 bytes) is cut short.
        testsupport::WriteLimit limit(4096);
        const datafile::BackupWrite written = store.write(s.files(), "change");
        EXPECT_FALSE(written.ok());
        EXPECT_NE(written.problem.find("PLDATA1.S16 cannot be written after 4096 of 5000 bytes"), std::string::npos)
            << written.problem;
    }
    EXPECT_EQ(entries(store.folder()), std::vector<std::string>{});
}

TEST(BackupStore, ADamagedBackupIsNotReadBack) {
    Scene s;
    BackupStore store = s.store();
    const std::string id = store.write(s.files(), "change").id;
    const fs::path copy = store.folder() / id / "PLDATA1.S16";
    Bytes changed = testsupport::readFile(copy);
    changed[100] ^= 1;
    testsupport::writeFile(copy, changed);
    const datafile::BackupContent back = store.read(id);
    EXPECT_TRUE(back.found);
    EXPECT_FALSE(back.ok());
    EXPECT_NE(back.problem.find("PLDATA1.S16 of backup " + id + " is damaged"), std::string::npos) << back.problem;

    // A manifest cut short: no longer a backup.
    const fs::path manifest = store.folder() / id / "manifest.txt";
    Bytes text = testsupport::readFile(manifest);
    text.resize(text.size() - 4);
    testsupport::writeFile(manifest, text);
    EXPECT_TRUE(store.list().backups.empty());
    EXPECT_NE(store.read(id).problem.find("manifest"), std::string::npos);

    // Texts that are no ID never reach the file system.
    for (const char* other : {"20261214-211530-124", "..", "../store", ""}) EXPECT_FALSE(store.read(other).found);
}

TEST(PathWithin, ComparesWholeNamesAfterResolving) {
    TempDir dir;
    fs::create_directories(dir / "game" / "sub");
    fs::create_directories(dir / "gamex");
    const struct {
        fs::path inner;
        fs::path outer;
        bool within;
    } cases[] = {
        {dir / "game", dir / "game", true},
        {dir / "game" / "sub" / "new" / "backups", dir / "game", true},
        {dir / "game" / "sub", dir / "game" / "", true},
        {dir / "gamex", dir / "game", false},
        {dir / "game" / ".." / "gamex", dir / "game", false},
        {dir / "gamex" / ".." / "game" / "sub", dir / "game", true},
        {dir.path(), dir / "game", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner.string() + " in " + c.outer.string());
        EXPECT_EQ(datafile::pathWithin(c.inner, c.outer), c.within);
    }
#ifndef _WIN32
    // A link into the folder is inside it.
    fs::create_directory_symlink(dir / "game" / "sub", dir / "link");
    EXPECT_TRUE(datafile::pathWithin(dir / "link" / "backups", dir / "game"));
#endif
}

}  // namespace
