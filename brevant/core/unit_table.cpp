#include "core/unit_table.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/data_file.hpp"

namespace brevant {

namespace {

// Every column, so that the walk can read its fields by name and tell a
// missing field from an empty one.
constexpr const char* kSelectRows = "SELECT * FROM tblUnits ORDER BY rowid";

bool sameName(const std::string& a, const char* b) {
    const std::string_view bv(b);
    return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

FieldValue valueAt(const sql::Statement& statement, int column) {
    switch (statement.columnType(column)) {
        case sql::ValueType::Integer: return FieldValue::ofInteger(statement.columnInteger(column));
        case sql::ValueType::Real: return FieldValue::ofReal(statement.columnReal(column));
        case sql::ValueType::Text: return FieldValue::ofText(statement.columnText(column));
        case sql::ValueType::Blob: return {FieldValue::Type::Blob, 0, 0.0, {}};
        case sql::ValueType::Null: break;
    }
    return FieldValue::null();
}

std::string tableProblem(const std::string& path, const std::string& reason) {
    return "The unit table " + std::string(kUnitTableName) + " in " + path + " cannot be read: " + reason + ".";
}

}  // namespace

std::vector<UnitRow> readRowsFrom(sql::Statement& statement) {
    std::vector<UnitRow> rows;
    int columns[5] = {-1, -1, -1, -1, -1};
    bool namesKnown = false;
    while (statement.step()) {
        // Column names are taken after the first step: SQLite prepares the
        // statement again there if the table changed since it was opened.
        if (!namesKnown) {
            for (int c = 0; c < statement.columnCount(); ++c) {
                for (int f = 0; f < 5; ++f) {
                    if (columns[f] < 0 && sameName(statement.columnName(c), kFieldNames[f])) columns[f] = c;
                }
            }
            namesKnown = true;
        }
        UnitRow row;
        for (int f = 0; f < 5; ++f) {
            if (columns[f] >= 0) row.fields[f] = valueAt(statement, columns[f]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Outcome openUnitTable(UnitTable& table, const std::string& path) {
    closeUnitTable(table);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return Outcome::failure(Outcome::Kind::TableError,
                                "The unit table file " + path +
                                    " does not exist. Build one from a CSV file with: brevant-cli import-units "
                                    "UNITS.csv " + path);
    }
    // SQLite opens the file by its name and would wait for ever on a FIFO.
    if (const std::string kind = datafile::specialFileKind(path); !kind.empty()) {
        return Outcome::failure(Outcome::Kind::TableError, "The unit table file " + path + " cannot be used: " +
                                                               datafile::notRegularProblem(kind) + ".");
    }
    try {
        sql::Database database(path, sql::OpenMode::ReadOnly);
        sql::Statement rows = database.prepare(kSelectRows);
        table.database_ = std::move(database);
        table.rows_ = std::move(rows);
        table.path_ = path;
    } catch (const sql::SqlError& e) {
        return Outcome::failure(Outcome::Kind::TableError, tableProblem(path, e.what()));
    }
    return Outcome::done();
}

Outcome readUnitRows(UnitTable& table, std::vector<UnitRow>& rows) {
    if (!table.isOpen()) {
        return Outcome::failure(Outcome::Kind::TableError, "The unit table is not open.");
    }
    Outcome outcome;
    try {
        table.rows_.reset();
        rows = readRowsFrom(table.rows_);
    } catch (const sql::SqlError& e) {
        outcome = Outcome::failure(Outcome::Kind::TableError, tableProblem(table.path_, e.what()));
    }
    table.rows_.reset();
    return outcome;
}

void closeUnitTable(UnitTable& table) {
    table.rows_.finalize();
    table.database_.close();
}

}  // namespace brevant
