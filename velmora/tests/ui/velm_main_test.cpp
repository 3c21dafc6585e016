// The main window on the offscreen platform over demo game folders: start,
// Open, a slot, the page shown; the progress drawing; Cancel and Esc; the
// folder check; slot files that change between the check and the load; and
// what the window stores when it goes.

#include "ui/velm_main.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ext_label.hpp"
#include "controls/extended_button.hpp"
#include "controls/extended_label.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "platform/qsettings_store.hpp"
#include "records/text_encoding.hpp"
#include "temp_dir.hpp"
#include "ui/artwork.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct Box {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
    bool CancelEnabled;                // bnOpenCancel while the box was up
    Qt::CursorShape OverrideCursor;   // the application's cursor while the box was up
};

// Every file of a folder, by name, for checking that nothing was written.
std::map<std::string, testsupport::Bytes> folderBytes(const fs::path& folder) {
    std::map<std::string, testsupport::Bytes> bytes;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) bytes[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return bytes;
}

class VelmMainTest : public ::testing::Test {
protected:
    // Two slots of 300 players and 40 teams, written once.
    static void SetUpTestSuite() {
        demo_ = new TempDir;
        ASSERT_TRUE(writeDemoFolder(demo_->path(), {2, 300, 40, 5}));
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    // A fresh copy of the demo folder for tests that damage files.
    fs::path copyOfDemo() {
        const fs::path copy = scratch_ / "game";
        fs::copy(demo_->path(), copy);
        return copy;
    }

    // The window over this test's own settings file, which holds `folder`
    // as the stored CM2 folder when one is given.
    TVelmMain& open(const std::optional<fs::path>& stored, std::optional<std::string> given = std::nullopt) {
        window_.reset();  // a window of an earlier round stores into its own store first
        store_ = std::make_unique<QSettingsStore>(QString::fromStdString((scratch_ / "velmora.ini").string()),
                                                  QSettings::IniFormat);
        if (stored) {
            EXPECT_TRUE(store_->writeString(kSetupKey, kGamePathValue, stored->string()));
            EXPECT_TRUE(store_->flush());
        }
        window_ = std::make_unique<TVelmMain>(*store_, std::move(given));
        window_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            const QCursor* cursor = QApplication::overrideCursor();
            boxes_.push_back({icon, title, text, button("bnOpenCancel")->isEnabled(),
                              cursor != nullptr ? cursor->shape() : Qt::ArrowCursor});
        });
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    template <typename T = TExtendedButton>
    T* child(const char* name) const {
        T* found = window_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    TExtendedButton* button(const char* name) const { return child<TExtendedButton>(name); }
    TExtendedButton* slotButton(int n) const {
        return child<TExtendedButton>(QStringLiteral("bnSlot%1").arg(n, 2, 10, QLatin1Char('0')).toLatin1().constData());
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickSlot(int n) { QTest::mouseClick(slotButton(n), Qt::LeftButton); }

    // The settings file as the next start would read it.
    TSettings storedSettings() {
        window_.reset();
        store_.reset();
        QSettingsStore reread(QString::fromStdString((scratch_ / "velmora.ini").string()), QSettings::IniFormat);
        TSettings settings;
        EXPECT_TRUE(loadSettings(reread, settings).Ok);
        return settings;
    }

    static TempDir* demo_;
    TempDir scratchDir_;
    fs::path scratch_ = scratchDir_.path();
    std::unique_ptr<QSettingsStore> store_;
    std::unique_ptr<TVelmMain> window_;
    std::vector<Box> boxes_;
};
TempDir* VelmMainTest::demo_ = nullptr;

TEST_F(VelmMainTest, StartOpenAndASlotShowTheRememberedRecordOnItsPage) {
    struct Case {
        int DefaultPage;
        int ExpectedPage;
    };
    for (const Case c : {Case{0, 5}, Case{1, 6}}) {
        SCOPED_TRACE(c.DefaultPage);
        boxes_.clear();
        fs::remove(scratch_ / "velmora.ini");
        {
            // Slot 2 was left on player 7, team 3, player tab 3, team tab 2.
            QSettingsStore seed(QString::fromStdString((scratch_ / "velmora.ini").string()), QSettings::IniFormat);
            TSettings s;
            ASSERT_TRUE(loadSettings(seed, s).Ok);
            s.DefaultPage = c.DefaultPage;
            s.DefaultGame = 2;
            ASSERT_TRUE(saveRunState(seed, s, RunPosition{7, 3, 3, 2}).Ok);
        }
        TVelmMain& w = open(demo_->path());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - Season 97/98 (16MB)"));
        EXPECT_EQ(w.size(), QSize(700, 500));
        EXPECT_EQ(w.currentPage(), 1);
        EXPECT_TRUE(button("bnSetup")->isEnabled());
        ASSERT_TRUE(button("bnOpen")->isEnabled());

        click("bnOpen");
        ASSERT_EQ(w.currentPage(), 3);
        const DemoSlot second = buildDemoSlot({2, 300, 40, 5}, 2);
        EXPECT_EQ(slotButton(2)->caption(), QString::fromStdString(cp1252ToUtf8(second.Caption)));
        for (int n = 1; n <= kSlotButtonCount; ++n) EXPECT_EQ(slotButton(n)->isEnabled(), n <= 2) << n;

        clickSlot(2);
        EXPECT_TRUE(boxes_.empty());
        ASSERT_EQ(w.currentPage(), c.ExpectedPage);
        if (c.DefaultPage == 0) {
            EXPECT_EQ(w.session().CurrentPlayerNo, 7);
            EXPECT_EQ(child<TExtLabel>("lbPlayerHeader")->caption(),
                      QString::fromStdString(cp1252ToUtf8(formatName(second.Players[6].FirstName,
                                                                     second.Players[6].Surname, 0))));
        } else {
            EXPECT_EQ(w.session().CurrentTeamNo, 3);
            EXPECT_EQ(child<TExtLabel>("lbTeamHeader")->caption(),
                      QString::fromStdString(cp1252ToUtf8(second.Teams[2].TeamName)));
        }
        // The editor not in front is built when it is first asked for, and
        // shows the remembered tab as the one in front does.
        (void)w.playerPage();
        (void)w.teamPage();
        EXPECT_EQ(child<QTabWidget>("pcPlayerData")->currentIndex(), 3);
        EXPECT_EQ(child<QTabWidget>("pcTeamData")->currentIndex(), 2);
        // The progress ran to its end and was put away.
        EXPECT_FALSE(child<TExtLabel>("lbOpenProgressText")->isVisible());
        EXPECT_EQ(child<TExtLabel>("lbOpenProgressText")->caption(), QStringLiteral("Loading Team Data File..."));
        EXPECT_EQ(child<TExtendedLabel>("lbOpenPercent")->caption(), QStringLiteral("100%"));
        EXPECT_EQ(child<QProgressBar>("pbOpenPlProgress")->value(), 100);
        EXPECT_EQ(child<QProgressBar>("pbOpenTmProgress")->value(), 100);
        EXPECT_TRUE(button("bnOpenCancel")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The user moves to another tab; the end stores it with the slot.
        child<QTabWidget>("pcPlayerData")->setCurrentIndex(1);
        const TSettings stored = storedSettings();
        EXPECT_EQ(stored.DefaultGame, 2);
        EXPECT_EQ(stored.DefaultPage, c.DefaultPage);
        const LastPosition last = lastPosition(stored.LastPosition, 2);
        EXPECT_EQ(last.PlayerTab, 1);
        EXPECT_EQ(last.TeamTab, 2);
        EXPECT_EQ(c.DefaultPage == 0 ? last.PlayerNo : last.TeamNo, c.DefaultPage == 0 ? 7 : 3);
        // The number of the editor not shown is stored as "none shown".
        EXPECT_EQ(c.DefaultPage == 0 ? last.TeamNo : last.PlayerNo, -1);
    }
}

// Counts the paints of the Open page's progress controls while a slot loads,
// and whether each came while the opening was busy.
struct PaintCounter : QObject {
    std::map<QObject*, int> paints;
    bool busyWhilePainting = true;
    QWidget* cancel = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            const QCursor* cursor = QApplication::overrideCursor();
            busyWhilePainting =
                busyWhilePainting && cursor != nullptr && cursor->shape() == Qt::WaitCursor && !cancel->isEnabled();
        }
        return false;
    }
};

TEST_F(VelmMainTest, ProgressIsDrawnOnlyWhenWhatAControlShowsChanges) {
    // 3000 players and 120 teams: each bar and the gauge pass 101 values.
    TempDir big;
    ASSERT_TRUE(writeDemoFolder(big.path(), {1, 3000, 120, 9}));
    struct Case {
        std::chrono::milliseconds FrameInterval;
        int AtLeast;  // paints of each bar and of the gauge
        int AtMost;
    };
    // Every step drawn: each of the 101 values once, and once more as the
    // controls are shown. With a frame of time between paints, a load this
    // short draws the controls as they appear and hardly more.
    for (const Case c : {Case{std::chrono::milliseconds(0), 50, 102}, Case{std::chrono::milliseconds(10000), 1, 2}}) {
        SCOPED_TRACE(c.FrameInterval.count());
        TVelmMain& w = open(std::nullopt, big.path().string());
        w.setProgressFrameInterval(c.FrameInterval);
        click("bnOpen");
        QCoreApplication::processEvents();  // the Open page as the user sees it

        PaintCounter counter;
        counter.cancel = button("bnOpenCancel");
        QWidget* percent = child<TExtendedLabel>("lbOpenPercent");
        QWidget* playerBar = child<QProgressBar>("pbOpenPlProgress");
        QWidget* teamBar = child<QProgressBar>("pbOpenTmProgress");
        QWidget* text = child<TExtLabel>("lbOpenProgressText");
        for (QWidget* control : {percent, playerBar, teamBar, text}) control->installEventFilter(&counter);
        clickSlot(1);
        for (QWidget* control : {percent, playerBar, teamBar, text}) control->removeEventFilter(&counter);
        ASSERT_EQ(w.currentPage(), 5);

        // Drawn while the load ran, with the wait cursor up and Cancel disabled.
        EXPECT_TRUE(counter.busyWhilePainting);
        for (QWidget* control : {percent, playerBar, teamBar}) {
            EXPECT_GE(counter.paints[control], c.AtLeast) << control->objectName().toStdString();
            EXPECT_LE(counter.paints[control], c.AtMost) << control->objectName().toStdString();
        }
        // Shown, then each of its two texts.
        EXPECT_LE(counter.paints[text], 3);
        EXPECT_EQ(child<TExtendedLabel>("lbOpenPercent")->caption(), QStringLiteral("100%"));
    }
}

TEST_F(VelmMainTest, CancelAndEscapeLeadBackToTheFirstPage) {
    TVelmMain& w = open(demo_->path());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    click("bnOpen");
    ASSERT_EQ(w.currentPage(), 3);
    click("bnOpenCancel");
    EXPECT_EQ(w.currentPage(), 1);

    click("bnOpen");
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.currentPage(), 1);
    // Esc on the first page changes nothing.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.currentPage(), 1);

