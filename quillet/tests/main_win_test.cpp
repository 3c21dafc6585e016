/*
 * Drives the main window and its file chooser with simulated clicks and keys, then compares the
 * texts shown, the message boxes asked for and the bytes on disk. The fixture shows a new window
 * for each test with its message boxes and drive list replaced, and its helpers follow the user's
 * path: menu, chooser, load, typing, menu again to save. Tests that load a file make a temporary
 * folder current first, because the chooser starts in the current folder. The chooser is also
 * tested alone, with a drive list made for the test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "backup_checks.hpp"
#include "common/file_backups.hpp"
#include "common/transaction.hpp"
#include "fault_injection.hpp"
#include "gui/main_win.hpp"
#include "gui/open_win.hpp"
#include "temp_dir.hpp"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace quillet {
namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Object names of the stat boxes in row order, so the index of a name here is also its row in
// statTexts().
const QStringList kStatNames = {"Strength", "Perception", "Endurance", "Charisma", "Intelligence", "Agility", "Luck"};

// Stat n, counted from 0, goes to offset 7 + 4n: Strength to 7, Luck to 7 + 24 = 31. With seven
// stats `size` must therefore be at least 32. The other bytes keep a repeatable pattern, so
// comparing whole files also shows a write that went astray.
Bytes characterFile(std::initializer_list<std::uint8_t> stats, std::size_t size = 60) {
    Bytes b = testsupport::patternedBytes(size);
    std::size_t offset = 7;
    for (std::uint8_t stat : stats) {
        b[offset] = stat;
        offset += 4;
    }
    return b;
}

// A double click as the window system delivers it: a click, then the
// double-click event.
void doubleClickAt(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
}

QString str(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Makes `folder` the program's current folder for one test.
class CurrentFolder {
public:
    // Declare it after the TempDir it points into: locals are destroyed in reverse order, so the
    // process has left the folder by the time the TempDir goes. The old folder is read in the
    // initializer, before the change in the body.
    explicit CurrentFolder(const std::filesystem::path& folder) : saved_(QDir::currentPath()) {
        QDir::setCurrent(str(folder));
    }
    ~CurrentFolder() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// What the message-box seam was asked to show, with the window's state at
// that moment.
struct Box {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QStringList statTexts;
    QString gcdName;
};

class QuilletWindow : public ::testing::Test {
protected:
    // Both seams are set before a test can trigger them. A real modal box would wait for a click
    // that never comes; this one records the request and returns. The drive list is fixed to the
    // root alone, so the mounts of the machine running the tests don't matter.
    void SetUp() override {
        window.setMessageShower([this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
            // The texts are copied during the call, so a test can tell what was already reset when
            // the box came up from what was reset after it.
            boxes.push_back({icon, caption, text, statTexts(), window.gcdName()->text()});
        });
        window.setDriveLister([] { return QList<OpenWin::Drive>{{"/", "/"}}; });
        window.show();
    }

    QStringList statTexts() const {
        QStringList texts;
        for (std::size_t row = 0; row < kStatCount; ++row) texts << window.statBox(row)->text();
        return texts;
    }

    // Opens the File menu with a click on the menu bar and clicks `item`.
    void clickMenu(QAction* item) {
        QMenuBar* bar = window.menuBar();
        QAction* fileTitle = bar->actions().front();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
        QMenu* menu = fileTitle->menu();
        // A failing ASSERT in a helper returns from the helper, not from the test that called it;
        // the test goes on with its next statement.
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // The click is handled before mouseClick returns, so the work of the action is done by now
        // and callers can check its result at once.
        ASSERT_FALSE(menu->isVisible());
    }

    OpenWin* openChooser() {
        clickMenu(window.openAction());
        OpenWin* chooser = window.openWin();
        // EXPECT and a null check instead of ASSERT, which needs a function returning void.
        EXPECT_NE(chooser, nullptr);
        if (chooser != nullptr) {
            EXPECT_TRUE(chooser->isVisible());
        }
        return chooser;
    }

    static QListWidget* list(OpenWin* chooser, const char* name) { return chooser->findChild<QListWidget*>(name); }
    // The button is found by its object name "Load", not by its caption, which reads "Hack me!".
    static QPushButton* hackMe(OpenWin* chooser) { return chooser->findChild<QPushButton*>("Load"); }

    static QStringList itemTexts(QListWidget* widget) {
        QStringList texts;
        for (int i = 0; i < widget->count(); ++i) texts << widget->item(i)->text();
        return texts;
    }

    // The click goes to the viewport because a list draws its items there and visualItemRect gives
    // viewport coordinates. Exactly one item must match, so a missing or doubled entry fails here.
    static void clickFile(OpenWin* chooser, const QString& name) {
        QListWidget* files = list(chooser, "File1");
        const auto found = files->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(found.front()).center());
    }

    static void doubleClickFolder(OpenWin* chooser, const QString& name) {
        QListWidget* folders = list(chooser, "Dir1");
        for (int i = 0; i < folders->count(); ++i) {
            // Item texts can carry blanks around the name, so they are compared trimmed. The first
            // match from the top is taken, and the parent folders stand above the subfolders: a
            // subfolder named like one of its parents would not be reached.
            if (folders->item(i)->text().trimmed() == name) {
                doubleClickAt(folders->viewport(), folders->visualItemRect(folders->item(i)).center());
                return;
            }
        }
        FAIL() << "no folder " << name.toStdString();
    }

    // Loads `name` of the chooser's folder as the user does.
    void loadThroughChooser(const QString& name) {
        // A chooser still on screen, as after a failed load, is used as it stands. A hidden one,
        // or none yet, goes through the menu, which shows the same chooser again or makes a new
        // one.
        OpenWin* chooser = window.openWin() != nullptr && window.openWin()->isVisible() ? window.openWin() : openChooser();
        ASSERT_NE(chooser, nullptr);
        clickFile(chooser, name);
        // Checked before the click because a disabled button ignores it, and the failure would
        // then surface later as wrong texts.
        ASSERT_TRUE(hackMe(chooser)->isEnabled());
        QTest::mouseClick(hackMe(chooser), Qt::LeftButton);
    }

    // Sends key events instead of calling setText, which bypasses the validator of a line edit.
    // The old text is selected and deleted first, so an empty `text` leaves the box empty.
    void typeInto(const QString& stat, const QString& text) {
        auto* box = window.findChild<QLineEdit*>(stat);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // gtest builds a new fixture object for each test, so both start fresh and box counts begin at
    // zero.
    MainWin window;
    std::vector<Box> boxes;
};

TEST_F(QuilletWindow, StartsWithPlaceholdersAtTheirPlacesAndSaveDisabled) {
    const QString tildes(13, '~');
    EXPECT_EQ(window.windowTitle(), tildes + "Quillet v1.0" + tildes);
    EXPECT_EQ(window.centralWidget()->size(), QSize(521, 247));
    // Equal minimum and maximum sizes mean the window can't be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    const QRect screen = window.screen()->geometry();
    const QRect frame = window.frameGeometry();
    // The whole frame is centred, not just the client area, and halves are rounded down: a frame
    // 521 wide on a screen 1024 wide starts at 503 / 2 = 251.
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);

    struct Control {
        const char* name;
        QString text;
        QRect place;
    };
    // Stat rows are 32 pixels apart: row n has its top at 24 + 32n, from 24 for Strength to 216
    // for Luck, and each label shares its top with its box. FalloutLogo is a label without text;
    // its picture is checked after the loop.
    const std::vector<Control> controls = {
        {"Title", "Quillet v1.0", {152, 0, 233, 25}},      {"FalloutLogo", "", {152, 24, 357, 180}},
        {"Str", "Strength:", {16, 24, 73, 28}},            {"Per", "Perception:", {16, 56, 89, 28}},
        {"Edr", "Endurance:", {16, 88, 89, 28}},           {"Cha", "Charisma:", {16, 120, 89, 28}},
        {"Int", "Intelligence:", {16, 152, 89, 28}},       {"Agi", "Agility:", {16, 184, 49, 28}},
        {"Lck", "Luck:", {16, 216, 41, 28}},               {"Strength", "na", {112, 24, 25, 28}},
        {"Perception", "na", {112, 56, 25, 28}},           {"Endurance", "na", {112, 88, 25, 28}},
        {"Charisma", "na", {112, 120, 25, 28}},            {"Intelligence", "na", {112, 152, 25, 28}},
        {"Agility", "na", {112, 184, 25, 28}},             {"Luck", "na", {112, 216, 25, 28}},
        {"GcdName", "Filename", {152, 216, 357, 28}},
    };
    for (const Control& c : controls) {
        QWidget* widget = window.centralWidget()->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.place) << c.name;
        // The cast gives null for a widget of another class, so each control passes through the
        // one branch that fits it.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.text) << c.name;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(edit->text(), c.text) << c.name;
        }
    }
    EXPECT_TRUE(window.findChild<QLabel*>("Title")->font().italic());
    EXPECT_FALSE(window.findChild<QLabel*>("FalloutLogo")->pixmap().isNull());
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.gcdName()->isEnabled());

    QMenuBar* bar = window.menuBar();
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().front()->text(), "&File");
    QStringList items;
    for (QAction* a : bar->actions().front()->menu()->actions()) {
        // Puts name, text and state into one string so that a single comparison covers the items
        // and their order: the disabled Save item becomes "SaveGCD:&Save (off)", the separator
        // "Line1:-".
        items << a->objectName() + ":" + (a->isSeparator() ? QString("-") : a->text()) + (a->isEnabled() ? "" : " (off)");
    }
    EXPECT_EQ(items, QStringList({"Open:&Open", "SaveGCD:&Save (off)", "Line1:-", "Exit:E&xit"}));
}

TEST_F(QuilletWindow, LoadEditSaveResetsAndTheChooserReopensAsLeft) {
    TempDir dir;
    CurrentFolder current(dir.path());
    const Bytes original = characterFile({120, 6, 7, 8, 9, 10, 4});
    writeFile(dir / "HERO.GCD", original);
    writeFile(dir / "lower.gcd", characterFile({1, 1, 1, 1, 1, 1, 1}));
    // This file and the .BAK below hold valid character bytes, so it is their names alone that
    // keep them out of the list.
    writeFile(dir / "NOTES.TXT", original);
    writeFile(dir / "HERO.GCD.BAK", original);

    OpenWin* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), "Open a Fallout *.GCD file");
    EXPECT_EQ(chooser->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(chooser->size(), QSize(281, 239));
    EXPECT_EQ(chooser->folder(), str(dir.path()));
    EXPECT_EQ(itemTexts(list(chooser, "File1")), QStringList({"HERO.GCD", "lower.gcd"}));
    EXPECT_FALSE(hackMe(chooser)->isEnabled());
    EXPECT_EQ(hackMe(chooser)->text(), "Hack me!");

    loadThroughChooser("HERO.GCD");
    // A load hides the chooser but keeps the object. The reopening further down depends on this:
    // it expects the same pointer, folder and selection.
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(window.openWin(), chooser);
    EXPECT_EQ(window.gcdName()->text(), str(dir / "HERO.GCD"));
    EXPECT_EQ(statTexts(), QStringList({"120", "6", "7", "8", "9", "10", "4"}));
    EXPECT_TRUE(window.saveAction()->isEnabled());

    typeInto("Strength", "10");
    typeInto("Luck", "1");
    clickMenu(window.saveAction());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quillet");
    EXPECT_EQ(boxes[0].text, "Character hacked successfully!");
    EXPECT_EQ(boxes[0].statTexts, QStringList(7, "na"));  // reset as each byte was written
    Bytes expected = original;
    // Strength is at offset 7 and Luck at 31. The rest of the original stays in `expected`, so the
    // comparison also proves that the other stats and the filler survived the save.
    expected[7] = 10;
    expected[31] = 1;
    EXPECT_EQ(readFile(dir / "HERO.GCD"), expected);
    EXPECT_EQ(window.gcdName()->text(), "Filename");
    EXPECT_FALSE(window.saveAction()->isEnabled());
    EXPECT_EQ(statTexts(), QStringList(7, "na"));

    // The chooser comes back as it was left, and an unedited save writes the
    // same bytes back.
    EXPECT_EQ(openChooser(), chooser);
    EXPECT_EQ(chooser->selectedFileName(), "HERO.GCD");
    EXPECT_TRUE(hackMe(chooser)->isEnabled());
    QTest::mouseClick(hackMe(chooser), Qt::LeftButton);
    // The 10 and the 1 come from the saved file: the second load reads it again instead of showing
    // the values of the first.
    EXPECT_EQ(statTexts(), QStringList({"10", "6", "7", "8", "9", "10", "1"}));
    clickMenu(window.saveAction());
    EXPECT_EQ(readFile(dir / "HERO.GCD"), expected);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(QuilletWindow, AnInterruptedSaveIsUndoneWhenTheFileIsLoadedAndSaidInAnInformationBox) {
    TempDir dir;
    CurrentFolder current(dir.path());
    const Bytes original = characterFile({5, 6, 7, 8, 9, 10, 4});
    writeFile(dir / "HERO.GCD", original);
    {
        // A save killed after writing Strength.
        datafile::Transaction change(dir.path().string(), "HERO.GCD-journal");
        // One block: the byte at offset 7 goes from 5 to 99. begin() has to come before write().
        // Nothing completes the change, so when the braces end the Transaction the file holds 99
        // and the journal lies beside it, under the name the load looks for.
        change.add("HERO.GCD", 7, {5}, {99});
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    loadThroughChooser("HERO.GCD");
    // A load that succeeds shows no box of its own, so the notice about the undone change is the
    // only one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].caption, "Quillet");
    EXPECT_EQ(boxes[0].text, "An interrupted change to HERO.GCD was undone: 1 block put back.");
    EXPECT_EQ(statTexts(), QStringList({"5", "6", "7", "8", "9", "10", "4"}));
    EXPECT_EQ(readFile(dir / "HERO.GCD"), original);
    EXPECT_FALSE(std::filesystem::exists(dir / "HERO.GCD-journal"));
}

// The rows of ink (pixels darker than mid grey) of `area` in `image`, as
// first and last row; {-1, -1} when there is none.
std::pair<int, int> inkRows(const QImage& image, const QRect& area) {
    // `first` is set once, at the topmost row with ink, while `second` moves down with each
    // further one. One dark pixel settles a row, hence the break. The area must lie inside the
    // image. Ink on rows 12 to 20 gives {12, 20}, even if rows between them are blank.
    std::pair<int, int> rows{-1, -1};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (rows.first < 0) rows.first = y;
                rows.second = y;
                break;
            }
        }
    }
    return rows;
}

TEST_F(QuilletWindow, ThreeDigitStatsShowWholeLevelWithTheirLabelsAndCanBeTypedBack) {
    TempDir dir;
    CurrentFolder current(dir.path());
    writeFile(dir / "HERO.GCD", characterFile({120, 255, 100, 8, 9, 10, 4}));
    loadThroughChooser("HERO.GCD");
    EXPECT_EQ(statTexts(), QStringList({"120", "255", "100", "8", "9", "10", "4"}));

    // Whole: with the cursor after the last digit the box need not scroll,
    // so the cursor stands the text's full width from where it stands
    // before the first digit. (A box works out its scrolling as it paints.)
    auto cursorX = [](QLineEdit* box, int position) {
        box->setCursorPosition(position);
        box->grab();
        return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    // Rows 0 to 2 are the ones loaded with three digits (120, 255, 100), which cursor position 3
    // below relies on.
    for (std::size_t row = 0; row < 3; ++row) {
        QLineEdit* box = window.statBox(row);
        box->setFocus();
        const int start = cursorX(box, 0);
        // A box too narrow for its text would scroll to keep the cursor in view, and the distance
        // between the two positions would come out smaller than the text's width.
        EXPECT_EQ(cursorX(box, 3) - start, QFontMetrics(box->font()).horizontalAdvance(box->text()))
            << box->text().toStdString();
    }

    // Level: the ink of "Endurance:" (no descenders) and of its "100" are
    // centred on the same row, within a pixel.
    window.setFocus();
    // The focus has just moved from the last box to the window, so no text cursor is drawn that
    // could count as ink. The image has its origin at the central widget's corner, as the
    // geometries of the controls do.
    const QImage client = window.centralWidget()->grab().toImage();
    QWidget* label = window.findChild<QLabel*>("Edr");
    QLineEdit* box = window.statBox(2);
    const auto labelInk = inkRows(client, label->geometry());
    // Three pixels are cut from each side so that the frame of the box isn't taken for ink.
    const auto boxInk = inkRows(client, box->geometry().adjusted(3, 3, -3, -3));
    ASSERT_GE(labelInk.first, 0);
    ASSERT_GE(boxInk.first, 0);
    // First plus last row is twice the centre, which avoids halves: a difference of 2 between the
    // sums is one pixel between the centres. Rows 10..20 and 11..21 give 30 and 32 and still pass.
    EXPECT_LE(std::abs((labelInk.first + labelInk.second) - (boxInk.first + boxInk.second)), 2)
        << "label rows " << labelInk.first << ".." << labelInk.second << ", box rows " << boxInk.first << ".."
        << boxInk.second;

    // Typed back: a third character is taken while the text stays a stat.
    const std::vector<std::pair<QString, QString>> typed = {
        {"120", "120"}, {"255", "255"}, {"256", "25"}, {"1000", "100"}, {"na1", "na"}, {"7x", "7x"}};
    // Each key is judged as it arrives, and a refused one leaves the text before it. Of "256" the
    // 6 is dropped because 256 is above 255, leaving 25; "1000" stops at 100. Two characters are
    // taken even when they form no stat, as "7x" shows, so a save still has to check the text.
    for (const auto& [keys, shown] : typed) {
        typeInto("Strength", keys);
        EXPECT_EQ(window.statBox(0)->text(), shown) << keys.toStdString();
    }
    // This types the value that is already there, so Agility, at offset 7 + 20 = 27, is the one
    // byte that changes. The untouched 255 and 100 must also survive being read from their boxes
    // and written back.
    typeInto("Strength", "120");
    typeInto("Agility", "200");
    clickMenu(window.saveAction());
    Bytes expected = characterFile({120, 255, 100, 8, 9, 200, 4});
    EXPECT_EQ(readFile(dir / "HERO.GCD"), expected);
}

TEST_F(QuilletWindow, ATextThatIsNotAStatNamesItAndWritesNothing) {
    TempDir dir;
    CurrentFolder current(dir.path());
    const Bytes original = characterFile({5, 6, 7, 8, 9, 10, 4});
    writeFile(dir / "HERO.GCD", original);
    loadThroughChooser("HERO.GCD");

    const std::vector<std::pair<QString, QString>> edits = {{"Agility", "x"}, {"Strength", ""}, {"Luck", "+1"},
                                                            {"Charisma", "1."}};
    // None of these texts is longer than two characters, so the boxes accept them while typing and
    // the refusal has to come from the save. They cover a letter, an empty box, a sign and a
    // decimal point.
    for (const auto& [stat, text] : edits) {
        // Each pass counts its own box, so the one from the pass before has to go first.
        boxes.clear();
        const QStringList before = statTexts();
        const int row = static_cast<int>(kStatNames.indexOf(stat));
        typeInto(stat, text);
        QStringList shown = before;
        shown[row] = text;
        EXPECT_EQ(statTexts(), shown);

        clickMenu(window.saveAction());
        ASSERT_EQ(boxes.size(), 1u) << stat.toStdString();
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        // For the first case the box begins: Agility: "x" is not a stat value.
        EXPECT_TRUE(boxes[0].text.startsWith(stat + ": \"" + text + "\" is not a stat value")) << boxes[0].text.toStdString();
        EXPECT_EQ(readFile(dir / "HERO.GCD"), original);
        // The rejected text stays in its box, and Save and the file name stay as they were, so the
        // user can correct the entry and save again without reloading.
        EXPECT_EQ(statTexts(), shown);
        EXPECT_TRUE(window.saveAction()->isEnabled());
        EXPECT_EQ(window.gcdName()->text(), str(dir / "HERO.GCD"));
        // Puts the good value back. Otherwise two boxes would be wrong in the next pass, and the
        // message could name the earlier one.
        typeInto(stat, before[row]);
    }
}

TEST_F(QuilletWindow, FilesThatCannotBeLoadedOrSavedChangeNothing) {
    TempDir dir;
    CurrentFolder current(dir.path());
    // One byte too short: Luck is at offset 31, so a file needs at least 32 bytes.
    writeFile(dir / "SHORT.GCD", testsupport::patternedBytes(31));
    writeFile(dir / "HERO.GCD", characterFile({5, 6, 7, 8, 9, 10, 4}));

    loadThroughChooser("SHORT.GCD");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("holds only 31 bytes")) << boxes[0].text.toStdString();
    EXPECT_TRUE(window.openWin()->isVisible());  // another file can be picked
    EXPECT_EQ(window.gcdName()->text(), "Filename");
    EXPECT_EQ(statTexts(), QStringList(7, "na"));
    EXPECT_FALSE(window.saveAction()->isEnabled());
    EXPECT_EQ(readFile(dir / "SHORT.GCD"), testsupport::patternedBytes(31));

    // The failed load left the chooser open, so this picks the second file in it without going
    // through the menu.
    loadThroughChooser("HERO.GCD");
    ASSERT_FALSE(window.openWin()->isVisible());
    typeInto("Endurance", "99");
    // The file is replaced by a folder before the save.
    std::filesystem::remove(dir / "HERO.GCD");
    // The save opens the path anew and meets whatever stands there now. A folder can't be opened
    // as a file, so the save fails and the edited 99 must still be in its box.
    std::filesystem::create_directory(dir / "HERO.GCD");
    clickMenu(window.saveAction());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.startsWith("Cannot open the character file\n" + str(dir / "HERO.GCD")))
        << boxes[1].text.toStdString();
    EXPECT_EQ(statTexts(), QStringList({"5", "6", "99", "8", "9", "10", "4"}));
    EXPECT_TRUE(window.saveAction()->isEnabled());
    EXPECT_EQ(window.gcdName()->text(), str(dir / "HERO.GCD"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "HERO.GCD"));

    // A FIFO in its place is refused at once, never waited on.
    std::filesystem::remove(dir / "HERO.GCD");
    // Opening a FIFO normally blocks until another process opens the other end, and here nobody
    // does: a save that simply opened the path could hang the test.
    testsupport::makeFifo(dir / "HERO.GCD");
    clickMenu(window.saveAction());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[2].text.contains("(it is a FIFO (named pipe), not a regular file)")) << boxes[2].text.toStdString();
    EXPECT_EQ(statTexts(), QStringList({"5", "6", "99", "8", "9", "10", "4"}));
}

// Backups beside the folder of the file, as the program hands them to the
// window.
datafile::BackupPolicy backupsIn(const std::filesystem::path& root) {
    // Builds a new policy at each call. The tests pass the same root for the window and for the
    // later lookup, so both refer to the same backups.
    return datafile::programBackups(datafile::BackupWhen::OncePerRun, root, "quillet");
}

TEST_F(QuilletWindow, TheFirstSaveToAFileInARunBacksItUp) {
    TempDir dir;
    TempDir store;
    CurrentFolder current(dir.path());
    const Bytes original = characterFile({5, 6, 7, 8, 9, 10, 4});
    writeFile(dir / "HERO.GCD", original);
    // The backups go to a second temporary folder, so they don't mix with the files the chooser
    // lists.
    window.setBackups(backupsIn(store / "backups"));

    loadThroughChooser("HERO.GCD");
    typeInto("Strength", "10");
    clickMenu(window.saveAction());
    loadThroughChooser("HERO.GCD");
    typeInto("Luck", "1");
    clickMenu(window.saveAction());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Character hacked successfully!");
    Bytes expected = original;
    expected[7] = 10;
    expected[31] = 1;
    EXPECT_EQ(readFile(dir / "HERO.GCD"), expected);

    const auto held = testsupport::heldBackups(backupsIn(store / "backups"), dir / "HERO.GCD");
    // Two saves but one backup, since the policy is once per run. It holds the bytes from before
    // the first save and is labelled with that change, Strength=10; the later Luck=1 leaves no
    // trace in it.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].change, "quillet HERO.GCD Strength=10");
    EXPECT_EQ(held[0].bytes, original);
}

TEST_F(QuilletWindow, ASaveWhoseBackupCannotBeMadeWritesNothingAndKeepsTheTexts) {
    TempDir dir;
    TempDir store;
    CurrentFolder current(dir.path());
    const Bytes original = characterFile({5, 6, 7, 8, 9, 10, 4});
    writeFile(dir / "HERO.GCD", original);
    writeFile(store / "backups", Bytes{1});  // a file where the folder would be made
    window.setBackups(backupsIn(store / "backups"));

    loadThroughChooser("HERO.GCD");
    typeInto("Strength", "10");
    clickMenu(window.saveAction());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    // The reason in the brackets isn't compared, just the wording before it and the end of the
    // message.
    EXPECT_TRUE(boxes[0].text.contains("failed: no backup of it could be made first (")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith("The file was left as it was.")) << boxes[0].text.toStdString();
    // The backup comes before the first write to the file, so its failure leaves nothing to put
    // back.
    EXPECT_EQ(readFile(dir / "HERO.GCD"), original);
    EXPECT_EQ(statTexts(), QStringList({"10", "6", "7", "8", "9", "10", "4"}));
    EXPECT_TRUE(window.saveAction()->isEnabled());
}

TEST_F(QuilletWindow, ClosingTheChooserChangesNothingAndTheNextOpenStartsAfresh) {
    TempDir dir;
    CurrentFolder current(dir.path());
    std::filesystem::create_directory(dir / "saves");
    writeFile(dir / "saves" / "HERO.GCD", characterFile({5, 6, 7, 8, 9, 10, 4}));

    OpenWin* chooser = openChooser();
    doubleClickFolder(chooser, "saves");
    loadThroughChooser("HERO.GCD");
    const QStringList loaded = statTexts();

    chooser = openChooser();
    // After a load the chooser was merely hidden, so it comes back in the folder it was left in,
    // not in the current one.
    EXPECT_EQ(chooser->folder(), str(dir / "saves"));
    chooser->close();  // the close box
    // The closed chooser is deleted through a posted event, and no event loop runs here to deliver
    // it. After this line `chooser` points to a deleted object until it is assigned again below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.openWin(), nullptr);
    EXPECT_EQ(statTexts(), loaded);
    EXPECT_EQ(window.gcdName()->text(), str(dir / "saves" / "HERO.GCD"));
    EXPECT_TRUE(window.saveAction()->isEnabled());
    EXPECT_TRUE(boxes.empty());

    chooser = openChooser();
    // This is a new chooser, so it starts in the current folder again and has no file selected,
    // unlike one that was hidden by a load.
    EXPECT_EQ(chooser->folder(), str(dir.path()));
    EXPECT_TRUE(list(chooser, "File1")->selectedItems().isEmpty());
}

TEST_F(QuilletWindow, ExitClosesEveryWindow) {
    TempDir dir;
    CurrentFolder current(dir.path());
    writeFile(dir / "HERO.GCD", characterFile({5, 6, 7, 8, 9, 10, 4}));
    loadThroughChooser("HERO.GCD");
    // A QPointer turns null when its object is deleted. The load has left the chooser hidden but
    // alive, so this shows that Exit destroys it too and doesn't just close the visible window.
    QPointer<OpenWin> chooser = window.openWin();
    clickMenu(window.exitAction());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(chooser.isNull());
}

TEST(QuilletChooser, FolderAndDriveChangesListAnewAndDisableHackMe) {
    TempDir dir;
    std::filesystem::create_directory(dir / "saves");
    std::filesystem::create_directory(dir / "Music");
    writeFile(dir / "A.GCD", characterFile({1, 2, 3, 4, 5, 6, 7}));
    writeFile(dir / "saves" / "x.gcd", characterFile({1, 2, 3, 4, 5, 6, 7}));

    const QString root = str(dir.path());
    std::vector<QString> messages;
    // The start folder ends in "/." to show that the path is tidied: folder() gives it back
    // without the dot. Each drive is a label and a root path; the third root doesn't exist and
    // stands for a drive that isn't ready.
    OpenWin chooser(nullptr, root + "/.", {{"/", "/"}, {root + " [GAMES]", root}, {"/no/such/volume", "/no/such/volume"}},
                    [&messages](QMessageBox::Icon, const QString&, const QString& text) { messages.push_back(text); });
    chooser.show();
    auto* drives = chooser.findChild<QComboBox*>("Drive1");
    auto* folders = chooser.findChild<QListWidget*>("Dir1");
    auto* files = chooser.findChild<QListWidget*>("File1");
    auto* hack = chooser.findChild<QPushButton*>("Load");

    EXPECT_EQ(chooser.folder(), root);
    // Both "/" and the temporary folder contain the start folder. The closer one, at index 1, is
    // chosen.
    EXPECT_EQ(drives->currentIndex(), 1);
    // The folders from the root down to this one, then its subfolders.
    const QStringList shown = [&] {
        QStringList t;
        for (int i = 0; i < folders->count(); ++i) t << folders->item(i)->text().trimmed();
        return t;
    }();
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.front(), "/");
    // The end of the list is the open folder itself followed by its two subfolders. How many
    // parents stand before it depends on where the temporary folder lies.
    EXPECT_EQ(shown.mid(shown.size() - 3), QStringList({QString::fromStdString(dir.path().filename().string()), "Music", "saves"}));

    // What must hold after `act`. `messages` is the total since the start of the test, not the
    // number this step adds.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString folder;
        int drive;
        std::size_t messages;
    };
    // Selects a file so that the button is enabled before a step; finding it disabled afterwards
    // is then the effect of that step.
    auto selectFirstFile = [&] {
        ASSERT_GT(files->count(), 0);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
        ASSERT_TRUE(hack->isEnabled());
    };
    auto doubleClick = [&](const QString& name) {
        for (int i = 0; i < folders->count(); ++i) {
            if (folders->item(i)->text().trimmed() == name) {
                doubleClickAt(folders->viewport(), folders->visualItemRect(folders->item(i)).center());
                return;
            }
        }
        FAIL() << name.toStdString();
    };
    auto keyOnDrives = [&](Qt::Key key) {
        drives->setFocus();
        QTest::keyClick(drives, key);
    };
    // The steps build on each other and can't be reordered. The drive index goes 1, 0, 1, then
    // tries 2 and falls back to 1. The third step returns to "saves" and not to the drive's root,
    // because the chooser remembers a folder for each drive.
    const std::vector<Step> steps = {
        {"folder double-clicked", [&] { doubleClick("saves"); }, root + "/saves", 1, 0},
        {"drive changed to the root", [&] { keyOnDrives(Qt::Key_Up); }, "/", 0, 0},
        {"back to the drive's current folder", [&] { keyOnDrives(Qt::Key_Down); }, root + "/saves", 1, 0},
        {"a drive that is not ready", [&] { keyOnDrives(Qt::Key_Down); }, root + "/saves", 1, 1},
    };
    for (const Step& step : steps) {
        // The root folder of the machine can't be counted on to hold a character file, so nothing
        // is selected before the step that leaves it.
        if (chooser.folder() != "/") selectFirstFile();
        step.act();
        EXPECT_EQ(chooser.folder(), step.folder) << step.what;
        EXPECT_EQ(drives->currentIndex(), step.drive) << step.what;
        EXPECT_EQ(messages.size(), step.messages) << step.what;
        // The refused drive changes nothing, so the selection made before that step may stay and
        // the button isn't expected to be disabled.
        if (step.messages == 0) {
            EXPECT_FALSE(hack->isEnabled()) << step.what;
        }
    }
    EXPECT_EQ(messages.back(), "The drive /no/such/volume is not ready.");
    // The list still shows the file in "saves": the failed drive change didn't clear it.
    EXPECT_EQ(files->count(), 1);
    EXPECT_EQ(files->item(0)->text(), "x.gcd");
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Runs on the real mounts of the machine, so it checks rules that hold for whatever list comes
// back instead of exact entries.
TEST(QuilletChooser, DrivesAreTheRootThenEachMountedFolderOnce) {
    const QList<OpenWin::Drive> drives = OpenWin::mountedDrives();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.front().rootPath, "/");
    QStringList roots;
    for (const OpenWin::Drive& drive : drives) {
        EXPECT_TRUE(QFileInfo(drive.rootPath).isDir()) << drive.rootPath.toStdString();
        EXPECT_TRUE(drive.label.startsWith(drive.rootPath));
        // Compared with the roots seen so far, before this one is added; a folder listed twice
        // fails at its second entry.
        EXPECT_FALSE(roots.contains(drive.rootPath)) << drive.rootPath.toStdString();
        roots << drive.rootPath;
    }
}

}  // namespace
}  // namespace quillet
