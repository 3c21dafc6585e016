// Fuzz target: the walk over a saved game planned from a unit table, from
// the table's rows as SQLite stores them to the bytes written.
//
// Input: part 0 describes the table: a byte whose bits 0-4 say which of the
// five fields are columns and whose bit 5 gives the columns the import's
// types (so SQLite converts what fits), then per row one tagged value per
// column (NULL, a 16-bit or 64-bit integer, a half-step or raw real, a short
// text, a blob). Part 1 is the saved game's bytes. Checks that the plan only
// moves forward and stays within the walk's count, and that the walk writes
// exactly the planned bytes, or refuses and leaves the saved game as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/unit_table.hpp"
#include "core/walk.hpp"
#include "fuzz_input.hpp"
#include "tests/unit_table_fixture.hpp"

namespace {

using namespace brevant;
using fuzzsupport::require;

constexpr std::size_t kMostRows = 64;
constexpr const char* kImportTypes[] = {"TEXT", "INTEGER", "INTEGER", "INTEGER", "INTEGER"};

testing::Cell cellFrom(fuzzsupport::Reader& in) {
    switch (in.byte() % 7u) {
        case 0: return testing::Null{};
        case 1: return static_cast<long long>(in.number<std::int16_t>());
        case 2: return static_cast<long long>(in.number<std::int64_t>());
        case 3: return in.number<std::int16_t>() / 2.0;
        case 4: {
            const auto bits = in.number<std::uint64_t>();
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            return real;
        }
        case 5: {
            const fuzzsupport::Part text = in.bytes(in.byte() % 12u);
            return std::string(text.begin(), text.end());
        }
        default: return std::string();  // stored as an empty text
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzzsupport::splitParts({data, size}, 2);
    fuzzsupport::Reader table(parts[0]);
    const fuzzsupport::Bytes original(parts[1].begin(), parts[1].end());
    const std::uint8_t shape = table.byte();
    std::vector<std::string> columns;
    std::string create = "CREATE TABLE tblUnits (";
    for (std::size_t f = 0; f < 5; ++f) {
        if ((shape & (1u << f)) == 0) continue;
        create += std::string(columns.empty() ? "" : ", ") + kFieldNames[f];
        if ((shape & 32u) != 0) create += std::string(" ") + kImportTypes[f];
        columns.push_back(kFieldNames[f]);
    }
    if (columns.empty()) {
        columns.push_back("Other");
        create += "Other";
    }
    std::vector<testing::Row> rows;
    while (!table.empty() && rows.size() < kMostRows) {
        testing::Row row;
        for (std::size_t c = 0; c < columns.size(); ++c) row.push_back(cellFrom(table));
        rows.push_back(std::move(row));
    }

    const std::filesystem::path dir = fuzzsupport::ScratchDir::path();
    const std::filesystem::path database = dir / "units.db";
    const std::filesystem::path saved = dir / "SAVE.GAM";
    std::error_code ec;
    std::filesystem::remove(database, ec);
    {
        testing::Connection connection(database);
        connection.exec(create + ")");
        connection.insert("tblUnits", columns, rows);
    }
    fuzzsupport::writeFile(saved, original);

    UnitTable units;
    require(openUnitTable(units, database.string()).ok(), "a unit table opens");
    std::vector<UnitRow> read;
    require(readUnitRows(units, read).ok() && read.size() == rows.size(), "every row is read");
    WalkPlan plan;
    const auto problem = planWalk(read, plan);
    const Outcome outcome = maximiseSaveGame(units, saved.string());
    closeUnitTable(units);
    const fuzzsupport::Bytes after = fuzzsupport::readFile(saved);

    if (problem) {
        require(problem->row <= read.size() && !problem->message.empty(), "a problem names its row");
        require(outcome.kind == Outcome::Kind::FieldError, "a row the walk cannot use is reported");
        require(after == original, "a refused walk writes nothing");
        return 0;
    }
    require(!plan.edits.empty() && plan.edits.front().kind == EditKind::Gold && plan.edits.front().row == 1,
            "the walk starts with the gold of row 1");
    int position = 0;
    for (const PlannedEdit& edit : plan.edits) {
        require(edit.position >= position && edit.position >= edit.offset, "the walk only moves forward");
        require(edit.offset >= 0 && edit.end() <= kLastPosition, "the walk stays within its count");
        position = edit.end();
    }
    if (original.size() < static_cast<std::size_t>(plan.endPosition())) {
        require(outcome.kind == Outcome::Kind::SaveTooShort, "a short saved game is refused");
        require(after == original, "a refused walk writes nothing");
        return 0;
    }
    require(outcome.ok(), "a planned walk over a long enough saved game succeeds");
    fuzzsupport::Bytes expected = original;
    for (const PlannedEdit& edit : plan.edits) {
        const EditBytes bytes = bytesOf(edit.kind);
        for (std::size_t i = 0; i < bytes.count; ++i) expected[static_cast<std::size_t>(edit.position) + i] = bytes.value;
    }
    require(after == expected, "the walk writes exactly the planned bytes");
    return 0;
}