    click("bnSetup");
    ASSERT_EQ(w.currentPage(), 2);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.currentPage(), 1);
}

TEST_F(VelmMainTest, AFolderWithoutTheFourFilesLeavesOnlySetupUsable) {
    for (const char* missing : {"CM2E16.EXE", "GAMESS16.IDX", "PLDATA1.S16", "TMDATA1.S16"}) {
        SCOPED_TRACE(missing);
        const fs::path folder = scratch_ / missing;
        fs::copy(demo_->path(), folder);
        fs::remove(folder / missing);
        TVelmMain& w = open(std::nullopt, folder.string());
        EXPECT_TRUE(button("bnSetup")->isEnabled());
        EXPECT_FALSE(button("bnOpen")->isEnabled());
        for (int n = 1; n <= kSlotButtonCount; ++n) EXPECT_FALSE(slotButton(n)->isEnabled()) << n;
        EXPECT_TRUE(w.gameFolder().GamePath.empty());
        EXPECT_TRUE(boxes_.empty());  // no message at start-up
    }

    // A refused folder after an accepted one disables Open; the slot buttons
    // keep what they had.
    TVelmMain& w = open(std::nullopt, demo_->path().string());
    bool accepted = true;
    QObject::connect(&w, &TVelmMain::folderChecked, [&accepted](bool valid, const QString&) { accepted = valid; });
    EXPECT_FALSE(w.checkFolder((scratch_ / "CM2E16.EXE").string()));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(button("bnOpen")->isEnabled());
    EXPECT_TRUE(slotButton(2)->isEnabled());
    EXPECT_EQ(w.gameFolder().GamePath, normaliseFolder(demo_->path().string()));
}

