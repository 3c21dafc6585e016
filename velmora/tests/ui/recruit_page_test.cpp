// The recruitment page on the offscreen platform, driven from the team
// page's recruit button over a demo slot: "No" changes nothing, "Yes" shows
// the lines with their marks and the team re-read, the enabled lines follow
// the settings, and a history file that cannot be read turns its line red
// with nothing written; unsaved team changes are asked about first.

#include "ui/recruit_page.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/extended_button.hpp"
#include "demo_window.hpp"
#include "model/team_model.hpp"
#include "ui/team_page.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testwindow::folderBytes;

// How a line ended on the page.
enum class Shown { Greyed, Waiting, Ticked, Red };

class RecruitPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A club with a short list, its Squad tab in front.
        demo_.open(scratch_.path(), {1, 300, 40, 5}, demoNationCount(40) + 2, 2);
        if (HasFatalFailure()) return;
        game_ = demo_.Game;
        window_ = demo_.Window.get();
        page().setAsk([this](const RecruitQuestion& q) {
            questions_.push_back(q);
            return answer_;
        });
        Session& s = session();
        s.Settings.setFlag(SetupFlag::WarnIfBidding, false);
        s.Settings.setFlag(SetupFlag::ConfirmRecruitment, true);
        s.Settings.setFlag(SetupFlag::UpdatePlayerHistory, true);
        s.Settings.setFlag(SetupFlag::UpdateManagerHistory, true);
    }
    TRecruitPage& page() const { return window_->recruitPage(); }
    Session& session() const { return window_->session(); }
    TTeamPage& teamPage() const { return *window_->teamPage(); }

    // Recruits the first player of the short list with the recruit button;
    // gives his 1-based number.
    int recruitFirst() {
        QListWidget* list = teamPage().shortList();
        EXPECT_GT(list->count(), 0);
        list->setCurrentRow(0);
        const int number = list->item(0)->data(Qt::UserRole).toInt();
        QTest::mouseClick(teamPage().bnTeamRecruit, Qt::LeftButton);
        return number;
    }
    std::vector<Shown> lines() const {
        std::vector<Shown> out;
        for (std::size_t i = 0; i < kRecruitLineCount; ++i) {
            const QLabel* line = page().lbDataProcLine[i];
            const bool red = line->palette().color(QPalette::Active, QPalette::WindowText) == QColor(255, 0, 0);
            out.push_back(!page().lbDataProcCheckLine[i]->isHidden() ? Shown::Ticked
                          : red                                       ? Shown::Red
                          : line->isEnabled()                        ? Shown::Waiting
                                                                      : Shown::Greyed);
            EXPECT_FALSE(line->font().bold()) << i;
        }
        return out;
    }

    testsupport::TempDir scratch_;
    testwindow::DemoWindow demo_;
    fs::path game_;
    TVelmMain* window_ = nullptr;
    std::vector<RecruitQuestion> questions_;
    bool answer_ = false;
};

TEST_F(RecruitPageTest, NoChangesNothingAndYesMovesThePlayerWithEveryLineTickedThenDoneShowsTheTeamReread) {
    const auto before = folderBytes(game_);
    const int squadShown = teamPage().squadList()->count();
    const int listShown = teamPage().shortList()->count();

    answer_ = false;
    recruitFirst();
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].Type, RecruitQuestion::Kind::Confirmation);
    EXPECT_EQ(window_->currentPage(), 6);
    EXPECT_EQ(folderBytes(game_), before);

    answer_ = true;
    const int number = recruitFirst();
    EXPECT_EQ(window_->currentPage(), 7);
    EXPECT_EQ(lines(), (std::vector<Shown>{Shown::Ticked, Shown::Greyed, Shown::Ticked, Shown::Ticked, Shown::Ticked}));
    EXPECT_TRUE(page().bnDataProcDone->isEnabled());
    EXPECT_FALSE(page().pbDataProcLine01->isVisible());
    EXPECT_FALSE(page().lastOutcome().RolledBack);

    // The files the core's recruitment writes changed; the team as stored
    // is shown: the player in its squad, out of its short list.
    const auto after = folderBytes(game_);
    for (const char* name : {"PLDATA1.S16", "TMDATA1.S16", "PLHIST1.S16", "MGHIST1.S16"})
        EXPECT_NE(after.at(name), before.at(name)) << name;
    EXPECT_EQ(after.at("NMDATA1.S16"), before.at("NMDATA1.S16"));
    const std::vector<std::uint16_t> squad = squadEntries(session().CurrentTeam);
    EXPECT_NE(std::find(squad.begin(), squad.end(), number - 1), squad.end());
    QTest::mouseClick(page().bnDataProcDone, Qt::LeftButton);
    EXPECT_EQ(window_->currentPage(), 6);
    EXPECT_EQ(teamPage().squadList()->count(), squadShown + 1);
    EXPECT_EQ(teamPage().shortList()->count(), listShown - 1);
}

TEST_F(RecruitPageTest, LinesFollowTheSettingsAndAnUnreadableHistoryTurnsItsLineRedWithNothingWritten) {
    answer_ = true;
    // Unsaved team changes are offered for saving first: the team is read again at the end.
    int asked = 0;
    teamPage().setConfirmAsk([&asked] {
        ++asked;
        return false;
    });
    session().Settings.setFlag(SetupFlag::ConfirmUnsavedTeam, true);
    session().TeamChanged = true;
    // Both history options off, no recruitment question: only the team line runs.
    session().Settings.setFlag(SetupFlag::UpdatePlayerHistory, false);
    session().Settings.setFlag(SetupFlag::UpdateManagerHistory, false);
    session().Settings.setFlag(SetupFlag::ConfirmRecruitment, false);
    recruitFirst();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(session().TeamChanged);
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(lines(), (std::vector<Shown>{Shown::Greyed, Shown::Greyed, Shown::Ticked, Shown::Greyed, Shown::Greyed}));
    QTest::mouseClick(page().bnDataProcDone, Qt::LeftButton);

    // The player history is a folder now: its line turns red, the manager
    // line after it is greyed, and nothing is written.
    session().Settings.setFlag(SetupFlag::UpdatePlayerHistory, true);
    session().Settings.setFlag(SetupFlag::UpdateManagerHistory, true);
    const fs::path history = session().slotFile(kPlayerHistoryFilePrefix);
    fs::remove(history);
    fs::create_directory(history);
    const auto before = folderBytes(game_);
    recruitFirst();
    EXPECT_EQ(lines(), (std::vector<Shown>{Shown::Ticked, Shown::Greyed, Shown::Greyed, Shown::Red, Shown::Greyed}));
    EXPECT_TRUE(page().bnDataProcDone->isEnabled());
    EXPECT_EQ(folderBytes(game_), before);
}

}  // namespace
}  // namespace velmora
