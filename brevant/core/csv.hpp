#pragma once
// Comma-separated text as spreadsheets write it: fields split by commas,
// records by LF or CR LF; a field in double quotes may hold commas, line
// breaks and doubled quotes. A UTF-8 byte-order mark at the start is skipped
// and blank lines between records are ignored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevant {

struct CsvRecord {
    std::size_t line;  // 1-based line on which the record starts
    std::vector<std::string> fields;
};

struct CsvError {
    std::size_t line;
    std::string message;
};

// Splits `text` into records; on malformed quoting gives the line and what is wrong.
[[nodiscard]] std::optional<CsvError> parseCsv(std::string_view text, std::vector<CsvRecord>& records);

}  // namespace brevant
