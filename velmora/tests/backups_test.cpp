// Backups of a slot: taken before the first write of a run (the window) or
// unless a recent one is there (the command line), of the slot's files that
// exist; a backup that fails stops the write with nothing written; a
// backup put back byte for byte, whatever the files' lengths became, the
// slot as it was backed up first; the open slot read again.

#include "model/backups.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "folder_snapshot.hpp"
#include "model/demo_folder.hpp"
#include "model/recruitment.hpp"
#include "model/session.hpp"
#include "model/team_model.hpp"
#include "system_faults.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;

using FolderBytes = testing_folder::Snapshot;
using testing_folder::snapshot;

// The files of slot 1 of a demo folder, as a backup of it holds them.
FolderBytes slotOne(const FolderBytes& folder) {
    FolderBytes slot;
    for (const std::string_view prefix : kBackupFilePrefixes) {
        const std::string name = std::string(prefix) + "1.S16";
        if (folder.count(name) != 0) slot[name] = folder.at(name);
    }
    return slot;
}

FolderBytes backupBytes(const datafile::BackupContent& content) {
    FolderBytes bytes;
    for (const datafile::BackupFile& file : content.files) bytes[file.name] = file.bytes;
    return bytes;
}

// A two-slot demo folder, the store beside it, and sessions on slot 1 that
// back up as a program would set them up.
struct Scene {
    TempDir dir;
    fs::path game = dir / "game";
    fs::path root = dir / "backups";
    TSettings settings;
    DemoOptions options{2, 120, 12, 3};

    Scene() {
        if (!writeDemoFolder(game, options)) throw std::runtime_error("demo folder not written");
    }
    [[nodiscard]] std::unique_ptr<Session> open(BackupWhen when, std::string command = {}) {
        auto session = std::make_unique<Session>(settings, game.string());
        session->Backups = {when, root, "velmora", std::move(command)};
        if (!session->loadSlot(1)) throw std::runtime_error("slot 1 not loaded");
        return session;
    }
    [[nodiscard]] SlotBackups backups(int slot = 1) const { return SlotBackups(root, game.string(), slot); }
    [[nodiscard]] std::vector<datafile::BackupSummary> listed(int slot = 1) const {
        return backups(slot).list().backups;
    }
};

// Changes player `number`'s morale and saves him.
bool savePlayer(Session& session, std::int32_t number, std::uint8_t morale) {
    if (!session.loadPlayer(number)) return false;
    session.CurrentPlayer.Data[PlayerField::Morale.Offset] = morale;
    session.PlayerChanged = true;
    return session.savePlayer();
}

TEST(SlotBackups, TheWindowBacksUpBeforeTheFirstWriteOfARun) {
    Scene s;
    const FolderBytes before = snapshot(s.game);
    auto session = s.open(BackupWhen::OncePerRun);
    ASSERT_TRUE(savePlayer(*session, 5, 3)) << session->LastWriteError;
    ASSERT_TRUE(savePlayer(*session, 6, 4)) << session->LastWriteError;
    ASSERT_TRUE(session->loadTeam(2));
    session->CurrentTeam.Data[0] ^= 1;
    ASSERT_TRUE(session->saveTeam()) << session->LastWriteError;

    const auto listed = s.listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].change, "velmora player 5 update");
    // The backup holds the slot's seven files as they were before the
    // first write, and nothing of slot 2.
    const datafile::BackupContent content = s.backups().read(listed[0].id);
    ASSERT_TRUE(content.ok()) << content.problem;
    EXPECT_EQ(backupBytes(content), slotOne(before));
    EXPECT_EQ(content.files.size(), 7u);
    EXPECT_TRUE(s.listed(2).empty());

    // The next run backs up again, before its first write; a team's save
    // is named so.
    session = s.open(BackupWhen::OncePerRun);
    ASSERT_TRUE(session->loadTeam(3));
    session->CurrentTeam.Data[0] ^= 1;
    ASSERT_TRUE(session->saveTeam()) << session->LastWriteError;
    ASSERT_EQ(s.listed().size(), 2u);
    EXPECT_EQ(s.listed()[0].change, "velmora team 3 update");
}

