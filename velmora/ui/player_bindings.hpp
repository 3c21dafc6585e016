#pragma once
// The value cells of the player page, declared once as data: each row names
// the control, the tab it sits on and its place, its caption label, the
// field of the player block it edits (by its name in the core's field
// tables), its range, gesture mask, variant and text rule. The page builds
// its cells from these rows, and a test holds every row against the field
// tables, so a cell cannot drift from the field it edits.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/gestures.hpp"
#include "model/player_model.hpp"
#include "model/value_cell.hpp"

namespace velmora {

// The tab pages of the player page, in order.
enum class PlayerTab { Profile, Skill, Contract, TransferCondition, Statistic, Miscellaneous };

// Where a cell's range comes from: the row itself, or the game date.
enum class CellRange {
    Fixed,        // Min .. Max of the row
    BirthYears,   // birthYearRange of the game date
    ExpiryYears,  // expiryYearRange of the game date
    TenPerApp,    // 1 .. 10 x the line's Apps, taken at each press (ratingTotalRange)
};

// The group of fields a date cell belongs to.
enum class CellDate { None, Birth, Expiry };

struct PlaceRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

struct PlayerCellBinding {
    std::string_view Control;       // the cell's object name
    PlayerTab Tab;
    PlaceRect Place;                // on the tab's panel
    std::string_view CaptionLabel;  // the caption label beside it (its buddy); empty for none
    // The field's name in playerFields(); "Contract." and a name of
    // contractFields(); "Skill." and a skill's caption in skills();
    // "Domestic.", "Regional." or "International." and a name of
    // statLineFields().
    std::string_view Field;
    CellVariant Variant;
    CellDate Date;
    std::int64_t Min;
    std::int64_t Max;
    CellRange Range;
    GestureMask Mask;
    TextRule Text;
    std::optional<LevelKind> Level;  // Level cells
};

// The Statistic tab's grid: the column of each statistics line and the row
// of each field, as in the cells' names (lbPlayerStat0302 = row 3, column 2).
inline constexpr int kStatColumns = 3;
inline constexpr int kStatRows = 8;
inline constexpr int kStatDisciplineRow = 7;  // a cell in column 1 only

// Every value cell of the player page, tab by tab.
[[nodiscard]] std::span<const PlayerCellBinding> playerCellBindings();

// The row of a control; null when there is none.
[[nodiscard]] const PlayerCellBinding* findPlayerBinding(std::string_view control);

// The skill a row of the Skill tab edits; null for other rows.
[[nodiscard]] const SkillInfo* bindingSkill(const PlayerCellBinding& row);

// The offset of the statistics line a row's field lies in; nothing for
// rows outside the three lines.
[[nodiscard]] std::optional<std::size_t> bindingStatLine(const PlayerCellBinding& row);

// The field a row names, with its offset in the player block; nothing when
// the core's tables have no such field.
[[nodiscard]] std::optional<FieldInfo> bindingField(const PlayerCellBinding& row);

// The cell a row describes, its range taken from the game date where the
// row says so.
[[nodiscard]] ValueCell playerCell(const PlayerCellBinding& row, GameDay game);

}  // namespace velmora
