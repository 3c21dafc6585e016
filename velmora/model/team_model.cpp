#include "model/team_model.hpp"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

using namespace std::string_view_literals;

constexpr std::int64_t kKitFirst = kColourBase;
constexpr std::int64_t kKitLast = kColourBase + kColourCount - 1;

constexpr std::array kTeamFields = {
    readOnlyField("ManagerNo", TeamField::ManagerNo),
    editableField("HomeShirt", TeamField::HomeShirt, kKitFirst, kKitLast),
    editableField("HomeShorts", TeamField::HomeShorts, kKitFirst, kKitLast),
    editableField("AwayShirt", TeamField::AwayShirt, kKitFirst, kKitLast),
    editableField("AwayShorts", TeamField::AwayShorts, kKitFirst, kKitLast),
    editableField("Standard", TeamField::Standard, 0, 255),
    editableField("Blend", TeamField::Blend, 0, 255),
    editableField("StadiumCapacity", TeamField::StadiumCapacity, 0, kCapacityMax),
    editableField("SeatingCapacity", TeamField::SeatingCapacity, 0, kCapacityMax),
    readOnlyField("BalanceBase", TeamField::BalanceBase),
    readOnlyField("SquadCount", TeamField::SquadCount),
};

constexpr std::int32_t kSmallItemMax = 50000000;
constexpr std::int32_t kLargeItemMax = 200000000;

constexpr std::array<FinanceRow, 9> kFinanceRows = {{
    {0, "Ticket Sales", false, 0, kSmallItemMax},
    {1, "Gate Receipts", false, 0, kSmallItemMax},
    {3, "Prize Money", false, 0, kSmallItemMax},
    {4, "Player Sales", false, 0, kLargeItemMax},
    {5, "Other Income", false, 0, kSmallItemMax},
    {6, "Player Wages", true, 0, kLargeItemMax},
    {7, "Player Bonuses", true, 0, kLargeItemMax},
    {8, "Player Purchases", true, 0, kLargeItemMax},
    {9, "Other Costs", true, -kSmallItemMax, kSmallItemMax},
}};

constexpr std::array kFinanceColumnCaptions = {"This Month"sv, "This Season"sv, "Last Season"sv};

static_assert(TeamField::Squad + 2 * TeamField::SquadSlots <= TeamField::SquadCount.Offset);
static_assert(TeamField::Selection + TeamField::SelectionEntrySize * TeamField::SelectionSlots <= TeamField::ShortList);
static_assert(TeamField::ShortList + TeamField::ShortListEntrySize * TeamField::ShortListSlots <=
              TeamField::FinanceMonth);
static_assert(TeamField::FinanceLastSeason + 4 * TeamField::FinanceItems <= kTeamDataSize);

struct Hue {
    std::string_view Name;
    std::string_view Code;
    Rgb Base;
};
constexpr std::array<Hue, 10> kHues = {{
    {"Red", "RED", {255, 0, 0}},
    {"Orange", "ORA", {255, 207, 0}},
    {"Yellow", "YEL", {255, 255, 0}},
    {"Green", "GRN", {0, 255, 0}},
    {"Blue", "BLU", {0, 0, 255}},
    {"Purple", "PUR", {255, 0, 255}},
    {"Grey", "GRY", {223, 223, 223}},
    {"Cyan", "CYA", {0, 255, 255}},
    {"Turquoise", "TRQ", {0, 159, 207}},
    {"Wine", "WIN", {207, 0, 159}},
}};

constexpr std::string_view kVery = "Very ";
constexpr std::string_view kLight = "Light ";
constexpr std::string_view kDark = "Dark ";
constexpr std::array kShadeCodes = {"VL"sv, "LT"sv, "NM"sv, "DK"sv, "VD"sv};
constexpr int kFirstShadedIndex = 5;
constexpr int kShades = 5;

int validIndex(int index) { return index >= 0 && index < kColourCount ? index : 1; }

std::string shadeWords(int shade) {
    switch (shade) {
        case 0: return std::string(kVery) + std::string(kLight);
        case 1: return std::string(kLight);
        case 3: return std::string(kDark);
        case 4: return std::string(kVery) + std::string(kDark);
        default: return {};
    }
}

template <typename T>
void capField(TeamData& data, FieldAt<T> f, T lo, T hi) {
    set(data, f, limitTo(get(data, f), lo, hi));
}

}  // namespace

std::span<const FieldInfo> teamFields() { return kTeamFields; }

FieldAt<std::uint16_t> squadEntry(std::size_t k) { return FieldAt<std::uint16_t>{TeamField::Squad + 2 * k}; }
FieldAt<std::uint16_t> selectionEntry(std::size_t k) {
    return FieldAt<std::uint16_t>{TeamField::Selection + TeamField::SelectionEntrySize * k};
}
FieldAt<std::uint16_t> shortListEntry(std::size_t k) {
    return FieldAt<std::uint16_t>{TeamField::ShortList + TeamField::ShortListEntrySize * k};
}

int colourIndex(std::uint16_t stored) {
    const int index = static_cast<int>(stored) - kColourBase;
    return index >= 0 && index < kColourCount ? index : 1;
}

std::string colourName(int index) {
    index = validIndex(index);
    switch (index) {
        case 0: return "Black";
        case 1: return "White";
        case 2: return std::string(kDark) + "White";
        case 3:
        case 4: return "Unused";
        default: break;
    }
    const int hue = (index - kFirstShadedIndex) / kShades;
    const int shade = (index - kFirstShadedIndex) % kShades;
    return shadeWords(shade) + std::string(kHues[static_cast<std::size_t>(hue)].Name);
}

