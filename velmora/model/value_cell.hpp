#pragma once
// Value cells of the player and team pages: what a cell is bound to, and what
// a press on it does to the session's current player or team.
//
// A cell is a field of the current record (its original is the same field of
// the record as read), a range, a gesture mask, a text rule and a width. The
// variants differ only in what surrounds the common rule (gestures.hpp):
// date cells keep the date valid, the year cell works in full years, the
// asking price has its own steps and grid, level cells edit a level 0..5
// mapped from and to the raw field, the balance is stored through
// BalanceBase. Every press that is not a right press marks the record of
// the editor in front as changed (`markChanged`).
//
// The window turns a mouse press, a menu item, a key or a wheel notch into a
// Gesture and hands it to the cell's handler, which calls `pressCell` (or
// `inertPress` while the cell cannot be changed) and draws the result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/field_access.hpp"
#include "model/gestures.hpp"
#include "model/player_model.hpp"
#include "model/session.hpp"
#include "model/team_model.hpp"

namespace velmora {

// The record a cell edits: CurrentPlayer or CurrentTeam (its original
// OriginalPlayer or OriginalTeam).
enum class CellRecord { Player, Team };

enum class CellVariant {
    Integer,  // an 8-, 16- or 32-bit field; 8- and 16-bit values are unsigned
    Day,      // the day of a date; clamped to its month's length after a press
    Month,    // the month of a date, shown by name; the day follows it
    Year,     // the year of a date, edited as a full year; the day follows it
    Money,    // the asking price, with its own steps and grid
    Level,    // a level 0..5 mapped from and back to its raw field
    Balance,  // the team's current balance, stored through BalanceBase
    // The player's condition 0..100 (Fitness x FitnessScale / 10000), stored
    // back in both fields; three typed entries in a row make an injury.
    Condition,
    // Apps of a statistics line; the line's RatingTotal follows it.
    Apps,
    // RatingTotal of a statistics line, 1 .. 10 x Apps, shown as the average
    // rating; inert without appearances.
    Rating,
};

// How an integer cell shows its value (the other variants have their own
// texts: day in decimal, month name, full year, money text, level word,
// balance in pounds).
enum class TextRule {
    Decimal,    // 1200000
    Clamped,    // the value limited to the cell's range, for the caption only
    Thousands,  // 1,200,000
    Pounds,     // £ 1,200,000
};

// The level cells and their mappings.
enum class LevelKind {
    Morale,        // moraleBand of Morale; a band stores its top value, the original's band the original byte
    Form,          // formBand of Form; a band sets the ten ratings, the original's band restores the form bytes
    Availability,  // TransferStatus itself; 4 (on a free transfer) is never chosen
};

// When a cell cannot be changed; it then refuses every press (inertPress)
// and shows CRNOCHANGE.
enum class InertWhen {
    Never,
    FreeTransfer,  // the player's TransferStatus is 4
    Injured,       // the player is injured
    NoApps,        // the statistics line of the cell has no appearances
};

// The three bytes of a date in the player block; the year is years since 1900.
struct DateFields {
    FieldInfo Day;
    FieldInfo Month;
    FieldInfo Year;
};
[[nodiscard]] DateFields birthDateFields();
[[nodiscard]] DateFields expiryDateFields();

struct ValueCell {
    CellVariant Variant = CellVariant::Integer;
    CellRecord Record = CellRecord::Player;
    // The field of the current record that holds the value; the original is
    // the same field of the original record.
    FieldInfo Field;
    // The allowed range, in the cell's own terms: full years for a year cell,
    // 0..5 for a level cell, the figure as shown for a negated cell.
    std::int64_t Min = 0;
    std::int64_t Max = 0;
    GestureMask Mask = kMask74;
    TextRule Text = TextRule::Decimal;
    int Width = 0;         // pixels; the page sets it, the halves split it
    bool Negated = false;  // shows and edits the field negated (a cost)
    bool HasPopup = true;  // the popup menu is attached to the cell
    InertWhen Inert = InertWhen::Never;
    DateFields Date;                      // Day, Month and Year cells
    LevelKind Level = LevelKind::Morale;  // Level cells
    std::size_t StatLine = 0;             // Apps and Rating cells: the offset of their TStatLine
};

// ---------------------------------------------------------------------------
// Cells.

// An integer cell on a field of one of the field tables, ranged by the
// field's editor limits or by a range of its own.
[[nodiscard]] ValueCell integerCell(CellRecord record, const FieldInfo& field, GestureMask mask,
                                    TextRule text = TextRule::Decimal);
[[nodiscard]] ValueCell integerCell(CellRecord record, const FieldInfo& field, std::int64_t min, std::int64_t max,
                                    GestureMask mask, TextRule text = TextRule::Decimal);
// Day 1..31, month 1..12 with mask 10, year in full years.
[[nodiscard]] ValueCell dayCell(const DateFields& date, GestureMask mask);
[[nodiscard]] ValueCell monthCell(const DateFields& date);
[[nodiscard]] ValueCell yearCell(const DateFields& date, YearRange years, GestureMask mask);
// The asking price: 0..800,000,000, mask 74, inert on a free transfer.
[[nodiscard]] ValueCell askingPriceCell();
// A level 0..5, mask 10; availability is inert on a free transfer.
[[nodiscard]] ValueCell levelCell(LevelKind kind);
// This month's figure of a finance row: mask 79, no popup menu, shown in
// pounds; costs are shown and edited negated.
[[nodiscard]] ValueCell financeCell(const FinanceRow& row);
// The current balance: -80,000,000..800,000,000, mask 79, no popup menu.
[[nodiscard]] ValueCell balanceCell();
// The condition: 0..100, mask 78, inert while the player is injured.
[[nodiscard]] ValueCell conditionCell();
// Apps of the statistics line at `line` (0..50, mask 78, caption clamped)
// and its RatingTotal (mask 14, inert without appearances).
[[nodiscard]] ValueCell appsCell(std::size_t line);
[[nodiscard]] ValueCell ratingCell(std::size_t line);

// ---------------------------------------------------------------------------
// Reading a cell.

// The cell's value in its own terms (a full year, a level, a negated figure,
// the balance), and the same from the original record. The balance's
// original is the balance of the current month's figures on the original
// BalanceBase.
[[nodiscard]] std::int64_t cellValue(const Session& session, const ValueCell& cell);
[[nodiscard]] std::int64_t cellOriginal(const Session& session, const ValueCell& cell);
// The caption of the cell for the current record, as a page shows it.
[[nodiscard]] std::string cellCaption(const Session& session, const ValueCell& cell);
// Whether the cell cannot be changed now.
[[nodiscard]] bool cellInert(const Session& session, const ValueCell& cell);
// The cursor a page gives the cell when it shows it: CRNOCHANGE while it is
// inert, else the normal one (CursorMove then follows the halves).
[[nodiscard]] CellCursor restingCursor(const Session& session, const ValueCell& cell);

// ---------------------------------------------------------------------------
// Pressing a cell.

// `markChanged`: with DefaultPage 0 sets PlayerChanged, with 1 TeamChanged.
// True when the flag was clear (its UPDATE button becomes enabled now).
bool markChanged(Session& session);

// What a press did.
struct CellPress {
    GestureCase Case = GestureCase::Ignored;
    bool Marked = false;              // markChanged was called
    std::optional<PopupItems> Popup;  // the press prepared the popup menu with these items
    std::int64_t Value = 0;           // the cell's value afterwards
    std::string Caption;              // the cell's caption afterwards
};

// A press on a cell: its variant around applyGesture, the result stored in
// the session's current record, the record marked changed unless it was a
// right press. An inert cell answers as inertPress. After a Month or Year
// press the page shows the day cell again (the day may have moved), after a
// finance press the balance.
//
// The asking price sorts presses first: one with neither Left nor Double
// only prepares the popup when it is a right press and is otherwise ignored;
// a left press without Alt steps by moneyStep (no multipliers); every other
// press goes through applyGesture. After a step, typed entry or restore the
// price is put on its band's grid (moneyText).
//
// The condition runs the rule on the condition and stores it (below 70 as
// FitnessScale with Fitness 100, else as Fitness with FitnessScale 10000);
// a restore also brings back the injury values as read. Typed entries feed
// the session's InjuryEntry: 0 arms it, then a condition 1..75 and any
// non-zero condition are remembered, and with both the player is injured
// with those values (Fitness 70, FitnessScale 10000).
//
// Apps and Rating recompute the line's RatingTotal after every press that is
// not a right press (none without appearances, 6 for a total of 0, at most
// 10 a game); a restore of Apps also brings back the line's RatingTotal, a
// restore of Rating the line's Apps and RatingTotal. The page then shows
// the line's other cell again.
CellPress pressCell(Session& session, const ValueCell& cell, const Gesture& gesture, const EntryBox& entry = {});

// The press of a cell that cannot be changed now, whatever the button: the
// popup menu with nothing enabled; nothing changes or is marked.
[[nodiscard]] CellPress inertPress(const Session& session, const ValueCell& cell);

// ---------------------------------------------------------------------------
// Restoring from the record as read. None of these marks the record changed.

enum class RestoreBlock {
    Positions,   // the player's three position bytes
    Bonuses,     // the five bonus flags of the contract
    Clauses,     // the five clause flags of the contract
    Skills,      // the 24 skill bytes (Morale among them)
    Statistics,  // the three statistics lines with the discipline points
    HomeKit,     // home shirt and shorts
    AwayKit,     // away shirt and shorts
    Finances,    // this month's figures and BalanceBase, limited again as when shown
};
void restoreBlock(Session& session, RestoreBlock block);

// Check lists and kit panels restore only: the restore gesture (Left, Alt
// and Ctrl, also from the menu's "Restore") restores their block, a right
// press prepares the menu with only "Restore" enabled, other presses are the
// control's own.
enum class RestoreOnlyAction { Restore, Popup, None };
[[nodiscard]] RestoreOnlyAction restoreOnlyAction(const Gesture& gesture);
RestoreOnlyAction pressRestoreOnly(Session& session, RestoreBlock block, const Gesture& gesture);

// The header's hidden gesture: a press with Ctrl, Alt, Shift and Double.
[[nodiscard]] constexpr bool isRestoreAllGesture(ModifierState state) {
    constexpr ModifierState all = Modifier::Ctrl | Modifier::Alt | Modifier::Shift | Modifier::Double;
    return (state & all) == all;
}
// The whole record as read is shown again (limited as when shown) and its
// changed flag cleared.
void restoreWholePlayer(Session& session);
void restoreWholeTeam(Session& session);

}  // namespace velmora
