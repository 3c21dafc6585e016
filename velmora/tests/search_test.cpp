#include "model/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/search_text.hpp"
#include "slot_fixture.hpp"

namespace velmora {
namespace {

using testing_slot::player;
using testing_slot::SlotFixture;
using testing_slot::team;

// Exactly 40 letters, the length at which a search word is cut, so kForty + "XYZ" is cut back to
// this surname and still finds it.
const std::string kForty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN";

class Recorder : public SearchObserver {
public:
    std::vector<std::pair<int, std::int64_t>> codes;
    std::vector<std::string> errors;
    void progress(SearchProgress code, std::int64_t value) override {
        codes.emplace_back(static_cast<int>(code), value);
    }
    void searchError(const std::string& title, const std::string& text) override {
        errors.push_back(title + "|" + text);
    }
};

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        slot.writeSlot(
            {
                player("John", "Smith"),          // 1
                player("Jonesy", "Smithers"),     // 2
                player("Mary", "Jones"),          // 3
                player("", "Ronaldo"),            // 4
                player("alan", "brown"),          // 5
                player("Long", kForty),           // 6
                player("Zo\xEB", "M\xFCller"),    // 7: Windows-1252 letters stay as they are
            },
            {
                team("Manchester United", "Manchester"),  // 1
                team("Leeds Rovers", "Leeds"),            // 2
                team("Athletic Club", "West United"),     // 3
                team("", ""),                             // 4
            });
        slot.open();
    }

    // Each call starts with an empty list, because results add up in a list that is used again.
    // Returns the record numbers in the order the search walked them.
    std::vector<std::int32_t> findPlayers(const std::string& text) {
        PlayerResultList list;
        Recorder r;
        (void)searchPlayers(*slot.session, text, list, r);
        std::vector<std::int32_t> numbers;
        for (const auto& e : list.entries()) numbers.push_back(e.Number);
        return numbers;
    }

    SlotFixture slot;
};

// One matching word is enough, and a record is listed once however many match: JONESY SMITHERS
// holds both SMITH and JONES. "n s" matches in JOHN SMITH, since the names are joined with a space
// before matching.
TEST_F(SearchTest, PlayerWordsFindEveryNameThatHoldsOne) {
    const struct {
        std::string text;
        std::vector<std::int32_t> found;
    } cases[] = {
        {"smith, jones", {1, 2, 3}},                        // any word, Jonesy Smithers included
        {"SMITHERS", {2}},
        {"n s", {1}},                                       // across the space between the names
        {"ronaldo", {4}},                                   // empty first name: found by the surname
        {"ALAN BROWN", {5}},                                // the name text is upper-cased
        {"qq,ww,ee,rr,tt,yy,uu,ronaldo", {4}},              // the eighth word counts
        {"qq,ww,ee,rr,tt,yy,uu,ii,ronaldo", {}},            // the ninth is ignored
        {" , ,, ,", {}},                                    // only empty words
        {"", {}},
        {kForty + "XYZ", {6}},                              // cut to 40 before matching
        {"\xEB", {7}},                                      // bytes outside a-z match as they are
        {"\xCB", {}},                                       // and are not upper-cased
        {"  mary  ,zzz", {3}},                              // spaces around a word are dropped
    };
    for (const auto& c : cases) EXPECT_EQ(findPlayers(c.text), c.found) << c.text;
}

TEST_F(SearchTest, TeamsMatchFullNameAndCityAndListTheirFullName) {
    TeamResultList list;
    Recorder r;
    EXPECT_TRUE(searchTeams(*slot.session, "united", list, r));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.entries()[0], (TeamResult{1, "Short", "Manchester United", "Manchester", "Park"}));
    EXPECT_EQ(list.entries()[1].Number, 3);  // by its city
    EXPECT_EQ(teamListLine(list.entries()[1]), "Athletic Club");
    // The name text holds the full name and the city but neither "Short" nor "Park", so words are
    // looked for in those two alone.
    EXPECT_EQ(teamNameText({"Short", "Leeds Rovers", "Leeds", "Park"}), "LEEDS ROVERS LEEDS");

    // A team with no names has the name text " ": no word matches it.
    EXPECT_FALSE(searchTeams(*slot.session, "zzz", list, r));
    EXPECT_EQ(list.size(), 2u);  // nothing found keeps what the list held
    EXPECT_EQ(r.codes.front(), std::make_pair(56, std::int64_t{4}));
    EXPECT_EQ(r.codes.back(), std::make_pair(58, std::int64_t{0}));
}

