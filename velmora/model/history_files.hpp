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
#include <string>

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

// Outcome of a history write: ok, or why not.
struct HistoryWriteResult {
    bool ok = false;
    std::string error;  // empty when ok
    explicit operator bool() const { return ok; }
};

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
