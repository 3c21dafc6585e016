#pragma once
// The in-memory forms of the records of a CM2 saved game's record files and
// of its transfer file. Record texts are kept as the game stores them:
// single-byte Windows-1252 bytes in a std::string, at most 40 of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

inline constexpr std::size_t kShortStringMax = 40;
inline constexpr std::size_t kPlayerDataSize = 340;
inline constexpr std::size_t kTeamDataSize = 1273;
inline constexpr std::size_t kNameDataSize = 13;
inline constexpr std::size_t kBidSlots = 5;

using PlayerData = std::array<std::uint8_t, kPlayerDataSize>;
using TeamData = std::array<std::uint8_t, kTeamDataSize>;

// Where a record begins (its first length word) and where its data block lies.
struct TRecordLocator {
    std::int32_t RecordStart = 0;
    std::int32_t DataStart = 0;
    friend bool operator==(const TRecordLocator&, const TRecordLocator&) = default;
};

struct TNameEntry {
    std::int32_t RecordStart = 0;
    std::int32_t DataStart = 0;
    std::uint32_t NameId = 0;
    std::uint16_t NameCode = 0;
    friend bool operator==(const TNameEntry&, const TNameEntry&) = default;
};

struct TBid {
    std::uint16_t BiddingTeam = 0;  // 0-based team record number
    std::uint32_t Value = 0;        // from bid slot offset 6
    std::uint8_t Flag = 0;          // from bid slot offset 5
    friend bool operator==(const TBid&, const TBid&) = default;
};

struct TTransferEntry {
    std::uint16_t OfferedPlayer = 0;  // 0-based player record number
    std::array<TBid, kBidSlots> Bids{};
    std::uint8_t BidCount = 0;  // bids at or beyond this carry no meaning
    friend bool operator==(const TTransferEntry&, const TTransferEntry&) = default;
};

struct TPlayerRecord {
    std::string FirstName;
    std::string Surname;
    PlayerData Data{};
    friend bool operator==(const TPlayerRecord&, const TPlayerRecord&) = default;
};

struct TTeamRecord {
    std::string TeamName;
    std::string FullName;
    std::string City;
    std::string Stadium;
    TeamData Data{};
    friend bool operator==(const TTeamRecord&, const TTeamRecord&) = default;
};

}  // namespace velmora
