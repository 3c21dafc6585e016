#include "search.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "model/player_model.hpp"
#include "model/search_text.hpp"

namespace velmora {

namespace {

// The codes of one kind of search.
struct SearchCodes {
    SearchProgress Started;
    SearchProgress Searched;
    SearchProgress Ended;
};

constexpr SearchCodes kPlayerCodes{SearchProgress::PlayerSearchStarted, SearchProgress::PlayerSearched,
                                   SearchProgress::PlayerSearchEnded};
constexpr SearchCodes kTeamCodes{SearchProgress::TeamSearchStarted, SearchProgress::TeamSearched,
                                 SearchProgress::TeamSearchEnded};

// The walk shared by both searches. `walk(last, onRecord)` goes through
// records 0 .. last-1 in order and calls `onRecord(i, readAndMatch)` for
// each, where `readAndMatch()` reads record i's names and returns the entry
// to add when they match; it stops when onRecord returns false. The number
// of records walked is the count announced at loading, but never beyond the
// records indexed.
template <typename Entry, typename Walk>
bool walkRecords(std::int64_t count, std::size_t indexed, const SearchCodes& codes, ResultList<Entry>& results,
                 SearchObserver& observer, Walk walk) {
    observer.progress(codes.Started, count);
    const std::size_t last = std::min(indexed, static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    bool found = false;
    const auto onRecord = [&](std::size_t i, auto&& readAndMatch) -> bool {
        bool stored = true;
        try {
            std::optional<Entry> entry = readAndMatch();
            if (entry) {
                stored = results.add(std::move(*entry));
                found = found || stored;
            }
        } catch (const std::bad_alloc&) {
            stored = false;
        }
        if (!stored) {
            observer.searchError(std::string(kSearchErrorTitle), fillText(kSearchErrorText, kSearchErrorDetail));
            return false;
        }
        if (i > 0) observer.progress(codes.Searched, static_cast<std::int64_t>(i));
        return true;
    };
    try {
        walk(last, onRecord);
    } catch (...) {
        // An I/O error ends the search; the bar goes away before it is reported.
        observer.progress(codes.Ended, 0);
        throw;
    }
    observer.progress(codes.Ended, 0);
    return found;
}

// A PlayerNameVisitor that hands each player to `visit`.
template <typename Visit>
class NameVisitorOf final : public PlayerNameVisitor {
public:
    explicit NameVisitorOf(Visit& visit) : visit_(visit) {}
    bool visit(std::size_t i, std::string_view firstName, std::string_view surname) override {
        return visit_(i, firstName, surname);
    }

private:
    Visit& visit_;
};

}  // namespace

std::string playerListLine(const PlayerResult& entry, int formatNo) {
    return formatName(entry.FirstName, entry.Surname, formatNo);
}

std::string teamListLine(const TeamResult& entry) { return entry.FullName; }

std::string playerResultHint(Session& session, const PlayerResult& entry) {
    std::string club = teamLabel(nullptr, 0);  // "Unknown" until the record says
    const auto index = static_cast<std::size_t>(entry.Number) - 1;
    if (entry.Number >= 1 && index < session.PlayerIndex.size()) {
        PlayerData data{};
        try {
            if (session.Files.readPlayerData(session.PlayerIndex[index], data))
                club = teamLabel(session.teamNames(), get(data, PlayerField::ClubTeam));
        } catch (const RecordIoError&) {
            // An unreadable record leaves the club unknown; the number still tells it apart.
        }
    }
    return "player " + std::to_string(entry.Number) + ", " + club;
}

std::string teamResultHint(const TeamResult& entry) { return "team " + std::to_string(entry.Number); }

namespace {

// The order of sortedListOrder. `lineInto(i, line)` appends the line of
// entry i to `line`, so that one text serves every line and no line is kept:
// the few that the sort keys cannot order are made again.
template <typename LineInto>
std::vector<std::uint32_t> sortedOrder(std::size_t count, LineInto lineInto) {
    // The first eight letters of each line (upper-cased, zero after its
    // end) order the entries by a byte-wise radix sort, which keeps equal
    // prefixes in search order; entries that share a prefix, few as a rule,
    // are then ordered by their next eight letters and their whole lines.
    constexpr std::size_t kPrefix = 8;
    std::vector<std::uint64_t> prefixes(count);
    std::vector<std::uint64_t> nextLetters(count);  // the eight letters after the prefix
    std::vector<std::size_t> lengths(count);
    // Eight letters of a line from `from` on, upper-cased a-z.
    const auto letters = [](const std::string& line, std::size_t from) {
        std::uint64_t value = 0;
        for (std::size_t k = from; k < from + kPrefix; ++k) {
            unsigned c = k < line.size() ? static_cast<unsigned char>(line[k]) : 0u;
            if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
            value = (value << 8) | c;
        }
        return value;
    };
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
        line.clear();
        lineInto(i, line);
        prefixes[i] = letters(line, 0);
        nextLetters[i] = letters(line, kPrefix);
        lengths[i] = line.size();
    }
    // The whole upper-cased lines, made only for entries whose sixteen
    // letters and lengths do not tell them apart.
    std::vector<std::string> wholeLines;
    const auto wholeLine = [&](std::uint32_t e) -> const std::string& {
        std::string& whole = wholeLines[e];
        if (whole.empty()) {
            lineInto(e, whole);
            upperCaseAsciiInPlace(whole);
        }
        return whole;
    };
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> sorted(count);
    // How many prefixes hold each byte at each place, counted in one run.
    std::array<std::array<std::size_t, 257>, kPrefix> places{};
    for (const std::uint64_t prefix : prefixes)
        for (std::size_t k = 0; k < kPrefix; ++k) ++places[k][((prefix >> (8 * k)) & 0xFF) + 1];
    for (std::size_t k = 0; k < kPrefix; ++k) {
        std::array<std::size_t, 257>& starts = places[k];
        // A byte that all entries share leaves the order as it is.
        if (std::find(starts.begin(), starts.end(), count) != starts.end()) continue;
        for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        const std::size_t shift = 8 * k;
        for (const std::uint32_t e : order) sorted[starts[(prefixes[e] >> shift) & 0xFF]++] = e;
        order.swap(sorted);
    }
    for (std::size_t from = 0; from < count;) {
        std::size_t to = from + 1;
        while (to < count && prefixes[order[to]] == prefixes[order[from]]) ++to;
        if (to - from > 1)
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from),
                             order.begin() + static_cast<std::ptrdiff_t>(to), [&](std::uint32_t a, std::uint32_t b) {
                                 if (nextLetters[a] != nextLetters[b]) return nextLetters[a] < nextLetters[b];
                                 // Sixteen equal letters: a line that ends there comes first.
                                 if (lengths[a] <= 2 * kPrefix || lengths[b] <= 2 * kPrefix)
                                     return lengths[a] < lengths[b];
                                 if (wholeLines.empty()) wholeLines.resize(count);
                                 return wholeLine(a) < wholeLine(b);
                             });
        from = to;
    }
    return order;
}

}  // namespace

