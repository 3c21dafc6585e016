/*
 * Binds cells of the player and team pages to bytes of the session's current records and carries
 * out presses on them. A factory fills a ValueCell with its field, range, mask and variant;
 * pressCell then reads the current and original values, lets the gesture rule pick a new one,
 * stores it by variant and marks the editor's record as changed. Price, condition and statistics
 * cells take their own routes because one edit there touches rounding or several fields. The
 * original records are only read, and they supply the values for restoring a cell, a block of
 * bytes or a whole record.
 */
#include "model/value_cell.hpp"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "model/game_folder.hpp"
#include "model/value_text.hpp"

namespace velmora {

namespace {

constexpr std::int64_t kDayMax = 31;
constexpr std::int64_t kMonthMax = 12;
// Levels count from 0, so the highest one is one less than the number of bands.
constexpr std::int64_t kLevelMax = kBandCount - 1;
constexpr std::size_t kPositionsSize = 3;
constexpr std::int64_t kConditionMax = 100;
constexpr std::int64_t kInjuryFirstMax = 75;  // the first injury value a typed entry can give
constexpr std::uint8_t kInjuredFitness = 70;
// A scale of 10000 leaves Fitness undiminished: 70 x 10000 / 10000 gives a condition of 70.
constexpr std::uint16_t kFullFitnessScale = 10000;
constexpr std::int64_t kAppsMax = 50;

// A field of one of the model's tables by name; the names asked for here are
// fixed, so a missing one is a fault of the program.
FieldInfo fieldNamed(std::span<const FieldInfo> table, std::string_view name) {
    // The result is a copy, so a cell can keep its field without depending on the table.
    const FieldInfo* info = findField(table, name);
    if (!info) throw std::logic_error("no field named " + std::string(name));
    return *info;
}

std::span<const std::uint8_t> currentBlock(const Session& s, CellRecord record) {
    if (record == CellRecord::Player) return s.CurrentPlayer.Data;
    return s.CurrentTeam.Data;
}

// The span views the session's own bytes, so a write through it changes the current record at
// once.
std::span<std::uint8_t> currentBlock(Session& s, CellRecord record) {
    if (record == CellRecord::Player) return s.CurrentPlayer.Data;
    return s.CurrentTeam.Data;
}

std::span<const std::uint8_t> originalBlock(const Session& s, CellRecord record) {
    if (record == CellRecord::Player) return s.OriginalPlayer.Data;
    return s.OriginalTeam.Data;
}

// The cell's value as held in `block` (not for the balance, which is not a
// field of its own).
std::int64_t valueIn(std::span<const std::uint8_t> block, const ValueCell& cell) {
    // For a condition cell this would give the bare Fitness byte and for a balance cell the bare
    // BalanceBase, so cellValue and cellOriginal handle both before coming here. Elsewhere the raw
    // number is turned into the cell's own terms: a year byte of 85 becomes 1985, and a stored
    // cost of 5000 becomes -5000.
    const std::int64_t raw = readField(block, cell.Field);
    switch (cell.Variant) {
        case CellVariant::Year: return 1900 + raw;
        case CellVariant::Level:
            if (cell.Level == LevelKind::Morale) return moraleBand(static_cast<int>(raw));
            if (cell.Level == LevelKind::Form) return formBand(static_cast<int>(raw));
            return raw;
        case CellVariant::Integer: return cell.Negated ? -raw : raw;
        default: return raw;
    }
}

// Keeps just the offset, dropping the field's type and limits, so it fits one-byte fields such as
// the parts of a date.
FieldAt<std::uint8_t> byteAt(const FieldInfo& info) { return FieldAt<std::uint8_t>{info.Offset}; }

// Keeps a date valid after one of its parts changed: a month outside 1..12
// becomes 1, the day is brought within the month of that year.
void validateDateAt(PlayerData& data, const DateFields& date) {
    // Runs after the changed part has been written, since the check needs the new part beside the
    // two old ones. With day 31 in place, a change of the month to April brings the day to 30.
    std::uint8_t day = get(data, byteAt(date.Day));
    std::uint8_t month = get(data, byteAt(date.Month));
    std::uint8_t year = get(data, byteAt(date.Year));
    validateDate(day, month, year);
    set(data, byteAt(date.Day), day);
    set(data, byteAt(date.Month), month);
    set(data, byteAt(date.Year), year);
}

// Stores the rule's result in the current record, by the cell's variant.
void store(Session& s, const ValueCell& cell, std::int64_t value) {
    // The variants below that write through this reference edit the player whatever the cell's
    // Record says; Integer and Money go by Record, and Balance goes to the team.
    PlayerData& player = s.CurrentPlayer.Data;
    switch (cell.Variant) {
        case CellVariant::Integer:
        case CellVariant::Money:
            // Reverses the negation made in valueIn: a cost edited to -5000 is stored as 5000.
            writeField(currentBlock(s, cell.Record), cell.Field, cell.Negated ? -value : value);
            return;
        case CellVariant::Day:
        case CellVariant::Month:
            writeField(player, cell.Field, value);
            validateDateAt(player, cell.Date);
            return;
        case CellVariant::Year:
            set(player, byteAt(cell.Field), storedYear(static_cast<int>(value)));
            validateDateAt(player, cell.Date);
            return;
        case CellVariant::Level: {
            const int level = static_cast<int>(value);
            if (cell.Level == LevelKind::Morale) {
                // The original bytes go along because choosing the band the player was read with
                // brings back the exact original value and not the band's usual one.
                chooseMoraleBand(player, s.OriginalPlayer.Data, level);
            } else if (cell.Level == LevelKind::Form) {
                chooseFormBand(player, s.OriginalPlayer.Data, level);
            } else {
                // The old status has to be read before the write, because skipFreeTransfer takes
                // both the wanted level and the one being left. Level 4 is never chosen this way.
                const auto before = get(player, PlayerField::TransferStatus);
                set(player, PlayerField::TransferStatus, skipFreeTransfer(static_cast<std::uint8_t>(level), before));
            }
            return;
        }
        case CellVariant::Balance:
            // A balance left outside its range by the rule is the one already
            // held: there is nothing to store then.
            static_cast<void>(setCurrentBalance(s.CurrentTeam, value));
            return;
        case CellVariant::Condition:
            setCondition(player, static_cast<int>(value));
            return;
        case CellVariant::Apps:
        case CellVariant::Rating:
            writeField(player, cell.Field, value);
            return;
    }
}

// Stores nothing and leaves the changed flag alone; the value and caption describe the cell as it
// already is.
CellPress popupPress(const Session& s, const ValueCell& cell, PopupItems items) {
    return CellPress{GestureCase::Popup, false, items, cellValue(s, cell), cellCaption(s, cell)};
}

// The asking price: presses are sorted before the rule, steps follow the
// price bands, and every change puts the price on its band's grid.
CellPress pressMoney(Session& s, const ValueCell& cell, const Gesture& gesture, const EntryBox& entry) {
    const ModifierState state = gesture.State;
    const std::int64_t current = cellValue(s, cell);
    // A right press is answered here, before applyGesture, and a press with none of the three
    // buttons' bits ends as Ignored. Neither stores or marks anything.
    if (!hasBit(state, Modifier::Left) && !hasBit(state, Modifier::Double)) {
        if (hasBit(state, Modifier::Right)) return popupPress(s, cell, popupItems(cell.Mask));
        return CellPress{GestureCase::Ignored, false, std::nullopt, current, cellCaption(s, cell)};
    }
    GestureCase decided = GestureCase::Step;
    std::int64_t n = current;
    // A plain left press takes its step size from the current price and the half pressed. With Alt
    // held, or with a mask that lacks Left, the press falls through to the common rule, which also
    // covers typed entries and restores.
    if (hasBit(state, Modifier::Left) && !hasBit(state, Modifier::Alt) && hasBit(cell.Mask, Modifier::Left)) {
        const std::int64_t step = moneyStep(current, gesture.Half);
        n = gesture.Half == CellHalf::Decrease ? stepDown(current, current, step, cell.Min, cell.Max)
                                               : stepUp(current, current, step, cell.Min, cell.Max);
    } else {
        const GestureOutcome outcome =
            applyGesture(gesture, cell.Mask, current, cellOriginal(s, cell), cell.Min, cell.Max, entry);
        // A right double click: a right press never changes the value.
        if (outcome.Case == GestureCase::Popup) return popupPress(s, cell, outcome.Popup);
        decided = outcome.Case;
        n = outcome.Value;
    }
    // The price on the grid, not n, is what gets stored and reported, so the returned value agrees
    // with the record. A restore passes through here too, so an original price that lies off its
    // band's grid comes back rounded.
    const MoneyValue money = moneyText(n);
    store(s, cell, money.Stored);
    markChanged(s);
    return CellPress{decided, true, std::nullopt, money.Stored, money.Text};
}

// Copies one field of the player as read back into the current player.
template <typename T>
void copyOriginal(Session& s, FieldAt<T> field) {
    set(s.CurrentPlayer.Data, field, get(s.OriginalPlayer.Data, field));
}

// The injury made by typed entries: 0 arms it, then a condition 1..75 is
// remembered first and any non-zero condition second.
void feedInjuryEntry(Session::InjuryEntry& entry, std::int64_t condition) {
    // Typing 0, 40, 60 arms the entry, sets First to 40 and Steps to 1, then sets Second to 60. A
    // further 0 while armed keeps the progress: 0, 40, 0, 60 ends the same way.
    if (condition == 0) {
        if (!entry.Armed) entry = Session::InjuryEntry{true, 0, 0, 0};
        return;
    }
    if (!entry.Armed) return;
    // A first condition above 75 is passed over without disarming, so 0, 90, 40, 60 still gives 40
    // and 60. The second condition has no such limit.
    if (entry.Steps == 0 && condition <= kInjuryFirstMax) {
        entry.First = static_cast<int>(condition);
        entry.Steps = 1;
    } else if (entry.Steps == 1) {
        entry.Second = static_cast<int>(condition);
        entry.Steps = 0;
    }
}

CellPress pressCondition(Session& s, const ValueCell& cell, const Gesture& gesture, const EntryBox& entry) {
    const GestureOutcome outcome =
        applyGesture(gesture, cell.Mask, cellValue(s, cell), cellOriginal(s, cell), cell.Min, cell.Max, entry);
    // Leaving here keeps a right press from feeding the injury entry or storing anything.
    if (outcome.Case == GestureCase::Popup) return popupPress(s, cell, outcome.Popup);
    // Alt with Double marks a typed entry. Other presses skip this call, so a step between two
    // typed conditions does not reset the sequence.
    if (hasBit(gesture.State, Modifier::Alt) && hasBit(gesture.State, Modifier::Double))
        feedInjuryEntry(s.Injury, outcome.Value);
    store(s, cell, outcome.Value);
    // Different pairs of Fitness and FitnessScale can give the same condition, so storing the
    // number alone may not bring back the original bytes. Fitness 80 with scale 9000 gives 72,
    // which setCondition would store as 72 with 10000; copying the fields puts 80 and 9000 back.
    if (outcome.Case == GestureCase::Restore) {
        copyOriginal(s, PlayerField::Fitness);
        copyOriginal(s, PlayerField::FitnessScale);
        copyOriginal(s, PlayerField::Injury1);
        copyOriginal(s, PlayerField::Injury2);
    }
    // Comes after store, so that Fitness 70 and the full scale replace the condition just typed;
    // the other way round, store would overwrite them. Clearing the entry means another injury has
    // to start again from a typed 0.
    if (s.Injury.Armed && s.Injury.First != 0 && s.Injury.Second != 0) {
        PlayerData& data = s.CurrentPlayer.Data;
        set(data, PlayerField::Fitness, kInjuredFitness);
        set(data, PlayerField::FitnessScale, kFullFitnessScale);
        set(data, PlayerField::Injury1, static_cast<std::uint16_t>(s.Injury.First));
        set(data, PlayerField::Injury2, static_cast<std::uint16_t>(s.Injury.Second));
        s.Injury = {};
    }
    markChanged(s);
    return CellPress{outcome.Case, true, std::nullopt, cellValue(s, cell), cellCaption(s, cell)};
}

// Apps and RatingTotal of a statistics line: the rule runs on the cell's own
// field (RatingTotal within 1 .. 10 x Apps), then the line's total follows
// the appearances.
CellPress pressStatLine(Session& s, const ValueCell& cell, const Gesture& gesture, const EntryBox& entry) {
    const auto apps = at(cell.StatLine, StatField::Apps);
    const auto total = at(cell.StatLine, StatField::RatingTotal);
    std::int64_t min = cell.Min;
    std::int64_t max = cell.Max;
    if (cell.Variant == CellVariant::Rating) {
        // The range depends on the current appearances, so it is worked out at each press and the
        // cell's own Min and Max are not used for a rating. With 12 appearances the total may run
        // from 1 to 120.
        const auto range = ratingTotalRange(get(s.CurrentPlayer.Data, apps));
        min = range.first;
        max = range.second;
    }
    const GestureOutcome outcome =
        applyGesture(gesture, cell.Mask, cellValue(s, cell), cellOriginal(s, cell), min, max, entry);
    if (outcome.Case == GestureCase::Popup) return popupPress(s, cell, outcome.Popup);
    store(s, cell, outcome.Value);
    // The total belongs to a number of appearances, so the two go back together. An original total
    // of 150 from 20 appearances would not fit a line now holding 12; the copies write the
    // original fields directly, past the range used above.
    if (outcome.Case == GestureCase::Restore) {
        copyOriginal(s, total);
        if (cell.Variant == CellVariant::Rating) copyOriginal(s, apps);
    }
    // Has to follow the copies, since it works on whatever the line now holds. If appearances drop
    // from 20 to 12 with a total of 150, the limit of 10 a game brings the total to 120.
    recomputeRatingTotal(s.CurrentPlayer.Data, cell.StatLine);
    markChanged(s);
    return CellPress{outcome.Case, true, std::nullopt, cellValue(s, cell), cellCaption(s, cell)};
}

// A run of bytes inside one record; Offset counts from the start of that record's data block.
struct ByteRange {
    CellRecord Record;
    std::size_t Offset;
    std::size_t Size;
};

ByteRange rangeOf(RestoreBlock block) {
    using namespace PlayerField;
    switch (block) {
        case RestoreBlock::Positions: return {CellRecord::Player, Positions, kPositionsSize};
        case RestoreBlock::Bonuses: return {CellRecord::Player, Contract + ContractField::Bonuses, ContractField::FlagCount};
        case RestoreBlock::Clauses: return {CellRecord::Player, Contract + ContractField::Clauses, ContractField::FlagCount};
        case RestoreBlock::Skills: return {CellRecord::Player, Skills, SkillCount};
        case RestoreBlock::Statistics:
            // Spans from the start of the domestic line to the end of the international one, so
            // whatever lies between them is restored as well. This relies on the domestic line
            // coming first in the block and the international line last.
            return {CellRecord::Player, DomesticStats, InternationalStats + StatField::Size - DomesticStats};
        case RestoreBlock::HomeKit:
            // Shirt and shorts are neighbouring 16-bit fields: 50 + 2 - 48 gives 4 bytes. The away
            // kit is measured the same way from 52.
            return {CellRecord::Team, TeamField::HomeShirt.Offset,
                    TeamField::HomeShorts.Offset + sizeof(std::uint16_t) - TeamField::HomeShirt.Offset};
        case RestoreBlock::AwayKit:
            return {CellRecord::Team, TeamField::AwayShirt.Offset,
                    TeamField::AwayShorts.Offset + sizeof(std::uint16_t) - TeamField::AwayShirt.Offset};
        case RestoreBlock::Finances:
            // Ten 32-bit figures make 40 bytes, including element 2, which the page does not show.
            return {CellRecord::Team, TeamField::FinanceMonth, sizeof(std::int32_t) * TeamField::FinanceItems};
    }
    // Reached by a value outside the enumeration; the empty range makes copyBack copy nothing.
    return {CellRecord::Player, 0, 0};
}

// The same offset and size are applied to both records, so the range must lie wholly inside the
// block; subspan does not check this.
void copyBack(Session& s, const ByteRange& range) {
    const auto from = originalBlock(s, range.Record).subspan(range.Offset, range.Size);
    std::copy(from.begin(), from.end(), currentBlock(s, range.Record).subspan(range.Offset, range.Size).begin());
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells.

DateFields birthDateFields() {
    const auto table = playerFields();
    return {fieldNamed(table, "BirthDay"), fieldNamed(table, "BirthMonth"), fieldNamed(table, "BirthYear")};
}

DateFields expiryDateFields() {
    const auto table = contractFields();
    // The contract table counts its offsets from the start of the contract, so they are moved by
    // the contract's place in the player block. The birth date fields above need no such shift.
    constexpr std::size_t base = PlayerField::Contract;
    return {at(base, fieldNamed(table, "ExpiryDay")), at(base, fieldNamed(table, "ExpiryMonth")),
            at(base, fieldNamed(table, "ExpiryYear"))};
}

// The field's limits are in stored terms, so this form suits cells that show the stored number
// unchanged.
ValueCell integerCell(CellRecord record, const FieldInfo& field, GestureMask mask, TextRule text) {
    return integerCell(record, field, field.Min, field.Max, mask, text);
}

ValueCell integerCell(CellRecord record, const FieldInfo& field, std::int64_t min, std::int64_t max,
                      GestureMask mask, TextRule text) {
    // Starts from the defaults: Integer variant, not negated, popup attached, never inert. The
    // other factories build on this and then change what differs.
    ValueCell cell;
    cell.Record = record;
    cell.Field = field;
    cell.Min = min;
    cell.Max = max;
    cell.Mask = mask;
    cell.Text = text;
    return cell;
}

namespace {

// The whole date is kept beside the edited field, because storing one part means checking all
// three.
ValueCell dateCell(CellVariant variant, const DateFields& date, const FieldInfo& field, std::int64_t min,
                   std::int64_t max, GestureMask mask) {
    ValueCell cell = integerCell(CellRecord::Player, field, min, max, mask);
    cell.Variant = variant;
    cell.Date = date;
    return cell;
}

}  // namespace

// The upper limit is 31 in every month; a day too high for its month is brought down after it is
// stored.
ValueCell dayCell(const DateFields& date, GestureMask mask) {
    return dateCell(CellVariant::Day, date, date.Day, 1, kDayMax, mask);
}

ValueCell monthCell(const DateFields& date) {
    return dateCell(CellVariant::Month, date, date.Month, 1, kMonthMax, kMask10);
}

ValueCell yearCell(const DateFields& date, YearRange years, GestureMask mask) {
    // The limits are full years while the field holds years since 1900; valueIn and store convert
    // between them.
    return dateCell(CellVariant::Year, date, date.Year, years.First, years.Last, mask);
}

ValueCell askingPriceCell() {
    ValueCell cell = integerCell(CellRecord::Player, fieldNamed(playerFields(), "AskingPrice"), 0, kAskingPriceMax,
                                 kMask74);
    cell.Variant = CellVariant::Money;
    cell.Inert = InertWhen::FreeTransfer;
    return cell;
}

ValueCell levelCell(LevelKind kind) {
    // The name must match an entry of the player table, or fieldNamed throws. A kind other than
    // Morale or Form edits TransferStatus.
    const char* name = kind == LevelKind::Morale ? "Morale" : kind == LevelKind::Form ? "Form" : "TransferStatus";
    ValueCell cell = integerCell(CellRecord::Player, fieldNamed(playerFields(), name), 0, kLevelMax, kMask10);
    cell.Variant = CellVariant::Level;
    cell.Level = kind;
    if (kind == LevelKind::Availability) cell.Inert = InertWhen::FreeTransfer;
    return cell;
}

ValueCell financeCell(const FinanceRow& row) {
    const FieldInfo field =
        editableField(row.Caption, financeItem(FinanceColumn::ThisMonth, row.Item), row.Min, row.Max);
    // Negating a cost's range also swaps its ends: stored limits of 0 and 1000 become -1000 and 0.
    // Widening to 64 bits first keeps the negation of the lowest 32-bit value from overflowing.
    ValueCell cell = row.Cost ? integerCell(CellRecord::Team, field, -std::int64_t{row.Max}, -std::int64_t{row.Min},
                                            kMask79, TextRule::Pounds)
                              : integerCell(CellRecord::Team, field, kMask79, TextRule::Pounds);
    cell.Negated = row.Cost;
    cell.HasPopup = false;
    return cell;
}

ValueCell balanceCell() {
    // The range is that of the balance, not of BalanceBase. The field records where the result
    // ends up, while reading and storing go through currentBalance and setCurrentBalance.
    ValueCell cell = integerCell(CellRecord::Team, fieldNamed(teamFields(), "BalanceBase"), kBalanceMin, kBalanceMax,
                                 kMask79, TextRule::Pounds);
    cell.Variant = CellVariant::Balance;
    cell.HasPopup = false;
    return cell;
}

ValueCell conditionCell() {
    ValueCell cell = integerCell(CellRecord::Player, fieldNamed(playerFields(), "Fitness"), 0, kConditionMax, kMask78);
    cell.Variant = CellVariant::Condition;
    cell.Inert = InertWhen::Injured;
    return cell;
}

ValueCell appsCell(std::size_t line) {
    // Here `line` is the offset of the statistics line in the player block, which at adds to the
    // field's offset within the line. A stored 60 is captioned 50, though cellValue still returns
    // 60.
    ValueCell cell = integerCell(CellRecord::Player, at(line, fieldNamed(statLineFields(), "Apps")), 0, kAppsMax,
                                 kMask78, TextRule::Clamped);
    cell.Variant = CellVariant::Apps;
    cell.StatLine = line;
    return cell;
}

ValueCell ratingCell(std::size_t line) {
    const FieldInfo field = at(line, fieldNamed(statLineFields(), "RatingTotal"));
    // These limits come from the field table and only fill the cell; pressStatLine puts the range
    // for the current appearances in their place.
    ValueCell cell = integerCell(CellRecord::Player, field, field.Min, field.Max, kMask14);
    cell.Variant = CellVariant::Rating;
    cell.Inert = InertWhen::NoApps;
    cell.StatLine = line;
    return cell;
}

// ---------------------------------------------------------------------------
// Reading a cell.

std::int64_t cellValue(const Session& s, const ValueCell& cell) {
    // Balance and condition are each worked out from several fields, so they must be caught before
    // the single-field read.
    if (cell.Variant == CellVariant::Balance) return currentBalance(s.CurrentTeam);
    if (cell.Variant == CellVariant::Condition) return condition(s.CurrentPlayer.Data);
    return valueIn(currentBlock(s, cell.Record), cell);
}

std::int64_t cellOriginal(const Session& s, const ValueCell& cell) {
    // Takes the current team as well, because this month's figures stay as they are: an original
    // base of 1,000,000 with a month 200,000 in the red gives 800,000.
    if (cell.Variant == CellVariant::Balance) return originalBalance(s.CurrentTeam, s.OriginalTeam);
    if (cell.Variant == CellVariant::Condition) return condition(s.OriginalPlayer.Data);
    return valueIn(originalBlock(s, cell.Record), cell);
}

std::string cellCaption(const Session& s, const ValueCell& cell) {
    const std::int64_t value = cellValue(s, cell);
    switch (cell.Variant) {
        case CellVariant::Month: return std::string(monthName(static_cast<int>(value)));
        case CellVariant::Money: return askingPriceText(s.CurrentPlayer);
        case CellVariant::Level:
            if (cell.Level == LevelKind::Morale) return std::string(moraleText(static_cast<int>(value)));
            if (cell.Level == LevelKind::Form) return std::string(formText(static_cast<int>(value)));
            return std::string(transferStatusText(static_cast<int>(value)));
        case CellVariant::Condition: return conditionText(s.CurrentPlayer);
        case CellVariant::Rating: return averageRating(readStatLine(s.CurrentPlayer.Data, cell.StatLine));
        case CellVariant::Integer:
        case CellVariant::Apps:
        case CellVariant::Balance:
            // The text rule counts for these three variants alone. Decimal leaves both switches
            // and ends at the plain number below, as days and years do.
            switch (cell.Text) {
                case TextRule::Decimal: break;
                case TextRule::Clamped: return std::to_string(std::clamp(value, cell.Min, cell.Max));
                case TextRule::Thousands: return thousandsText(value);
                case TextRule::Pounds: return poundsText(value);
            }
            break;
        case CellVariant::Day:
        case CellVariant::Year: break;
    }
    return std::to_string(value);
}

bool cellInert(const Session& s, const ValueCell& cell) {
    // Judged from the current record at each call, so an edit elsewhere can open or close a cell:
    // the first appearance entered makes the line's rating editable.
    switch (cell.Inert) {
        case InertWhen::Never: return false;
        case InertWhen::FreeTransfer: return get(s.CurrentPlayer.Data, PlayerField::TransferStatus) == kOnFreeTransfer;
        case InertWhen::Injured: return isInjured(s.CurrentPlayer.Data);
        case InertWhen::NoApps: return get(s.CurrentPlayer.Data, at(cell.StatLine, StatField::Apps)) == 0;
    }
    return false;
}

CellCursor restingCursor(const Session& s, const ValueCell& cell) {
    return cellInert(s, cell) ? CellCursor::CRNOCHANGE : CellCursor::Normal;
}

// ---------------------------------------------------------------------------
// Pressing a cell.

bool markChanged(Session& s) {
    // The flag follows the page in front, not the cell's Record. On a page other than 0 or 1 there
    // is no flag to set, and the answer is false, as it is when the flag was already set.
    bool* flag = s.Settings.DefaultPage == 0 ? &s.PlayerChanged : s.Settings.DefaultPage == 1 ? &s.TeamChanged : nullptr;
    if (!flag || *flag) return false;
    *flag = true;
    return true;
}

CellPress pressCell(Session& s, const ValueCell& cell, const Gesture& gesture, const EntryBox& entry) {
    // Tested before the variants are told apart, so the special routes below can assume a cell
    // that may be changed.
    if (cellInert(s, cell)) return inertPress(s, cell);
    if (cell.Variant == CellVariant::Money) return pressMoney(s, cell, gesture, entry);
    if (cell.Variant == CellVariant::Condition) return pressCondition(s, cell, gesture, entry);
    if (cell.Variant == CellVariant::Apps || cell.Variant == CellVariant::Rating)
        return pressStatLine(s, cell, gesture, entry);
    const GestureOutcome outcome =
        applyGesture(gesture, cell.Mask, cellValue(s, cell), cellOriginal(s, cell), cell.Min, cell.Max, entry);
    if (outcome.Case == GestureCase::Popup) return popupPress(s, cell, outcome.Popup);
    store(s, cell, outcome.Value);
    markChanged(s);
    // The value is read again because storing may have altered it: a typed 31 in April is reported
    // as 30.
    return CellPress{outcome.Case, true, std::nullopt, cellValue(s, cell), cellCaption(s, cell)};
}

CellPress inertPress(const Session& s, const ValueCell& cell) {
    return CellPress{GestureCase::Inert, false, kInertPopup, cellValue(s, cell), cellCaption(s, cell)};
}

// ---------------------------------------------------------------------------
// Restoring.

void restoreBlock(Session& s, RestoreBlock block) {
    copyBack(s, rangeOf(block));
    if (block == RestoreBlock::Finances) {
        // BalanceBase lies outside the block of monthly figures, so it needs a copy of its own.
        // Without it, an edited base would keep the balance from returning to the original.
        copyBack(s, {CellRecord::Team, TeamField::BalanceBase.Offset, sizeof(std::int32_t)});
        // The month's figures are shown again with the limits of a team shown.
        normaliseTeam(s.CurrentTeam);
    }
}

RestoreOnlyAction restoreOnlyAction(const Gesture& gesture) {
    constexpr ModifierState restore = Modifier::Left | Modifier::Alt | Modifier::Ctrl;
    // All three bits are required, but extra ones do no harm. Being tested first, a restore wins
    // even if Right is also set.
    if ((gesture.State & restore) == restore) return RestoreOnlyAction::Restore;
    if (hasBit(gesture.State, Modifier::Right)) return RestoreOnlyAction::Popup;
    return RestoreOnlyAction::None;
}

RestoreOnlyAction pressRestoreOnly(Session& s, RestoreBlock block, const Gesture& gesture) {
    const RestoreOnlyAction action = restoreOnlyAction(gesture);
    // A popup is only reported back to the caller; the session stays untouched unless the action
    // is Restore.
    if (action == RestoreOnlyAction::Restore) restoreBlock(s, block);
    return action;
}

void restoreWholePlayer(Session& s) {
    s.CurrentPlayer = s.OriginalPlayer;
    // The limits are applied to the fresh copy, so the current player can differ from the original
    // even straight after a restore.
    normalisePlayer(s.CurrentPlayer, s.gameDay());
    s.PlayerChanged = false;
    // Drops a half-typed injury, so that conditions entered before the restore cannot complete one
    // afterwards.
    s.Injury = {};
}

void restoreWholeTeam(Session& s) {
    s.CurrentTeam = s.OriginalTeam;
    // Must follow the copy, which would otherwise bring back figures outside the limits of a team
    // shown.
    normaliseTeam(s.CurrentTeam);
    s.TeamChanged = false;
}

}  // namespace velmora
