#include "query/slot_tables.hpp"

#if VELMORA_HAVE_SQLITE
#include <sqlite3.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>
#include <functional>
#include <vector>

#include "model/output_tree.hpp"
#include "model/record_columns.hpp"
#include "model/scouting.hpp"
#include "model/team_model.hpp"
#include "records/text_encoding.hpp"

namespace velmora::query {

namespace {

// Reads the rows of one table for one cursor; a record is read when the
// first of its columns is asked for.
class RowReader {
public:
    virtual ~RowReader() = default;
    // Puts the value of one column of a row.
    virtual void put(std::int64_t row, int column, ValueSink& out) = 0;
    // Puts the values of the first `columns` columns of a row, in order.
    virtual void putRow(std::int64_t row, int columns, ValueSink& out) {
        for (int c = 0; c < columns; ++c) put(row, c, out);
    }
};

class TableSource {
public:
    virtual ~TableSource() = default;
    std::string Name;
    std::vector<std::pair<std::string, ColumnType>> Columns;
    // Whether column 0 is the 1-based record number (a lookup by it reads
    // one record instead of scanning).
    bool NumberKeyed = false;
    // A column whose equality is served by the rows that hold each value
    // (the players of a club), made once a statement; -1 when none.
    int GroupedColumn = -1;

    [[nodiscard]] virtual std::int64_t rowCount() = 0;
    [[nodiscard]] virtual std::unique_ptr<RowReader> reader() = 0;
    // The rows (0-based) whose GroupedColumn holds `value`, in order.
    [[nodiscard]] virtual const std::vector<std::int64_t>& rowsWith(std::int64_t) {
        static const std::vector<std::int64_t> none;
        return none;
    }
    // About how many rows hold one value of GroupedColumn.
    [[nodiscard]] virtual double rowsPerValue() { return 1; }
    // Forgets what was made for the last statement.
    virtual void startStatement() {}

    [[nodiscard]] std::string schema() const {
        std::string sql = "CREATE TABLE x(";
        for (std::size_t i = 0; i < Columns.size(); ++i)
            sql += (i ? ", \"" : "\"") + Columns[i].first + "\" " +
                   (Columns[i].second == ColumnType::Integer ? "INTEGER" : "TEXT");
        return sql + ")";
    }
};

template <typename Row>
void addColumns(TableSource& table, const std::vector<Column<Row>>& columns) {
    for (const auto& c : columns) table.Columns.emplace_back(sqlName(c.Path), c.Type);
}

class PlayerReader final : public RowReader {
public:
    PlayerReader(Session& s, TeamNameCache& teams) : s_(s), teams_(teams) {}
    void put(std::int64_t row, int column, ValueSink& out) override {
        load(row);
        columns_[static_cast<std::size_t>(column)].Put(row_, out);
    }
    void putRow(std::int64_t row, int columns, ValueSink& out) override {
        load(row);
        for (int c = 0; c < columns; ++c) columns_[static_cast<std::size_t>(c)].Put(row_, out);
    }

private:
    void load(std::int64_t row) {
        if (row == loaded_) return;
        if (!s_.Files.scanPlayer(s_.PlayerIndex[static_cast<std::size_t>(row)], record_))
            throw QueryFailure("cannot read player " + std::to_string(row + 1));
        normalisePlayer(record_, s_.gameDay());
        loaded_ = row;
        row_ = PlayerRow{&record_, static_cast<std::int32_t>(row + 1), s_.gameDay(), &teams_};
    }

    const std::vector<PlayerColumn>& columns_ = playerColumns();
    Session& s_;
    TeamNameCache& teams_;
    TPlayerRecord record_;
    PlayerRow row_;
    std::int64_t loaded_ = -1;
};

class PlayerTable final : public TableSource {
public:
    PlayerTable(Session& s, TeamNameCache& teams) : s_(s), teams_(teams) {
        Name = "players";
        NumberKeyed = true;
        addColumns(*this, playerColumns());
        for (std::size_t c = 0; c < Columns.size(); ++c)
            if (Columns[c].first == "ClubTeam") GroupedColumn = static_cast<int>(c);
    }
    std::int64_t rowCount() override { return static_cast<std::int64_t>(s_.PlayerIndex.size()); }
    std::unique_ptr<RowReader> reader() override { return std::make_unique<PlayerReader>(s_, teams_); }

