#include "model/team_model.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "block_diff.hpp"
#include "model/value_text.hpp"

namespace velmora {
namespace {

TeamData patterned() {
    TeamData d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    return d;
}

using testing_blocks::changedOffsets;

// Every finance figure of the month set to `value` (costs and income alike).
void setMonth(TTeamRecord& team, std::int32_t income, std::int32_t cost) {
    for (const auto& row : financeRows()) set(team.Data, financeItem(FinanceColumn::ThisMonth, row.Item), row.Cost ? cost : income);
}

TEST(TeamFields, NamesLieAtTheirOffsets) {
    struct Expect {
        const char* name;
        std::size_t offset;
        std::size_t width;
    };
    const Expect expected[] = {{"ManagerNo", 33, 2},       {"HomeShirt", 48, 2},       {"HomeShorts", 50, 2},
                               {"AwayShirt", 52, 2},       {"AwayShorts", 54, 2},      {"Standard", 56, 1},
                               {"Blend", 57, 1},           {"StadiumCapacity", 65, 4}, {"SeatingCapacity", 69, 4},
                               {"BalanceBase", 83, 4},     {"SquadCount", 271, 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const FieldInfo* f = nullptr;
        for (const auto& info : teamFields())
            if (info.Name == e.name) f = &info;
        ASSERT_NE(f, nullptr);
        TeamData before = patterned();
        TeamData after = before;
        writeField(after, *f, -1);
        std::vector<std::size_t> bytes;
        for (std::size_t i = 0; i < e.width; ++i) bytes.push_back(e.offset + i);
        for (std::size_t i : bytes) EXPECT_EQ(after[i], 0xFF);
        for (std::size_t i : changedOffsets(before, after)) EXPECT_TRUE(i >= e.offset && i < e.offset + e.width);
    }
    EXPECT_EQ(squadEntry(0).Offset, 201u);
    EXPECT_EQ(squadEntry(34).Offset, 269u);
    EXPECT_EQ(selectionEntry(15).Offset, 336u);
    EXPECT_EQ(shortListEntry(2).Offset, 370u);
    EXPECT_EQ(financeItem(FinanceColumn::ThisMonth, 9).Offset, 486u);
    EXPECT_EQ(financeItem(FinanceColumn::ThisSeason, 0).Offset, 530u);
    EXPECT_EQ(financeItem(FinanceColumn::LastSeason, 9).Offset, 606u);

    TeamData d = patterned();
    const TeamData before = d;
    set(d, TeamField::BalanceBase, -2);
    EXPECT_EQ(changedOffsets(before, d), (std::vector<std::size_t>{83, 84, 85, 86}));
    EXPECT_EQ(d[83], 0xFE);
    EXPECT_EQ(d[86], 0xFF);
}

TEST(TeamKits, ColoursByIndex) {
    struct Case {
        int index;
        const char* name;
        const char* code;
        Rgb rgb;
    };
    const Case cases[] = {
        {0, "Black", "BLACK", {0, 0, 0}},
        {1, "White", "WHITE", {255, 255, 255}},
        {2, "Dark White", "DKWHI", {223, 223, 223}},
        {3, "Unused", "RSVD1", {0, 0, 0}},
        {4, "Unused", "RSVD2", {0, 0, 0}},
        {5, "Very Light Red", "VLRED", {255, 0, 0}},
        {7, "Red", "NMRED", {223, 0, 0}},
        {8, "Dark Red", "DKRED", {207, 0, 0}},
        {9, "Very Dark Red", "VDRED", {191, 0, 0}},
        {13, "Dark Orange", "DKORA", {207, 159, 0}},
        {36, "Light Grey", "LTGRY", {207, 207, 207}},
        {48, "Dark Turquoise", "DKTRQ", {0, 111, 159}},
        {54, "Very Dark Wine", "VDWIN", {143, 0, 95}},
        {55, "White", "WHITE", {255, 255, 255}},  // outside 0..54: White
        {-1, "White", "WHITE", {255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(colourName(c.index), c.name);
        EXPECT_EQ(colourCode(c.index), c.code);
        EXPECT_EQ(colourRGB(c.index), c.rgb);
    }
    const std::pair<int, int> stored[] = {{128, 0}, {130, 2}, {182, 54}, {183, 1}, {127, 1}, {0, 1}, {65535, 1}};
    for (auto [value, index] : stored) EXPECT_EQ(colourIndex(static_cast<std::uint16_t>(value)), index) << value;
    EXPECT_EQ(kitText(7, 1), "NMRED/WHITE");
    EXPECT_EQ(kitHint(8, 1), "Dark Red over White");
}

TEST(TeamKits, Stepping) {
    struct Case {
        int stored;
        StepDirection direction;
        std::optional<std::uint16_t> result;
    };
    using enum StepDirection;
    const Case cases[] = {
        {130, Previous, 129}, {130, Next, 133},  {133, Previous, 130}, {132, Previous, 131},  // a stored reserved colour: only a result of 4 is skipped
       
        {129, Next, 130},     {128, Previous, std::nullopt},            {128, Next, 129},
        {182, Next, std::nullopt}, {182, Previous, 181},                {181, Next, 182},
        {0, Previous, std::nullopt}, {0, Next, 0},  // below 128: previous does nothing, next keeps the value
        {200, Next, std::nullopt},   {200, Previous, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.direction == Next ? " next" : " previous"));
        EXPECT_EQ(stepColour(static_cast<std::uint16_t>(c.stored), c.direction), c.result);
    }
    // Stepping through the whole range never lands on the reserved colours.
    std::uint16_t v = 128;
    int steps = 0;
    while (auto next = stepColour(v, Next)) {
        v = *next;
        ++steps;
        EXPECT_NE(colourIndex(v), 3);
        EXPECT_NE(colourIndex(v), 4);
    }
    EXPECT_EQ(v, 182);
    EXPECT_EQ(steps, 52);
}

TEST(TeamFinance, BalanceFollowsTheMonthsFigures) {
    TTeamRecord team;
    team.Data = patterned();
    setMonth(team, 0, 0);
    set(team.Data, TeamField::BalanceBase, 1000000);
    set(team.Data, financeItem(FinanceColumn::ThisMonth, 0), 200000);
    set(team.Data, financeItem(FinanceColumn::ThisMonth, 4), 300000);
    set(team.Data, financeItem(FinanceColumn::ThisMonth, 6), 250000);
    set(team.Data, financeItem(FinanceColumn::ThisMonth, 9), 50000);
    EXPECT_EQ(currentBalance(team), 1200000);
    EXPECT_EQ(poundsText(currentBalance(team)), "\xA3 1,200,000");

    TeamData before = team.Data;
    ASSERT_TRUE(setCurrentBalance(team, 1000000));
    EXPECT_EQ(get(team.Data, TeamField::BalanceBase), 800000);
    EXPECT_EQ(currentBalance(team), 1000000);
    for (std::size_t i : changedOffsets(before, team.Data)) EXPECT_TRUE(i >= 83 && i < 87) << i;

    // Element 2 takes no part; negative other costs add to the balance.
    set(team.Data, financeItem(FinanceColumn::ThisMonth, 2), 999999);
    set(team.Data, financeItem(FinanceColumn::ThisMonth, 9), -50000);
    EXPECT_EQ(currentBalance(team), 1100000);

    struct Limit {
        std::int64_t balance;
        bool accepted;
    };
    const Limit limits[] = {{-80000000, true}, {800000000, true}, {-80000001, false}, {800000001, false}};
    for (const auto& l : limits) {
        before = team.Data;
        EXPECT_EQ(setCurrentBalance(team, l.balance), l.accepted) << l.balance;
        if (l.accepted) {
            EXPECT_EQ(currentBalance(team), l.balance);
        } else {
            EXPECT_EQ(team.Data, before);
        }
    }
    // A base that would not fit its 32-bit field is refused.
    setMonth(team, 0, 2000000000);
    before = team.Data;
    EXPECT_FALSE(setCurrentBalance(team, 800000000));
    EXPECT_EQ(team.Data, before);

    EXPECT_EQ(shownFinance(team.Data, FinanceColumn::ThisMonth, 6), -2000000000);
    set(team.Data, financeItem(FinanceColumn::LastSeason, 7), 1000);
    EXPECT_EQ(poundsText(shownFinance(team.Data, FinanceColumn::LastSeason, 7)), "\xA3 -1,000");
    set(team.Data, financeItem(FinanceColumn::ThisSeason, 3), 1000);
    EXPECT_EQ(shownFinance(team.Data, FinanceColumn::ThisSeason, 3), 1000);
}

TEST(TeamNormalise, LimitsCapacitiesFiguresAndSquad) {
    struct Case {
        FieldAt<std::int32_t> field;
        std::int32_t stored;
        std::int32_t shown;
    };
    auto month = [](std::size_t item) { return financeItem(FinanceColumn::ThisMonth, item); };
    const Case cases[] = {
        {TeamField::StadiumCapacity, 900001, 900000}, {TeamField::StadiumCapacity, -1, 0},
        {TeamField::SeatingCapacity, 1000000, 900000}, {TeamField::SeatingCapacity, 35000, 35000},
        {month(0), 60000000, 50000000}, {month(1), -5, 0},     {month(3), 50000001, 50000000},
        {month(4), 250000000, 200000000}, {month(5), 60000000, 50000000}, {month(6), 200000001, 200000000},
        {month(7), -1, 0},              {month(8), 300000000, 200000000}, {month(9), -60000000, -50000000},
        {month(9), 60000000, 50000000}, {month(9), -40000000, -40000000}, {month(2), 999999999, 999999999},
        {financeItem(FinanceColumn::ThisSeason, 0), 999999999, 999999999},
        {TeamField::BalanceBase, -999999999, -999999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.field.Offset << " = " << c.stored);
        TTeamRecord team;
        team.Data = patterned();
        setMonth(team, 1000, 1000);
        set(team.Data, TeamField::SquadCount, 20);
        set(team.Data, TeamField::StadiumCapacity, 1000);
        set(team.Data, TeamField::SeatingCapacity, 1000);
        set(team.Data, c.field, c.stored);
        const TeamData before = team.Data;
        normaliseTeam(team);
        EXPECT_EQ(get(team.Data, c.field), c.shown);
        if (c.stored == c.shown) {
            EXPECT_EQ(team.Data, before);
        }
    }
    TTeamRecord team;
    set(team.Data, TeamField::SquadCount, 31);
    for (std::size_t k = 0; k < TeamField::SquadSlots; ++k) set(team.Data, squadEntry(k), static_cast<std::uint16_t>(100 + k));
    EXPECT_EQ(squadEntries(team).size(), 31u);
    normaliseTeam(team);
    EXPECT_EQ(get(team.Data, TeamField::SquadCount), 30);
    const auto squad = squadEntries(team);
    ASSERT_EQ(squad.size(), 30u);
    EXPECT_EQ(squad.front(), 100);
    EXPECT_EQ(squad.back(), 129);
    // An unlimited count never reads past the 35 entries the block holds.
    set(team.Data, TeamField::SquadCount, 500);
    EXPECT_EQ(squadEntries(team).size(), 35u);
}

TEST(TeamLists, ShortListStopsAtTheEndMarker) {
    TTeamRecord team;
    for (std::size_t k = 0; k < TeamField::ShortListSlots; ++k)
        set(team.Data, shortListEntry(k), static_cast<std::uint16_t>(10 + k));
    EXPECT_EQ(shortListEntries(team).size(), 16u);
    set(team.Data, shortListEntry(2), kNoPlayer);
    EXPECT_EQ(shortListEntries(team), (std::vector<std::uint16_t>{10, 11}));
    set(team.Data, shortListEntry(0), kNoPlayer);
    EXPECT_TRUE(shortListEntries(team).empty());

    set(team.Data, TeamField::SquadCount, 29);
    EXPECT_TRUE(recruitmentOffered(2, team));
    EXPECT_FALSE(recruitmentOffered(0, team));
    set(team.Data, TeamField::SquadCount, 30);
    EXPECT_FALSE(recruitmentOffered(2, team));
}

}  // namespace
}  // namespace velmora
