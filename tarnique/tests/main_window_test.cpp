#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>

#include "common/transaction.hpp"
#include "core/definition.hpp"
#include "gui/hover_button.hpp"
#include "gui/main_window.hpp"
#include "gui/scan_window.hpp"
#include "gui/small_windows.hpp"
#include "gui/value_table_view.hpp"
#include "child_process.hpp"
#include "scan_child.hpp"
#include "recording_services.hpp"
#include "file_dialog_listing.hpp"
#include "fault_injection.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace tarnique {
namespace {

using testing::RecordingServices;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

ConfigBlock blockFrom(const std::string& definition) {
    const auto result = parseDefinition(definition);
    EXPECT_TRUE(result.block) << result.error;
    return result.block.value_or(ConfigBlock());
}

const char* const kFileBlock =
    "title Test editor\n"
    "mode file\n"
    "notes Line one\n"
    "notes Line two\n"
    "entry 0 0-127 Lives\n"
    "entry 2 0-65535 Gold\n"
    "entry 4 float Speed\n"
    "patch 1 0x90\n";

// Records the small windows the main window runs, and lets a test act on
// each while it is shown.
struct ModalRecorder {
    QStringList shown;
    std::function<void(QDialog&)> act;

    void attach(MainWindow& window) {
        window.setModalRunner([this](QDialog& dialog) {
            shown << QString::fromLatin1(dialog.metaObject()->className()).section("::", -1);
            if (act) {
                dialog.show();
                act(dialog);
                dialog.close();
            }
        });
    }
};

void activate(QWidget& window) {
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &event);
}
void deactivate(QWidget& window) {
    QEvent event(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &event);
}

QPoint rowCentre(ValueTableView* table, int row) {
    return table->visualItemRect(table->topLevelItem(row)).center();
}

QStringList column(ValueTableView* table, int c) {
    QStringList texts;
    for (int i = 0; i < table->topLevelItemCount(); ++i) texts << table->topLevelItem(i)->text(c);
    return texts;
}

TEST(TarniqueWindow, TemplateBlockClosesAtOnce) {
    RecordingServices services;
    MainWindow window(ConfigBlock::templateBlock(), services);
    EXPECT_TRUE(window.closesAtOnce());
    EXPECT_EQ(window.table(), nullptr);
    window.show();
    QTest::qWait(20);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.refreshTimer().isActive());
}

// Started from the desktop's menu, the template says what it is and how an
// editor is made from it, instead of ending without a word.
TEST(TarniqueWindow, TheTemplatesNoticeSaysHowToMakeAConfiguredCopy) {
    const auto notice = templateNotice(QStringLiteral("/usr/bin/tarnique"));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Tarnique"));
    EXPECT_EQ(notice->icon(), QMessageBox::Information);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("This copy has no table yet")));
    for (const char* step : {"tarnique-cli pack DEFINITION BLOCKFILE",
                             "tarnique-cli embed BLOCKFILE --program /usr/bin/tarnique --out MYEDITOR",
                             "/usr/bin/tarnique --block BLOCKFILE", "tarnique.md"}) {
        EXPECT_TRUE(notice->informativeText().contains(QLatin1String(step))) << step;
    }
    EXPECT_EQ(notice->standardButtons(), QMessageBox::Ok);
}

