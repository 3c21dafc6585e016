#include "ui/player_bindings.hpp"

#include <array>

namespace velmora {

namespace {

constexpr std::string_view kContractPrefix = "Contract.";
constexpr std::string_view kSkillPrefix = "Skill.";
// The three statistics lines by the prefix of their fields.
struct StatLinePrefix {
    std::string_view Prefix;
    std::size_t Offset;
};
constexpr std::array<StatLinePrefix, kStatColumns> kStatLinePrefixes{{
    {"Domestic.", PlayerField::DomesticStats},
    {"Regional.", PlayerField::RegionalStats},
    {"International.", PlayerField::InternationalStats},
}};

// Columns of the Profile tab: caption labels at the left, values beside them.
constexpr int kValueLeft = 122;
constexpr int kRowHeight = 22;
constexpr int kBirthdateTop = 86;

// The Skill tab: three columns of caption label and cell, eight rows.
constexpr int kSkillCellLeft[3] = {122, 282, 442};
constexpr int kSkillCellWidth = 38;
constexpr int kSkillTop = 8;
constexpr int kSkillPitch = 26;

constexpr PlayerCellBinding skillRow(std::string_view control, std::string_view caption, std::string_view field,
                                     int column, int line) {
    return PlayerCellBinding{control, PlayerTab::Skill,
                             {kSkillCellLeft[column], kSkillTop + kSkillPitch * line, kSkillCellWidth, kRowHeight},
                             caption, field, CellVariant::Integer, CellDate::None, 0, kSkillMax, CellRange::Fixed,
                             kMask74, TextRule::Clamped, {}};
}

// The Miscellaneous tab: a group box per level, the cell at its left and a
// gauge beside it.
constexpr int kLevelTop = 24;
constexpr int kLevelPitch = 50;

constexpr PlayerCellBinding levelRow(std::string_view control, std::string_view field, std::int64_t max, int line) {
    return PlayerCellBinding{control, PlayerTab::Miscellaneous, {18, kLevelTop + kLevelPitch * line, 60, kRowHeight},
                             "", field, CellVariant::Integer, CellDate::None, 0, max, CellRange::Fixed, kMask78,
                             TextRule::Decimal, {}};
}

// The Statistic tab: a grid of eight rows and three columns beside the row
// captions, under the column captions; caps and goals to its right.
constexpr int kStatLeft = 96;
constexpr int kStatWidth = 86;
constexpr int kStatPitchX = 90;
constexpr int kStatTop = 30;
constexpr int kStatPitchY = 24;

constexpr PlaceRect statPlace(int row, int column) {
    return {kStatLeft + kStatPitchX * (column - 1), kStatTop + kStatPitchY * (row - 1), kStatWidth, kRowHeight};
}

constexpr PlayerCellBinding statRow(std::string_view control, std::string_view field, int row, int column,
                                    std::int64_t max, CellVariant variant = CellVariant::Integer) {
    return PlayerCellBinding{control, PlayerTab::Statistic, statPlace(row, column), "", field, variant,
                             CellDate::None, 0, max, CellRange::Fixed, kMask78, TextRule::Clamped, {}};
}

constexpr PlayerCellBinding ratingRow(std::string_view control, std::string_view field, int column) {
    return PlayerCellBinding{control, PlayerTab::Statistic, statPlace(kStatRows, column), "", field,
                             CellVariant::Rating, CellDate::None, 1, 0, CellRange::TenPerApp, kMask14,
                             TextRule::Decimal, {}};
}

// The Transfer and Condition tab: two bevelled groups, transfer above.
constexpr int kTransferTop = 12;
constexpr int kConditionTop = 108;
constexpr int kTransferPitch = 26;

constexpr PlaceRect transferPlace(int top, int line, int width) {
    return {kValueLeft, top + kTransferPitch * line, width, kRowHeight};
}

constexpr std::array kPlayerCells{
    // Profile
    PlayerCellBinding{"lbPlayerBirthdateDay", PlayerTab::Profile, {kValueLeft, kBirthdateTop, 40, kRowHeight},
                      "lbPlayerBirthdateL", "BirthDay", CellVariant::Day, CellDate::Birth, 1, 31, CellRange::Fixed,
                      kMask78, TextRule::Decimal, {}},
    PlayerCellBinding{"lbPlayerBirthdateMonth", PlayerTab::Profile, {kValueLeft + 44, kBirthdateTop, 100, kRowHeight},
                      "", "BirthMonth", CellVariant::Month, CellDate::Birth, 1, 12, CellRange::Fixed, kMask10,
                      TextRule::Decimal, {}},
    PlayerCellBinding{"lbPlayerBirthdateYear", PlayerTab::Profile, {kValueLeft + 148, kBirthdateTop, 60, kRowHeight},
                      "", "BirthYear", CellVariant::Year, CellDate::Birth, 0, 0, CellRange::BirthYears, kMask78,
                      TextRule::Decimal, {}},
    // Contract
    PlayerCellBinding{"lbContractExpiresDay", PlayerTab::Contract, {kValueLeft, 8, 40, kRowHeight},
                      "lbContractExpiresL", "Contract.ExpiryDay", CellVariant::Day, CellDate::Expiry, 1, 31,
                      CellRange::Fixed, kMask78, TextRule::Decimal, {}},
    PlayerCellBinding{"lbContractExpiresMonth", PlayerTab::Contract, {kValueLeft + 44, 8, 100, kRowHeight}, "",
                      "Contract.ExpiryMonth", CellVariant::Month, CellDate::Expiry, 1, 12, CellRange::Fixed, kMask10,
                      TextRule::Decimal, {}},
    PlayerCellBinding{"lbContractExpiresYear", PlayerTab::Contract, {kValueLeft + 148, 8, 60, kRowHeight}, "",
                      "Contract.ExpiryYear", CellVariant::Year, CellDate::Expiry, 0, 0, CellRange::ExpiryYears,
                      kMask78, TextRule::Decimal, {}},
    PlayerCellBinding{"lbContractWagesI", PlayerTab::Contract, {kValueLeft, 34, 100, kRowHeight}, "lbContractWagesL",
                      "Contract.Wages", CellVariant::Integer, CellDate::None, kWagesMin, kWagesMax, CellRange::Fixed,
                      kMask79, TextRule::Pounds, {}},
    // Transfer and condition
    PlayerCellBinding{"lbPlayerAvail", PlayerTab::TransferCondition, transferPlace(kTransferTop, 0, 200),
                      "lbPlayerAvailL", "TransferStatus", CellVariant::Level, CellDate::None, 0, 5, CellRange::Fixed,
                      kMask10, TextRule::Decimal, LevelKind::Availability},
    PlayerCellBinding{"lbPlayerValue", PlayerTab::TransferCondition, transferPlace(kTransferTop, 1, 120),
                      "lbPlayerValueL", "AskingPrice", CellVariant::Money, CellDate::None, 0, kAskingPriceMax,
                      CellRange::Fixed, kMask74, TextRule::Decimal, {}},
    PlayerCellBinding{"lbPlayerMorale", PlayerTab::TransferCondition, transferPlace(kConditionTop, 0, 120),
                      "lbPlayerMoraleL", "Morale", CellVariant::Level, CellDate::None, 0, 5, CellRange::Fixed, kMask10,
                      TextRule::Decimal, LevelKind::Morale},
    PlayerCellBinding{"lbPlayerCondition", PlayerTab::TransferCondition, transferPlace(kConditionTop, 1, 92),
                      "lbPlayerConditionL", "Fitness", CellVariant::Condition, CellDate::None, 0, 100,
                      CellRange::Fixed, kMask78, TextRule::Decimal, {}},
    PlayerCellBinding{"lbPlayerForm", PlayerTab::TransferCondition, transferPlace(kConditionTop, 2, 120),
                      "lbPlayerFormL", "Form", CellVariant::Level, CellDate::None, 0, 5, CellRange::Fixed, kMask10,
                      TextRule::Decimal, LevelKind::Form},
    PlayerCellBinding{"lbPlayerDBans", PlayerTab::TransferCondition, transferPlace(kConditionTop, 3, 40),
                      "lbPlayerDBansL", "DomesticBans", CellVariant::Integer, CellDate::None, 0, kBansMax,
                      CellRange::Fixed, kMask74, TextRule::Decimal, {}},
    PlayerCellBinding{"lbPlayerRBans", PlayerTab::TransferCondition, transferPlace(kConditionTop, 4, 40),
                      "lbPlayerRBansL", "RegionalBans", CellVariant::Integer, CellDate::None, 0, kBansMax,
                      CellRange::Fixed, kMask74, TextRule::Decimal, {}},
    PlayerCellBinding{"lbPlayerIBans", PlayerTab::TransferCondition, transferPlace(kConditionTop, 5, 40),
                      "lbPlayerIBansL", "InternationalBans", CellVariant::Integer, CellDate::None, 0, kBansMax,
                      CellRange::Fixed, kMask74, TextRule::Decimal, {}},
    // Statistic: rows App, Gls, Ast, MoM, Yel, Red, DcP, AvR; columns
    // domestic, regional, international.
    statRow("lbPlayerStat0101", "Domestic.Apps", 1, 1, 50, CellVariant::Apps),
    statRow("lbPlayerStat0102", "Regional.Apps", 1, 2, 50, CellVariant::Apps),
    statRow("lbPlayerStat0103", "International.Apps", 1, 3, 50, CellVariant::Apps),
    statRow("lbPlayerStat0201", "Domestic.Goals", 2, 1, 200),
    statRow("lbPlayerStat0202", "Regional.Goals", 2, 2, 200),
    statRow("lbPlayerStat0203", "International.Goals", 2, 3, 200),
    statRow("lbPlayerStat0301", "Domestic.Assists", 3, 1, 200),
    statRow("lbPlayerStat0302", "Regional.Assists", 3, 2, 200),
    statRow("lbPlayerStat0303", "International.Assists", 3, 3, 200),
    statRow("lbPlayerStat0401", "Domestic.MoM", 4, 1, 50),
    statRow("lbPlayerStat0402", "Regional.MoM", 4, 2, 50),
    statRow("lbPlayerStat0403", "International.MoM", 4, 3, 50),
    statRow("lbPlayerStat0501", "Domestic.Yellow", 5, 1, 50),
    statRow("lbPlayerStat0502", "Regional.Yellow", 5, 2, 50),
    statRow("lbPlayerStat0503", "International.Yellow", 5, 3, 50),
    statRow("lbPlayerStat0601", "Domestic.Red", 6, 1, 50),
    statRow("lbPlayerStat0602", "Regional.Red", 6, 2, 50),
    statRow("lbPlayerStat0603", "International.Red", 6, 3, 50),
    statRow("lbPlayerStat0701", "DisciplinePoints", kStatDisciplineRow, 1, 200),
    ratingRow("lbPlayerStat0801", "Domestic.RatingTotal", 1),
    ratingRow("lbPlayerStat0802", "Regional.RatingTotal", 2),
    ratingRow("lbPlayerStat0803", "International.RatingTotal", 3),
    PlayerCellBinding{"lbPlayerCaps", PlayerTab::Statistic, {372, 54, 60, kRowHeight}, "lbPlayerCapsL", "IntCaps",
                      CellVariant::Integer, CellDate::None, 0, 1000, CellRange::Fixed, kMask78, TextRule::Clamped, {}},
    PlayerCellBinding{"lbPlayerGoals", PlayerTab::Statistic, {372, 110, 60, kRowHeight}, "lbPlayerGoalsL",
                      "IntGoals", CellVariant::Integer, CellDate::None, 0, 255, CellRange::Fixed, kMask78,
                      TextRule::Decimal, {}},
    // Miscellaneous
    levelRow("lbPlayerHappy", "Happiness", 100, 0),
    levelRow("lbPlayerAbbility", "Ability", 200, 1),
    levelRow("lbPlayerPotential", "Potential", 200, 2),
    levelRow("lbPlayerReputation", "Reputation", 200, 3),
    levelRow("lbPlayerTalent", "Talent", 200, 4),
    // Skill
    skillRow("lbSkill13", "lbSkillL13", "Skill.Adaptability", 0, 0),
    skillRow("lbSkill01", "lbSkillL01", "Skill.Aggression", 0, 1),
    skillRow("lbSkill02", "lbSkillL02", "Skill.*Ability", 0, 2),
    skillRow("lbSkill03", "lbSkillL03", "Skill.*Big Occasion", 0, 3),
    skillRow("lbSkill04", "lbSkillL04", "Skill.*Consistency", 0, 4),
    skillRow("lbSkill05", "lbSkillL05", "Skill.Creativity", 0, 5),
    skillRow("lbSkill06", "lbSkillL06", "Skill.Determination", 0, 6),
    skillRow("lbSkill07", "lbSkillL07", "Skill.*Dirtyness", 0, 7),
    skillRow("lbSkill08", "lbSkillL08", "Skill.Dribbling", 1, 0),
    skillRow("lbSkill09", "lbSkillL09", "Skill.Flair", 1, 1),
    skillRow("lbSkill10", "lbSkillL10", "Skill.Heading", 1, 2),
    skillRow("lbSkill11", "lbSkillL11", "Skill.Influence", 1, 3),
    skillRow("lbSkill12", "lbSkillL12", "Skill.Injury", 1, 4),
    skillRow("lbSkill15", "lbSkillL15", "Skill.Off the Ball", 1, 5),
    skillRow("lbSkill16", "lbSkillL16", "Skill.Pace", 1, 6),
    skillRow("lbSkill17", "lbSkillL17", "Skill.Passing", 1, 7),
    skillRow("lbSkill18", "lbSkillL18", "Skill.Positioning", 2, 0),
    skillRow("lbSkill19", "lbSkillL19", "Skill.Set Pieces", 2, 1),
    skillRow("lbSkill20", "lbSkillL20", "Skill.Shooting", 2, 2),
    skillRow("lbSkill21", "lbSkillL21", "Skill.Stamina", 2, 3),
    skillRow("lbSkill22", "lbSkillL22", "Skill.Strength", 2, 4),
    skillRow("lbSkill23", "lbSkillL23", "Skill.Tackling", 2, 5),
    skillRow("lbSkill24", "lbSkillL24", "Skill.Technique", 2, 6),
};

DateFields dateFields(CellDate date) { return date == CellDate::Expiry ? expiryDateFields() : birthDateFields(); }

}  // namespace

std::span<const PlayerCellBinding> playerCellBindings() { return kPlayerCells; }

const PlayerCellBinding* findPlayerBinding(std::string_view control) {
    for (const PlayerCellBinding& row : kPlayerCells)
        if (row.Control == control) return &row;
    return nullptr;
}

const SkillInfo* bindingSkill(const PlayerCellBinding& row) {
    if (!row.Field.starts_with(kSkillPrefix)) return nullptr;
    const std::string_view caption = row.Field.substr(kSkillPrefix.size());
    for (const SkillInfo& skill : skills())
        if (skill.Caption == caption) return &skill;
    return nullptr;
}

std::optional<std::size_t> bindingStatLine(const PlayerCellBinding& row) {
    for (const StatLinePrefix& line : kStatLinePrefixes)
        if (row.Field.starts_with(line.Prefix)) return line.Offset;
    return std::nullopt;
}

std::optional<FieldInfo> bindingField(const PlayerCellBinding& row) {
    for (const StatLinePrefix& line : kStatLinePrefixes) {
        if (!row.Field.starts_with(line.Prefix)) continue;
        const FieldInfo* field = findField(statLineFields(), row.Field.substr(line.Prefix.size()));
        if (field == nullptr) return std::nullopt;
        return at(line.Offset, *field);
    }
    if (row.Field.starts_with(kSkillPrefix)) {
        const SkillInfo* skill = bindingSkill(row);
        if (skill == nullptr) return std::nullopt;
        return editableField(skill->Caption, FieldAt<std::uint8_t>{skill->Offset}, 0, kSkillMax);
    }
    if (row.Field.starts_with(kContractPrefix)) {
        const FieldInfo* field = findField(contractFields(), row.Field.substr(kContractPrefix.size()));
        if (field == nullptr) return std::nullopt;
        return at(PlayerField::Contract, *field);
    }
    const FieldInfo* field = findField(playerFields(), row.Field);
    if (field == nullptr) return std::nullopt;
    return *field;
}

ValueCell playerCell(const PlayerCellBinding& row, GameDay game) {
    YearRange years{static_cast<int>(row.Min), static_cast<int>(row.Max)};
    if (row.Range == CellRange::BirthYears) years = birthYearRange(game);
    if (row.Range == CellRange::ExpiryYears) years = expiryYearRange(game);
    ValueCell cell;
    switch (row.Variant) {
    case CellVariant::Day:
        cell = dayCell(dateFields(row.Date), row.Mask);
        break;
    case CellVariant::Month:
        cell = monthCell(dateFields(row.Date));
        break;
    case CellVariant::Year:
        cell = yearCell(dateFields(row.Date), years, row.Mask);
        break;
    case CellVariant::Money:
        cell = askingPriceCell();
        break;
    case CellVariant::Level:
        cell = levelCell(row.Level.value_or(LevelKind::Morale));
        break;
    case CellVariant::Condition:
        cell = conditionCell();
        break;
    case CellVariant::Apps:
        cell = appsCell(bindingStatLine(row).value_or(PlayerField::DomesticStats));
        break;
    case CellVariant::Rating:
        cell = ratingCell(bindingStatLine(row).value_or(PlayerField::DomesticStats));
        break;
    default:
        cell = integerCell(CellRecord::Player, bindingField(row).value_or(FieldInfo{}), row.Min, row.Max, row.Mask,
                           row.Text);
        break;
    }
    cell.Width = row.Place.Width;
    return cell;
}

}  // namespace velmora