    // The players of each club as shown (ClubTeam = the stored team number
    // + 1), from one walk of the player file; a join of teams to their
    // players then reads only the players of the teams it keeps.
    const std::vector<std::int64_t>& rowsWith(std::int64_t value) override {
        if (!byClub_) {
            byClub_.emplace();
            TPlayerRecord record;
            for (std::size_t row = 0; row < s_.PlayerIndex.size(); ++row) {
                // A record that cannot be read ends the statement as in a scan
                // (the error's text becomes SQLite's message).
                if (!s_.Files.scanPlayer(s_.PlayerIndex[row], record))
                    throw RecordIoError("cannot read player " + std::to_string(row + 1));
                // The club is shown as stored: no limit of the shown record applies to it.
                const std::size_t club = std::size_t{get(record.Data, PlayerField::ClubTeam)} + 1;
                if (club >= byClub_->size()) byClub_->resize(club + 1);
                (*byClub_)[club].push_back(static_cast<std::int64_t>(row));
            }
        }
        static const std::vector<std::int64_t> none;
        return value >= 0 && static_cast<std::uint64_t>(value) < byClub_->size()
                   ? (*byClub_)[static_cast<std::size_t>(value)]
                   : none;
    }
    double rowsPerValue() override {
        return static_cast<double>(s_.PlayerIndex.size()) / static_cast<double>(std::max<std::size_t>(s_.TeamIndex.size(), 1));
    }
    void startStatement() override { byClub_.reset(); }

private:
    Session& s_;
    TeamNameCache& teams_;
    std::optional<std::vector<std::vector<std::int64_t>>> byClub_;
};

constexpr std::pair<std::string_view, TeamList> kTeamLists[] = {
    {"Squad", TeamList::Squad}, {"Selection", TeamList::Selection}, {"ShortList", TeamList::ShortList}};

// A team of the slot, read and shown as the editor does.
TTeamRecord readShownTeam(Session& s, std::int64_t row) {
    TTeamRecord team;
    if (!s.Files.scanTeam(s.TeamIndex[static_cast<std::size_t>(row)], team))
        throw QueryFailure("cannot read team " + std::to_string(row + 1));
    normaliseTeam(team);
    return team;
}

class TeamReader final : public RowReader {
public:
    explicit TeamReader(Session& s) : s_(s) {}
    void put(std::int64_t row, int column, ValueSink& out) override {
        if (row != loaded_) {
            record_ = readShownTeam(s_, row);
            loaded_ = row;
        }
        const auto& columns = teamColumns();
        const auto c = static_cast<std::size_t>(column);
        if (c < columns.size()) return columns[c].Put(teamRow(s_, record_, static_cast<std::int32_t>(row + 1)), out);
        std::string numbers;
        for (const std::int32_t n : teamListNumbers(record_, kTeamLists[c - columns.size()].second))
            numbers += (numbers.empty() ? "" : ",") + std::to_string(n);
        out.text(numbers);
    }

private:
    Session& s_;
    TTeamRecord record_;
    std::int64_t loaded_ = -1;
};

class TeamTable final : public TableSource {
public:
    explicit TeamTable(Session& s) : s_(s) {
        Name = "teams";
        NumberKeyed = true;
        addColumns(*this, teamColumns());
        for (const auto& [name, list] : kTeamLists) Columns.emplace_back(std::string(name), ColumnType::Text);
    }
    std::int64_t rowCount() override { return static_cast<std::int64_t>(s_.TeamIndex.size()); }
    std::unique_ptr<RowReader> reader() override { return std::make_unique<TeamReader>(s_); }

private:
    Session& s_;
};

// A table whose rows are made on its first scan from the slot's data (the
// lists of every team, the bids of the transfer file): small next to the
// player table.
class MadeTable final : public TableSource {
public:
    using Rows = std::vector<std::vector<ColumnValue>>;
    MadeTable(std::string name, std::vector<std::pair<std::string, ColumnType>> columns, std::function<Rows()> make)
        : make_(std::move(make)) {
        Name = std::move(name);
        Columns = std::move(columns);
    }
    std::int64_t rowCount() override {
        if (!rows_) rows_ = make_();
        return static_cast<std::int64_t>(rows_->size());
    }
    std::unique_ptr<RowReader> reader() override {
        struct Reader final : RowReader {
            const Rows& rows;
            explicit Reader(const Rows& r) : rows(r) {}
            void put(std::int64_t row, int column, ValueSink& out) override {
                putValue(rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], out);
            }
        };
        (void)rowCount();
        return std::make_unique<Reader>(*rows_);
    }

private:
    std::function<Rows()> make_;
    std::optional<Rows> rows_;
};

MadeTable::Rows squadRows(Session& s) {
    MadeTable::Rows rows;
    for (std::size_t t = 0; t < s.TeamIndex.size(); ++t) {
        const TTeamRecord team = readShownTeam(s, static_cast<std::int64_t>(t));
        for (const auto& [name, list] : kTeamLists) {
            const auto numbers = teamListNumbers(team, list);
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                if (numbers[k] == 0) continue;  // an empty place of the selection
                rows.push_back({ColumnValue::number(static_cast<std::int64_t>(t + 1)),
                                ColumnValue::text(cp1252ToUtf8(team.TeamName)), ColumnValue::text(std::string(name)),
                                ColumnValue::number(static_cast<std::int64_t>(k + 1)), ColumnValue::number(numbers[k])});
            }
        }
    }
    return rows;
}

