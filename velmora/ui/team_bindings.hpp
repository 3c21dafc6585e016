#pragma once
// The value cells of the team page, declared once as data: which control,
// on which tab and where, bound to which field of the team block, with its
// range, gesture mask, variant, text and special rule. The page is built
// from this table; the table test holds it against the core's field tables.

#include <cstdint>
#include <span>
#include <string_view>

#include "model/gestures.hpp"
#include "model/value_cell.hpp"

namespace velmora {

// The tabs of the team page.
enum class TeamTab { Profile = 0, Finance = 1, Squad = 2 };

// What surrounds the common rule of a cell.
enum class TeamCellRule {
    Plain,        // the field itself
    Income,       // this month's income element: stored as shown
    NegatedCost,  // this month's cost element: shown and edited negated
    Balance,      // the current balance, stored through BalanceBase
};

// A place on a tab page, in pixels.
struct TeamPlace {
    int X = 0, Y = 0, W = 0, H = 0;
};

// The rows of the finance grid: the first row's top and the row pitch (the
// read-only columns and the captions line up with the this-month cells).
inline constexpr int kFinanceGridTop = 30;
inline constexpr int kFinanceGridPitch = 21;

struct TeamBinding {
    std::string_view Control;  // the control's name
    TeamTab Tab;
    TeamPlace At;
    std::string_view Field;  // a name of teamFields(), or "FinanceMonth" with Element
    int Element;             // element of this month's finances, -1 for other fields
    std::int64_t Min, Max;   // as the cell shows the value (costs negated)
    GestureMask Mask;
    CellVariant Variant;
    TextRule Text;
    TeamCellRule Rule;
};

// Every value cell of the team page in page order.
[[nodiscard]] std::span<const TeamBinding> teamBindings();

// The cell a binding describes, made by the core's own cell makers
// (integerCell, financeCell, balanceCell), its width from the place.
[[nodiscard]] ValueCell teamCell(const TeamBinding& binding);

}  // namespace velmora
