#pragma once
// The records of a loaded slot as read-only SQLite tables. Each table is a
// virtual table over the session's open files: a scan reads one record at
// a time when its first column is asked for, shows it as the editor does
// (the limits applied when a record is shown) and computes only the columns
// the statement uses, from the columns of record_columns.hpp (dotted paths
// with '_' for '.'). Nothing is copied into a database first.
//
//   players    one row per player, rowid = Number (1-based)
//   teams      one row per team, rowid = Number; Squad, Selection and
//              ShortList as comma-separated player numbers
//   squads     Team, TeamName, List ('Squad', 'Selection', 'ShortList'),
//              Place, Player: one row per player of a team's three lists
//   transfers  Transfer, Player, Bid, BiddingTeam, Value, Flag: one row per
//              bid of the transfer file (a transfer without bids: one row
//              with Bid 0)
//
// The database is opened read-only and an authorizer allows nothing but
// reading, with SQLite's core functions only, so no statement can write or
// reach past the records; the tables have no write method either.
//
// A build without SQLite (VELMORA_HAVE_SQLITE 0: Debian's Windows cross
// compiler has none) keeps the tables for exports and has no statements.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_columns.hpp"
#include "model/session.hpp"

struct sqlite3;

namespace velmora::query {

// A statement that cannot be prepared or run, or a slot file that cannot
// be read for it; the message says which.
class QueryFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class QueryFormat { Table, Tsv, Csv, Json };

class SlotDatabase {
public:
    explicit SlotDatabase(Session& session);
    ~SlotDatabase();
    SlotDatabase(const SlotDatabase&) = delete;
    SlotDatabase& operator=(const SlotDatabase&) = delete;

#if VELMORA_HAVE_SQLITE
    // Runs one statement and prints its rows; throws QueryFailure with
    // SQLite's message when it cannot be prepared or run, or when it is
    // not a single read-only statement; and, stopping it, when it runs
    // longer than `timeLimit` (rows printed before then stay printed).
    void run(const std::string& sql, QueryFormat format, std::ostream& out,
             std::optional<std::chrono::duration<double>> timeLimit = std::nullopt);
#endif

    // Prints a whole table as `SELECT * FROM table` would, straight from
    // the records (an export of every player is tens of megabytes).
    void exportTable(const std::string& table, QueryFormat format, std::ostream& out);

    // The 1-based numbers, ascending, of the players for which `where`
    // holds: the text of a WHERE clause over the players table, as
    // `SELECT ... FROM players WHERE ...` of run() takes it ("Age <= 21 AND
    // Ability >= 150"), under the same read-only rules. A blank text selects
    // every player. Throws QueryFailure with SQLite's own message ("no such
    // column: Agee") when the expression cannot be prepared or run; a text
    // that closes a bracket it did not open, and so would reach past its
    // WHERE, is refused the same way.
#if VELMORA_HAVE_SQLITE
    [[nodiscard]] std::vector<std::int32_t> selectPlayers(std::string_view where);
#endif

private:
    struct Tables;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Tables> tables_;
};

// The players of `session`'s slot that a WHERE expression selects (see
// SlotDatabase::selectPlayers), or the reason it cannot: the one selection
// the window's scouting page and the command line share.
struct PlayerSelection {
    std::vector<std::int32_t> Numbers;  // 1-based, ascending
    std::string Error;                  // SQLite's message; empty when the expression ran
    [[nodiscard]] bool ok() const { return Error.empty(); }
};
#if VELMORA_HAVE_SQLITE
// Whether a WHERE text closes a bracket it did not open, outside its
// strings, quoted names and comments: such a text would end the WHERE it
// is put into and go on as more of the statement, so it is refused.
[[nodiscard]] bool closesOuterBracket(std::string_view where);

[[nodiscard]] PlayerSelection selectPlayers(Session& session, std::string_view where);
#endif

// Prints the players numbered `numbers` (1-based, in that order) with
// `columns` as export prints the players table: the same header names
// (paths with '_' for '.') and the same text of each value, so that the
// rows and columns an export would give are byte for byte what it gives.
// Throws QueryFailure when a record cannot be read.
void writePlayerRows(Session& session, std::span<const std::int32_t> numbers, const std::vector<PlayerColumn>& columns,
                     QueryFormat format, std::ostream& out);

}  // namespace velmora::query