MadeTable::Rows transferRows(Session& s) {
    std::vector<TTransferEntry> entries = s.TransferIndex;
    if (!s.TransfersLoaded) {
        entries.clear();
        const bool read = loadTransfers(s.slotFile(kTransferFilePrefix),
                                        [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
                                            if (code == ProgressCode::TransferRead)
                                                entries.push_back(*std::get<const TTransferEntry*>(payload));
                                        });
        if (!read) throw QueryFailure("cannot read the transfer file " + s.slotFile(kTransferFilePrefix).string());
    }
    MadeTable::Rows rows;
    for (std::size_t t = 0; t < entries.size(); ++t) {
        const TTransferEntry& e = entries[t];
        auto row = [&](std::int64_t bid, std::int64_t team, std::int64_t value, std::int64_t flag) {
            rows.push_back({ColumnValue::number(static_cast<std::int64_t>(t + 1)),
                            ColumnValue::number(std::int64_t{e.OfferedPlayer} + 1), ColumnValue::number(bid),
                            ColumnValue::number(team), ColumnValue::number(value), ColumnValue::number(flag)});
        };
        const std::size_t bids = std::min<std::size_t>(e.BidCount, kBidSlots);
        if (bids == 0) row(0, 0, 0, 0);
        for (std::size_t b = 0; b < bids; ++b)
            row(static_cast<std::int64_t>(b + 1), std::int64_t{e.Bids[b].BiddingTeam} + 1, e.Bids[b].Value, e.Bids[b].Flag);
    }
    return rows;
}

#if VELMORA_HAVE_SQLITE
// --- the virtual-table module ----------------------------------------------

// Plain structs that begin with SQLite's own, so that SQLite's pointers
// convert back to them.
struct VTable {
    sqlite3_vtab Base{};
    TableSource* Source = nullptr;
};

struct VCursor {
    sqlite3_vtab_cursor Base{};
    RowReader* Reader = nullptr;  // owned; freed by xClose
    std::int64_t Row = 0;
    std::int64_t End = 0;
    // A lookup in the grouped column: the rows it walks (Row is then the
    // current one, and Next its place in the list).
    const std::vector<std::int64_t>* Rows = nullptr;
    std::size_t Next = 0;
};

static_assert(std::is_standard_layout_v<VTable> && std::is_standard_layout_v<VCursor>);

VTable& tableOf(sqlite3_vtab* v) { return *reinterpret_cast<VTable*>(v); }
VCursor& cursorOf(sqlite3_vtab_cursor* c) { return *reinterpret_cast<VCursor*>(c); }

// An error of the slot's files inside a scan: SQLite ends the statement
// with this message.
int failScan(sqlite3_vtab* table, const std::exception& e) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
}

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    auto* source = static_cast<TableSource*>(aux);
    const int rc = sqlite3_declare_vtab(db, source->schema().c_str());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* table = new VTable;
    table->Source = source;
    *out = &table->Base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* v) {
    delete &tableOf(v);
    return SQLITE_OK;
}

// The plans of a table: a scan of every row, one record by its number, the
// rows of one value of the grouped column.
enum IndexPlan : int { kScan = 0, kByNumber = 1, kByGroup = 2 };

// An equality on the number (column 0 or the rowid) of players or teams
// reads that one record; an equality on the grouped column (a player's
// ClubTeam) the rows that hold the value; anything else scans.
int xBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    const TableSource& source = *tableOf(v).Source;
    int grouped = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (source.NumberKeyed && c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ && (c.iColumn == 0 || c.iColumn == -1)) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
        if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.iColumn == source.GroupedColumn && c.iColumn >= 0)
            grouped = i;
    }
    // Costs in rows read, so that a join reads the smaller table whole and
    // looks the other one up. A table made on its first scan is not made
    // to be counted (the prepared probe of each table asks too).
    const auto rows = source.NumberKeyed
                          ? static_cast<double>(std::max<std::int64_t>(tableOf(v).Source->rowCount(), 1))
                          : 1e6;
    if (grouped >= 0) {
        // SQLite checks the equality again on each row (omit stays 0): a
        // value that is no whole number scans every row.
        info->aConstraintUsage[grouped].argvIndex = 1;
        info->idxNum = kByGroup;
        info->estimatedRows = static_cast<sqlite3_int64>(std::max(1.0, tableOf(v).Source->rowsPerValue()));
        info->estimatedCost = static_cast<double>(info->estimatedRows);
        return SQLITE_OK;
    }
    info->idxNum = kScan;
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    info->estimatedCost = rows;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab* v, sqlite3_vtab_cursor** out) {
    try {
        auto reader = tableOf(v).Source->reader();
        auto* cursor = new VCursor;
        cursor->Reader = reader.release();
        *out = &cursor->Base;
        return SQLITE_OK;
    } catch (const std::exception& e) {
        return failScan(v, e);
    }
}

