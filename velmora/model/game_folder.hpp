#pragma once
// The CM2 game folder and its save slots: whether a folder is a game folder,
// how many slots it holds, the slots' captions, the names of a slot's files
// and the slot's current game date.
//
// Folder texts always end in '/'. File names inside the folder are matched
// without regard to case, since a folder copied from Windows or a CD may
// hold "pldata1.s16" where the game names "PLDATA1.S16".

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr char kFolderSeparator = '/';
inline constexpr int kSlotButtonCount = 7;
inline constexpr std::size_t kCaptionRecordSize = 80;
inline constexpr std::size_t kGameDateSize = 8;

inline constexpr std::string_view kGameProgramFile = "CM2E16.EXE";
inline constexpr std::string_view kSlotIndexFile = "GAMESS16.IDX";
inline constexpr std::string_view kPlayerFilePrefix = "PLDATA";
inline constexpr std::string_view kTeamFilePrefix = "TMDATA";
inline constexpr std::string_view kNameFilePrefix = "NMDATA";
inline constexpr std::string_view kGeneralFilePrefix = "GNDATA";
inline constexpr std::string_view kTransferFilePrefix = "TRDATA";
inline constexpr std::string_view kPlayerHistoryFilePrefix = "PLHIST";
inline constexpr std::string_view kManagerHistoryFilePrefix = "MGHIST";

// The first 8 bytes of a slot's general data file.
struct TGameDate {
    std::uint16_t DateWord0 = 0;  // not interpreted; its low byte goes into manager histories
    std::uint8_t Weekday = 1;     // 1 = Sunday ... 7 = Saturday
    std::uint8_t Day = 1;
    std::uint8_t Month = 1;
    std::uint8_t Year = 0;        // years since 1900
    std::uint8_t DateByte6 = 0;   // not interpreted; first byte of player-history entries
    std::uint8_t Unused7 = 0;
    friend bool operator==(const TGameDate&, const TGameDate&) = default;

    [[nodiscard]] static TGameDate fromBytes(std::span<const std::uint8_t> bytes);  // 8 bytes
    [[nodiscard]] std::array<std::uint8_t, kGameDateSize> toBytes() const;
};

// The game folder state that start-up and the setup page share.
struct GameFolder {
    std::string GamePath;  // ends in '/'; empty until a folder was accepted
    int SlotCount = 0;
    std::array<std::string, kSlotButtonCount> Captions;  // Windows-1252 bytes
};

// Appends '/' when the text is empty or does not end in one.
[[nodiscard]] std::string normaliseFolder(std::string_view folder);

// The path of file `name` inside `folder` (which ends in '/'): the exact
// name when it exists, else an entry of the folder whose name matches it
// without regard to ASCII case, else the exact name.
[[nodiscard]] std::filesystem::path resolveInFolder(std::string_view folder, std::string_view name);

// True when the four files the game needs (program, slot index, player and
// team file of slot 1) exist as files in `folder`. Nothing is opened.
[[nodiscard]] bool isGameFolder(std::string_view folder);

// The largest k such that the player files of slots 1..k all exist.
[[nodiscard]] int countSlots(std::string_view gamePath);

// Reads up to seven 80-byte caption records; the caption of a slot is its
// record up to the first NUL. Captions of slots not read are left as they
// were; a file that cannot be opened, or is not a regular file, changes
// nothing.
void readSlotCaptions(std::string_view gamePath, std::array<std::string, kSlotButtonCount>& captions);

// GamePath + prefix + n + ".S16", resolved inside the folder.
[[nodiscard]] std::string slotFileName(std::string_view gamePath, std::string_view prefix, int slot);

// The game date of slot n; nothing when the general data file cannot be
// opened, is not a regular file, or holds fewer than 8 bytes.
[[nodiscard]] std::optional<TGameDate> readGameDate(std::string_view gamePath, int slot);

// "January" .. "December" for 1..12, "Sunday" .. "Saturday" for 1..7; an
// empty name outside.
[[nodiscard]] std::string_view monthName(int month);
[[nodiscard]] std::string_view weekdayName(int weekday);

// "Sunday, 3 August 1997". A weekday or month out of range gives an empty
// name instead of reading outside the name lists.
[[nodiscard]] std::string gameDateText(const TGameDate& date);

// Accepts `folder` when it is a game folder: sets GamePath, SlotCount and
// the captions (cleared first, so that no caption of a previous folder
// stays). A folder that is not one leaves `state` as it was.
[[nodiscard]] bool checkFolder(GameFolder& state, std::string_view folder);

// Whether slot button n (1-based) is enabled.
[[nodiscard]] bool slotSelectable(const GameFolder& state, int slot);

// The texts of the warning shown for a folder that is not a game folder.
inline constexpr std::string_view kInvalidFolderTitle = "Invalid Folder";
inline constexpr std::string_view kInvalidFolderText = "Invalid path specified.\r%s";
inline constexpr std::string_view kInvalidFolderDetail =
    "Specify a correct CM2 path folder with at least one saved game exist.";

}  // namespace velmora
