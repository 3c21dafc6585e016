#pragma once
// The career history files of a slot: PLHIST<n>.S16 (one 600-byte record per
// player, 30 entries of 20 bytes, newest first) and MGHIST<n>.S16 (one
// 23,500-byte record per manager, 500 entries of 47 bytes, newest first).
// A new entry goes in front of a record and the oldest entries drop off its
// end. Each record is rewritten in one write of its whole size at its place;
// a write that stops part way is undone by writing the old bytes back, and
// when even that fails the error says how much of the new record is in the
// file. Only a regular file is opened (see DataFile).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::size_t kPlayerHistoryEntrySize = 20;
inline constexpr std::size_t kPlayerHistoryEntries = 30;
inline constexpr std::size_t kPlayerHistoryRecordSize = kPlayerHistoryEntrySize * kPlayerHistoryEntries;  // 600
inline constexpr std::size_t kManagerHistoryEntrySize = 47;
inline constexpr std::size_t kManagerHistoryEntries = 500;
inline constexpr std::size_t kManagerHistoryRecordSize = kManagerHistoryEntrySize * kManagerHistoryEntries;  // 23500

// A line of a player's career history.
struct PlayerHistoryLine {
    std::uint8_t DateByte6 = 0;
    std::uint16_t Team = 0;         // 0-based team number
    std::uint8_t OpensClub = 0;     // 1 in a line that opens a club, 0 in one that closes it
    std::uint8_t Appearances = 0;
    std::uint8_t Goals = 0;
    std::uint8_t Assists = 0;
    std::uint16_t RatingTotal = 0;
    std::uint8_t ManOfTheMatch = 0;
    std::uint8_t YellowCards = 0;
    std::uint8_t RedCards = 0;
    std::uint8_t DisciplinePoints = 0;
    friend bool operator==(const PlayerHistoryLine&, const PlayerHistoryLine&) = default;
};

// Manager history entry kinds.
inline constexpr std::uint8_t kManagerSignedPlayer = 12;
inline constexpr std::uint8_t kManagerLostPlayer = 11;

// A line of a manager's career history.
struct ManagerHistoryLine {
    std::uint16_t Team = 0;  // 0-based number of the manager's team
    std::uint8_t Kind = 0;   // kManagerSignedPlayer or kManagerLostPlayer
    std::uint8_t DateWord0Low = 0;
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t YearSince1900 = 0;
    std::int32_t FirstNameCode = 0;
    std::int32_t SurnameCode = 0;
    std::int32_t OtherTeam = 0;  // the club he came from, or went to
    friend bool operator==(const ManagerHistoryLine&, const ManagerHistoryLine&) = default;
};

[[nodiscard]] std::array<std::uint8_t, kPlayerHistoryEntrySize> encodePlayerHistoryLine(const PlayerHistoryLine& line);
[[nodiscard]] PlayerHistoryLine decodePlayerHistoryLine(const std::uint8_t* bytes);
[[nodiscard]] std::array<std::uint8_t, kManagerHistoryEntrySize> encodeManagerHistoryLine(const ManagerHistoryLine& line);
[[nodiscard]] ManagerHistoryLine decodeManagerHistoryLine(const std::uint8_t* bytes);

// Outcome of a history read or write: ok, or why not.
struct HistoryWriteResult {
    bool ok = false;
    std::string error;  // empty when ok
    // On failure: bytes of the new record were left in the file (a write
    // that stopped part way and could not be undone).
    bool wroteSome = false;
    explicit operator bool() const { return ok; }
};

// Reads record `recordNo` of `recordSize` bytes of the history file at
// `path` into `into`. Fails, leaving `into` empty, when the file cannot be
// opened or read or the record does not lie whole inside it.
[[nodiscard]] HistoryWriteResult readHistoryRecord(const std::filesystem::path& path, std::uint64_t recordNo,
                                                   std::size_t recordSize, std::vector<std::uint8_t>& into);

// Writes `record` whole, in one write, as record `recordNo` (of
// record.size() bytes) of the history file at `path`. The file keeps its
// size: a record that does not lie whole inside it is refused, writing
// nothing.
[[nodiscard]] HistoryWriteResult writeHistoryRecord(const std::filesystem::path& path, std::uint64_t recordNo,
                                                    std::span<const std::uint8_t> record);

// `record` with `front` put in front of it: the new entries first, then the
// newest old entries, the oldest dropping off its end; same size as `record`.
[[nodiscard]] std::vector<std::uint8_t> prependToHistory(std::span<const std::uint8_t> record,
                                                         std::span<const std::uint8_t> front);

// The 40 bytes a recruitment puts in front of a player's record: the new
// club's line, then the closing line.
[[nodiscard]] std::array<std::uint8_t, 2 * kPlayerHistoryEntrySize> playerHistoryFront(
    const PlayerHistoryLine& newClub, const PlayerHistoryLine& closing);

// Puts `newClub` and `closing` in front of player p's record in the player
// history file at `path`: entry 0 the new club, entry 1 the closing line,
// then the 28 newest entries that were there. Fails, writing nothing, when
// the file cannot be opened or the record does not lie whole inside it.
[[nodiscard]] HistoryWriteResult writePlayerHistory(const std::filesystem::path& path, std::uint32_t player,
                                                    const PlayerHistoryLine& newClub,
                                                    const PlayerHistoryLine& closing);

// Puts `line` in front of manager m's record in the manager history file at
// `path`, followed by the 499 newest entries that were there. Fails, writing
// nothing, when the file cannot be opened or the record does not lie whole
// inside it.
[[nodiscard]] HistoryWriteResult writeManagerHistory(const std::filesystem::path& path, std::uint32_t manager,
                                                     const ManagerHistoryLine& line);

}  // namespace velmora
