#pragma once
// The one schema of the command line's player and team output. Each record
// kind is a list of columns in output order; a column has a dotted path
// ("Contract.Wages", "Skills.Pace") and computes its value from the record
// on demand. `player --json` nests the paths into objects, the text output
// prints them as "Path<TAB>value" lines, and the query tables and exports
// name them with '_' for '.' ("Contract_Wages"). So every way out of the
// command line shows the same fields under the same names.
//
// Conventions of the schema: record numbers are 1-based (a player's club is
// ClubTeam 10 when its record is the tenth; 0 stands for none), years are
// full years (BirthYear 1980), and keys are fixed names: skills, bonuses,
// clauses and finance items are keyed by their caption squeezed into one
// word (Skills.OffTheBall, Contract.Bonuses.WinBonus,
// FinanceMonth.TicketSales); the captions the editor shows for the skills
// of this player, goalkeepers' own among them, are under SkillCaptions.

#include <cstdint>
#include <functional>
#include <ostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/field_names.hpp"
#include "model/output_tree.hpp"
#include "model/player_model.hpp"
#include "model/session.hpp"
#include "records/record_types.hpp"

namespace velmora {

// One value of a column: a whole number, a UTF-8 text, a yes/no or a list
// of numbers.
struct ColumnValue {
    enum class Kind { Number, Text, Boolean, List };
    Kind Type = Kind::Number;
    std::int64_t Number = 0;
    std::string Text;
    std::vector<std::int64_t> List;  // a list of numbers (the form ratings)

    [[nodiscard]] static ColumnValue number(std::int64_t v) { return {Kind::Number, v, {}, {}}; }
    [[nodiscard]] static ColumnValue text(std::string utf8) { return {Kind::Text, 0, std::move(utf8), {}}; }
    [[nodiscard]] static ColumnValue boolean(bool v) { return {Kind::Boolean, v ? 1 : 0, {}, {}}; }
    [[nodiscard]] static ColumnValue list(std::vector<std::int64_t> v) { return {Kind::List, 0, {}, std::move(v)}; }
    // The value as a script would type it: the number, the text, 1 or 0,
    // a list's numbers joined by ','.
    [[nodiscard]] std::string plain() const;
    friend bool operator==(const ColumnValue&, const ColumnValue&) = default;
};

// Where a column puts its value, in the form it has: each column calls the
// one of these that fits, so an export writes a value without making a
// ColumnValue first.
class ValueSink {
public:
    virtual void number(std::int64_t v) = 0;
    virtual void text(std::string_view utf8) = 0;
    virtual void boolean(bool v) = 0;
    virtual void list(std::span<const std::int64_t> v) = 0;

protected:
    ~ValueSink() = default;
};

// Puts a value already made (a row of a table made in advance).
void putValue(const ColumnValue& value, ValueSink& out);
// Numbers joined by ',' ("4,6,10"), as a list reads in a text.
[[nodiscard]] std::string joinedNumbers(std::span<const std::int64_t> numbers);

// Short names of teams by 0-based record number, read once each (a query
// over every player names the same few hundred clubs again and again).
class TeamNameCache {
public:
    explicit TeamNameCache(TeamNameLookup lookup) : lookup_(std::move(lookup)) {}
    [[nodiscard]] const std::string& label(std::uint16_t teamNo);  // teamLabel: "Unknown" when unreadable
    [[nodiscard]] const std::string& labelText(std::uint16_t teamNo);  // the label in UTF-8, converted once
    [[nodiscard]] TeamNameLookup lookup();                         // as the model's label functions take it
private:
    // The name of team n (0-based) once read; nothing when it cannot be.
    const std::optional<std::string>& name(std::uint16_t teamNo);

    TeamNameLookup lookup_;
    std::vector<std::optional<std::optional<std::string>>> names_;  // outer: read yet
    std::vector<std::optional<std::string>> texts_;                // labels in UTF-8, once made
};

// What a player column reads: the record (names and data block), its
// 1-based number, the game date and the team names.
struct PlayerRow {
    const TPlayerRecord* Record = nullptr;
    std::int32_t Number = 0;
    GameDay Game;
    TeamNameCache* Teams = nullptr;
};

// What a team column reads; PlayerName gives the list name of a player by
// 0-based record number (empty when it cannot be read).
struct TeamRow {
    const TTeamRecord* Record = nullptr;
    std::int32_t Number = 0;
    std::function<std::string(std::uint16_t)> PlayerName;
};

enum class ColumnType { Integer, Text };  // as a query column

template <typename Row>
struct Column {
    std::string Path;  // dotted
    ColumnType Type = ColumnType::Integer;
    std::function<void(const Row&, ValueSink&)> Put;
    // For a team number: the team's name, shown beside it in text output.
    std::function<std::string(const Row&)> Note;

    // The value that Put gives, as one ColumnValue.
    [[nodiscard]] ColumnValue Get(const Row& row) const;
};

using PlayerColumn = Column<PlayerRow>;
using TeamColumn = Column<TeamRow>;

[[nodiscard]] const std::vector<PlayerColumn>& playerColumns();
[[nodiscard]] const std::vector<TeamColumn>& teamColumns();

// The column a field name stands for, compared loosely (see looseKey), or
// nothing.
[[nodiscard]] const PlayerColumn* findPlayerColumn(std::string_view field);
[[nodiscard]] const TeamColumn* findTeamColumn(std::string_view field);

// A dotted path as a query column name ("Contract.Wages" -> "Contract_Wages").
[[nodiscard]] std::string sqlName(std::string_view path);

// The rows of a record of the session's slot (`record` outlives the row).
[[nodiscard]] PlayerRow playerRow(Session& session, const TPlayerRecord& record, std::int32_t number,
                                  TeamNameCache& teams);
[[nodiscard]] TeamRow teamRow(Session& session, const TTeamRecord& record, std::int32_t number);

// Prints "PREFIXPath<TAB>before<TAB>after" for each column whose value
// differs between two rows; returns how many.
template <typename Row>
std::size_t writeChanges(std::ostream& out, const std::string& prefix, const std::vector<Column<Row>>& columns,
                         const Row& before, const Row& after) {
    std::size_t changed = 0;
    for (const auto& c : columns) {
        const ColumnValue a = c.Get(before), b = c.Get(after);
        if (a == b) continue;
        out << prefix << c.Path << '\t' << escapeControls(a.plain()) << '\t' << escapeControls(b.plain()) << '\n';
        ++changed;
    }
    return changed;
}

// The record as the output tree the commands print.
[[nodiscard]] OutputNode playerTree(const PlayerRow& row);
[[nodiscard]] OutputNode teamTree(const TeamRow& row);

// The team's three player lists: 1-based player numbers (the selection
// keeps its 16 places, 0 for an empty one).
enum class TeamList { Squad, Selection, ShortList };
[[nodiscard]] std::vector<std::int32_t> teamListNumbers(const TTeamRecord& team, TeamList list);

}  // namespace velmora