TEST_F(VelmMainTest, SlotFilesThatChangeAfterTheCheckGiveTheOpenFileError) {
    struct Damage {
        const char* What;
        std::function<void(const fs::path&)> Do;
        // The slot loaded and the first record's number was taken before its
        // read failed: the end stores that number like any shown one.
        bool NumberTaken = false;
    };
    auto truncate = [](const char* name, std::uintmax_t size) {
        return [name, size](const fs::path& folder) { fs::resize_file(folder / name, size); };
    };
    const std::vector<Damage> damages = {
        {"player file removed", [](const fs::path& f) { fs::remove(f / "PLDATA1.S16"); }},
        {"team file removed", [](const fs::path& f) { fs::remove(f / "TMDATA1.S16"); }},
        {"general data removed", [](const fs::path& f) { fs::remove(f / "GNDATA1.S16"); }},
        {"transfer file removed", [](const fs::path& f) { fs::remove(f / "TRDATA1.S16"); }},
        {"player file made a folder",
         [](const fs::path& f) {
             fs::remove(f / "PLDATA1.S16");
             fs::create_directory(f / "PLDATA1.S16");
         }},
        {"player count cut", truncate("PLDATA1.S16", 1)},
        // The first record's names are there, its data block is not: the
        // walk indexes it, reading it fails.
        {"first player cut", truncate("PLDATA1.S16", 60), true},
        {"general data cut", truncate("GNDATA1.S16", 7)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.What);
        boxes_.clear();
        fs::remove_all(scratch_ / "game");
        const fs::path folder = copyOfDemo();
        TVelmMain& w = open(std::nullopt, folder.string());
        click("bnOpen");
        damage.Do(folder);
        const auto before = folderBytes(folder);

        clickSlot(1);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].Icon, QMessageBox::Critical);
        EXPECT_EQ(boxes_[0].Title, QStringLiteral("Open File"));
        // The first two lines always; the system's reason, where the file
        // could not be opened, on a third.
        const QStringList lines = boxes_[0].Text.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0] + QLatin1Char('\n') + lines[1],
                  QStringLiteral("Unable to open file.\nBe sure CM2 is not currently running or no "
                                 "other applications was accessing the save game files."));
        const QString what = QString::fromLatin1(damage.What);
        if (what == QLatin1String("player file removed") || what == QLatin1String("team file removed")) {
            ASSERT_EQ(lines.size(), 3);
            EXPECT_TRUE(lines[2].endsWith(QLatin1String(": No such file or directory"))) << lines[2].toStdString();
        } else if (what == QLatin1String("player file made a folder")) {
            ASSERT_EQ(lines.size(), 3);
            EXPECT_EQ(lines[2], QStringLiteral("PLDATA1.S16 is not a regular file"));
        }
        // The box came while the opening was still busy, over the normal pointer.
        EXPECT_FALSE(boxes_[0].CancelEnabled);
        EXPECT_EQ(boxes_[0].OverrideCursor, Qt::ArrowCursor);

        EXPECT_EQ(w.currentPage(), 3);
        EXPECT_FALSE(w.session().Files.playerFileOpen());
        EXPECT_FALSE(w.session().Files.teamFileOpen());
        EXPECT_FALSE(child<TExtLabel>("lbOpenProgressText")->isVisible());
        EXPECT_TRUE(button("bnOpenCancel")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(folderBytes(folder), before);

        w.formDestroy();
        ASSERT_TRUE(w.settingsSave().has_value());
        EXPECT_EQ(w.settingsSave()->Wrote, damage.NumberTaken);
    }
}

