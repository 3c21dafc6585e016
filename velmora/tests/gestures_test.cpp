/*
 * Checks the rules that turn input on a value cell into a new value. Mouse presses, menu items,
 * keys and the wheel all become a Gesture, a set of modifier bits and a cell half; applyGesture
 * then picks one case from it and the cell's mask: menu, typed entry, restore, step or nothing.
 * The tests cover that decision first, then its parts (parsing, stepping, halves), then each
 * source of gestures, mostly by passing its gesture through applyGesture again. The money tests at
 * the end cover step sizes and how prices are stored and shown.
 */
#include "model/gestures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/player_model.hpp"

#include "gesture_shorthand.hpp"

namespace velmora {
namespace {

using namespace testing_gestures;

// A text-entry box that answers `answer`, or is cancelled (gives back the
// default text) when there is none; it keeps what it was asked.
struct Box {
    std::optional<std::string> answer;
    std::vector<EntryRequest> asked;
    // The callback holds a pointer to this Box, so the Box must stay in place and outlive it.
    EntryBox callback() {
        return [this](const EntryRequest& r) {
            asked.push_back(r);
            // Giving back the default text is how a cancelled box looks to the caller: the current
            // value is parsed again and nothing changes.
            return answer.value_or(r.DefaultText);
        };
    }
};

TEST(ApplyGesture, TheFirstMatchingCaseDecides) {
    struct Case {
        const char* what;
        ModifierState state;
        CellHalf half;
        GestureMask mask;
        // The current value is what steps start from and what a refused entry keeps; the original
        // is what a restore brings back, provided it lies within min and max.
        std::int64_t current, original, min, max;
        std::optional<std::string> typed;  // the box's answer; none: cancelled
        GestureCase expectCase;
        std::int64_t expectValue;
    };
    // The order of the cases is the rule: a right press wins over held restore keys, and a restore
    // wins over a double click. Where the mask allows them, Ctrl multiplies a step by 10 and Shift
    // by 100, so both give 1000; a key the mask lacks leaves the step at 1. Steps are clamped, so
    // 15 plus 10 with a maximum of 20 gives 20, but a typed 21 is refused and 19 stays.
    const Case cases[] = {
        // 1. Right press: the menu, nothing else, whatever else is held.
        {"right press", R, kUp, kMask74, 19, 7, 0, 20, "5", GestureCase::Popup, 19},
        {"right press with the restore keys", R | L | A | C, kUp, kMask74, 19, 7, 0, 20, {}, GestureCase::Popup, 19},
        // 2. Typed entry.
        {"typed value in range", A | D, kDown, kMask74, 19, 7, 0, 20, "15", GestureCase::TypedEntry, 15},
        {"typed text that is no number", A | D, kDown, kMask74, 19, 7, 0, 20, "abc", GestureCase::TypedEntry, 19},
        {"typed number outside the range is not clamped", A | D, kDown, kMask74, 19, 7, 0, 20, "21",
         GestureCase::TypedEntry, 19},
        {"typed entry cancelled", A | D, kDown, kMask74, 19, 7, 0, 20, {}, GestureCase::TypedEntry, 19},
        {"Alt+Shift+double click is a typed entry", A | S | D | L, kUp, kMask79, 0, 7, 0, 50000000, "500",
         GestureCase::TypedEntry, 500},
        {"Alt+double click without typed entry in the mask", A | D | L, kUp, kMask14, 19, 7, 0, 20, "5",
         GestureCase::Other, 19},
        // 3. Restore.
        {"Alt+Ctrl+click restores", L | A | C, kUp, kMask74, 19, 7, 0, 20, {}, GestureCase::Restore, 7},
        {"Alt+Ctrl+double click restores, no typed entry", L | A | C | D, kUp, kMask78, 19, 7, 0, 20, "3",
         GestureCase::Restore, 7},
        {"an original outside the range is not restored", L | A | C, kUp, kMask74, 19, 25, 0, 20, {},
         GestureCase::Restore, 19},
        {"Alt+Ctrl without the left button", A | C | M, kUp, kMask74, 19, 7, 0, 20, {}, GestureCase::Other, 19},
        // 4. Steps.
        {"right half increases", L, kUp, kMask74, 5, 7, 0, 20, {}, GestureCase::Step, 6},
        {"left half decreases", L, kDown, kMask74, 5, 7, 0, 20, {}, GestureCase::Step, 4},
        {"no Ctrl multiplier in mask 74", L | C, kUp, kMask74, 19, 7, 0, 20, {}, GestureCase::Step, 20},
        {"at the top a plain click stays", L, kUp, kMask74, 20, 7, 0, 20, {}, GestureCase::Step, 20},
        {"Ctrl step saturates at the top", L | C, kUp, kMask78, 15, 7, 0, 20, {}, GestureCase::Step, 20},
        {"Ctrl step saturates at the bottom", L | C, kDown, kMask14, 4, 7, 0, 200, {}, GestureCase::Step, 0},
        {"Shift without Shift in the mask", L | S, kUp, kMask78, 0, 7, 0, 1000, {}, GestureCase::Step, 1},
        {"Ctrl in mask 79", L | C, kUp, kMask79, 0, 7, 0, 50000000, {}, GestureCase::Step, 10},
        {"Shift in mask 79", L | S, kUp, kMask79, 0, 7, 0, 50000000, {}, GestureCase::Step, 100},
        {"Ctrl+Shift in mask 79", L | C | S, kUp, kMask79, 0, 7, 0, 50000000, {}, GestureCase::Step, 1000},
        {"Ctrl+Shift on the right half of a negated cost", L | C | S, kUp, kMask79, -1000000, 0, -200000000, 0, {},
         GestureCase::Step, -999000},
        {"the second press of a double click steps again", L | D, kUp, kMask74, 5, 7, 0, 20, "9", GestureCase::Step,
         6},
        {"a value outside the range does not step", L, kDown, kMask74, 25, 7, 0, 20, {}, GestureCase::Step, 25},
        // 5. Anything else.
        {"middle button", M, kUp, kMask79, 5, 7, 0, 20, {}, GestureCase::Other, 5},
        {"Alt alone", L | A, kUp, kMask79, 5, 7, 0, 20, {}, GestureCase::Other, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box box{c.typed, {}};
        const GestureOutcome out =
            applyGesture({c.state, c.half}, c.mask, c.current, c.original, c.min, c.max, box.callback());
        EXPECT_EQ(out.Case, c.expectCase);
        EXPECT_EQ(out.Value, c.expectValue);
        // Every outcome but the menu marks the cell as changed, even when the value stayed the
        // same, as with a middle click.
        EXPECT_EQ(out.marksChanged(), c.expectCase != GestureCase::Popup);
        // Some cases supply an answer that must never be asked for, so a box opened by mistake is
        // caught here.
        EXPECT_EQ(box.asked.size(), c.expectCase == GestureCase::TypedEntry ? 1u : 0u);
    }
}

TEST(ApplyGesture, TypedEntryAsksWithTheRangeAndTheCurrentValue) {
    Box box{"12", {}};
    const GestureOutcome out = applyGesture({A | D, kDown}, kMask79, 350000, 0, 0, 900000, box.callback());
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].Caption, "Input");
    EXPECT_EQ(box.asked[0].Prompt, "Enter a value between 0 to 900,000:");
    // The prompt groups its digits but the default text does not, because parseEntry refuses
    // commas: a default of "350,000" accepted as it stands would not count as a number.
    EXPECT_EQ(box.asked[0].DefaultText, "350000");
    EXPECT_EQ(out.Value, 12);
    EXPECT_EQ(out.text(), "12");
    EXPECT_EQ(entryPrompt(-200000000, 0), "Enter a value between -200,000,000 to 0:");
    // Without a box the entry counts as cancelled.
    EXPECT_EQ(applyGesture({A | D, kDown}, kMask74, 9, 0, 0, 20).Value, 9);
}

TEST(ApplyGesture, EntryAnswers) {
    // Blanks around the number and one sign are accepted, but the rest must be digits to the end,
    // so "12a" and "1.5" give nothing. The number must also fit 32 bits: 2147483647 passes and
    // 2147483648 does not.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"12", 12},          {"  12 ", 12},           {"+5", 5},           {"-7", -7},
        {"abc", {}},         {"", {}},                {"-", {}},           {"1.5", {}},
        {"1,000", {}},       {"12a", {}},             {"2147483647", 2147483647},
        {"2147483648", {}},  {"-2147483648", INT32_MIN}, {"99999999999999999999", {}},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parseEntry(text), value) << text;
}

