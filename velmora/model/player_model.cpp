/*
 * Reads, edits and describes a player record held as a block of bytes with fields at fixed
 * offsets. The tables give each field its name, place and editing range, while get, set and at
 * move single values between the bytes and typed variables. Contracts and statistics lines occur
 * more than once in a record, so their functions take the offset of the block as a base.
 * normalisePlayer brings a whole record into range in a fixed order, and the choose and set
 * functions change single aspects of it. The text functions only read, and follow the same bands
 * and limits as the editing functions.
 */
#include "model/player_model.hpp"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "model/value_text.hpp"

namespace velmora {

namespace {

using namespace std::string_view_literals;

// The two numbers of an editable field are its lowest and highest value. normalisePlayer does not
// read them from here but repeats several in its own calls (Happiness 0 to 100, for example), so a
// changed limit has to be changed in both places.
constexpr std::array kPlayerFields = {
    readOnlyField("FirstNameNo", PlayerField::FirstNameNo),
    readOnlyField("SurnameNo", PlayerField::SurnameNo),
    readOnlyField("NationTeam", PlayerField::NationTeam),
    editableField("IntCaps", PlayerField::IntCaps, 0, 1000),
    editableField("IntGoals", PlayerField::IntGoals, 0, 255),
    readOnlyField("ClubTeam", PlayerField::ClubTeam),
    editableField("Happiness", PlayerField::Happiness, 0, 100),
    editableField("BirthDay", PlayerField::BirthDay, 1, 31),
    editableField("BirthMonth", PlayerField::BirthMonth, 1, 12),
    editableField("BirthYear", PlayerField::BirthYear, 0, 255),
    editableField("Ability", PlayerField::Ability, 0, 200),
    editableField("Potential", PlayerField::Potential, 0, 200),
    editableField("Reputation", PlayerField::Reputation, 0, 200),
    editableField("Talent", PlayerField::Talent, 0, 200),
    editableField("AskingPrice", PlayerField::AskingPrice, 0, kAskingPriceMax),
    editableField("TransferStatus", PlayerField::TransferStatus, 0, kTransferStatusMax),
    readOnlyField("LoanTeam", PlayerField::LoanTeam),
    readOnlyField("OnLoan", PlayerField::OnLoan),
    editableField("Fitness", PlayerField::Fitness, 0, 100),
    editableField("FitnessScale", PlayerField::FitnessScale, 100, 10000),
    readOnlyField("Injury1", PlayerField::Injury1),
    readOnlyField("Injury2", PlayerField::Injury2),
    readOnlyField("Injury3", PlayerField::Injury3),
    editableField("DomesticBans", PlayerField::DomesticBans, 0, kBansMax),
    editableField("RegionalBans", PlayerField::RegionalBans, 0, kBansMax),
    editableField("InternationalBans", PlayerField::InternationalBans, 0, kBansMax),
    editableField("Morale", PlayerField::Morale, 0, kSkillMax),
    editableField("DisciplinePoints", PlayerField::DisciplinePoints, 0, 200),
    readOnlyField("Form", PlayerField::Form),
};

// Offsets here count from the start of a contract block, not of the record; at() adds the base of
// the block that is meant.
constexpr std::array kContractFields = {
    editableField("Wages", ContractField::Wages, kWagesMin, kWagesMax),
    readOnlyField("ContractWord2", ContractField::ContractWord2),
    readOnlyField("StartDay", ContractField::StartDay),
    readOnlyField("StartMonth", ContractField::StartMonth),
    readOnlyField("StartYear", ContractField::StartYear),
    editableField("ExpiryDay", ContractField::ExpiryDay, 1, 31),
    editableField("ExpiryMonth", ContractField::ExpiryMonth, 1, 12),
    editableField("ExpiryYear", ContractField::ExpiryYear, 0, 255),
    readOnlyField("NoContract", ContractField::NoContract),
    readOnlyField("ContractStatus", ContractField::ContractStatus),
};

// One table serves the domestic, regional and international lines. The top RatingTotal of 500 is
// 10 for each of the 50 appearances that Apps allows.
constexpr std::array kStatLineFields = {
    editableField("Apps", StatField::Apps, 0, 50),
    editableField("Goals", StatField::Goals, 0, 200),
    editableField("Assists", StatField::Assists, 0, 200),
    editableField("RatingTotal", StatField::RatingTotal, 1, 500),
    editableField("MoM", StatField::MoM, 0, 50),
    editableField("Yellow", StatField::Yellow, 0, 50),
    editableField("Red", StatField::Red, 0, 50),
};

// The leading numbers skip 217, so a position in this table cannot be worked out from the number
// by subtraction. Three skills read differently for a goalkeeper: Heading, Pace and Tackling.
constexpr std::array<SkillInfo, 23> kSkills = {{
    {214, "Aggression", "Aggression"},
    {215, "*Ability", "*Ability"},
    {216, "*Big Occasion", "*Big Occasion"},
    {218, "*Consistency", "*Consistency"},
    {219, "Creativity", "Creativity"},
    {220, "Determination", "Determination"},
    {221, "*Dirtyness", "*Dirtyness"},
    {222, "Dribbling", "Dribbling"},
    {223, "Flair", "Flair"},
    {224, "Heading", "Aerial Ability"},
    {225, "Influence", "Influence"},
    {226, "Injury", "Injury"},
    {227, "Adaptability", "Adaptability"},
    {228, "Off the Ball", "Off the Ball"},
    {229, "Pace", "Rushing Out"},
    {230, "Passing", "Passing"},
    {231, "Positioning", "Positioning"},
    {232, "Set Pieces", "Set Pieces"},
    {233, "Shooting", "Shooting"},
    {234, "Stamina", "Stamina"},
    {235, "Strength", "Strength"},
    {236, "Tackling", "Shoot Stopping"},
    {237, "Technique", "Technique"},
}};

constexpr std::array kBonusCaptions = {"Win Bonus"sv, "Goal Bonus"sv, "Promotion Bonus"sv, "Domestic Trophy Bonus"sv,
                                       "Regional Trophy Bonus"sv};
constexpr std::array kClauseCaptions = {"Big-club Release Clause"sv, "Relegation Release Clause"sv,
                                        "Non-promotion Release Clause"sv, "Free Transfer on Expiry"sv,
                                        "Job Offer Release Clause"sv};

// The position is the status as stored in the record, so the order is fixed. skipFreeTransfer
// counts on it too: 3 and 5 are the neighbours of "On a Free Transfer".
constexpr std::array kTransferStatusTexts = {"Unknown/Available"sv,  "Transfer-listed by Club"sv,
                                             "Transfer-listed by Request"sv, "Listed for Loan"sv,
                                             "On a Free Transfer"sv, "Unavailable"sv};
constexpr std::array kMoraleTexts = {"Very Low"sv, "Low"sv, "Ok"sv, "Good"sv, "Very Good"sv, "Superb"sv};
constexpr std::array kFormTexts = {"Very Low"sv, "Low"sv, "Average"sv, "Good"sv, "Very Good"sv, "Superb"sv};
// The highest morale of each band, written when a band is chosen. Each value must fall back into
// its own band in moraleBand: 7 / 4 is 1, 19 / 4 is 4, and 20 is band 5.
constexpr std::array<std::uint8_t, kBandCount> kMoraleBandTop = {3, 7, 11, 15, 19, 20};
// The rating given to every match when a form band is chosen. Ten times the rating must land in
// the same band of formBand: 4 gives 40 and band 0, 8 gives 80 and band 4, 10 gives 100 and band
// 5.
constexpr std::array<std::uint8_t, kBandCount> kFormBandRating = {4, 5, 6, 7, 8, 10};

// Tells whether every field of a table, from its first byte to its last, lies inside a block of
// `size` bytes. Used only in the static_asserts below, so an offset that runs over the end stops
// the build.
constexpr bool allFit(std::span<const FieldInfo> table, std::size_t base, std::size_t size) {
    for (const auto& f : table) {
        std::size_t width = f.Type == FieldType::U8 ? 1 : f.Type == FieldType::U16 ? 2 : 4;
        if (base + f.Offset + width > size) return false;
    }
    return true;
}
static_assert(allFit(kPlayerFields, 0, kPlayerDataSize));
static_assert(allFit(kContractFields, 0, ContractField::Size));
static_assert(allFit(kStatLineFields, 0, StatField::Size));
// offerContract copies a whole contract block to PreviousContract; it must end before the asking
// price, or the copy would overwrite the price.
static_assert(PlayerField::PreviousContract + ContractField::Size <= PlayerField::AskingPrice.Offset);
static_assert(PlayerField::FormHistory + PlayerField::FormBlockSize <= kPlayerDataSize);

constexpr std::array kStatLines = {PlayerField::DomesticStats, PlayerField::RegionalStats,
                                   PlayerField::InternationalStats};

}  // namespace

std::span<const FieldInfo> playerFields() { return kPlayerFields; }
std::span<const FieldInfo> contractFields() { return kContractFields; }
std::span<const FieldInfo> statLineFields() { return kStatLineFields; }

// Compares names exactly, case included, and returns null for an unknown one. The pointer leads
// into the table that was passed, so it is valid as long as that table is.
const FieldInfo* findField(std::span<const FieldInfo> table, std::string_view name) {
    for (const auto& f : table)
        if (f.Name == name) return &f;
    return nullptr;
}

std::span<const SkillInfo> skills() { return kSkills; }
std::span<const std::string_view> bonusCaptions() { return kBonusCaptions; }
std::span<const std::string_view> clauseCaptions() { return kClauseCaptions; }

// `base` is the offset of the contract block in the record, so the same code reads the current
// contract and the previous one. The result is a copy; changes reach the record only through
// writeContract.
TContract readContract(const PlayerData& data, std::size_t base) {
    TContract c;
    c.Wages = get(data, at(base, ContractField::Wages));
    c.ContractWord2 = get(data, at(base, ContractField::ContractWord2));
    c.StartDay = get(data, at(base, ContractField::StartDay));
    c.StartMonth = get(data, at(base, ContractField::StartMonth));
    c.StartYear = get(data, at(base, ContractField::StartYear));
    c.ExpiryDay = get(data, at(base, ContractField::ExpiryDay));
    c.ExpiryMonth = get(data, at(base, ContractField::ExpiryMonth));
    c.ExpiryYear = get(data, at(base, ContractField::ExpiryYear));
    // Bonuses and clauses are two runs of FlagCount bytes, one byte to a flag, copied as raw
    // values rather than as true or false.
    for (std::size_t i = 0; i < ContractField::FlagCount; ++i) {
        c.Bonuses[i] = data[base + ContractField::Bonuses + i];
        c.Clauses[i] = data[base + ContractField::Clauses + i];
    }
    c.NoContract = get(data, at(base, ContractField::NoContract));
    c.ContractStatus = get(data, at(base, ContractField::ContractStatus));
    return c;
}

// The counterpart of readContract. Both must name the same fields, or a contract that is read and
// written back would lose a value. Bytes of the block that belong to none of these fields stay as
// they are.
void writeContract(PlayerData& data, std::size_t base, const TContract& c) {
    set(data, at(base, ContractField::Wages), c.Wages);
    set(data, at(base, ContractField::ContractWord2), c.ContractWord2);
    set(data, at(base, ContractField::StartDay), c.StartDay);
    set(data, at(base, ContractField::StartMonth), c.StartMonth);
    set(data, at(base, ContractField::StartYear), c.StartYear);
    set(data, at(base, ContractField::ExpiryDay), c.ExpiryDay);
    set(data, at(base, ContractField::ExpiryMonth), c.ExpiryMonth);
    set(data, at(base, ContractField::ExpiryYear), c.ExpiryYear);
    for (std::size_t i = 0; i < ContractField::FlagCount; ++i) {
        data[base + ContractField::Bonuses + i] = c.Bonuses[i];
        data[base + ContractField::Clauses + i] = c.Clauses[i];
    }
    set(data, at(base, ContractField::NoContract), c.NoContract);
    set(data, at(base, ContractField::ContractStatus), c.ContractStatus);
}

// Works like readContract: `base` selects one of the statistics lines, and the copy has no link
// back to the record.
TStatLine readStatLine(const PlayerData& data, std::size_t base) {
    TStatLine s;
    s.Apps = get(data, at(base, StatField::Apps));
    s.Goals = get(data, at(base, StatField::Goals));
    s.Assists = get(data, at(base, StatField::Assists));
    s.RatingTotal = get(data, at(base, StatField::RatingTotal));
    s.MoM = get(data, at(base, StatField::MoM));
    s.Yellow = get(data, at(base, StatField::Yellow));
    s.Red = get(data, at(base, StatField::Red));
    return s;
}

void writeStatLine(PlayerData& data, std::size_t base, const TStatLine& s) {
    set(data, at(base, StatField::Apps), s.Apps);
    set(data, at(base, StatField::Goals), s.Goals);
    set(data, at(base, StatField::Assists), s.Assists);
    set(data, at(base, StatField::RatingTotal), s.RatingTotal);
    set(data, at(base, StatField::MoM), s.MoM);
    set(data, at(base, StatField::Yellow), s.Yellow);
    set(data, at(base, StatField::Red), s.Red);
}

// Three bytes, lowest first, form a 24-bit mask: the bytes 01 02 00 give 0x000201.
std::uint32_t positionsMask(const PlayerData& data) {
    const std::size_t o = PlayerField::Positions;
    return static_cast<std::uint32_t>(data[o]) | (static_cast<std::uint32_t>(data[o + 1]) << 8) |
           (static_cast<std::uint32_t>(data[o + 2]) << 16);
}

// Bits from 24 up have no byte to go to and are dropped.
void setPositionsMask(PlayerData& data, std::uint32_t mask) {
    const std::size_t o = PlayerField::Positions;
    data[o] = static_cast<std::uint8_t>(mask & 0xFFu);
    data[o + 1] = static_cast<std::uint8_t>((mask >> 8) & 0xFFu);
    data[o + 2] = static_cast<std::uint8_t>((mask >> 16) & 0xFFu);
}

// The goalkeeper bit alone decides; other positions set beside it make no difference.
bool isGoalkeeper(const PlayerData& data) { return (positionsMask(data) & kGoalkeeperBit) != 0; }

std::string_view skillCaption(const SkillInfo& skill, bool goalkeeper) {
    return goalkeeper ? skill.GoalkeeperCaption : skill.Caption;
}

// History entries are two bytes wide with the rating in the first, so entry 3 is read 6 bytes
// after the start. The index is not checked and has to be below FormHistoryCount.
std::uint8_t formRating(const PlayerData& data, std::size_t index) {
    return data[PlayerField::FormHistory + 2 * index];
}

// Leaves the second byte of the entry and the Form field alone; a caller that changes ratings has
// to set Form itself, as chooseFormBand does.
void setFormRating(PlayerData& data, std::size_t index, std::uint8_t rating) {
    data[PlayerField::FormHistory + 2 * index] = rating;
}

// Appends to `out` without clearing it, so a caller can build a longer text in one string. Without
// a surname nothing is added, even if there is a first name; without a first name the format does
// not matter.
void appendFormattedName(std::string& out, const std::string& firstName, const std::string& surname, int formatNo) {
    if (surname.empty()) return;
    if (firstName.empty()) {
        out += surname;
        return;
    }
    const std::string_view first = firstName;
    const std::string_view initial = first.substr(0, 1);
    const std::string_view surnameInitial = std::string_view(surname).substr(0, 1);
    const auto put = [&out](std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts) out += part;
    };
    // For the names "First" and "Last", format 4 gives "F. Last", 5 "Last, F." and 6 "First L.".
    // Any number outside 1 to 6 gives "First Last".
    switch (formatNo) {
        case 1: put({surname, " ", first}); break;
        case 2: put({first, ", ", surname}); break;
        case 3: put({surname, ", ", first}); break;
        case 4: put({initial, ". ", surname}); break;
        case 5: put({surname, ", ", initial, "."}); break;
        case 6: put({first, " ", surnameInitial, "."}); break;
        default: put({first, " ", surname}); break;
    }
}

