#include "stat_patch.hpp"

#include <istream>

#include "common/data_file.hpp"

namespace quillet {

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

FileOutcome writeStatsTo(std::iostream& file, const Stats& stats, const StatWritten& written) {
    using Kind = FileOutcome::Kind;
    const auto size = sizeOf(file);
    if (!size) return failure(Kind::ReadFailed);
    if (*size < kMinimumFileSize) {
        FileOutcome outcome = failure(Kind::TooShort);
        outcome.fileSize = *size;
        return outcome;
    }
    FileOutcome outcome = failure(Kind::WriteFailed);
    for (std::size_t row = 0; row < kStatCount; ++row) {
        file.seekp(static_cast<std::streamoff>(kStatTable[row].offset), std::ios::beg);
        const char byte = static_cast<char>(stats[row]);
        file.write(&byte, 1);
        if (!file) return outcome;
        outcome.rowsWritten = row + 1;
        if (written) written(row);
    }
    file.flush();
    if (!file) return outcome;
    outcome.kind = Kind::Done;
    outcome.stats = stats;
    return outcome;
}

FileOutcome readStats(const std::string& path, ReadAccess access) {
    std::string reason;
    auto file = openFile(path, access, reason);
    if (!file) {
        FileOutcome outcome = failure(FileOutcome::Kind::OpenFailed);
        outcome.reason = reason;
        return outcome;
    }
    return readStatsFrom(*file);
}

FileOutcome writeStats(const std::string& path, const Stats& stats, const StatWritten& written) {
    std::string reason;
    auto file = openFile(path, ReadAccess::ReadWrite, reason);
    if (!file) {
        FileOutcome outcome = failure(FileOutcome::Kind::OpenFailed);
        outcome.reason = reason;
        return outcome;
    }
    FileOutcome outcome = writeStatsTo(*file, stats, written);
    // All seven bytes were handed on, but a close that fails may not have
    // stored them.
    if (!file->close() && outcome.ok()) outcome.kind = FileOutcome::Kind::WriteFailed;
    return outcome;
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

// Names the stats from row `first` to row `last`: "Luck", "Strength to Agility".
std::string statRange(std::size_t first, std::size_t last) {
    const std::string from(kStatTable[first].name);
    return first == last ? from : from + " to " + std::string(kStatTable[last].name);
}

// What a failed save wrote: the stats before the one that failed, one byte
// each, are in the file; that one and the rest are not.
std::string writtenPart(std::size_t rowsWritten) {
    if (rowsWritten >= kStatCount) {
        return " when it was closed. All seven stats were handed to the system, but they may not all be stored.";
    }
    const std::string notWritten = statRange(rowsWritten, kStatCount - 1);
    const bool several = kStatCount - rowsWritten > 1;
    if (rowsWritten == 0) return " at Strength. Nothing was written.";
    return " at " + std::string(kStatTable[rowsWritten].name) + ". " + statRange(0, rowsWritten - 1) +
           (rowsWritten > 1 ? " were" : " was") + " written; " + notWritten + (several ? " were" : " was") +
           " not.";
}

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
            return "Writing the stats to the character file\n" + path + "\nfailed" + writtenPart(outcome.rowsWritten);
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
