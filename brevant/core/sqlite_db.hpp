#pragma once
// A small owner of an SQLite connection and its prepared statements. Every
// statement the tool runs is fixed text; values only ever enter through
// parameter binding. Failures throw SqlError with SQLite's own explanation.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevant::sql {

// The one error type of this wrapper: a failed open, prepare, step or bind.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class OpenMode { ReadOnly, ReadWriteCreate };

class Statement;

class Database {
public:
    Database() = default;
    // Opens the database file at `path`. ReadOnly never creates a file.
    Database(const std::string& path, OpenMode mode);

    [[nodiscard]] bool isOpen() const { return handle_ != nullptr; }
    // Runs fixed statements that return no rows (schema changes, BEGIN, COMMIT).
    void execute(const char* fixedSql);
    [[nodiscard]] Statement prepare(const char* fixedSql);
    void close() { handle_.reset(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Closer> handle_;
};

// The kind of value a column holds in the current row.
enum class ValueType { Integer, Real, Text, Blob, Null };

class Statement {
public:
    Statement() = default;

    [[nodiscard]] bool isPrepared() const { return handle_ != nullptr; }
    // Moves to the next row: true while a row is current, false once the
    // last row has been passed.
    [[nodiscard]] bool step();
    // Back to before the first row; releases the read lock between walks.
    void reset();
    void finalize() { handle_.reset(); }

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] std::string columnName(int column) const;
    [[nodiscard]] ValueType columnType(int column) const;
    [[nodiscard]] std::int64_t columnInteger(int column) const;
    [[nodiscard]] double columnReal(int column) const;
    [[nodiscard]] std::string columnText(int column) const;

    // Parameters are numbered from 1.
    void bindText(int parameter, std::string_view text);
    void bindNull(int parameter);

private:
    friend class Database;
    Statement(sqlite3_stmt* statement, sqlite3* db) : handle_(statement), db_(db) {}
    [[noreturn]] void fail(const char* what) const;

    struct Finalizer {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> handle_;
    sqlite3* db_ = nullptr;
};

}  // namespace brevant::sql
