#pragma once
// The playing positions and sides of a player: a 24-bit mask in the game's
// own encoding (player data bytes 23..25, low byte first), shown as ten
// flags and a line of text. Encoding also reduces the flags to what the
// encoding can hold.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::uint32_t kPosGoalkeeper = 0x2;
inline constexpr std::uint32_t kPosSweeper = 0x8;
inline constexpr std::uint32_t kPosDefender = 0x20;
inline constexpr std::uint32_t kPosAnchor = 0x80;
inline constexpr std::uint32_t kPosMidfielder = 0x200;
inline constexpr std::uint32_t kPosSupport = 0x800;
inline constexpr std::uint32_t kPosAttacker = 0x2000;
inline constexpr std::uint32_t kSideRight = 0x8000;
inline constexpr std::uint32_t kSideLeft = 0x20000;
inline constexpr std::uint32_t kSideCentral = 0x80000;

// Offset of the three mask bytes in the player data block.
inline constexpr std::size_t kPositionsOffset = 23;

struct TPositionFlags {
    bool Goalkeeper = false;
    bool Sweeper = false;
    bool Defender = false;
    bool Anchor = false;
    bool Midfielder = false;
    bool Support = false;
    bool Attacker = false;
    bool LeftSide = false;
    bool RightSide = false;
    bool CentralSide = false;
    friend bool operator==(const TPositionFlags&, const TPositionFlags&) = default;
};

struct DecodedPositions {
    TPositionFlags Flags;
    std::string Text;  // e.g. "Defender/Attacking Midfielder (Left)"
};

// The text shown for a mask that no rule accepts.
inline constexpr std::string_view kUnknownPositionText = "Please report this bug";

[[nodiscard]] DecodedPositions decodePositions(std::uint32_t mask);

// Encodes the flags and rewrites them to the normalised set.
[[nodiscard]] std::uint32_t encodePositions(TPositionFlags& flags);

// The mask stored at bytes 23..25 of a player data block, and its store.
[[nodiscard]] std::uint32_t readPositionMask(std::span<const std::uint8_t> playerData);
void writePositionMask(std::span<std::uint8_t> playerData, std::uint32_t mask);

// The flag names in their fixed order ("Goalkeeper" ... "CentralSide").
[[nodiscard]] std::string_view positionFlagName(std::size_t index);
[[nodiscard]] bool positionFlag(const TPositionFlags& flags, std::size_t index);
inline constexpr std::size_t kPositionFlagCount = 10;

// The set flags' names joined by ",".
[[nodiscard]] std::string positionFlagList(const TPositionFlags& flags);

// Parses a comma-separated list of flag names, case-insensitive; the sides
// are also accepted as "Left", "Right", "Central" (or "Center"). An empty
// text gives no flags; an unknown name gives nothing.
[[nodiscard]] std::optional<TPositionFlags> parsePositionFlags(std::string_view text);

}  // namespace velmora
