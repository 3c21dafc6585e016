#pragma once
// Money patch of an Earth 2140 saved game: back the file up beside itself,
// choose the campaign side (given, or read from the side marker), and write
// the money pattern at that side's two money places.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

namespace olvassi {

enum class PatchMode { ED, UCS, AutoDetect };
enum class Side { ED, UCS };

// How one patch ended. Patched carries the side written; every kind but
// WriteFailed leaves the saved game as it was before the patch (a backup may
// exist), and WriteFailed says how far the writing got.
struct PatchOutcome {
    enum class Kind {
        Patched,       // both money places written
        BackupFailed,  // the backup could not be made; the old backup and the
                       // saved game are as they were
        OpenFailed,    // the saved game cannot be opened for read and write
        TooShort,      // the file does not reach the places; nothing written
        ReadFailed,    // its size or side marker cannot be read; nothing written
        WriteFailed,   // writing or closing failed after opening
    };
    Kind kind = Kind::OpenFailed;
    Side side = Side::ED;  // meaningful for Patched, TooShort and WriteFailed
    std::size_t requiredSize = 0;  // TooShort: the size the file must reach
    // WriteFailed: the money places written whole before the failure (0 or
    // 1: the next one may be partly written; 2: closing the file failed).
    std::size_t placesWritten = 0;
    // BackupFailed and OpenFailed: what went wrong, when it is known.
    std::string reason;

    [[nodiscard]] bool patched() const { return kind == Kind::Patched; }
};

using StatusReceiver = std::function<void(const std::string&)>;

// Offset of the side marker byte; the value 2 means UCS.
inline constexpr std::size_t kSideMarkerOffset = 57;
inline constexpr std::uint8_t kUcsMarker = 2;

// The side table: each side's two money places.
struct SidePlaces {
    std::size_t first;
    std::size_t second;
};
[[nodiscard]] SidePlaces placesOf(Side side);

// Three bytes of 0xFF are written at each money place; the fourth byte of
// each amount is left as it was.
inline constexpr std::size_t kMoneyPatternLength = 3;

// The smallest file size that holds both places of a side, including the
// untouched fourth byte after the second place (2716 for ED, 5104 for UCS).
[[nodiscard]] std::size_t requiredSizeFor(Side side);

// The backup's file name: the name without its last four characters, then
// ".bak". A name of fewer than four characters gets ".bak" appended whole.
[[nodiscard]] std::string backupNameFor(const std::string& fileName);

// Reads the byte at offset 57 of an opened saved game: UCS if it is 2, else
// ED. The caller has checked that the file reaches offset 57.
[[nodiscard]] Side detectSide(std::istream& savedGame);

// Patches an opened saved game: checks that it reaches the places, chooses
// the side and writes the pattern at both places. Gives Patched, TooShort,
// ReadFailed or WriteFailed; the caller still has to close the file and
// check the close.
[[nodiscard]] PatchOutcome patchOpenedGame(std::iostream& savedGame, PatchMode mode);

// Performs one whole patch of the saved game at `path`. Status texts go to
// `status` in the order they arise: the backup text before the copy is tried,
// the modified text once both places are written and the file is closed.
//
// The saved game must be a regular file. It is opened once, and the bytes
// copied to the backup are those of the file then patched. The backup is
// written to a new file beside the old backup, synced to the disk and only
// then put in the old backup's place, so a backup that fails leaves the old
// one as it was.
[[nodiscard]] PatchOutcome patchSavedGame(const std::string& path, PatchMode mode,
                                          const StatusReceiver& status);

// The texts the window and the command line show.
[[nodiscard]] std::string sideName(Side side);
[[nodiscard]] std::string backedUpText(const std::string& backupFileName);
[[nodiscard]] std::string modifiedText(const std::string& fileName, Side side);
// The error text of a failed outcome ("File Backup Failed!", "Open file
// Failed!", ...); empty for Patched. The reason, where there is one, is not
// part of it.
[[nodiscard]] std::string errorText(const PatchOutcome& outcome);

}  // namespace olvassi