TEST(ApplyGesture, StepsKeepTheOldValueForBadInput) {
    // The arguments are the current value, the value to fall back on, the step, the minimum and
    // the maximum. A step of zero or less, or a current value outside the range, gives the
    // fallback 99 instead of a clamped result.
    EXPECT_EQ(stepUp(5, 99, 0, 0, 20), 99);
    EXPECT_EQ(stepDown(5, 99, -1, 0, 20), 99);
    EXPECT_EQ(stepUp(-1, 99, 1, 0, 20), 99);
    EXPECT_EQ(stepDown(21, 99, 1, 0, 20), 99);
    // The plain sum would be 2147484000, more than 32 bits can hold, so the result has to stop at
    // the maximum; the next line does the same at the lower end.
    EXPECT_EQ(stepUp(2147483000, 0, 1000, 0, 2147483647), 2147483647);
    EXPECT_EQ(stepDown(-2147483000, 0, 1000, -2147483648LL, 0), -2147483648LL);
}

TEST(CellHalves, SplitAtWidthDivTwoAndCursorsFollow) {
    struct Case {
        int x, width;
        CellHalf half;
    };
    // The right half starts at width / 2 in whole numbers. Widths 38 and 39 both split at 19, so
    // the odd pixel goes to the right half.
    const Case cases[] = {
        {18, 38, kDown}, {19, 38, kUp}, {0, 38, kDown}, {37, 38, kUp},
        {18, 39, kDown}, {19, 39, kUp}, {29, 60, kDown}, {30, 60, kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " of " << c.width);
        EXPECT_EQ(cellHalf(c.x, c.width), c.half);
        EXPECT_EQ(pointerGesture(L | C, c.x, c.width), (Gesture{L | C, c.half}));
        const CellCursor shown = c.half == kDown ? CellCursor::CRDEC : CellCursor::CRINC;
        EXPECT_EQ(cursorMove(CellCursor::Normal, c.x, c.width), shown);
        EXPECT_EQ(cursorMove(CellCursor::CRINC, c.x, c.width), shown);
        // The cursor follows the pointer between the two halves, but CRNOCHANGE is kept wherever
        // the pointer goes.
        EXPECT_EQ(cursorMove(CellCursor::CRNOCHANGE, c.x, c.width), CellCursor::CRNOCHANGE);
    }
    EXPECT_EQ(static_cast<int>(CellCursor::CRINC), 10);
    EXPECT_EQ(static_cast<int>(CellCursor::CRDEC), 11);
    EXPECT_EQ(static_cast<int>(CellCursor::CRNOCHANGE), 12);
}

