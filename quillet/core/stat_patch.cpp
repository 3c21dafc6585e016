#include "stat_patch.hpp"

#include <filesystem>
#include <istream>

#include "common/data_file.hpp"

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Size of an opened stream, or nothing when it cannot be measured. Leaves the
// read position at the start.
std::optional<std::uintmax_t> sizeOf(std::istream& file) {
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (!file || size < 0) return std::nullopt;
    return static_cast<std::uintmax_t>(size);
}

// Opens an existing regular file for binary reading and writing (neither
// created nor truncated), or for reading only. `reason` gets what is wrong
// on failure.
std::optional<datafile::FileStream> openFile(const std::string& path, ReadAccess access, std::string& reason) {
    datafile::Opened opened = datafile::openDataFile(
        path, access == ReadAccess::ReadWrite ? datafile::Access::ReadWrite : datafile::Access::Read);
    if (!opened) {
        reason = opened.problem;
        return std::nullopt;
    }
    return std::optional<datafile::FileStream>(std::in_place, std::move(opened.file));
}

FileOutcome failure(FileOutcome::Kind kind) {
    FileOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

FileOutcome readStatsFrom(std::istream& file) {
    using Kind = FileOutcome::Kind;
    const auto size = sizeOf(file);
    if (!size) return failure(Kind::ReadFailed);
    if (*size < kMinimumFileSize) {
        FileOutcome outcome = failure(Kind::TooShort);
        outcome.fileSize = *size;
        return outcome;
    }
    FileOutcome outcome = failure(Kind::Done);
    for (std::size_t row = 0; row < kStatCount; ++row) {
        file.seekg(static_cast<std::streamoff>(kStatTable[row].offset), std::ios::beg);
        char byte = 0;
        file.read(&byte, 1);
        if (!file) return failure(Kind::ReadFailed);
        outcome.stats[row] = static_cast<std::uint8_t>(byte);
    }
    return outcome;
}

std::string journalNameFor(const std::string& fileName) { return datafile::fileJournalName(fileName); }

namespace {

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }
std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// The write lock of a character file, and what taking it found.
struct ChangeLock {
    datafile::WriteLock lock;
    bool refused = false;  // another program writes the file, or an interrupted change stays: see reason
    std::string reason;    // not held: why
    std::string undone;    // an interrupted change was undone: the sentence saying so
};

// Takes the write lock of the file at `path` and undoes an interrupted
// change beside it. A file that cannot be opened for writing is not
// refused here: the caller's own opening says what is wrong with it.
ChangeLock lockForChange(const std::string& path, std::chrono::milliseconds wait) {
    datafile::FileLock taken = datafile::lockFileForChange(path, wait);
    ChangeLock held;
    held.refused = taken.busy || taken.unrecovered;
    held.reason = taken.busy          ? "it is being written by another program"
                  : taken.unrecovered ? "an interrupted change to it cannot be undone: " + taken.problem
                                      : taken.problem;
    held.undone = std::move(taken.undone);
    held.lock = std::move(taken.lock);
    return held;
}

FileOutcome openFailure(std::string reason, std::string undone) {
    FileOutcome outcome = failure(FileOutcome::Kind::OpenFailed);
    outcome.reason = std::move(reason);
    outcome.undone = std::move(undone);
    return outcome;
}

// Opens the file and reads the stats, with its lock taken by the caller
// when `locked`.
FileOutcome readLocked(const std::string& path, ReadAccess access, const ChangeLock& held, bool locked) {
    if (held.refused) return openFailure(held.reason, held.undone);
    std::string reason;
    auto file = openFile(path, access, reason);
    if (!file) return openFailure(reason, held.undone);
    // Opened here, yet not for the lock (the file changed in between, or it
    // cannot be written and an interrupted change to it cannot be undone).
    if (locked && !held.lock.held()) return openFailure(held.reason, held.undone);
    FileOutcome outcome = readStatsFrom(*file);
    outcome.undone = held.undone;
    return outcome;
}

// What a save is for, as its backup says: the file's name and each stat it
// changes ("HERO.GCD Strength=8 Luck=200").
std::string changeText(const std::string& path, const Stats& before, const Stats& after) {
    std::string text = fileNameOf(path);
    bool any = false;
    for (std::size_t row = 0; row < kStatCount; ++row) {
        if (before[row] == after[row]) continue;
        text += " " + std::string(kStatTable[row].name) + "=" + statText(after[row]);
        any = true;
    }
    return any ? text : text + " (no stat changes)";
}

}  // namespace

FileOutcome readStats(const std::string& path, ReadAccess access, std::chrono::milliseconds lockWait) {
    // Only looking, at a file that may not be writable: the lock is wanted
    // only to undo an interrupted change.
    if (access == ReadAccess::ReadOnly && !datafile::journalPresent(folderOf(path), journalNameFor(fileNameOf(path)))) {
        return readLocked(path, access, ChangeLock{}, false);
    }
    return readLocked(path, access, lockForChange(path, lockWait), true);
}