TEST_F(SearchTest, ResultsAccumulateAndShowTheirListLine) {
    PlayerResultList list;
    Recorder r;
    ASSERT_TRUE(searchPlayers(*slot.session, "jones", list, r));
    ASSERT_TRUE(searchPlayers(*slot.session, "jones", list, r));
    ASSERT_EQ(list.size(), 4u);
    // The second search appends its finds, giving players 2, 3, 2, 3, so entries 0 and 2 are the
    // same player.
    EXPECT_EQ(list.entries()[0], list.entries()[2]);
    EXPECT_EQ(list.entries()[1], (PlayerResult{3, "Mary", "Jones"}));
    EXPECT_EQ(playerListLine(list.entries()[1], 3), "Jones, Mary");
    EXPECT_EQ(playerListLine(PlayerResult{4, "", "Ronaldo"}, 1), "Ronaldo");
    EXPECT_EQ(playerNameText({"", "Ronaldo"}), " RONALDO");
    list.clear();
    EXPECT_TRUE(list.empty());
}

// Seven players give the range 7, then positions 1 to 6 for players 2 to 7, and the closing 0. The
// first player reports no position.
TEST_F(SearchTest, ReportsProgressFromTheSecondRecordOn) {
    PlayerResultList list;
    Recorder r;
    EXPECT_FALSE(searchPlayers(*slot.session, "nobody", list, r));
    const std::vector<std::pair<int, std::int64_t>> expected = {{40, 7}, {41, 1}, {41, 2}, {41, 3},
                                                                {41, 4}, {41, 5}, {41, 6}, {42, 0}};
    EXPECT_EQ(r.codes, expected);
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(SearchTest, AnEntryThatCannotBeStoredStopsTheSearchWithWhatWasFound) {
    // A list with room for one entry makes the second find fail as if memory had run out. John
    // Smith is stored, Smithers is not, and the search still returns true because something was
    // found.
    PlayerResultList list(1);
    Recorder r;
    EXPECT_TRUE(searchPlayers(*slot.session, "smith", list, r));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.entries()[0].Number, 1);
    EXPECT_EQ(r.errors, std::vector<std::string>{"Search Error|Unable to allocate memory.\rSearch progress now "
                                                 "stopped but last successful items found can still be used."});
    // Stopped at the second player: no progress for it, the bar hidden.
    const std::vector<std::pair<int, std::int64_t>> expected = {{40, 7}, {42, 0}};
    EXPECT_EQ(r.codes, expected);
}

TEST_F(SearchTest, AReadErrorEndsTheSearchAndKeepsTheEntriesFound) {
    slot.session->PlayerIndex[2].RecordStart = 1 << 30;  // beyond the end of the file
    PlayerResultList list;
    Recorder r;
    // Players 1 and 2 match before the walk reaches the broken index entry of player 3, so two
    // finds are in the list when the error is thrown.
    EXPECT_THROW((void)searchPlayers(*slot.session, "smith", list, r), RecordIoError);
    EXPECT_EQ(list.size(), 2u);
    // The closing code is sent even though an exception leaves the search; without it the progress
    // bar would stay on show.
    EXPECT_EQ(r.codes.back(), std::make_pair(42, std::int64_t{0}));
}

TEST_F(SearchTest, WalksOnlyTheRecordsIndexed) {
    // A file that ended before its count: the count is the bar's range, the
    // walk stops at the last record indexed.
    slot.session->PlayerCount = 9;
    slot.session->PlayerIndex.resize(3);
    PlayerResultList list;
    Recorder r;
    // Ronaldo is player 4 and the index now ends at 3, so the finds are John Smith and Jonesy
    // Smithers. The four codes are the range 9, positions 1 and 2, and the end.
    EXPECT_TRUE(searchPlayers(*slot.session, "smith,ronaldo", list, r));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(r.codes.front(), std::make_pair(40, std::int64_t{9}));
    EXPECT_EQ(r.codes.size(), 4u);
}

