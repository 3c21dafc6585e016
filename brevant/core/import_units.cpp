#include "core/import_units.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "common/data_file.hpp"
#include "core/csv.hpp"
#include "core/sqlite_db.hpp"
#include "core/unit_table.hpp"
#include "core/walk.hpp"

namespace brevant {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDropTable = "DROP TABLE IF EXISTS tblUnits";
constexpr const char* kCreateTable =
    "CREATE TABLE tblUnits (HeroName TEXT, Hero INTEGER, UnitNum INTEGER, UnitStat INTEGER, HeroStat INTEGER)";
constexpr const char* kInsertRow =
    "INSERT INTO tblUnits (HeroName, Hero, UnitNum, UnitStat, HeroStat) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kSelectRows = "SELECT * FROM tblUnits ORDER BY rowid";

Outcome importError(std::string message) {
    return Outcome::failure(Outcome::Kind::ImportError, std::move(message));
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameName(const std::string& a, const char* b) {
    const std::string_view bv(b);
    return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Finds which CSV column holds each of the five fields.
std::optional<std::string> mapHeading(const CsvRecord& heading, std::array<std::size_t, 5>& columnOf) {
    constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
    columnOf.fill(kUnset);
    for (std::size_t c = 0; c < heading.fields.size(); ++c) {
        const std::string name = trimmed(heading.fields[c]);
        std::size_t f = 0;
        while (f < 5 && !sameName(name, kFieldNames[f])) ++f;
        if (f == 5) {
            return "the heading \"" + name +
                   "\" is not one of HeroName, Hero, UnitNum, UnitStat, HeroStat (line " +
                   std::to_string(heading.line) + ")";
        }
        if (columnOf[f] != kUnset) return std::string("the heading ") + kFieldNames[f] + " appears twice";
        columnOf[f] = c;
    }
    for (std::size_t f = 0; f < 5; ++f) {
        if (columnOf[f] == kUnset) return std::string("the heading line has no column ") + kFieldNames[f];
    }
    return std::nullopt;
}

}  // namespace

Outcome importUnits(const std::string& csvPath, const std::string& databasePath, std::size_t& rowCount) {
    rowCount = 0;
    const datafile::WholeFile csv = datafile::readWholeFile(csvPath);
    if (!csv.bytes) return importError("The CSV file " + csvPath + " cannot be read (" + csv.problem + ").");
    // SQLite opens the database by its name and would wait for ever on a FIFO.
    if (const std::string kind = datafile::specialFileKind(databasePath); !kind.empty()) {
        return importError("The unit table cannot be built in " + databasePath + ": " +
                           datafile::notRegularProblem(kind) + ".");
    }

    const std::string csvProblem = "The CSV file " + csvPath + " cannot be used: ";
    std::vector<CsvRecord> records;
    if (const auto error = parseCsv(std::string(csv.bytes->begin(), csv.bytes->end()), records)) {
        return importError(csvProblem + error->message + " (line " + std::to_string(error->line) + ").");
    }
    if (records.empty()) return importError(csvProblem + "it is empty; it needs a heading line.");
    std::array<std::size_t, 5> columnOf{};
    if (const auto problem = mapHeading(records.front(), columnOf)) return importError(csvProblem + *problem + ".");
    const std::size_t width = records.front().fields.size();
    for (const CsvRecord& record : records) {
        if (record.fields.size() != width) {
            return importError(csvProblem + "line " + std::to_string(record.line) + " has " +
                               std::to_string(record.fields.size()) + " fields, but the heading has " +
                               std::to_string(width) + ".");
        }
    }

    std::error_code ec;
    const fs::path database(databasePath);
    const bool existed = fs::exists(database, ec);
    if (!existed && database.has_parent_path()) fs::create_directories(database.parent_path(), ec);

    Outcome outcome;
    try {
        sql::Database db(databasePath, sql::OpenMode::ReadWriteCreate);
        db.execute("BEGIN IMMEDIATE");
        try {
            db.execute(kDropTable);
            db.execute(kCreateTable);
            sql::Statement insert = db.prepare(kInsertRow);
            for (std::size_t r = 1; r < records.size(); ++r) {
                insert.reset();
                for (std::size_t f = 0; f < 5; ++f) {
                    const std::string& value = records[r].fields[columnOf[f]];
                    const int parameter = static_cast<int>(f) + 1;
                    if (trimmed(value).empty()) insert.bindNull(parameter);
                    else insert.bindText(parameter, trimmed(value));
                }
                (void)insert.step();
            }
            insert.finalize();

            // Check what was stored exactly as the walk will read it.
            sql::Statement select = db.prepare(kSelectRows);
            const std::vector<UnitRow> rows = readRowsFrom(select);
            select.finalize();
            WalkPlan plan;
            if (const auto problem = planWalk(rows, plan)) {
                std::string message = problem->message;
                if (problem->row >= 1 && problem->row < records.size()) {
                    if (!message.empty() && message.back() == '.') message.pop_back();
                    message += " (CSV line " + std::to_string(records[problem->row].line) + ").";
                }
                outcome = importError(message + " The unit table was not built.");
                db.execute("ROLLBACK");
            } else {
                db.execute("COMMIT");
                rowCount = rows.size();
            }
        } catch (const sql::SqlError&) {
            try {
                db.execute("ROLLBACK");
            } catch (const sql::SqlError&) {
                // The failed statement may have ended the transaction already;
                // the first error is the one reported.
            }
            throw;
        }
    } catch (const sql::SqlError& e) {
        outcome = importError("The unit table cannot be built in " + databasePath + ": " + e.what() + ".");
    }
    if (!outcome.ok() && !existed) fs::remove(database, ec);
    return outcome;
}

}  // namespace brevant
