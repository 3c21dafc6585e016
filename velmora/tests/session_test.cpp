/*
 * Drives a Session through opening a slot, showing, editing and saving records, moving between
 * them and ending the run, and checks both its state and the bytes on disk. The demo folder is
 * made once for the suite: tests that change or remove files work on a copy, the others share it
 * and must leave its files as they are. An observer records what loading would draw. A slot has to
 * be open before records can be loaded, and since records are numbered from 1 and the index from
 * 0, player n is index entry n - 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/little_endian.hpp"
#include "model/demo_folder.hpp"
#include "model/session.hpp"
#include "model/team_model.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A demo game folder of two slots, made once: 3000 players and 120 teams in
// each slot.
class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        ASSERT_TRUE(writeDemoFolder(dir_->path(), {2, 3000, 120, 11}));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // A fresh copy of the folder, for tests that change or remove files.
    std::string copyOfFolder() {
        // Replaces the previous copy, so a path returned earlier must no longer be in use. Tests
        // that loop call this once a round, after the session of the last round has been
        // destroyed.
        copy_ = std::make_unique<TempDir>();
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path()))
            std::filesystem::copy_file(entry.path(), copy_->path() / entry.path().filename());
        return copy_->path().string();
    }
    static std::string folder() { return dir_->path().string(); }

    // Static, because gtest makes a new fixture object for each test and the folder has to outlive
    // them all.
    static TempDir* dir_;
    std::unique_ptr<TempDir> copy_;
};
TempDir* SessionTest::dir_ = nullptr;

// Records what loading draws.
struct Drawing : LoadObserver {
    std::vector<std::string> texts;
    std::vector<int> gauges;
    std::vector<bool> shown;
    std::vector<bool> busyStates;
    std::vector<std::pair<std::string, std::string>> boxes;
    // -1 means the bar was never moved. The bars keep their last range and position, while the
    // vectors keep the whole sequence.
    std::int64_t playerRange = -1, playerPosition = -1, teamRange = -1, teamPosition = -1;

    void progressText(const std::string& t) override { texts.push_back(t); }
    void playerBar(std::int64_t r, std::int64_t p) override { playerRange = r, playerPosition = p; }
    void teamBar(std::int64_t r, std::int64_t p) override { teamRange = r, teamPosition = p; }
    void showProgress(bool s) override { shown.push_back(s); }
    void gauge(int percent) override { gauges.push_back(percent); }
    void busy(bool b) override { busyStates.push_back(b); }
    void errorBox(std::string_view title, std::string_view text) override {
        boxes.emplace_back(std::string(title), std::string(text));
    }
};

TEST_F(SessionTest, LoadingASlotDependsOnItsFilesAndTheBiddingWarning) {
    struct Case {
        const char* name;
        const char* removed;  // file of slot 1 removed first, or null
        bool warnIfBidding;
        bool opens;
        bool transfersLoaded;
    };
    // The transfer file is needed when the bidding warning is on: without TRDATA1.S16 the slot
    // opens with the warning off and fails with it on. The general data and team files are missed
    // even with the warning off.
    const Case cases[] = {
        {"complete, warning on", nullptr, true, true, true},
        {"complete, warning off", nullptr, false, true, false},
        {"no transfer file, warning off", "TRDATA1.S16", false, true, false},
        {"no transfer file, warning on", "TRDATA1.S16", true, false, false},
        {"no general data file", "GNDATA1.S16", false, false, false},
        {"no team file", "TMDATA1.S16", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string game = copyOfFolder();
        if (c.removed) std::filesystem::remove(std::filesystem::path(game) / c.removed);
        TSettings settings;
        settings.setFlag(SetupFlag::WarnIfBidding, c.warnIfBidding);
        Session session(settings, game);
        Drawing drawing;
        EXPECT_EQ(session.openSlot(1, drawing), c.opens);
        EXPECT_EQ(session.TransfersLoaded, c.transfersLoaded);
        // Busy goes on and off once, on failure too; a path that returned early without the second
        // call would leave the wait state on.
        EXPECT_EQ(drawing.busyStates, (std::vector<bool>{true, false}));
        EXPECT_EQ(session.Files.playerFileOpen(), c.opens);
        EXPECT_EQ(session.Files.teamFileOpen(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(drawing.boxes.empty());
            EXPECT_EQ(session.Page, EditorPage::Player);
            EXPECT_EQ(settings.DefaultGame, 1);
            EXPECT_EQ(session.AgeHint, "Sunday, 3 August 1997");
            if (c.transfersLoaded) {
                EXPECT_EQ(session.TransferIndex.size(), static_cast<std::size_t>(session.TransferCount));
                EXPECT_GT(session.TransferCount, 0);
            }
        } else {
            ASSERT_EQ(drawing.boxes.size(), 1u);
            EXPECT_EQ(drawing.boxes[0].first, "Open File");
            // The system's reason, when the file could not be opened, on a line of its own.
            const std::string reason =
                std::string(c.removed) == "TMDATA1.S16" ? "\rcannot open TMDATA1.S16: No such file or directory" : "";
            EXPECT_EQ(drawing.boxes[0].second,
                      "Unable to open file.\rBe sure CM2 is not currently running or no other applications was "
                      "accessing the save game files." + reason);
            EXPECT_EQ(session.Page, EditorPage::Open);
            EXPECT_EQ(session.CurrentPlayerNo, -1);
        }
    }
}

TEST_F(SessionTest, OpeningShowsTheRememberedRecordOnTheRememberedTab) {
    struct Case {
        const char* name;
        int defaultPage;
        bool rememberPlayer, rememberTeam;
        LastPosition last;
        std::int32_t playerNo, teamNo;
        int playerTab, teamTab;
    };
    // In these rows LastPosition holds player, team, player tab and team tab. Record numbers are
    // held between 1 and the count, so 5000 becomes 3000 and 0 becomes 1, and tabs stop at the
    // editor's last, 9 becoming 5 and 7 becoming 2. An expected record number of -1 belongs to the
    // editor that was not shown.
    const Case cases[] = {
        {"remembered player", 0, true, true, {120, 7, 2, 1}, 120, -1, 2, 1},
        {"beyond the last player", 0, true, true, {5000, 7, 2, 1}, 3000, -1, 2, 1},
        {"player 0 stored", 0, true, true, {0, 7, 0, 0}, 1, -1, 0, 0},
        {"remember off", 0, false, false, {120, 7, 4, 2}, 1, -1, 0, 0},
        {"tabs beyond the editors'", 0, true, true, {3, 7, 9, 7}, 3, -1, 5, 2},
        {"team editor last", 1, true, true, {120, 7, 2, 1}, -1, 7, 2, 1},
        {"team editor, beyond the last team", 1, true, true, {120, 900, 2, 1}, -1, 120, 2, 1},
        {"team editor, remember off", 1, true, false, {120, 7, 2, 1}, -1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSettings settings;
        settings.DefaultPage = c.defaultPage;
        // The two flags work apart: in the last row the player tab 2 is restored while the team
        // editor goes back to record 1 and tab 0.
        settings.setFlag(SetupFlag::RememberPlayer, c.rememberPlayer);
        settings.setFlag(SetupFlag::RememberTeam, c.rememberTeam);
        ASSERT_TRUE(setLastPosition(settings.LastPosition, 2, c.last));
        Session session(settings, folder());
        Drawing drawing;
        ASSERT_TRUE(session.openSlot(2, drawing));
        EXPECT_EQ(session.CurrentSlot, 2);
        EXPECT_EQ(settings.DefaultGame, 2);
        EXPECT_EQ(session.CurrentPlayerNo, c.playerNo);
        EXPECT_EQ(session.CurrentTeamNo, c.teamNo);
        EXPECT_EQ(session.PlayerTab, c.playerTab);
        EXPECT_EQ(session.TeamTab, c.teamTab);
        EXPECT_EQ(session.Page, c.defaultPage == 0 ? EditorPage::Player : EditorPage::Team);
        // Filling an editor with a record must not count as an edit, or the next move could ask
        // about changes nobody made.
        EXPECT_FALSE(session.PlayerChanged);
        EXPECT_FALSE(session.TeamChanged);
    }
}

TEST_F(SessionTest, AnEmptyOrUnreadableFirstRecordClosesTheFiles) {
    const std::string game = copyOfFolder();
    // A player file of count 0: the slot loads, but no player can be shown.
    writeFile(std::filesystem::path(game) / "PLDATA1.S16", {0, 0});
    TSettings settings;
    Session session(settings, game);
    Drawing drawing;
    // The failure comes after the files were read, when the first player is to be shown. By then
    // the player file is open, so openSlot has to close it again and go back to the Open page.
    EXPECT_FALSE(session.openSlot(1, drawing));
    EXPECT_EQ(drawing.boxes.size(), 1u);
    EXPECT_FALSE(session.Files.playerFileOpen());
    EXPECT_EQ(session.Page, EditorPage::Open);
    // The same session may try another slot.
    drawing.boxes.clear();
    EXPECT_TRUE(session.openSlot(2, drawing));
    EXPECT_TRUE(drawing.boxes.empty());
}

TEST_F(SessionTest, ProgressMovesTheBarsAndTheGauge) {
    TSettings settings;
    Session session(settings, folder());
    Drawing drawing;
    ASSERT_TRUE(session.loadSlot(1, &drawing));
    EXPECT_EQ(drawing.texts, (std::vector<std::string>{"Loading Player Data File...", "Loading Team Data File..."}));
    EXPECT_EQ(drawing.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(session.PlayerCount, 3000);
    EXPECT_EQ(session.TeamCount, 120);
    EXPECT_EQ(session.PlayerIndex.size(), 3000u);
    EXPECT_EQ(session.TeamIndex.size(), 120u);
    EXPECT_EQ(drawing.playerRange, 3000);
    EXPECT_EQ(drawing.playerPosition, 3000);
    EXPECT_EQ(drawing.teamRange, 120);
    EXPECT_EQ(drawing.teamPosition, 120);
    // One gauge at the start, then one per record: 3120 records.
    ASSERT_EQ(drawing.gauges.size(), 3121u);
    // Entry 0 is the value at the start, so entry n is the value after n records: 1560 of 3120
    // gives 50.
    EXPECT_EQ(drawing.gauges.front(), 0);
    EXPECT_EQ(drawing.gauges[1560], 50);  // half of all records indexed
    EXPECT_EQ(drawing.gauges.back(), 100);
    // One gauge covers both files, so it must not fall back when the teams begin after the 3000
    // players.
    EXPECT_TRUE(std::is_sorted(drawing.gauges.begin(), drawing.gauges.end()));
}

TEST(SessionGauge, RoundsToTheNearestPercentHalvesToEven) {
    struct Case {
        std::int64_t done, total;
        int percent;
    };
    // Halves go to the even number: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 1/200 is
    // 0.5 and gives 0. A total below 1 counts as 1, so 5 of 0 gives 500, and nothing caps the
    // result at 100.
    const Case cases[] = {{0, 8, 0},    {1, 8, 12},  {3, 8, 38},  {5, 8, 62},  {1, 3, 33}, {2, 3, 67},
                          {1, 200, 0},  {3, 200, 2}, {8, 8, 100}, {5, 0, 500}, {1, -4, 100}};
    for (const Case& c : cases) EXPECT_EQ(gaugePercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

// The positions of the bytes that differ between two files of equal size.
std::pair<std::size_t, std::size_t> differingRange(const testsupport::Bytes& a, const testsupport::Bytes& b) {
    // first starts past the end and last at 0, so equal files give first > last, which no written
    // block can match. b is read at each index of a, so callers check the sizes first.
    std::size_t first = a.size(), last = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            first = std::min(first, i);
            last = i;
        }
    return {first, last};
}

TEST_F(SessionTest, SavesChangeOnlyTheDataBlockOfTheRecord) {
    const std::filesystem::path game = copyOfFolder();
    TSettings settings;
    Session session(settings, game.string());
    Drawing drawing;
    ASSERT_TRUE(session.openSlot(1, drawing));

    const auto playersBefore = readFile(game / "PLDATA1.S16");
    ASSERT_TRUE(session.loadPlayer(1234));
    // Every byte of the block changes, so the range shows exactly what was written.
    for (auto& b : session.CurrentPlayer.Data) b = static_cast<std::uint8_t>(~b);
    session.CurrentPlayer.Surname = "Changed";  // texts are never written
    session.PlayerChanged = true;
    ASSERT_TRUE(session.savePlayer());
    EXPECT_FALSE(session.PlayerChanged);
    const auto playersAfter = readFile(game / "PLDATA1.S16");
    ASSERT_EQ(playersAfter.size(), playersBefore.size());
    const auto start = static_cast<std::size_t>(session.PlayerIndex[1233].DataStart);
    // The range is inclusive, hence the - 1. Equality at both ends proves that the write reached
    // the first and last byte of the block and that nothing before or after it changed, the
    // record's texts included.
    EXPECT_EQ(differingRange(playersBefore, playersAfter), std::make_pair(start, start + kPlayerDataSize - 1));

    const auto teamsBefore = readFile(game / "TMDATA1.S16");
    ASSERT_TRUE(session.loadTeam(77));
    for (auto& b : session.CurrentTeam.Data) b = static_cast<std::uint8_t>(~b);
    session.TeamChanged = true;
    ASSERT_TRUE(session.saveTeam());
    EXPECT_FALSE(session.TeamChanged);
    const auto teamsAfter = readFile(game / "TMDATA1.S16");
    ASSERT_EQ(teamsAfter.size(), teamsBefore.size());
    const auto teamStart = static_cast<std::size_t>(session.TeamIndex[76].DataStart);
    EXPECT_EQ(differingRange(teamsBefore, teamsAfter), std::make_pair(teamStart, teamStart + kTeamDataSize - 1));
}

TEST_F(SessionTest, AShownPlayerIsSavedWithTheLimitsAppliedWhenShown) {
    const std::filesystem::path game = copyOfFolder();
    TSettings settings;
    Session session(settings, game.string());
    Drawing drawing;
    ASSERT_TRUE(session.openSlot(1, drawing));
    // Store morale 25 for player 10 behind the session's back.
    const auto at = static_cast<std::size_t>(session.PlayerIndex[9].DataStart);
    // The byte is changed in place and the size stays, so the open session's index still fits.
    // loadPlayer then reads the new value from the file.
    auto bytes = readFile(game / "PLDATA1.S16");
    bytes[at + PlayerField::Morale.Offset] = 25;
    writeFile(game / "PLDATA1.S16", bytes);

    ASSERT_TRUE(session.loadPlayer(10));
    // OriginalPlayer holds the bytes as read, CurrentPlayer the same bytes with the limits
    // applied, so 25 is kept in one and cut to 20 in the other.
    EXPECT_EQ(get(session.OriginalPlayer.Data, PlayerField::Morale), 25);
    EXPECT_EQ(get(session.CurrentPlayer.Data, PlayerField::Morale), 20);
    set(session.CurrentPlayer.Data, PlayerField::Happiness, 33);
    session.PlayerChanged = true;
    ASSERT_TRUE(session.savePlayer());
    const auto after = readFile(game / "PLDATA1.S16");
    // Morale was not edited by hand, yet the save writes the whole current block, so the value 20
    // replaces the 25 in the file.
    EXPECT_EQ(after[at + PlayerField::Morale.Offset], 20);
    EXPECT_EQ(after[at + PlayerField::Happiness.Offset], 33);
}

TEST_F(SessionTest, AFailedSaveKeepsTheChangedFlag) {
    TSettings settings;
    Session session(settings, folder());
    Drawing drawing;
    ASSERT_TRUE(session.openSlot(1, drawing));
    session.PlayerChanged = true;
    // With the files closed the save cannot write anything, so this test can use the shared
    // folder.
    session.Files.closeGameFiles();  // the file is gone from under the editor
    EXPECT_FALSE(session.savePlayer());
    // The flag has to survive, since it marks the edit as still waiting; cleared here, the edit
    // could be lost without a question.
    EXPECT_TRUE(session.PlayerChanged);
}

TEST_F(SessionTest, UnsavedChangesAreOfferedOnlyWhenTheSettingAsks) {
    struct Case {
        const char* name;
        Editor editor;
        bool confirm;
        bool changed;
        bool answer;
        UnsavedOutcome outcome;
        bool asked;
        bool keptInFile;
    };
    // With the setting off nothing is asked and the move drops the edit without a word: keptInFile
    // is false there just as for the answer no. The outcome NothingToAsk covers both that case and
    // an unchanged record.
    const Case cases[] = {
        {"player, setting off", Editor::Player, false, true, true, UnsavedOutcome::NothingToAsk, false, false},
        {"player, no change", Editor::Player, true, false, true, UnsavedOutcome::NothingToAsk, false, false},
        {"player, yes", Editor::Player, true, true, true, UnsavedOutcome::Saved, true, true},
        {"player, no", Editor::Player, true, true, false, UnsavedOutcome::Dropped, true, false},
        {"team, setting off", Editor::Team, false, true, true, UnsavedOutcome::NothingToAsk, false, false},
        {"team, yes", Editor::Team, true, true, true, UnsavedOutcome::Saved, true, true},
        {"team, no", Editor::Team, true, true, false, UnsavedOutcome::Dropped, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path game = copyOfFolder();
        TSettings settings;
        settings.setFlag(SetupFlag::ConfirmUnsavedPlayer, c.editor == Editor::Player && c.confirm);
        settings.setFlag(SetupFlag::ConfirmUnsavedTeam, c.editor == Editor::Team && c.confirm);
        settings.DefaultPage = c.editor == Editor::Player ? 0 : 1;
        Session session(settings, game.string());
        Drawing drawing;
        ASSERT_TRUE(session.openSlot(1, drawing));
        // Edit the shown record (player 1 or team 1), then press Next.
        if (c.editor == Editor::Player) {
            set(session.CurrentPlayer.Data, PlayerField::Happiness, 3);
            session.PlayerChanged = c.changed;
        } else {
            set(session.CurrentTeam.Data, TeamField::Standard, 3);
            session.TeamChanged = c.changed;
        }
        int asked = 0;
        const ConfirmUnsavedAsk ask = [&] {
            ++asked;
            return c.answer;
        };
        EXPECT_EQ(session.confirmUnsaved(c.editor, ask), c.outcome);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        // The question was already put by confirmUnsaved, so the move is given no ask of its own.
        const bool moved = c.editor == Editor::Player ? session.nextPlayer({}) : session.nextTeam({});
        EXPECT_TRUE(moved);
        EXPECT_EQ(c.editor == Editor::Player ? session.CurrentPlayerNo : session.CurrentTeamNo, 2);
        // What record 1 holds in the file now.
        ASSERT_TRUE(c.editor == Editor::Player ? session.loadPlayer(1) : session.loadTeam(1));
        // Record 1 is read back, and the original bytes are used because the limits are not
        // applied to them: they show what the file holds.
        const int stored = c.editor == Editor::Player ? get(session.OriginalPlayer.Data, PlayerField::Happiness)
                                                      : get(session.OriginalTeam.Data, TeamField::Standard);
        EXPECT_EQ(stored == 3, c.keptInFile);
    }
}

TEST_F(SessionTest, NavigationStopsAtTheEndsAndAsksFirst) {
    TSettings settings;
    settings.setFlag(SetupFlag::ConfirmUnsavedPlayer, true);
    settings.setFlag(SetupFlag::RememberPlayer, false);
    Session session(settings, folder());
    Drawing drawing;
    ASSERT_TRUE(session.openSlot(1, drawing));
    int asked = 0;
    const ConfirmUnsavedAsk no = [&] {
        ++asked;
        return false;
    };
    EXPECT_TRUE(session.previousPlayer(no));  // at the first: the first again
    EXPECT_EQ(session.CurrentPlayerNo, 1);
    ASSERT_TRUE(session.loadPlayer(3000));
    session.PlayerChanged = true;
    // Being at an end is not a failure: the move returns true and shows the same record again, and
    // the unsaved edit goes after the answer no.
    EXPECT_TRUE(session.nextPlayer(no));  // at the last: the last again, changes dropped
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(session.CurrentPlayerNo, 3000);
    EXPECT_FALSE(session.PlayerChanged);
    EXPECT_TRUE(session.previousPlayer(no));
    EXPECT_EQ(session.CurrentPlayerNo, 2999);
    EXPECT_EQ(asked, 1);  // nothing changed: nothing asked
    // A record that cannot be read leaves everything as it was.
    session.PlayerIndex[2997].DataStart = 0x7FFFFFF0;
    // The index entry broken above is player 2998, the one before the shown 2999. The copy lets
    // the test compare the whole record, not just its number.
    const TPlayerRecord shown = session.CurrentPlayer;
    EXPECT_FALSE(session.previousPlayer(no));
    EXPECT_EQ(session.CurrentPlayerNo, 2999);
    EXPECT_EQ(session.CurrentPlayer, shown);
}

TEST_F(SessionTest, ClubAndReviewSwitchEditorsAndKeepUnsavedTeamChanges) {
    TSettings settings;
    Session session(settings, folder());
    Drawing drawing;
    ASSERT_TRUE(session.openSlot(1, drawing));
    ASSERT_TRUE(session.loadPlayer(50));
    // The block stores the club counted from 0, while the session counts teams from 1.
    const int club = get(session.CurrentPlayer.Data, PlayerField::ClubTeam) + 1;

    ASSERT_TRUE(session.showPlayerClub({}));
    EXPECT_EQ(session.CurrentTeamNo, club);
    EXPECT_EQ(session.Page, EditorPage::Team);
    EXPECT_EQ(settings.DefaultPage, 1);
    set(session.CurrentTeam.Data, TeamField::Blend, 99);  // an unsaved team edit
    session.TeamChanged = true;

    const auto squad = squadEntries(session.CurrentTeam);
    ASSERT_FALSE(squad.empty());
    // Squad entries are counted from 0 as well. The player is taken from this club's squad so that
    // his club leads back to the same team below.
    ASSERT_TRUE(session.reviewPlayer(squad.back() + 1, {}));
    EXPECT_EQ(session.CurrentPlayerNo, squad.back() + 1);
    EXPECT_EQ(session.Page, EditorPage::Player);
    EXPECT_EQ(settings.DefaultPage, 0);

    // Back to the same club: it is not read again, so the edit is still there.
    ASSERT_TRUE(session.showPlayerClub({}));
    EXPECT_EQ(get(session.CurrentTeam.Data, TeamField::Blend), 99);
    EXPECT_TRUE(session.TeamChanged);

    // 3001 is one past the last player: the call is refused and the team editor stays in front.
    EXPECT_FALSE(session.reviewPlayer(3001, {}));
    EXPECT_EQ(session.Page, EditorPage::Team);
}

TEST_F(SessionTest, TheRunStateIsStoredAtTheEnd) {
    {  // a slot opened, player 120 shown on tab 2
        TSettings settings;
        MemorySettingsStore store;
        Session session(settings, folder());
        Drawing drawing;
        ASSERT_TRUE(session.openSlot(2, drawing));
        ASSERT_TRUE(session.loadPlayer(120));
        session.PlayerTab = 2;
        // Saving the run state also closes the files and empties the index, as checked below, so
        // it belongs after the last use of the records.
        const SettingsResult r = session.saveRunState(store);
        EXPECT_TRUE(r.Ok);
        EXPECT_TRUE(r.Wrote);
        EXPECT_FALSE(session.Files.playerFileOpen());
        EXPECT_TRUE(session.PlayerIndex.empty());
        const auto* stored = store.find(kMainKey, kLastPositionValue);
        ASSERT_NE(stored, nullptr);
        LastPositionData data{};
        // The target is an array of fixed size, so the lengths must match before the copy; more
        // bytes would run past its end.
        ASSERT_EQ(stored->Bytes.size(), data.size());
        std::copy(stored->Bytes.begin(), stored->Bytes.end(), data.begin());
        EXPECT_EQ(lastPosition(data, 2), (LastPosition{120, -1, 2, 0}));
        EXPECT_EQ(store.find(kMainKey, kDefaultGameValue)->Integer, 2);
    }
    {  // nothing opened: nothing written
        TSettings settings;
        MemorySettingsStore store;
        Session session(settings, folder());
        // Without an opened slot there is no new position to keep; writing anyway could replace
        // what an earlier run stored.
        EXPECT_FALSE(session.saveRunState(store).Wrote);
        EXPECT_EQ(store.writeCount(), 0u);
    }
}

}  // namespace
