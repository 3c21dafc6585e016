#pragma once
// Every file of a game folder by name, to check that a change left the
// folder as it was before or as it is after, and to put a folder back
// between trials.

#include <filesystem>
#include <map>
#include <string>

#include "temp_dir.hpp"

namespace velmora::testing_folder {

using Snapshot = std::map<std::string, testsupport::Bytes>;

inline Snapshot snapshot(const std::filesystem::path& folder) {
    Snapshot files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return files;
}

// Makes the folder hold exactly `files` again (files not in it go).
inline void putBack(const std::filesystem::path& folder, const Snapshot& files) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!files.contains(entry.path().filename().string())) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : files) testsupport::writeFile(folder / name, bytes);
}

// The names of the files that differ between two snapshots.
inline std::string differing(const Snapshot& a, const Snapshot& b) {
    std::string names;
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != bytes) names += name + " ";
    }
    for (const auto& [name, bytes] : b)
        if (!a.contains(name)) names += name + " ";
    return names;
}

}  // namespace velmora::testing_folder
