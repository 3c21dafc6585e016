#include "core/sqlite_db.hpp"

namespace brevant::sql {

Database::Database(const std::string& path, OpenMode mode) {
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // A handle comes back even when opening fails; it still has to be closed.
    handle_.reset(db);
    if (rc != SQLITE_OK) {
        const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        handle_.reset();
        throw SqlError(reason);
    }
    sqlite3_extended_result_codes(db, 1);
}

void Database::execute(const char* fixedSql) {
    if (!handle_) throw SqlError("the database is not open");
    char* error = nullptr;
    if (sqlite3_exec(handle_.get(), fixedSql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string reason = error != nullptr ? error : sqlite3_errmsg(handle_.get());
        sqlite3_free(error);
        throw SqlError(reason);
    }
}

Statement Database::prepare(const char* fixedSql) {
    if (!handle_) throw SqlError("the database is not open");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle_.get(), fixedSql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw SqlError(sqlite3_errmsg(handle_.get()));
    }
    return Statement(statement, handle_.get());
}

void Statement::fail(const char* what) const {
    throw SqlError(std::string(what) + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "no statement"));
}

bool Statement::step() {
    if (!handle_) throw SqlError("no statement is prepared");
    const int rc = sqlite3_step(handle_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("reading failed");
}

void Statement::reset() {
    if (handle_) {
        sqlite3_reset(handle_.get());
        sqlite3_clear_bindings(handle_.get());
    }
}

int Statement::columnCount() const { return sqlite3_column_count(handle_.get()); }

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(handle_.get(), column);
    return name != nullptr ? name : std::string();
}

ValueType Statement::columnType(int column) const {
    switch (sqlite3_column_type(handle_.get(), column)) {
        case SQLITE_INTEGER: return ValueType::Integer;
        case SQLITE_FLOAT: return ValueType::Real;
        case SQLITE_TEXT: return ValueType::Text;
        case SQLITE_BLOB: return ValueType::Blob;
        default: return ValueType::Null;
    }
}

std::int64_t Statement::columnInteger(int column) const {
    return static_cast<std::int64_t>(sqlite3_column_int64(handle_.get(), column));
}

double Statement::columnReal(int column) const { return sqlite3_column_double(handle_.get(), column); }

std::string Statement::columnText(int column) const {
    const unsigned char* text = sqlite3_column_text(handle_.get(), column);
    const int size = sqlite3_column_bytes(handle_.get(), column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

void Statement::bindText(int parameter, std::string_view text) {
    if (sqlite3_bind_text64(handle_.get(), parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        fail("binding a value failed");
    }
}

void Statement::bindNull(int parameter) {
    if (sqlite3_bind_null(handle_.get(), parameter) != SQLITE_OK) fail("binding a value failed");
}

}  // namespace brevant::sql