FileOutcome changeStats(const std::string& path, const StatChanges& changes, const StatWritten& written,
                        std::chrono::milliseconds lockWait, datafile::WriteBackups* backups) {
    const ChangeLock held = lockForChange(path, lockWait);
    const FileOutcome read = readLocked(path, ReadAccess::ReadWrite, held, true);
    if (!read.ok()) return read;

    // Each byte is expected to hold what was just read, so a change another
    // program makes in between is found and nothing is written.
    Stats stats = read.stats;
    datafile::Transaction change(folderOf(path), journalNameFor(fileNameOf(path)));
    for (std::size_t row = 0; row < kStatCount; ++row) {
        if (changes[row]) stats[row] = *changes[row];
        change.add(fileNameOf(path), kStatTable[row].offset, {read.stats[row]}, {stats[row]});
    }
    FileOutcome outcome = failure(FileOutcome::Kind::WriteFailed);
    outcome.undone = held.undone;
    if (backups != nullptr) {
        if (std::string problem = backups->beforeWrite(path, changeText(path, read.stats, stats)); !problem.empty()) {
            outcome.reason = "no backup of it could be made first (" + problem + ")";
            return outcome;
        }
    }
    datafile::Result step = change.begin();
    if (!step.ok()) {
        outcome.reason = step.problem;
        return outcome;
    }
    for (std::size_t row = 0; row < kStatCount && step.ok(); ++row) {
        step = change.write(row);
        if (step.ok() && written) written(row);
    }
    if (step.ok()) step = change.finish();
    if (!step.ok()) {
        outcome.reason = step.problem;
        if (const datafile::Result back = change.rollback(); !back.ok()) {
            outcome.reason += "; " + back.problem;
            outcome.putBackOnNextOpen = true;
        }
        return outcome;
    }
    outcome.kind = FileOutcome::Kind::Done;
    outcome.stats = stats;
    return outcome;
}

FileOutcome writeStats(const std::string& path, const Stats& stats, const StatWritten& written,
                       std::chrono::milliseconds lockWait, datafile::WriteBackups* backups) {
    StatChanges changes;
    for (std::size_t row = 0; row < kStatCount; ++row) changes[row] = stats[row];
    return changeStats(path, changes, written, lockWait, backups);
}

std::string statText(std::uint8_t stat) { return std::to_string(stat); }

std::optional<std::uint8_t> parseStatText(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty() || text.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

ParsedStats parseStatTexts(const std::array<std::string, kStatCount>& texts) {
    Stats stats{};
    for (std::size_t row = 0; row < kStatCount; ++row) {
        const auto stat = parseStatText(texts[row]);
        if (!stat) return {std::nullopt, row};
        stats[row] = *stat;
    }
    return {stats, 0};
}

std::optional<std::size_t> rowNamed(std::string_view name) {
    for (std::size_t row = 0; row < kStatCount; ++row) {
        if (kStatTable[row].name == name) return row;
    }
    return std::nullopt;
}

std::string badStatMessage(std::size_t row, std::string_view text) {
    return std::string(kStatTable[row].name) + ": \"" + std::string(text) +
           "\" is not a stat value. Enter a whole number from 0 to 255.\nNothing was written.";
}

namespace {

std::string failureMessage(const FileOutcome& outcome, const std::string& path, bool saving, bool readOnly) {
    using Kind = FileOutcome::Kind;
    const std::string untouched = saving ? "Nothing was written." : "The file was not loaded.";
    switch (outcome.kind) {
        case Kind::Done: return {};
        case Kind::OpenFailed:
            return "Cannot open the character file\n" + path + (readOnly ? "\nfor reading" : "\nfor reading and writing") +
                   (outcome.reason.empty() ? std::string() : " (" + outcome.reason + ")") + ".\n" + untouched;
        case Kind::TooShort:
            return "The file\n" + path + "\nholds only " + std::to_string(outcome.fileSize) +
                   " bytes; a character file holds at least " + std::to_string(kMinimumFileSize) + ".\n" +
                   untouched;
        case Kind::ReadFailed:
            return "Cannot read the stats from the character file\n" + path + ".\n" + untouched;
        case Kind::WriteFailed:
            return "Writing the stats to the character file\n" + path + "\nfailed: " + outcome.reason + ".\n" +
                   (outcome.putBackOnNextOpen ? "The stats are put back as they were when the file is next opened."
                                              : "The file was left as it was.");
    }
    return {};
}

}  // namespace

std::string loadFailureMessage(const FileOutcome& outcome, const std::string& path, ReadAccess access) {
    return failureMessage(outcome, path, false, access == ReadAccess::ReadOnly);
}

std::string saveFailureMessage(const FileOutcome& outcome, const std::string& path) {
    return failureMessage(outcome, path, true, false);
}

}  // namespace quillet
