#pragma once
// Scouting: every player of the open slot as rows of the query columns
// (record_columns.hpp), shown in an order the user picks. The rows are
// player numbers only; a row's values are computed from its record when
// they are asked for, through a small cache of the records last read, so a
// table of forty thousand players costs four bytes a player.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_columns.hpp"
#include "model/session.hpp"

namespace velmora {

// The scouting columns: "Name" (the player's name in the setup's name
// format `nameFormat`) and then every query column of the players table,
// in its order.
[[nodiscard]] std::vector<PlayerColumn> scoutingColumns(int nameFormat);
// The columns a new scouting table shows, by path: Name, Age, PositionText,
// Club, Nation, Ability, Potential, AskingPrice, Contract.Wages,
// Contract.ExpiryYear.
[[nodiscard]] const std::vector<std::string>& defaultScoutingColumns();
// The index of the column named `name` in `columns`: its path or its query
// name ("Contract.Wages" or "Contract_Wages"), compared loosely; -1 when
// there is none.
[[nodiscard]] int findScoutingColumn(const std::vector<PlayerColumn>& columns, std::string_view name);

// Reads the players of the session's slot by 1-based number, each as the
// editor shows it (limited by normalisePlayer), keeping the last few dozen
// read: the rows on screen are asked for again and again as they paint.
class PlayerRowReader {
public:
    explicit PlayerRowReader(Session& session);
    // The row of player `number`; nothing when the number is outside the
    // slot or the record cannot be read. Valid until the next call.
    [[nodiscard]] const PlayerRow* row(std::int32_t number);
    // Forgets the records and team names read (after the slot changed).
    void clear();

private:
    static constexpr std::size_t kKept = 64;
    struct Kept {
        std::int32_t Number = 0;  // 0: none
        TPlayerRecord Record;
    };
    Session& session_;
    TeamNameCache teams_;
    std::array<Kept, kKept> kept_;
    PlayerRow row_;
};

// Orders `numbers` by the values of `column`: numbers as numbers, texts by
// their letters with upper and lower case alike (as the search lists do),
// ties by player number; `descending` reverses the values' order but not
// the ties'. Unreadable records sort as an empty value.
void sortPlayerNumbers(std::vector<std::int32_t>& numbers, const PlayerColumn& column, bool descending,
                       PlayerRowReader& rows);

}  // namespace velmora
