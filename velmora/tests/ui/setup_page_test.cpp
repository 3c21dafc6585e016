// The setup page on the offscreen platform: Save with a game folder typed
// in lower case and without its separator (stored with the switches, the
// name format and the recent folders), Save with a folder that is not one
// (the warning, nothing stored, Open disabled), Cancel, the folder tree
// feeding the edit, and a game folder dropped on the window.

#include "ui/setup_page.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QTreeView>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/extended_button.hpp"
#include "model/demo_folder.hpp"
#include "platform/qsettings_store.hpp"
#include "temp_dir.hpp"
#include "ui/velm_main.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct Box {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
};

class SetupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        // A game folder whose name has capitals, as a folder copied from
        // Windows may have.
        game_ = scratch_.path() / "Games" / "CM2";
        ASSERT_TRUE(writeDemoFolder(game_, {1, 120, 12, 3}));
        open();
    }
    void open() {
        window_.reset();
        store_ = std::make_unique<QSettingsStore>(settingsFile(), QSettings::IniFormat);
        window_ = std::make_unique<TVelmMain>(*store_, std::nullopt);
        window_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            boxes_.push_back({icon, title, text});
        });
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    QString settingsFile() const { return QString::fromStdString((scratch_.path() / "velmora.ini").string()); }
    TSetupPage& page() const { return window_->setupPage(); }
    TExtendedButton* button(const char* name) const { return window_->findChild<TExtendedButton*>(QLatin1String(name)); }
    void click(TExtendedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void enterSetup() {
        click(button("bnSetup"));
        ASSERT_EQ(window_->currentPage(), 2);
    }
    void type(const std::string& text) {
        page().edSetupFolderPath->clear();
        QTest::keyClicks(page().edSetupFolderPath, QString::fromStdString(text));
    }
    TSettings stored() {
        window_.reset();
        store_.reset();
        QSettingsStore reread(settingsFile(), QSettings::IniFormat);
        TSettings s;
        EXPECT_TRUE(loadSettings(reread, s).Ok);
        return s;
    }

    testsupport::TempDir scratch_;
    fs::path game_;
    std::unique_ptr<QSettingsStore> store_;
    std::unique_ptr<TVelmMain> window_;
    std::vector<Box> boxes_;
};

TEST_F(SetupPageTest, SaveStoresAGameFolderTypedInLowerCaseWithTheSwitchesAndTheNameFormat) {
    EXPECT_FALSE(button("bnOpen")->isEnabled());
    enterSetup();
    // Typed text shows in lower case; the separator is added on Save.
    const std::string typed = game_.string();
    type(typed);
    std::string lowered = typed;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(page().edSetupFolderPath->text().toStdString(), lowered);
    // Each switch reaches its flag: every one clicked once flips the defaults.
    for (TTwoStateButton* option : page().options) click(option);
    page().cbSetupNameFormat->setCurrentIndex(5);
    EXPECT_EQ(page().cbSetupNameFormat->currentText(), QStringLiteral("Doe, J."));
    click(page().bnSetupSave);

    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(window_->currentPage(), 1);
    EXPECT_TRUE(button("bnOpen")->isEnabled());
    const TSettings s = stored();
    EXPECT_EQ(s.GamePath, game_.string() + "/");
    EXPECT_EQ(s.FormatName, 5);
    EXPECT_EQ(s.RecentFolders, std::vector<std::string>{game_.string() + "/"});
    const TSettings defaults;
    for (const SetupOption& option : setupOptions())
        EXPECT_EQ(s.flag(option.Flag), !defaults.flag(option.Flag)) << option.Name;

    // Entering again shows what is stored; the recent folder is offered.
    open();
    enterSetup();
    EXPECT_EQ(page().edSetupFolderPath->text().toStdString(), lowered + "/");
    EXPECT_EQ(page().cbSetupNameFormat->currentIndex(), 5);
    EXPECT_EQ(page().options[0]->isChecked(), true);
    EXPECT_EQ(page().options[2]->isChecked(), false);
    EXPECT_EQ(page().cbSetupRecentFolders->count(), 1);
}

