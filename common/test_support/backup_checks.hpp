#pragma once
// Test helpers for the backups a tool takes of a single data file
// (common/file_backups.hpp): what the backups of a file hold, and ways to
// keep a backup from being made.

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_backups.hpp"
#include "temp_dir.hpp"

namespace testsupport {

// A backup of a file with the bytes it holds.
struct HeldBackup {
    std::string id;
    std::string change;  // what it was taken for
    Bytes bytes;         // empty when it cannot be read back
};

// The backups of the file at `file` under `policy`'s root, newest first.
inline std::vector<HeldBackup> heldBackups(const datafile::BackupPolicy& policy, const std::filesystem::path& file) {
    const datafile::FileBackups backups(policy, file.string());
    std::vector<HeldBackup> held;
    for (const datafile::BackupSummary& backup : backups.list().backups) {
        datafile::BackupContent content = backups.read(backup.id);
        Bytes bytes = content.ok() && content.files.size() == 1 ? std::move(content.files.front().bytes) : Bytes{};
        held.push_back({backup.id, backup.change, std::move(bytes)});
    }
    return held;
}

// A way to keep a backup from being made, for a file in `folder` whose
// backups would go to `policy.root`, a folder that is not there yet.
struct BackupFault {
    const char* what;
    const char* reason;  // a part of the reason the failure gives
    void (*apply)(datafile::BackupPolicy& policy, const std::filesystem::path& folder);
};

inline const std::vector<BackupFault>& backupFaults() {
    static const std::vector<BackupFault> faults = {
        {"a file where the root would be made", "cannot be made",
         [](datafile::BackupPolicy& policy, const std::filesystem::path&) { writeFile(policy.root, Bytes{1}); }},
        {"a root inside the file's folder", "lies inside the file's folder",
         [](datafile::BackupPolicy& policy, const std::filesystem::path& folder) { policy.root = folder / "backups"; }},
    };
    return faults;
}

}  // namespace testsupport