int xClose(sqlite3_vtab_cursor* c) {
    delete cursorOf(c).Reader;
    delete &cursorOf(c);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* c, int idxNum, const char*, int argc, sqlite3_value** argv) {
    VCursor& cursor = cursorOf(c);
    try {
        const std::int64_t count = tableOf(c->pVtab).Source->rowCount();
        cursor.Row = 0;
        cursor.End = count;
        cursor.Rows = nullptr;
        if (idxNum == kByGroup && argc == 1) {
            std::optional<std::int64_t> value;
            switch (sqlite3_value_numeric_type(argv[0])) {
                case SQLITE_INTEGER: value = sqlite3_value_int64(argv[0]); break;
                case SQLITE_FLOAT: {
                    const double wanted = sqlite3_value_double(argv[0]);
                    // No row holds a fraction or a number past 2^53 (ClubTeam is at most 65536).
                    value = std::floor(wanted) == wanted && std::fabs(wanted) < 9007199254740992.0
                                ? static_cast<std::int64_t>(wanted)
                                : -1;
                    break;
                }
                default: break;  // a text or a blob: every row, SQLite compares
            }
            if (value) {
                cursor.Rows = &tableOf(c->pVtab).Source->rowsWith(*value);
                cursor.Next = 0;
                cursor.End = static_cast<std::int64_t>(cursor.Rows->size());
                cursor.Row = cursor.Rows->empty() ? 0 : (*cursor.Rows)[0];
            }
        }
        if (idxNum == kByNumber && argc == 1) {
            // Only a whole number from 1 to the count names a record;
            // anything else (a text, a fraction, a number out of range)
            // matches none. A real is checked against the range before it
            // becomes an integer: one beyond 64 bits would not convert.
            std::int64_t n = 0;
            switch (sqlite3_value_numeric_type(argv[0])) {
                case SQLITE_INTEGER: n = sqlite3_value_int64(argv[0]); break;
                case SQLITE_FLOAT: {
                    const double wanted = sqlite3_value_double(argv[0]);
                    if (wanted >= 1 && wanted <= static_cast<double>(count) && std::floor(wanted) == wanted)
                        n = static_cast<std::int64_t>(wanted);
                    break;
                }
                default: break;
            }
            const bool found = n >= 1 && n <= count;
            cursor.Row = found ? n - 1 : count;
            cursor.End = found ? n : count;
        }
        return SQLITE_OK;
    } catch (const std::exception& e) {
        return failScan(c->pVtab, e);
    }
}

int xNext(sqlite3_vtab_cursor* c) {
    VCursor& cursor = cursorOf(c);
    if (cursor.Rows == nullptr) {
        ++cursor.Row;
    } else if (++cursor.Next < cursor.Rows->size()) {
        cursor.Row = (*cursor.Rows)[cursor.Next];
    }
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* c) {
    const VCursor& cursor = cursorOf(c);
    if (cursor.Rows != nullptr) return cursor.Next >= cursor.Rows->size() ? 1 : 0;
    return cursor.Row >= cursor.End ? 1 : 0;
}

// A value as the result of SQLite's column call: numbers and yes/no as
// integers, texts and lists as text.
class ResultSink final : public ValueSink {
public:
    explicit ResultSink(sqlite3_context* context) : context_(context) {}
    void number(std::int64_t v) override { sqlite3_result_int64(context_, v); }
    void boolean(bool v) override { number(v ? 1 : 0); }
    void text(std::string_view utf8) override {
        // A text is never NULL, an empty one included.
        sqlite3_result_text(context_, utf8.empty() ? "" : utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    void list(std::span<const std::int64_t> v) override { text(joinedNumbers(v)); }

private:
    sqlite3_context* context_;
};

int xColumn(sqlite3_vtab_cursor* c, sqlite3_context* context, int column) {
    VCursor& cursor = cursorOf(c);
    try {
        ResultSink result(context);
        cursor.Reader->put(cursor.Row, column, result);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        return failScan(c->pVtab, e);
    }
}

int xRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = cursorOf(c).Row + 1;
    return SQLITE_OK;
}

// Eponymous only (no xCreate): the tables exist under their module names
// without a CREATE statement, which a read-only database could not run.
sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = nullptr;
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    return m;
}

const sqlite3_module kModule = makeModule();

// The functions a statement may call, sorted: SQLite's core scalar, date
// and time, math, aggregate, window and JSON functions (names of later
// versions too). The library's other functions are left out: they reach
// past the slot's records (fts3_tokenizer hands out and takes the library's
// own pointers, load_extension loads code, sqlite_log writes to the log) or
// serve tables this database does not have (full-text and r-tree).
constexpr std::string_view kAllowedFunctions[] = {
    "->", "->>", "abs", "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "avg", "ceil", "ceiling",
    "changes", "char", "coalesce", "concat", "concat_ws", "cos", "cosh", "count", "cume_dist", "current_date",
    "current_time", "current_timestamp", "date", "datetime", "degrees", "dense_rank", "exp", "first_value", "floor",
    "format", "glob", "group_concat", "hex", "ifnull", "iif", "instr", "json", "json_array", "json_array_length",
    "json_error_position", "json_extract", "json_group_array", "json_group_object", "json_insert", "json_object",
    "json_patch", "json_pretty", "json_quote", "json_remove", "json_replace", "json_set", "json_type", "json_valid",
    "julianday", "lag", "last_insert_rowid", "last_value", "lead", "length", "like", "likelihood", "likely", "ln",
    "log", "log10", "log2", "lower", "ltrim", "max", "min", "mod", "nth_value", "ntile", "nullif", "octet_length",
    "percent_rank", "pi", "pow", "power", "printf", "quote", "radians", "random", "randomblob", "rank", "replace",
    "round", "row_number", "rtrim", "sign", "sin", "sinh", "soundex", "sqlite_source_id", "sqlite_version", "sqrt",
    "strftime", "string_agg", "substr", "substring", "sum", "tan", "tanh", "time", "timediff", "total",
    "total_changes", "trim", "trunc", "typeof", "unhex", "unicode", "unixepoch", "unlikely", "upper", "zeroblob",
};
static_assert(std::is_sorted(std::begin(kAllowedFunctions), std::end(kAllowedFunctions)));