TEST(TarniqueWindow, LaysOutTheTableFromTheBlock) {
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Test editor");
    EXPECT_EQ(window.size(), QSize(359, 173));
    EXPECT_EQ(window.banner()->pixmap().size(), QSize(359, 48));
    EXPECT_EQ(window.button(IdOpen)->geometry(), QRect(6, 3, 43, 40));
    EXPECT_EQ(window.button(IdPatch)->geometry(), QRect(343, 29, 15, 16));
    EXPECT_EQ(window.editZone()->maxLength(), 11);

    ValueTableView* table = window.table();
    // A narrow Hold column first; the four columns fill the width the three
    // of the original table did.
    EXPECT_EQ(table->headerItem()->text(HoldColumn), "Hold");
    EXPECT_EQ(table->headerItem()->text(DescriptionColumn), "Description");
    EXPECT_EQ(table->headerItem()->text(ValueColumn), "Value");
    EXPECT_EQ(table->headerItem()->text(RangeColumn), "Range");
    EXPECT_EQ(table->header()->sectionSize(HoldColumn), 30);
    EXPECT_EQ(table->header()->sectionSize(DescriptionColumn), 137);
    // The heading fits its narrow column whole.
    const int margin = table->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table->header());
    EXPECT_LE(table->header()->fontMetrics().horizontalAdvance("Hold") + 2 * margin, 30);
    EXPECT_EQ(table->header()->sectionSize(ValueColumn), 85);
    EXPECT_EQ(table->header()->sectionSize(RangeColumn), 85);
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    activate(window);
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_EQ(column(table, DescriptionColumn), QStringList({"Lives", "Gold", "Speed"}));
    EXPECT_EQ(column(table, ValueColumn), QStringList({"", "", ""}));
    EXPECT_EQ(column(table, RangeColumn), QStringList({"0-127", "0-65535", "0-2147438647"}));
    EXPECT_EQ(table->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(table->palette().color(QPalette::Text), QColor(0, 0, 255));

    EXPECT_TRUE(window.button(IdPatch)->isEnabled());
    MainWindow noPatch(blockFrom("mode file\nentry 0 1 A\n"), services);
    EXPECT_FALSE(noPatch.button(IdPatch)->isEnabled());
}

TEST(TarniqueWindow, HoverAndPressShiftTheBannerInsideAFrame) {
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    int chooserCalls = 0;
    window.setFileChooser([&](QWidget*) {
        ++chooserCalls;
        return QString();
    });
    window.show();
    HoverButton* open = window.button(IdOpen);
    const QImage banner = window.banner()->pixmap().toImage();
    const QImage flat = open->grab().toImage().convertToFormat(banner.format());
    EXPECT_EQ(flat, banner.copy(open->geometry()));

    QTest::mouseMove(open, QPoint(20, 20));
    ASSERT_TRUE(open->hot());
    const QImage hot = open->grab().toImage().convertToFormat(banner.format());
    EXPECT_NE(hot, flat);
    // Inside the frame: the banner one pixel up and left.
    EXPECT_EQ(hot.copy(1, 1, 41, 38), banner.copy(open->geometry().translated(-1, -1)).copy(1, 1, 41, 38));

    QTest::mousePress(open, Qt::LeftButton, {}, QPoint(20, 20));
    const QImage pressed = open->grab().toImage().convertToFormat(banner.format());
    EXPECT_NE(pressed, hot);
    EXPECT_EQ(pressed.copy(1, 1, 41, 38), banner.copy(open->geometry().translated(1, 1)).copy(1, 1, 41, 38));
    // Frame colours swap while pressed.
    EXPECT_EQ(pressed.pixel(0, 0), hot.pixel(42, 39));

    // Dragged off before release: no click, and the flat look again.
    QTest::mouseMove(open, QPoint(200, 20));
    QTest::mouseRelease(open, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_FALSE(open->hot());
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(open->grab().toImage().convertToFormat(banner.format()), flat);

    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(chooserCalls, 1);
}

TEST(TarniqueWindow, OpenDialogShowsItsFilterAndListsEveryFile) {
    TempDir dir;
    writeFile(dir / "SAVE01", {1});
    writeFile(dir / "GAME.SAV", {1});
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    MainWindow::prepareOpenDialog(dialog);
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    dialog.show();
    auto* filter = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->currentText(), "File to edit (*.*)");
    const auto listed = [&] { return testsupport::listedFileNames(dialog); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == QStringList({"GAME.SAV", "SAVE01"}); }, 5000)) << listed().join(",").toStdString();
}