TEST(SlotBackups, TheCommandLineBacksUpUnlessARecentBackupIsThere) {
    const struct {
        const char* what;
        std::int32_t minutes;
        std::size_t backups;  // after two runs that each write
    } cases[] = {
        {"a backup of a minute ago counts", 10, 1},
        {"with no minutes each run backs up", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.settings.BackupMinutes = c.minutes;
        for (int run = 0; run < 2; ++run) {
            auto session = s.open(BackupWhen::UnlessRecent, "player 5 set");
            ASSERT_TRUE(savePlayer(*session, 5, static_cast<std::uint8_t>(run + 2))) << session->LastWriteError;
            ASSERT_TRUE(savePlayer(*session, 7, static_cast<std::uint8_t>(run + 2))) << session->LastWriteError;
        }
        const auto listed = s.listed();
        ASSERT_EQ(listed.size(), c.backups);
        EXPECT_EQ(listed[0].change, "velmora player 5 set");
    }
}

TEST(SlotBackups, RotationKeepsTheSettingsNumber) {
    Scene s;
    s.settings.BackupsKept = 3;
    s.settings.BackupMinutes = 0;
    for (int run = 0; run < 5; ++run) {
        auto session = s.open(BackupWhen::UnlessRecent, "run " + std::to_string(run));
        ASSERT_TRUE(savePlayer(*session, 1, static_cast<std::uint8_t>(run + 1))) << session->LastWriteError;
    }
    const auto listed = s.listed();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].change, "velmora run 4");
    EXPECT_EQ(listed[2].change, "velmora run 2");
}

TEST(SlotBackups, NoBackupsUnlessAProgramAsksForThem) {
    Scene s;
    auto session = s.open(BackupWhen::Never);
    ASSERT_TRUE(savePlayer(*session, 5, 3)) << session->LastWriteError;
    EXPECT_FALSE(fs::exists(s.root));
}

