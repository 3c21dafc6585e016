#pragma once
// Backups of a slot's files, taken before Velmora writes to the slot, and
// put back on request. They live in the suite's backup store
// (common/backup_store.hpp), one subject per slot of each game folder: the
// folder's absolute path and the slot number.
//
// Where the store lies is the programs' choice, read from their environment
// and handed in through BackupPolicy: $VELMORA_BACKUP_DIR when set (tests,
// portable use), else $XDG_DATA_HOME/velmora/backups (by default
// ~/.local/share/velmora/backups). A store inside the game folder is
// refused: the game's folder holds only the game's files.
//
// A backup holds those of the slot's files that exist: PLDATA, TMDATA,
// NMDATA, GNDATA, TRDATA, PLHIST and MGHIST of the slot. How many are kept
// and how old a command line's backup may be are settings (BackupsKept,
// BackupMinutes).

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/backup_store.hpp"
#include "common/file_backups.hpp"

namespace datafile {
class Transaction;
}

namespace velmora {

class Session;

// When a session backs up its slot before a write: Never (velmora-cli
// --no-backup, and a session nobody set up), OncePerRun (before the first
// write to the slot in this run: the window) or UnlessRecent (before a
// write when the slot has no backup younger than BackupMinutes: the command
// line).
using BackupWhen = datafile::BackupWhen;

// What the program tells its session about backups.
struct BackupPolicy {
    BackupWhen When = BackupWhen::Never;
    std::filesystem::path Root;  // the store's root folder
    std::string Program;         // "velmora" or "velmora-cli": the first word of what a backup is for
    // The command line's command ("player 5 set"), said of every backup of
    // the run; when empty the session names each change ("player 5 update").
    std::string Command;
};

// The store's root from the environment's values (null or empty when
// unset): `backupDir`, else `dataHome`/velmora/backups, else
// `home`/.local/share/velmora/backups; empty when none is given.
[[nodiscard]] std::filesystem::path backupRootFrom(const char* backupDir, const char* dataHome, const char* home);

// The files of a slot a backup holds, in this order.
inline constexpr std::array<std::string_view, 7> kBackupFilePrefixes = {"PLDATA", "TMDATA", "NMDATA", "GNDATA",
                                                                        "TRDATA", "PLHIST", "MGHIST"};

// "velmora-cli player 5 set": the program and the command, or the
// session's name of the change when the policy has no command.
[[nodiscard]] std::string backupChangeText(const BackupPolicy& policy, std::string_view change);

// The backups of one slot of one game folder.
class SlotBackups {
public:
    SlotBackups(const std::filesystem::path& root, std::string_view gamePath, int slot,
                datafile::BackupStore::Clock clock = {});

    // Empty, or why no backup of the slot can be kept under the root (none
    // is set, or it lies inside the game folder).
    [[nodiscard]] const std::string& refusal() const { return refusal_; }

    // Copies the slot's files into a new backup for `change`, then keeps the
    // newest `keep` backups.
    [[nodiscard]] datafile::BackupWrite take(std::string_view change, int keep);
    // True when the newest backup was taken less than `minutes` ago.
    [[nodiscard]] bool hasBackupWithin(int minutes) const;

    [[nodiscard]] datafile::BackupListing list() const;
    [[nodiscard]] datafile::BackupContent read(std::string_view id) const;
    [[nodiscard]] const datafile::BackupStore& store() const { return store_; }

private:
    std::string gamePath_;
    int slot_;
    std::string refusal_;
    datafile::BackupStore store_;
};

// What the session calls the change it is about to commit: "player 5
// update" or "team 3 update" for a record's data block, else "change of"
// and the first file.
[[nodiscard]] std::string describeChange(const Session& session, const datafile::Transaction& change);

// How putting a backup back went.
struct RestoreOutcome {
    bool Restored = false;
    bool Unknown = false;        // the slot has no backup of that ID
    std::string Problem;         // when not restored: why; nothing was written
    std::string SavedId;         // the backup of the slot as it was before, when one was taken
    std::string RecoveryNotice;  // an interrupted change of the slot undone first
    std::vector<std::string> Files;  // the files written (a file already as in the backup is left alone)
};

// Puts backup `id` of slot `slot` of the session's game folder back, as one
// change of the slot (each file's whole content at offset 0, each file cut
// or lengthened to the backup's length, every byte expected as read) under
// the game folder's write lock. An interrupted change of the slot is undone
// first, and the slot as it is is backed up before anything is written
// unless the session's policy is Never. A file of the backup that the slot
// no longer has is not made again: nothing is written then. The session's
// open files forget what they read; the caller reads the slot again.
[[nodiscard]] RestoreOutcome restoreBackup(Session& session, int slot, std::string_view id);

// Reads the open slot again after its files were put back: the indexes, the
// game date and the shown player and team (the same numbers where they are
// still there). False when the slot cannot be read any more.
[[nodiscard]] bool rereadSlot(Session& session);

}  // namespace velmora