std::string formatName(const std::string& firstName, const std::string& surname, int formatNo) {
    std::string name;
    appendFormattedName(name, firstName, surname, formatNo);
    return name;
}

std::string fullPlayerName(const std::string& firstName, const std::string& surname) {
    return firstName.empty() ? surname : firstName + " " + surname;
}

std::string teamLabel(const TeamNameLookup& lookup, std::uint16_t teamNo) {
    // An empty lookup must not be called, so it is tested first; a team the lookup has no name for
    // ends in the same "Unknown".
    if (lookup) {
        if (auto name = lookup(teamNo)) return *name;
    }
    return "Unknown";
}

std::string loanText(const PlayerData& data, const TeamNameLookup& lookup) {
    // LoanTeam is looked at only while OnLoan is set. "None" therefore stands both for a player
    // who is not on loan and for a loan team without a name.
    if (get(data, PlayerField::OnLoan) != 0 && lookup) {
        if (auto name = lookup(get(data, PlayerField::LoanTeam))) return *name;
    }
    return "None";
}

int monthLength(int month, int yearSince1900) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        // Leap years go by the four-year rule alone: 104 (2004) gives 29 days, 105 gives 28. The
        // year matters for February only.
        case 2: return (1900 + yearSince1900) % 4 == 0 ? 29 : 28;
        default: return 31;
    }
}

