/*
 * Turns keys, wheel turns and menu commands on a value cell into gestures and works out the number
 * a gesture produces. A key or wheel turn first becomes a command, is checked against the cell's
 * mask through the same flags that enable the popup items, and then becomes a Gesture.
 * applyGesture tests its cases in order, using the step and parsing helpers, and returns an
 * outcome. Nothing is stored between calls, so the caller has to write the returned value back.
 */
#include "model/gestures.hpp"

#include <array>
#include <cctype>
#include <limits>

#include "model/message_text.hpp"
#include "model/value_text.hpp"

namespace velmora {

namespace {

using namespace std::string_view_literals;

constexpr std::array<PopupMenuEntry, 7> kPopupMenu = {{
    {"miIncrement"sv, "Increment"sv, MenuItem::Increment},
    {"miDecrement"sv, "Decrement"sv, MenuItem::Decrement},
    {"N1"sv, "-"sv, std::nullopt},
    {"miEdit"sv, "Edit..."sv, MenuItem::Edit},
    {"miReset"sv, "Restore"sv, MenuItem::Restore},
    {"N2"sv, "-"sv, std::nullopt},
    {"miHelp"sv, "Help"sv, MenuItem::Help},
}};

// The menu item that offers the same operation as a command.
constexpr MenuItem menuItemOf(CellCommand command) {
    switch (command) {
        case CellCommand::StepUp: return MenuItem::Increment;
        case CellCommand::StepDown: return MenuItem::Decrement;
        case CellCommand::Edit: return MenuItem::Edit;
        case CellCommand::Restore: return MenuItem::Restore;
    }
    return MenuItem::Help;
}

// One step band: from `From` on, the step is `Step`.
struct MoneyBand {
    std::int64_t From;
    std::int64_t Step;
};
constexpr std::array<MoneyBand, 6> kMoneyUpBands = {{
    {0, 1000}, {10000, 5000}, {100000, 10000}, {250000, 25000}, {1000000, 100000}, {5000000, 250000},
}};
// After the first, each From is the matching up band's From plus its step: 15000 is 10000 + 5000.
// So 15000 steps down by 5000 to 10000, while 14000 steps by 1000.
constexpr std::array<MoneyBand, 6> kMoneyDownBands = {{
    {0, 1000}, {15000, 5000}, {110000, 10000}, {275000, 25000}, {1100000, 100000}, {5250000, 250000},
}};

}  // namespace

CellCursor cursorMove(CellCursor current, int x, int width) {
    if (current == CellCursor::CRNOCHANGE) return current;
    return cellHalf(x, width) == CellHalf::Decrease ? CellCursor::CRDEC : CellCursor::CRINC;
}

bool PopupItems::enabled(MenuItem item) const {
    switch (item) {
        case MenuItem::Increment: return Increment;
        case MenuItem::Decrement: return Decrement;
        case MenuItem::Edit: return Edit;
        case MenuItem::Restore: return Restore;
        case MenuItem::Help: return false;
    }
    return false;
}

PopupItems popupItems(GestureMask mask) {
    // One bit covers both directions. For example, mask 74 is 64 + 8 + 2 (Double, Left, Alt),
    // which enables all four operations.
    const bool step = hasBit(mask, Modifier::Left);
    return PopupItems{step, step, hasBit(mask, Modifier::Double), hasBit(mask, Modifier::Alt)};
}

std::span<const PopupMenuEntry> popupMenuEntries() { return kPopupMenu; }

Gesture commandGesture(CellCommand command, ModifierState keys) {
    // Alt and the button bits are dropped because applyGesture would read them as another case: a
    // held Alt would keep a step from matching. The mask is not looked at here, so keyGesture and
    // wheelGesture check it first.
    const ModifierState multipliers = keys & (Modifier::Ctrl | Modifier::Shift);
    switch (command) {
        case CellCommand::StepUp: return {static_cast<ModifierState>(Modifier::Left | multipliers), CellHalf::Increase};
        case CellCommand::StepDown:
            return {static_cast<ModifierState>(Modifier::Left | multipliers), CellHalf::Decrease};
        // Half has no effect for Edit and Restore, because applyGesture looks at it in the step
        // case alone.
        case CellCommand::Edit: return {Modifier::Alt | Modifier::Double, CellHalf::Decrease};
        case CellCommand::Restore: return {Modifier::Left | Modifier::Alt | Modifier::Ctrl, CellHalf::Decrease};
    }
    return {};
}

bool commandAllowed(CellCommand command, GestureMask mask) { return popupItems(mask).enabled(menuItemOf(command)); }

std::optional<CellCommand> menuCommand(MenuItem item) {
    switch (item) {
        case MenuItem::Increment: return CellCommand::StepUp;
        case MenuItem::Decrement: return CellCommand::StepDown;
        case MenuItem::Edit: return CellCommand::Edit;
        case MenuItem::Restore: return CellCommand::Restore;
        case MenuItem::Help: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CellCommand> keyCommand(CellKey key, ModifierState keys) {
    switch (key) {
        case CellKey::Up:
        case CellKey::Plus: return CellCommand::StepUp;
        case CellKey::Down:
        case CellKey::Minus: return CellCommand::StepDown;
        case CellKey::Enter:
        case CellKey::F2: return CellCommand::Edit;
        case CellKey::Z:
            if (hasBit(keys, Modifier::Ctrl)) return CellCommand::Restore;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Gesture> keyGesture(CellKey key, ModifierState keys, GestureMask mask) {
    const auto command = keyCommand(key, keys);
    if (!command || !commandAllowed(*command, mask)) return std::nullopt;
    return commandGesture(*command, keys);
}

std::optional<Gesture> wheelGesture(int delta, ModifierState keys, GestureMask mask) {
    if (delta == 0) return std::nullopt;
    // The sign alone counts, so a delta of 240 makes the same single step as 120.
    const CellCommand command = delta > 0 ? CellCommand::StepUp : CellCommand::StepDown;
    if (!commandAllowed(command, mask)) return std::nullopt;
    return commandGesture(command, keys);
}

std::int64_t stepUp(std::int64_t value, std::int64_t old, std::int64_t step, std::int64_t min, std::int64_t max) {
    if (value < min || value > max || step <= 0) return old;
    // Comparing with max - step clamps without first adding past the limit: with max 100 and step
    // 10, 95 is above 90 and gives 100.
    return value > max - step ? max : value + step;
}

std::int64_t stepDown(std::int64_t value, std::int64_t old, std::int64_t step, std::int64_t min, std::int64_t max) {
    if (value < min || value > max || step <= 0) return old;
    // The mirrored test: with min 0 and step 10, 5 is below 10 and gives 0, while 10 lands on 0 by
    // subtraction.
    return value < min + step ? min : value - step;
}

std::int64_t stepSize(ModifierState state, GestureMask mask) {
    std::int64_t step = 1;
    if (hasBit(state, Modifier::Ctrl) && hasBit(mask, Modifier::Ctrl)) step = 10;
    // Shift builds on what Ctrl left: both keys give 1000 under mask 79, but 10 under mask 78,
    // which lacks the Shift bit.
    if (hasBit(state, Modifier::Shift) && hasBit(mask, Modifier::Shift)) step = step == 10 ? 1000 : 100;
    return step;
}

std::string entryPrompt(std::int64_t min, std::int64_t max) {
    return fillText(kEntryPrompt, {thousandsText(min), thousandsText(max)});
}

std::optional<std::int32_t> parseEntry(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign is no number. Blanks are trimmed before the sign is taken, so "- 5" fails at the
    // blank in the digit loop, as "1,000" does at its comma.
    if (text.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // One beyond the largest magnitude (that of the most negative number)
        // is already too large, so stop before it can overflow.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    // The digit loop lets 2147483648 through for the negative case; without a minus sign the range
    // test below rejects it.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

GestureOutcome applyGesture(const Gesture& gesture, GestureMask mask, std::int64_t current, std::int64_t original,
                            std::int64_t min, std::int64_t max, const EntryBox& entry) {
    const ModifierState s = gesture.State;
    // 1. A right press only prepares the menu.
    if (hasBit(s, Modifier::Right)) return {GestureCase::Popup, current, popupItems(mask)};
    // 2. Typed entry. Alt+Ctrl+double click is left to the restore below.
    if (hasBit(s, Modifier::Alt) && hasBit(s, Modifier::Double) && !hasBit(s, Modifier::Ctrl) &&
        hasBit(mask, Modifier::Double)) {
        const std::string shown = std::to_string(current);
        const std::string answer =
            entry ? entry(EntryRequest{std::string(kEntryCaption), entryPrompt(min, max), shown}) : shown;
        // With no callback the shown text is parsed straight back to current. Text that fails to
        // parse also falls back to current, and acceptValue then drops a number outside the
        // limits.
        const std::int64_t typed = parseEntry(answer).value_or(current);
        return {GestureCase::TypedEntry, acceptValue(typed, current, min, max), {}};
    }
    // 3. Restore the value read from the saved game.
    if (hasBit(s, Modifier::Left) && hasBit(s, Modifier::Alt) && hasBit(s, Modifier::Ctrl) &&
        hasBit(mask, Modifier::Alt))
        return {GestureCase::Restore, acceptValue(original, current, min, max), {}};
    // 4. Step; the second press of a plain double click steps again.
    if (hasBit(s, Modifier::Left) && !hasBit(s, Modifier::Alt) && hasBit(mask, Modifier::Left)) {
        const std::int64_t step = stepSize(s, mask);
        // Passing current as both value and old makes an out-of-range value stay put instead of
        // jumping to a limit.
        const std::int64_t value = gesture.Half == CellHalf::Decrease ? stepDown(current, current, step, min, max)
                                                                      : stepUp(current, current, step, min, max);
        return {GestureCase::Step, value, {}};
    }
    // 5. Middle button, Alt alone, Alt+double click without typed entry.
    return {GestureCase::Other, acceptValue(current, current, min, max), {}};
}

std::int64_t moneyStep(std::int64_t value, CellHalf direction) {
    const auto& bands = direction == CellHalf::Increase ? kMoneyUpBands : kMoneyDownBands;
    std::int64_t step = bands.front().Step;
    // The last band whose From is reached wins, which relies on ascending order: 260000 steps up
    // by 25000 but down by 10000. A negative value keeps the first band's 1000.
    for (const MoneyBand& band : bands)
        if (value >= band.From) step = band.Step;
    return step;
}

}  // namespace velmora
