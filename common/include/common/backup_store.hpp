#pragma once
// Copies of a few files kept in a folder of their own, so that a change made
// to them can be taken back later.
//
// A store is a root folder; inside it each subject (for example one save
// slot of one game folder) has a folder of its own, named from the subject
// key, and inside that each backup is a folder named by its ID:
//
//   ROOT/SUBJECT-FOLDER/20261214-211530-123/manifest.txt
//                                          /PLDATA1.S16 ...
//
// The ID is the time the backup was begun, in UTC, to the millisecond
// (YYYYMMDD-HHMMSS-mmm), so that IDs sort by time; a second backup begun
// within the same millisecond gets "-01", "-02" ... after it.
//
// A backup is whole or absent: its files and manifest are written into a
// hidden temporary folder beside the backups and each synced, then the
// folder is renamed to its ID and the subject's folder synced. Any failure
// removes the temporary folder again. Hidden folders are never listed, so
// a program stopped part way leaves nothing that looks like a backup.
//
// The manifest is text, one "key value" line each (values with "\\" and
// "\n" escaped):
//   velmora-backup 1
//   change velmora-cli player 5 set     what the backup was taken for
//   source /home/user/cm2/              the folder the files came from
//   subject /home/user/cm2/|slot 1      the subject key
//   time 1797282930123                  milliseconds since 1970 (UTC)
//   file 123456 0123456789abcdef NAME   size, checksum (journalChecksum), name
//   end
//
// All that is asked of the operating system lies in backup_store.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_file.hpp"

namespace datafile {

// One backup as a listing shows it.
struct BackupSummary {
    std::string id;          // "20261214-211530-123"
    std::string when;        // the local date and time it was taken: "2026-12-14 22:15:30"
    std::string change;      // what it was taken for: "velmora-cli player 5 set"
    std::string source;      // the folder its files came from
    std::int64_t millis = 0; // when it was taken, in milliseconds since 1970 (UTC)
};

// How writing a backup went.
struct BackupWrite {
    std::string id;       // the new backup's ID when it was made
    std::string problem;  // empty when it was made; else why not (no backup folder is left)
    [[nodiscard]] bool ok() const { return problem.empty(); }
};

// The backups of a subject, newest first, or why they cannot be listed.
struct BackupListing {
    std::vector<BackupSummary> backups;
    std::string problem;  // empty when the listing is whole (a subject without backups lists none)
    [[nodiscard]] bool ok() const { return problem.empty(); }
};

// A file of a backup.
struct BackupFile {
    std::string name;  // as it was named in its folder
    Bytes bytes;
};

// A backup read back whole: every file, its size and checksum checked.
struct BackupContent {
    bool found = false;  // a backup of that ID is there
    BackupSummary summary;
    std::vector<BackupFile> files;  // in the order they were given when it was written
    std::string problem;  // empty when every file was read back as written
    [[nodiscard]] bool ok() const { return found && problem.empty(); }
};

// The name of the manifest inside a backup's folder; a file of this name
// cannot be backed up.
inline constexpr std::string_view kBackupManifestName = "manifest.txt";

class BackupStore {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The backups of `subject` under `root`. `clock` gives the time a backup
    // is taken (the system clock unless given).
    BackupStore(std::filesystem::path root, std::string subject, Clock clock = {});

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] const std::string& subject() const { return subject_; }
    // The subject's folder: readable letters of the subject key and a hash
    // of all of it ("home-user-cm2-slot-1-3fa9c0d1e2b3a4f5").
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    // Copies `files` (regular files, at most one of each name) into a new
    // backup; `change` says what it is taken for. The root and the
    // subject's folder are made when missing.
    [[nodiscard]] BackupWrite write(const std::vector<std::filesystem::path>& files, std::string_view change);

    // write, then keepNewest(keep) (at least one is kept). A rotation that
    // fails leaves a backup too many; the new one stands all the same.
    [[nodiscard]] BackupWrite writeKeeping(const std::vector<std::filesystem::path>& files, std::string_view change,
                                           std::size_t keep);

    // Every backup of the subject, newest first.
    [[nodiscard]] BackupListing list() const;

    // True when the newest backup of the subject was taken less than
    // `window` ago by the store's clock. A backup from the future (the clock
    // was put back since) counts as old.
    [[nodiscard]] bool hasBackupWithin(std::chrono::milliseconds window) const;

    // Removes every backup but the newest `count` (and leftovers of backups
    // that were stopped part way); empty, or why one could not be removed.
    [[nodiscard]] std::string keepNewest(std::size_t count);

    // Reads backup `id` back.
    [[nodiscard]] BackupContent read(std::string_view id) const;

private:
    std::filesystem::path root_;
    std::string subject_;
    std::filesystem::path folder_;
    Clock clock_;
};

// The ID of a backup begun at `time` ("20261214-211530-123", UTC).
[[nodiscard]] std::string backupId(std::chrono::system_clock::time_point time);
// True for a text of the form of an ID, with or without its "-NN".
[[nodiscard]] bool isBackupId(std::string_view text);
// "2026-12-14 22:15:30": `millis` since 1970 in the computer's local time.
[[nodiscard]] std::string localTimeText(std::int64_t millis);

// `path` made absolute, its links resolved as far as it exists, without a
// trailing separator.
[[nodiscard]] std::filesystem::path resolvedPath(const std::filesystem::path& path);

// True when `inner` is `outer` or lies inside it, after both are made
// absolute and links resolved as far as the paths exist.
[[nodiscard]] bool pathWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

}  // namespace datafile
