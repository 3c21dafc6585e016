#pragma once
// The player data block (340 bytes) field by field, its limits, and the
// rules that turn stored values into what the player pages show and back.
// Bytes not named here are never changed: every operation writes only the
// fields it names.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/field_access.hpp"
#include "records/record_types.hpp"

namespace velmora {

// The current day of the saved game as the general data file stores it:
// Day 1..31, Month 1..12, Year = years since 1900. It carries the three
// fields of the game date that players' dates are bounded and aged by, in
// the same order and with the same names.
struct GameDay {
    std::uint8_t Day = 1;
    std::uint8_t Month = 1;
    std::uint8_t Year = 0;
};

// ---------------------------------------------------------------------------
// Offsets of the player data block.

namespace PlayerField {
inline constexpr FieldAt<std::uint32_t> FirstNameNo{0};
inline constexpr FieldAt<std::uint32_t> SurnameNo{4};
inline constexpr FieldAt<std::uint16_t> NationTeam{8};
inline constexpr FieldAt<std::uint16_t> IntCaps{10};
inline constexpr FieldAt<std::uint8_t> IntGoals{12};
inline constexpr FieldAt<std::uint16_t> ClubTeam{15};
inline constexpr FieldAt<std::uint8_t> Happiness{19};
inline constexpr FieldAt<std::uint8_t> BirthDay{20};
inline constexpr FieldAt<std::uint8_t> BirthMonth{21};
inline constexpr FieldAt<std::uint8_t> BirthYear{22};
inline constexpr std::size_t Positions = 23;  // 3 bytes, low byte first
inline constexpr FieldAt<std::uint16_t> Ability{26};
inline constexpr FieldAt<std::uint16_t> Potential{28};
inline constexpr FieldAt<std::uint16_t> Reputation{30};
inline constexpr FieldAt<std::uint16_t> Talent{34};
inline constexpr std::size_t Contract = 64;          // TContract, 23 bytes
inline constexpr std::size_t PreviousContract = 87;  // TContract, 23 bytes
inline constexpr FieldAt<std::int32_t> AskingPrice{110};
inline constexpr FieldAt<std::uint8_t> TransferStatus{118};
inline constexpr FieldAt<std::uint16_t> LoanTeam{171};
inline constexpr FieldAt<std::uint8_t> OnLoan{174};
inline constexpr FieldAt<std::uint8_t> Fitness{177};
inline constexpr FieldAt<std::uint16_t> FitnessScale{178};
inline constexpr FieldAt<std::uint16_t> Injury1{181};
inline constexpr FieldAt<std::uint16_t> Injury2{183};
inline constexpr FieldAt<std::uint8_t> Injury3{185};
inline constexpr FieldAt<std::uint8_t> DomesticBans{190};
inline constexpr FieldAt<std::uint8_t> RegionalBans{199};
inline constexpr FieldAt<std::uint8_t> InternationalBans{208};
inline constexpr std::size_t Skills = 214;  // 24 bytes, one per skill
inline constexpr FieldAt<std::uint8_t> Morale{217};
inline constexpr std::size_t SkillCount = 24;
inline constexpr std::size_t DomesticStats = 247;  // TStatLine
inline constexpr FieldAt<std::uint8_t> DisciplinePoints{255};
inline constexpr std::size_t RegionalStats = 256;       // TStatLine
inline constexpr std::size_t InternationalStats = 264;  // TStatLine
inline constexpr std::size_t FormHistory = 272;         // 10 ratings, one at every second byte
inline constexpr std::size_t FormHistoryCount = 10;
inline constexpr FieldAt<std::uint8_t> Form{292};
// The bytes a form restore copies back: the ratings, Form and the byte after it.
inline constexpr std::size_t FormBlockSize = 22;
}  // namespace PlayerField

// Offsets inside a TContract (23 bytes); use with at(PlayerField::Contract, ...).
namespace ContractField {
inline constexpr std::size_t Size = 23;
inline constexpr FieldAt<std::uint16_t> Wages{0};
inline constexpr FieldAt<std::uint16_t> ContractWord2{2};
inline constexpr FieldAt<std::uint8_t> StartDay{4};
inline constexpr FieldAt<std::uint8_t> StartMonth{5};
inline constexpr FieldAt<std::uint8_t> StartYear{6};
inline constexpr FieldAt<std::uint8_t> ExpiryDay{7};
inline constexpr FieldAt<std::uint8_t> ExpiryMonth{8};
inline constexpr FieldAt<std::uint8_t> ExpiryYear{9};
inline constexpr std::size_t Bonuses = 10;  // 5 flag bytes
inline constexpr std::size_t Clauses = 15;  // 5 flag bytes
inline constexpr std::size_t FlagCount = 5;
inline constexpr FieldAt<std::uint8_t> NoContract{20};
inline constexpr FieldAt<std::uint16_t> ContractStatus{21};
}  // namespace ContractField

// Offsets inside a TStatLine (8 bytes); use with at(PlayerField::DomesticStats, ...).
namespace StatField {
inline constexpr std::size_t Size = 8;
inline constexpr FieldAt<std::uint8_t> Apps{0};
inline constexpr FieldAt<std::uint8_t> Goals{1};
inline constexpr FieldAt<std::uint8_t> Assists{2};
inline constexpr FieldAt<std::uint16_t> RatingTotal{3};
inline constexpr FieldAt<std::uint8_t> MoM{5};
inline constexpr FieldAt<std::uint8_t> Yellow{6};
inline constexpr FieldAt<std::uint8_t> Red{7};
}  // namespace StatField

// Named short-hands for the contract fields of the current contract.
namespace PlayerField {
inline constexpr FieldAt<std::uint16_t> Wages = at(Contract, ContractField::Wages);
inline constexpr FieldAt<std::uint8_t> ExpiryDay = at(Contract, ContractField::ExpiryDay);
inline constexpr FieldAt<std::uint8_t> ExpiryMonth = at(Contract, ContractField::ExpiryMonth);
inline constexpr FieldAt<std::uint8_t> ExpiryYear = at(Contract, ContractField::ExpiryYear);
inline constexpr FieldAt<std::uint8_t> NoContract = at(Contract, ContractField::NoContract);
}  // namespace PlayerField

// ---------------------------------------------------------------------------
// Descriptor tables (names as the editor and its JSON use them).

// Scalar fields of the block itself, with the editor's limits. BirthYear's
// limits depend on the game date (see birthYearRange); its entry holds the
// stored byte's range.
[[nodiscard]] std::span<const FieldInfo> playerFields();
// The fields of a TContract, offsets relative to its start.
[[nodiscard]] std::span<const FieldInfo> contractFields();
// The fields of a TStatLine, offsets relative to its start. RatingTotal's
// upper limit is 10 x Apps (see ratingTotalRange).
[[nodiscard]] std::span<const FieldInfo> statLineFields();

// The player's three statistics lines by name and block offset
// (DomesticStats, RegionalStats, InternationalStats).
struct StatLineBlock {
    std::string_view Name;
    std::size_t Base;
};
inline constexpr StatLineBlock kStatLineBlocks[] = {
    {"DomesticStats", PlayerField::DomesticStats},
    {"RegionalStats", PlayerField::RegionalStats},
    {"InternationalStats", PlayerField::InternationalStats},
};

// Looks a field up by name in one of the tables above.
[[nodiscard]] const FieldInfo* findField(std::span<const FieldInfo> table, std::string_view name);

struct SkillInfo {
    std::size_t Offset;
    std::string_view Caption;
    std::string_view GoalkeeperCaption;  // the caption for goalkeepers
};
// The 23 skills in block order (Morale, the byte at 217, is not among them).
[[nodiscard]] std::span<const SkillInfo> skills();
inline constexpr std::uint8_t kSkillMax = 20;

// The two contract flag lists in block order.
[[nodiscard]] std::span<const std::string_view> bonusCaptions();
[[nodiscard]] std::span<const std::string_view> clauseCaptions();

// ---------------------------------------------------------------------------
// Plain forms of the two sub-blocks; both cover every byte of their block.

struct TContract {
    std::uint16_t Wages = 0;
    std::uint16_t ContractWord2 = 0;
    std::uint8_t StartDay = 0, StartMonth = 0, StartYear = 0;
    std::uint8_t ExpiryDay = 0, ExpiryMonth = 0, ExpiryYear = 0;
    std::array<std::uint8_t, ContractField::FlagCount> Bonuses{};
    std::array<std::uint8_t, ContractField::FlagCount> Clauses{};
    std::uint8_t NoContract = 0;
    std::uint16_t ContractStatus = 0;
    friend bool operator==(const TContract&, const TContract&) = default;
};

struct TStatLine {
    std::uint8_t Apps = 0;
    std::uint8_t Goals = 0;
    std::uint8_t Assists = 0;
    std::uint16_t RatingTotal = 0;
    std::uint8_t MoM = 0;
    std::uint8_t Yellow = 0;
    std::uint8_t Red = 0;
    friend bool operator==(const TStatLine&, const TStatLine&) = default;
};

// `base` is PlayerField::Contract or PlayerField::PreviousContract.
[[nodiscard]] TContract readContract(const PlayerData& data, std::size_t base);
void writeContract(PlayerData& data, std::size_t base, const TContract& contract);
// `base` is one of PlayerField::DomesticStats, RegionalStats, InternationalStats.
[[nodiscard]] TStatLine readStatLine(const PlayerData& data, std::size_t base);
void writeStatLine(PlayerData& data, std::size_t base, const TStatLine& line);

// The 24-bit position mask (offsets 23..25, low byte first).
[[nodiscard]] std::uint32_t positionsMask(const PlayerData& data);
void setPositionsMask(PlayerData& data, std::uint32_t mask);
inline constexpr std::uint32_t kGoalkeeperBit = 0x2;
[[nodiscard]] bool isGoalkeeper(const PlayerData& data);
// The caption of a skill for this player (goalkeepers have three of their own).
[[nodiscard]] std::string_view skillCaption(const SkillInfo& skill, bool goalkeeper);

// Form ratings, index 0..9 (offsets 272, 274, ... 290).
[[nodiscard]] std::uint8_t formRating(const PlayerData& data, std::size_t index);
void setFormRating(PlayerData& data, std::size_t index, std::uint8_t rating);

// ---------------------------------------------------------------------------
// Names and teams.

// The display name by the setting FormatName (0..6; any other value as 0).
[[nodiscard]] std::string formatName(const std::string& firstName, const std::string& surname, int formatNo);
// The same name appended to `out`, for runs over many names that reuse one text.
void appendFormattedName(std::string& out, const std::string& firstName, const std::string& surname, int formatNo);
// FirstName + " " + Surname, or the surname alone without a first name.
[[nodiscard]] std::string fullPlayerName(const std::string& firstName, const std::string& surname);

// Reads the short name (TeamName) of a team by 0-based record number;
// nothing when the record cannot be read.
using TeamNameLookup = std::function<std::optional<std::string>(std::uint16_t teamNo)>;

// The team's TeamName, or "Unknown" when it cannot be read.
[[nodiscard]] std::string teamLabel(const TeamNameLookup& lookup, std::uint16_t teamNo);
// The loan club's name when OnLoan is set ("None" when it cannot be read), else "None".
[[nodiscard]] std::string loanText(const PlayerData& data, const TeamNameLookup& lookup);

// ---------------------------------------------------------------------------
// Dates.

// Days of a month (1..12) in the year 1900 + year.
[[nodiscard]] int monthLength(int month, int yearSince1900);
// Makes day/month/year (year - 1900) a valid date in place: a month of 0 or
// above 12 becomes 1; the day is brought into 1..month length.
void validateDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& yearSince1900);
// A full year as stored (full - 1900); a year outside 1900..2155 is stored as 70.
[[nodiscard]] std::uint8_t storedYear(int fullYear);