TEST_F(VelmMainTest, ARecordFileCutShortOpensWithTheRecordsItStillHolds) {
    const fs::path folder = copyOfDemo();
    TVelmMain& w = open(std::nullopt, folder.string());
    click("bnOpen");
    fs::resize_file(folder / "TMDATA1.S16", fs::file_size(folder / "TMDATA1.S16") / 3);
    clickSlot(1);
    EXPECT_TRUE(boxes_.empty());
    ASSERT_EQ(w.currentPage(), 5);
    EXPECT_GT(w.session().TeamIndex.size(), 0u);
    EXPECT_LT(w.session().TeamIndex.size(), 40u);
}

TEST_F(VelmMainTest, AGivenFolderIsUsedForTheRunAndNeverStored) {
    TVelmMain& w = open(std::nullopt, demo_->path().string());
    EXPECT_TRUE(button("bnOpen")->isEnabled());
    EXPECT_EQ(w.session().GamePath, normaliseFolder(demo_->path().string()));
    click("bnOpen");
    clickSlot(1);
    ASSERT_EQ(w.currentPage(), 5);
    window_.reset();
    QSettingsStore reread(QString::fromStdString((scratch_ / "velmora.ini").string()), QSettings::IniFormat);
    EXPECT_FALSE(reread.readString(kSetupKey, kGamePathValue).has_value());
    EXPECT_EQ(reread.readInteger(kMainKey, kDefaultGameValue), 1);
}

TEST_F(VelmMainTest, TheValueCursorsAreRegisteredUnderTheirNumbers) {
    TVelmMain& w = open(std::nullopt);
    std::vector<QImage> pictures;
    for (int number : {crInc, crDec, crNoChange}) {
        const QCursor cursor = w.registeredCursor(number);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
        EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
        pictures.push_back(cursor.pixmap().toImage());
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_EQ(w.registeredCursor(13).shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace velmora