TEST_F(SetupPageTest, AnInvalidFolderWarnsStaysOnThePageAndStoresNothing) {
    enterSetup();
    type(game_.string());
    click(page().bnSetupSave);
    ASSERT_TRUE(button("bnOpen")->isEnabled());
    const QByteArray before = [this] {
        QFile file(settingsFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();

    enterSetup();
    type((scratch_.path() / "Games").string());  // no CM2E16.EXE there
    click(page().bnSetupSave);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_[0].Title, QStringLiteral("Invalid Folder"));
    EXPECT_EQ(boxes_[0].Text, QStringLiteral("Invalid path specified.\n"
                                             "Specify a correct CM2 path folder with at least one saved game exist."));
    EXPECT_EQ(window_->currentPage(), 2);
    EXPECT_TRUE(page().edSetupFolderPath->text().isEmpty());
    EXPECT_FALSE(button("bnOpen")->isEnabled());
    EXPECT_TRUE(store_->flush());
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(SetupPageTest, CancelStoresNothingAndTheFolderTreeFeedsTheEdit) {
    enterSetup();
    // A folder chosen in the tree is copied into the edit at once.
    QTreeView* tree = page().lbxSetupFolderPath;
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    tree->setCurrentIndex(model->index(QString::fromStdString(game_.string())));
    EXPECT_EQ(page().edSetupFolderPath->text().toStdString(),
              QString::fromStdString(game_.string() + "/").toLower().toStdString());
    page().options[4]->setChecked(false);
    click(page().bnSetupCancel);
    EXPECT_EQ(window_->currentPage(), 1);
    EXPECT_FALSE(button("bnOpen")->isEnabled());
    const TSettings s = stored();
    EXPECT_EQ(s.GamePath, ".");
    EXPECT_TRUE(s.flag(SetupFlag::ConfirmRecruitment));
}

// The tree reads its folders in the background, after the page is shown:
// once read, the game folder is the one selected, its parents open; a
// folder the user chose meanwhile stays chosen.
TEST_F(SetupPageTest, TheFolderTreeEndsOnTheGameFolderOnceReadUnlessAnotherWasChosen) {
    ASSERT_TRUE(writeDemoFolder(scratch_.path() / "Games" / "Other", {1, 120, 12, 3}));
    const QString folder = QString::fromStdString(game_.string());
    const QString other = QString::fromStdString((scratch_.path() / "Games" / "Other").string());
    enterSetup();
    type(game_.string());
    click(page().bnSetupSave);
    ASSERT_TRUE(button("bnOpen")->isEnabled());
    for (const bool chooseAnother : {false, true}) {
        SCOPED_TRACE(chooseAnother);
        open();
        enterSetup();
        QTreeView* tree = page().lbxSetupFolderPath;
        auto* model = static_cast<QFileSystemModel*>(tree->model());
        if (chooseAnother) {
            tree->setCurrentIndex(model->index(other));
            page().waitForFolderTree(std::chrono::seconds(5));
            EXPECT_EQ(model->filePath(tree->currentIndex()), other);
            continue;
        }
        // Without waiting for the tree: the folders read bring it back.
        const bool placed = QTest::qWaitFor(
            [&] {
                return model->filePath(tree->currentIndex()) == folder &&
                       tree->isExpanded(model->index(QFileInfo(folder).path())) &&
                       tree->visualRect(tree->currentIndex()).intersects(tree->viewport()->rect());
            },
            5000);
        EXPECT_TRUE(placed);
    }
}

// A first start without a game folder says why Open Game Files... is
// greyed, and the setup page starts its search at the user's home.
TEST_F(SetupPageTest, AFirstStartSaysToChooseTheFolderAndStartsAtHome) {
    auto* hint = window_->findChild<QLabel*>(QStringLiteral("lbOpenHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(button("bnOpen")->isEnabled());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Choose the game's folder in Setup first."));

    enterSetup();
    const QString home = QDir::homePath();
    EXPECT_EQ(page().edSetupFolderPath->text(), QString::fromStdString(setupEditText(home.toStdString())));
    type(game_.string());
    click(page().bnSetupSave);
    EXPECT_EQ(window_->currentPage(), 1);
    EXPECT_TRUE(button("bnOpen")->isEnabled());
    EXPECT_FALSE(hint->isVisible());
}

// The name-format list shows four rows at a time, with a scroll bar for the
// rest.
TEST_F(SetupPageTest, TheNameFormatListShowsFourRows) {
    enterSetup();
    QComboBox* formats = page().cbSetupNameFormat;
    ASSERT_GT(formats->count(), 4);
    formats->showPopup();
    QAbstractItemView* list = formats->view();
    const int row = list->sizeHintForRow(0);
    EXPECT_GE(list->viewport()->height(), 4 * row);
    EXPECT_LT(list->viewport()->height(), 5 * row);
    formats->hidePopup();
}

// Esc on the open name-format list closes the list only; the page and its
// unsaved choices stay. A second Esc, with no list open, is Cancel.
TEST_F(SetupPageTest, EscOnTheOpenNameFormatListClosesOnlyTheList) {
    enterSetup();
    page().options[4]->setChecked(false);
    page().cbSetupNameFormat->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    // As the window system hands it on, so that the window's shortcuts are
    // tried first, as they are for a real key.
    QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window_->currentPage(), 2);
    EXPECT_FALSE(page().options[4]->isChecked());

    // The window is active again, as the window system makes it once the
    // list is gone.
    window_->activateWindow();
    QTRY_VERIFY(window_->isActiveWindow());
    QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(window_->currentPage(), 1);
}

TEST_F(SetupPageTest, AFileDroppedFromAGameFolderMakesItTheFolderOfThisRunOnly) {
    const auto drop = [this](const fs::path& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        const QPoint at(window_->width() / 2, window_->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    };
    // A folder that is not a game folder: the warning, nothing changes.
    EXPECT_TRUE(drop(scratch_.path()));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Title, QStringLiteral("Invalid Folder"));
    EXPECT_FALSE(button("bnOpen")->isEnabled());
    // A file of the game folder: Open and the slot buttons follow it.
    EXPECT_TRUE(drop(game_ / "GAMESS16.IDX"));
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(button("bnOpen")->isEnabled());
    EXPECT_EQ(window_->gameFolder().GamePath, game_.string() + "/");
    // Once a slot is open, drops are refused.
    ASSERT_TRUE(window_->openSlot(1));
    EXPECT_FALSE(drop(scratch_.path()));
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(stored().GamePath, ".");
}

}  // namespace
}  // namespace velmora