TEST(PopupMenu, ItemsFollowTheMask) {
    struct Case {
        GestureMask mask;
        PopupItems items;
    };
    // The third flag goes with typed entry, which kMask10 and kMask14 lack. A mask of Alt alone
    // leaves just the fourth, the restore.
    const Case cases[] = {
        {kMask10, {true, true, false, true}}, {kMask14, {true, true, false, true}},
        {kMask74, {true, true, true, true}},  {kMask78, {true, true, true, true}},
        {kMask79, {true, true, true, true}},  {Modifier::Alt, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mask});
        EXPECT_EQ(popupItems(c.mask), c.items);
        // A right press must deliver the same items with its outcome, so the menu shown agrees
        // with popupItems.
        EXPECT_EQ(applyGesture({R, kUp}, c.mask, 3, 0, 0, 20).Popup, c.items);
        EXPECT_FALSE(popupItems(c.mask).enabled(MenuItem::Help));
    }
    for (MenuItem item : {MenuItem::Increment, MenuItem::Decrement, MenuItem::Edit, MenuItem::Restore}) {
        EXPECT_FALSE(kInertPopup.enabled(item));
        EXPECT_EQ(kRestoreOnlyPopup.enabled(item), item == MenuItem::Restore);
    }

    std::vector<std::string> lines;
    for (const PopupMenuEntry& e : popupMenuEntries()) lines.push_back(std::string(e.Name) + " " + std::string(e.Caption));
    EXPECT_EQ(lines, (std::vector<std::string>{"miIncrement Increment", "miDecrement Decrement", "N1 -",
                                               "miEdit Edit...", "miReset Restore", "N2 -", "miHelp Help"}));
}