struct YearRange {
    int First;  // full years
    int Last;
};
// Birth years the editor offers: 1950 .. game year - 17.
[[nodiscard]] YearRange birthYearRange(GameDay game);
// Contract expiry years the editor offers: game year .. 2035.
[[nodiscard]] YearRange expiryYearRange(GameDay game);

// Whole years from the birth date (year - 1900) to the game date; 0 when
// the birth year is not before the game year.
[[nodiscard]] int playerAge(std::uint8_t birthDay, std::uint8_t birthMonth, std::uint8_t birthYear, GameDay game);
[[nodiscard]] int playerAge(const PlayerData& data, GameDay game);

// ---------------------------------------------------------------------------
// Limits applied each time a player is shown.

inline constexpr int kFirstBirthYear = 1950;
inline constexpr int kLastExpiryYear = 2035;
inline constexpr std::uint16_t kWagesMin = 1;
inline constexpr std::uint16_t kWagesMax = 60000;
inline constexpr std::int32_t kAskingPriceMax = 800000000;
inline constexpr std::uint8_t kTransferStatusMax = 5;
inline constexpr std::uint8_t kOnFreeTransfer = 4;
inline constexpr std::uint8_t kBansMax = 8;

// Applies every limit of the player pages to the record in place (the
// record shown, after the original copy was taken). A player without a
// contract is offered one first.
void normalisePlayer(TPlayerRecord& player, GameDay game);