// Corrects the three values in place; the year is only read. The month comes first because the
// length depends on it: a month 13 becomes January, and 31 February of year 101 becomes the 28th.
void validateDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& yearSince1900) {
    if (month == 0 || month > 12) month = 1;
    const int length = monthLength(month, yearSince1900);
    if (day == 0) day = 1;
    if (day > length) day = static_cast<std::uint8_t>(length);
}

std::uint8_t storedYear(int fullYear) {
    // One byte counts from 1900 and so reaches 2155. A year outside that would wrap to an
    // unrelated one, so it is stored as 70 (1970) instead.
    if (fullYear < 1900 || fullYear > 2155) return 70;
    return static_cast<std::uint8_t>(fullYear - 1900);
}

// Both ranges are in full years, while game.Year counts from 1900. For a game year of 102 the last
// birth year is 1985, which makes the youngest player 17 by year.
YearRange birthYearRange(GameDay game) { return {kFirstBirthYear, 1900 + game.Year - 17}; }
YearRange expiryYearRange(GameDay game) { return {1900 + game.Year, kLastExpiryYear}; }

int playerAge(std::uint8_t birthDay, std::uint8_t birthMonth, std::uint8_t birthYear, GameDay game) {
    const int dy = game.Year - birthYear;
    const int dm = game.Month - birthMonth;
    const int dd = game.Day - birthDay;
    // A birth year equal to or after the game year gives 0, so an age is never negative.
    if (dy <= 0) return 0;
    // One year is taken off until the birthday is reached: born on 15 August 80, a player is 20 on
    // 14 August 101 and 21 the day after.
    return (dm < 0 || (dm == 0 && dd < 0)) ? dy - 1 : dy;
}

