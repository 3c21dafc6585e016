/*
 * Presses editor cells against a prepared session and checks what each press reports, which
 * changed flag it raises and which record bytes it touches. The Editing fixture fills a current
 * and an original player and team that differ in a few chosen fields, so a restore can be told
 * from a step. Tables of cases then arrange the session, send a gesture and compare the outcome.
 * Each row that touches a session builds its own fixture, so rows do not depend on their order.
 * The later tests cover blocks and whole records that can be brought back from the originals but
 * not stepped.
 */
#include "model/value_cell.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "block_diff.hpp"
#include "gesture_shorthand.hpp"

namespace velmora {
namespace {

using namespace testing_gestures;
using testing_blocks::changedOffsets;

// 3 August 1997: birth years 1950..1980 are offered.
constexpr GameDay kGame{.Day = 3, .Month = 8, .Year = 97};
// Byte offset into the player data, used raw because the fixture and the expectations index Data
// directly. The skills block restored further down starts at the same byte.
constexpr std::size_t kAggression = 214;
// Finance item of the wages. It is stored as a positive cost, but its cell shows it negative:
// 999,000 stored reads as -999,000.
constexpr std::size_t kWagesItem = 6;

// Writes the three fields as given, with no check of the date, so the caller must pass a real one.
// Years are stored as years since 1900: 61 stands for 1961.
void setDate(PlayerData& d, const DateFields& date, std::uint8_t day, std::uint8_t month, std::uint8_t year) {
    writeField(d, date.Day, day);
    writeField(d, date.Month, month);
    writeField(d, date.Year, year);
}

// Sets the form byte together with every rating of its history, because a press on the form cell
// writes both and the cases need a known state of each.
void setForm(PlayerData& d, std::uint8_t form, std::uint8_t rating) {
    set(d, PlayerField::Form, form);
    for (std::size_t i = 0; i < PlayerField::FormHistoryCount; ++i) setFormRating(d, i, rating);
}

// A session with a player and a team shown, the originals a little
// different, nothing changed yet and the player page in front.
struct Editing {
    // Must stay above the session: members are built in the order of declaration, and the session
    // is constructed from the settings.
    TSettings settings;
    Session s{settings, "."};

