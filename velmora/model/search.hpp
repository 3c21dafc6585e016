#pragma once
// Searching all players or all teams of the opened slot by words of their
// names. The walk goes through the session's index in file order and reads
// only each record's texts; every record whose name text holds one of the
// words is appended to a result list. Lists keep what they hold across
// searches until the caller clears them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/message_text.hpp"
#include "model/session.hpp"

namespace velmora {

// The moments a search reports, with their fixed code numbers.
enum class SearchProgress : int {
    PlayerSearchStarted = 40,  // value: PlayerCount (bar range 0..count, position 0, shown)
    PlayerSearched = 41,       // value: 0-based number of the player just tested (from the second on)
    PlayerSearchEnded = 42,    // bar hidden
    TeamSearchStarted = 56,
    TeamSearched = 57,
    TeamSearchEnded = 58,
};

// A found player: 1-based number and the names as read.
struct PlayerResult {
    std::int32_t Number = 0;
    std::string FirstName;
    std::string Surname;
    friend bool operator==(const PlayerResult&, const PlayerResult&) = default;
};

// A found team: 1-based number and the names as read.
struct TeamResult {
    std::int32_t Number = 0;
    std::string TeamName;
    std::string FullName;
    std::string City;
    std::string Stadium;
    friend bool operator==(const TeamResult&, const TeamResult&) = default;
};

// The line a result shows in its list.
[[nodiscard]] std::string playerListLine(const PlayerResult& entry, int formatName);
[[nodiscard]] std::string teamListLine(const TeamResult& entry);

// What tells apart results of the same name, for a result's hint and the
// dimmed text beside its line: a player's record number and club (its short
// name, "Unknown" when the club cannot be read): "player 109, Ashborough
// Utd", the number first, so that a text cut short keeps it; a team's record
// number ("team 12").
[[nodiscard]] std::string playerResultHint(Session& session, const PlayerResult& entry);
[[nodiscard]] std::string teamResultHint(const TeamResult& entry);

// The order in which a result list shows its entries: by their lines
// without regard to letter case (a-z), equal lines in the order they were
// found. `lineOf(i)` is the line of entry i of `count`.
using ListLineOf = std::function<std::string(std::size_t entry)>;
[[nodiscard]] std::vector<std::uint32_t> sortedListOrder(std::size_t count, const ListLineOf& lineOf);
// The same order of found players by playerListLine(entry, formatName),
// without a text made and kept for each line.
[[nodiscard]] std::vector<std::uint32_t> sortedPlayerListOrder(const std::vector<PlayerResult>& entries,
                                                               int formatName);

// The entries of `order` whose line holds one of the words of `filter`
// (split and matched as a search text is); all of them when the filter has
// no words.
[[nodiscard]] std::vector<std::uint32_t> filteredListOrder(const std::vector<std::uint32_t>& order,
                                                           std::string_view filter, const ListLineOf& lineOf);

// The texts a search matches against: "FIRSTNAME SURNAME" and
// "FULLNAME CITY" (the space is always there), upper-cased a-z only.
[[nodiscard]] std::string playerNameText(const PlayerNames& names);
[[nodiscard]] std::string teamNameText(const TeamNames& names);

// A result list that owns its entries. Entries are only appended; clear()
// releases them all. An entry that cannot be stored (the list's capacity is
// reached, or memory runs out) makes add() return false.
template <typename Entry>
class ResultList {
public:
    explicit ResultList(std::size_t capacity = std::numeric_limits<std::size_t>::max()) : capacity_(capacity) {}

    [[nodiscard]] bool add(Entry entry) {
        if (entries_.size() >= capacity_) return false;
        try {
            entries_.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void clear() { entries_.clear(); }

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

    // The text of the last search into this list, offered as the default of
    // the next one.
    std::string LastSearchText;

private:
    std::vector<Entry> entries_;
    std::size_t capacity_;
};

using PlayerResultList = ResultList<PlayerResult>;
using TeamResultList = ResultList<TeamResult>;

// What a search shows while it runs: the progress bar and, when an entry
// cannot be stored, the "Search Error" warning (title and text as shown,
// '\r' breaking the line).
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    virtual void progress(SearchProgress /*code*/, std::int64_t /*value*/) {}
    virtual void searchError(const std::string& /*title*/, const std::string& /*text*/) {}
};

// Walks every indexed player (teams) of the session's slot and appends each
// match to `results`. True when at least one record matched. A
// RecordIoError raised while reading names ends the search (the bar is
// hidden first) and reaches the caller; the entries added so far stay.
[[nodiscard]] bool searchPlayers(Session& session, std::string_view searchText, PlayerResultList& results,
                                 SearchObserver& observer);
[[nodiscard]] bool searchTeams(Session& session, std::string_view searchText, TeamResultList& results,
                               SearchObserver& observer);

// "Select" (or a double click) on a result line: reads that player (team)
// as loadPlayer (loadTeam) does, sets DefaultPage to 0 (1) and brings the
// player (team) editor to the front. A record that cannot be read leaves
// everything as it was and gives false.
[[nodiscard]] bool selectPlayerResult(Session& session, const PlayerResult& entry);
[[nodiscard]] bool selectTeamResult(Session& session, const TeamResult& entry);

// The texts of the two boxes the search page shows.
inline constexpr std::string_view kSearchErrorTitle = "Search Error";
inline constexpr std::string_view kSearchErrorText = "Unable to allocate memory.\r%s";
inline constexpr std::string_view kSearchErrorDetail =
    "Search progress now stopped but last successful items found can still be used.";
inline constexpr std::string_view kNotFoundTitle = "Not Found";
inline constexpr std::string_view kNotFoundText = "Not Found.\r%s";
inline constexpr std::string_view kNotFoundDetail = "No items based on search text are found on database.";
inline constexpr std::string_view kSearchTextTitle = "Search Text";
inline constexpr std::string_view kSearchTextPrompt = "Enter search text category:";

}  // namespace velmora
