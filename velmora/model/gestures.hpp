#pragma once
// The common rule by which a press on a value cell changes its value.
//
// A value cell is changed with the mouse: the left half decreases, the right
// half increases, Ctrl and Shift enlarge the step, Alt with a double click
// asks for a typed value, Alt with Ctrl restores the value read from the
// saved game, and a right click opens the popup menu `pmGlobal`, which offers
// the same four operations. Every such press becomes a Gesture (a modifier
// state and the half it aims at) and goes through `applyGesture`; the popup
// menu's items, the keyboard of a focused cell and the mouse wheel make the
// same gestures, so they change values by exactly the same rule.
//
// Nothing here knows about windows: the text-entry box is reached through a
// callback, the popup menu is described by the items it enables, and the
// cursors by their numbers.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// ---------------------------------------------------------------------------
// Modifier state and gesture masks.

// The keys and buttons held at a press, as a bit set.
using ModifierState = std::uint8_t;

namespace Modifier {
inline constexpr ModifierState Shift = 0x01;
inline constexpr ModifierState Alt = 0x02;
inline constexpr ModifierState Ctrl = 0x04;
inline constexpr ModifierState Left = 0x08;    // left button down
inline constexpr ModifierState Right = 0x10;   // right button down
inline constexpr ModifierState Middle = 0x20;  // middle button down
inline constexpr ModifierState Double = 0x40;  // the second press of a double click
}  // namespace Modifier

// Which gestures a cell allows, in the bit positions of the modifier state:
// Shift and Ctrl allow their step multipliers, Alt the restore, Left stepping
// (and "Increment"/"Decrement" in the menu), Double the typed entry.
using GestureMask = std::uint8_t;

inline constexpr GestureMask kMask10 = 10;  // step 1, restore
inline constexpr GestureMask kMask14 = 14;  // step 1 or 10, restore
inline constexpr GestureMask kMask74 = 74;  // step 1, typed entry, restore
inline constexpr GestureMask kMask78 = 78;  // step 1 or 10, typed entry, restore
inline constexpr GestureMask kMask79 = 79;  // step 1, 10, 100 or 1000, typed entry, restore

[[nodiscard]] constexpr bool hasBit(std::uint8_t bits, std::uint8_t bit) { return (bits & bit) != 0; }

// ---------------------------------------------------------------------------
// Halves, gestures and cursors.

// The left half of a cell decreases its value, the right half increases it.
enum class CellHalf { Decrease, Increase };

// The half of a cell `width` pixels wide that the point x lies in: below
// width div 2 decreases, from there on (the middle pixel included)
// increases. A cell 38 wide decreases at x = 18 and increases at x = 19.
[[nodiscard]] constexpr CellHalf cellHalf(int x, int width) {
    return x < width / 2 ? CellHalf::Decrease : CellHalf::Increase;
}

// One gesture on a value cell: the modifier state and the half aimed at.
// Mouse presses, popup menu items, keys and wheel notches all become one.
struct Gesture {
    ModifierState State = 0;
    CellHalf Half = CellHalf::Increase;
    friend bool operator==(const Gesture&, const Gesture&) = default;
};

// A mouse press at x in a cell `width` pixels wide.
[[nodiscard]] constexpr Gesture pointerGesture(ModifierState state, int x, int width) {
    return Gesture{state, cellHalf(x, width)};
}

// The cursors of value cells, by the numbers they are registered under.
enum class CellCursor : int {
    Normal = 0,
    CRINC = 10,       // over the increasing half
    CRDEC = 11,       // over the decreasing half
    CRNOCHANGE = 12,  // the value cannot be changed now
};

// `CursorMove`: the cursor a cell shows after the pointer moved to x. A cell
// showing CRNOCHANGE keeps it (the page gives it back its normal cursor when
// the value becomes changeable again); any other shows the half's cursor.
[[nodiscard]] CellCursor cursorMove(CellCursor current, int x, int width);