TEST(TarniqueWindow, ChosenFileIsReadOnActivationAndTypingWritesIt) {
    TempDir dir;
    const auto path = dir / "save.bin";
    writeFile(path, {100, 0, 0x10, 0x27, 0x00, 0x00, 0x20, 0x40});
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    window.setFileChooser([&](QWidget*) { return QString::fromStdString(path.string()); });
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(window.target().choice().chosenFilePath, path.string());

    activate(window);
    EXPECT_EQ(column(window.table(), ValueColumn), QStringList({"100", "10000", "2"}));
    EXPECT_TRUE(window.refreshTimer().isActive());
    EXPECT_EQ(window.refreshTimer().interval(), 700);

    // A click fills the box and writes nothing.
    ValueTableView* table = window.table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 1));
    EXPECT_EQ(window.editZone()->text(), "10000");
    EXPECT_EQ(readFile(path)[2], 0x10);

    // Typing: cleaned, cut back to the limit, written at once.
    QLineEdit* edit = window.editZone();
    edit->selectAll();
    QTest::keyClicks(edit, "7a00009");
    // 70000 and 70009 exceed 65535 and are cut back to 7000.
    EXPECT_EQ(edit->text(), "7000");
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_EQ(table->topLevelItem(1)->text(ValueColumn), "7000");
    const auto bytes = readFile(path);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 7000);
}

