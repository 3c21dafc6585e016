#include "cli/batch_selection.hpp"

#include <algorithm>
#include <sstream>

#include "cli/cli.hpp"

#if VELMORA_HAVE_SQLITE
#include "query/slot_tables.hpp"
#endif

namespace velmora::cli {

std::vector<std::int32_t> selectByWhere(Session& session, const std::string& table, const std::string& where,
                                        std::optional<std::chrono::duration<double>> timeLimit) {
#if VELMORA_HAVE_SQLITE
    // The expression stands in parentheses of its own: an OR in it never
    // reaches past the WHERE, and a bracket it closes without opening is
    // refused as the scouting page refuses it.
    if (query::closesOuterBracket(where)) throw CommandFailure("query: near \")\": syntax error");
    query::SlotDatabase db(session);
    std::ostringstream rows;
    db.run("SELECT Number FROM " + table + " WHERE (" + where + "\n)", query::QueryFormat::Tsv, rows, timeLimit);
    std::vector<std::int32_t> numbers;
    std::istringstream lines(rows.str());
    std::string line;
    std::getline(lines, line);  // the column's name
    while (std::getline(lines, line))
        if (const auto n = parseNumber(line, 1000000)) numbers.push_back(static_cast<std::int32_t>(*n));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
#else
    (void)session, (void)table, (void)where, (void)timeLimit;
    throw CommandFailure("batch is not available in this build (it needs SQLite)");
#endif
}

}  // namespace velmora::cli
