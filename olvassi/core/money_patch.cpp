#include "money_patch.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include "common/data_file.hpp"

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

// An outcome of the given kind with nothing else to say.
PatchOutcome outcomeOf(PatchOutcome::Kind kind, Side side = Side::ED, std::size_t requiredSize = 0) {
    PatchOutcome outcome;
    outcome.kind = kind;
    outcome.side = side;
    outcome.requiredSize = requiredSize;
    return outcome;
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
    const auto failed = [](Kind kind, std::string reason) {
        PatchOutcome outcome = outcomeOf(kind);
        outcome.reason = std::move(reason);
        return outcome;
    };

    status(backedUpText(backupName));
    // Opened for writing when it can be, else for reading only: a file that
    // cannot be written is still backed up before it is refused.
    datafile::Opened opened = datafile::openDataFile(path, datafile::Access::ReadWrite);
    const bool writable = static_cast<bool>(opened);
    const std::string openReason = opened.problem;
    if (!writable) opened = datafile::openDataFile(path, datafile::Access::Read);
    if (!opened) return failed(Kind::BackupFailed, savedGame.filename().string() + ": " + opened.problem);

    std::error_code ec;
    if (fs::equivalent(savedGame, backup, ec)) {
        return failed(Kind::BackupFailed, "the backup " + backupName + " would be the saved game itself");
    }
    const auto content = datafile::readAll(opened.file.get());
    if (!content) return failed(Kind::BackupFailed, savedGame.filename().string() + ": reading it failed");
    if (const std::string problem = datafile::replaceFile(backup.string(), *content); !problem.empty()) {
        return failed(Kind::BackupFailed, backupName + ": " + problem);
    }
    if (!writable) return failed(Kind::OpenFailed, savedGame.filename().string() + ": " + openReason);

    datafile::FileStream file(std::move(opened.file));
    PatchOutcome outcome = patchOpenedGame(file, mode);
    if (!outcome.patched()) return outcome;
    if (!file.close()) {
        outcome.kind = Kind::WriteFailed;
        return outcome;
    }
    status(modifiedText(savedGame.filename().string(), outcome.side));
    return outcome;
}

PatchOutcome patchOpenedGame(std::iostream& file, PatchMode mode) {
    using Kind = PatchOutcome::Kind;
    const std::streamoff size = sizeOf(file);
    if (size < 0) return outcomeOf(Kind::ReadFailed, Side::ED);

    Side side = mode == PatchMode::UCS ? Side::UCS : Side::ED;
    if (mode == PatchMode::AutoDetect) {
        if (size <= static_cast<std::streamoff>(kSideMarkerOffset)) {
            return outcomeOf(Kind::TooShort, Side::ED, kSideMarkerOffset + 1);
        }
        side = detectSide(file);
        if (!file) return outcomeOf(Kind::ReadFailed, side);
    }
    if (size < static_cast<std::streamoff>(requiredSizeFor(side))) {
        return outcomeOf(Kind::TooShort, side, requiredSizeFor(side));
    }

    const SidePlaces places = placesOf(side);
    PatchOutcome outcome = outcomeOf(Kind::WriteFailed, side);
    for (const std::size_t place : {places.first, places.second}) {
        if (!writePatternAt(file, place)) return outcome;
        ++outcome.placesWritten;
    }
    file.flush();
    if (!file) return outcome;
    outcome.kind = Kind::Patched;
    return outcome;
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
        case PatchOutcome::Kind::ReadFailed:
            return "File read Failed! The size or the side of the saved game cannot be read; nothing was changed.";
        case PatchOutcome::Kind::WriteFailed: {
            const SidePlaces places = placesOf(outcome.side);
            const std::string first = "the first money place (offset " + std::to_string(places.first) + ")";
            const std::string second = "the second (offset " + std::to_string(places.second) + ")";
            std::string what;
            if (outcome.placesWritten == 0) {
                what = "Writing " + first + " failed; it may be partly written, " + second + " was not written.";
            } else if (outcome.placesWritten == 1) {
                what = "Only " + first + " was written; writing " + second + " failed and it may be partly written.";
            } else {
                what = "Both money places were written, but closing the file failed: they may not all be stored.";
            }
            return "File write Failed! " + what + " The backup holds the file as it was.";
        }
    }
    return {};
}

}  // namespace olvassi