TEST(TarniqueWindow, AnInterruptedChangeUndoneByARefreshIsSaidInAnInformationBox) {
    TempDir dir;
    const auto path = dir / "save.bin";
    writeFile(path, {100, 0, 0, 0, 0, 0, 0, 0});
    {
        // A write killed after it put 5 at the start of the file.
        datafile::Transaction change(dir.path().string(), "save.bin-journal");
        change.add("save.bin", 0, {}, {5});
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    ModalRecorder modal;
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    modal.act = [&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        texts << box.windowTitle() + "|" + box.text();
        icons << box.icon();
    };
    modal.attach(window);
    window.setFileChooser([&](QWidget*) { return QString::fromStdString(path.string()); });
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    activate(window);
    EXPECT_EQ(column(window.table(), ValueColumn).front(), "100");
    QTest::qWait(0);
    EXPECT_EQ(modal.shown, QStringList({"QMessageBox"}));
    EXPECT_EQ(texts, QStringList({"Test editor|An interrupted change to save.bin was undone: 1 block put back."}));
    EXPECT_EQ(icons, QList<QMessageBox::Icon>({QMessageBox::Information}));
    EXPECT_FALSE(std::filesystem::exists(dir / "save.bin-journal"));
    // Said once.
    activate(window);
    QTest::qWait(0);
    EXPECT_EQ(modal.shown.size(), 1);
}

TEST(TarniqueWindow, ClickOnTheEmptyPartEmptiesTheBoxAndTypingGoesNowhere) {
    TempDir dir;
    const auto path = dir / "save.bin";
    writeFile(path, {100, 0, 0, 0, 0, 0, 0, 0});
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    window.setFileChooser([&](QWidget*) { return QString::fromStdString(path.string()); });
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    activate(window);
    ValueTableView* table = window.table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    EXPECT_EQ(window.editZone()->text(), "100");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(20, table->viewport()->height() - 5));
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_EQ(window.editZone()->text(), "");
    QTest::keyClicks(window.editZone(), "5x");
    EXPECT_EQ(window.editZone()->text(), "5");
    EXPECT_EQ(readFile(path), (testsupport::Bytes{100, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TarniqueWindow, RefreshPausesWhileInactiveOnlyWhenTheBlockSaysSo) {
    RecordingServices services;
    for (const auto& [option, pauses] : {std::pair{"pause", true}, std::pair{"continue", false}}) {
        MainWindow window(blockFrom(std::string(kFileBlock) + "refresh " + option + "\n"), services);
        window.show();
        EXPECT_FALSE(window.refreshTimer().isActive());
        activate(window);
        EXPECT_TRUE(window.refreshTimer().isActive());
        deactivate(window);
        EXPECT_EQ(window.refreshTimer().isActive(), !pauses) << option;
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.refreshTimer().isActive());
    }
}

TEST(TarniqueWindow, InfoTextCannotChangeAndInertModeHasNoTarget) {
    RecordingServices services;
    MainWindow window(blockFrom("title Inert\nnotes Read me\nentry 0 2 A\npatch 5 1\n"), services);
    int chooserCalls = 0;
    window.setFileChooser([&](QWidget*) {
        ++chooserCalls;
        return QString("/nonexistent");
    });
    ModalRecorder modal;
    QString afterTyping;
    modal.act = [&](QDialog& dialog) {
        auto* notes = dynamic_cast<NotesWindow*>(&dialog);
        ASSERT_NE(notes, nullptr);
        QTest::keyClicks(notes->textBox(), "XYZ");
        QTest::keyClick(notes->textBox(), Qt::Key_Backspace);
        notes->textBox()->selectAll();
        QTest::keyClick(notes->textBox(), Qt::Key_Delete);
        afterTyping = notes->textBox()->toPlainText();
    };
    modal.attach(window);
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(window.button(IdPatch), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(modal.shown.isEmpty());
    QTest::mouseClick(window.button(IdInfo), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(modal.shown, QStringList({"NotesWindow"}));
    EXPECT_EQ(afterTyping, "Read me");

    // Inert: the box keeps what is typed.
    window.table()->setCurrentItem(window.table()->topLevelItem(0));
    QTest::keyClicks(window.editZone(), "4x");
    EXPECT_EQ(window.editZone()->text(), "4x");
}

TEST(TarniqueWindow, PatchShowsDoneOnlyWhenEveryByteIsStored) {
    TempDir dir;
    const auto path = dir / "save.bin";
    writeFile(path, testsupport::Bytes(4, 0));
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    ModalRecorder modal;
    modal.attach(window);
    window.setFileChooser([&](QWidget*) { return QString::fromStdString(path.string()); });
    window.show();
    QTest::mouseClick(window.button(IdPatch), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(modal.shown.isEmpty());  // no file chosen yet
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(window.button(IdPatch), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(modal.shown, QStringList({"DoneWindow"}));
    EXPECT_EQ(readFile(path), (testsupport::Bytes{0, 0x90, 0, 0}));

    // A file the patch does not fit is refused whole, a FIFO at once: no DONE.
    const auto shortFile = dir / "short.bin";
    writeFile(shortFile, testsupport::Bytes{5});
    testsupport::makeFifo(dir / "pipe");
    for (const auto& chosen : {shortFile, dir / "pipe"}) {
        window.setFileChooser([&](QWidget*) { return QString::fromStdString(chosen.string()); });
        QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(window.button(IdPatch), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(modal.shown, QStringList({"DoneWindow"}));
    }
    EXPECT_EQ(readFile(shortFile), testsupport::Bytes{5});
}

TEST(TarniqueWindow, TypingAValuePastTheEndOfTheFileLeavesTheFileAndTheCell) {
    TempDir dir;
    const auto path = dir / "save.bin";
    writeFile(path, {100, 0, 0x10});  // Gold at 2 has only its first byte
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    window.setFileChooser([&](QWidget*) { return QString::fromStdString(path.string()); });
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    activate(window);
    EXPECT_EQ(column(window.table(), ValueColumn), QStringList({"100", "16", "0"}));

    ValueTableView* table = window.table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 1));
    window.editZone()->selectAll();
    QTest::keyClicks(window.editZone(), "7000");
    EXPECT_EQ(window.editZone()->text(), "7000");
    EXPECT_EQ(table->topLevelItem(1)->text(ValueColumn), "16");
    EXPECT_EQ(readFile(path), (testsupport::Bytes{100, 0, 0x10}));
}

TEST(TarniqueWindow, ProcessListChoosesByDoubleClickAndIsFreshEachTime) {
    RecordingServices services;
    services.rows = {{7, "init"}, {42, "GAME.EXE"}, {9, "bash"}};
    services.memory = {{0x400000, 77}};
    MainWindow window(blockFrom("mode process\nentry 0x400000 2 Lives\n"), services);
    ModalRecorder modal;
    QStringList listed;
    modal.act = [&](QDialog& dialog) {
        auto* processes = dynamic_cast<ProcessListWindow*>(&dialog);
        ASSERT_NE(processes, nullptr);
        QListWidget* list = processes->list();
        listed.clear();
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        if (list->count() > 1) {
            const QPoint at = list->visualItemRect(list->item(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
    };
    modal.attach(window);
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(modal.shown, QStringList({"ProcessListWindow"}));
    EXPECT_EQ(listed, QStringList({"init", "GAME.EXE", "bash"}));
    EXPECT_EQ(window.target().choice().chosenProcessId, 42u);
    activate(window);
    EXPECT_EQ(window.table()->topLevelItem(0)->text(ValueColumn), "77");

    // Opened again: a fresh list; closing it keeps the earlier choice.
    services.rows = {{5, "other"}};
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(listed, QStringList({"other"}));
    EXPECT_EQ(window.target().choice().chosenProcessId, 42u);
}

TEST(TarniqueWindow, EditsALiveProcessChosenFromTheList) {
    testing::ChildProcess child;
    const std::string a = std::to_string(child.address());
    auto services = systemProcessServices();
    MainWindow window(blockFrom("mode process\nentry " + a + " 0-255 First\npatch " + a + " 0x55\n"), *services);
    ModalRecorder modal;
    modal.act = [&](QDialog& dialog) {
        auto* processes = dynamic_cast<ProcessListWindow*>(&dialog);
        if (processes == nullptr) return;
        const auto& listing = window.target().listing();
        const auto row = std::find_if(listing.begin(), listing.end(),
                                      [&](const auto& r) { return r.processId == child.pid(); });
        ASSERT_NE(row, listing.end());
        QListWidget* list = processes->list();
        QListWidgetItem* item = list->item(static_cast<int>(row - listing.begin()));
        EXPECT_EQ(item->text(), "tarnique_gui_tests");
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    modal.attach(window);
    window.show();
    QTest::mouseClick(window.button(IdOpen), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(window.target().choice().chosenProcessId, child.pid());

    activate(window);
    ValueTableView* table = window.table();
    EXPECT_EQ(table->topLevelItem(0)->text(ValueColumn), "3");  // the child's first byte
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    window.editZone()->selectAll();
    QTest::keyClicks(window.editZone(), "200");
    EXPECT_EQ(child.peek(child.address(), 1), testsupport::Bytes{200});
    QTest::mouseClick(window.button(IdPatch), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(child.peek(child.address(), 1), testsupport::Bytes{0x55});
    EXPECT_EQ(modal.shown, QStringList({"ProcessListWindow", "DoneWindow"}));
    // The next tick of the refresh timer shows the patched byte.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->topLevelItem(0)->text(ValueColumn) == "85"; }, 5000));
}

QPoint holdBoxOf(ValueTableView* table, int row) {
    const QRect r = table->visualItemRect(table->topLevelItem(row));
    return QPoint(table->header()->sectionPosition(HoldColumn) + table->header()->sectionSize(HoldColumn) / 2,
                  r.center().y());
}

// The Hold check box, by a click or by Space on the row: a held row is drawn
// in the highlight colour, kept at its value at every refresh, also while
// the window is inactive and the block pauses the other rows, and held at a
// value typed into it. The game's end lets every row go, said in one box.
TEST(TarniqueWindow, HoldCheckBoxAndSpaceKeepValuesInTheGame) {
    testing::ScanChild child(1);
    child.put(0, 40, 1);
    child.put(8, 60, 1);
    auto services = systemProcessServices();
    const std::string a = std::to_string(child.address());
    MainWindow window(blockFrom("mode process\nrefresh pause\nentry " + a + " 0-255 Lives\nentry " +
                                std::to_string(child.address() + 8) + " 0-255 Ammo\n"),
                      *services);
    ModalRecorder modal;
    QStringList told;
    modal.act = [&](QDialog& dialog) {
        if (auto* box = dynamic_cast<QMessageBox*>(&dialog)) told << box->text();
    };
    modal.attach(window);
    window.chooseProcess(child.pid());
    window.show();
    // The platform's own activation comes first, so that it cannot undo the
    // deactivation below.
    (void)QTest::qWaitForWindowActive(&window, 1000);
    activate(window);
    ValueTableView* table = window.table();
    QTreeWidgetItem* lives = table->topLevelItem(0);
    QTreeWidgetItem* ammo = table->topLevelItem(1);
    EXPECT_EQ(lives->checkState(HoldColumn), Qt::Unchecked);
    EXPECT_EQ(lives->data(HoldColumn, Qt::AccessibleTextRole).toString(), "Hold Lives");

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, holdBoxOf(table, 0));
    ASSERT_EQ(lives->checkState(HoldColumn), Qt::Checked);
    EXPECT_EQ(lives->foreground(DescriptionColumn).color(), table->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(ammo->foreground(DescriptionColumn).style(), Qt::NoBrush);
    EXPECT_TRUE(lives->data(HoldColumn, Qt::AccessibleDescriptionRole).toString().startsWith("Held"));
    // What a screen reader finds: a checked cell named after its row, under
    // the column heading "Hold".
    QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(table)->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->columnDescription(HoldColumn), "Hold");
    for (const auto& [row, name, checked] : {std::tuple{0, "Hold Lives", true}, std::tuple{1, "Hold Ammo", false}}) {
        QAccessibleInterface* cell = cells->cellAt(row, HoldColumn);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), name);
        EXPECT_EQ(cell->role(), QAccessible::TreeItem);
        EXPECT_TRUE(cell->state().checkable) << name;
        EXPECT_EQ(bool(cell->state().checked), checked) << name;
    }

    // The child's byte, read apart from the window.
    const auto lifeByte = [&] {
        const Entry lifeEntry{0, "", static_cast<std::uint32_t>(child.address()), 2};
        return ProcessTarget(*services).readValues(child.pid(), {lifeEntry}).value_or(ValueTexts{""})[0];
    };
    // Behind another program, the paused block still keeps the held row.
    deactivate(window);
    EXPECT_TRUE(window.refreshTimer().isActive());
    child.put(0, 1, 1);
    child.put(8, 61, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lifeByte() == "40"; }, 5000));
    QTest::qWait(800);
    EXPECT_EQ(ammo->text(ValueColumn), "60");  // paused until the window is active again
    activate(window);
    EXPECT_EQ(ammo->text(ValueColumn), "61");

    // Space toggles the current row's check box, whatever its cell.
    table->setCurrentItem(ammo, ValueColumn);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(ammo->checkState(HoldColumn), Qt::Checked);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(ammo->checkState(HoldColumn), Qt::Unchecked);
    EXPECT_EQ(ammo->foreground(DescriptionColumn).style(), Qt::NoBrush);

    // A value typed into the held row is the one held from then on.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
    window.editZone()->selectAll();
    QTest::keyClicks(window.editZone(), "99");
    child.put(0, 5, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lifeByte() == "99"; }, 5000));
    EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();

    child.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lives->checkState(HoldColumn) == Qt::Unchecked; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 2000));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("No longer held:\nLives: process ")) << told[0].toStdString();
    EXPECT_TRUE(lives->toolTip(HoldColumn).contains("has ended"));
}

// A file does not change by itself: checking a row says so and leaves it
// unchecked.
TEST(TarniqueWindow, AFileTargetSaysWhyItHoldsNothing) {
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    ModalRecorder modal;
    QString told;
    modal.act = [&](QDialog& dialog) {
        if (auto* box = dynamic_cast<QMessageBox*>(&dialog)) told = box->text();
    };
    modal.attach(window);
    window.show();
    activate(window);
    ValueTableView* table = window.table();
    table->setCurrentItem(table->topLevelItem(1));
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 2000));
    EXPECT_TRUE(told.startsWith("Gold cannot be held: a value is held only in a running game")) << told.toStdString();
    EXPECT_EQ(table->topLevelItem(1)->checkState(HoldColumn), Qt::Unchecked);
    EXPECT_TRUE(table->topLevelItem(1)->toolTip(HoldColumn).contains("a file does not change by itself"));
}

