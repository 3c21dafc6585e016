#pragma once
// The walk over a saved game: from the unit table's rows it raises the gold,
// the troop numbers and the unit and hero statistics by writing fixed bytes
// at the offsets the rows name, moving only forward through the file.
//
// The whole walk is planned and checked before the saved game is opened for
// writing: a row that cannot be used, a position past 32767 or a saved game
// too short for the last edit is refused and leaves the file untouched.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/outcome.hpp"
#include "core/unit_table.hpp"

namespace brevant {

enum class EditKind { Gold, TroopNumber, UnitStatistics, HeroStatistics };

// The bytes each edit writes: `count` bytes of `value`.
struct EditBytes {
    std::uint8_t value;
    std::size_t count;
};
[[nodiscard]] constexpr EditBytes bytesOf(EditKind kind) {
    switch (kind) {
        case EditKind::Gold: return {0xFF, 2};
        case EditKind::TroopNumber: return {0x20, 2};
        case EditKind::UnitStatistics:
        case EditKind::HeroStatistics: break;
    }
    return {0x0A, 9};
}

// The walk counts its position in a signed 16-bit number: no offset, and no
// position just after an edit, may pass this.
inline constexpr int kLastPosition = 32767;

struct PlannedEdit {
    EditKind kind;
    std::size_t row;   // 1-based, in the table's row order
    Field field;       // the field that named the offset
    int offset;        // the offset the row asks for
    int position;      // where the bytes go: the offset, or the current position if already past it
    [[nodiscard]] int end() const { return position + static_cast<int>(bytesOf(kind).count); }
};

struct WalkPlan {
    std::vector<PlannedEdit> edits;
    // The position after the last edit: the saved game must be at least this long.
    [[nodiscard]] int endPosition() const { return edits.empty() ? 0 : edits.back().end(); }
};

// A row-and-field problem found while planning.
struct PlanProblem {
    std::size_t row;  // 1-based; 0 when the table has no rows at all
    std::string message;
};

// Reads a Hero field: true (a hero: troop and hero-statistic edits skipped)
// for 1, -1 or the texts "yes", "true", "-1", "1" in any case, and for an
// empty field; false for 0 or "no", "false", "0". Anything else has no value.
[[nodiscard]] std::optional<bool> heroValue(const FieldValue& value);

// Reads an offset field: a whole number from 0 to 32767, stored as an
// integer, a real with no fraction, or decimal digits as text.
[[nodiscard]] std::optional<int> offsetValue(const FieldValue& value);

// Plans the walk over the rows. On success `plan` holds every edit in walk
// order; otherwise the problem names the first row and field that fail.
[[nodiscard]] std::optional<PlanProblem> planWalk(const std::vector<UnitRow>& rows, WalkPlan& plan);

// Carries out a planned walk on an opened saved game, advancing by reading
// and writing at the current position. Refuses a file shorter than the
// plan's end before writing anything. `name` is used in messages.
[[nodiscard]] Outcome applyWalk(std::iostream& savedGame, const WalkPlan& plan, const std::string& name);

// The whole operation: reads the open table's rows, plans the walk, opens
// the saved game at `savePath` for reading and writing and applies the walk.
// Nothing is reported on success.
[[nodiscard]] Outcome maximiseSaveGame(UnitTable& table, const std::string& savePath);

}  // namespace brevant