// Sets up a new contract when NoContract is set: starts on the game date,
// expires in July..September five years on, ContractStatus 256, and the
// previous contract becomes a copy of it with status 0. Returns whether the
// record changed (false when the player has a contract).
bool offerContract(TPlayerRecord& player, GameDay game);
// The offer button is enabled when NoContract is set or the player is on a free transfer.
[[nodiscard]] bool offerContractEnabled(const PlayerData& data);

// ---------------------------------------------------------------------------
// Shown texts.

[[nodiscard]] std::string askingPriceText(const TPlayerRecord& player);

// The asking price after the money cell changed it to n: the price in
// thousands on its band's grid (n below 1,000 is 0), stored as whole
// thousands of that, and its text: "£ 1.2m" from a million on, "Automatic"
// for 0, else "£ 95k" (the thousands rounded for the text, halves up, so
// 7,600 reads "£ 8k" although 7,000 is stored).
struct MoneyValue {
    std::int32_t Stored = 0;
    std::string Text;
};
[[nodiscard]] MoneyValue moneyText(std::int64_t n);
// "£ 12,000": the wages as shown on the contract page.
[[nodiscard]] std::string wagesText(const PlayerData& data);
// A status chosen in the editor never becomes 4 (on a free transfer): a
// step onto 4 goes on to 5 from below and back to 3 from above.
[[nodiscard]] std::uint8_t skipFreeTransfer(std::uint8_t chosen, std::uint8_t before);
// TransferStatus 0..5 as text; an out-of-range value gives an empty text.
[[nodiscard]] std::string_view transferStatusText(int status);