TEST(TarniqueWindow, AboutFromTheBannerMenuAndF1) {
    RecordingServices services;
    MainWindow window(blockFrom(kFileBlock), services);
    ModalRecorder modal;
    modal.attach(window);
    window.show();
    QWidget* banner = window.banner();
    QTest::mouseClick(banner, Qt::RightButton, {}, QPoint(300, 10));
    QMenu* menu = window.aboutMenu();
    if (!menu->isVisible()) {
        // Platforms that open context menus on release rather than press.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 10), banner->mapToGlobal(QPoint(300, 10)));
        QApplication::sendEvent(banner, &event);
    }
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(window.aboutAction()->text(), "&About Tarnique v1.0");
    EXPECT_EQ(window.aboutAction()->data().toInt(), 16);
    EXPECT_TRUE(menu->actions().front()->isSeparator());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window.aboutAction()).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(modal.shown, QStringList({"AboutWindow"}));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(modal.shown, QStringList({"AboutWindow", "AboutWindow"}));
}

TEST(TarniqueWindow, QuitAndEnterCloseTheWindow) {
    RecordingServices services;
    MainWindow first(blockFrom(kFileBlock), services);
    first.show();
    activate(first);
    QTest::mouseClick(first.button(IdQuit), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(first.refreshTimer().isActive());

    MainWindow second(blockFrom(kFileBlock), services);
    int chooserCalls = 0;
    second.setFileChooser([&](QWidget*) {
        ++chooserCalls;
        return QString();
    });
    second.show();
    // Enter on a focused button presses it; in the edit box it closes the window.
    second.button(IdOpen)->setFocus();
    QTest::keyClick(second.button(IdOpen), Qt::Key_Return);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_TRUE(second.isVisible());
    second.editZone()->setFocus();
    QTest::keyClick(second.editZone(), Qt::Key_Return);
    EXPECT_FALSE(second.isVisible());
}

TEST(TarniqueSmallWindows, InfoTextIsPutBackWhateverItsCharacters) {
    // A lone carriage return and a non-breaking space (8-bit 0xA0) are shown
    // by the text box differently from how the block holds them.
    for (const char* block : {"Lives and gold", "Lives\rgold", "Cost\xA0" "5 gold"}) {
        NotesWindow notes(MainWindow::fromBlockText(block), nullptr);
        notes.show();
        const QString shown = notes.textBox()->toPlainText();
        QTest::keyClicks(notes.textBox(), "XY");
        notes.textBox()->selectAll();
        QTest::keyClick(notes.textBox(), Qt::Key_Delete);
        EXPECT_EQ(notes.textBox()->toPlainText(), shown) << block;
        notes.close();
    }
}

TEST(TarniqueSmallWindows, ALongProcessListSaysHowToFindAGameAndTypingFindsIt) {
    RecordingServices services;
    Target target(TargetMode::ProcessMode, services);
    services.rows = {{1, "systemd"}, {40, "bash"}, {42, "GAME.EXE"}};
    ProcessListWindow processes(target, nullptr);
    processes.show();
    QListWidget* list = processes.list();
    const QRect fullList = list->geometry();
    EXPECT_FALSE(processes.hint()->isVisible());

    for (std::uint32_t id = 100; id < 140; ++id) services.rows.push_back({id, "proc" + std::to_string(id)});
    services.rows.push_back({200, "GAMEHELP.EXE"});
    activate(processes);
    ASSERT_EQ(list->count(), 44);
    QLabel* hint = processes.hint();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "Type a game's first letters to find it");
    EXPECT_LE(QFontMetrics(hint->font()).horizontalAdvance(hint->text()), hint->contentsRect().width());
    EXPECT_EQ(hint->geometry().top(), fullList.top());
    EXPECT_EQ(list->geometry(), fullList.adjusted(0, hint->height(), 0, 0));

    // Typing selects the first name that starts with the letters typed.
    list->setFocus();
    QTest::keyClicks(list, "GA");
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "GAME.EXE");
    QTest::keyClicks(list, "MEH");
    EXPECT_EQ(list->currentItem()->text(), "GAMEHELP.EXE");
}