TEST(PopupMenu, ItemsSendTheGesturesOfTheirMousePresses) {
    // Each item acts as a left press with its state at its x, on a cell 38
    // pixels wide; keys held while the item is chosen are not sent.
    struct Case {
        MenuItem item;
        ModifierState state;
        int x;
    };
    // An x of 38 is one past the last pixel of a 38-pixel cell, but it is still not below 19 and
    // so counts as the right half. Edit sends Alt and a double click without the left button.
    const Case cases[] = {
        {MenuItem::Increment, L, 38}, {MenuItem::Decrement, L, 0}, {MenuItem::Edit, A | D, 0},
        {MenuItem::Restore, L | A | C, 0},
    };
    for (const Case& c : cases) {
        const auto command = menuCommand(c.item);
        ASSERT_TRUE(command);
        EXPECT_EQ(commandGesture(*command), pointerGesture(c.state, c.x, 38));
    }
    // Help is listed in the menu but stands for no gesture, so callers must expect an empty
    // result.
    EXPECT_FALSE(menuCommand(MenuItem::Help));
    // "Increment" on a cell of mask 10 steps by 1 even while Ctrl is held.
    EXPECT_EQ(applyGesture(commandGesture(CellCommand::StepUp), kMask10, 4, 0, 0, 20).Value, 5);
}