int playerAge(const PlayerData& data, GameDay game) {
    return playerAge(get(data, PlayerField::BirthDay), get(data, PlayerField::BirthMonth),
                     get(data, PlayerField::BirthYear), game);
}

namespace {

// Validates a date, bounds its full year and validates again for that year
// (a 29 February may have moved into a year without one).
void boundDate(PlayerData& data, FieldAt<std::uint8_t> dayField, FieldAt<std::uint8_t> monthField,
               FieldAt<std::uint8_t> yearField, YearRange range) {
    std::uint8_t day = get(data, dayField);
    std::uint8_t month = get(data, monthField);
    std::uint8_t year = get(data, yearField);
    // Works on local copies, and the record is written once both passes are done.
    validateDate(day, month, year);
    year = storedYear(limitTo(1900 + year, range.First, range.Last));
    // With a range that ends in 1985, 29 February 1988 first becomes 29 February 1985 and only
    // here the 28th.
    validateDate(day, month, year);
    set(data, dayField, day);
    set(data, monthField, month);
    set(data, yearField, year);
}

// T comes from both the field and the limits, and these must agree. Calls with plain int limits
// therefore name the type, while the wage limits already have the type of their field.
template <typename T>
void capField(PlayerData& data, FieldAt<T> f, T lo, T hi) {
    set(data, f, limitTo(get(data, f), lo, hi));
}

}  // namespace