bool allowedFunction(const char* name) {
    if (name == nullptr) return false;
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::binary_search(std::begin(kAllowedFunctions), std::end(kAllowedFunctions), std::string_view(lower));
}

// Reading is all a statement may do, calling the functions above; SQLite
// refuses anything else as "not authorized".
int authorize(void*, int action, const char*, const char* function, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE: return SQLITE_OK;
        case SQLITE_FUNCTION: return allowedFunction(function) ? SQLITE_OK : SQLITE_DENY;
        default: return SQLITE_DENY;
    }
}

// The kind of a statement: its first word in capitals, after white space,
// comments and EXPLAIN [QUERY PLAN]. Some statements that are not reads ask
// the authorizer nothing (REINDEX in a database without indexes), so the
// kind is checked too.
std::string statementKind(std::string_view sql) {
    std::size_t at = 0;
    const auto word = [&sql, &at] {
        for (;;) {
            while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
            if (sql.substr(at, 2) == "--") {
                at = std::min(sql.find('\n', at), sql.size());
            } else if (sql.substr(at, 2) == "/*") {
                const std::size_t end = sql.find("*/", at + 2);
                at = end == std::string_view::npos ? sql.size() : end + 2;
            } else {
                break;
            }
        }
        std::string w;
        for (; at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])); ++at)
            w += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at])));
        return w;
    };
    std::string kind = word();
    if (kind == "EXPLAIN") {
        kind = word();
        if (kind == "QUERY") {
            (void)word();  // PLAN
            kind = word();
        }
    }
    return kind;
}

// Stops the statement once `limit` has passed: SQLite asks every
// kStepsBetweenChecks steps of the statement's program. Put in place for
// one statement, taken away after it.
class TimeLimit {
public:
    TimeLimit(sqlite3* db, std::chrono::duration<double> limit)
        : db_(db), end_(std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit)) {
        sqlite3_progress_handler(db_, kStepsBetweenChecks, check, this);
    }
    ~TimeLimit() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    [[nodiscard]] bool reached() const { return reached_; }

private:
    static constexpr int kStepsBetweenChecks = 1000;

    static int check(void* self) {
        auto& limit = *static_cast<TimeLimit*>(self);
        limit.reached_ = limit.reached_ || std::chrono::steady_clock::now() >= limit.end_;
        return limit.reached_ ? 1 : 0;
    }

    sqlite3* db_;
    std::chrono::steady_clock::time_point end_;
    bool reached_ = false;
};

#endif  // VELMORA_HAVE_SQLITE

// --- printing the rows ---------------------------------------------------

enum class CellKind { Null, Integer, Real, Text };

struct Cell {
    CellKind Type = CellKind::Null;
    std::string Text;  // numbers as text too
};

std::size_t displayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

// Output gathered in large pieces: an export writes tens of megabytes.
// A value is written straight into the buffer: room(n) gives space for up
// to n bytes, advance(end) keeps what was written up to end.
class OutBuffer {
public:
    explicit OutBuffer(std::ostream& out) : out_(out), data_(kSize) {}
    char* room(std::size_t n) {
        if (n > data_.size() - used_) {
            flush();
            if (n > data_.size()) data_.resize(n);
        }
        return data_.data() + used_;
    }
    void advance(const char* end) { used_ = static_cast<std::size_t>(end - data_.data()); }
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void put(std::string_view text) {
        if (text.size() > kSize) {
            flush();
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        char* to = room(text.size());
        if (text.size() <= 16) {
            for (const char c : text) *to++ = c;  // most values are a few characters: no call
        } else {
            std::memcpy(to, text.data(), text.size());
        }
        used_ += text.size();
    }
    void flush() {
        out_.write(data_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kSize = 1 << 20;

    std::ostream& out_;
    std::vector<char> data_;
    std::size_t used_ = 0;
};

// Prints rows value by value in one of the formats: tsv (texts escaped as
// every text output is), csv (RFC 4180, texts as they are), json (a list of
// objects), table (columns aligned, numbers to the right; measured on all
// rows first).
// The characters that make a CSV field quoted.
constexpr auto kCsvSpecial = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : {',', '"', '\r', '\n'}) special[c] = true;
    return special;
}();

class RowPrinter final : public ValueSink {
public:
    RowPrinter(QueryFormat format, std::vector<std::string> names, std::ostream& out)
        : format_(format), names_(std::move(names)), out_(out), buffer_(out) {
        if (format_ == QueryFormat::Json)
            for (const auto& name : names_) {
                std::string key;
                appendJsonString(key, name);
                jsonKeys_.push_back(key + ": ");
            }
        switch (format_) {
            case QueryFormat::Tsv:
                for (std::size_t i = 0; i < names_.size(); ++i) {
                    if (i) buffer_.put('\t');
                    buffer_.put(escapeControls(names_[i]));
                }
                buffer_.put('\n');
                break;
            case QueryFormat::Csv:
                for (std::size_t i = 0; i < names_.size(); ++i) {
                    if (i) buffer_.put(',');
                    csvField(names_[i]);
                }
                buffer_.put("\r\n");
                break;
            case QueryFormat::Json: buffer_.put('['); break;
            case QueryFormat::Table: break;
        }
    }