TEST(TarniqueSmallWindows, SizesPicturesAndClosing) {
    RecordingServices services;
    Target target(TargetMode::ProcessMode, services);
    NotesWindow notes("x", nullptr);
    ProcessListWindow processes(target, nullptr);
    DoneWindow done(nullptr);
    AboutWindow about(nullptr);
    EXPECT_EQ(notes.size(), QSize(273, 142));
    EXPECT_EQ(processes.size(), QSize(173, 171));
    // The DONE notice is exactly its picture, which fills it.
    EXPECT_EQ(done.size(), QSize(76, 24));
    const auto pictures = done.findChildren<QLabel*>();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures.front()->geometry(), done.rect());
    EXPECT_EQ(about.size(), QSize(225, 85));
    for (QDialog* w : std::initializer_list<QDialog*>{&notes, &processes, &done, &about}) {
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        w->show();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }
    for (QDialog* w : std::initializer_list<QDialog*>{&done, &about}) {
        w->show();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }
    about.show();
    QTest::mouseClick(about.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

TEST(TarniqueScanWindow, FindIsOfferedInProcessModeAndOpensTheScanWindow) {
    RecordingServices services;
    MainWindow fileWindow(blockFrom(kFileBlock), services);
    EXPECT_EQ(fileWindow.findAction(), nullptr);

    MainWindow window(blockFrom("mode process\nentry 0 0-255 First\n"), services);
    ModalRecorder modal;
    modal.act = [](QDialog& dialog) {
        auto* scan = dynamic_cast<ScanWindow*>(&dialog);
        ASSERT_NE(scan, nullptr);
        // No process chosen yet: nothing to scan.
        EXPECT_FALSE(scan->firstButton()->isEnabled());
        EXPECT_EQ(scan->statusLabel()->text(), "Choose the game's process with OPEN first.");
    };
    modal.attach(window);
    ASSERT_NE(window.findAction(), nullptr);
    EXPECT_EQ(window.findAction()->text(), QStringLiteral("&Find…"));
    EXPECT_EQ(window.aboutMenu()->actions().front(), window.findAction());
    window.findAction()->trigger();
    EXPECT_EQ(modal.shown, QStringList({"ScanWindow"}));
}

TEST(TarniqueScanWindow, FindsNarrowsRefreshesWritesAndAddsAValueOfALiveProcess) {
    testing::ScanChild child(4);
    child.put(0x40, 4321, 2);
    auto services = systemProcessServices();
    ScanWindow window(*services, child.pid(), true, nullptr);
    window.show();
    window.typeBox()->setCurrentIndex(3);  // 0-65535
    QTest::keyClicks(window.valueBox(), "4321");
    QTest::mouseClick(window.firstButton(), Qt::LeftButton);
    QTreeWidget* list = window.candidateList();
    ASSERT_GE(list->topLevelItemCount(), 1);
    const QString address = QString::fromStdString(hexAddress(child.address() + 0x40));
    // The child's pages lie below the rest of its memory: its place comes first.
    EXPECT_EQ(list->topLevelItem(0)->text(0), address);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "4321");

    child.put(0x40, 4400, 2);
    window.conditionBox()->setCurrentIndex(1);  // changed
    QTest::mouseClick(window.nextButton(), Qt::LeftButton);
    EXPECT_EQ(window.countLabel()->text(), "1 candidate");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "4400");

    // The list follows the process like the value table, pausing while inactive.
    activate(window);
    EXPECT_TRUE(window.refreshTimer().isActive());
    EXPECT_EQ(window.refreshTimer().interval(), 700);
    child.put(0x40, 4500, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->topLevelItem(0)->text(1) == "4500"; }, 5000));
    deactivate(window);
    EXPECT_FALSE(window.refreshTimer().isActive());

    list->topLevelItem(0)->setSelected(true);
    window.valueBox()->setText("65535");
    QTest::mouseClick(window.writeButton(), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "65535");
    window.valueBox()->setText("65536");
    QTest::mouseClick(window.writeButton(), Qt::LeftButton);
    EXPECT_TRUE(window.statusLabel()->text().contains("above the largest number")) << window.statusLabel()->text().toStdString();
    EXPECT_EQ(list->topLevelItem(0)->text(1), "65535");

    TempDir dir;
    const QString definition = QString::fromStdString((dir / "game.def").string());
    window.setDefinitionChooser([&](QWidget*) { return definition; });
    window.descriptionBox()->setText("Gold");
    QTest::mouseClick(window.addButton(), Qt::LeftButton);
    EXPECT_EQ(testsupport::slurp(dir / "game.def"), "mode process\nentry " + address.toStdString() + " 0-65535 Gold\n");
}

}  // namespace
}  // namespace tarnique