// Gives a player without a contract a new one of about five years from the game date. Returns
// false and changes nothing if there already is a contract, so normalisePlayer can call it for
// every record.
bool offerContract(TPlayerRecord& player, GameDay game) {
    PlayerData& d = player.Data;
    constexpr std::size_t c = PlayerField::Contract;
    if (get(d, PlayerField::NoContract) == 0) return false;
    set(d, PlayerField::NoContract, 0);
    set(d, at(c, ContractField::StartDay), game.Day);
    set(d, at(c, ContractField::StartMonth), game.Month);
    set(d, at(c, ContractField::StartYear), game.Year);
    // Only a rough limit: the length of the month is not looked at, so 31 September can remain
    // until boundDate corrects it in normalisePlayer.
    capField<std::uint8_t>(d, PlayerField::ExpiryDay, 1, 31);
    // Keeps the expiry between July and September: month 3 becomes 7, month 12 becomes 9.
    capField<std::uint8_t>(d, PlayerField::ExpiryMonth, 7, 9);
    set(d, PlayerField::ExpiryYear, storedYear(1900 + game.Year + 5));
    capField(d, PlayerField::Wages, kWagesMin, kWagesMax);
    set(d, at(c, ContractField::ContractWord2), 0);
    set(d, at(c, ContractField::ContractStatus), 256);
    // Copies the finished contract byte by byte over the previous one, so this has to follow all
    // the settings above. The two blocks then differ only in ContractStatus, which is cleared in
    // the copy alone.
    for (std::size_t i = 0; i < ContractField::Size; ++i) d[PlayerField::PreviousContract + i] = d[c + i];
    set(d, at(PlayerField::PreviousContract, ContractField::ContractStatus), 0);
    return true;
}

