#include "ui/team_bindings.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "model/team_model.hpp"

namespace velmora {

namespace {

using enum TeamCellRule;
constexpr auto P = TeamTab::Profile;
constexpr auto F = TeamTab::Finance;
constexpr auto Int = CellVariant::Integer;
constexpr auto Bal = CellVariant::Balance;
constexpr auto Dec = TextRule::Decimal;
constexpr auto Thou = TextRule::Thousands;
constexpr auto Gbp = TextRule::Pounds;

// Profile cells: the value column beside the caption labels.
constexpr int kProfileX = 96, kProfileW = 120, kProfileTop = 94, kProfilePitch = 26, kRowH = 20;
constexpr TeamPlace profileRow(int row) { return {kProfileX, kProfileTop + row * kProfilePitch, kProfileW, kRowH}; }

// Finance grid: the this-month column, one row per item, the balance below.
constexpr int kFinanceX = 132, kFinanceW = 116, kFinanceTop = kFinanceGridTop, kFinancePitch = kFinanceGridPitch;
constexpr TeamPlace financeRow(int row) { return {kFinanceX, kFinanceTop + row * kFinancePitch, kFinanceW, kRowH}; }

// clang-format off
constexpr std::array kBindings = {
//  control              tab place            field              elem  min          max         mask     variant text  rule
    TeamBinding{"lbTeamStadiumCap", P, profileRow(0), "StadiumCapacity", -1, 0,          900000,     kMask79, Int, Thou, Plain},
    TeamBinding{"lbTeamSeatCap",    P, profileRow(1), "SeatingCapacity", -1, 0,          900000,     kMask79, Int, Thou, Plain},
    TeamBinding{"lbTeamStandard",   P, profileRow(2), "Standard",        -1, 0,          255,        kMask78, Int, Dec,  Plain},
    TeamBinding{"lbTeamBlend",      P, profileRow(3), "Blend",           -1, 0,          255,        kMask78, Int, Dec,  Plain},
    TeamBinding{"lbFinance0101",    F, financeRow(0), "FinanceMonth",     0, 0,          50000000,   kMask79, Int, Gbp,  Income},
    TeamBinding{"lbFinance0201",    F, financeRow(1), "FinanceMonth",     1, 0,          50000000,   kMask79, Int, Gbp,  Income},
    TeamBinding{"lbFinance0301",    F, financeRow(2), "FinanceMonth",     3, 0,          50000000,   kMask79, Int, Gbp,  Income},
    TeamBinding{"lbFinance0401",    F, financeRow(3), "FinanceMonth",     4, 0,          200000000,  kMask79, Int, Gbp,  Income},
    TeamBinding{"lbFinance0501",    F, financeRow(4), "FinanceMonth",     5, 0,          50000000,   kMask79, Int, Gbp,  Income},
    TeamBinding{"lbFinance0601",    F, financeRow(5), "FinanceMonth",     6, -200000000, 0,          kMask79, Int, Gbp,  NegatedCost},
    TeamBinding{"lbFinance0701",    F, financeRow(6), "FinanceMonth",     7, -200000000, 0,          kMask79, Int, Gbp,  NegatedCost},
    TeamBinding{"lbFinance0801",    F, financeRow(7), "FinanceMonth",     8, -200000000, 0,          kMask79, Int, Gbp,  NegatedCost},
    TeamBinding{"lbFinance0901",    F, financeRow(8), "FinanceMonth",     9, -50000000,  50000000,   kMask79, Int, Gbp,  NegatedCost},
    TeamBinding{"lbFinance10",      F, financeRow(9), "BalanceBase",     -1, -80000000,  800000000,  kMask79, Bal, Gbp,  Balance},
};
// clang-format on

const FinanceRow& financeRowOf(int element) {
    for (const FinanceRow& row : financeRows())
        if (static_cast<int>(row.Item) == element) return row;
    throw std::logic_error("no finance row for element " + std::to_string(element));
}

}  // namespace

std::span<const TeamBinding> teamBindings() { return kBindings; }

ValueCell teamCell(const TeamBinding& binding) {
    ValueCell cell;
    switch (binding.Rule) {
    case Plain: {
        const FieldInfo* field = findField(teamFields(), binding.Field);
        if (field == nullptr) throw std::logic_error("no team field named " + std::string(binding.Field));
        cell = integerCell(CellRecord::Team, *field, binding.Min, binding.Max, binding.Mask, binding.Text);
        break;
    }
    case Income:
    case NegatedCost:
        cell = financeCell(financeRowOf(binding.Element));
        break;
    case Balance:
        cell = balanceCell();
        break;
    }
    cell.Width = binding.At.W;
    return cell;
}

}  // namespace velmora
