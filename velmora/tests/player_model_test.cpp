/*
 * Tests the player record, a block of raw bytes plus two names, from single field access up to the
 * rules for showing and editing it. Fields are reached by offset, through typed constants with get
 * and set or through named descriptors in tables. normalisePlayer bounds values for display and
 * fills in an offer for a player without a contract, while the band choosers edit a current block
 * and consult an untouched original. Many tests start from a patterned block or a valid player,
 * change a few bytes and compare the result.
 */
#include "model/player_model.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "block_diff.hpp"

namespace velmora {
namespace {

// 3 August 1997 (a Sunday in the game's calendar).
constexpr GameDay kGame{.Day = 3, .Month = 8, .Year = 97};

// Neighbouring bytes differ by 7, so a shifted or swapped write shows up. The pattern repeats
// after 256 bytes, and offsets 36 and 292 both hold 0xFF.
PlayerData patterned() {
    PlayerData d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    return d;
}

// A player within every limit, with a contract, not injured.
TPlayerRecord sanePlayer() {
    // Years count from 1900, so birth year 72 is 1972 and expiry year 100 is 2000. Because the
    // player starts inside the limits, a test that breaks one value sees that limit act alone.
    TPlayerRecord p;
    p.FirstName = "John";
    p.Surname = "Doe";
    PlayerData& d = p.Data;
    set(d, PlayerField::BirthDay, 12);
    set(d, PlayerField::BirthMonth, 5);
    set(d, PlayerField::BirthYear, 72);
    set(d, PlayerField::ExpiryDay, 30);
    set(d, PlayerField::ExpiryMonth, 6);
    set(d, PlayerField::ExpiryYear, 100);
    set(d, PlayerField::Wages, 1500);
    set(d, PlayerField::Fitness, 90);
    set(d, PlayerField::FitnessScale, 10000);
    set(d, PlayerField::Morale, 10);
    return p;
}

using testing_blocks::changedOffsets;

TEST(PlayerFields, NamesLieAtTheirOffsetsWithTheirWidths) {
    struct Expect {
        const char* name;
        std::size_t offset;
        std::size_t width;
    };
    const Expect block[] = {
        {"FirstNameNo", 0, 4},     {"SurnameNo", 4, 4},        {"NationTeam", 8, 2},     {"IntCaps", 10, 2},
        {"IntGoals", 12, 1},       {"ClubTeam", 15, 2},        {"Happiness", 19, 1},     {"BirthDay", 20, 1},
        {"BirthMonth", 21, 1},     {"BirthYear", 22, 1},       {"Ability", 26, 2},       {"Potential", 28, 2},
        {"Reputation", 30, 2},     {"Talent", 34, 2},          {"AskingPrice", 110, 4},  {"TransferStatus", 118, 1},
        {"LoanTeam", 171, 2},      {"OnLoan", 174, 1},         {"Fitness", 177, 1},      {"FitnessScale", 178, 2},
        {"Injury1", 181, 2},       {"Injury2", 183, 2},        {"Injury3", 185, 1},      {"DomesticBans", 190, 1},
        {"RegionalBans", 199, 1},  {"InternationalBans", 208, 1}, {"Morale", 217, 1},    {"DisciplinePoints", 255, 1},
        {"Form", 292, 1},
    };
    // These offsets count from the start of a contract, not of the block, as the layout serves
    // both the current and the previous contract.
    const Expect contract[] = {{"Wages", 0, 2},      {"ContractWord2", 2, 2}, {"StartDay", 4, 1},
                               {"StartMonth", 5, 1}, {"StartYear", 6, 1},     {"ExpiryDay", 7, 1},
                               {"ExpiryMonth", 8, 1}, {"ExpiryYear", 9, 1},   {"NoContract", 20, 1},
                               {"ContractStatus", 21, 2}};
    const Expect stat[] = {{"Apps", 0, 1}, {"Goals", 1, 1}, {"Assists", 2, 1}, {"RatingTotal", 3, 2},
                           {"MoM", 5, 1},  {"Yellow", 6, 1}, {"Red", 7, 1}};
    auto check = [](std::span<const FieldInfo> table, std::span<const Expect> expected, std::size_t base) {
        for (const auto& e : expected) {
            SCOPED_TRACE(e.name);
            const FieldInfo* f = findField(table, e.name);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->Offset, e.offset);
            // Writing all ones through the descriptor touches exactly the field's bytes.
            PlayerData before = patterned();
            PlayerData after = before;
            // Form at 292 already holds 0xFF in the pattern and so would not count as changed. The
            // field's bytes are therefore checked for 0xFF, and the changed offsets just for lying
            // inside the field.
            writeField(std::span<std::uint8_t>(after).subspan(base), *f, -1);
            for (std::size_t i = 0; i < e.width; ++i) EXPECT_EQ(after[base + e.offset + i], 0xFF);
            for (std::size_t i : changedOffsets(before, after)) {
                EXPECT_GE(i, base + e.offset);
                EXPECT_LT(i, base + e.offset + e.width);
            }
        }
    };
    check(playerFields(), block, 0);
    // A contract takes 23 bytes. The current one starts at 64, so the previous one starts at 64 +
    // 23 = 87 and ends right before AskingPrice at 110.
    check(contractFields(), contract, 87);
    check(statLineFields(), stat, 264);
    EXPECT_EQ(findField(playerFields(), "NoSuchField"), nullptr);
}

TEST(PlayerFields, AccessorsAreLittleEndianAndTouchOnlyTheirBytes) {
    PlayerData d = patterned();
    const PlayerData before = d;
    set(d, PlayerField::AskingPrice, 0x11223344);
    set(d, PlayerField::FitnessScale, 0xA1B2);
    // The mask is three bytes wide: 0x0A8202 is stored as 02 82 0A at offsets 23 to 25.
    setPositionsMask(d, 0x0A8202);
    // Ratings lie two bytes apart from offset 272, so rating 9 is at 272 + 2 * 9 = 290.
    setFormRating(d, 9, 77);
    EXPECT_EQ(changedOffsets(before, d),
              (std::vector<std::size_t>{23, 24, 25, 110, 111, 112, 113, 178, 179, 290}));
    EXPECT_EQ(d[110], 0x44);
    EXPECT_EQ(d[113], 0x11);
    EXPECT_EQ(d[178], 0xB2);
    EXPECT_EQ(d[23], 0x02);
    EXPECT_EQ(d[25], 0x0A);
    EXPECT_EQ(get(d, PlayerField::AskingPrice), 0x11223344);
    EXPECT_EQ(positionsMask(d), 0x0A8202u);
    EXPECT_EQ(formRating(d, 9), 77);

    // The plain forms of the sub-blocks cover every byte: a read and write
    // back leaves the block unchanged; a changed field lands at its offset.
    PlayerData copy = before;
    writeContract(copy, PlayerField::PreviousContract, readContract(copy, PlayerField::PreviousContract));
    writeStatLine(copy, PlayerField::RegionalStats, readStatLine(copy, PlayerField::RegionalStats));
    EXPECT_EQ(copy, before);
    TContract c = readContract(copy, PlayerField::Contract);
    EXPECT_EQ(c.Wages, le::read<std::uint16_t>(before, 64));
    EXPECT_EQ(c.Clauses[4], before[83]);
    // The status is at offset 21 of the contract: byte 64 + 21 = 85 gets the low byte 0, and 86
    // the high byte 1.
    c.ContractStatus = 0x0100;
    c.Bonuses[0] = 1;
    writeContract(copy, PlayerField::Contract, c);
    EXPECT_EQ(changedOffsets(before, copy), (std::vector<std::size_t>{74, 85, 86}));
    EXPECT_EQ(copy[86], 0x01);

    setPositionsMask(copy, 0x000202);
    EXPECT_TRUE(isGoalkeeper(copy));
    EXPECT_EQ(skillCaption(skills()[9], true), "Aerial Ability");
    EXPECT_EQ(skillCaption(skills()[9], false), "Heading");
}

TEST(PlayerDates, ValidateDate) {
    struct Case {
        int day, month, year;
        int expectDay, expectMonth;
    };
    // The day is judged against the corrected month, so 31/0 becomes month 1 and keeps day 31. A
    // month outside 1 to 12 turns into 1, not into the nearest valid month. The year stays as
    // given and just decides the length of February.
    const Case cases[] = {
        {29, 2, 61, 28, 2}, {29, 2, 60, 29, 2}, {29, 2, 0, 29, 2},  // 1900 counts as divisible by 4
        {31, 4, 97, 30, 4}, {31, 11, 97, 30, 11}, {31, 12, 97, 31, 12},
        {0, 5, 97, 1, 5},   {15, 13, 97, 15, 1},  {31, 0, 97, 31, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        auto day = static_cast<std::uint8_t>(c.day);
        auto month = static_cast<std::uint8_t>(c.month);
        auto year = static_cast<std::uint8_t>(c.year);
        validateDate(day, month, year);
        EXPECT_EQ(day, c.expectDay);
        EXPECT_EQ(month, c.expectMonth);
        EXPECT_EQ(year, c.year);
    }
    EXPECT_EQ(storedYear(1980), 80);
    EXPECT_EQ(storedYear(2155), 255);
    // A year byte can hold 1900 to 2155. A year outside that range is stored as 70 instead of
    // wrapping, where 2156 would become 0.
    EXPECT_EQ(storedYear(2156), 70);
    EXPECT_EQ(storedYear(1899), 70);
}

TEST(PlayerDates, BirthDateIsBoundedWhenShown) {
    struct Case {
        int day, month, year, gameYear;
        int expectDay, expectMonth, expectYear;
    };
    // Game year 97 allows birth years 50 to 80, the upper bound being 17 years back. The day must
    // be checked after the year is bounded: 29/2/84 is a real date, but game year 98 moves it to
    // 1981, where it is not.
    const Case cases[] = {
        {29, 2, 61, 97, 28, 2, 61},   // 1961 has no 29 February
        {29, 2, 60, 97, 29, 2, 60},   // 1960 has
        {15, 6, 40, 97, 15, 6, 50},   // before 1950
        {15, 6, 90, 97, 15, 6, 80},   // younger than 17 in 1997
        {15, 13, 70, 97, 15, 1, 70},  // month 13
        {29, 2, 84, 98, 28, 2, 81},   // moved to a year without 29 February: day again
        {10, 3, 70, 20, 10, 3, 3},    // game year 1920: the bounds cross and the later one wins (1903)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        TPlayerRecord p = sanePlayer();
        set(p.Data, PlayerField::BirthDay, static_cast<std::uint8_t>(c.day));
        set(p.Data, PlayerField::BirthMonth, static_cast<std::uint8_t>(c.month));
        set(p.Data, PlayerField::BirthYear, static_cast<std::uint8_t>(c.year));
        normalisePlayer(p, GameDay{.Day = 1, .Month = 7, .Year = static_cast<std::uint8_t>(c.gameYear)});
        EXPECT_EQ(get(p.Data, PlayerField::BirthDay), c.expectDay);
        EXPECT_EQ(get(p.Data, PlayerField::BirthMonth), c.expectMonth);
        EXPECT_EQ(get(p.Data, PlayerField::BirthYear), c.expectYear);
    }
    // A game year before 1917 bounds the birth year below 1900: stored as 70.
    TPlayerRecord p = sanePlayer();
    // 1910 - 17 = 1893 does not fit a year byte, so the same fallback applies as in storedYear.
    normalisePlayer(p, GameDay{.Day = 1, .Month = 1, .Year = 10});
    EXPECT_EQ(get(p.Data, PlayerField::BirthYear), 70);
}

TEST(PlayerDates, Age) {
    struct Case {
        int day, month, year;
        GameDay game;
        int age;
    };
    // The month is compared before the day: on 1 September the day 1 is below 3, yet the age is 17
    // because August is past. A birth year after the game year gives 0, not a negative age.
    const Case cases[] = {
        {3, 8, 80, {.Day = 2, .Month = 8, .Year = 97}, 16},
        {3, 8, 80, {.Day = 3, .Month = 8, .Year = 97}, 17},
        {3, 8, 80, {.Day = 1, .Month = 9, .Year = 97}, 17},
        {3, 8, 80, {.Day = 30, .Month = 7, .Year = 97}, 16},
        {3, 8, 97, {.Day = 3, .Month = 9, .Year = 97}, 0},
        {3, 8, 99, {.Day = 3, .Month = 9, .Year = 97}, 0},
        {31, 12, 96, {.Day = 1, .Month = 1, .Year = 97}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        EXPECT_EQ(playerAge(static_cast<std::uint8_t>(c.day), static_cast<std::uint8_t>(c.month),
                            static_cast<std::uint8_t>(c.year), c.game),
                  c.age);
    }
}

TEST(PlayerTexts, AskingPrice) {
    struct Case {
        std::int32_t price;
        int status;
        bool noContract;
        const char* text;
    };
    // Below 10,000 the price rounds to the nearest thousand, halves up. Larger prices are cut down
    // to coarser steps: 99999 to 95k, 123456 to 120k, 999999 to 975k, 5240000 to 5m. Zero or less
    // reads as Automatic, but a missing contract or status 4 comes first and gives Free, with
    // status 4 doing so even at 5000000.
    const Case cases[] = {
        {999, 0, false, "\xA3 1k"},          {1499, 0, false, "\xA3 1k"},       {1500, 0, false, "\xA3 2k"},
        {2500, 0, false, "\xA3 3k"},         {9999, 0, false, "\xA3 10k"},      {99999, 0, false, "\xA3 95k"},
        {100000, 0, false, "\xA3 100k"},     {123456, 0, false, "\xA3 120k"},   {249999, 0, false, "\xA3 240k"},
        {999999, 0, false, "\xA3 975k"},     {1000000, 0, false, "\xA3 1m"},    {2600000, 0, false, "\xA3 2.6m"},
        {5240000, 0, false, "\xA3 5m"},      {5750000, 0, false, "\xA3 5.75m"}, {800000000, 0, false, "\xA3 800m"},
        {0, 0, false, "Automatic"},          {-5, 1, false, "Automatic"},       {0, 0, true, "Free"},
        {5000000, 4, false, "Free"},         {0, 4, false, "Free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        TPlayerRecord p = sanePlayer();
        set(p.Data, PlayerField::AskingPrice, c.price);
        set(p.Data, PlayerField::TransferStatus, static_cast<std::uint8_t>(c.status));
        set(p.Data, PlayerField::NoContract, c.noContract ? 1 : 0);
        EXPECT_EQ(askingPriceText(p), c.text);
    }
    EXPECT_EQ(transferStatusText(3), "Listed for Loan");
    EXPECT_EQ(transferStatusText(6), "");
}

TEST(PlayerTexts, MoraleAndFormBands) {
    // Bands are four values wide, so 13 / 4 gives band 3. Band 5 is the last and takes in all from
    // 20 up.
    const std::pair<int, int> morale[] = {{0, 0},  {3, 0},  {4, 1},  {7, 1},  {8, 2},  {11, 2}, {12, 3},
                                          {15, 3}, {16, 4}, {19, 4}, {20, 5}, {21, 5}, {255, 5}};
    for (auto [value, band] : morale) EXPECT_EQ(moraleBand(value), band) << value;
    // Values under 50 share band 0, then each ten opens a band up to 90. From 128 the byte acts as
    // a negative number (130 is -126) and lands in band 0, not in the top one.
    const std::pair<int, int> form[] = {{0, 0},  {49, 0}, {50, 1}, {59, 1},  {60, 2},  {69, 2},  {70, 3},
                                        {79, 3}, {80, 4}, {89, 4}, {90, 5},  {100, 5}, {127, 5}, {128, 0},
                                        {130, 0}, {255, 0}};
    for (auto [value, band] : form) EXPECT_EQ(formBand(value), band) << value;
    EXPECT_EQ(moraleText(moraleBand(21)), "Superb");
    EXPECT_EQ(formText(formBand(130)), "Very Low");
    EXPECT_EQ(formText(2), "Average");
    EXPECT_EQ(moraleText(2), "Ok");
}

TEST(PlayerTexts, ChoosingABandStoresItsValueOrTheOriginal) {
    // The pattern's 0xFF in Form would be band 0. Setting 13 and 100 puts the original in morale
    // band 3 and form band 5, which are chosen again below to get the exact values back.
    PlayerData original = patterned();
    set(original, PlayerField::Morale, 13);
    set(original, PlayerField::Form, 100);
    PlayerData current = original;

    // A band other than the original's stores its highest value: 19 for band 4, 3 for band 0.
    chooseMoraleBand(current, original, 4);
    EXPECT_EQ(get(current, PlayerField::Morale), 19);
    chooseMoraleBand(current, original, 3);  // the original's band: its exact value returns
    EXPECT_EQ(get(current, PlayerField::Morale), 13);
    chooseMoraleBand(current, original, 0);
    EXPECT_EQ(get(current, PlayerField::Morale), 3);

    chooseFormBand(current, original, 4);
    // Band 4 gives each of the ten ratings 8, which add up to the 80 stored in Form.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(formRating(current, i), 8);
    EXPECT_EQ(get(current, PlayerField::Form), 80);
    // The bytes between the ratings stay as they are.
    EXPECT_EQ(current[273], original[273]);
    EXPECT_EQ(current[293], original[293]);
    chooseFormBand(current, original, 0);
    EXPECT_EQ(get(current, PlayerField::Form), 40);
    chooseFormBand(current, original, 5);  // the original's band: all 22 bytes come back
    EXPECT_EQ(changedOffsets(original, current), (std::vector<std::size_t>{217}));  // morale still 3
}

TEST(PlayerTexts, ConditionAndInjury) {
    struct Case {
        int fitness, scale, injury1, injury2;
        const char* text;
    };
    // Condition is fitness times scale over 10000, cut down: 80 * 5000 / 10000 = 40, and 99 * 9999
    // / 10000 = 98.99 shows as 98. Injury1 and Injury2 must both be non-zero for Injured; one
    // alone leaves the percentage.
    const Case cases[] = {
        {80, 5000, 0, 0, "40%"}, {100, 10000, 0, 0, "100%"}, {99, 9999, 0, 0, "98%"},
        {80, 5000, 3, 0, "40%"}, {80, 5000, 0, 3, "40%"},    {80, 5000, 3, 4, "Injured"},
    };
    for (const auto& c : cases) {
        TPlayerRecord p = sanePlayer();
        set(p.Data, PlayerField::Fitness, static_cast<std::uint8_t>(c.fitness));
        set(p.Data, PlayerField::FitnessScale, static_cast<std::uint16_t>(c.scale));
        set(p.Data, PlayerField::Injury1, static_cast<std::uint16_t>(c.injury1));
        set(p.Data, PlayerField::Injury2, static_cast<std::uint16_t>(c.injury2));
        EXPECT_EQ(conditionText(p), c.text);
    }
    struct Set {
        int condition, fitness, scale;
    };
    // Below 70 fitness is 100 and the scale carries the value; from 70 up the scale is 10000 and
    // fitness carries it. Either split gives the condition back exactly: 100 * 6900 / 10000 = 69.
    const Set sets[] = {{40, 100, 4000}, {50, 100, 5000}, {69, 100, 6900}, {70, 70, 10000}, {80, 80, 10000},
                        {0, 100, 0},     {100, 100, 10000}};
    for (const auto& s : sets) {
        PlayerData d{};
        setCondition(d, s.condition);
        EXPECT_EQ(get(d, PlayerField::Fitness), s.fitness) << s.condition;
        EXPECT_EQ(get(d, PlayerField::FitnessScale), s.scale) << s.condition;
        EXPECT_EQ(condition(d), s.condition);
    }
    // The pattern has non-zero values in all three injury fields, so fixInjury has something to
    // clear.
    PlayerData d = patterned();
    fixInjury(d);
    EXPECT_FALSE(isInjured(d));
    EXPECT_EQ(condition(d), 100);
    EXPECT_EQ(get(d, PlayerField::Injury3), 0);
}

TEST(PlayerTexts, AverageRating) {
    // Zero appearances must be caught before the division. The two decimals are rounded, not cut:
    // 20 / 3 shows as 6.67.
    EXPECT_EQ(averageRating(TStatLine{.Apps = 0, .RatingTotal = 30}), "--");
    EXPECT_EQ(averageRating(TStatLine{.Apps = 5, .RatingTotal = 6}), "1.20");
    EXPECT_EQ(averageRating(TStatLine{.Apps = 3, .RatingTotal = 20}), "6.67");
    EXPECT_EQ(averageRating(TStatLine{.Apps = 2, .RatingTotal = 20}), "10.00");
}

TEST(PlayerEdits, RatingTotalFollowsAppearances) {
    struct Case {
        int apps, total, expect;
    };
    // A total of 0 becomes 6 for both 4 and 5 appearances, and no appearances forces 0. Otherwise
    // the ceiling is 10 per appearance, so 25 over 2 becomes 20 while 17 over 3 stays.
    const Case cases[] = {{5, 0, 6}, {4, 0, 6}, {0, 30, 0}, {0, 0, 0}, {2, 25, 20}, {3, 17, 17}, {1, 10, 10}};
    for (const auto& c : cases) {
        PlayerData d = patterned();
        const PlayerData before = d;
        set(d, at(PlayerField::RegionalStats, StatField::Apps), static_cast<std::uint8_t>(c.apps));
        set(d, at(PlayerField::RegionalStats, StatField::RatingTotal), static_cast<std::uint16_t>(c.total));
        recomputeRatingTotal(d, PlayerField::RegionalStats);
        EXPECT_EQ(get(d, at(PlayerField::RegionalStats, StatField::RatingTotal)), c.expect) << c.apps << " " << c.total;
        for (std::size_t i : changedOffsets(before, d)) EXPECT_TRUE(i >= 256 && i < 264) << i;
    }
    // Starting from an empty block, 5 appearances get the total 6, and 6 / 5 = 1.20.
    EXPECT_EQ(averageRating(readStatLine([] {
                  PlayerData d{};
                  set(d, at(PlayerField::DomesticStats, StatField::Apps), 5);
                  recomputeRatingTotal(d, PlayerField::DomesticStats);
                  return d;
              }(), PlayerField::DomesticStats)),
              "1.20");
}

TEST(PlayerEdits, AvailabilityNeverChoosesAFreeTransfer) {
    // Each row is chosen, before, result. Status 4 is stepped over in the direction of the move:
    // from 0 or 3 it becomes 5, from 5 it becomes 3. Other choices stand, even when the player was
    // on 4 before.
    const std::array<std::array<int, 3>, 5> cases = {{{4, 3, 5}, {4, 5, 3}, {4, 0, 5}, {2, 3, 2}, {5, 4, 5}}};
    for (const auto& [chosen, before, result] : cases)
        EXPECT_EQ(skipFreeTransfer(static_cast<std::uint8_t>(chosen), static_cast<std::uint8_t>(before)), result)
            << chosen << " from " << before;
    const FieldInfo* caps = findField(playerFields(), "IntCaps");
    ASSERT_NE(caps, nullptr);
    // This limit belongs to display alone: normalisePlayer leaves a stored 5000 in IntCaps as it
    // is.
    EXPECT_EQ(shownValue(*caps, 5000), 1000);
    EXPECT_EQ(shownValue(*caps, 12), 12);
}

TEST(PlayerNames, FormatsAndFullName) {
    const char* expected[] = {"John Doe", "Doe John", "John, Doe", "Doe, John", "J. Doe", "Doe, J.", "John D.",
                              "John Doe", "John Doe"};
    // Runs in parallel with the expected names, so a new format needs an entry in both. Numbers
    // outside 0 to 6, here 7 and -1, fall back to format 0.
    const int formats[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        EXPECT_EQ(formatName("John", "Doe", formats[i]), expected[i]) << formats[i];
        // A missing first name leaves the bare surname without comma or initial, while a missing
        // surname gives an empty text even though a first name is there.
        EXPECT_EQ(formatName("", "Doe", formats[i]), "Doe");
        EXPECT_EQ(formatName("John", "", formats[i]), "");
    }
    EXPECT_EQ(formatName("\xC9mile", "Zola", 4), "\xC9. Zola");  // single-byte text: one byte per letter
    EXPECT_EQ(fullPlayerName("John", "Doe"), "John Doe");
    EXPECT_EQ(fullPlayerName("", "Doe"), "Doe");
}

TEST(PlayerNames, TeamLabelAndLoanText) {
    const TeamNameLookup lookup = [](std::uint16_t team) -> std::optional<std::string> {
        if (team == 7) return "Everton";
        return std::nullopt;
    };
    EXPECT_EQ(teamLabel(lookup, 7), "Everton");
    EXPECT_EQ(teamLabel(lookup, 8), "Unknown");
    EXPECT_EQ(teamLabel(nullptr, 7), "Unknown");
    PlayerData d{};
    set(d, PlayerField::LoanTeam, 7);
    EXPECT_EQ(loanText(d, lookup), "None");  // not on loan
    set(d, PlayerField::OnLoan, 1);
    EXPECT_EQ(loanText(d, lookup), "Everton");
    set(d, PlayerField::LoanTeam, 9);
    // On loan to a team the lookup does not know reads as None, where teamLabel would say Unknown.
    EXPECT_EQ(loanText(d, lookup), "None");
}

TEST(PlayerNormalise, LimitsEachValue) {
    struct Case {
        const char* field;
        std::int64_t stored;
        std::int64_t shown;
    };
    // A negative AskingPrice is kept, as it is shown as Automatic. Potential is unsigned, so 65535
    // counts as too high and drops to 200 instead of passing as -1. FitnessScale has a lower limit
    // of 100 besides the upper one of 10000.
    const Case cases[] = {
        {"TransferStatus", 9, 5},       {"TransferStatus", 4, 4},       {"AskingPrice", 900000000, 800000000},
        {"AskingPrice", -20, -20},      {"AskingPrice", 5000, 5000},    {"Morale", 25, 20},
        {"Morale", 20, 20},             {"Fitness", 150, 100},          {"FitnessScale", 50, 100},
        {"FitnessScale", 20000, 10000}, {"DomesticBans", 9, 8},         {"RegionalBans", 200, 8},
        {"InternationalBans", 8, 8},    {"Happiness", 101, 100},        {"Ability", 201, 200},
        {"Potential", 65535, 200},      {"Reputation", 300, 200},       {"Talent", 199, 199},
        {"IntCaps", 5000, 5000},        {"BirthDay", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << "=" << c.stored);
        TPlayerRecord p = sanePlayer();
        const FieldInfo* f = findField(playerFields(), c.field);
        ASSERT_NE(f, nullptr);
        writeField(p.Data, *f, c.stored);
        normalisePlayer(p, kGame);
        EXPECT_EQ(readField(p.Data, *f), c.shown);
    }
    // Fitness is left as it is while the player is injured.
    TPlayerRecord injured = sanePlayer();
    set(injured.Data, PlayerField::Fitness, 150);
    set(injured.Data, PlayerField::FitnessScale, 50);
    set(injured.Data, PlayerField::Injury1, 2);
    set(injured.Data, PlayerField::Injury2, 2);
    // Both injury fields had to be set: with one alone the player would not count as injured, and
    // both values would be limited to 100.
    normalisePlayer(injured, kGame);
    EXPECT_EQ(get(injured.Data, PlayerField::Fitness), 150);
    EXPECT_EQ(get(injured.Data, PlayerField::FitnessScale), 50);
}

TEST(PlayerNormalise, ContractExpiryWagesAndRatings) {
    struct Case {
        int day, month, year, wages;
        int expectDay, expectMonth, expectYear, expectWages;
    };
    // The expiry year is held between the game year and 135. The year alone is compared, so
    // 15/6/97 stands although the game is already in August. As with birth dates, the day is
    // checked once the year has moved. Wages stay within 1 to 60000.
    const Case cases[] = {
        {30, 6, 100, 1500, 30, 6, 100, 1500},
        {31, 6, 100, 0, 30, 6, 100, 1},
        {15, 6, 90, 65000, 15, 6, 97, 60000},  // before the game year
        {15, 6, 140, 100, 15, 6, 135, 100},    // after 2035
        {29, 2, 140, 100, 28, 2, 135, 100},    // 2035 has no 29 February
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        TPlayerRecord p = sanePlayer();
        set(p.Data, PlayerField::ExpiryDay, static_cast<std::uint8_t>(c.day));
        set(p.Data, PlayerField::ExpiryMonth, static_cast<std::uint8_t>(c.month));
        set(p.Data, PlayerField::ExpiryYear, static_cast<std::uint8_t>(c.year));
        set(p.Data, PlayerField::Wages, static_cast<std::uint16_t>(c.wages));
        normalisePlayer(p, kGame);
        EXPECT_EQ(get(p.Data, PlayerField::ExpiryDay), c.expectDay);
        EXPECT_EQ(get(p.Data, PlayerField::ExpiryMonth), c.expectMonth);
        EXPECT_EQ(get(p.Data, PlayerField::ExpiryYear), c.expectYear);
        EXPECT_EQ(get(p.Data, PlayerField::Wages), c.expectWages);
    }
    struct Stat {
        int apps, total, expect;
    };
    // The ceiling is 10 per appearance, so 50 allow 500. With no appearances the total 25 is kept
    // here, whereas recomputeRatingTotal would set it to 0.
    const Stat stats[] = {{2, 25, 20}, {2, 21, 20}, {2, 20, 20}, {0, 25, 25}, {50, 501, 500}, {3, 7, 7}};
    for (const auto& s : stats) {
        TPlayerRecord p = sanePlayer();
        for (std::size_t base : {PlayerField::DomesticStats, PlayerField::InternationalStats}) {
            set(p.Data, at(base, StatField::Apps), static_cast<std::uint8_t>(s.apps));
            set(p.Data, at(base, StatField::RatingTotal), static_cast<std::uint16_t>(s.total));
        }
        normalisePlayer(p, kGame);
        EXPECT_EQ(get(p.Data, at(PlayerField::DomesticStats, StatField::RatingTotal)), s.expect) << s.apps << " " << s.total;
        EXPECT_EQ(get(p.Data, at(PlayerField::InternationalStats, StatField::RatingTotal)), s.expect);
    }
}

TEST(PlayerNormalise, TouchesOnlyLimitedFields) {
    // A patterned block breaks many limits; every byte that changes must
    // belong to a field that normalising names.
    TPlayerRecord p;
    // The pattern leaves 79 in NoContract, which would bring on an offer that rewrites contract
    // bytes outside the list below. Clearing it keeps this test to the limits.
    p.Data = patterned();
    set(p.Data, PlayerField::NoContract, 0);
    const PlayerData before = p.Data;
    normalisePlayer(p, kGame);
    // 64, 65 and 71 to 73 are the wages and expiry date of the current contract; 250, 259 and 267
    // begin the rating totals of three stat lines. The check runs one way: a listed byte may also
    // stay unchanged.
    const std::set<std::size_t> limited = {19,  20,  21,  22,  26,  27,  28,  29,  30,  31,  34,  35,  64,  65,
                                           71,  72,  73,  110, 111, 112, 113, 118, 177, 178, 179, 190, 199, 208,
                                           217, 250, 251, 259, 260, 267, 268};
    for (std::size_t i : changedOffsets(before, p.Data)) EXPECT_TRUE(limited.count(i)) << "byte " << i;
}

TEST(PlayerContract, OfferNewContract) {
    struct Case {
        int expiryDay, expiryMonth, wages;
        int shownDay, shownMonth, shownWages;
    };
    const Case cases[] = {
        {31, 2, 1500, 31, 7, 1500},   // month raised to July
        {31, 11, 0, 30, 9, 1},        // month capped at September, then the day to its length
        {0, 8, 65000, 1, 8, 60000},
        {15, 8, 700, 15, 8, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expiryDay << "/" << c.expiryMonth);
        TPlayerRecord p = sanePlayer();
        TContract stored = readContract(p.Data, PlayerField::Contract);
        stored.NoContract = 1;
        stored.ExpiryDay = static_cast<std::uint8_t>(c.expiryDay);
        stored.ExpiryMonth = static_cast<std::uint8_t>(c.expiryMonth);
        stored.ExpiryYear = 90;
        stored.Wages = static_cast<std::uint16_t>(c.wages);
        stored.ContractWord2 = 0x1234;
        stored.Bonuses = {1, 0, 1, 0, 0};
        writeContract(p.Data, PlayerField::Contract, stored);
        const TPlayerRecord original = p;

        // With NoContract set, an offer is built: it starts on the game day, ends five years later
        // (97 + 5 = 102), clears ContractWord2 and sets the status to 256. Bonuses carry over, and
        // so do wages within their limits.
        normalisePlayer(p, kGame);
        const TContract shown = readContract(p.Data, PlayerField::Contract);
        EXPECT_EQ(shown.NoContract, 0);
        EXPECT_EQ(shown.StartDay, 3);
        EXPECT_EQ(shown.StartMonth, 8);
        EXPECT_EQ(shown.StartYear, 97);
        EXPECT_EQ(shown.ExpiryDay, c.shownDay);
        EXPECT_EQ(shown.ExpiryMonth, c.shownMonth);
        EXPECT_EQ(shown.ExpiryYear, 102);
        EXPECT_EQ(shown.Wages, c.shownWages);
        EXPECT_EQ(shown.ContractWord2, 0);
        EXPECT_EQ(shown.ContractStatus, 256);
        EXPECT_EQ(shown.Bonuses, stored.Bonuses);
        // The previous contract is the offer as first set, with status 0.
        TContract previous = readContract(p.Data, PlayerField::PreviousContract);
        EXPECT_EQ(previous.ContractStatus, 0);
        previous.ContractStatus = 256;
        TContract offered = shown;
        // The previous contract is taken before the day is fitted to its month. For 31/11 it holds
        // 31/9 while the shown contract goes on to 30/9, so the day is put back here before the
        // two are compared.
        offered.ExpiryDay = static_cast<std::uint8_t>(limitTo(c.expiryDay, 1, 31));
        EXPECT_EQ(previous, offered);
        // The stored record is unchanged: only the shown copy holds the offer.
        EXPECT_EQ(get(original.Data, PlayerField::NoContract), 1);
    }
    // With a contract, the offer changes nothing.
    TPlayerRecord p = sanePlayer();
    const TPlayerRecord before = p;
    EXPECT_FALSE(offerContract(p, kGame));
    EXPECT_EQ(p, before);
    // A player under contract is not open to an offer unless the transfer status is 4, which
    // enables it despite the contract.
    EXPECT_FALSE(offerContractEnabled(p.Data));
    set(p.Data, PlayerField::TransferStatus, 4);
    EXPECT_TRUE(offerContractEnabled(p.Data));
    EXPECT_EQ(wagesText(before.Data), "\xA3 1,500");
}

}  // namespace
}  // namespace velmora