std::vector<std::uint32_t> sortedListOrder(std::size_t count, const ListLineOf& lineOf) {
    return sortedOrder(count, [&lineOf](std::size_t i, std::string& line) { line += lineOf(i); });
}

std::vector<std::uint32_t> sortedPlayerListOrder(const std::vector<PlayerResult>& entries, int formatNo) {
    return sortedOrder(entries.size(), [&entries, formatNo](std::size_t i, std::string& line) {
        appendFormattedName(line, entries[i].FirstName, entries[i].Surname, formatNo);
    });
}

std::vector<std::uint32_t> filteredListOrder(const std::vector<std::uint32_t>& order, std::string_view filter,
                                             const ListLineOf& lineOf) {
    const std::vector<std::string> words = splitSearchText(filter);
    const bool anyWord = std::any_of(words.begin(), words.end(), [](const std::string& w) { return !w.empty(); });
    if (!anyWord) return order;
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t entry : order)
        if (matchesWords(lineOf(entry), words)) kept.push_back(entry);
    return kept;
}

namespace {

// a-z to A-Z, every other byte as it is.
constexpr std::array<char, 256> kUpperCase = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const int upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        table[static_cast<std::size_t>(c)] = static_cast<char>(static_cast<unsigned char>(upper));
    }
    return table;
}();