[[nodiscard]] int moraleBand(int morale);
[[nodiscard]] std::string_view moraleText(int band);
[[nodiscard]] int formBand(int form);
[[nodiscard]] std::string_view formText(int band);
inline constexpr int kBandCount = 6;

// Choosing a morale band stores its top value, or the original's morale
// when the band is the original's.
void chooseMoraleBand(PlayerData& current, const PlayerData& original, int band);
// Choosing a form band sets all ten ratings and Form from the band, or
// restores the 22 form bytes of the original when the band is the original's.
void chooseFormBand(PlayerData& current, const PlayerData& original, int band);

// Injured when Injury1 and Injury2 are both non-zero.
[[nodiscard]] bool isInjured(const PlayerData& data);
// Fitness x FitnessScale / 10000 (integer division).
[[nodiscard]] int condition(const PlayerData& data);
// "Injured" or the condition and "%".
[[nodiscard]] std::string conditionText(const TPlayerRecord& player);
// Stores a condition 0..100 in Fitness and FitnessScale.
void setCondition(PlayerData& data, int conditionPercent);
// Clears an injury: fitness full, the three injury values zero.
void fixInjury(PlayerData& data);

// RatingTotal / Apps as "%2.2f", "--" without appearances.
[[nodiscard]] std::string averageRating(const TStatLine& line);
// After Apps or RatingTotal of a line was edited: without appearances the
// total is 0; with them, an average above 10 becomes 10 and a total of 0
// becomes 6.
void recomputeRatingTotal(PlayerData& data, std::size_t statLineBase);
// The range of RatingTotal for a line with `apps` appearances (1 .. 10 x apps).
[[nodiscard]] std::pair<int, int> ratingTotalRange(int apps);

}  // namespace velmora
