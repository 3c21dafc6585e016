/*
 * Writes SQLite files that hold exactly the values a test asks for. makeUnitTable opens a
 * Connection, replaces tblUnits and passes its rows to insert, which binds each cell by the type
 * its variant holds. SQLite errors that exec and insert check for become exceptions, so a broken
 * setup ends the test instead of producing a misleading result. The connection closes when
 * makeUnitTable returns, before the caller opens the file itself.
 */
#pragma once
// Builds unit tables for tests straight through SQLite, so that a test can
// store any kind of value (integers, reals, texts, NULL) and any columns.

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace brevant::testing {

// As the first alternative of Cell, this makes a default-constructed cell a NULL.
struct Null {};
using Cell = std::variant<Null, long long, double, std::string>;
using Row = std::vector<Cell>;

inline const std::vector<std::string> kAllColumns = {"HeroName", "Hero", "UnitNum", "UnitStat", "HeroStat"};

class Connection {
public:
    explicit Connection(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open test database");
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message belongs to SQLite, so it is copied before sqlite3_free releases it.
            const std::string reason = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("test SQL failed: " + reason + " in " + sql);
        }
    }

    // Appends rows to `table`, binding each cell with its own type.
    void insert(const std::string& table, const std::vector<std::string>& columns, const std::vector<Row>& rows) {
        std::string sql = "INSERT INTO " + table + " (";
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Names cannot be bound as parameters, so they are joined into the text; two columns a
            // and b give "(a, b) VALUES (?, ?)".
            sql += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("test prepare failed: ") + sqlite3_errmsg(db_));
        }
        for (const Row& row : rows) {
            // A statement that has been stepped must be reset before it can be bound again. Reset
            // keeps the old bindings, so each row needs one cell for every column.
            sqlite3_reset(st);
            for (std::size_t i = 0; i < row.size(); ++i) {
                // SQLite numbers parameters from 1, so cell 0 goes to parameter 1.
                const int p = static_cast<int>(i) + 1;
                if (const auto* v = std::get_if<long long>(&row[i])) sqlite3_bind_int64(st, p, *v);
                else if (const auto* d = std::get_if<double>(&row[i])) sqlite3_bind_double(st, p, *d);
                else if (const auto* s = std::get_if<std::string>(&row[i]))
                    sqlite3_bind_text(st, p, s->c_str(), -1, SQLITE_TRANSIENT);
                else sqlite3_bind_null(st, p);
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                sqlite3_finalize(st);
                throw std::runtime_error(std::string("test insert failed: ") + sqlite3_errmsg(db_));
            }
        }
        sqlite3_finalize(st);
    }

private:
    sqlite3* db_ = nullptr;
};

// Writes a fresh tblUnits with untyped columns, so values keep the type they
// are given.
inline void makeUnitTable(const std::filesystem::path& path, const std::vector<Row>& rows,
                          const std::vector<std::string>& columns = kAllColumns) {
    Connection c(path);
    // Dropping the table first lets a second call on the same path replace the rows instead of
    // failing.
    c.exec("DROP TABLE IF EXISTS tblUnits");
    std::string create = "CREATE TABLE tblUnits (";
    for (std::size_t i = 0; i < columns.size(); ++i) create += (i ? ", " : "") + columns[i];
    c.exec(create + ")");
    c.insert("tblUnits", columns, rows);
}

}  // namespace brevant::testing