    Editing() {
        // The session's date must equal kGame, since the test of the whole restore normalises its
        // expected player with kGame and compares it with what the session produced.
        s.GameDate.Day = kGame.Day;
        s.GameDate.Month = kGame.Month;
        s.GameDate.Year = kGame.Year;

        PlayerData& p = s.CurrentPlayer.Data;
        // Filler that gives neighbouring bytes different values (3, 10, 17 and so on), so that a
        // write at the wrong offset shows. It has to come first, because the named fields below
        // overwrite parts of it.
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
        setDate(p, birthDateFields(), 12, 5, 72);
        setDate(p, expiryDateFields(), 30, 6, 100);
        set(p, PlayerField::NoContract, 0);
        set(p, PlayerField::Wages, 1500);
        set(p, PlayerField::TransferStatus, 1);
        set(p, PlayerField::AskingPrice, 95000);
        set(p, PlayerField::Morale, 13);
        // Form 100 lies in band 5, which is therefore the band read in the form cases: one step
        // down gives band 4.
        setForm(p, 100, 9);
        set(p, PlayerField::Injury1, 0);
        p[kAggression] = 19;
        // Copied once the current player is complete, so that just three fields differ afterwards:
        // aggression 19 against 7, birth year 72 against 75 and asking price 95,000 against
        // 12,345. The restore cases count on the second figure of each pair.
        s.OriginalPlayer = s.CurrentPlayer;
        s.OriginalPlayer.Data[kAggression] = 7;
        writeField(s.OriginalPlayer.Data, birthDateFields().Year, 75);
        set(s.OriginalPlayer.Data, PlayerField::AskingPrice, 12345);

        // Item 0 adds to the balance and the wages take away from it, so the balance shown starts
        // at 1,000,000 + 500,000 - 300,000 = 1,200,000.
        TeamData& t = s.CurrentTeam.Data;
        set(t, TeamField::Standard, 100);
        set(t, TeamField::BalanceBase, 1000000);
        set(t, financeItem(FinanceColumn::ThisMonth, 0), 500000);
        set(t, financeItem(FinanceColumn::ThisMonth, kWagesItem), 300000);
        // The month's figures stay equal in both teams; only the standard and the balance base are
        // made to differ below.
        s.OriginalTeam = s.CurrentTeam;
        set(s.OriginalTeam.Data, TeamField::Standard, 50);
        set(s.OriginalTeam.Data, TeamField::BalanceBase, 800000);
    }
};

PlayerData& player(Session& s) { return s.CurrentPlayer.Data; }

// Arrangers of the current player's condition and domestic statistics line;
// the line's other figures are those of the fixture.
template <int Fitness, int Scale>
void setFitness(Session& s) {
    set(s.CurrentPlayer.Data, PlayerField::Fitness, static_cast<std::uint8_t>(Fitness));
    set(s.CurrentPlayer.Data, PlayerField::FitnessScale, static_cast<std::uint16_t>(Scale));
}

// The figures are template arguments because the case tables hold plain function pointers, which
// cannot carry values. setDomestic<4, 0> is thus a function of its own that fits the arrange
// column; the same goes for setFitness.
template <int Apps, int Total>
void setDomestic(Session& s) {
    set(s.CurrentPlayer.Data, at(PlayerField::DomesticStats, StatField::Apps), static_cast<std::uint8_t>(Apps));
    set(s.CurrentPlayer.Data, at(PlayerField::DomesticStats, StatField::RatingTotal), static_cast<std::uint16_t>(Total));
}

TeamData& team(Session& s) { return s.CurrentTeam.Data; }

// Binds a cell straight to the aggression byte with the limits 0 to 20. A stored 25 is therefore
// out of range: it reads 20, while the byte stays as it is.
ValueCell skillCell() {
    return integerCell(CellRecord::Player, editableField("Aggression", FieldAt<std::uint8_t>{kAggression}, 0, 20),
                       kMask74, TextRule::Clamped);
}

// Relies on the team fields holding an entry named exactly "Standard", because the result of the
// search is dereferenced at once.
ValueCell standardCell() {
    return integerCell(CellRecord::Team, *findField(teamFields(), "Standard"), kMask78);
}

// Finds the row by its item and not by its place, so the order of the finance rows does not matter
// here.
ValueCell wagesBillCell() {
    for (const FinanceRow& row : financeRows())
        if (row.Item == kWagesItem) return financeCell(row);
    return {};
}

// Sends one press per row and checks four things: the report returned, the changed flags, the
// bytes of the cell's own record and the other record, which must stay whole.
TEST(ValueCells, PressesByVariant) {
    struct Case {
        const char* what;
        ValueCell cell;
        void (*arrange)(Session&);  // changes to the shown records; none: as they are
        Gesture gesture;
        std::optional<std::string> typed;  // the entry box's answer; none: cancelled
        GestureCase expectCase;
        // The value in the cell's own terms, which need not be the stored byte: 1961 for a year
        // byte of 61, band 4 for a morale byte of 19. It is not cut to the limits either, as a
        // skill stored as 25 reports 25 under the caption "20".
        std::int64_t expectValue;
        const char* expectCaption;
        // Marking is separate from changing. A typed text that is no number, or a step at the
        // upper limit, marks the record although no byte moves.
        bool marked;
        std::size_t first, last;           // the bytes of the cell's record that may change; none when first > last
        void (*check)(const Session&);     // further expectations
    };
    const ValueCell skill = skillCell();
    const ValueCell day = dayCell(birthDateFields(), kMask78);
    const ValueCell month = monthCell(birthDateFields());
    const ValueCell year = yearCell(birthDateFields(), birthYearRange(kGame), kMask78);
    const ValueCell money = askingPriceCell();
    const ValueCell morale = levelCell(LevelKind::Morale);
    const ValueCell form = levelCell(LevelKind::Form);
    const ValueCell availability = levelCell(LevelKind::Availability);
    // DefaultPage 1 puts the team page in front, which decides the flag that a press raises. These
    // helpers capture nothing, so they convert to the plain function pointer of the arrange
    // column.
    const auto onTeamPage = [](Session& s) { s.Settings.DefaultPage = 1; };
    // Lies between the grid points 10,000 and 15,000, so one press in either direction shows
    // whether a step lands on the grid or merely adds 5,000.
    const auto price12345 = [](Session& s) { set(player(s), PlayerField::AskingPrice, 12345); };
    // Status 4 is the free transfer. It makes the price and the availability cells inert, and
    // steps of the availability jump over it.
    const auto freeTransfer = [](Session& s) { set(player(s), PlayerField::TransferStatus, 4); };
    // The injury fields are what make the condition cell inert here; a fit player with the same
    // fitness of 70 could still be stepped.
    const auto injured = [](Session& s) {
        setFitness<70, 10000>(s);
        set(player(s), PlayerField::Injury1, 5);
        set(player(s), PlayerField::Injury2, 3);
    };
    // Both cells work on the same statistics line. A press on one can change what the other shows,
    // so several rows press one cell and check the caption of the other.
    const ValueCell apps = appsCell(PlayerField::DomesticStats);
    const ValueCell rating = ratingCell(PlayerField::DomesticStats);

    // kUp is a press on the right half of a cell and steps up, kDown one on the left half and
    // steps down. With mask 78 Ctrl makes the step ten times as large, as day 12 to 2 and standard
    // 100 to 110 show. The birth day, month and year are the bytes 20, 21 and 22, so a month or
    // year case must allow byte 20 as well: the day is cut to the length of the new month. The
    // pair 1, 0 allows no byte at all.
    const Case cases[] = {
        {"skill: Ctrl+click on the right half, no multiplier in mask 74", skill, nullptr, {L | C, kUp}, {},
         GestureCase::Step, 20, "20", true, kAggression, kAggression, nullptr},
        {"skill: a right press changes and marks nothing", skill, nullptr, {R, kUp}, {}, GestureCase::Popup, 19, "19",
         false, 1, 0, nullptr},
        {"skill stored as 25 does not move and reads 20", skill, [](Session& s) { player(s)[kAggression] = 25; },
         {L, kUp}, {}, GestureCase::Step, 25, "20", true, 1, 0, nullptr},
        {"skill: typed text that is no number still marks the player", skill, nullptr, {A | D, kDown}, "abc",
         GestureCase::TypedEntry, 19, "19", true, 1, 0, nullptr},
        {"skill: Alt+Ctrl+click restores the value read", skill, nullptr, {L | A | C, kDown}, {},
         GestureCase::Restore, 7, "7", true, kAggression, kAggression, nullptr},
        {"day: 28 February 1961 stepped up stays within February", day,
         [](Session& s) { setDate(player(s), birthDateFields(), 28, 2, 61); }, {L, kUp}, {}, GestureCase::Step, 28,
         "28", true, 20, 22, nullptr},
        {"day: Ctrl+click on the left half", day, nullptr, {L | C, kDown}, {}, GestureCase::Step, 2, "2", true, 20, 20,
         nullptr},
        {"month: 31 March 1961 down to February leaves the 28th", month,
         [](Session& s) { setDate(player(s), birthDateFields(), 31, 3, 61); }, {L, kDown}, {}, GestureCase::Step, 2,
         "February", true, 20, 21,
         [](const Session& s) { EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::BirthDay), 28); }},
        {"month: 31 March 1960 down to February leaves the 29th", month,
         [](Session& s) { setDate(player(s), birthDateFields(), 31, 3, 60); }, {L, kDown}, {}, GestureCase::Step, 2,
         "February", true, 20, 21,
         [](const Session& s) { EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::BirthDay), 29); }},
        {"contract month: 31 August up to September leaves the 30th", monthCell(expiryDateFields()),
         [](Session& s) { setDate(player(s), expiryDateFields(), 31, 8, 100); }, {L, kUp}, {}, GestureCase::Step, 9,
         "September", true, 71, 72,
         [](const Session& s) { EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::ExpiryDay), 30); }},
        {"year: 29 February 1960 up to 1961 leaves the 28th", year,
         [](Session& s) { setDate(player(s), birthDateFields(), 29, 2, 60); }, {L, kUp}, {}, GestureCase::Step, 1961,
         "1961", true, 20, 22,
         [](const Session& s) {
             // The year step writes two fields: the year byte goes from 60 to 61, and the day from
             // 29 to 28, since February 1961 has no 29th.
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::BirthYear), 61);
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::BirthDay), 28);
         }},
        {"year: restore brings back the year read", year, nullptr, {L | A | C, kDown}, {}, GestureCase::Restore, 1975,
         "1975", true, 22, 22, nullptr},
        {"year: 1980 is the latest birth year in 1997", year,
         [](Session& s) { set(player(s), PlayerField::BirthYear, 80); }, {L | C, kUp}, {}, GestureCase::Step, 1980,
         "1980", true, 1, 0, nullptr},
        {"price 95,000 up by 5,000", money, nullptr, {L, kUp}, {}, GestureCase::Step, 100000, "\xA3 100k", true, 110,
         113, nullptr},
        {"price 12,345 down lands on the grid", money, price12345, {L, kDown}, {}, GestureCase::Step, 10000,
         "\xA3 10k", true, 110, 113, nullptr},
        {"price 12,345 up lands on the grid", money, price12345, {L, kUp}, {}, GestureCase::Step, 15000, "\xA3 15k",
         true, 110, 113, nullptr},
        {"price: Ctrl and Shift do not multiply", money, nullptr, {L | C | S, kUp}, {}, GestureCase::Step, 100000,
         "\xA3 100k", true, 110, 113, nullptr},
        {"price typed as 7,600 reads 8k and stores 7,000", money, nullptr, {A | D, kDown}, "7600",
         GestureCase::TypedEntry, 7000, "\xA3 8k", true, 110, 113, nullptr},
        {"price: restore puts the price read on the grid", money, nullptr, {L | A | C, kDown}, {},
         GestureCase::Restore, 10000, "\xA3 10k", true, 110, 113, nullptr},
        {"price 1,000 down becomes Automatic", money, [](Session& s) { set(player(s), PlayerField::AskingPrice, 1000); },
         {L, kDown}, {}, GestureCase::Step, 0, "Automatic", true, 110, 113, nullptr},
        {"price: a middle press does nothing at all", money, price12345, {M, kUp}, {}, GestureCase::Ignored, 12345,
         "\xA3 10k", false, 1, 0, nullptr},
        {"price: a right double click keeps the price off the grid", money, price12345, {R | D, kUp}, {},
         GestureCase::Popup, 12345, "\xA3 10k", false, 1, 0, nullptr},
        {"price on a free transfer is inert", money, freeTransfer, {L, kUp}, {}, GestureCase::Inert, 95000, "Free",
         false, 1, 0, nullptr},
        {"morale 13 up stores the band's top", morale, nullptr, {L, kUp}, {}, GestureCase::Step, 4, "Very Good", true,
         217, 217, [](const Session& s) { EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::Morale), 19); }},
        {"morale back in the band read brings back the byte read", morale,
         [](Session& s) { set(player(s), PlayerField::Morale, 19); }, {L, kDown}, {}, GestureCase::Step, 3, "Good",
         true, 217, 217, [](const Session& s) { EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::Morale), 13); }},
        {"form 100 down sets every rating to 8", form, nullptr, {L, kDown}, {}, GestureCase::Step, 4, "Very Good",
         true, 272, 293,
         [](const Session& s) {
             // The band "Very Good" is stored as form 80, and each past rating becomes a tenth of
             // that, 8. The press has to write both, or the history would contradict the form.
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::Form), 80);
             for (std::size_t i = 0; i < PlayerField::FormHistoryCount; ++i)
                 EXPECT_EQ(formRating(s.CurrentPlayer.Data, i), 8);
         }},
        {"form: a press that keeps a band other than the one read still sets it", form,
         [](Session& s) { setForm(player(s), 75, 3); }, {M, kUp}, {}, GestureCase::Other, 3, "Good", true, 272, 293,
         [](const Session& s) {
             // The arranged form of 75 is in band 3, while the original's 100 is in band 5.
             // Although this press does not step, it writes band 3 in full: 70 as the form and 7
             // as the ratings, in place of 75 and 3.
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::Form), 70);
             EXPECT_EQ(formRating(s.CurrentPlayer.Data, 9), 7);
         }},
        {"availability 3 up skips the free transfer", availability,
         [](Session& s) { set(player(s), PlayerField::TransferStatus, 3); }, {L, kUp}, {}, GestureCase::Step, 5,
         "Unavailable", true, 118, 118, nullptr},
        {"availability 5 down skips the free transfer", availability,
         [](Session& s) { set(player(s), PlayerField::TransferStatus, 5); }, {L, kDown}, {}, GestureCase::Step, 3,
         "Listed for Loan", true, 118, 118, nullptr},
        {"availability on a free transfer is inert to a right press too", availability, freeTransfer, {R, kUp}, {},
         GestureCase::Inert, 4, "On a Free Transfer", false, 1, 0,
         [](const Session& s) { EXPECT_EQ(restingCursor(s, levelCell(LevelKind::Availability)), CellCursor::CRNOCHANGE); }},
        {"condition 60 typed down to 50: Fitness 100 and FitnessScale 5,000", conditionCell(), setFitness<100, 6000>,
         {A | D, kDown}, "50", GestureCase::TypedEntry, 50, "50%", true, 177, 179,
         [](const Session& s) {
             // The condition shown is Fitness times FitnessScale over 10,000: 100 x 6,000 / 10,000
             // = 60. Typing 50 leaves Fitness at 100 and lowers the scale to 5,000.
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::Fitness), 100);
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::FitnessScale), 5000);
         }},
        {"condition 79 up to 80: Fitness 80 and FitnessScale 10,000", conditionCell(), setFitness<79, 10000>, {L, kUp},
         {}, GestureCase::Step, 80, "80%", true, 177, 179,
         [](const Session& s) {
             // Here the scale already stands at 10,000, so it is Fitness that rises, from 79 to
             // 80, and the scale keeps its value.
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::Fitness), 80);
             EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::FitnessScale), 10000);
         }},
        {"condition restore brings back the injury read", conditionCell(),
         [](Session& s) {
             // The current player is fit, with Injury1 cleared by the fixture, while the original
             // is hurt. The restore must therefore carry the injury fields over too; with fitness
             // alone the caption would read 70% and not "Injured".
             setFitness<100, 10000>(s);
             set(s.OriginalPlayer.Data, PlayerField::Fitness, 70);
             set(s.OriginalPlayer.Data, PlayerField::FitnessScale, 10000);
             set(s.OriginalPlayer.Data, PlayerField::Injury1, 30);
             set(s.OriginalPlayer.Data, PlayerField::Injury2, 12);
         },
         {L | A | C, kUp}, {}, GestureCase::Restore, 70, "Injured", true, 177,
         184, [](const Session& s) { EXPECT_TRUE(isInjured(s.CurrentPlayer.Data)); }},
        {"condition of an injured player is inert", conditionCell(), injured, {L, kUp}, {}, GestureCase::Inert, 70,
         "Injured", false, 1, 0,
         [](const Session& s) { EXPECT_EQ(restingCursor(s, conditionCell()), CellCursor::CRNOCHANGE); }},
        {"apps 4 up to 5 with no rating total: the total becomes 6", apps, setDomestic<4, 0>, {L, kUp}, {},
         GestureCase::Step, 5, "5", true, 247, 251,
         [](const Session& s) { EXPECT_EQ(cellCaption(s, ratingCell(PlayerField::DomesticStats)), "1.20"); }},
        {"apps down to 0 clears the total", apps, setDomestic<1, 8>, {L, kDown}, {}, GestureCase::Step, 0, "0", true, 247,
         251, [](const Session& s) { EXPECT_EQ(cellCaption(s, ratingCell(PlayerField::DomesticStats)), "--"); }},
        {"apps 60 read shows 50 and steps from 60", apps, setDomestic<60, 120>, {L, kUp}, {}, GestureCase::Step, 60,
         "50", true, 247, 251, nullptr},
        {"apps restore brings back the total read", apps,
         [](Session& s) {
             // The current line averages 100 / 10 = 10 and the original 30 / 4 = 7.50, so the
             // caption checked below proves that the apps and the total came back together.
             setDomestic<10, 100>(s);
             // The first figure of the line is the apps and the fourth the rating total.
             writeStatLine(s.OriginalPlayer.Data, PlayerField::DomesticStats, TStatLine{4, 0, 0, 30, 0, 0, 0});
         },
         {L | A | C, kUp}, {}, GestureCase::Restore, 4, "4", true, 247, 251,
         [](const Session& s) { EXPECT_EQ(cellCaption(s, ratingCell(PlayerField::DomesticStats)), "7.50"); }},
        {"rating without appearances is inert", rating, setDomestic<0, 0>, {L, kUp}, {}, GestureCase::Inert, 0, "--",
         false, 1, 0,
         [](const Session& s) {
             // With no appearances there is nothing to divide the total by, so the caption is
             // "--", and the resting cursor shows that the cell is locked before it is pressed.
             EXPECT_EQ(restingCursor(s, ratingCell(PlayerField::DomesticStats)), CellCursor::CRNOCHANGE);
         }},
        {"rating stops at 10 a game", rating, setDomestic<3, 25>, {L | C, kUp}, {}, GestureCase::Step, 30, "10.00", true,
         250, 251, nullptr},
        {"rating restore brings back the apps and total read", rating,
         [](Session& s) {
             // The value of the rating cell is the rating total and its caption the average.
             // Bringing back the total of 21 alone would give 21 / 5 = 4.20, so the restore takes
             // the 3 apps as well and reads 7.00.
             setDomestic<5, 40>(s);
             writeStatLine(s.OriginalPlayer.Data, PlayerField::DomesticStats, TStatLine{3, 0, 0, 21, 0, 0, 0});
         },
         {L | A | C, kDown}, {}, GestureCase::Restore, 21, "7.00", true, 247, 251,
         [](const Session& s) { EXPECT_EQ(get(s.CurrentPlayer.Data, at(PlayerField::DomesticStats, StatField::Apps)), 3); }},
        {"team standard on the team page marks the team", standardCell(), onTeamPage, {L | C, kUp}, {},
         GestureCase::Step, 110, "110", true, 56, 56, nullptr},
        {"team standard pressed while the player page is in front marks the player", standardCell(), nullptr,
         {L, kDown}, {}, GestureCase::Step, 99, "99", true, 56, 56, nullptr},
        {"wage bill of 1,000,000: Ctrl+Shift on the right half", wagesBillCell(),
         [](Session& s) {
             // The wage bill belongs to the team, so the team page is put in front to have the
             // press mark the team.
             s.Settings.DefaultPage = 1;
             set(team(s), financeItem(FinanceColumn::ThisMonth, kWagesItem), 1000000);
         },
         {L | C | S, kUp}, {}, GestureCase::Step, -999000, "\xA3 -999,000", true, 474, 477,
         [](const Session& s) {
             // Ctrl+Shift steps by 1,000. The value shown rises from -1,000,000 to -999,000, which
             // means that the stored cost falls.
             EXPECT_EQ(get(s.CurrentTeam.Data, financeItem(FinanceColumn::ThisMonth, kWagesItem)), 999000);
         }},
        {"balance typed: the base moves, the month's figures stay", balanceCell(), onTeamPage, {A | D, kDown},
         "5000000", GestureCase::TypedEntry, 5000000, "\xA3 5,000,000", true, 83, 86,
         [](const Session& s) { EXPECT_EQ(get(s.CurrentTeam.Data, TeamField::BalanceBase), 4800000); }},
        {"balance restore: the base read under this month's figures", balanceCell(),
         [](Session& s) {
             // Only the balance base is restored. The month's figures stay as they are now, so the
             // result is 800,000 + 600,000 - 300,000 = 1,100,000, a balance that neither record
             // held before.
             s.Settings.DefaultPage = 1;
             set(team(s), financeItem(FinanceColumn::ThisMonth, 0), 600000);
         },
         {L | A | C, kDown}, {}, GestureCase::Restore, 1100000, "\xA3 1,100,000", true, 83, 86,
         [](const Session& s) { EXPECT_EQ(get(s.CurrentTeam.Data, TeamField::BalanceBase), 800000); }},
    };

    // The order within a round matters: arrange first, then take the snapshots, then press.
    // Snapshots taken earlier would count the arrangement as a change made by the press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        Session& s = e.s;
        if (c.arrange) c.arrange(s);
        const TPlayerRecord playerBefore = s.CurrentPlayer;
        const TTeamRecord teamBefore = s.CurrentTeam;
        const auto answer = c.typed;
        // Stands in for the entry box: it returns the row's text, or the default text of the
        // request when the row has none.
        const EntryBox box = [answer](const EntryRequest& r) { return answer.value_or(r.DefaultText); };

        const CellPress press = pressCell(s, c.cell, c.gesture, box);

        EXPECT_EQ(press.Case, c.expectCase);
        EXPECT_EQ(press.Value, c.expectValue);
        EXPECT_EQ(press.Caption, c.expectCaption);
        EXPECT_EQ(press.Marked, c.marked);
        // The flag follows the page in front and not the record of the cell. That is why a press
        // on the team standard with the player page in front is expected to mark the player.
        const bool teamPage = s.Settings.DefaultPage == 1;
        EXPECT_EQ(s.PlayerChanged, c.marked && !teamPage);
        EXPECT_EQ(s.TeamChanged, c.marked && teamPage);
        // A popup press reports the menu that belongs to the cell's mask. An inert cell reports
        // the inert popup whichever button was pressed, and the other cases report none.
        if (c.expectCase == GestureCase::Popup) EXPECT_EQ(press.Popup, popupItems(c.cell.Mask));
        else if (c.expectCase == GestureCase::Inert) EXPECT_EQ(press.Popup, kInertPopup);
        else EXPECT_FALSE(press.Popup);

        const bool onPlayer = c.cell.Record == CellRecord::Player;
        const auto changed = onPlayer ? changedOffsets(playerBefore.Data, s.CurrentPlayer.Data)
                                      : changedOffsets(teamBefore.Data, s.CurrentTeam.Data);
        // The range is a limit and not a demand: bytes inside it may stay as they were. For the
        // pair 1, 0 no offset passes both tests, so a single changed byte fails the row.
        for (std::size_t offset : changed) EXPECT_TRUE(offset >= c.first && offset <= c.last) << "byte " << offset;
        // The record that the cell does not belong to is compared whole.
        EXPECT_TRUE(onPlayer ? s.CurrentTeam == teamBefore : s.CurrentPlayer == playerBefore);
        if (c.check) c.check(s);
    }
}

