/*
 * Supplies the columns of a player list, turns player numbers into rows, and sorts those numbers
 * by a column. A row is made on demand from a record held in a small cache, and a column's Put
 * writes one value of that row into a sink. Sorting uses the same path with a sink that keeps the
 * value for comparison, so it needs no code for single columns. Player numbers are 1-based
 * positions in the session's PlayerIndex.
 */
#include "model/scouting.hpp"

#include <algorithm>
#include <numeric>

#include "model/player_model.hpp"
#include "model/search_text.hpp"
#include "records/record_files.hpp"
#include "records/text_encoding.hpp"

namespace velmora {

namespace {

// The value a sort compares: a number, or a text upper-cased.
class SortKeySink final : public ValueSink {
public:
    std::int64_t Number = 0;
    std::string Text;
    void number(std::int64_t v) override { Number = v; }
    void boolean(bool v) override { Number = v ? 1 : 0; }
    // The comparison later goes byte by byte, so case is folded here, once per value rather than
    // at each comparison.
    void text(std::string_view utf8) override {
        Text.assign(utf8);
        upperCaseAsciiInPlace(Text);
    }
    void list(std::span<const std::int64_t> v) override { text(joinedNumbers(v)); }
};

}  // namespace

// The name column comes first, so each query column sits one place later than in playerColumns().
// The format is captured by value: a changed format needs a newly built list.
std::vector<PlayerColumn> scoutingColumns(int nameFormat) {
    std::vector<PlayerColumn> columns;
    columns.push_back(PlayerColumn{"Name", ColumnType::Text,
                                   [nameFormat](const PlayerRow& r, ValueSink& out) {
                                       out.text(cp1252ToUtf8(formatName(r.Record->FirstName, r.Record->Surname, nameFormat)));
                                   },
                                   {}});
    const auto& query = playerColumns();
    columns.insert(columns.end(), query.begin(), query.end());
    return columns;
}

const std::vector<std::string>& defaultScoutingColumns() {
    static const std::vector<std::string> columns = {"Name",        "Age",       "PositionText", "Club",
                                                     "Nation",      "Ability",   "Potential",    "AskingPrice",
                                                     "Contract.Wages", "Contract.ExpiryYear"};
    return columns;
}

// Both sides go through looseKey, and the first match wins. The result is -1 when nothing matches
// or the wanted key is empty.
int findScoutingColumn(const std::vector<PlayerColumn>& columns, std::string_view name) {
    const std::string wanted = looseKey(name);
    if (wanted.empty()) return -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (looseKey(columns[i].Path) == wanted) return static_cast<int>(i);
    return -1;
}

PlayerRowReader::PlayerRowReader(Session& session) : session_(session), teams_(session.teamNames()) {}

// The pointer leads to the single row_ member, so the next successful call overwrites what it
// shows. A cached record is not read again, so changes in the file show only after clear() or once
// another number has taken the slot.
const PlayerRow* PlayerRowReader::row(std::int32_t number) {
    if (number < 1 || static_cast<std::size_t>(number) > session_.PlayerIndex.size()) return nullptr;
    Kept& kept = kept_[static_cast<std::size_t>(number) % kKept];
    if (kept.Number != number) {
        // Number 0 marks an empty slot, as valid numbers start at 1. Setting it before the read
        // keeps a failed read from passing as the old player.
        kept.Number = 0;
        if (!session_.Files.scanPlayer(session_.PlayerIndex[static_cast<std::size_t>(number - 1)], kept.Record))
            return nullptr;
        normalisePlayer(kept.Record, session_.gameDay());
        kept.Number = number;
    }
    row_ = playerRow(session_, kept.Record, number, teams_);
    return &row_;
}

void PlayerRowReader::clear() {
    for (Kept& kept : kept_) kept.Number = 0;
    teams_ = TeamNameCache(session_.teamNames());
}

void sortPlayerNumbers(std::vector<std::int32_t>& numbers, const PlayerColumn& column, bool descending,
                       PlayerRowReader& rows) {
    const std::size_t count = numbers.size();
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // The records are read in file order, which the files' read window
    // serves many times faster than the rows' order after another sort.
    std::vector<std::uint32_t> reading = order;
    if (!std::is_sorted(numbers.begin(), numbers.end()))
        std::sort(reading.begin(), reading.end(), [&](std::uint32_t a, std::uint32_t b) { return numbers[a] < numbers[b]; });
    SortKeySink key;
    if (column.Type == ColumnType::Integer) {
        std::vector<std::int64_t> values(count);
        for (const std::uint32_t i : reading) {
            // A row that cannot be read sorts as 0 instead of taking the previous player's value.
            key.Number = 0;
            if (const PlayerRow* row = rows.row(numbers[i])) column.Put(*row, key);
            values[i] = key.Number;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (values[a] != values[b]) return descending ? values[a] > values[b] : values[a] < values[b];
            // Ties go by ascending player number, even in a descending sort.
            return numbers[a] < numbers[b];
        });
    } else {
        std::vector<std::string> values(count);
        for (const std::uint32_t i : reading) {
            key.Text.clear();
            if (const PlayerRow* row = rows.row(numbers[i])) column.Put(*row, key);
            values[i] = std::move(key.Text);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (const int c = values[a].compare(values[b]); c != 0) return descending ? c > 0 : c < 0;
            return numbers[a] < numbers[b];
        });
    }
    std::vector<std::int32_t> sorted(count);
    // The order holds positions, not player numbers: {9, 3, 7} with values 20, 18, 20 sorted
    // descending gives positions 2, 0, 1 and so {7, 9, 3}.
    for (std::size_t i = 0; i < count; ++i) sorted[i] = numbers[order[i]];
    numbers = std::move(sorted);
}

}  // namespace velmora
