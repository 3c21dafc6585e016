#pragma once
// The team data block (1273 bytes) field by field: kits and their colours,
// capacities, this month's finances and the balance, the squad, the
// selection and the transfer short list. Bytes not named here are never
// changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/field_access.hpp"
#include "records/record_types.hpp"

namespace velmora {

// ---------------------------------------------------------------------------
// Offsets of the team data block.

namespace TeamField {
inline constexpr FieldAt<std::uint16_t> ManagerNo{33};  // 0xFFFF: no manager
inline constexpr FieldAt<std::uint16_t> HomeShirt{48};  // 128 + colour index
inline constexpr FieldAt<std::uint16_t> HomeShorts{50};
inline constexpr FieldAt<std::uint16_t> AwayShirt{52};
inline constexpr FieldAt<std::uint16_t> AwayShorts{54};
inline constexpr FieldAt<std::uint8_t> Standard{56};
inline constexpr FieldAt<std::uint8_t> Blend{57};
inline constexpr FieldAt<std::int32_t> StadiumCapacity{65};
inline constexpr FieldAt<std::int32_t> SeatingCapacity{69};
inline constexpr FieldAt<std::int32_t> BalanceBase{83};
inline constexpr std::size_t Squad = 201;  // 35 x u16 player record numbers
inline constexpr std::size_t SquadSlots = 35;
inline constexpr FieldAt<std::uint16_t> SquadCount{271};
inline constexpr std::size_t Selection = 276;  // 16 entries of 4 bytes, u16 player first
inline constexpr std::size_t SelectionEntrySize = 4;
inline constexpr std::size_t SelectionSlots = 16;
inline constexpr std::size_t ShortList = 360;  // 16 entries of 5 bytes, u16 player first
inline constexpr std::size_t ShortListEntrySize = 5;
inline constexpr std::size_t ShortListSlots = 16;
inline constexpr std::size_t FinanceMonth = 450;       // 10 x i32
inline constexpr std::size_t FinanceSeason = 530;      // 10 x i32
inline constexpr std::size_t FinanceLastSeason = 570;  // 10 x i32
inline constexpr std::size_t FinanceItems = 10;
}  // namespace TeamField

inline constexpr std::uint16_t kNoPlayer = 0xFFFF;  // an empty selection entry, the end of the short list
inline constexpr std::uint16_t kNoManager = 0xFFFF;
inline constexpr std::uint16_t kSquadMax = 30;
inline constexpr std::int32_t kCapacityMax = 900000;

// Scalar fields with the editor's limits (the kits as stored values).
[[nodiscard]] std::span<const FieldInfo> teamFields();

// Entry k (0-based) of the squad, the selection and the short list.
[[nodiscard]] FieldAt<std::uint16_t> squadEntry(std::size_t k);
[[nodiscard]] FieldAt<std::uint16_t> selectionEntry(std::size_t k);
[[nodiscard]] FieldAt<std::uint16_t> shortListEntry(std::size_t k);

// ---------------------------------------------------------------------------
// Kit colours.

inline constexpr int kColourCount = 55;  // indices 0..54; 3 and 4 are reserved
inline constexpr std::uint16_t kColourBase = 128;

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// stored - 128 when that is 0..54, otherwise 1 (White).
[[nodiscard]] int colourIndex(std::uint16_t stored);
// By colour index 0..54 (an index outside is taken as 1).
[[nodiscard]] std::string colourName(int index);
[[nodiscard]] std::string colourCode(int index);
[[nodiscard]] Rgb colourRGB(int index);

// "SHIRT/SHORTS" codes, shown on screens of 256 colours or fewer.
[[nodiscard]] std::string kitText(int shirtIndex, int shortsIndex);
// "Shirt over Shorts" names, the kit panel's hint.
[[nodiscard]] std::string kitHint(int shirtIndex, int shortsIndex);

enum class StepDirection { Previous, Next };
// The stored value after a previous or next kit button, skipping the two
// reserved colours; nothing when the button does nothing (previous at
// index 0 or below, next at index 54 or above). A next press on a value
// below 128 keeps that value (the press still counts as an edit).
[[nodiscard]] std::optional<std::uint16_t> stepColour(std::uint16_t stored, StepDirection direction);

// ---------------------------------------------------------------------------
// Finances.

enum class FinanceColumn { ThisMonth, ThisSeason, LastSeason };

struct FinanceRow {
    std::size_t Item;         // element of the finance block
    std::string_view Caption;
    bool Cost;                // stored positive, shown negated
    std::int32_t Min, Max;    // editor limits of this month's stored value
};
// The nine shown rows in page order (element 2 is not shown).
[[nodiscard]] std::span<const FinanceRow> financeRows();
[[nodiscard]] std::span<const std::string_view> financeColumnCaptions();
inline constexpr std::string_view kCurrentBalanceCaption = "Current Balance";

[[nodiscard]] FieldAt<std::int32_t> financeItem(FinanceColumn column, std::size_t item);
// The figure as shown: costs negated.
[[nodiscard]] std::int64_t shownFinance(const TeamData& data, FinanceColumn column, std::size_t item);

inline constexpr std::int64_t kBalanceMin = -80000000;
inline constexpr std::int64_t kBalanceMax = 800000000;

// BalanceBase + this month's income - this month's costs.
[[nodiscard]] std::int64_t currentBalance(const TTeamRecord& team);
// The balance a restore brings back: the current month's figures on the
// original record's BalanceBase (the month's figures are not restored).
[[nodiscard]] std::int64_t originalBalance(const TTeamRecord& current, const TTeamRecord& original);
// Sets BalanceBase so that the balance becomes `balance`; the month's
// figures stay. False (and nothing changed) when the balance is outside
// -80,000,000..800,000,000 or the base it needs does not fit its field.
[[nodiscard]] bool setCurrentBalance(TTeamRecord& team, std::int64_t balance);

// ---------------------------------------------------------------------------
// Limits applied each time a team is shown: capacities, this month's
// figures and the squad count.
void normaliseTeam(TTeamRecord& team);

// Player record numbers (0-based) of the squad list: the first SquadCount
// entries (at most the 35 the block holds).
[[nodiscard]] std::vector<std::uint16_t> squadEntries(const TTeamRecord& team);
// Player record numbers of the short list, up to the first 0xFFFF, at most 16.
[[nodiscard]] std::vector<std::uint16_t> shortListEntries(const TTeamRecord& team);
// Recruitment from the short list is offered when the list shows a player
// and the squad has room.
[[nodiscard]] bool recruitmentOffered(std::size_t shortListShown, const TTeamRecord& team);

}  // namespace velmora