// A backup that cannot be made stops the write it was to precede: the
// slot's files are byte-identical, no backup folder is left, and the reason
// is given.
TEST(SlotBackups, AFailedBackupStopsTheWrite) {
    const struct {
        const char* what;
        std::function<fs::path(const Scene&)> root;
        const char* reason;
    } cases[] = {
        {"a store inside the game folder", [](const Scene& s) { return s.game / "backups"; }, "lies inside the game folder"},
        {"a store under a file",
         [](const Scene& s) {
             testsupport::writeFile(s.dir / "file", Bytes{1});
             return s.dir / "file" / "backups";
         },
         "cannot be made"},
        {"no store", [](const Scene&) { return fs::path(); }, "no folder for backups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.root = c.root(s);
        const FolderBytes before = snapshot(s.game);
        auto session = s.open(BackupWhen::OncePerRun);
        EXPECT_FALSE(savePlayer(*session, 5, 3));
        EXPECT_NE(session->LastWriteError.find("no backup of slot 1 could be made"), std::string::npos)
            << session->LastWriteError;
        EXPECT_NE(session->LastWriteError.find(c.reason), std::string::npos) << session->LastWriteError;
        EXPECT_NE(session->LastWriteError.find("nothing was written"), std::string::npos);
        EXPECT_TRUE(session->PlayerChanged);
        EXPECT_EQ(snapshot(s.game), before);
    }
}

TEST(SlotBackups, AFullDiskPartWayStopsTheWriteAndLeavesNoBackupFolder) {
    const auto disk = testsupport::SmallDisk::mount(256 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small tmpfs needs root";
    Scene s;
    // Slot 1's files take more than the disk holds: the copies fail part way.
    std::uintmax_t slotSize = 0;
    for (const auto& [name, bytes] : slotOne(snapshot(s.game))) slotSize += bytes.size();
    ASSERT_GT(slotSize, 256u * 1024u);
    s.root = disk->path() / "backups";
    const FolderBytes before = snapshot(s.game);
    auto session = s.open(BackupWhen::OncePerRun);
    EXPECT_FALSE(savePlayer(*session, 5, 3));
    EXPECT_NE(session->LastWriteError.find(std::strerror(ENOSPC)), std::string::npos) << session->LastWriteError;
    EXPECT_EQ(snapshot(s.game), before);
    const fs::path subject = s.backups().store().folder();
    ASSERT_TRUE(fs::exists(subject));
    EXPECT_TRUE(fs::is_empty(subject));
}

TEST(SlotBackups, AFailedBackupStopsARecruitment) {
    Scene s;
    s.root = s.game / "backups";
    s.settings.setFlag(SetupFlag::ConfirmRecruitment, false);
    s.settings.setFlag(SetupFlag::WarnIfBidding, false);
    const DemoSlot slot = buildDemoSlot(s.options, 1);
    std::size_t team = 0;
    while (team < slot.Teams.size() && shortListEntries(slot.Teams[team]).empty()) ++team;
    ASSERT_LT(team, slot.Teams.size());
    const FolderBytes before = snapshot(s.game);
    auto session = s.open(BackupWhen::OncePerRun);
    RecruitObserver quiet;
    const RecruitOutcome outcome = recruitPlayer(*session, shortListEntries(slot.Teams[team]).front(),
                                                 static_cast<std::uint16_t>(team), nullptr, quiet);
    EXPECT_TRUE(outcome.Ran);
    EXPECT_FALSE(outcome.RolledBack);
    EXPECT_NE(outcome.Problem.find("no backup of slot 1 could be made"), std::string::npos) << outcome.Problem;
    EXPECT_EQ(outcome.state(RecruitLine::Teams), LineState::Failed);
    EXPECT_EQ(snapshot(s.game), before);

    // With a store that works, the recruitment is backed up under its name.
    s.root = s.dir / "backups";
    session = s.open(BackupWhen::OncePerRun);
    const std::uint16_t recruit = shortListEntries(slot.Teams[team]).front();
    const RecruitOutcome done =
        recruitPlayer(*session, recruit, static_cast<std::uint16_t>(team), nullptr, quiet);
    EXPECT_EQ(done.state(RecruitLine::Teams), LineState::Succeeded) << done.Problem;
    ASSERT_EQ(s.listed().size(), 1u);
    EXPECT_EQ(s.listed()[0].change,
              "velmora recruit " + std::to_string(recruit + 1) + " " + std::to_string(team + 1));
    EXPECT_EQ(backupBytes(s.backups().read(s.listed()[0].id)), slotOne(before));
}

// A backup put back is the slot byte for byte as it was, also where files
// became longer or shorter since; the slot as it was is backed up first and
// can be put back in turn.
TEST(SlotRestore, PutsABackupBackByteForByte) {
    Scene s;
    const FolderBytes original = snapshot(s.game);
    auto session = s.open(BackupWhen::OncePerRun);
    ASSERT_TRUE(savePlayer(*session, 5, 3)) << session->LastWriteError;
    const std::string first = s.listed().at(0).id;

    // Since then: one file cut short, one lengthened, a record changed.
    const fs::path transfers = slotFileName(normaliseFolder(s.game.string()), kTransferFilePrefix, 1);
    const fs::path history = slotFileName(normaliseFolder(s.game.string()), kPlayerHistoryFilePrefix, 1);
    Bytes shorter = readFile(transfers);
    shorter.resize(shorter.size() / 2);
    testsupport::writeFile(transfers, shorter);
    Bytes longer = readFile(history);
    longer.insert(longer.end(), 777, 0x5A);
    testsupport::writeFile(history, longer);
    const FolderBytes changed = snapshot(s.game);

    const RestoreOutcome restored = restoreBackup(*session, 1, first);
    ASSERT_TRUE(restored.Restored) << restored.Problem;
    EXPECT_EQ(snapshot(s.game), original);
    EXPECT_EQ(restored.Files, (std::vector<std::string>{"PLDATA1.S16", "TRDATA1.S16", "PLHIST1.S16"}));
    EXPECT_FALSE(restored.SavedId.empty());
    ASSERT_EQ(s.listed().size(), 2u);
    EXPECT_EQ(s.listed()[0].id, restored.SavedId);
    EXPECT_EQ(s.listed()[0].change, "velmora backups restore " + first);
    EXPECT_FALSE(session->writeLockHeld());

    // The state put aside comes back just as well: lengths and all.
    const RestoreOutcome undone = restoreBackup(*session, 1, restored.SavedId);
    ASSERT_TRUE(undone.Restored) << undone.Problem;
    EXPECT_EQ(snapshot(s.game), changed);
    // Slot 2 was never touched.
    for (const auto& [name, bytes] : original) {
        if (name.find("2.S16") != std::string::npos) {
            EXPECT_EQ(changed.at(name), bytes) << name;
        }
    }
}

TEST(SlotRestore, RefusalsWriteNothing) {
    Scene s;
    auto session = s.open(BackupWhen::OncePerRun);
    ASSERT_TRUE(savePlayer(*session, 5, 3)) << session->LastWriteError;
    const std::string id = s.listed().at(0).id;
    const FolderBytes now = snapshot(s.game);

    RestoreOutcome r = restoreBackup(*session, 1, "20000101-000000-000");
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Unknown);
    EXPECT_EQ(r.Problem, "there is no backup 20000101-000000-000 of slot 1");
    r = restoreBackup(*session, 2, id);  // slot 2 has no backups
    EXPECT_TRUE(r.Unknown);

    // A backup whose file was damaged in the store.
    const fs::path copy = s.backups().store().folder() / id / "TMDATA1.S16";
    Bytes damaged = readFile(copy);
    damaged[10] ^= 0xFF;
    testsupport::writeFile(copy, damaged);
    r = restoreBackup(*session, 1, id);
    EXPECT_FALSE(r.Restored);
    EXPECT_FALSE(r.Unknown);
    EXPECT_NE(r.Problem.find("is damaged"), std::string::npos) << r.Problem;
    EXPECT_EQ(snapshot(s.game), now);
    EXPECT_EQ(s.listed().size(), 1u);  // nothing was backed up for it either
}

TEST(SlotRestore, UndoesAnInterruptedChangeFirst) {
    Scene s;
    auto session = s.open(BackupWhen::OncePerRun);
    ASSERT_TRUE(savePlayer(*session, 5, 3)) << session->LastWriteError;
    const std::string id = s.listed().at(0).id;
    {
        // A change stopped after its write: the journal stays.
        ASSERT_TRUE(session->holdWriteLock().empty());
        datafile::Transaction change = session->newChange();
        session->addPlayerBlock(change, 8, {}, Bytes(kPlayerDataSize, 0xEE));
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
        session->releaseWriteLock();
    }
    ASSERT_TRUE(datafile::journalPresent(s.game.string(), slotJournalName(1)));
    const RestoreOutcome r = restoreBackup(*session, 1, id);
    ASSERT_TRUE(r.Restored) << r.Problem;
    EXPECT_EQ(r.RecoveryNotice, recoveryText(1, 1));
    EXPECT_FALSE(datafile::journalPresent(s.game.string(), slotJournalName(1)));
    EXPECT_EQ(backupBytes(s.backups().read(id)), slotOne(snapshot(s.game)));
}

TEST(SlotRestore, TheOpenSlotIsReadAgain) {
    Scene s;
    auto session = s.open(BackupWhen::OncePerRun);
    ASSERT_TRUE(session->loadPlayer(5));
    const std::uint8_t morale = session->CurrentPlayer.Data[PlayerField::Morale.Offset];
    ASSERT_TRUE(savePlayer(*session, 5, static_cast<std::uint8_t>(morale ^ 1))) << session->LastWriteError;
    ASSERT_TRUE(session->loadTeam(4));
    const RestoreOutcome r = restoreBackup(*session, 1, s.listed().at(0).id);
    ASSERT_TRUE(r.Restored) << r.Problem;
    ASSERT_TRUE(rereadSlot(*session));
    EXPECT_EQ(session->CurrentPlayerNo, 5);
    EXPECT_EQ(session->CurrentTeamNo, 4);
    EXPECT_EQ(session->CurrentPlayer.Data[PlayerField::Morale.Offset], morale);
    EXPECT_FALSE(session->PlayerChanged);
}

TEST(BackupRoot, FromTheEnvironmentsValues) {
    const struct {
        const char* backupDir;
        const char* dataHome;
        const char* home;
        fs::path root;
    } cases[] = {
        {"/b", "/d", "/h", "/b"},
        {"", "/d", "/h", fs::path("/d") / "velmora" / "backups"},
        {nullptr, nullptr, "/h", fs::path("/h") / ".local" / "share" / "velmora" / "backups"},
        {nullptr, "", "", fs::path()},
    };
    for (const auto& c : cases) EXPECT_EQ(backupRootFrom(c.backupDir, c.dataHome, c.home), c.root);
}

}  // namespace
}  // namespace velmora
