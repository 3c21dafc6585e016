#pragma once
// Backups taken before a program writes to its data files, and a backup of
// a single data file put back.
//
// The backups live in the backup store (backup_store.hpp). Where its root
// lies is the program's choice, read from its environment and handed in
// through a BackupPolicy: $<TOOL>_BACKUP_DIR when set (tests, portable use),
// else $XDG_DATA_HOME/<tool>/backups, else ~/.local/share/<tool>/backups.
// A root inside the folder of the files it would keep is refused: a game's
// folder holds only the game's files.
//
// A tool that changes a single file (a character file, a saved game) keys
// each file's backups by the file's absolute path, links resolved, so that
// every path that names the file finds the same backups. Such a backup is
// taken under the file's write lock, after an interrupted change to it was
// undone and before the new change is committed, so that it holds exactly
// what the change then finds; and it is put back as one change of the file
// (restoreFileBackup).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/backup_store.hpp"
#include "common/transaction.hpp"

namespace datafile {

// How many backups of each subject are kept, and how long a command line's
// backup stands for the writes after it.
inline constexpr std::size_t kBackupsKept = 10;
inline constexpr std::chrono::minutes kRecentBackup{10};

// The store's root from the environment's values (null or empty when
// unset): `backupDir`, else `dataHome`/`tool`/backups, else
// `home`/.local/share/`tool`/backups; empty when none is given.
[[nodiscard]] std::filesystem::path backupRootFrom(std::string_view tool, const char* backupDir,
                                                   const char* dataHome, const char* home);

// Empty, or why `root` cannot keep backups of the files of `folder`: none is
// set, or it lies inside that folder. `folderName` names the folder in the
// reason ("the game folder").
[[nodiscard]] std::string backupRootRefusal(const std::filesystem::path& root, const std::filesystem::path& folder,
                                            std::string_view folderName);

// When a program backs its files up before a write.
enum class BackupWhen {
    Never,         // not at all (--no-backup, or no folder for backups can be found)
    OncePerRun,    // before the first write to each file in this run (a window)
    UnlessRecent,  // before a write to a file without a backup younger than `recent` (a command line)
};

// What a program tells its core about backups.
struct BackupPolicy {
    BackupWhen when = BackupWhen::Never;
    std::filesystem::path root;    // the store's root folder
    std::string program;           // "quillet-cli": the first word of what each backup is for
    std::size_t keep = kBackupsKept;
    std::chrono::minutes recent = kRecentBackup;
    BackupStore::Clock clock;      // the time of a backup (the system clock unless given)
};

// The policy of a program that backs up `when`, into `root`; Never when no
// root could be found (no home folder): such a program writes without
// backups rather than not at all.
[[nodiscard]] BackupPolicy programBackups(BackupWhen when, std::filesystem::path root, std::string program);

// The backups of one data file.
class FileBackups {
public:
    FileBackups(const BackupPolicy& policy, const std::string& path);

    // Empty, or why no backup of the file can be kept under the policy's
    // root (none is set, or it lies inside the file's folder).
    [[nodiscard]] const std::string& refusal() const { return refusal_; }
    // The file's absolute path, links resolved: the backups' subject.
    [[nodiscard]] const std::string& subject() const { return store_.subject(); }

    // Copies the file into a new backup for `change`, then keeps the
    // policy's number of the newest.
    [[nodiscard]] BackupWrite take(std::string_view change);
    [[nodiscard]] bool hasBackupWithin(std::chrono::minutes window) const;
    [[nodiscard]] BackupListing list() const;
    [[nodiscard]] BackupContent read(std::string_view id) const;

private:
    std::string path_;
    std::size_t keep_;
    std::string refusal_;
    BackupStore store_;
};

// Backs a program's data files up before it writes to them, as its policy
// says, and remembers which files this run has backed up.
class WriteBackups {
public:
    WriteBackups() = default;
    explicit WriteBackups(BackupPolicy policy) : policy_(std::move(policy)) {}

    [[nodiscard]] const BackupPolicy& policy() const { return policy_; }

    // Takes the backup the policy asks for before a write to the file at
    // `path`; `change` says what the write does ("HERO.GCD Strength=8") and
    // follows the program's name in the backup. Called under the file's
    // write lock, after an interrupted change was undone, before the change
    // is committed. Empty when the write may go on; else why no backup could
    // be made, and nothing may be written.
    [[nodiscard]] std::string beforeWrite(const std::string& path, std::string_view change);

private:
    BackupPolicy policy_;
    std::vector<std::string> covered_;  // the files backed up (or found backed up recently) in this run
};

// A backup as a command line lists it: "ID<TAB>date and time<TAB>what it
// was taken for", the control characters of the last field shown escaped
// ("\n", "\t", "\\", "\x1b"), so that each backup stays one line of three
// fields whatever a file's name holds.
[[nodiscard]] std::string backupListingLine(const BackupSummary& backup);

// How putting a backup of a file back went.
struct FileRestore {
    bool restored = false;  // the file holds the backup's bytes now
    bool written = false;   // with restored: bytes were written (else the file held them already)
    bool unknown = false;   // the file has no backup of that ID
    std::string problem;    // when not restored: why, as a sentence part; nothing was written
    // With a problem: the change was part written and putting the old bytes
    // back failed too; the journal stays, and the next opening puts them back.
    bool putBackOnNextOpen = false;
    std::string savedId;    // the backup of the file as it was before, when one was taken
    std::string undone;     // an interrupted change undone first: the sentence saying so
};

// Puts backup `id` of the file at `path` back as one change (its whole
// content at offset 0, the file cut or lengthened to the backup's length,
// every byte expected as read) under the file's write lock (waiting up to
// `lockWait`). An interrupted change is undone first, and the file as it
// is is backed up ("PROGRAM backups restore ID") before anything is
// written unless the policy is Never. A file that is no longer there is not
// made again.
[[nodiscard]] FileRestore restoreFileBackup(const BackupPolicy& policy, const std::string& path, std::string_view id,
                                            std::chrono::milliseconds lockWait = kLockWait);

}  // namespace datafile