TEST(CellKeys, KeysAndTheWheelMakeTheSameGestures) {
    // Each key on a cell at `current` (range 0..50,000,000, original 7),
    // through the rule; no value: the key does nothing on that cell.
    struct Case {
        const char* what;
        std::optional<CellKey> key;  // none: one wheel notch of `delta`
        int delta;
        ModifierState keys;
        GestureMask mask;
        std::int64_t current;
        std::optional<std::int64_t> value;
    };
    // Keys take over just the modifiers that matter to them: Ctrl and Shift scale a step, Alt is
    // dropped, and F2 with Ctrl still opens the entry. Z needs Ctrl. The sign of the wheel
    // movement gives the direction, so -120 with Ctrl takes 100 to 90, and no movement gives no
    // gesture.
    const Case cases[] = {
        {"Up", CellKey::Up, 0, 0, kMask79, 100, 101},
        {"Plus with Ctrl", CellKey::Plus, 0, C, kMask79, 100, 110},
        {"Down with Shift", CellKey::Down, 0, S, kMask79, 500, 400},
        {"Minus with Ctrl and Shift", CellKey::Minus, 0, C | S, kMask79, 5000, 4000},
        {"Ctrl on a cell without the multiplier", CellKey::Up, 0, C, kMask74, 100, 101},
        {"Alt held is not sent", CellKey::Up, 0, A, kMask79, 100, 101},
        {"Enter opens the typed entry", CellKey::Enter, 0, 0, kMask74, 100, 42},
        {"F2 opens the typed entry", CellKey::F2, 0, C, kMask78, 100, 42},
        {"Enter without typed entry", CellKey::Enter, 0, 0, kMask10, 100, {}},
        {"Ctrl+Z restores", CellKey::Z, 0, C, kMask10, 100, 7},
        {"Z alone", CellKey::Z, 0, 0, kMask79, 100, {}},
        {"wheel away", {}, 120, 0, kMask74, 100, 101},
        {"wheel towards with Ctrl", {}, -120, C, kMask78, 100, 90},
        {"wheel without movement", {}, 0, 0, kMask79, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mask is needed here as well as in applyGesture: Enter on a cell without typed entry
        // must yield no gesture at all.
        const auto gesture = c.key ? keyGesture(*c.key, c.keys, c.mask) : wheelGesture(c.delta, c.keys, c.mask);
        // This must stop the test on a mismatch, because both optionals are dereferenced below
        // once the gesture is known to exist.
        ASSERT_EQ(gesture.has_value(), c.value.has_value());
        if (!gesture) continue;
        // The fixed answer 42 differs from any step or restore in the table, so that value proves
        // the entry was used.
        const auto box = [](const EntryRequest&) { return std::string("42"); };
        EXPECT_EQ(applyGesture(*gesture, c.mask, c.current, 7, 0, 50000000, box).Value, *c.value);
    }
}

TEST(Money, StepBandsDifferByDirection) {
    struct Case {
        std::int64_t value;
        std::int64_t up, down;
    };
    // Going up, the larger step starts at the band's edge; going down, it starts one such step
    // later. From 10000 a step up gives 15000, and from there 5000 leads back to 10000; the next
    // step down is 1000, to 9000, from where 1000 leads up again. With a single table, 10000 would
    // drop to 5000 and skip the prices between. Values below zero use the smallest step.
    const Case cases[] = {
        {0, 1000, 1000},           {9999, 1000, 1000},          {10000, 5000, 1000},
        {14999, 5000, 1000},       {15000, 5000, 5000},         {99999, 5000, 5000},
        {100000, 10000, 5000},     {109999, 10000, 5000},       {110000, 10000, 10000},
        {249999, 10000, 10000},    {250000, 25000, 10000},      {274999, 25000, 10000},
        {275000, 25000, 25000},    {999999, 25000, 25000},      {1000000, 100000, 25000},
        {1099999, 100000, 25000},  {1100000, 100000, 100000},   {4999999, 100000, 100000},
        {5000000, 250000, 100000}, {5249999, 250000, 100000},   {5250000, 250000, 250000},
        {800000000, 250000, 250000}, {-5, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(moneyStep(c.value, kUp), c.up);
        EXPECT_EQ(moneyStep(c.value, kDown), c.down);
    }
}

TEST(Money, ChangedPricesLieOnTheirBandsGrid) {
    struct Case {
        std::int64_t n;
        std::int32_t stored;
        const char* text;
    };
    // Below 1000, negative numbers included, the price is stored as 0 and shown as "Automatic".
    // Otherwise the stored price is cut down to a multiple of its band's step: 17345 becomes 15000
    // on the 5000 grid, and 5240000 becomes 5000000 on the 250000 grid. Below 10000 the text
    // rounds the number itself, so 7600 shows 8k but stores 7000; from there on the text shows the
    // stored price. The pound sign is the single byte 0xA3, not UTF-8.
    const Case cases[] = {
        {-5, 0, "Automatic"},
        {0, 0, "Automatic"},
        {999, 0, "Automatic"},
        {1000, 1000, "\xA3 1k"},
        {2500, 2000, "\xA3 3k"},  // halves of the text round up
        {7000, 7000, "\xA3 7k"},
        {7400, 7000, "\xA3 7k"},
        {7600, 7000, "\xA3 8k"},  // the text rounds, the stored price is cut
        {9999, 9000, "\xA3 10k"},
        {12345, 10000, "\xA3 10k"},
        {17345, 15000, "\xA3 15k"},
        {99999, 95000, "\xA3 95k"},
        {123456, 120000, "\xA3 120k"},
        {999999, 975000, "\xA3 975k"},
        {1000000, 1000000, "\xA3 1m"},
        {1250000, 1200000, "\xA3 1.2m"},
        {5240000, 5000000, "\xA3 5m"},
        {5250000, 5250000, "\xA3 5.25m"},
        {800000000, 800000000, "\xA3 800m"},
        {2147483647, 2147250000, "\xA3 2147.25m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const MoneyValue m = moneyText(c.n);
        EXPECT_EQ(m.Stored, c.stored);
        EXPECT_EQ(m.Text, c.text);
    }
}

}  // namespace
}  // namespace velmora
