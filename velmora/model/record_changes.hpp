#pragma once
// Changes to a player or team by field name, under the editor's rules for
// each field: the asking price goes onto the money cell's grid, morale and
// form are chosen by band, a condition cannot be set while the player is
// injured (Fix clears the injury), a contract is offered only where the
// editor's offer button is enabled, dates keep their day within the month,
// years are full years. `set`, `set --list`, `import` and the batch changes
// (batch_change.hpp) all go through the tables here, so they accept the
// same fields with the same ranges. A refused change throws ChangeRefused
// naming it; the caller writes nothing then.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/field_names.hpp"
#include "model/session.hpp"

namespace velmora {

// A change that the editor's rules refuse. Reason names the change and
// says why ("'Ability=300': 300 is outside 0..200"); what() adds that
// nothing was written, as a refused `set` reports it.
class ChangeRefused : public std::runtime_error {
public:
    explicit ChangeRefused(const std::string& reason)
        : std::runtime_error(reason + "; nothing was written"), Reason(reason) {}
    std::string Reason;
};

// One change of a field: Field=Value, or a relative change Field+=N /
// Field-=N of a field whose value is a number (Value holds N). A JSON true
// or false of `import` is the value "true" or "false", marked Boolean: a
// yes/no takes it, a number refuses it.
struct FieldChange {
    enum class Kind { Set, Add, Subtract };
    std::string Field;
    std::string Value;
    bool Boolean = false;
    Kind Change = Kind::Set;
};

// Splits "Field=Value" (the first '=').
[[nodiscard]] FieldChange parseAssignment(const std::string& assignment);
// Splits "Field=Value", "Field+=N" or "Field-=N" (the first '=', with the
// '+' or '-' before it).
[[nodiscard]] FieldChange parseChange(const std::string& text);

// "Field=Value" (or "Field+=N") as a message shows the change: each part
// cut as messageValue cuts it.
[[nodiscard]] std::string changeText(const FieldChange& change);

// Whether a name that `set` does not take names a field that can be read
// but is not edited (it is then refused as "not edited by the editor"
// rather than as unknown).
using ReadOnlyField = std::function<bool(const std::string&)>;

// Applies the changes in order to `current` (`original` is the record as
// read), then the rules that span fields (a day beyond its month, the
// rating totals). A relative change adds to the value the earlier changes
// left, then goes through the field's rules as Field=sum would.
void applyPlayerChanges(TPlayerRecord& current, const TPlayerRecord& original, GameDay game,
                        const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly = {});
// The same on session.CurrentPlayer (OriginalPlayer is the record as read).
void applyPlayerChanges(Session& session, const std::vector<FieldChange>& changes,
                        const ReadOnlyField& readOnly = {});
// Applies the changes in order to `current`.
void applyTeamChanges(TTeamRecord& current, const std::vector<FieldChange>& changes,
                      const ReadOnlyField& readOnly = {});
void applyTeamChanges(Session& session, const std::vector<FieldChange>& changes,
                      const ReadOnlyField& readOnly = {});

// Refuses the first change that names no field `set` takes, as applying it
// would (before any record is read: a batch checks its fields once).
void checkPlayerFieldNames(const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly = {});
void checkTeamFieldNames(const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly = {});

// Whether `field` names a field that `set` takes (compared loosely, see
// looseKey).
[[nodiscard]] bool isSettablePlayerField(const std::string& field);
[[nodiscard]] bool isSettableTeamField(const std::string& field);

// One key for every name of a field that `set` takes (its loose key, a
// goalkeeper's skill caption, a month's finance item without
// "FinanceMonth."), and for any other name its loose key: two names with
// the same key change the same thing.
[[nodiscard]] std::string playerFieldKey(const std::string& field);
[[nodiscard]] std::string teamFieldKey(const std::string& field);

// "Field<TAB>range and rule" lines of every field `set` takes.
[[nodiscard]] std::string settablePlayerFields();
[[nodiscard]] std::string settableTeamFields();

// The fields `set` takes, in the order `set --list` names them, with their
// range and rule, and whether a relative change (+= / -=) applies to them
// (their value is a number).
struct SettableField {
    std::string Name;
    std::string Range;
    bool Relative = false;
};
[[nodiscard]] std::vector<SettableField> settablePlayerFieldList();
[[nodiscard]] std::vector<SettableField> settableTeamFieldList();

// The value of each field `set` takes that differs between two states of a
// record, as "Field", before, after, in the order of `set --list`: numbers
// as numbers (full years), bands and colours by their words, positions by
// their flags; a condition is "injured" while the player is. Fields that
// are actions (Fix, OfferContract) show through the fields they change.
struct FieldDifference {
    std::string Field;
    std::string Before;
    std::string After;
};
[[nodiscard]] std::vector<FieldDifference> playerDifferences(const TPlayerRecord& before, const TPlayerRecord& after);
[[nodiscard]] std::vector<FieldDifference> teamDifferences(const TTeamRecord& before, const TTeamRecord& after);

}  // namespace velmora
