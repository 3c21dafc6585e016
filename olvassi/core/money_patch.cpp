#include "money_patch.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace olvassi {

namespace fs = std::filesystem;

namespace {

constexpr SidePlaces kEdPlaces{2708, 2712};
constexpr SidePlaces kUcsPlaces{5096, 5100};
constexpr std::array<char, kMoneyPatternLength> kMoneyPattern{'\xFF', '\xFF', '\xFF'};

bool writePatternAt(std::iostream& file, std::size_t offset) {
    file.seekp(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!file) return false;
    file.write(kMoneyPattern.data(), static_cast<std::streamsize>(kMoneyPattern.size()));
    return static_cast<bool>(file);
}

// Size of an opened stream, or -1 when it cannot be measured.
std::streamoff sizeOf(std::iostream& file) {
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    return file ? size : std::streamoff{-1};
}

}  // namespace

SidePlaces placesOf(Side side) { return side == Side::UCS ? kUcsPlaces : kEdPlaces; }

std::size_t requiredSizeFor(Side side) { return placesOf(side).second + kMoneyPatternLength + 1; }

std::string backupNameFor(const std::string& fileName) {
    if (fileName.size() < 4) return fileName + ".bak";
    return fileName.substr(0, fileName.size() - 4) + ".bak";
}

Side detectSide(std::istream& savedGame) {
    savedGame.seekg(static_cast<std::streamoff>(kSideMarkerOffset), std::ios::beg);
    char marker = 0;
    savedGame.read(&marker, 1);
    return static_cast<std::uint8_t>(marker) == kUcsMarker ? Side::UCS : Side::ED;
}

PatchOutcome patchSavedGame(const std::string& path, PatchMode mode, const StatusReceiver& status) {
    using Kind = PatchOutcome::Kind;
    const fs::path savedGame(path);
    const std::string backupName = backupNameFor(savedGame.filename().string());
    const fs::path backup = savedGame.parent_path() / backupName;

    status(backedUpText(backupName));
    std::error_code ec;
    // copy_file refuses a missing source, a folder in the backup's place and
    // copying a file onto itself; an old backup is overwritten.
    if (!fs::is_regular_file(savedGame, ec) ||
        !fs::copy_file(savedGame, backup, fs::copy_options::overwrite_existing, ec) || ec) {
        return {Kind::BackupFailed, Side::ED};
    }

    // in|out opens an existing file for both without creating or truncating it.
    std::fstream file(savedGame, std::ios::in | std::ios::out | std::ios::binary);
    if (!file.is_open()) return {Kind::OpenFailed, Side::ED};

    const PatchOutcome outcome = patchOpenedGame(file, mode);
    if (!outcome.patched()) return outcome;
    file.close();
    if (file.fail()) return {Kind::WriteFailed, outcome.side};
    const Side side = outcome.side;

    status(modifiedText(savedGame.filename().string(), side));
    return {Kind::Patched, side};
}

PatchOutcome patchOpenedGame(std::iostream& file, PatchMode mode) {
    using Kind = PatchOutcome::Kind;
    const std::streamoff size = sizeOf(file);
    if (size < 0) return {Kind::WriteFailed, Side::ED};

    Side side = mode == PatchMode::UCS ? Side::UCS : Side::ED;
    if (mode == PatchMode::AutoDetect) {
        if (size <= static_cast<std::streamoff>(kSideMarkerOffset)) {
            return {Kind::TooShort, Side::ED, kSideMarkerOffset + 1};
        }
        side = detectSide(file);
        if (!file) return {Kind::WriteFailed, side};
    }
    if (size < static_cast<std::streamoff>(requiredSizeFor(side))) {
        return {Kind::TooShort, side, requiredSizeFor(side)};
    }

    const SidePlaces places = placesOf(side);
    if (!writePatternAt(file, places.first) || !writePatternAt(file, places.second)) {
        return {Kind::WriteFailed, side};
    }
    file.flush();
    if (!file) return {Kind::WriteFailed, side};
    return {Kind::Patched, side};
}

std::string sideName(Side side) { return side == Side::UCS ? "UCS" : "ED"; }

std::string backedUpText(const std::string& backupFileName) {
    return "File [ " + backupFileName + " ] backed up";
}

std::string modifiedText(const std::string& fileName, Side side) {
    return "File [ " + fileName + " ] modified (" + sideName(side) + ")";
}

std::string errorText(const PatchOutcome& outcome) {
    switch (outcome.kind) {
        case PatchOutcome::Kind::Patched: return {};
        case PatchOutcome::Kind::BackupFailed: return "File Backup Failed!";
        case PatchOutcome::Kind::OpenFailed: return "Open file Failed!";
        case PatchOutcome::Kind::TooShort:
            return "File too short to patch! It must hold at least " + std::to_string(outcome.requiredSize) +
                   " bytes; nothing was changed.";
        case PatchOutcome::Kind::WriteFailed:
            return "File write Failed! The money of the saved game may not have been changed; "
                   "the backup holds the file as it was.";
    }
    return {};
}

}  // namespace olvassi
