#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "control_fixture.hpp"
#include "controls/checked_list_box.hpp"

namespace velmora {
namespace {

using testing::ShownWindow;

TEST(CheckedListBox, ToggleSwapsCheckedAndMakesGreyChecked) {
    struct Case {
        std::uint8_t before;
        std::uint8_t after;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{8, 9}, Case{9, 8}, Case{0x0E, 0x0D}}) {
        EXPECT_EQ(toggledState(c.before), c.after) << int(c.before);
    }
    EXPECT_EQ(checkImageIndex(8), 0);
    EXPECT_EQ(checkImageIndex(9), 3);
    EXPECT_EQ(checkImageIndex(5), 2);
    EXPECT_EQ(checkImageIndex(1), 1);
}

class CheckedListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = new TCheckedListBox(window.get());
        list->setGeometry(10, 10, 200, 150);
        list->addItems({"Goalkeeper", "Sweeper", "Defender"});
        for (int i = 0; i < 3; ++i) list->setItemState(i, 8);
        QObject::connect(list, &TCheckedListBox::stateChange, [this](int index) {
            // The new state is in place when the event comes.
            changes.push_back({index, list->itemState(index)});
        });
        window.show();
        list->setFocus();
    }

    QPoint onText(int index) const { return list->visualItemRect(list->item(index)).center(); }
    QPoint onBox(int index) const { return list->checkBoxRect(index).center(); }
    void press(QPoint at, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, at);
    }

    ShownWindow window;
    TCheckedListBox* list = nullptr;
    std::vector<std::pair<int, std::uint8_t>> changes;
};

TEST_F(CheckedListBoxTest, PressOnTextSelectsOnBoxTogglesOnSelectedItemToggles) {
    // The text of an unselected item only selects it.
    press(onText(1));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->itemState(1), 8);
    EXPECT_TRUE(changes.empty());
    // Pressed again, anywhere on the selected item: toggles.
    press(onText(1));
    EXPECT_EQ(list->itemState(1), 9);
    // The box of another item toggles it and selects it.
    press(onBox(2));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->itemState(2), 9);
    const std::vector<std::pair<int, std::uint8_t>> expected = {{1, 9}, {2, 9}};
    EXPECT_EQ(changes, expected);
}

TEST_F(CheckedListBoxTest, ShiftOrCtrlNeverToggles) {
    press(onText(0));
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::ControlModifier | Qt::AltModifier}) {
        press(onText(0), keys);
        press(onBox(1), keys);
        // Ctrl does not clear the single selection either.
        EXPECT_TRUE(list->item(0)->isSelected() || list->item(1)->isSelected());
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(list->itemState(0), 8);
    EXPECT_EQ(list->itemState(1), 8);
}

TEST_F(CheckedListBoxTest, SpaceTogglesTheSelectedItemWithoutModifiersOrRepeat) {
    press(onText(2));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->itemState(2), 9);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(list->itemState(2), 9);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(list, &repeated);
    EXPECT_EQ(list->itemState(2), 9);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(CheckedListBoxTest, MouseDownReportsTheStateAndDoubleClicksToggleTwice) {
    std::vector<ShiftState> presses;
    QObject::connect(list, &TCheckedListBox::mouseDown,
                     [&](Qt::MouseButton, ShiftState state, QPoint) { presses.push_back(state); });
    press(onText(0));
    press(onText(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onText(0));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onText(0));
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[1], ssLeft);
    EXPECT_EQ(presses[2], ssLeft | ssDouble);
    // The first press selected the item; both presses of the double click toggle it.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(list->itemState(0), 8);
    // Right presses are reported and never toggle.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::AltModifier, onBox(1));
    EXPECT_EQ(presses.back(), ssRight | ssAlt);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(CheckedListBoxTest, DisabledListDrawsItsItemsOnTheButtonFace) {
    list->setEnabled(false);
    const QImage image = list->viewport()->grab().toImage();
    const QPoint beyondText(list->viewport()->width() - 5, onText(0).y());
    EXPECT_EQ(image.pixelColor(beyondText), list->palette().color(QPalette::Active, QPalette::Button));
}

}  // namespace
}  // namespace velmora
