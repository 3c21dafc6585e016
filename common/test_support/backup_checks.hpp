#pragma once
// Test helpers for the backups the tools take (common/file_backups.hpp):
// what the backups of a file hold, ways to keep a backup from being made,
// and a command line's listing of backups.

#include <gtest/gtest.h>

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

// Checks that a command line's listing, split at its tabs (tabLines), shows
// one backup, "ID<TAB>date and time<TAB>what it was taken for", taken for
// `change`; gives its ID, or nothing when the listing is not of that form.
inline std::string onlyBackupListed(const std::vector<std::vector<std::string>>& lines, const std::string& change) {
    if (lines.size() != 1 || lines[0].size() != 3) {
        ADD_FAILURE() << "the listing shows " << lines.size() << " lines, not one backup of three fields";
        return {};
    }
    EXPECT_TRUE(datafile::isBackupId(lines[0][0])) << lines[0][0];
    EXPECT_EQ(lines[0][1].size(), 19u) << lines[0][1];  // "2026-12-14 22:15:30"
    EXPECT_EQ(lines[0][2], change);
    return lines[0][0];
}

}  // namespace testsupport