bool offerContractEnabled(const PlayerData& data) {
    return get(data, PlayerField::NoContract) != 0 || get(data, PlayerField::TransferStatus) == kOnFreeTransfer;
}

// The steps build on each other. The offer has to precede the expiry check, as it sets the expiry
// date without checking the day against the month. Running this on a record already in order
// changes nothing, provided the game date is the same.
void normalisePlayer(TPlayerRecord& player, GameDay game) {
    PlayerData& d = player.Data;
    // 1. Birth date.
    boundDate(d, PlayerField::BirthDay, PlayerField::BirthMonth, PlayerField::BirthYear, birthYearRange(game));
    // 2. A player is always shown with a contract.
    offerContract(player, game);
    // 3. Contract expiry and wages (NoContract is clear after the offer).
    boundDate(d, PlayerField::ExpiryDay, PlayerField::ExpiryMonth, PlayerField::ExpiryYear, expiryYearRange(game));
    // Needed although offerContract caps wages too, as that function returns early for a player
    // who has a contract.
    capField(d, PlayerField::Wages, kWagesMin, kWagesMax);
    // 4, 5, 6.
    capField<std::uint8_t>(d, PlayerField::TransferStatus, 0, kTransferStatusMax);
    // Zero and negative prices are kept as they are, since askingPriceText gives them a meaning of
    // their own ("Automatic" or "Free").
    if (get(d, PlayerField::AskingPrice) > 0) capField<std::int32_t>(d, PlayerField::AskingPrice, 0, kAskingPriceMax);
    capField<std::uint8_t>(d, PlayerField::Morale, 0, kSkillMax);
    // 7. Fitness is left alone while the player is injured.
    if (!isInjured(d)) {
        capField<std::uint8_t>(d, PlayerField::Fitness, 0, 100);
        capField<std::uint16_t>(d, PlayerField::FitnessScale, 100, 10000);
    }
    // 8.
    capField<std::uint8_t>(d, PlayerField::DomesticBans, 0, kBansMax);
    capField<std::uint8_t>(d, PlayerField::RegionalBans, 0, kBansMax);
    capField<std::uint8_t>(d, PlayerField::InternationalBans, 0, kBansMax);
    // 9. An average rating above 10 becomes 10.
    for (std::size_t base : kStatLines) {
        const auto apps = get(d, at(base, StatField::Apps));
        const auto total = get(d, at(base, StatField::RatingTotal));
        // With 3 appearances a total of 35 becomes 30. A line without appearances has no average,
        // and its total is left alone.
        if (apps > 0 && total > 10 * apps) set(d, at(base, StatField::RatingTotal), static_cast<std::uint16_t>(10 * apps));
    }
    // 10.
    capField<std::uint8_t>(d, PlayerField::Happiness, 0, 100);
    capField<std::uint16_t>(d, PlayerField::Ability, 0, 200);
    capField<std::uint16_t>(d, PlayerField::Potential, 0, 200);
    capField<std::uint16_t>(d, PlayerField::Reputation, 0, 200);
    capField<std::uint16_t>(d, PlayerField::Talent, 0, 200);
}

namespace {

// A price of at least 1,000 in thousands, on the grid of its band: to the
// thousand (fraction kept) below 10,000, then in steps of 5, 10, 25, 100
// and 250 thousand.
double priceThousands(std::int64_t v) {
    // Division in floating point keeps the fraction: 1500 gives 1.5.
    if (v < 10000) return static_cast<double>(v) / 1000.0;
    // From here on the integer division rounds down to the grid: 97,300 / 5000 is 19, which gives
    // 95.
    if (v < 100000) return static_cast<double>(5 * (v / 5000));
    if (v < 250000) return static_cast<double>(10 * (v / 10000));
    // 640,000 / 25,000 is 25, which gives 625.
    if (v < 1000000) return static_cast<double>(25 * (v / 25000));
    if (v < 5000000) return static_cast<double>(100 * (v / 100000));
    // 5,600,000 / 250,000 is 22, which gives 5500, shown as "5.5m".
    return static_cast<double>(250 * (v / 250000));
}

// "£ 1.2m" from a thousand thousands on, else "£ 95k".
std::string priceText(double k) {
    // Ample for both forms. to_chars writes no closing zero, so the string is built from the start
    // and end pointers.
    char buffer[64];
    char* end = nullptr;
    if (k >= 1000) {
        // Six significant digits, as printf's "%.6g" writes them.
        end = std::to_chars(buffer, buffer + sizeof buffer, k / 1000.0, std::chars_format::general, 6).ptr;
        *end++ = 'm';
    } else {
        // Halves round up (1500 reads "2k", 2500 "3k").
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(std::floor(k + 0.5))).ptr;
        *end++ = 'k';
    }
    return std::string(1, kPoundSign) + " " + std::string(buffer, end);
}

}  // namespace

