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

// Upper-cases the letters a-z among eight bytes at once; bytes from 0x80
// up are left alone.
constexpr std::uint64_t upperCaseWord(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t low7 = x & (0x7F * ones);
    const std::uint64_t atLeastA = low7 + (0x80 - 'a') * ones;  // top bit set where >= 'a'
    const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ones;  // top bit set where > 'z'
    const std::uint64_t lower = atLeastA & ~aboveZ & ~x & (0x80 * ones);
    return x ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}
static_assert(upperCaseWord(0x7B7A61605A41E9FFULL) == 0x7B5A41605A41E9FFULL);

// Eight bytes from `from` on as one number, the first in the top byte.
std::uint64_t bigEndianWord(const char* from) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < sizeof value; ++k) value = (value << 8) | static_cast<unsigned char>(from[k]);
    return value;
}

// The order of sortedListOrder. `lineInto(i, text)` appends the line of
// entry i to `text`: every line is made once, into one text that holds them
// all, upper-cased, one after another, so that no line is kept on its own.
template <typename LineInto>
std::vector<std::uint32_t> sortedOrder(std::size_t count, LineInto lineInto) {
    // The first eight letters of each line and the eight after them (zero
    // after its end), each as one number, are the keys: the first orders
    // the entries by a byte-wise radix sort, which keeps equal keys in search
    // order; entries that share it are then ordered by the second key, and
    // by the rest of their lines where that is equal too, and by search
    // order where the lines are equal.
    constexpr std::size_t kKey = 8;
    std::string lines;
    lines.reserve(count * 24 + 2 * kKey);  // room for most names in any format
    std::vector<std::size_t> starts(count + 1);
    std::vector<std::uint64_t> prefixes(count);
    std::vector<std::uint64_t> nextKeys(count);
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = lines.size();
        lineInto(i, lines);
    }
    starts[count] = lines.size();
    // Room to read two keys from the end of the last line; then all lines
    // upper-cased eight bytes at a time (the words end in that room).
    lines.append(2 * kKey, '\0');
    for (std::size_t k = 0; k + sizeof(std::uint64_t) <= lines.size(); k += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, lines.data() + k, sizeof word);
        word = upperCaseWord(word);
        std::memcpy(lines.data() + k, &word, sizeof word);
    }
    // The eight letters of a line from `from` on, the first in the top
    // byte, zero past `end`.
    const auto key = [&lines](std::size_t from, std::size_t end) -> std::uint64_t {
        if (from >= end) return 0;
        const std::uint64_t word = bigEndianWord(lines.data() + from);
        return end - from >= kKey ? word : word & ~(~std::uint64_t{0} >> (8 * (end - from)));
    };
    for (std::size_t i = 0; i < count; ++i) {
        prefixes[i] = key(starts[i], starts[i + 1]);
        nextKeys[i] = key(starts[i] + kKey, starts[i + 1]);
    }
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> sorted(count);
    // How many prefixes hold each byte at each place, counted in one run.
    std::array<std::array<std::size_t, 257>, kKey> places{};
    for (const std::uint64_t prefix : prefixes)
        for (std::size_t k = 0; k < kKey; ++k) ++places[k][((prefix >> (8 * k)) & 0xFF) + 1];
    for (std::size_t k = 0; k < kKey; ++k) {
        std::array<std::size_t, 257>& firsts = places[k];
        // A byte that all entries share leaves the order as it is.
        if (std::find(firsts.begin(), firsts.end(), count) != firsts.end()) continue;
        for (std::size_t b = 1; b < firsts.size(); ++b) firsts[b] += firsts[b - 1];
        const std::size_t shift = 8 * k;
        for (const std::uint32_t e : order) sorted[firsts[(prefixes[e] >> shift) & 0xFF]++] = e;
        order.swap(sorted);
    }
    // What follows the two keys of an entry's line.
    const auto rest = [&](std::uint32_t e) {
        const std::size_t from = std::min(starts[e] + 2 * kKey, starts[e + 1]);
        return std::string_view(lines).substr(from, starts[e + 1] - from);
    };
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (nextKeys[a] != nextKeys[b]) return nextKeys[a] < nextKeys[b];
        const int byRest = rest(a).compare(rest(b));
        return byRest != 0 ? byRest < 0 : a < b;
    };
    for (std::size_t from = 0; from < count;) {
        std::size_t to = from + 1;
        while (to < count && prefixes[order[to]] == prefixes[order[from]]) ++to;
        if (to - from > 1)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(from), order.begin() + static_cast<std::ptrdiff_t>(to),
                      before);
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

// A name text: two texts of at most 40 characters and the space between,
// built in place so that a search allocates nothing per record.
class NameText {
public:
    // Builds `first` + " " + `second`, upper-cased (a-z only).
    std::string_view build(std::string_view first, std::string_view second) {
        first = first.substr(0, kShortStringMax);
        second = second.substr(0, kShortStringMax);
        char* to = text_.data();
        for (const char c : first) *to++ = matching::upperCaseChar(c);
        *to++ = ' ';
        for (const char c : second) *to++ = matching::upperCaseChar(c);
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