// Covers a sequence kept in the session between presses: a typed 0 arms it, the next accepted
// value becomes Injury1 and the one after that Injury2. Until the last entry the player counts as
// fit.
TEST(ValueCells, ThreeTypedConditionsMakeAnInjury) {
    // Each step is a typed entry ("0", "30" …), "+" a plain click on the
    // right half, "shown" the player shown afresh (the whole record restored).
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::uint16_t injury1, injury2;  // both 0: not injured
    };
    const Case cases[] = {
        {"0, 30, 12", {"0", "30", "12"}, 30, 12},
        {"a first value above 75 is passed over", {"0", "80", "30", "12"}, 30, 12},
        {"clicks between the entries do not disarm", {"0", "+", "30", "+", "12"}, 30, 12},
        {"not armed without the 0 first", {"30", "12", "5"}, 0, 0},
        {"showing the player afresh disarms", {"0", "shown", "30", "12"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        // Starts from full condition. The fixture clears Injury1 only, so Injury2 still holds
        // filler and is set to 0 below; otherwise the cases without an injury could not expect 0
        // for it.
        setFitness<100, 10000>(e.s);
        set(e.s.CurrentPlayer.Data, PlayerField::Injury2, 0);
        // The original was copied before these changes and still holds filler in the fitness
        // fields. Copying again makes the "shown" step bring back the same fit player.
        e.s.OriginalPlayer = e.s.CurrentPlayer;
        for (const std::string& step : c.steps) {
            if (step == "shown") restoreWholePlayer(e.s);
            else if (step == "+") pressCell(e.s, conditionCell(), {L, kUp});
            else pressCell(e.s, conditionCell(), {A | D, kUp}, [&step](const EntryRequest&) { return step; });
        }
        const PlayerData& d = e.s.CurrentPlayer.Data;
        EXPECT_EQ(get(d, PlayerField::Injury1), c.injury1);
        EXPECT_EQ(get(d, PlayerField::Injury2), c.injury2);
        // Once the third value is in, the fitness is set to 70 at full scale and the cell turns
        // inert.
        if (c.injury1 != 0) {
            EXPECT_EQ(cellCaption(e.s, conditionCell()), "Injured");
            EXPECT_EQ(get(d, PlayerField::Fitness), 70);
            EXPECT_EQ(get(d, PlayerField::FitnessScale), 10000);
            // The sequence is back in its empty state, so the values used up here cannot count
            // towards another injury.
            EXPECT_EQ(e.s.Injury, Session::InjuryEntry{});
            EXPECT_TRUE(cellInert(e.s, conditionCell()));
        }
    }
}

// Sends several presses to one session, so that each step starts from the result of the one
// before. This shows what single presses cannot: whether a walk up and down returns to where it
// began.
TEST(ValueCells, StepWalks) {
    struct Case {
        const char* what;
        ValueCell cell;
        void (*arrange)(Session&);
        std::vector<CellHalf> presses;    // plain left presses
        std::vector<std::int64_t> field;  // the bound field after each
    };
    // Prices below 100,000 move by 5,000 and from there upwards by 10,000, yet one step down from
    // 100,000 gives 95,000. From 900 a step up gives 1,000, the next step down gives 0, and 0
    // stays 0. Morale passes 13 twice on its way, because coming back into the band read restores
    // that very byte.
    const Case cases[] = {
        {"asking price across the band edge at 100,000", askingPriceCell(), nullptr,
         {kUp, kUp, kDown, kDown}, {100000, 110000, 100000, 95000}},
        {"asking price from 900 up and down", askingPriceCell(),
         [](Session& s) { set(player(s), PlayerField::AskingPrice, 900); }, {kUp, kDown, kDown}, {1000, 0, 0}},
        {"morale returns to the byte read", levelCell(LevelKind::Morale), nullptr, {kUp, kDown, kDown, kUp},
         {19, 13, 11, 13}},
        {"availability never stops on the free transfer", levelCell(LevelKind::Availability),
         [](Session& s) { set(player(s), PlayerField::TransferStatus, 2); }, {kUp, kUp, kDown, kDown},
         {3, 5, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        if (c.arrange) c.arrange(e.s);
        // The field list is read with the same index, so it needs an entry for every press.
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            pressCell(e.s, c.cell, {L, c.presses[i]});
            // Reads the stored field and not the value reported, which for morale would be a band
            // number.
            EXPECT_EQ(readField(e.s.CurrentPlayer.Data, c.cell.Field), c.field[i]) << "after press " << i + 1;
        }
    }
}

// Page 0 marks the player, page 1 the team and page 2 neither. The flag of the other record is
// left alone.
TEST(ValueCells, MarkChangedFollowsTheEditorInFront) {
    struct Case {
        std::int32_t defaultPage;
        bool playerBefore, teamBefore;
        // The result is true only when the flag goes from clear to set, so marking a record that
        // is already marked returns false.
        bool newlySet, playerAfter, teamAfter;
    };
    const Case cases[] = {
        {0, false, false, true, true, false}, {0, true, false, false, true, false},
        {1, false, false, true, false, true}, {1, false, true, false, false, true},
        {2, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultPage);
        Editing e;
        e.s.Settings.DefaultPage = c.defaultPage;
        e.s.PlayerChanged = c.playerBefore;
        e.s.TeamChanged = c.teamBefore;
        EXPECT_EQ(markChanged(e.s), c.newlySet);
        EXPECT_EQ(e.s.PlayerChanged, c.playerAfter);
        EXPECT_EQ(e.s.TeamChanged, c.teamAfter);
    }
}

// Alt+Ctrl+click restores, even with further modifiers held; a right press asks for the popup with
// or without Alt. A plain click, or Alt and Ctrl without the left button, does nothing.
TEST(RestoreOnly, PressesSortIntoRestorePopupOrNothing) {
    const std::pair<ModifierState, RestoreOnlyAction> cases[] = {
        {L | A | C, RestoreOnlyAction::Restore},    {L | A | C | S | D, RestoreOnlyAction::Restore},
        {R, RestoreOnlyAction::Popup},              {R | A, RestoreOnlyAction::Popup},
        {L, RestoreOnlyAction::None},               {A | C, RestoreOnlyAction::None},
        {L | A, RestoreOnlyAction::None},           {M, RestoreOnlyAction::None},
    };
    for (const auto& [state, action] : cases) EXPECT_EQ(restoreOnlyAction({state, kUp}), action) << int{state};
}

// Restores one block at a time and checks every byte of both records, so a block that is one byte
// too long or too short fails.
TEST(RestoreOnly, EachBlockComesBackAloneWithoutMarking) {
    struct Case {
        RestoreBlock block;
        bool player;
        // Offset and length in bytes within the record: Positions covers the bytes 23, 24 and 25.
        std::size_t first, size;
    };
    const Case cases[] = {
        {RestoreBlock::Positions, true, 23, 3},    {RestoreBlock::Bonuses, true, 74, 5},
        {RestoreBlock::Clauses, true, 79, 5},      {RestoreBlock::Skills, true, 214, 24},
        {RestoreBlock::Statistics, true, 247, 25}, {RestoreBlock::HomeKit, false, 48, 4},
        {RestoreBlock::AwayKit, false, 52, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.block));
        Editing e;
        Session& s = e.s;
        // Current and original get two different constant bytes, so each byte tells afterwards
        // which record it came from.
        s.CurrentPlayer.Data.fill(0x11);
        s.OriginalPlayer.Data.fill(0x22);
        s.CurrentTeam.Data.fill(0x11);
        s.OriginalTeam.Data.fill(0x22);
        // A right press and a plain press leave everything as it was.
        EXPECT_EQ(pressRestoreOnly(s, c.block, {R, kUp}), RestoreOnlyAction::Popup);
        EXPECT_EQ(pressRestoreOnly(s, c.block, {L, kUp}), RestoreOnlyAction::None);
        EXPECT_EQ(s.CurrentPlayer.Data[c.first], 0x11);
        EXPECT_EQ(s.CurrentTeam.Data[c.first], 0x11);

        EXPECT_EQ(pressRestoreOnly(s, c.block, {L | A | C, kDown}), RestoreOnlyAction::Restore);
        // Spans give the player and the team data a common type, so one loop can serve both.
        const std::span<const std::uint8_t> block = c.player ? std::span<const std::uint8_t>(s.CurrentPlayer.Data)
                                                             : std::span<const std::uint8_t>(s.CurrentTeam.Data);
        const std::span<const std::uint8_t> other = c.player ? std::span<const std::uint8_t>(s.CurrentTeam.Data)
                                                             : std::span<const std::uint8_t>(s.CurrentPlayer.Data);
        // Stricter than the range check of the press test: bytes inside the block must have
        // changed, and those outside must not.
        for (std::size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(block[i], i >= c.first && i < c.first + c.size ? 0x22 : 0x11) << "byte " << i;
        for (std::uint8_t b : other) EXPECT_EQ(b, 0x11);
        // Bringing a block back does not count as an edit, so both flags stay clear, unlike the
        // restore of a single cell, which marks.
        EXPECT_FALSE(s.PlayerChanged);
        EXPECT_FALSE(s.TeamChanged);
    }
}

// The finance block is not one run of bytes copied blindly: it takes the month's items and the
// balance base, holds them to their limits and leaves the rest of the team alone.
TEST(RestoreOnly, FinancesComeBackWithinTheirLimits) {
    Editing e;
    Session& s = e.s;
    const auto month = [](std::size_t item) { return financeItem(FinanceColumn::ThisMonth, item); };
    set(s.OriginalTeam.Data, month(0), 60000000);  // above its limit of 50,000,000
    set(s.OriginalTeam.Data, month(9), -7000);
    set(s.CurrentTeam.Data, month(9), 5);
    set(s.CurrentTeam.Data, TeamField::BalanceBase, 42);
    set(s.CurrentTeam.Data, TeamField::Standard, 200);
    set(s.CurrentTeam.Data, financeItem(FinanceColumn::ThisSeason, 0), 123);

    restoreBlock(s, RestoreBlock::Finances);

    // 60,000,000 in the original comes back as the limit of 50,000,000, while the negative amount
    // below is within its range and returns unchanged.
    EXPECT_EQ(get(s.CurrentTeam.Data, month(0)), 50000000);
    EXPECT_EQ(get(s.CurrentTeam.Data, month(9)), -7000);
    EXPECT_EQ(get(s.CurrentTeam.Data, month(kWagesItem)), 300000);
    // The base is part of the block: 42 gives way to the original 800,000.
    EXPECT_EQ(get(s.CurrentTeam.Data, TeamField::BalanceBase), 800000);
    // The standard and the season's column lie outside the block, so they keep the current values
    // and not the original ones.
    EXPECT_EQ(get(s.CurrentTeam.Data, TeamField::Standard), 200);
    EXPECT_EQ(get(s.CurrentTeam.Data, financeItem(FinanceColumn::ThisSeason, 0)), 123);
    EXPECT_FALSE(s.TeamChanged);
}

// The gesture does not need the left button, but a press without the double click or without Ctrl
// is turned down. The whole restore then also clears the changed flag, which the restore of a
// block leaves alone.
TEST(RestoreOnly, TheHeaderGestureBringsBackTheWholeRecordAsShown) {
    const std::pair<ModifierState, bool> gestures[] = {
        {L | C | A | S | D, true}, {C | A | S | D, true}, {L | C | A | S, false}, {L | A | S | D, false},
    };
    for (const auto& [state, all] : gestures) EXPECT_EQ(isRestoreAllGesture(state), all) << int{state};

    Editing e;
    Session& s = e.s;
    set(s.OriginalPlayer.Data, PlayerField::BirthYear, 40);  // shown as 1950
    // Gives the current player an edit and a raised flag, so that the restore has something to
    // undo.
    s.CurrentPlayer.Data[kAggression] = 20;
    s.PlayerChanged = true;
    restoreWholePlayer(s);
    // The restored player is the original after normalising and not a plain copy, so the expected
    // record goes through the same step: birth year 40 becomes 50.
    TPlayerRecord expected = s.OriginalPlayer;
    normalisePlayer(expected, kGame);
    EXPECT_EQ(s.CurrentPlayer, expected);
    EXPECT_EQ(get(s.CurrentPlayer.Data, PlayerField::BirthYear), 50);
    EXPECT_FALSE(s.PlayerChanged);

    set(s.CurrentTeam.Data, TeamField::Standard, 1);
    set(s.OriginalTeam.Data, TeamField::SquadCount, 35);
    // The team gets the same treatment: its standard returns to 50, and a squad count of 35 in the
    // original comes back as 30.
    s.TeamChanged = true;
    restoreWholeTeam(s);
    EXPECT_EQ(get(s.CurrentTeam.Data, TeamField::Standard), 50);
    EXPECT_EQ(get(s.CurrentTeam.Data, TeamField::SquadCount), 30);
    EXPECT_FALSE(s.TeamChanged);
}

}  // namespace
}  // namespace velmora
