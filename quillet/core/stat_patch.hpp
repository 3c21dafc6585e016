#pragma once
// The seven primary statistics of a Fallout character file (*.GCD): where
// they lie, how they are read and written, and how they turn into the texts
// the window and the command line show and take back.
//
// The file is known only by seven single bytes, each the last byte of a group
// of four; no other byte is ever read or written and the file's length never
// changes.
//
// The seven bytes are written as one change: all of them or none. While a
// change is made its journal lies beside the file (the file's name with
// "-journal" appended), and the file's write lock is held from the read of
// the stats to the end of the write, so that two programs never write over
// each other. A change that was interrupted (the program killed, the power
// lost) is undone the next time the file is opened.
//
// A program may have the file backed up before a save (see
// common/file_backups.hpp): the backup is taken under the write lock, after
// an interrupted change was undone and before the first stat is written, and
// a backup that cannot be made stops the save with nothing written.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_backups.hpp"
#include "common/transaction.hpp"

namespace quillet {

inline constexpr std::size_t kStatCount = 7;

// One row of the stat table: the stat's name (also the name of its text box
// and of its command-line setting), the label shown beside its box, and the
// offset of its byte from the start of the file.
struct StatRow {
    std::string_view name;
    std::string_view label;
    std::size_t offset;
};

// The stat table, in the order in which stats are read, shown and written.
inline constexpr std::array<StatRow, kStatCount> kStatTable{{
    {"Strength", "Strength:", 7},
    {"Perception", "Perception:", 11},
    {"Endurance", "Endurance:", 15},
    {"Charisma", "Charisma:", 19},
    {"Intelligence", "Intelligence:", 23},
    {"Agility", "Agility:", 27},
    {"Luck", "Luck:", 31},
}};

// A file must reach the last stat byte (offset 31) to be read or written.
inline constexpr std::size_t kMinimumFileSize = kStatTable.back().offset + 1;

// The seven stat bytes in table order.
using Stats = std::array<std::uint8_t, kStatCount>;

// Placeholder texts of the window: a stat box while no file is loaded, and
// the file-name box.
inline constexpr std::string_view kNoStatText = "na";
inline constexpr std::string_view kNoFileText = "Filename";

// The report of a successful save.
inline constexpr std::string_view kHackedText = "Character hacked successfully!";

// How reading or writing a character file ended.
struct FileOutcome {
    enum class Kind {
        Done,        // all seven bytes read (stats holds them) or written
        OpenFailed,  // the file cannot be opened (for reading and writing), another
                     // program is writing it, or an interrupted change to it
                     // cannot be undone; untouched
        TooShort,    // the file holds fewer than 32 bytes; untouched
        ReadFailed,  // reading a stat byte failed after opening; untouched
        WriteFailed, // the change could not be made (or no backup of the file
                     // before it); the file is as it was, or with
                     // putBackOnNextOpen it is put back at the next opening
    };
    Kind kind = Kind::OpenFailed;
    Stats stats{};
    std::uintmax_t fileSize = 0;  // TooShort: the size the file has
    // OpenFailed: what is wrong, when known. WriteFailed: why the change
    // could not be made.
    std::string reason;
    // WriteFailed: some stats may be written, and putting the old ones back
    // failed too; the journal stays, and the next opening puts them back.
    bool putBackOnNextOpen = false;
    // Any kind: an interrupted change found beside the file was undone
    // before it was read: the sentence that says so, else empty.
    std::string undone;

    [[nodiscard]] bool ok() const { return kind == Kind::Done; }
};

// Called after the byte of table row `row` has been handed to the file.
using StatWritten = std::function<void(std::size_t row)>;

// The stats a save sets: a value for each row that changes; a row without
// one keeps the byte the file holds when it is written.
using StatChanges = std::array<std::optional<std::uint8_t>, kStatCount>;

// The name of the journal kept beside the character file `fileName` while
// its stats are written.
[[nodiscard]] std::string journalNameFor(const std::string& fileName);

// How a file is opened for reading its stats: for reading and writing, so
// that a file the stats could not be saved to is refused at once, or for
// reading only, to look at a file that is not to be changed.
enum class ReadAccess { ReadWrite, ReadOnly };

// Opens the character file at `path` (for binary reading and writing unless
// told otherwise) and reads the seven stat bytes in table order. The file
// must be a regular file: a FIFO, a device or a folder is refused without
// being waited on. Opened for writing, the file's write lock is taken first
// (waiting up to `lockWait` for another program's write to end) and an
// interrupted change is undone; opened for reading only, that is done only
// when a journal lies beside the file.
[[nodiscard]] FileOutcome readStats(const std::string& path, ReadAccess access = ReadAccess::ReadWrite,
                                    std::chrono::milliseconds lockWait = datafile::kLockWait);

// Takes the write lock of the character file at `path` (waiting up to
// `lockWait`), undoes an interrupted change, reads the seven stat bytes,
// has `backups` (when given) take the backup its policy asks for, and
// writes the stats in one change, calling `written` after each byte is
// handed to the file. A byte found changed by another program since it was
// read, a backup that cannot be made, or any failure, leaves the file as it
// was. A file that cannot be opened or is shorter than 32 bytes is left
// untouched. A backup is said to be for the file's name and the stats the
// save changes ("HERO.GCD Strength=8 Luck=200").
[[nodiscard]] FileOutcome changeStats(const std::string& path, const StatChanges& changes,
                                      const StatWritten& written = {},
                                      std::chrono::milliseconds lockWait = datafile::kLockWait,
                                      datafile::WriteBackups* backups = nullptr);

// changeStats with all seven stats set.
[[nodiscard]] FileOutcome writeStats(const std::string& path, const Stats& stats, const StatWritten& written = {},
                                     std::chrono::milliseconds lockWait = datafile::kLockWait,
                                     datafile::WriteBackups* backups = nullptr);

// Reads the stats from a stream already open; the caller has checked
// nothing. The stream's size is checked first.
[[nodiscard]] FileOutcome readStatsFrom(std::istream& file);

// A stat byte as the window shows it: decimal, no leading zeros or sign.
[[nodiscard]] std::string statText(std::uint8_t stat);

// A stat text back to its byte: one to three decimal digits with a value of
// 0 to 255, spaces and tabs around them ignored. Anything else (empty,
// "na", a sign, a decimal point, letters, more digits) is not a stat.
[[nodiscard]] std::optional<std::uint8_t> parseStatText(std::string_view text);

// All seven texts in table order turned into bytes, or the row of the first
// text that is not a stat.
struct ParsedStats {
    std::optional<Stats> stats;
    std::size_t badRow = 0;  // meaningful when stats is empty
};
[[nodiscard]] ParsedStats parseStatTexts(const std::array<std::string, kStatCount>& texts);

// The row whose stat is called `name` (exactly as in the table), if any.
[[nodiscard]] std::optional<std::size_t> rowNamed(std::string_view name);

// The message for a text that is not a stat: names the stat and the text and
// says that nothing was written.
[[nodiscard]] std::string badStatMessage(std::size_t row, std::string_view text);

// The message for a failed read (a load) or write (a save) of `path`; empty
// for Done.
[[nodiscard]] std::string loadFailureMessage(const FileOutcome& outcome, const std::string& path,
                                             ReadAccess access = ReadAccess::ReadWrite);
[[nodiscard]] std::string saveFailureMessage(const FileOutcome& outcome, const std::string& path);

}  // namespace quillet
