// Fuzz target: building the unit table from a CSV file.
//
// Input: the CSV file's text. Checks that records start on increasing
// lines, and that an import either stores one row per data line that the
// walk can plan over, each HeroName as its trimmed text, or fails leaving
// no new database behind and an existing unit table as it was.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/csv.hpp"
#include "core/import_units.hpp"
#include "core/unit_table.hpp"
#include "core/walk.hpp"
#include "fuzz_input.hpp"
#include "tests/unit_table_fixture.hpp"

namespace {

using namespace brevant;
using fuzzsupport::require;

std::vector<UnitRow> rowsOf(const std::filesystem::path& database) {
    UnitTable table;
    require(openUnitTable(table, database.string()).ok(), "a built unit table opens");
    std::vector<UnitRow> rows;
    require(readUnitRows(table, rows).ok(), "a built unit table reads");
    return rows;
}

bool sameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::asText({data, size});
    std::vector<CsvRecord> records;
    const auto error = parseCsv(text, records);
    if (error) {
        require(!error->message.empty() && error->line >= 1, "a CSV error names its line");
    } else {
        std::size_t line = 0;
        for (const CsvRecord& record : records) {
            require(record.line > line && !record.fields.empty(), "records start on increasing lines");
            line = record.line;
        }
    }

    const std::filesystem::path dir = fuzzsupport::ScratchDir::path();
    const std::filesystem::path csv = dir / "units.csv";
    const std::filesystem::path fresh = dir / "fresh.db";
    const std::filesystem::path kept = dir / "kept.db";
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
    std::filesystem::remove(kept, ec);
    fuzzsupport::writeFile(csv, fuzzsupport::asPart(text));

    std::size_t rowCount = 0;
    const Outcome outcome = importUnits(csv.string(), fresh.string(), rowCount);
    if (!outcome.ok()) {
        require(!std::filesystem::exists(fresh, ec), "a failed import leaves no new database");
    } else {
        require(!error && !records.empty() && rowCount == records.size() - 1, "one row per data line");
        const std::vector<UnitRow> rows = rowsOf(fresh);
        require(rows.size() == rowCount, "the rows stored are the rows counted");
        WalkPlan plan;
        require(!planWalk(rows, plan).has_value(), "an imported table plans a walk");
    }

    // Into a database that already holds a unit table and another table.
    {
        testing::Connection connection(kept);
        connection.exec("CREATE TABLE tblUnits (HeroName, Hero, UnitNum, UnitStat, HeroStat)");
        connection.insert("tblUnits", testing::kAllColumns, {{"100", testing::Null{}, 1LL, 2LL, 3LL}});
        connection.exec("CREATE TABLE tblOther (x)");
    }
    std::size_t keptCount = 0;
    const Outcome again = importUnits(csv.string(), kept.string(), keptCount);
    require(again.ok() == outcome.ok() && keptCount == rowCount, "an import does not depend on the database");
    const std::vector<UnitRow> rows = rowsOf(kept);
    if (!again.ok()) {
        require(rows.size() == 1 && rows[0][Field::HeroName].text == "100", "a failed import keeps the old table");
        return 0;
    }
    require(rows.size() == rowCount, "a new unit table replaces the old one");
    // HeroName is a text column: it holds the trimmed field, or NULL for an empty one.
    const CsvRecord& heading = records.front();
    std::size_t column = 0;
    while (column < heading.fields.size() && !sameName(trimmed(heading.fields[column]), "HeroName")) ++column;
    require(column < heading.fields.size(), "an imported table had a HeroName heading");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string field = trimmed(records[r + 1].fields[column]);
        const FieldValue& name = rows[r][Field::HeroName];
        if (field.empty()) require(name.type == FieldValue::Type::Null, "an empty HeroName is stored as NULL");
        else require(name.type == FieldValue::Type::Text && name.text == field, "a HeroName is its trimmed text");
    }
    return 0;
}
