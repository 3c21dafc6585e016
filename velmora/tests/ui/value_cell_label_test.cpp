#include "ui/value_cell_label.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <optional>
#include <string>
#include <vector>

#include "../block_diff.hpp"
#include "../controls/control_fixture.hpp"
#include "../slot_fixture.hpp"
#include "controls/ext_label.hpp"
#include "ui/cell_popup_menu.hpp"

namespace velmora {
namespace {

using testing::ShownWindow;
using testing_blocks::changedOffsets;

constexpr std::size_t kAggression = 214;
const FieldInfo kWagesField = at(PlayerField::Contract, *findField(contractFields(), "Wages"));
const std::size_t kWages = kWagesField.Offset;

// Cursors the tests can tell apart, by number.
QCursor testCursor(int number) {
    switch (number) {
    case 10:
        return QCursor(Qt::PointingHandCursor);
    case 11:
        return QCursor(Qt::CrossCursor);
    case 12:
        return QCursor(Qt::ForbiddenCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

// A page of value cells over a one-player slot: born 12 May 1972, Aggression
// 19, wages 1,500, asking price 95,000; the game date is 3 August 1997, so
// birth years run 1950..1980.
class CellPage : public ::testing::Test, public testing_slot::SlotFixture {
public:
    ShownWindow window;
    TCellPopupMenu* menu = nullptr;
    TExtLabel* birthdateCaption = nullptr;
    TValueCellLabel* day = nullptr;
    TValueCellLabel* month = nullptr;
    TValueCellLabel* year = nullptr;
    TValueCellLabel* skill = nullptr;  // 38 pixels wide
    TValueCellLabel* wages = nullptr;
    TValueCellLabel* price = nullptr;

    PlayerData shown{};  // the player as the page showed it
    std::vector<EntryRequest> asked;
    std::optional<std::string> answer;  // none: the box is cancelled
    int marks = 0;

    void SetUp() override {
        TPlayerRecord p = testing_slot::player("Ann", "Example");
        set(p.Data, PlayerField::BirthDay, 12);
        set(p.Data, PlayerField::BirthMonth, 5);
        set(p.Data, PlayerField::BirthYear, 72);
        set(p.Data, PlayerField::Wages, 1500);
        set(p.Data, PlayerField::ExpiryDay, 30);
        set(p.Data, PlayerField::ExpiryMonth, 6);
        set(p.Data, PlayerField::ExpiryYear, 100);
        set(p.Data, PlayerField::TransferStatus, 1);
        set(p.Data, PlayerField::AskingPrice, 95000);
        p.Data[kAggression] = 19;
        TGameDate date;
        date.Day = 3;
        date.Month = 8;
        date.Year = 97;
        ASSERT_NO_FATAL_FAILURE(writeSlot({p}, {testing_slot::team("Example Town", "Town")}, date));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(session->loadPlayer(1));

        menu = new TCellPopupMenu(window.get());
        birthdateCaption = new TExtLabel(window.get());
        birthdateCaption->setCaption("Birthdate");
        birthdateCaption->setGeometry(10, 0, 100, 18);
        const DateFields birth = birthDateFields();
        day = addCell(dayCell(birth, kMask78), QRect(10, 20, 40, 22));
        month = addCell(monthCell(birth), QRect(55, 20, 90, 22));
        year = addCell(yearCell(birth, birthYearRange(session->gameDay()), kMask78), QRect(150, 20, 50, 22));
        skill = addCell(integerCell(CellRecord::Player, editableField("Aggression", FieldAt<std::uint8_t>{kAggression}, 0, 20),
                                    kMask74, TextRule::Clamped),
                        QRect(205, 20, 38, 22));
        wages = addCell(integerCell(CellRecord::Player, kWagesField, kMask79, TextRule::Pounds), QRect(250, 20, 90, 22));
        price = addCell(askingPriceCell(), QRect(10, 50, 90, 22));
        day->setCaptionLabel(birthdateCaption);
        shown = session->CurrentPlayer.Data;
        window.show();
    }

    TValueCellLabel* addCell(const ValueCell& cell, const QRect& geometry) {
        auto* label = new TValueCellLabel(*session, cell, window.get());
        label->setGeometry(geometry);
        label->setPopupMenu(menu);
        label->setCursorProvider(testCursor);
        label->setEntryBox([this](const EntryRequest& request) {
            asked.push_back(request);
            return answer.value_or(request.DefaultText);
        });
        QObject::connect(label, &TValueCellLabel::changeMarked, [this] { ++marks; });
        label->showValue();
        return label;
    }

    // Shows the player as read again: nothing changed, nothing marked.
    void showAfresh() {
        ASSERT_TRUE(session->loadPlayer(1));
        for (TValueCellLabel* cell : {day, month, year, skill, wages, price}) cell->showValue();
        shown = session->CurrentPlayer.Data;
        marks = 0;
        asked.clear();
    }

    // The bytes of the player that differ from the player as shown.
    [[nodiscard]] std::vector<std::size_t> changedBytes() const {
        return changedOffsets(session->CurrentPlayer.Data, shown);
    }

    static QPoint at(TValueCellLabel* cell, int x) { return QPoint(x, cell->height() / 2); }
    static int left(TValueCellLabel*) { return 2; }
    static int right(TValueCellLabel* cell) { return cell->width() - 3; }

    // A right click as the window system delivers it, so that the context
    // menu request follows the press.
    void rightClick(TValueCellLabel* cell, int x) {
        QTest::mouseClick(window.get()->windowHandle(), Qt::RightButton, {}, cell->mapTo(window.get(), at(cell, x)));
    }

    void closeMenu() {
        menu->hide();
        QApplication::processEvents();
    }
};

TEST_F(CellPage, PressesStepByTheHalfAndTheModifiersTheMaskAllows) {
    struct Case {
        const char* what;
        TValueCellLabel* CellPage::*cell;
        int x;  // -1: the left edge, -2: the right edge
        Qt::KeyboardModifiers keys;
        std::int64_t value;
        const char* caption;
        std::vector<std::size_t> bytes;  // the bytes that differ from the record as read
    };
    const std::size_t dayByte = 20, monthByte = 21, yearByte = 22;
    const Case cases[] = {
        {"day, left half", &CellPage::day, -1, {}, 11, "11", {dayByte}},
        {"day, Ctrl on the right half (mask 78)", &CellPage::day, -2, Qt::ControlModifier, 22, "22", {dayByte}},
        {"day, Shift is no multiplier in mask 78", &CellPage::day, -2, Qt::ShiftModifier, 13, "13", {dayByte}},
        {"month, left half, by name", &CellPage::month, -1, {}, 4, "April", {monthByte}},
        {"month, no Ctrl multiplier in mask 10", &CellPage::month, -2, Qt::ControlModifier, 6, "June", {monthByte}},
        {"year, Ctrl saturates at the last birth year", &CellPage::year, -2, Qt::ControlModifier, 1980, "1980",
         {yearByte}},
        {"38-pixel cell: x = 18 lowers", &CellPage::skill, 18, {}, 18, "18", {kAggression}},
        {"38-pixel cell: x = 19 raises", &CellPage::skill, 19, {}, 20, "20", {kAggression}},
        {"skill, Ctrl: no multiplier in mask 74", &CellPage::skill, -2, Qt::ControlModifier, 20, "20", {kAggression}},
        {"wages, Shift: 100 (mask 79)", &CellPage::wages, -2, Qt::ShiftModifier, 1600, "\u00a3 1,600",
         {kWages, kWages + 1}},
        {"wages, Ctrl+Shift: 1000", &CellPage::wages, -1, Qt::ControlModifier | Qt::ShiftModifier, 500, "\u00a3 500",
         {kWages, kWages + 1}},
        {"asking price steps by its band", &CellPage::price, -2, {}, 100000, "\u00a3 100k", {110, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showAfresh();
        TValueCellLabel* cell = this->*c.cell;
        QSignalSpy moved(cell, &TValueCellLabel::valueChanged);
        const int x = c.x == -1 ? left(cell) : c.x == -2 ? right(cell) : c.x;
        QTest::mouseClick(cell, Qt::LeftButton, c.keys, at(cell, x));
        EXPECT_EQ(cellValue(*session, cell->cell()), c.value);
        EXPECT_EQ(cell->caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(changedBytes(), c.bytes);
        EXPECT_TRUE(session->PlayerChanged);
        EXPECT_EQ(marks, 1);
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved[0][1].toString(), QString::fromUtf8(c.caption));
    }

    // A step at the bound changes nothing but still marks the record; the
    // second press of a plain double click steps again.
    showAfresh();
    QSignalSpy moved(skill, &TValueCellLabel::valueChanged);
    QTest::mouseClick(skill, Qt::LeftButton, {}, at(skill, right(skill)));
    QTest::mouseClick(skill, Qt::LeftButton, {}, at(skill, right(skill)));
    EXPECT_EQ(skill->caption(), "20");
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(moved.count(), 1);
    QTest::mouseDClick(skill, Qt::LeftButton, {}, at(skill, left(skill)));
    QTest::mouseRelease(skill, Qt::LeftButton, {}, at(skill, left(skill)));
    EXPECT_EQ(skill->caption(), "19");
}

TEST_F(CellPage, RightPressOnlyPreparesTheMenuWhoseItemsActOnTheLastCellRightClicked) {
    rightClick(skill, right(skill));
    EXPECT_EQ(skill->caption(), "19");
    EXPECT_TRUE(changedBytes().empty());
    EXPECT_FALSE(session->PlayerChanged);
    EXPECT_EQ(marks, 0);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->enabledItems(), (PopupItems{true, true, true, true}));
    EXPECT_FALSE(menu->item(MenuItem::Help)->isEnabled());
    QStringList names;
    for (QAction* action : menu->actions()) names << action->objectName() + "=" + action->text();
    EXPECT_EQ(names.join(' '), "miIncrement=Increment miDecrement=Decrement N1= miEdit=Edit... miReset=Restore N2= "
                               "miHelp=Help");
    closeMenu();

    // The month (mask 10) has no typed entry; its menu says so.
    rightClick(month, left(month));
    EXPECT_EQ(menu->enabledItems(), (PopupItems{true, true, false, true}));
    EXPECT_EQ(menu->popupTarget().Control, month);
    closeMenu();
    menu->item(MenuItem::Increment)->trigger();
    EXPECT_EQ(month->caption(), "June");
    EXPECT_EQ(skill->caption(), "19");
    EXPECT_TRUE(session->PlayerChanged);
    EXPECT_EQ(marks, 1);
    menu->item(MenuItem::Decrement)->trigger();
    menu->item(MenuItem::Decrement)->trigger();
    EXPECT_EQ(month->caption(), "April");
    menu->item(MenuItem::Restore)->trigger();
    EXPECT_EQ(month->caption(), "May");

    // Edit... and Restore on the day.
    rightClick(day, left(day));
    closeMenu();
    answer = "20";
    menu->item(MenuItem::Edit)->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Input");
    EXPECT_EQ(asked[0].Prompt, "Enter a value between 1 to 31:");
    EXPECT_EQ(asked[0].DefaultText, "12");
    EXPECT_EQ(day->caption(), "20");
    menu->item(MenuItem::Restore)->trigger();
    EXPECT_EQ(day->caption(), "12");
    EXPECT_TRUE(changedBytes().empty());

    // The menu key prepares the menu as a right press would.
    year->setFocus();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), year->mapToGlobal(QPoint()));
    QApplication::sendEvent(year, &request);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->popupTarget().Control, year);
    closeMenu();
    EXPECT_EQ(year->caption(), "1972");
}

TEST_F(CellPage, CellIsNoLongerHotOnceItsMenuClosesWithThePointerElsewhere) {
    rightClick(month, left(month));
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(month->hotLook());
    QCursor::setPos(window.get()->mapToGlobal(QPoint(380, 280)));
    closeMenu();
    QApplication::processEvents();
    EXPECT_FALSE(month->hotLook());
}

TEST_F(CellPage, TypedEntryAsksThroughTheBoxAndKeepsTheValueOnABadAnswer) {
    struct Case {
        std::optional<std::string> answer;
        const char* caption;
    };
    const Case cases[] = {{"7", "7"}, {"abc", "19"}, {"21", "19"}, {" 20 ", "20"}, {std::nullopt, "19"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancelled)"));
        showAfresh();
        answer = c.answer;
        // Alt+double click: the first press is Alt alone, which changes nothing.
        QTest::mouseClick(skill, Qt::LeftButton, Qt::AltModifier, at(skill, left(skill)));
        QTest::mouseDClick(skill, Qt::LeftButton, Qt::AltModifier, at(skill, left(skill)));
        QTest::mouseRelease(skill, Qt::LeftButton, Qt::AltModifier, at(skill, left(skill)));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Prompt, "Enter a value between 0 to 20:");
        EXPECT_EQ(skill->caption(), c.caption);
        EXPECT_TRUE(session->PlayerChanged);
    }

    // The prompt writes the range with thousands separators.
    showAfresh();
    answer = "60000";
    QTest::mouseDClick(wages, Qt::LeftButton, Qt::AltModifier, at(wages, left(wages)));
    QTest::mouseRelease(wages, Qt::LeftButton, Qt::AltModifier, at(wages, left(wages)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Prompt, "Enter a value between 1 to 60,000:");
    EXPECT_EQ(wages->caption(), QString::fromUtf8("\u00a3 60,000"));

    // A cell without typed entry asks nothing.
    showAfresh();
    QTest::mouseDClick(month, Qt::LeftButton, Qt::AltModifier, at(month, left(month)));
    QTest::mouseRelease(month, Qt::LeftButton, Qt::AltModifier, at(month, left(month)));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(month->caption(), "May");
}

TEST_F(CellPage, FocusedCellAnswersKeysAndTheWheelByTheSameRule) {
    struct Case {
        const char* what;
        TValueCellLabel* CellPage::*cell;
        int key;  // 0: one wheel event of `wheel`
        Qt::KeyboardModifiers keys;
        int wheel;
        const char* caption;
        int marks;  // presses that marked the record
    };
    const Case cases[] = {
        {"Up", &CellPage::wages, Qt::Key_Up, {}, 0, "\u00a3 1,501", 1},
        {"Down", &CellPage::wages, Qt::Key_Down, {}, 0, "\u00a3 1,499", 1},
        {"Ctrl+Up", &CellPage::wages, Qt::Key_Up, Qt::ControlModifier, 0, "\u00a3 1,510", 1},
        {"Shift+Up", &CellPage::wages, Qt::Key_Up, Qt::ShiftModifier, 0, "\u00a3 1,600", 1},
        {"Ctrl+Shift+Down", &CellPage::wages, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, 0, "\u00a3 500",
         1},
        {"+ typed with Shift steps by 1", &CellPage::wages, Qt::Key_Plus, Qt::ShiftModifier, 0, "\u00a3 1,501", 1},
        {"keypad Shift and + steps by 100", &CellPage::wages, Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier, 0,
         "\u00a3 1,600", 1},
        {"-", &CellPage::wages, Qt::Key_Minus, {}, 0, "\u00a3 1,499", 1},
        {"Ctrl+Up on mask 74 steps by 1", &CellPage::skill, Qt::Key_Up, Qt::ControlModifier, 0, "20", 1},
        {"Ctrl+Z on an unchanged cell still marks", &CellPage::year, Qt::Key_Z, Qt::ControlModifier, 0, "1972", 1},
        {"Z alone is no cell key", &CellPage::year, Qt::Key_Z, {}, 0, "1972", 0},
        {"Enter on a cell without typed entry", &CellPage::month, Qt::Key_Return, {}, 0, "May", 0},
        {"a wheel notch away from the user", &CellPage::day, 0, {}, 120, "13", 1},
        {"a notch towards the user with Ctrl", &CellPage::day, 0, Qt::ControlModifier, -120, "2", 1},
        {"two notches in one event", &CellPage::month, 0, {}, 240, "July", 2},
        {"half a notch does nothing yet", &CellPage::month, 0, {}, 60, "May", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showAfresh();
        TValueCellLabel* cell = this->*c.cell;
        cell->setFocus();
        if (c.key != 0) {
            QTest::keyClick(cell, Qt::Key(c.key), c.keys);
        } else {
            const QPointF pos = at(cell, left(cell));
            QWheelEvent wheel(pos, cell->mapToGlobal(pos), QPoint(), QPoint(0, c.wheel), Qt::NoButton, c.keys,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(cell, &wheel);
        }
        EXPECT_EQ(cell->caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(session->PlayerChanged, c.marks > 0);
        EXPECT_EQ(marks, c.marks);
        EXPECT_TRUE(asked.empty());
    }

    // Ctrl+Z restores what a step moved.
    showAfresh();
    year->setFocus();
    QTest::keyClick(year, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(year->caption(), "1980");
    QTest::keyClick(year, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(year->caption(), "1972");
    EXPECT_TRUE(changedBytes().empty());

    // Half notches add up to one step.
    showAfresh();
    for (int i = 0; i < 2; ++i) {
        const QPointF pos = at(month, left(month));
        QWheelEvent wheel(pos, month->mapToGlobal(pos), QPoint(), QPoint(0, 60), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(month, &wheel);
    }
    EXPECT_EQ(month->caption(), "June");

    // Enter and F2 open the typed entry.
    for (int key : {Qt::Key_Return, Qt::Key_F2}) {
        showAfresh();
        answer = "3";
        day->setFocus();
        QTest::keyClick(day, Qt::Key(key));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(day->caption(), "3");
    }
}

TEST_F(CellPage, CursorFollowsTheHalvesAndAnInertCellRefusesEverything) {
    QTest::mouseMove(skill, at(skill, 18));
    EXPECT_EQ(skill->valueCursor(), CellCursor::CRDEC);
    EXPECT_EQ(skill->cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(skill, at(skill, 19));
    EXPECT_EQ(skill->valueCursor(), CellCursor::CRINC);
    EXPECT_EQ(skill->cursor().shape(), Qt::PointingHandCursor);

    // On a free transfer the asking price cannot be changed.
    set(session->CurrentPlayer.Data, PlayerField::TransferStatus, kOnFreeTransfer);
    session->OriginalPlayer = session->CurrentPlayer;
    shown = session->CurrentPlayer.Data;
    price->showValue();
    EXPECT_EQ(price->valueCursor(), CellCursor::CRNOCHANGE);
    EXPECT_EQ(price->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(price, at(price, left(price)));
    QTest::mouseMove(price, at(price, right(price)));
    EXPECT_EQ(price->valueCursor(), CellCursor::CRNOCHANGE);

    QSignalSpy moved(price, &TValueCellLabel::valueChanged);
    const QString shown = price->caption();
    QTest::mouseClick(price, Qt::LeftButton, {}, at(price, right(price)));
    QTest::mouseDClick(price, Qt::LeftButton, Qt::AltModifier, at(price, left(price)));
    QTest::mouseRelease(price, Qt::LeftButton, Qt::AltModifier, at(price, left(price)));
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Up);
    QTest::keyClick(price, Qt::Key_Z, Qt::ControlModifier);
    rightClick(price, right(price));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->enabledItems(), PopupItems{});
    closeMenu();
    EXPECT_EQ(price->caption(), shown);
    EXPECT_TRUE(changedBytes().empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(session->PlayerChanged);
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(moved.count(), 0);

    // Changeable again: the page shows it afresh and the halves count again.
    set(session->CurrentPlayer.Data, PlayerField::TransferStatus, 1);
    price->showValue();
    EXPECT_EQ(price->valueCursor(), CellCursor::Normal);
    QTest::mouseMove(price, at(price, left(price)));
    EXPECT_EQ(price->valueCursor(), CellCursor::CRDEC);
}

TEST_F(CellPage, CellsTakeTheFocusByTabAndTellAccessibilityTheirNameAndValue) {
    day->setFocus();
    const QImage focused = testing::drawn(day);
    QTest::keyClick(day, Qt::Key_Tab);
    EXPECT_TRUE(month->hasFocus());
    EXPECT_NE(testing::drawn(day), focused);  // the focus frame went with the focus
    QTest::keyClick(month, Qt::Key_Tab);
    EXPECT_TRUE(year->hasFocus());

    QAccessibleInterface* dayInfo = QAccessible::queryAccessibleInterface(day);
    ASSERT_NE(dayInfo, nullptr);
    EXPECT_EQ(dayInfo->role(), QAccessible::SpinBox);
    EXPECT_EQ(dayInfo->text(QAccessible::Name), "Birthdate");
    EXPECT_EQ(dayInfo->text(QAccessible::Value), "12");
    birthdateCaption->setCaption("Born");
    EXPECT_EQ(dayInfo->text(QAccessible::Name), "Born");

    // A name the page sets wins; the value is the caption as shown, the
    // current value the number; the increase action steps through the rule.
    month->setAccessibleName("Birth month");
    QAccessibleInterface* monthInfo = QAccessible::queryAccessibleInterface(month);
    ASSERT_NE(monthInfo, nullptr);
    EXPECT_EQ(monthInfo->text(QAccessible::Name), "Birth month");
    EXPECT_EQ(monthInfo->text(QAccessible::Value), "May");
    ASSERT_NE(monthInfo->valueInterface(), nullptr);
    EXPECT_EQ(monthInfo->valueInterface()->currentValue().toLongLong(), 5);
    ASSERT_NE(monthInfo->actionInterface(), nullptr);
    monthInfo->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(monthInfo->text(QAccessible::Value), "June");
    EXPECT_TRUE(session->PlayerChanged);

    // Setting a value goes through typed entry, range included.
    QAccessibleInterface* skillInfo = QAccessible::queryAccessibleInterface(skill);
    skillInfo->valueInterface()->setCurrentValue(12);
    EXPECT_EQ(skill->caption(), "12");
    skillInfo->valueInterface()->setCurrentValue(25);
    EXPECT_EQ(skill->caption(), "12");
}

}  // namespace
}  // namespace velmora
