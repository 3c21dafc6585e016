#pragma once
// The seven primary statistics of a Fallout character file (*.GCD): where
// they lie, how they are read and written, and how they turn into the texts
// the window and the command line show and take back.
//
// The file is known only by seven single bytes, each the last byte of a group
// of four; no other byte is ever read or written and the file's length never
// changes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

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
        OpenFailed,  // the file cannot be opened (for reading and writing); untouched
        TooShort,    // the file holds fewer than 32 bytes; untouched
        ReadFailed,  // reading a stat byte failed after opening; untouched
        WriteFailed, // writing or closing failed after opening: the stats of
                     // the first rowsWritten rows are written, the others not
    };
    Kind kind = Kind::OpenFailed;
    Stats stats{};
    std::uintmax_t fileSize = 0;  // TooShort: the size the file has
    std::string reason;           // OpenFailed: what is wrong, when known
    // WriteFailed: how many stats, in table order, were written before the
    // failure (one byte each, so the stat that failed is not written at all);
    // 7 when closing the file failed.
    std::size_t rowsWritten = 0;

    [[nodiscard]] bool ok() const { return kind == Kind::Done; }
};

// Called after the byte of table row `row` has been handed to the file.
using StatWritten = std::function<void(std::size_t row)>;

// How a file is opened for reading its stats: for reading and writing, so
// that a file the stats could not be saved to is refused at once, or for
// reading only, to look at a file that is not to be changed.
enum class ReadAccess { ReadWrite, ReadOnly };

// Opens the character file at `path` (for binary reading and writing unless
// told otherwise) and reads the seven stat bytes in table order. The file
// must be a regular file: a FIFO, a device or a folder is refused without
// being waited on.
[[nodiscard]] FileOutcome readStats(const std::string& path, ReadAccess access = ReadAccess::ReadWrite);

// Opens the character file at `path` for binary reading and writing and
// writes the seven bytes in table order, calling `written` after each. A file
// that cannot be opened or is shorter than 32 bytes is left untouched.
[[nodiscard]] FileOutcome writeStats(const std::string& path, const Stats& stats,
                                     const StatWritten& written = {});

// The same on a stream already open; the caller has checked nothing. The
// stream's size is checked first, so a short stream is never written.
[[nodiscard]] FileOutcome readStatsFrom(std::istream& file);
[[nodiscard]] FileOutcome writeStatsTo(std::iostream& file, const Stats& stats, const StatWritten& written = {});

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