std::string askingPriceText(const TPlayerRecord& player) {
    const PlayerData& d = player.Data;
    // The status outranks the price: a player on a free transfer reads "Free" whatever price is
    // stored.
    if (get(d, PlayerField::TransferStatus) == kOnFreeTransfer) return "Free";
    const std::int32_t price = get(d, PlayerField::AskingPrice);
    if (price <= 0) return get(d, PlayerField::NoContract) != 0 ? "Free" : "Automatic";
    // priceThousands expects at least 1,000, so prices from 1 to 999 are raised and read "£ 1k".
    return priceText(priceThousands(price < 1000 ? 1000 : price));
}

// Turns an entered amount into the value to store and the text to show. 97,300 is stored as 95,000
// and reads "£ 95k"; anything below 1,000, negative amounts included, is stored as 0 and reads
// "Automatic".
MoneyValue moneyText(std::int64_t n) {
    const double k = n < 1000 ? 0.0 : priceThousands(n);
    // k is a whole number except below 10,000, where whole thousands are
    // stored: n / 1000 in integers is exactly int(k).
    const std::int64_t stored = n < 1000 ? 0 : (n < 10000 ? n / 1000 : static_cast<std::int64_t>(k)) * 1000;
    return MoneyValue{static_cast<std::int32_t>(stored), k == 0.0 ? std::string("Automatic") : priceText(k)};
}

std::string wagesText(const PlayerData& data) { return poundsText(get(data, PlayerField::Wages)); }

// Replaces a choice of the free transfer status by the next one in the direction of movement: 5
// when coming from below it, 3 otherwise. Other choices pass unchanged.
std::uint8_t skipFreeTransfer(std::uint8_t chosen, std::uint8_t before) {
    if (chosen != kOnFreeTransfer) return chosen;
    return before < kOnFreeTransfer ? std::uint8_t{5} : std::uint8_t{3};
}

std::string_view transferStatusText(int status) {
    // The status may come from a record that has not been normalised, so a number without a text
    // gives an empty one instead of reading past the array.
    if (status < 0 || status >= static_cast<int>(kTransferStatusTexts.size())) return {};
    return kTransferStatusTexts[static_cast<std::size_t>(status)];
}

// Bands are four wide (0 to 3 is band 0, 16 to 19 band 4), with band 5 for 20 and above.
int moraleBand(int morale) {
    if (morale >= 20) return 5;
    if (morale < 0) return 0;
    return morale / 4;
}

std::string_view moraleText(int band) { return kMoraleTexts[static_cast<std::size_t>(limitTo(band, 0, 5))]; }

int formBand(int form) {
    // Values from 128 up count as the lowest band, not the highest.
    if (form < 50 || form >= 128) return 0;
    if (form >= 90) return 5;
    // Covers 50 to 89 in tens: 50 gives band 1 and 89 band 4.
    return (form - 40) / 10;
}

std::string_view formText(int band) { return kFormTexts[static_cast<std::size_t>(limitTo(band, 0, 5))]; }

// `original` is the record to go back to. If its morale is 13 (band 3), choosing band 4 writes 19,
// and choosing band 3 again brings back 13 rather than the band's top value 15.
void chooseMoraleBand(PlayerData& current, const PlayerData& original, int band) {
    band = limitTo(band, 0, kBandCount - 1);
    const std::uint8_t originalMorale = get(original, PlayerField::Morale);
    set(current, PlayerField::Morale,
        band == moraleBand(originalMorale) ? originalMorale : kMoraleBandTop[static_cast<std::size_t>(band)]);
}

void chooseFormBand(PlayerData& current, const PlayerData& original, int band) {
    band = limitTo(band, 0, kBandCount - 1);
    // Going back to the original band restores the form block byte for byte, so the separate match
    // ratings return and are not replaced by one value for all.
    if (band == formBand(get(original, PlayerField::Form))) {
        for (std::size_t i = 0; i < PlayerField::FormBlockSize; ++i)
            current[PlayerField::FormHistory + i] = original[PlayerField::FormHistory + i];
        return;
    }
    const std::uint8_t r = kFormBandRating[static_cast<std::size_t>(band)];
    // All ratings are made equal and Form is set to ten times that rating, so history and Form
    // agree: band 3 gives ratings of 7 and a Form of 70, which formBand reads as 3 again.
    for (std::size_t i = 0; i < PlayerField::FormHistoryCount; ++i) setFormRating(current, i, r);
    set(current, PlayerField::Form, static_cast<std::uint8_t>(10 * r));
}