// ---------------------------------------------------------------------------
// The popup menu `pmGlobal`.

enum class MenuItem { Increment, Decrement, Edit, Restore, Help };

// Which of the menu's items are enabled; "Help" never is.
struct PopupItems {
    bool Increment = false;
    bool Decrement = false;
    bool Edit = false;
    bool Restore = false;
    [[nodiscard]] bool enabled(MenuItem item) const;
    friend bool operator==(const PopupItems&, const PopupItems&) = default;
};

// The items a right press on a cell with `mask` enables: Increment and
// Decrement with Left, Edit with Double, Restore with Alt.
[[nodiscard]] PopupItems popupItems(GestureMask mask);
// An inert cell's menu: nothing enabled.
inline constexpr PopupItems kInertPopup{};
// A restore-only control's menu: "Restore" alone.
inline constexpr PopupItems kRestoreOnlyPopup{false, false, false, true};

inline constexpr std::string_view kPopupMenuName = "pmGlobal";

// One line of the menu, in menu order. Separators carry no item.
struct PopupMenuEntry {
    std::string_view Name;     // "miIncrement", "N1", ...
    std::string_view Caption;  // "Increment"; "-" for a separator
    std::optional<MenuItem> Item;
};
[[nodiscard]] std::span<const PopupMenuEntry> popupMenuEntries();

// ---------------------------------------------------------------------------
// Commands: menu items, keys and the wheel.

// What a menu item, a key or a wheel notch asks of a cell.
enum class CellCommand { StepUp, StepDown, Edit, Restore };

// The gesture a command makes, as if the cell had been pressed:
// StepUp a left press on the increasing half, StepDown on the decreasing
// half, Edit an Alt double click, Restore a left press with Alt and Ctrl.
// Steps carry the Ctrl and Shift of `keys` (so they multiply the step where
// the cell's mask allows it); other keys are dropped.
[[nodiscard]] Gesture commandGesture(CellCommand command, ModifierState keys = 0);

// Whether a cell with `mask` allows the command: exactly when the menu item
// of the same operation is enabled on it.
[[nodiscard]] bool commandAllowed(CellCommand command, GestureMask mask);

// The command of a menu item; nothing for "Help". A menu item sends its
// gesture without the keys held while it is chosen.
[[nodiscard]] std::optional<CellCommand> menuCommand(MenuItem item);

// Keys a focused value cell answers.
enum class CellKey { Up, Down, Plus, Minus, Enter, F2, Z };

// Up and Plus step up, Down and Minus step down, Enter and F2 open "Edit...",
// Ctrl+Z restores. Nothing for Z without Ctrl.
[[nodiscard]] std::optional<CellCommand> keyCommand(CellKey key, ModifierState keys);

// The gesture of a key on a cell with `mask`, carrying Ctrl and Shift for
// steps; nothing when the key is not a cell key or the mask does not allow
// its command.
[[nodiscard]] std::optional<Gesture> keyGesture(CellKey key, ModifierState keys, GestureMask mask);

// One wheel notch: away from the user steps up, towards the user steps
// down; Ctrl and Shift multiply as for keys. Nothing for a delta of 0 or a
// mask without stepping.
[[nodiscard]] std::optional<Gesture> wheelGesture(int delta, ModifierState keys, GestureMask mask);

// ---------------------------------------------------------------------------
// The rule.

// `value` when min <= value <= max, else `old`.
[[nodiscard]] constexpr std::int64_t acceptValue(std::int64_t value, std::int64_t old, std::int64_t min,
                                                 std::int64_t max) {
    return value >= min && value <= max ? value : old;
}

// `old` when value is outside min..max or step <= 0; else value + step, at
// most max.
[[nodiscard]] std::int64_t stepUp(std::int64_t value, std::int64_t old, std::int64_t step, std::int64_t min,
                                  std::int64_t max);
// `old` in the same cases; else value - step, at least min.
[[nodiscard]] std::int64_t stepDown(std::int64_t value, std::int64_t old, std::int64_t step, std::int64_t min,
                                    std::int64_t max);

