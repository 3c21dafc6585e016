#include "stat_patch.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>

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

// Opens an existing file for binary reading and writing (in|out neither
// creates nor truncates), or for reading only. `reason` gets the system's
// reason on failure.
bool openFile(std::fstream& file, const std::string& path, ReadAccess access, std::string& reason) {
    // A folder opens for reading on some systems; it is no character file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        reason = "it is a folder";
        return false;
    }
    errno = 0;
    const auto mode = access == ReadAccess::ReadWrite ? std::ios::in | std::ios::out : std::ios::in;
    file.open(path, mode | std::ios::binary);
    if (file.is_open()) return true;
    if (errno != 0) reason = std::strerror(errno);
    return false;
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
    if (!size) return failure(Kind::WriteFailed);
    if (*size < kMinimumFileSize) {
        FileOutcome outcome = failure(Kind::TooShort);
        outcome.fileSize = *size;
        return outcome;
    }
    for (std::size_t row = 0; row < kStatCount; ++row) {
        file.seekp(static_cast<std::streamoff>(kStatTable[row].offset), std::ios::beg);
        const char byte = static_cast<char>(stats[row]);
        file.write(&byte, 1);
        if (!file) return failure(Kind::WriteFailed);
        if (written) written(row);
    }
    file.flush();
    if (!file) return failure(Kind::WriteFailed);
    FileOutcome outcome = failure(Kind::Done);
    outcome.stats = stats;
    return outcome;
}

FileOutcome readStats(const std::string& path, ReadAccess access) {
    std::fstream file;
    std::string reason;
    if (!openFile(file, path, access, reason)) {
        FileOutcome outcome = failure(FileOutcome::Kind::OpenFailed);
        outcome.reason = reason;
        return outcome;
    }
    return readStatsFrom(file);
}

FileOutcome writeStats(const std::string& path, const Stats& stats, const StatWritten& written) {
    std::fstream file;
    std::string reason;
    if (!openFile(file, path, ReadAccess::ReadWrite, reason)) {
        FileOutcome outcome = failure(FileOutcome::Kind::OpenFailed);
        outcome.reason = reason;
        return outcome;
    }
    FileOutcome outcome = writeStatsTo(file, stats, written);
    file.close();
    // A close that fails may have lost bytes still held in the buffer.
    if (outcome.ok() && file.fail()) return failure(FileOutcome::Kind::WriteFailed);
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
            return "Writing the stats to the character file\n" + path +
                   "\nfailed. The file may have been partly written.";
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