bool isInjured(const PlayerData& data) {
    // Both fields must be non-zero; one alone is no injury, and Injury3 is not asked.
    return get(data, PlayerField::Injury1) != 0 && get(data, PlayerField::Injury2) != 0;
}

int condition(const PlayerData& data) {
    // FitnessScale is in ten-thousandths: a Fitness of 90 with a scale of 8000 gives 72. The
    // product is formed before the division, which would otherwise give 0 for every scale below
    // 10000.
    return static_cast<int>(get(data, PlayerField::Fitness)) * get(data, PlayerField::FitnessScale) / 10000;
}

std::string conditionText(const TPlayerRecord& player) {
    if (isInjured(player.Data)) return "Injured";
    return std::to_string(condition(player.Data)) + "%";
}

// Splits a percentage so that condition() returns it exactly. Below 70 the scale carries it (45
// gives 100 and 4500), from 70 on Fitness does (85 gives 85 and 10000). Injury fields are not
// touched, so an injured player still reads "Injured".
void setCondition(PlayerData& data, int conditionPercent) {
    const int c = limitTo(conditionPercent, 0, 100);
    if (c < 70) {
        set(data, PlayerField::Fitness, 100);
        set(data, PlayerField::FitnessScale, static_cast<std::uint16_t>(100 * c));
    } else {
        set(data, PlayerField::Fitness, static_cast<std::uint8_t>(c));
        set(data, PlayerField::FitnessScale, 10000);
    }
}

// Clearing the injury fields makes isInjured false, and the two fitness values give a condition of
// 100.
void fixInjury(PlayerData& data) {
    set(data, PlayerField::Fitness, 100);
    set(data, PlayerField::FitnessScale, 10000);
    set(data, PlayerField::Injury1, 0);
    set(data, PlayerField::Injury2, 0);
    set(data, PlayerField::Injury3, 0);
}

std::string averageRating(const TStatLine& line) {
    // Also keeps a zero divisor away from the calculations below.
    if (line.Apps == 0) return "--";
    // Two decimals of total / apps as printf's "%.2f" writes the quotient
    // (an export prints three per player). Unless the quotient lies exactly
    // halfway between two hundredths, the nearest hundredth in whole numbers
    // is the one the rounded quotient gives; halfway, the quotient's own
    // rounding decides, so it is written from the quotient.
    char buffer[32];
    // Doubling both sides keeps the half a whole number. For 1 / 8 = 0.125, 200 % 16 is 8, equal
    // to apps, so the quotient lies exactly halfway.
    const std::uint32_t twiceHundredfold = 200u * line.RatingTotal, apps = line.Apps;
    if (twiceHundredfold % (2 * apps) == apps) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(line.RatingTotal) / apps,
                                       std::chars_format::fixed, 2).ptr;
        return std::string(buffer, end);
    }
    // Adding apps, half of the divisor, rounds to the nearest: 20 / 3 gives 4003 / 6 = 667,
    // written as "6.67". Both decimals are always written, so 605 reads "6.05".
    const std::uint32_t hundredths = (twiceHundredfold + apps) / (2 * apps);
    char* end = std::to_chars(buffer, buffer + sizeof buffer, hundredths / 100).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + hundredths % 100 / 10);
    *end++ = static_cast<char>('0' + hundredths % 10);
    return std::string(buffer, end);
}

// Brings the rating total into line with the number of appearances. Without appearances it becomes
// 0, above 10 for each appearance it is cut to that maximum, and a total of 0 with appearances
// becomes 6; anything else is kept.
void recomputeRatingTotal(PlayerData& data, std::size_t statLineBase) {
    const auto apps = get(data, at(statLineBase, StatField::Apps));
    const auto total = get(data, at(statLineBase, StatField::RatingTotal));
    std::uint16_t result = total;
    if (apps == 0) result = 0;
    else if (total > 10 * apps) result = static_cast<std::uint16_t>(10 * apps);
    else if (total == 0) result = 6;
    set(data, at(statLineBase, StatField::RatingTotal), result);
}

// Lowest and highest total for this many appearances: 12 give 1 to 120. For 0 the upper end is
// below the lower one, so the pair is a usable range only from one appearance on.
std::pair<int, int> ratingTotalRange(int apps) { return {1, 10 * apps}; }

}  // namespace velmora
