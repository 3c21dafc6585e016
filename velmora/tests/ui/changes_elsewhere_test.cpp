// The window and changes it did not make: a record changed by another
// program after it was shown (Overwrite, Reload, Cancel), unsaved changes
// when the window closes (Yes, No, Cancel), a slot on read-only media, and
// an interrupted change undone when a slot opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>

#include "demo_window.hpp"
#include "model/player_model.hpp"
#include "model/session.hpp"
#include "records/text_encoding.hpp"
#include "system_faults.hpp"
#include "temp_dir.hpp"
#include "ui/player_page.hpp"
#include "ui/team_page.hpp"
#ifdef VELMORA_SCOUTING
#include "ui/scouting_page.hpp"
#endif

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testwindow::folderBytes;

class ChangesElsewhere : public ::testing::Test {
protected:
    testsupport::TempDir scratch;
    testwindow::DemoWindow demo;
    std::vector<QString> boxes;

    void open(std::int32_t teamNo = -1) {
        demo.open(scratch.path(), {1, 200, 20, 3}, teamNo);
        demo.Window->setMessageShower(
            [this](QMessageBox::Icon, const QString& title, const QString& text) { boxes.push_back(title + ": " + text); });
    }
    Session& session() { return demo.Window->session(); }

    // Another program (a second session) changes byte `at` of player (team) `number`.
    void changeElsewhere(bool player, std::int32_t number, std::size_t at) {
        TSettings settings;
        Session other(settings, demo.Game.string());
        ASSERT_TRUE(other.loadSlot(1));
        if (player) {
            ASSERT_TRUE(other.loadPlayer(number));
            other.CurrentPlayer = other.OriginalPlayer;
            other.CurrentPlayer.Data[at] ^= 0x0F;
            ASSERT_TRUE(other.savePlayer()) << other.LastWriteError;
        } else {
            ASSERT_TRUE(other.loadTeam(number));
            other.CurrentTeam = other.OriginalTeam;
            other.CurrentTeam.Data[at] ^= 0x0F;
            ASSERT_TRUE(other.saveTeam()) << other.LastWriteError;
        }
    }
    // The record as the file holds it now.
    PlayerData playerOnDisk(std::int32_t number) {
        TSettings settings;
        Session reader(settings, demo.Game.string());
        EXPECT_TRUE(reader.loadSlot(1));
        EXPECT_TRUE(reader.loadPlayer(number));
        return reader.OriginalPlayer.Data;
    }
};

TEST_F(ChangesElsewhere, UpdateAsksWhenThePlayerWasChangedSinceHeWasShown) {
    const struct {
        ConflictAnswer answer;
        bool windowRecordWritten;  // else the file keeps the other program's change
        bool editsKept;            // the window still shows its edits, UPDATE enabled
    } cases[] = {
        {ConflictAnswer::Cancel, false, true},
        {ConflictAnswer::Reload, false, false},
        {ConflictAnswer::Overwrite, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        open();
        const std::int32_t number = session().CurrentPlayerNo;
        changeElsewhere(true, number, 40);
        const auto elsewhere = folderBytes(demo.Game);
        const PlayerData theirs = playerOnDisk(number);

        // The window's own edit, on another byte.
        session().CurrentPlayer.Data[41] ^= 0xF0;
        session().PlayerChanged = true;
        demo.Window->playerPage().markChanged();
        const PlayerData ours = session().CurrentPlayer.Data;
        std::vector<QString> asked;
        demo.Window->playerPage().setConflictAsk([&](const QString& title, const QString& text) {
            asked.push_back(title + ": " + text);
            return c.answer;
        });
        demo.Window->playerPage().bnPlayerUpdateClick();

        const TPlayerRecord& p = session().CurrentPlayer;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], QStringLiteral("Update: ") +
                                QString::fromStdString(cp1252ToUtf8(fullPlayerName(p.FirstName, p.Surname))) +
                                QStringLiteral(" was changed by another program since it was shown."));
        EXPECT_TRUE(boxes.empty());
        if (c.windowRecordWritten) {
            EXPECT_EQ(playerOnDisk(number), ours);
        } else {
            EXPECT_EQ(folderBytes(demo.Game), elsewhere);
        }
        EXPECT_EQ(session().PlayerChanged, c.editsKept);
        EXPECT_EQ(demo.Window->findChild<QWidget*>(QStringLiteral("bnPlayerUpdate"))->isEnabled(), c.editsKept);
        if (c.answer == ConflictAnswer::Reload) {
            EXPECT_EQ(session().OriginalPlayer.Data, theirs);
        }
        if (c.editsKept) {
            EXPECT_EQ(session().CurrentPlayer.Data, ours);
        }
        demo.Window.reset();
        fs::remove_all(demo.Game);
    }
}