std::string colourCode(int index) {
    index = validIndex(index);
    switch (index) {
        case 0: return "BLACK";
        case 1: return "WHITE";
        case 2: return "DKWHI";
        case 3: return "RSVD1";
        case 4: return "RSVD2";
        default: break;
    }
    const int hue = (index - kFirstShadedIndex) / kShades;
    const int shade = (index - kFirstShadedIndex) % kShades;
    return std::string(kShadeCodes[static_cast<std::size_t>(shade)]) +
           std::string(kHues[static_cast<std::size_t>(hue)].Code);
}

Rgb colourRGB(int index) {
    index = validIndex(index);
    switch (index) {
        case 0: return {0, 0, 0};
        case 1: return {255, 255, 255};
        case 2: return {223, 223, 223};
        case 3:
        case 4: return {0, 0, 0};
        default: break;
    }
    const int hue = (index - kFirstShadedIndex) / kShades;
    const int shade = (index - kFirstShadedIndex) % kShades;
    const Rgb base = kHues[static_cast<std::size_t>(hue)].Base;
    // Each shade darkens every lit channel by 16.
    auto darken = [shade](std::uint8_t channel) {
        return channel == 0 ? channel : static_cast<std::uint8_t>(channel - 16 * shade);
    };
    return {darken(base.R), darken(base.G), darken(base.B)};
}

std::string kitText(int shirtIndex, int shortsIndex) { return colourCode(shirtIndex) + "/" + colourCode(shortsIndex); }

std::string kitHint(int shirtIndex, int shortsIndex) {
    return colourName(shirtIndex) + " over " + colourName(shortsIndex);
}

std::optional<std::uint16_t> stepColour(std::uint16_t stored, StepDirection direction) {
    int i = static_cast<int>(stored) - kColourBase;
    constexpr int last = kColourCount - 1;
    if (direction == StepDirection::Previous) {
        if (i <= 0) return std::nullopt;
        i = std::max(i - 1, 0);
        if (i == 4) i = 2;
    } else {
        if (i >= last) return std::nullopt;
        if (i < 0) return stored;
        i = std::min(i + 1, last);
        if (i == 3) i = 5;
    }
    return static_cast<std::uint16_t>(kColourBase + i);
}

std::span<const FinanceRow> financeRows() { return kFinanceRows; }
std::span<const std::string_view> financeColumnCaptions() { return kFinanceColumnCaptions; }

FieldAt<std::int32_t> financeItem(FinanceColumn column, std::size_t item) {
    std::size_t base = TeamField::FinanceMonth;
    if (column == FinanceColumn::ThisSeason) base = TeamField::FinanceSeason;
    if (column == FinanceColumn::LastSeason) base = TeamField::FinanceLastSeason;
    return FieldAt<std::int32_t>{base + 4 * item};
}

std::int64_t shownFinance(const TeamData& data, FinanceColumn column, std::size_t item) {
    const std::int64_t value = get(data, financeItem(column, item));
    return item >= 6 ? -value : value;
}

namespace {

// This month's income minus its costs.
std::int64_t monthResult(const TeamData& data) {
    std::int64_t result = 0;
    for (const auto& row : kFinanceRows) {
        const std::int64_t value = get(data, financeItem(FinanceColumn::ThisMonth, row.Item));
        result += row.Cost ? -value : value;
    }
    return result;
}

}  // namespace

std::int64_t currentBalance(const TTeamRecord& team) {
    return static_cast<std::int64_t>(get(team.Data, TeamField::BalanceBase)) + monthResult(team.Data);
}

std::int64_t originalBalance(const TTeamRecord& current, const TTeamRecord& original) {
    return static_cast<std::int64_t>(get(original.Data, TeamField::BalanceBase)) + monthResult(current.Data);
}

bool setCurrentBalance(TTeamRecord& team, std::int64_t balance) {
    if (balance < kBalanceMin || balance > kBalanceMax) return false;
    const std::int64_t base = balance - monthResult(team.Data);
    if (base < std::numeric_limits<std::int32_t>::min() || base > std::numeric_limits<std::int32_t>::max()) return false;
    set(team.Data, TeamField::BalanceBase, static_cast<std::int32_t>(base));
    return true;
}

void normaliseTeam(TTeamRecord& team) {
    TeamData& d = team.Data;
    capField<std::int32_t>(d, TeamField::StadiumCapacity, 0, kCapacityMax);
    capField<std::int32_t>(d, TeamField::SeatingCapacity, 0, kCapacityMax);
    for (const auto& row : kFinanceRows)
        capField<std::int32_t>(d, financeItem(FinanceColumn::ThisMonth, row.Item), row.Min, row.Max);
    capField<std::uint16_t>(d, TeamField::SquadCount, 0, kSquadMax);
}

std::vector<std::uint16_t> squadEntries(const TTeamRecord& team) {
    const std::size_t count = std::min<std::size_t>(get(team.Data, TeamField::SquadCount), TeamField::SquadSlots);
    std::vector<std::uint16_t> out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) out.push_back(get(team.Data, squadEntry(k)));
    return out;
}

std::vector<std::uint16_t> shortListEntries(const TTeamRecord& team) {
    std::vector<std::uint16_t> out;
    for (std::size_t k = 0; k < TeamField::ShortListSlots; ++k) {
        const std::uint16_t player = get(team.Data, shortListEntry(k));
        if (player == kNoPlayer) break;
        out.push_back(player);
    }
    return out;
}

bool recruitmentOffered(std::size_t shortListShown, const TTeamRecord& team) {
    return shortListShown > 0 && get(team.Data, TeamField::SquadCount) < kSquadMax;
}

}  // namespace velmora
