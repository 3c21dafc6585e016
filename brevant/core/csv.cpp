#include "core/csv.hpp"

namespace brevant {

std::optional<CsvError> parseCsv(std::string_view text, std::vector<CsvRecord>& records) {
    records.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::size_t line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // A blank line holds no record.
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
            i += text[i] == '\r' ? 2 : 1;
            ++line;
            continue;
        }
        CsvRecord record{line, {}};
        bool recordDone = false;
        while (!recordDone) {
            std::string field;
            if (i < n && text[i] == '"') {
                const std::size_t openedOn = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = text[i];
                    if (c == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\n') ++line;
                    field += c;
                    ++i;
                }
                if (!closed) return CsvError{openedOn, "a quoted field is not closed"};
                if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    return CsvError{line, "text follows the closing quote of a field"};
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    if (text[i] == '"') return CsvError{line, "a quote inside a field that is not quoted"};
                    field += text[i];
                    ++i;
                }
            }
            record.fields.push_back(std::move(field));
            if (i >= n) {
                recordDone = true;
            } else if (text[i] == ',') {
                ++i;
            } else if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                i += 2;
                ++line;
                recordDone = true;
            } else if (text[i] == '\n') {
                ++i;
                ++line;
                recordDone = true;
            } else {
                return CsvError{line, "a carriage return without a line feed"};
            }
        }
        records.push_back(std::move(record));
    }
    return std::nullopt;
}

}  // namespace brevant