// The step of a left press: 1; 10 with Ctrl when the mask has Ctrl; with
// Shift when the mask has Shift, 1000 when it was 10, else 100.
[[nodiscard]] std::int64_t stepSize(ModifierState state, GestureMask mask);

// The typed entry's box.
inline constexpr std::string_view kEntryCaption = "Input";
inline constexpr std::string_view kEntryPrompt = "Enter a value between %s to %s:";

struct EntryRequest {
    std::string Caption;      // "Input"
    std::string Prompt;       // the range with thousands separators
    std::string DefaultText;  // the current value in decimal
};
// Shows the modal text-entry box; returns the text typed, or the default
// text when the box is cancelled.
using EntryBox = std::function<std::string(const EntryRequest&)>;

// "Enter a value between 0 to 900,000:".
[[nodiscard]] std::string entryPrompt(std::int64_t min, std::int64_t max);
// The answer of the box as a whole number (decimal, an optional sign,
// blanks around it allowed, within 32 bits); nothing when it is not one.
[[nodiscard]] std::optional<std::int32_t> parseEntry(std::string_view text);

// Which case of the rule decided a press. Cells add two of their own: a press
// an inert cell refuses, and a press a cell ignores altogether.
enum class GestureCase {
    Popup,       // a right press: the menu is prepared, nothing changes, nothing is marked
    TypedEntry,  // Alt and Double without Ctrl, on a cell with typed entry
    Restore,     // Left, Alt and Ctrl, on a cell with restore
    Step,        // Left without Alt
    Other,       // anything else: the value stays
    Inert,       // the cell cannot be changed now; the menu has nothing enabled
    Ignored,     // the cell does nothing with this press
};

struct GestureOutcome {
    GestureCase Case = GestureCase::Other;
    std::int64_t Value = 0;  // the new value (the current one when nothing changed)
    PopupItems Popup;        // the items to enable, when Case is Popup
    // Every case but a right press marks the record changed, also when the
    // value did not move.
    [[nodiscard]] bool marksChanged() const { return Case != GestureCase::Popup; }
    // The new value in decimal.
    [[nodiscard]] std::string text() const { return std::to_string(Value); }
};

// `applyGesture`: the first matching case decides.
// 1. Right in the state: the popup (Increment/Decrement with Left in the
//    mask, Edit with Double, Restore with Alt); the value stays.
// 2. Alt and Double without Ctrl, the mask has Double: typed entry through
//    `entry` (no callback counts as cancelled); an answer that is not a whole
//    number, or lies outside min..max, leaves the value (it is not clamped).
// 3. Left, Alt and Ctrl, the mask has Alt: restore `original` when it lies
//    within min..max, else the value stays.
// 4. Left without Alt, the mask has Left: a step of stepSize, down on the
//    decreasing half, up on the increasing half, saturating at the bounds; a
//    value already outside min..max does not move.
// 5. Anything else: the value stays.
// Marking the record changed is the caller's (see value_cell.hpp).
[[nodiscard]] GestureOutcome applyGesture(const Gesture& gesture, GestureMask mask, std::int64_t current,
                                          std::int64_t original, std::int64_t min, std::int64_t max,
                                          const EntryBox& entry = {});

// ---------------------------------------------------------------------------
// The asking price's steps.

// The step of a left press on the asking price at `value`, by the band the
// value lies in. The bands of the two directions differ so that stepping down
// from a band's lower edge takes the smaller step of the band below:
// up 1,000 / 5,000 / 10,000 / 25,000 / 100,000 / 250,000 from 0, 10,000,
// 100,000, 250,000, 1,000,000, 5,000,000; down the same steps from 0, 15,000,
// 110,000, 275,000, 1,100,000, 5,250,000.
[[nodiscard]] std::int64_t moneyStep(std::int64_t value, CellHalf direction);

}  // namespace velmora