    void value(CellKind type, std::string_view text) {
        const bool first = column_ == 0;
        switch (format_) {
            case QueryFormat::Table:
                if (first) table_.emplace_back();
                table_.back().push_back({type, std::string(text)});
                break;
            case QueryFormat::Tsv:
                if (!first) buffer_.put('\t');
                if (type == CellKind::Text) buffer_.put(escapeControls(text));
                else buffer_.put(text);
                break;
            case QueryFormat::Csv:
                if (!first) buffer_.put(',');
                if (type == CellKind::Text) csvField(text);
                else buffer_.put(text);
                break;
            case QueryFormat::Json:
                buffer_.put(first ? (rows_ ? ",\n  {" : "\n  {") : ", ");
                buffer_.put(jsonKeys_[column_]);
                if (type == CellKind::Null) {
                    buffer_.put("null");
                } else if (type == CellKind::Text) {
                    scratch_.clear();
                    appendJsonString(scratch_, text);
                    buffer_.put(scratch_);
                } else {
                    buffer_.put(text);
                }
                break;
        }
        ++column_;
    }

    void number(std::int64_t v) override {
        if (separator_ != '\0') {
            // The digits straight into the output, after the separator.
            char* to = buffer_.room(1 + kMaxDigits);
            if (column_++ != 0) *to++ = separator_;
            buffer_.advance(std::to_chars(to, to + kMaxDigits, v).ptr);
            return;
        }
        char digits[kMaxDigits];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        value(CellKind::Integer, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    void boolean(bool v) override { number(v ? 1 : 0); }
    void text(std::string_view utf8) override { value(CellKind::Text, utf8); }
    void list(std::span<const std::int64_t> v) override { value(CellKind::Text, joinedNumbers(v)); }

    void endRow() {
        switch (format_) {
            case QueryFormat::Tsv: buffer_.put('\n'); break;
            case QueryFormat::Csv: buffer_.put("\r\n"); break;
            case QueryFormat::Json: buffer_.put('}'); break;
            case QueryFormat::Table: break;
        }
        column_ = 0;
        ++rows_;
    }

    void finish() {
        if (format_ == QueryFormat::Json) buffer_.put(rows_ ? "\n]\n" : "]\n");
        if (format_ == QueryFormat::Table) printTable();
        buffer_.flush();
        out_.flush();
    }

private:
    // The text as it is, copied and checked in one pass; quoted, its quotes
    // doubled, when it holds a separator, a quote or a line break.
    void csvField(std::string_view text) {
        char* const start = buffer_.room(2 * text.size() + 2);
        char* to = start;
        bool quoted = false;
        for (const char c : text) {
            quoted |= kCsvSpecial[static_cast<unsigned char>(c)];
            *to++ = c;
        }
        if (quoted) {
            to = start;
            *to++ = '"';
            for (const char c : text) {
                if (c == '"') *to++ = '"';
                *to++ = c;
            }
            *to++ = '"';
        }
        buffer_.advance(to);
    }

    void printTable() {
        std::vector<std::size_t> widths(names_.size());
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = displayWidth(escapeControls(names_[i]));
        for (auto& row : table_)
            for (std::size_t i = 0; i < widths.size(); ++i) {
                row[i].Text = escapeControls(row[i].Text);
                widths[i] = std::max(widths[i], displayWidth(row[i].Text));
            }
        auto line = [&](const std::vector<Cell>& cells) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const std::string pad(widths[i] - displayWidth(cells[i].Text), ' ');
                const bool right = cells[i].Type == CellKind::Integer || cells[i].Type == CellKind::Real;
                if (i) buffer_.put("  ");
                buffer_.put(right ? pad + cells[i].Text : cells[i].Text + (i + 1 < cells.size() ? pad : ""));
            }
            buffer_.put('\n');
        };
        std::vector<Cell> header, rules;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            header.push_back({CellKind::Text, escapeControls(names_[i])});
            rules.push_back({CellKind::Text, std::string(widths[i], '-')});
        }
        line(header);
        line(rules);
        for (const auto& row : table_) line(row);
    }