// A name text: two texts of at most 40 characters and the space between,
// built in place so that a search allocates nothing per record.
class NameText {
public:
    // Builds `first` + " " + `second`, upper-cased (a-z only).
    std::string_view build(std::string_view first, std::string_view second) {
        first = first.substr(0, kShortStringMax);
        second = second.substr(0, kShortStringMax);
        char* to = text_.data();
        for (const char c : first) *to++ = kUpperCase[static_cast<unsigned char>(c)];
        *to++ = ' ';
        for (const char c : second) *to++ = kUpperCase[static_cast<unsigned char>(c)];
        return {text_.data(), static_cast<std::size_t>(to - text_.data())};
    }

private:
    // The longest text plus the room the matcher reads past a text's end.
    std::array<char, 2 * kShortStringMax + 1 + UpperCaseWordMatcher::kSlack> text_{};
};

}  // namespace

std::string playerNameText(const PlayerNames& names) {
    NameText text;
    return std::string(text.build(names.FirstName, names.Surname));
}

std::string teamNameText(const TeamNames& names) {
    NameText text;
    return std::string(text.build(names.FullName, names.City));
}

bool searchPlayers(Session& session, std::string_view searchText, PlayerResultList& results,
                   SearchObserver& observer) {
    static_assert(kNameViewSlack >= UpperCaseWordMatcher::kSlack);
    const UpperCaseWordMatcher words(splitSearchText(searchText));
    return walkRecords(session.PlayerCount, session.PlayerIndex.size(), kPlayerCodes, results, observer,
                       [&](std::size_t last, auto& onRecord) {
                           auto visit = [&](std::size_t i, std::string_view first, std::string_view surname) {
                               return onRecord(i, [&]() -> std::optional<PlayerResult> {
                                   if (!words.matchesPair(first, surname)) return std::nullopt;
                                   return PlayerResult{static_cast<std::int32_t>(i + 1), std::string(first),
                                                       std::string(surname)};
                               });
                           };
                           NameVisitorOf visitor(visit);
                           session.Files.walkPlayerNames(std::span(session.PlayerIndex).first(last), visitor);
                       });
}

bool searchTeams(Session& session, std::string_view searchText, TeamResultList& results, SearchObserver& observer) {
    const UpperCaseWordMatcher words(splitSearchText(searchText));
    NameText nameText;
    return walkRecords(session.TeamCount, session.TeamIndex.size(), kTeamCodes, results, observer,
                       [&](std::size_t last, auto& onRecord) {
                           for (std::size_t i = 0; i < last; ++i) {
                               const bool goOn = onRecord(i, [&]() -> std::optional<TeamResult> {
                                   TeamNames names = session.Files.readTeamNames(session.TeamIndex[i]);
                                   if (!words.matches(nameText.build(names.FullName, names.City)))
                                       return std::nullopt;
                                   return TeamResult{static_cast<std::int32_t>(i + 1), std::move(names.TeamName),
                                                     std::move(names.FullName), std::move(names.City),
                                                     std::move(names.Stadium)};
                               });
                               if (!goOn) break;
                           }
                       });
}

bool selectPlayerResult(Session& session, const PlayerResult& entry) {
    if (!session.loadPlayer(entry.Number)) return false;
    session.Settings.DefaultPage = 0;
    session.Page = EditorPage::Player;
    return true;
}

bool selectTeamResult(Session& session, const TeamResult& entry) {
    if (!session.loadTeam(entry.Number)) return false;
    session.Settings.DefaultPage = 1;
    session.Page = EditorPage::Team;
    return true;
}

}  // namespace velmora