TEST_F(SearchTest, SelectingAResultShowsItInItsEditor) {
    Session& session = *slot.session;
    PlayerResultList players;
    TeamResultList teams;
    Recorder r;
    ASSERT_TRUE(searchPlayers(session, "jones", players, r));
    ASSERT_TRUE(searchTeams(session, "leeds", teams, r));

    slot.settings.DefaultPage = 1;
    ASSERT_TRUE(selectPlayerResult(session, players.entries()[1]));
    EXPECT_EQ(session.CurrentPlayerNo, 3);
    EXPECT_EQ(session.CurrentPlayer.Surname, "Jones");
    EXPECT_EQ(session.OriginalPlayer.Surname, "Jones");
    EXPECT_EQ(slot.settings.DefaultPage, 0);
    EXPECT_EQ(session.Page, EditorPage::Player);

    ASSERT_TRUE(selectTeamResult(session, teams.entries()[0]));
    EXPECT_EQ(session.CurrentTeamNo, 2);
    EXPECT_EQ(session.CurrentTeam.FullName, "Leeds Rovers");
    EXPECT_EQ(slot.settings.DefaultPage, 1);
    EXPECT_EQ(session.Page, EditorPage::Team);

    // A record that cannot be read changes nothing.
    session.PlayerIndex[0].DataStart = 1 << 30;
    // Player 1 has a broken data offset and 99 lies beyond the index. Both are refused before the
    // session or the settings change, so the team editor chosen above stays.
    EXPECT_FALSE(selectPlayerResult(session, PlayerResult{1, "John", "Smith"}));
    EXPECT_FALSE(selectPlayerResult(session, PlayerResult{99, "", ""}));
    EXPECT_EQ(session.CurrentPlayerNo, 3);
    EXPECT_EQ(slot.settings.DefaultPage, 1);
    EXPECT_EQ(session.Page, EditorPage::Team);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(ResultListOrder, ListsSortByLineWithoutCaseKeepingSearchOrderForEqualLinesAndFilterByWords) {
    const std::vector<std::string> lines = {"smith, b", "Jones, A", "SMITH, B", "ayala, z", "Smithers, C"};
    const auto lineOf = [&lines](std::size_t i) { return lines[i]; };
    const std::vector<std::uint32_t> order = sortedListOrder(lines.size(), lineOf);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 0, 2, 4}));
    struct Case {
        const char* Filter;
        std::vector<std::uint32_t> Kept;
    };
    // A filter of empty words keeps the whole list, unlike a search, where such words find
    // nothing. Kept entries stay in list order, so "jones,AYA" gives 3 before 1.
    for (const Case& c : {Case{"", order}, Case{" , ", order}, Case{"smith", {0, 2, 4}}, Case{"jones,AYA", {3, 1}},
                          Case{"nobody", {}}}) {
        SCOPED_TRACE(c.Filter);
        EXPECT_EQ(filteredListOrder(order, c.Filter, lineOf), c.Kept);
    }

    // Long lines that share their first eight or sixteen letters, one the
    // start of another, and bytes above 0x7F: ordered as whole lines.
    const std::vector<std::string> longLines = {"Abernathy-Smith, Jonathan", "Abernathy-Smith, Jonas", "abernathy-smith",
                                                "Abernathy-Smith, J", "Abernathy", "\xC9mile Zola", "Zola, \xC9mile"};
    std::vector<std::uint32_t> expected(longLines.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint32_t>(i);
    // The expected order comes from a stable sort on whole upper-cased lines, so a shortcut that
    // compares line beginnings must still agree with it. Bytes above 0x7F compare as unsigned and
    // follow Z.
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        return upperCaseAscii(longLines[a]) < upperCaseAscii(longLines[b]);
    });
    EXPECT_EQ(sortedListOrder(longLines.size(), [&](std::size_t i) { return longLines[i]; }), expected);
}

// Found players sort by their lines in every name format exactly as any
// list of lines does: names that share sixteen letters, lines cut short,
// letter case, a surname without a first name, and a name without a surname.
TEST(ResultListOrder, FoundPlayersSortByTheirLinesInEveryNameFormat) {
    const std::vector<PlayerResult> players = {
        {1, "Jonathan", "Abernathy-Smithson"}, {2, "Jonas", "Abernathy-Smithson"}, {3, "jonathan", "ABERNATHY-SMITH"},
        {4, "", "Abernathy"},                  {5, "J", "Abernathy-Smithson"},     {6, "Zoe", ""},
        {7, "\xC9mile", "Zola"},               {8, "Jonathan", "Abernathy-Smithson"}, {9, "Al", "Zola"}};
    for (int format = 0; format <= 7; ++format) {
        SCOPED_TRACE(format);
        std::vector<std::uint32_t> expected(players.size());
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return upperCaseAscii(playerListLine(players[a], format)) < upperCaseAscii(playerListLine(players[b], format));
        });
        EXPECT_EQ(sortedPlayerListOrder(players, format), expected);
    }
}

}  // namespace
}  // namespace velmora