    static constexpr std::size_t kMaxDigits = 20;  // of a 64-bit integer with its sign

    QueryFormat format_;
    // Between the values of a row in csv and tsv, where a number is
    // written straight out; none in the other formats.
    char separator_ = format_ == QueryFormat::Csv ? ',' : format_ == QueryFormat::Tsv ? '\t' : '\0';
    std::vector<std::string> names_;
    std::vector<std::string> jsonKeys_;  // "Name": of each column
    std::string scratch_;                // a JSON text being escaped
    std::ostream& out_;
    OutBuffer buffer_;
    std::size_t column_ = 0;
    std::size_t rows_ = 0;
    std::vector<std::vector<Cell>> table_;
};

#if VELMORA_HAVE_SQLITE
// A column of the statement's current row.
void printColumn(RowPrinter& printer, sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL: printer.value(CellKind::Null, {}); return;
        case SQLITE_FLOAT: {
            char text[32];
            const int n = std::snprintf(text, sizeof text, "%.15g", sqlite3_column_double(stmt, i));
            printer.value(CellKind::Real, std::string_view(text, static_cast<std::size_t>(n)));
            return;
        }
        case SQLITE_INTEGER: printer.number(sqlite3_column_int64(stmt, i)); return;
        default: break;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    printer.value(CellKind::Text, std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
}

#endif  // VELMORA_HAVE_SQLITE

}  // namespace

struct SlotDatabase::Tables {
    Session& Slot;
    TeamNameCache Teams;
    std::vector<std::unique_ptr<TableSource>> Sources;
    // What a statement reads is made anew for each: the team names and the
    // players of each club are those of the records as they are then.
    void startStatement() {
        Teams = TeamNameCache(Slot.teamNames());
        for (const auto& source : Sources) source->startStatement();
    }
    explicit Tables(Session& s) : Slot(s), Teams(s.teamNames()) {
        Sources.push_back(std::make_unique<PlayerTable>(s, Teams));
        Sources.push_back(std::make_unique<TeamTable>(s));
        Sources.push_back(std::make_unique<MadeTable>(
            "squads",
            std::vector<std::pair<std::string, ColumnType>>{{"Team", ColumnType::Integer},
                                                            {"TeamName", ColumnType::Text},
                                                            {"List", ColumnType::Text},
                                                            {"Place", ColumnType::Integer},
                                                            {"Player", ColumnType::Integer}},
            [&s] { return squadRows(s); }));
        Sources.push_back(std::make_unique<MadeTable>(
            "transfers",
            std::vector<std::pair<std::string, ColumnType>>{{"Transfer", ColumnType::Integer},
                                                            {"Player", ColumnType::Integer},
                                                            {"Bid", ColumnType::Integer},
                                                            {"BiddingTeam", ColumnType::Integer},
                                                            {"Value", ColumnType::Integer},
                                                            {"Flag", ColumnType::Integer}},
            [&s] { return transferRows(s); }));
    }
};

SlotDatabase::SlotDatabase(Session& session) : tables_(std::make_unique<Tables>(session)) {
#if VELMORA_HAVE_SQLITE
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw QueryFailure("cannot open the query engine: " + message);
    }
    // Connecting a table notes it in the schema, which the authorizer would
    // refuse: each is connected once (a statement prepared, never run)
    // before the authorizer is set.
    for (const auto& source : tables_->Sources) {
        sqlite3_stmt* probe = nullptr;
        const std::string sql = "SELECT 1 FROM " + source->Name;
        if (sqlite3_create_module(db_, source->Name.c_str(), &kModule, source.get()) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, sql.c_str(), -1, &probe, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(probe);
            sqlite3_close(db_);
            throw QueryFailure("cannot make the table " + source->Name + ": " + message);
        }
        sqlite3_finalize(probe);
    }
    // SQLite's JSON table functions are tables of the same kind, connected
    // the same way where the library has them (a library without them
    // leaves them unknown to statements).
    for (const char* table : {"json_each", "json_tree"}) {
        sqlite3_stmt* probe = nullptr;
        const std::string sql = std::string("SELECT 1 FROM ") + table + "('[]')";
        (void)sqlite3_prepare_v2(db_, sql.c_str(), -1, &probe, nullptr);
        sqlite3_finalize(probe);
    }
    sqlite3_set_authorizer(db_, authorize, nullptr);
#endif
}

#if VELMORA_HAVE_SQLITE
SlotDatabase::~SlotDatabase() { sqlite3_close(db_); }

