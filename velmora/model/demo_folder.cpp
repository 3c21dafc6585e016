/*
 * Builds an invented game folder from a seed and writes it to disk. buildDemoSlot makes one slot
 * in memory: names and teams first, then the players that refer to them, then the squads,
 * transfers, short lists, managers and histories that refer to the players. All of it draws from
 * one generator, so adding, removing or moving a draw changes what follows for the same seed.
 * createSlotFiles turns the finished slot into its files through a DemoWriter, which opens new
 * files only and remembers them, so that a failure can be undone. Options should pass
 * demoOptionsError before a slot is built.
 */
#include "model/demo_folder.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <system_error>

#include "common/little_endian.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "records/data_file.hpp"
#include "records/positions.hpp"
#include "records/record_files.hpp"
#include "records/record_writer.hpp"

namespace velmora {

namespace {

using namespace std::string_view_literals;

// A fixed pseudo-random sequence (SplitMix64), the same on every platform
// and library, so that a seed always gives the same folder.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

    // Steps the state by an odd constant and mixes a copy of it. The unsigned arithmetic wraps by
    // definition, and as the mixed value never goes back into the state, the state takes all 2^64
    // values before it repeats.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in lo..hi.
    int between(int lo, int hi) {
        // Needs lo <= hi: with hi one below lo the divisor would be zero. Equal limits are allowed
        // and still use up a draw, which callers rely on for ranges such as 0..0.
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Compares one draw from 0..99, so 0 percent is never true, 100 percent is always true, and
    // either way the sequence moves on by one.
    bool chance(int percent) { return between(0, 99) < percent; }
    template <typename Container>
    std::size_t index(const Container& c) {
        // The container must not be empty, as its size is the divisor.
        return static_cast<std::size_t>(next() % c.size());
    }
    // Takes eight bytes from each draw, lowest first, by shifting rather than copying memory, so
    // the byte order of the machine plays no part. A span of 20 bytes uses three draws and drops
    // the last four bytes of the third.
    void fill(std::span<std::uint8_t> bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            std::uint64_t v = next();
            for (int k = 0; k < 8 && i < bytes.size(); ++k, ++i) {
                bytes[i] = static_cast<std::uint8_t>(v & 0xFF);
                v >>= 8;
            }
        }
    }

private:
    std::uint64_t state_;
};

// Invented names. Windows-1252 bytes: \xE9 e-acute, \xF6 o-umlaut, \xE7
// c-cedilla, \xF8 o-slash, \xF1 n-tilde, \xE1 a-acute, \xFC u-umlaut.
constexpr std::array kFirstNames = {
    "Alden"sv,  "Bram"sv,    "Caspar"sv,  "Dorian"sv,  "Edric"sv,   "Fenwick"sv, "Gareth"sv,  "Halden"sv,
    "Ivo"sv,    "Jasper"sv,  "Kellan"sv,  "Lorcan"sv,  "Marek"sv,   "Niall"sv,   "Oren"sv,    "Piers"sv,
    "Quillan"sv, "Rowan"sv,  "Soren"sv,   "Tobin"sv,   "Ulric"sv,   "Vance"sv,   "Wystan"sv,  "Yannick"sv,
    "Zeb"sv,    "Anselm"sv,  "Brice"sv,   "Cormac"sv,  "Dario"sv,   "Emrys"sv,   "Florin"sv,  "Gideon"sv,
    "Hollis"sv, "Idris"sv,   "Joren"sv,   "Kester"sv,  "Leander"sv, "Milo"sv,    "Nestor"sv,  "Osric"sv,
    "Pascal"sv, "Ravi"sv,    "Silas"sv,   "Teodor"sv,  "Umberto"sv, "Valen"sv,   "Wendel"sv,  "Xander"sv,
    "Yuri"sv,   "Zoltan"sv,  "Jos\xE9"sv, "Ren\xE9"sv, "Bj\xF6rn"sv, "Fran\xE7ois"sv, "S\xF8ren"sv,
    "I\xF1igo"sv,
};

// Two names are split into adjacent literals because a hex escape takes in every hex digit that
// follows it. Without the split, the "c" after \xE1 and the "e" after \xF1 would be read as part
// of the escape.
constexpr std::array kSurnames = {
    "Ashcombe"sv,   "Brackley"sv,  "Carrow"sv,     "Dunmore"sv,     "Elsworth"sv,   "Farrant"sv,
    "Garside"sv,    "Hesketh"sv,   "Ingleby"sv,    "Jessop"sv,      "Kettleby"sv,   "Lowther"sv,
    "Marchbank"sv,  "Nettleton"sv, "Ormsby"sv,     "Pennock"sv,     "Quarrie"sv,    "Rudge"sv,
    "Stannard"sv,   "Tredwell"sv,  "Underhill"sv,  "Varley"sv,      "Wolstenholme"sv, "Yardley"sv,
    "Zouch"sv,      "Abernathy"sv, "Blackwood"sv,  "Corrigan"sv,    "Dalgetty"sv,   "Everard"sv,
    "Fairclough"sv, "Gillam"sv,    "Hartigan"sv,   "Ilsley"sv,      "Juniper"sv,    "Kinnear"sv,
    "Lambourne"sv,  "Mottram"sv,   "Nightingale"sv, "Oakenfold"sv,  "Pargeter"sv,   "Rackham"sv,
    "Scrivener"sv,  "Thwaite"sv,   "Venables"sv,   "Whitcombe"sv,   "Van der Merwe"sv, "O'Dowd"sv,
    "Delacroix-Hume"sv, "Kov\xE1" "cs"sv, "Obermeyer"sv, "Dalbj\xF6rg"sv, "Le Cl\xE9ment"sv, "N\xFA\xF1" "ez"sv,
    "M\xFCllbrand"sv, "Str\xF8mberg"sv,
};

constexpr std::array kCityStarts = {
    "Ash"sv,  "Black"sv, "Bram"sv, "Castle"sv, "Dun"sv,  "East"sv,  "Fair"sv, "Glen"sv, "Hart"sv, "Iron"sv,
    "King"sv, "Lang"sv,  "Mill"sv, "North"sv,  "Oak"sv,  "Pen"sv,   "Red"sv,  "Stan"sv, "Thorn"sv, "Cr\xE8ve"sv,
};
constexpr std::array kCityEnds = {
    "borough"sv, "bridge"sv, "by"sv,  "caster"sv, "combe"sv, "dale"sv,  "field"sv, "ford"sv, "gate"sv, "ham"sv,
    "hurst"sv,   "ley"sv,    "mouth"sv, "port"sv, "stead"sv, "stow"sv,  "ton"sv,   "wick"sv, "worth"sv, "wood"sv,
};
constexpr std::size_t kCities = kCityStarts.size() * kCityEnds.size();  // 400

// The two forms of a club's second name: Full goes into the long team name and Short into the
// short one.
struct Nickname {
    std::string_view Full;
    std::string_view Short;
};
constexpr std::array<Nickname, 12> kNicknames = {{
    {"United", "Utd"}, {"City", "City"}, {"Town", "Town"}, {"Rovers", "Rov"}, {"Athletic", "Ath"},
    {"Wanderers", "Wdrs"}, {"Albion", "Alb"}, {"Rangers", "Rgrs"}, {"Villa", "Villa"}, {"County", "Cnty"},
    {"Harriers", "Harr"}, {"Celtic", "Celt"},
}};
constexpr std::array kGrounds = {"Park"sv, "Road"sv, "Lane"sv, "Stadium"sv, "Ground"sv, "Arena"sv};

constexpr std::array kNationStarts = {
    "Val"sv, "Ost"sv, "Cal"sv, "Nor"sv, "Bres"sv, "Lus"sv, "Mer"sv, "Tar"sv, "Eld"sv, "Sun"sv,
    "Kar"sv, "Zel"sv, "Ard"sv, "Bel"sv, "Cor"sv, "Dra"sv, "Fen"sv, "Gal"sv, "Hel"sv, "Ist"sv,
};
constexpr std::array kNationEnds = {
    "doria"sv, "mark"sv, "edra"sv, "venia"sv, "cavia"sv, "andia"sv, "ovia"sv, "\xE9ria"sv, "land"sv, "stan"sv,
};
// Each start can be joined to each end once, so this is how many nations can be named before a
// name repeats. demoNationCount uses it as its upper limit.
constexpr int kMaxNations = static_cast<int>(kNationStarts.size() * kNationEnds.size());  // 200

// Typical position sets, encoded through the codec so that every stored
// mask is one the editor itself would write.
constexpr std::array<std::uint32_t, 14> kPositionSets = {
    kPosGoalkeeper | kSideCentral,
    kPosDefender | kSideRight,
    kPosDefender | kSideLeft,
    kPosDefender | kSideCentral,
    kPosSweeper | kPosDefender | kSideCentral,
    kPosAnchor | kPosMidfielder | kSideCentral,
    kPosMidfielder | kSideRight,
    kPosMidfielder | kSideLeft,
    kPosMidfielder | kSideCentral,
    kPosSupport | kPosMidfielder | kSideCentral,
    kPosSupport | kPosAttacker | kSideCentral,
    kPosAttacker | kSideCentral,
    kPosDefender | kPosMidfielder | kSideLeft,
    kPosAttacker | kSideLeft | kSideRight,
};

// Copies the set bit by bit into the flag structure the codec takes. A position bit added to
// kPositionSets has to be handled here too, or it would be lost without notice.
std::uint32_t encodedPositions(std::uint32_t set) {
    TPositionFlags f;
    f.Goalkeeper = (set & kPosGoalkeeper) != 0;
    f.Sweeper = (set & kPosSweeper) != 0;
    f.Defender = (set & kPosDefender) != 0;
    f.Anchor = (set & kPosAnchor) != 0;
    f.Midfielder = (set & kPosMidfielder) != 0;
    f.Support = (set & kPosSupport) != 0;
    f.Attacker = (set & kPosAttacker) != 0;
    f.LeftSide = (set & kSideLeft) != 0;
    f.RightSide = (set & kSideRight) != 0;
    f.CentralSide = (set & kSideCentral) != 0;
    return encodePositions(f);
}

// Sunday = 1 ... Saturday = 7.
std::uint8_t weekdayOf(int year, int month, int day) {
    // Month offsets for a weekday formula in which January and February belong to the year before,
    // so that a leap day falls at the end of the counted year. For 3 August 1997 the sum is 1997 +
    // 499 - 19 + 4 + 1 + 3 = 2485, which 7 divides exactly; the result is 0 + 1 = 1, a Sunday.
    static constexpr int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return static_cast<std::uint8_t>((year + year / 4 - year / 100 + year / 400 + t[month - 1] + day) % 7 + 1);
}

// Slot s plays on 3 August 1997 plus 41 days for each slot before it.
TGameDate slotDate(int slot) {
    int year = 1997, month = 8, day = 3;
    // Walks forward one day at a time so that month ends and leap years come from monthLength,
    // which takes years since 1900. Slot 2 moves 41 days: 28 to reach 31 August and 13 more to 13
    // September 1997, a Saturday.
    for (int i = 0; i < 41 * (slot - 1); ++i) {
        if (++day > monthLength(month, year - 1900)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    TGameDate date;
    // Goes up by the same 41 as the calendar date, so the distance between two slots agrees in
    // both: slot 1 holds 256 and slot 2 holds 297.
    date.DateWord0 = static_cast<std::uint16_t>(0x0100 + 41 * (slot - 1));
    date.Weekday = weekdayOf(year, month, day);
    date.Day = static_cast<std::uint8_t>(day);
    date.Month = static_cast<std::uint8_t>(month);
    date.Year = static_cast<std::uint8_t>(year - 1900);
    date.DateByte6 = static_cast<std::uint8_t>(3 + slot);
    date.Unused7 = 0;
    return date;
}

std::string cityName(std::size_t club) {
    // The remainder picks the start and the quotient the end. Club 3 gives 21, which is start 1
    // and end 1: "Blackbridge".
    const std::size_t city = (club * 7) % kCities;  // 7 is coprime to 400: every city once per 400 clubs
    return std::string(kCityStarts[city % kCityStarts.size()]) + std::string(kCityEnds[city / kCityStarts.size()]);
}

TTeamRecord clubTexts(std::size_t club) {
    const std::string city = cityName(club);
    // Cities repeat after 400 clubs, so the nickname has to differ by then. Adding the round
    // number moves it by 401 places per round, which is 5 modulo 12, and a pair of city and
    // nickname returns only after 12 rounds or 4800 clubs. Club 1 is "Glenborough City".
    const Nickname& nick = kNicknames[(club / kCities + club) % kNicknames.size()];
    TTeamRecord t;
    t.FullName = city + " " + std::string(nick.Full);
    t.TeamName = city + " " + std::string(nick.Short);
    t.City = city;
    t.Stadium = city + " " + std::string(kGrounds[club % kGrounds.size()]);
    return t;
}

TTeamRecord nationTexts(std::size_t nation) {
    // Goes through all starts before moving on to the next end, so nation 25 takes start 5 and end
    // 1 and is called "Lusmark".
    const std::string name = std::string(kNationStarts[nation % kNationStarts.size()]) +
                             std::string(kNationEnds[(nation / kNationStarts.size()) % kNationEnds.size()]);
    TTeamRecord t;
    t.FullName = name;
    t.TeamName = name;
    t.City = cityName(nation * 13 + 5);
    t.Stadium = "National Stadium";
    return t;
}

// Draws from a range without a gap and then moves the upper part past the gap: 2 stays 2, 3
// becomes 5 and 52 becomes 54. Indexes 3 and 4 are therefore never given out.
std::uint16_t randomKit(DemoRandom& rng) {
    int index = rng.between(0, kColourCount - 3);  // 53 usable colours
    if (index >= 3) index += 2;                    // skip the two reserved ones
    return static_cast<std::uint16_t>(kColourBase + index);
}

// Writes three neighbouring bytes from base on: day, month, year. The values are narrowed without
// a check, so the caller passes a valid date with the year counted from 1900.
void setDate(PlayerData& data, std::size_t base, int day, int month, int yearSince1900) {
    data[base] = static_cast<std::uint8_t>(day);
    data[base + 1] = static_cast<std::uint8_t>(month);
    data[base + 2] = static_cast<std::uint8_t>(yearSince1900);
}

// startYearsAgo and expiryYearsOn are counted from the year of the game date. Wages come out as
// multiples of 50 from 50 to 6000.
TContract randomContract(DemoRandom& rng, const TGameDate& date, int startYearsAgo, int expiryYearsOn) {
    TContract c;
    c.Wages = static_cast<std::uint16_t>(rng.between(1, 120) * 50);
    c.ContractWord2 = static_cast<std::uint16_t>(rng.between(0, 3));
    c.StartMonth = static_cast<std::uint8_t>(rng.between(6, 9));
    c.StartYear = static_cast<std::uint8_t>(date.Year - startYearsAgo);
    // The day is drawn after the month and the year because they decide how many days there are to
    // choose from.
    c.StartDay = static_cast<std::uint8_t>(rng.between(1, monthLength(c.StartMonth, c.StartYear)));
    c.ExpiryMonth = static_cast<std::uint8_t>(rng.between(5, 7));
    c.ExpiryYear = static_cast<std::uint8_t>(date.Year + expiryYearsOn);
    c.ExpiryDay = static_cast<std::uint8_t>(rng.between(1, monthLength(c.ExpiryMonth, c.ExpiryYear)));
    for (auto& b : c.Bonuses) b = rng.chance(30) ? 1 : 0;
    for (auto& b : c.Clauses) b = rng.chance(15) ? 1 : 0;
    c.NoContract = 0;
    c.ContractStatus = rng.chance(20) ? 256 : 0;
    return c;
}

// Makes season figures that agree with each other, every one of them limited by the number of
// appearances. maxApps may be 0, as for a player without caps.
TStatLine randomStatLine(DemoRandom& rng, int maxApps, bool scorer) {
    TStatLine s;
    s.Apps = static_cast<std::uint8_t>(rng.between(0, maxApps));
    // Without appearances there is nothing to count, so the other figures keep their defaults and
    // no further draws are made.
    if (s.Apps == 0) {
        s.RatingTotal = 0;
        return s;
    }
    s.Goals = static_cast<std::uint8_t>(rng.between(0, scorer ? s.Apps : s.Apps / 6));
    s.Assists = static_cast<std::uint8_t>(rng.between(0, s.Apps / 3));
    // Gives an average rating between 5 and 9 per appearance. Forty appearances can reach 360,
    // which is why the total is kept in 16 bits.
    s.RatingTotal = static_cast<std::uint16_t>(s.Apps * rng.between(5, 8) + rng.between(0, s.Apps));
    s.MoM = static_cast<std::uint8_t>(rng.between(0, s.Apps / 5));
    s.Yellow = static_cast<std::uint8_t>(rng.between(0, s.Apps / 4));
    s.Red = static_cast<std::uint8_t>(rng.chance(10) ? 1 : 0);
    return s;
}

// Makes one player of the given club. The game date and the nation count of the slot must already
// be set. firstNos and surnameNos run parallel to the name tables, so the index that picks the
// text also picks its dictionary number. The random fill has to stay ahead of all the field
// writes, since it covers the whole record.
TPlayerRecord makePlayer(DemoRandom& rng, const DemoSlot& slot, const std::vector<std::uint32_t>& firstNos,
                         const std::vector<std::uint32_t>& surnameNos, std::uint16_t club, int clubCount) {
    const TGameDate& date = slot.GameDate;
    TPlayerRecord p;
    const std::size_t fi = rng.index(kFirstNames);
    const std::size_t si = rng.index(kSurnames);
    p.FirstName = std::string(kFirstNames[fi]);
    p.Surname = std::string(kSurnames[si]);
    PlayerData& d = p.Data;
    rng.fill(d);  // bytes the editor does not know keep whatever they hold

    set(d, PlayerField::FirstNameNo, firstNos[fi]);
    set(d, PlayerField::SurnameNo, surnameNos[si]);
    set(d, PlayerField::NationTeam, static_cast<std::uint16_t>(rng.between(0, slot.NationCount - 1)));
    // Seven players in ten have no caps. The value also limits the goals just below and the
    // appearances in the international figures further down, so a player without caps has neither.
    const int caps = rng.chance(70) ? 0 : rng.between(1, 90);
    set(d, PlayerField::IntCaps, static_cast<std::uint16_t>(caps));
    set(d, PlayerField::IntGoals, static_cast<std::uint8_t>(caps == 0 ? 0 : rng.between(0, caps / 3)));
    set(d, PlayerField::ClubTeam, club);
    set(d, PlayerField::Happiness, static_cast<std::uint8_t>(rng.between(20, 100)));

    // Counted from 1900 like the game date, so in 1997 the birth years run from 61 to 80.
    const int birthYear = date.Year - rng.between(17, 36);
    const int birthMonth = rng.between(1, 12);
    setDate(d, PlayerField::BirthDay.Offset, rng.between(1, monthLength(birthMonth, birthYear)), birthMonth,
            birthYear);

    const bool keeper = rng.chance(10);
    // Entry 0 is the goalkeeper set. Others draw from the 13 sets after it, and the 1 added turns
    // a place in that shortened span back into one in the full table: 0 becomes 1 and 12 becomes
    // 13.
    const std::uint32_t set0 = keeper ? kPositionSets[0] : kPositionSets[1 + rng.index(std::span(kPositionSets).subspan(1))];
    setPositionsMask(d, encodedPositions(set0));
    // Only sets with the attacker bit get the higher goal limit in randomStatLine; the others
    // score at most one goal in six appearances.
    const bool scorer = (set0 & kPosAttacker) != 0;

    // Potential is built on top of ability and capped at 200, so it is never the lower of the two:
    // 190 plus 40 is stored as 200.
    const int ability = rng.between(40, 190);
    set(d, PlayerField::Ability, static_cast<std::uint16_t>(ability));
    set(d, PlayerField::Potential, static_cast<std::uint16_t>(std::min(200, ability + rng.between(0, 40))));
    set(d, PlayerField::Reputation, static_cast<std::uint16_t>(rng.between(10, 200)));
    set(d, PlayerField::Talent, static_cast<std::uint16_t>(rng.between(10, 200)));

    TContract contract = randomContract(rng, date, rng.between(0, 3), rng.between(1, 5));
    // Decided once and used twice, for the contract's own mark here and for transfer status 4
    // below, so that the two agree.
    const bool noContract = rng.chance(3);
    if (noContract) contract.NoContract = 1;
    writeContract(d, PlayerField::Contract, contract);
    // Starts four to seven years back and runs out in the game's current year, whereas the present
    // contract starts at most three years back and ends at least one year ahead.
    TContract previous = randomContract(rng, date, rng.between(4, 7), 0);
    previous.ContractStatus = 0;
    writeContract(d, PlayerField::PreviousContract, previous);

    set(d, PlayerField::AskingPrice, rng.chance(50) ? 0 : rng.between(1, 800) * 10000);
    // The first matching case wins, so a player without a contract is never listed. Values 1 to 3
    // matter later: buildDemoSlot makes a transfer entry for exactly those players, up to the
    // capacity of the transfer file.
    std::uint8_t status = 0;
    if (noContract) status = 4;
    else if (rng.chance(12)) status = static_cast<std::uint8_t>(rng.between(1, 3));
    else if (rng.chance(3)) status = 5;
    set(d, PlayerField::TransferStatus, status);

    set(d, PlayerField::OnLoan, 0);
    set(d, PlayerField::LoanTeam, 0);
    if (clubCount > 1 && rng.chance(2)) {
        // Draws from one club fewer than there are and steps over the player's own. With 10
        // nations, 5 clubs and own team 12, draws 0 and 1 stay while 2 and 3 become 3 and 4. At
        // least two clubs are needed, because the range would otherwise be empty and between()
        // would divide by zero.
        int loan = rng.between(0, clubCount - 2);
        if (slot.NationCount + loan >= club) ++loan;  // another club than his own
        set(d, PlayerField::OnLoan, 1);
        set(d, PlayerField::LoanTeam, static_cast<std::uint16_t>(slot.NationCount + loan));
    }

    // One draw decides for all three injury fields, so they are either all zero or all at least 1.
    const bool injured = rng.chance(4);
    set(d, PlayerField::Fitness, static_cast<std::uint8_t>(rng.between(70, 100)));
    set(d, PlayerField::FitnessScale, static_cast<std::uint16_t>(rng.chance(85) ? 10000 : rng.between(50, 99) * 100));
    set(d, PlayerField::Injury1, static_cast<std::uint16_t>(injured ? rng.between(1, 60) : 0));
    set(d, PlayerField::Injury2, static_cast<std::uint16_t>(injured ? rng.between(1, 30) : 0));
    set(d, PlayerField::Injury3, static_cast<std::uint8_t>(injured ? rng.between(1, 9) : 0));
    set(d, PlayerField::DomesticBans, static_cast<std::uint8_t>(rng.chance(5) ? rng.between(1, 3) : 0));
    set(d, PlayerField::RegionalBans, static_cast<std::uint8_t>(rng.chance(2) ? 1 : 0));
    set(d, PlayerField::InternationalBans, static_cast<std::uint8_t>(rng.chance(1) ? 1 : 0));

    for (std::size_t k = 0; k < PlayerField::SkillCount; ++k)
        d[PlayerField::Skills + k] = static_cast<std::uint8_t>(rng.between(1, 20));
    set(d, PlayerField::Morale, static_cast<std::uint8_t>(rng.between(1, 20)));

    writeStatLine(d, PlayerField::DomesticStats, randomStatLine(rng, 40, scorer));
    set(d, PlayerField::DisciplinePoints, static_cast<std::uint8_t>(rng.between(0, 30)));
    writeStatLine(d, PlayerField::RegionalStats, randomStatLine(rng, 10, scorer));
    // A player with 4 caps gets at most 4 appearances here, so the season's figure cannot pass the
    // career figure.
    writeStatLine(d, PlayerField::InternationalStats, randomStatLine(rng, std::min(caps, 10), scorer));

    // Form is stored as the sum of the ratings in the history, so both are made in the same loop.
    int ratings = 0;
    for (std::size_t k = 0; k < PlayerField::FormHistoryCount; ++k) {
        const int r = rng.between(4, 10);
        ratings += r;
        setFormRating(d, k, static_cast<std::uint8_t>(r));
    }
    set(d, PlayerField::Form, static_cast<std::uint8_t>(ratings));  // ten ratings: 40..100
    return p;
}

// Writes one entry of the short list: two 16-bit numbers and a byte. The index is not checked, so
// the caller keeps k below ShortListSlots.
void setShortListEntry(TeamData& d, std::size_t k, std::uint16_t player, std::uint16_t word, std::uint8_t byte) {
    const std::size_t o = TeamField::ShortList + TeamField::ShortListEntrySize * k;
    le::write<std::uint16_t>(d, o, player);
    le::write<std::uint16_t>(d, o + 2, word);
    d[o + 4] = byte;
}

// Fills a team's data and leaves its squad, selection and short list empty. buildDemoSlot puts the
// players in once they exist, so calling this later would wipe them out.
void makeTeamData(DemoRandom& rng, TTeamRecord& team, bool nation) {
    TeamData& d = team.Data;
    rng.fill(d);
    set(d, TeamField::HomeShirt, randomKit(rng));
    set(d, TeamField::HomeShorts, randomKit(rng));
    set(d, TeamField::AwayShirt, randomKit(rng));
    set(d, TeamField::AwayShorts, randomKit(rng));
    set(d, TeamField::Standard, static_cast<std::uint8_t>(rng.between(1, 20)));
    set(d, TeamField::Blend, static_cast<std::uint8_t>(rng.between(1, 20)));
    // Whole thousands, so the division by 100 in the seating line is exact and the seats come to
    // 30 to 100 percent of the capacity. A stadium of 40000 at 75 percent has 30000 seats.
    const int stadium = nation ? rng.between(40, 110) * 1000 : rng.between(3, 80) * 1000;
    set(d, TeamField::StadiumCapacity, stadium);
    set(d, TeamField::SeatingCapacity, stadium / 100 * rng.between(30, 100));
    set(d, TeamField::BalanceBase, rng.between(-200, 2000) * 10000);
    // Every slot gets the empty mark, not just those that stay unused, because the random fill
    // left values there that could pass for player numbers.
    for (std::size_t k = 0; k < TeamField::SquadSlots; ++k) set(d, squadEntry(k), kNoPlayer);
    set(d, TeamField::SquadCount, 0);
    for (std::size_t k = 0; k < TeamField::SelectionSlots; ++k) {
        const std::size_t o = TeamField::Selection + TeamField::SelectionEntrySize * k;
        le::write<std::uint16_t>(d, o, kNoPlayer);
        le::write<std::uint16_t>(d, o + 2, 0);
    }
    // Makes each slot an end entry, so the list is already closed wherever buildDemoSlot stops
    // writing.
    for (std::size_t k = 0; k < TeamField::ShortListSlots; ++k) setShortListEntry(d, k, kNoPlayer, kNoPlayer, 1);
    for (const FinanceRow& row : financeRows()) {
        // The month's amount is a multiple of 1000 within the row's own limit, and the season
        // figures are multiples of it. The largest possible, 1500000 times 12, is 18000000 and
        // fits 32 bits. Item 9 alone can turn negative, in the current month; for other rows the
        // && stops before the chance draw.
        const std::int32_t top = std::min<std::int32_t>(row.Max, nation ? 200000 : 1500000);
        const auto month = static_cast<std::int32_t>(rng.between(0, top / 1000)) * 1000;
        set(d, financeItem(FinanceColumn::ThisMonth, row.Item), row.Item == 9 && rng.chance(10) ? -month : month);
        set(d, financeItem(FinanceColumn::ThisSeason, row.Item), month * rng.between(1, 9));
        set(d, financeItem(FinanceColumn::LastSeason, row.Item), month * rng.between(8, 12));
    }
}

std::string captionFor(const DemoSlot& s, int slot) {
    // Needs the teams to be complete and at least one club among them, since the slot number is
    // taken modulo this count. Slot 1 names the first club, so its text starts "Demo 1: Ashborough
    // United".
    const std::size_t clubs = s.Teams.size() - static_cast<std::size_t>(s.NationCount);
    const std::string club =
        s.Teams[static_cast<std::size_t>(s.NationCount) + static_cast<std::size_t>(slot - 1) % clubs].FullName;
    static constexpr std::array kMonths = {"Jan"sv, "Feb"sv, "Mar"sv, "Apr"sv, "May"sv, "Jun"sv,
                                           "Jul"sv, "Aug"sv, "Sep"sv, "Oct"sv, "Nov"sv, "Dec"sv};
    std::string text = "Demo " + std::to_string(slot) + ": " + club + ", " +
                       std::string(kMonths[static_cast<std::size_t>(s.GameDate.Month - 1)]) + " " +
                       std::to_string(1900 + s.GameDate.Year);
    // Leaves room for at least one zero byte after the text when writeDemoFolder copies it into a
    // zeroed record.
    if (text.size() >= kCaptionRecordSize) text.resize(kCaptionRecordSize - 1);
    return text;
}

DemoResult failed(std::string message) { return {false, std::move(message)}; }

// Creates the files of a demo folder, each one new: a file of the same name
// that is already there is never opened, let alone replaced. It remembers
// what it created, so that a failure can take it all away again.
class DemoWriter {
public:
    explicit DemoWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Creates `name` and writes `size` bytes into it, chunk by chunk:
    // `chunk(offset, buffer)` fills `buffer` with the bytes from `offset`.
    template <typename Chunk>
    DemoResult create(const std::string& name, std::size_t size, std::size_t chunkSize, Chunk chunk) {
        const std::filesystem::path path = folder_ / name;
        std::string why;
        DataFile file = DataFile::open(path, DataFile::Access::CreateNew, &why);
        if (!file.isOpen()) return failed(why);
        // Noted only once the file has been opened as a new one, so undo() cannot remove a file
        // that was there before. It is noted before the first write, so a file left half written
        // is removed too.
        created_.push_back(path);
        Bytes buffer;
        // A size of 0 skips the loop and leaves an empty file. Otherwise chunkSize must be above
        // 0, or the offset would never move on.
        for (std::size_t at = 0; at < size; at += chunkSize) {
            // The buffer is zeroed for each chunk, so a callback has to write only the bytes that
            // are not zero.
            buffer.assign(std::min(chunkSize, size - at), 0);
            chunk(at, std::span<std::uint8_t>(buffer));
            const DataFile::WriteResult written = file.writeAt(static_cast<std::int64_t>(at), buffer);
            if (!written.ok()) return failed("cannot write " + path.string() + " (" + written.Reason + ")");
        }
        // An error reported on closing counts as a failed write, so the file is not taken for
        // complete.
        if (const std::string closing = file.close(); !closing.empty())
            return failed("cannot write " + path.string() + " (" + closing + ")");
        return {true, {}};
    }

    DemoResult create(const std::string& name, const Bytes& bytes) {
        // The whole content goes out as one chunk; the maximum keeps the step at 1 or more for
        // empty content as well.
        return create(name, bytes.size(), std::max<std::size_t>(bytes.size(), 1),
                      [&](std::size_t, std::span<std::uint8_t> out) { std::copy(bytes.begin(), bytes.end(), out.begin()); });
    }

    // Removes every file created so far; says what could not be removed.
    std::string undo() {
        // Goes on after a failure so that as many files as possible are removed, and collects the
        // names that stayed. A file that has already gone is no error. The list is cleared at the
        // end, so a second call does nothing.
        std::string left;
        for (const std::filesystem::path& path : created_) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            if (ec) left += (left.empty() ? "" : ", ") + path.filename().string();
        }
        created_.clear();
        return left;
    }

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> created_;
};

// Writes `records` fixed-size records, filling each from `fill`, about
// 1 MiB at a time.
template <typename Fill>
DemoResult createFixedRecords(DemoWriter& writer, const std::string& name, std::size_t records, std::size_t size,
                              Fill fill) {
    // A chunk is always a whole number of records, so none is split between two calls. Records of
    // 100 bytes go out 10485 at a time, and a record larger than 1 MiB goes out alone. The record
    // size must not be 0.
    const std::size_t perChunk = std::max<std::size_t>(1, (1u << 20) / size);
    return writer.create(name, records * size, perChunk * size, [&](std::size_t at, std::span<std::uint8_t> chunk) {
        const std::size_t first = at / size;
        for (std::size_t i = 0; i < chunk.size() / size; ++i) fill(first + i, chunk.subspan(i * size, size));
    });
}

// Gives the bare file name without a folder: "PLDATA" and slot 3 make "PLDATA3.S16".
std::string slotFileBase(std::string_view prefix, int slot) {
    return std::string(prefix) + std::to_string(slot) + ".S16";
}

// The seven files of one slot.
DemoResult createSlotFiles(DemoWriter& writer, int slot, const DemoSlot& s) {
    // Each step below returns at the first failure and leaves the files made so far in place.
    // Removing them is up to the caller, which holds the writer.
    auto write = [&](std::string_view prefix, const Bytes& bytes) {
        return writer.create(slotFileBase(prefix, slot), bytes);
    };
    if (auto r = write(kPlayerFilePrefix, playerFileBytes(s.Players)); !r) return r;
    if (auto r = write(kTeamFilePrefix, teamFileBytes(s.Teams)); !r) return r;

    std::vector<RecordImage> names;
    names.reserve(s.Names.size());
    for (const DemoName& n : s.Names) names.push_back(nameImage(n.Text, n.NameId, n.NameCode));
    if (auto r = write(kNameFilePrefix,
                       recordFileBytes(static_cast<std::uint32_t>(names.size()), CountWidth::U32, names));
        !r)
        return r;

    // Apart from the game date in its first bytes, this file is all zeros.
    Bytes general(512, 0);
    const auto date = s.GameDate.toBytes();
    std::copy(date.begin(), date.end(), general.begin());
    if (auto r = write(kGeneralFilePrefix, general); !r) return r;

    if (auto r = write(kTransferFilePrefix, transferFileBytes(s.Transfers)); !r) return r;

    // This file has no header, so a record belongs to a player purely by its position, and a
    // player without lines must still take up a whole record. Lines beyond kPlayerHistoryEntries
    // are dropped and unused ones stay zero.
    if (auto r = createFixedRecords(writer, slotFileBase(kPlayerHistoryFilePrefix, slot), s.PlayerHistory.size(),
                                    kPlayerHistoryRecordSize,
                                    [&](std::size_t p, std::span<std::uint8_t> record) {
                                        const auto& lines = s.PlayerHistory[p];
                                        for (std::size_t k = 0; k < std::min(lines.size(), kPlayerHistoryEntries); ++k) {
                                            const auto e = encodePlayerHistoryLine(lines[k]);
                                            std::copy(e.begin(), e.end(), record.begin() + static_cast<std::ptrdiff_t>(k * e.size()));
                                        }
                                    });
        !r)
        return r;
    // Laid out like the player histories, but the position is the manager's number, as given out
    // in buildDemoSlot.
    return createFixedRecords(writer, slotFileBase(kManagerHistoryFilePrefix, slot), s.ManagerHistory.size(),
                              kManagerHistoryRecordSize, [&](std::size_t m, std::span<std::uint8_t> record) {
                                  const auto& lines = s.ManagerHistory[m];
                                  for (std::size_t k = 0; k < std::min(lines.size(), kManagerHistoryEntries); ++k) {
                                      const auto e = encodeManagerHistoryLine(lines[k]);
                                      std::copy(e.begin(), e.end(), record.begin() + static_cast<std::ptrdiff_t>(k * e.size()));
                                  }
                              });
}

// A failure after some files were created: they are removed again, and the
// message says so (or names those that stayed).
DemoResult undone(DemoWriter& writer, DemoResult failure) {
    // Undo runs before the message is completed because the ending depends on whether anything was
    // left behind.
    const std::string left = writer.undo();
    failure.Message += left.empty() ? "; the files written so far were removed"
                                    : "; these files written so far could not be removed: " + left;
    return failure;
}

}  // namespace

int demoNationCount(int teams) {
    // One team in ten is a nation, and the upper limit of teams - 1 leaves at least one club. 3000
    // teams would give 200 nations and 2800 clubs. std::clamp needs its limits in order, so teams
    // must be greater than kDemoMinNations.
    return std::clamp(teams / 10, kDemoMinNations, std::min(kMaxNations, teams - 1));
}

// Returns an empty text when the options can be used. The number of teams is checked before
// demoNationCount is called with it, since that function relies on the range.
std::string demoOptionsError(const DemoOptions& o) {
    if (o.Slots < 1 || o.Slots > kDemoMaxSlots)
        return "the number of slots must be 1.." + std::to_string(kDemoMaxSlots);
    if (o.Teams < kDemoMinTeams || o.Teams > kDemoMaxTeams)
        return "the number of teams must be " + std::to_string(kDemoMinTeams) + ".." + std::to_string(kDemoMaxTeams);
    if (o.Players < 1 || o.Players > kDemoMaxPlayers)
        return "the number of players must be 1.." + std::to_string(kDemoMaxPlayers);
    // Nations have no squads here, so only the clubs count. The wider type keeps the product with
    // the squad size from overflowing.
    const long long clubs = o.Teams - demoNationCount(o.Teams);
    if (o.Players > clubs * kSquadMax)
        return std::to_string(o.Players) + " players do not fit the squads of " + std::to_string(clubs) +
               " clubs (30 each)";
    return {};
}

DemoSlot buildDemoSlot(const DemoOptions& options, int slotNo) {
    // The slot number is part of the starting state, so a slot's content does not depend on which
    // slots were built before it or on how many there are.
    DemoRandom rng(options.Seed * 0x100000001B3ull + static_cast<std::uint64_t>(slotNo) * 0x9E3779B9ull);
    DemoSlot s;
    s.GameDate = slotDate(slotNo);
    s.NationCount = demoNationCount(options.Teams);
    const auto teamCount = static_cast<std::size_t>(options.Teams);
    const auto playerCount = static_cast<std::size_t>(options.Players);
    const auto nations = static_cast<std::size_t>(s.NationCount);
    const std::size_t clubs = teamCount - nations;

    // The dictionary: every first name, then every surname. NameId and
    // NameCode differ from the entry's place so that lookups must use them.
    std::vector<std::uint32_t> firstNos, surnameNos;
    // Entry k gets NameId 2k + 1 and code 40000 - 3k, and the returned number, which players
    // store, is NameId + 1. Entry 5 therefore has ID 11, code 39985 and number 12. The managers'
    // part further down reverses this, so both must change together.
    auto addName = [&](std::string_view text) {
        const auto k = static_cast<std::uint32_t>(s.Names.size());
        s.Names.push_back({std::string(text), 2 * k + 1, static_cast<std::uint16_t>(40000 - 3 * k)});
        return s.Names.back().NameId + 1;
    };
    for (auto n : kFirstNames) firstNos.push_back(addName(n));
    for (auto n : kSurnames) surnameNos.push_back(addName(n));

    // Teams: nations first, then clubs.
    s.Teams.reserve(teamCount);
    // A team's index is its number in the whole slot: nations take the first places and club c
    // stands at nations + c. Loans, bids and histories all count on this order.
    for (std::size_t t = 0; t < teamCount; ++t) {
        TTeamRecord team = t < nations ? nationTexts(t) : clubTexts(t - nations);
        makeTeamData(rng, team, t < nations);
        s.Teams.push_back(std::move(team));
    }

    // Players, dealt round the clubs so that squads differ by one at most.
    s.Players.reserve(playerCount);
    std::vector<std::vector<std::uint16_t>> squads(clubs);
    for (std::size_t p = 0; p < playerCount; ++p) {
        // With 3 clubs and 8 players the squads get 3, 3 and 2. The same club number goes into the
        // squad list and into the player's own record, so the two always agree.
        const std::size_t club = p % clubs;
        squads[club].push_back(static_cast<std::uint16_t>(p));
        s.Players.push_back(makePlayer(rng, s, firstNos, surnameNos, static_cast<std::uint16_t>(nations + club),
                                       static_cast<int>(clubs)));
    }

    // Squads and selections.
    for (std::size_t c = 0; c < clubs; ++c) {
        TeamData& d = s.Teams[nations + c].Data;
        // Overwrites the first empty slots only; those after the squad keep the empty mark from
        // makeTeamData. The squad has to fit SquadSlots, which is what the players-per-club check
        // in demoOptionsError is for.
        for (std::size_t k = 0; k < squads[c].size(); ++k) set(d, squadEntry(k), squads[c][k]);
        set(d, TeamField::SquadCount, static_cast<std::uint16_t>(squads[c].size()));
        // The selection is simply the start of the squad, cut off at the number of selection
        // slots.
        for (std::size_t k = 0; k < std::min(squads[c].size(), TeamField::SelectionSlots); ++k)
            set(d, selectionEntry(k), squads[c][k]);
    }

    // Transfers: listed players, each with up to four bids from other clubs.
    for (std::size_t p = 0; p < playerCount && s.Transfers.size() < kTransferCapacity; ++p) {
        const auto status = get(s.Players[p].Data, PlayerField::TransferStatus);
        if (status < 1 || status > 3) continue;
        TTransferEntry e;
        e.OfferedPlayer = static_cast<std::uint16_t>(p);
        const std::uint16_t own = get(s.Players[p].Data, PlayerField::ClubTeam);
        // A player's own club does not bid, so there can be no more bidders than other clubs. With
        // a single club the draw is skipped.
        const int wanted = clubs > 1 ? rng.between(0, static_cast<int>(std::min<std::size_t>(4, clubs - 1))) : 0;
        for (int b = 0; b < wanted; ++b) {
            std::uint16_t team = 0;
            bool fresh = false;
            // Draws again when the club is the player's own or has already bid, at most eight
            // times. If no new club turns up the bid is dropped, so a player may end up with fewer
            // bids than wanted.
            for (int attempt = 0; attempt < 8 && !fresh; ++attempt) {
                team = static_cast<std::uint16_t>(nations + static_cast<std::size_t>(rng.next() % clubs));
                fresh = team != own && std::none_of(e.Bids.begin(), e.Bids.begin() + e.BidCount,
                                                    [&](const TBid& x) { return x.BiddingTeam == team; });
            }
            if (!fresh) continue;
            // BidCount is both the next free place and the number of bids, and it grows only after
            // a bid is filled in, so the bids have no gaps.
            e.Bids[e.BidCount].BiddingTeam = team;
            e.Bids[e.BidCount].Value = static_cast<std::uint32_t>(rng.between(5, 500) * 10000);
            e.Bids[e.BidCount].Flag = static_cast<std::uint8_t>(rng.between(0, 2));
            ++e.BidCount;
        }
        s.Transfers.push_back(e);
    }

    // Short lists: up to five players of other clubs, transfer-listed ones
    // first, then the end entry.
    for (std::size_t c = 0; c < clubs; ++c) {
        TTeamRecord& team = s.Teams[nations + c];
        const int wanted = rng.chance(30) ? 0 : rng.between(1, 5);
        std::vector<std::uint16_t> list;
        // Own players and repeats use up a try without adding anything, so the tries are limited
        // to three per wanted player. This ends the loop even when there are hardly any other
        // players to choose from.
        for (int k = 0; k < wanted * 3 && static_cast<int>(list.size()) < wanted; ++k) {
            std::uint16_t p = 0;
            // The test for an empty list comes first because index() would divide by zero on it.
            if (!s.Transfers.empty() && rng.chance(50)) p = s.Transfers[rng.index(s.Transfers)].OfferedPlayer;
            else p = static_cast<std::uint16_t>(rng.next() % playerCount);
            if (get(s.Players[p].Data, PlayerField::ClubTeam) == static_cast<std::uint16_t>(nations + c)) continue;
            if (std::find(list.begin(), list.end(), p) != list.end()) continue;
            list.push_back(p);
        }
        for (std::size_t k = 0; k < list.size(); ++k)
            setShortListEntry(team.Data, k, list[k], static_cast<std::uint16_t>(rng.between(0, 3)),
                              static_cast<std::uint8_t>(rng.between(0, 1)));
        // The end entry goes right behind the last player. After five players that is index 5, the
        // sixth slot.
        setShortListEntry(team.Data, list.size(), kNoPlayer, kNoPlayer, 1);
    }

    // Managers: most teams have one, numbered in team order.
    std::uint16_t managers = 0;
    for (std::size_t t = 0; t < teamCount; ++t) {
        const bool none = rng.chance(12);
        set(s.Teams[t].Data, TeamField::ManagerNo, none ? kNoManager : managers);
        // Leaving before both the count and the history are extended keeps them in step. If team 1
        // has no manager, teams 0 and 2 get numbers 0 and 1, and these are also their places in
        // ManagerHistory.
        if (none) continue;
        ++managers;
        std::vector<ManagerHistoryLine> lines;
        if (t >= nations) {
            const auto& squad = squads[t - nations];
            // Uses the first players of the squad as signings, three at most. Managers of nations
            // get a record without lines.
            for (std::size_t k = 0; k < std::min<std::size_t>(squad.size(), 3); ++k) {
                const PlayerData& pd = s.Players[squad[k]].Data;
                auto codeOf = [&](std::uint32_t no) {
                    // Turns a stored name number back into its dictionary place: 12 gives (12 - 2)
                    // / 2 = 5. The history keeps the name's code rather than this number.
                    return static_cast<std::int32_t>(s.Names[(no - 2) / 2].NameCode);
                };
                ManagerHistoryLine line;
                line.Team = static_cast<std::uint16_t>(t);
                line.Kind = kManagerSignedPlayer;
                line.DateWord0Low = static_cast<std::uint8_t>(s.GameDate.DateWord0 & 0xFF);
                // Stops at 28 because the month is drawn separately and every month has that many
                // days.
                line.Day = static_cast<std::uint8_t>(rng.between(1, 28));
                line.Month = static_cast<std::uint8_t>(rng.between(1, 12));
                // One year further back for each line, so the newest signing comes first: in 1997
                // the years are 96, 95 and 94.
                line.YearSince1900 = static_cast<std::uint8_t>(s.GameDate.Year - 1 - static_cast<int>(k));
                line.FirstNameCode = codeOf(get(pd, PlayerField::FirstNameNo));
                line.SurnameCode = codeOf(get(pd, PlayerField::SurnameNo));
                line.OtherTeam = static_cast<std::int32_t>(nations + static_cast<std::size_t>(rng.next() % clubs));
                lines.push_back(line);
            }
        }
        s.ManagerHistory.push_back(std::move(lines));
    }

    // Player histories: the current club opened, and for most players a
    // previous club opened and closed with that season's figures.
    s.PlayerHistory.resize(playerCount);
    for (std::size_t p = 0; p < playerCount; ++p) {
        auto& lines = s.PlayerHistory[p];
        PlayerHistoryLine current;
        // The lines run from newest to oldest. In slot 1, where the game date holds 4, the current
        // club opens at 3, the previous one closes at 3 and had opened at 2.
        current.DateByte6 = static_cast<std::uint8_t>(s.GameDate.DateByte6 - 1);
        current.Team = get(s.Players[p].Data, PlayerField::ClubTeam);
        current.OpensClub = 1;
        lines.push_back(current);
        if (!rng.chance(70)) continue;
        PlayerHistoryLine closing;
        closing.DateByte6 = current.DateByte6;
        closing.Team = static_cast<std::uint16_t>(nations + static_cast<std::size_t>(rng.next() % clubs));
        // At least one appearance, so a closed season always has figures to show. Goals and
        // assists are each limited to a third of it.
        closing.Appearances = static_cast<std::uint8_t>(rng.between(1, 45));
        closing.Goals = static_cast<std::uint8_t>(rng.between(0, closing.Appearances / 3));
        closing.Assists = static_cast<std::uint8_t>(rng.between(0, closing.Appearances / 3));
        closing.RatingTotal = static_cast<std::uint16_t>(closing.Appearances * rng.between(5, 8));
        closing.ManOfTheMatch = static_cast<std::uint8_t>(rng.between(0, 3));
        closing.YellowCards = static_cast<std::uint8_t>(rng.between(0, 6));
        closing.RedCards = static_cast<std::uint8_t>(rng.between(0, 1));
        closing.DisciplinePoints = static_cast<std::uint8_t>(rng.between(0, 20));
        lines.push_back(closing);
        PlayerHistoryLine opened;
        opened.DateByte6 = static_cast<std::uint8_t>(current.DateByte6 - 1);
        // Repeats the closing line's club so that the two lines form a pair for one stay.
        opened.Team = closing.Team;
        opened.OpensClub = 1;
        lines.push_back(opened);
    }

    // Has to follow the teams and the game date, as the text is made from both.
    s.Caption = captionFor(s, slotNo);
    return s;
}

// Adds one slot's files to a folder without touching its caption index or program file. If one of
// the names is already taken it fails, and only the files made by this call are removed.
DemoResult writeDemoSlot(const std::filesystem::path& folder, int slot, const DemoSlot& s) {
    DemoWriter writer(folder);
    if (DemoResult r = createSlotFiles(writer, slot, s); !r) return undone(writer, std::move(r));
    return {true, {}};
}

DemoResult writeDemoFolder(const std::filesystem::path& folder, const DemoOptions& options) {
    if (std::string error = demoOptionsError(options); !error.empty()) return failed(error);
    std::error_code ec;
    // Looks at the link itself, so a link that leads nowhere counts as existing. It is then
    // refused as not being a folder instead of being passed on to create_directories.
    const auto status = std::filesystem::symlink_status(folder, ec);
    const bool existed = std::filesystem::exists(status);
    if (existed) {
        if (!std::filesystem::is_directory(folder, ec))
            return failed(folder.string() + " is not a folder; nothing was written");
        const std::filesystem::directory_iterator first(folder, ec);
        // Checked before the emptiness test because a failed iterator equals the end iterator and
        // would make an unreadable folder look empty.
        if (ec) return failed("cannot read the folder " + folder.string() + "; nothing was written");
        if (first != std::filesystem::directory_iterator())
            return failed(folder.string() + " is not empty; a demo folder is written only into a new or empty "
                                            "folder, so that no game's files are replaced; nothing was written");
    } else {
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder, ec))
            return failed("cannot create the folder " + folder.string());
    }

    DemoWriter writer(folder);
    // Files go first and the folder second, as a folder that still holds something cannot be
    // removed. A folder that existed before stays in any case.
    auto fail = [&](DemoResult failure) {
        failure = undone(writer, std::move(failure));
        if (!existed) std::filesystem::remove(folder, ec);  // only when empty, as it was made here
        return failure;
    };
    // An empty file under the program's name; nothing is written into it.
    if (DemoResult r = writer.create(std::string(kGameProgramFile), {}); !r) return fail(std::move(r));
    Bytes captions;
    for (int slot = 1; slot <= options.Slots; ++slot) {
        // Built and written one at a time, so only a single slot's content is in memory however
        // many are asked for.
        const DemoSlot contents = buildDemoSlot(options, slot);
        Bytes record(kCaptionRecordSize, 0);
        std::copy(contents.Caption.begin(), contents.Caption.end(), record.begin());
        // Records are added in slot order, so slot n has its caption at (n - 1) *
        // kCaptionRecordSize.
        captions.insert(captions.end(), record.begin(), record.end());
        if (DemoResult r = createSlotFiles(writer, slot, contents); !r) return fail(std::move(r));
    }
    // Written last, so the index exists only after all the slots it lists have been written.
    if (DemoResult r = writer.create(std::string(kSlotIndexFile), captions); !r) return fail(std::move(r));
    return {true, {}};
}

}  // namespace velmora