TEST_F(ChangesElsewhere, UpdateAsksWhenTheTeamWasChangedSinceItWasShown) {
    open(3);
    changeElsewhere(false, 3, 200);
    const auto elsewhere = folderBytes(demo.Game);
    session().CurrentTeam.Data[201] ^= 0xF0;
    demo.Window->teamPage()->setConflictAsk([](const QString&, const QString&) { return ConflictAnswer::Cancel; });
    session().TeamChanged = true;
    demo.Window->teamPage()->bnTeamUpdateClick();
    EXPECT_EQ(folderBytes(demo.Game), elsewhere);
    EXPECT_TRUE(session().TeamChanged);
    demo.Window->teamPage()->setConflictAsk([](const QString&, const QString&) { return ConflictAnswer::Overwrite; });
    demo.Window->teamPage()->bnTeamUpdateClick();
    EXPECT_FALSE(session().TeamChanged);
    EXPECT_NE(folderBytes(demo.Game), elsewhere);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChangesElsewhere, ClosingWithUnsavedChangesAsks) {
    const struct {
        QMessageBox::StandardButton answer;
        bool closes;
        bool written;
    } cases[] = {
        {QMessageBox::Cancel, false, false},
        {QMessageBox::No, true, false},
        {QMessageBox::Yes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        open();
        const auto before = folderBytes(demo.Game);
        session().CurrentPlayer.Data[41] ^= 0xF0;
        session().PlayerChanged = true;
        std::vector<QString> asked;
        demo.Window->setSaveChangesAsk([&](const QString& text) {
            asked.push_back(text);
            return c.answer;
        });
        demo.Window->close();
        const TPlayerRecord& p = session().CurrentPlayer;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], QStringLiteral("Save changes to ") +
                                QString::fromStdString(cp1252ToUtf8(fullPlayerName(p.FirstName, p.Surname))) +
                                QLatin1Char('?'));
        EXPECT_EQ(demo.Window->isVisible(), !c.closes);
        EXPECT_EQ(folderBytes(demo.Game) != before, c.written);
        demo.Window.reset();
        fs::remove_all(demo.Game);
    }
    // Without changes nothing is asked.
    open();
    bool asked = false;
    demo.Window->setSaveChangesAsk([&](const QString&) {
        asked = true;
        return QMessageBox::Cancel;
    });
    demo.Window->close();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(demo.Window->isVisible());
}

TEST_F(ChangesElsewhere, AnInterruptedChangeIsUndoneAndSaidWhenTheSlotOpens) {
    open();
    const auto before = folderBytes(demo.Game);
    {
        // A change stopped after its journal and its write: the program
        // making it went before it could finish.
        TSettings settings;
        Session other(settings, demo.Game.string());
        ASSERT_TRUE(other.loadSlot(1));
        ASSERT_TRUE(other.loadPlayer(7));
        TPlayerRecord changed = other.OriginalPlayer;
        changed.Data[3] ^= 0xFF;
        ASSERT_TRUE(other.holdWriteLock().empty());
        datafile::Transaction change = other.newChange();
        other.addPlayerBlock(change, 6, other.OriginalPlayer.Data, changed.Data);
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    ASSERT_NE(folderBytes(demo.Game), before);
    ASSERT_TRUE(demo.Window->openSlot(1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("Open File: An interrupted change to slot 1 was undone: 1 record put back."));
    EXPECT_EQ(folderBytes(demo.Game), before);
}

TEST_F(ChangesElsewhere, ASlotOnReadOnlyMediaCanBeViewedButNotWritten) {
    const auto disk = testsupport::SmallDisk::mount(64 * 1024 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_TRUE(writeDemoFolder(disk->path() / "game", {1, 200, 20, 3}));
    if (!disk->makeReadOnly()) GTEST_SKIP() << "the tmpfs cannot be made read-only here";
    const auto before = folderBytes(disk->path() / "game");

    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QSettingsStore store(QString::fromStdString((scratch.path() / "velmora.ini").string()), QSettings::IniFormat);
    TVelmMain window(store, (disk->path() / "game").string());
    window.setMessageShower([this](QMessageBox::Icon, const QString& title, const QString& text) {
        boxes.push_back(title + ": " + text);
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.openSlot(1));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(window.windowTitle().contains(QLatin1String("(read-only)"))) << window.windowTitle().toStdString();
#ifdef VELMORA_SCOUTING
    // Change... of the scouting page is disabled the same way.
    window.scoutingPage()->enter(5);
    auto* change = window.findChild<QWidget*>(QStringLiteral("bnScoutChange"));
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(change->isEnabled());
    EXPECT_TRUE(change->toolTip().contains(QLatin1String("read-only"))) << change->toolTip().toStdString();
#endif
    // An edit: UPDATE stays disabled, with the reason as its hint.
    window.session().CurrentPlayer.Data[41] ^= 0xF0;
    window.session().PlayerChanged = true;
    window.playerPage().markChanged();
    auto* update = window.findChild<QWidget*>(QStringLiteral("bnPlayerUpdate"));
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(update->toolTip().contains(QLatin1String("read-only"))) << update->toolTip().toStdString();
    EXPECT_FALSE(window.session().savePlayer());
    EXPECT_NE(window.session().LastWriteError.find("read-only"), std::string::npos);
    // The recruit button, on a team whose short list offers a recruitment.
    ASSERT_TRUE(window.teamPage()->loadTeam(3));
    auto* recruit = window.findChild<QWidget*>(QStringLiteral("bnTeamRecruit"));
    EXPECT_FALSE(recruit->isEnabled());
    EXPECT_TRUE(recruit->toolTip().contains(QLatin1String("read-only"))) << recruit->toolTip().toStdString();
    EXPECT_EQ(folderBytes(disk->path() / "game"), before);
    window.setSaveChangesAsk([](const QString&) { return QMessageBox::No; });
}

}  // namespace
}  // namespace velmora