void SlotDatabase::run(const std::string& sql, QueryFormat format, std::ostream& out,
                       std::optional<std::chrono::duration<double>> timeLimit) {
    tables_->startStatement();
    std::optional<TimeLimit> limit;
    if (timeLimit) limit.emplace(db_, *timeLimit);
    const auto failIfStopped = [&limit, &timeLimit] {
        if (!limit || !limit->reached()) return;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", timeLimit->count());
        throw QueryFailure(std::string("query: stopped after ") + seconds +
                             " seconds (--timeout); the statement had not finished");
    };
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) {
        failIfStopped();
        throw QueryFailure(std::string("query: ") + sqlite3_errmsg(db_));
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    if (stmt == nullptr) throw QueryFailure("query: no statement given");
    for (const char* rest = tail; rest != nullptr && *rest != '\0'; ++rest)
        if (!std::isspace(static_cast<unsigned char>(*rest)) && *rest != ';')
            throw QueryFailure("query: only one statement is run at a time");
    if (!sqlite3_stmt_readonly(stmt)) throw QueryFailure("query: the statement would write; queries only read");
    if (const std::string kind = statementKind(sql); kind != "SELECT" && kind != "WITH" && kind != "VALUES")
        throw QueryFailure("query: " + (kind.empty() ? std::string("the statement") : kind) +
                             " is not a read; queries only read (SELECT, WITH or VALUES)");

    const int columns = sqlite3_column_count(stmt);
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) names.emplace_back(sqlite3_column_name(stmt, i));
    RowPrinter printer(format, std::move(names), out);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            failIfStopped();
            throw QueryFailure(std::string("query: ") + sqlite3_errmsg(db_));
        }
        for (int i = 0; i < columns; ++i) printColumn(printer, stmt, i);
        printer.endRow();
    }
    printer.finish();
}

bool closesOuterBracket(std::string_view where) {
    int depth = 0;
    for (std::size_t i = 0; i < where.size(); ++i) {
        const char c = where[i];
        const auto skipTo = [&](std::string_view end) {
            const std::size_t found = where.find(end, i + 1);
            i = found == std::string_view::npos ? where.size() : found + end.size() - 1;
        };
        if (c == '\'' || c == '"' || c == '`') {
            skipTo(std::string_view(&c, 1));  // a doubled quote reads as two strings: the same depth
        } else if (c == '[') {
            skipTo("]");
        } else if (where.substr(i, 2) == "--") {
            skipTo("\n");
        } else if (where.substr(i, 2) == "/*") {
            ++i;
            skipTo("*/");
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            return true;
        }
    }
    return false;
}


std::vector<std::int32_t> SlotDatabase::selectPlayers(std::string_view where) {
    std::vector<std::int32_t> numbers;
    const bool blank = std::all_of(where.begin(), where.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (blank) {
        const auto count = static_cast<std::int32_t>(tables_->Sources.front()->rowCount());
        numbers.resize(static_cast<std::size_t>(count));
        for (std::int32_t n = 0; n < count; ++n) numbers[static_cast<std::size_t>(n)] = n + 1;
        return numbers;
    }
    if (closesOuterBracket(where)) throw QueryFailure("near \")\": syntax error");
    // The line break ends a comment at the end of the text before the
    // bracket closes.
    const std::string sql = "SELECT Number FROM players WHERE (" + std::string(where) + "\n)";
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
        throw QueryFailure(sqlite3_errmsg(db_));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    if (stmt == nullptr || (tail != nullptr && *tail != '\0'))
        throw QueryFailure("only one expression is taken");
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw QueryFailure(sqlite3_errmsg(db_));
        numbers.push_back(static_cast<std::int32_t>(sqlite3_column_int64(stmt, 0)));
    }
    // A scan reads the records in order; the numbers come out ascending.
    if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
    return numbers;
}

PlayerSelection selectPlayers(Session& session, std::string_view where) {
    PlayerSelection selection;
    try {
        SlotDatabase db(session);
        selection.Numbers = db.selectPlayers(where);
    } catch (const QueryFailure& e) {
        selection.Error = e.what();
    }
    return selection;
}
#else
SlotDatabase::~SlotDatabase() = default;
#endif  // VELMORA_HAVE_SQLITE

void SlotDatabase::exportTable(const std::string& table, QueryFormat format, std::ostream& out) {
    tables_->startStatement();
    for (const auto& source : tables_->Sources) {
        if (source->Name != table) continue;
        std::vector<std::string> names;
        for (const auto& column : source->Columns) names.push_back(column.first);
        RowPrinter printer(format, std::move(names), out);
        const auto reader = source->reader();
        const std::int64_t rows = source->rowCount();
        const int columns = static_cast<int>(source->Columns.size());
        for (std::int64_t r = 0; r < rows; ++r) {
            reader->putRow(r, columns, printer);
            printer.endRow();
        }
        printer.finish();
        return;
    }
    throw QueryFailure("there is no table " + table);
}

void writePlayerRows(Session& session, std::span<const std::int32_t> numbers, const std::vector<PlayerColumn>& columns,
                     QueryFormat format, std::ostream& out) {
    std::vector<std::string> names;
    for (const auto& column : columns) names.push_back(sqlName(column.Path));
    RowPrinter printer(format, std::move(names), out);
    PlayerRowReader rows(session);
    for (const std::int32_t number : numbers) {
        const PlayerRow* row = rows.row(number);
        if (row == nullptr) throw QueryFailure("cannot read player " + std::to_string(number));
        for (const auto& column : columns) column.Put(*row, printer);
        printer.endRow();
    }
    printer.finish();
}

}  // namespace velmora::query
