#include <gtest/gtest.h>

#include <QAccessible>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "control_fixture.hpp"
#include "controls/extended_button.hpp"
#include "controls/pictures.hpp"

namespace velmora {
namespace {

using testing::drawn;
using testing::ShownWindow;

TEST(ExtendedButton, VisualStateFollowsPointerPressAndEnabling) {
    ShownWindow window;
    auto* button = new TExtendedButton(window.get());
    button->setGeometry(10, 10, 120, 26);
    button->setCaption("&Open");
    QSignalSpy clicks(button, &TGraphicControlExt::clicked);
    window.show();

    EXPECT_EQ(button->visualState(), vsNormal);
    QTest::mouseMove(button, QPoint(20, 10));
    EXPECT_EQ(button->visualState(), vsHot);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(button->visualState(), vsPressed);
    // Held and dragged off: normal; back on: pressed again.
    QTest::mouseMove(button, QPoint(200, 100));
    EXPECT_EQ(button->visualState(), vsNormal);
    QTest::mouseMove(button, QPoint(30, 12));
    EXPECT_EQ(button->visualState(), vsPressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->visualState(), vsHot);

    button->setEnabled(false);
    EXPECT_EQ(button->visualState(), vsDisabled);
    button->setEnabled(true);
    EXPECT_EQ(button->visualState(), vsHot);
    QTest::mouseMove(window.get(), QPoint(300, 200));
    EXPECT_EQ(button->visualState(), vsNormal);
}

TEST(ExtendedButton, ClickOnlyOnLeftReleaseOverTheControl) {
    ShownWindow window;
    auto* button = new TExtendedButton(window.get());
    button->setGeometry(10, 10, 120, 26);
    QSignalSpy clicks(button, &TGraphicControlExt::clicked);
    window.show();

    // Pressed on it, released elsewhere.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(button, QPoint(150, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_EQ(clicks.count(), 0);
    // The right button never clicks.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
    // A disabled button does not click.
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
    button->setEnabled(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);

    // Space presses it while held and clicks on release.
    button->setFocus(Qt::TabFocusReason);
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(button->visualState() & 3, vsPressed);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ExtendedButton, AcceleratorAndCancelKeysClickTheShownButton) {
    ShownWindow window;
    auto* open = new TExtendedButton(window.get());
    open->setGeometry(10, 10, 120, 26);
    open->setCaption("&Open Game Files...");
    auto* cancel = new TExtendedButton(window.get());
    cancel->setGeometry(10, 50, 120, 26);
    cancel->setCaption("&Cancel");
    cancel->setCancel(true);
    QSignalSpy opened(open, &TGraphicControlExt::clicked);
    QSignalSpy cancelled(cancel, &TGraphicControlExt::clicked);
    window.show();

    QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(opened.count(), 1);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    // A hidden cancel button does not answer Esc.
    cancel->hide();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST(ExtendedButton, SecondPressOfADoubleClickArrivesFlaggedDouble) {
    ShownWindow window;
    auto* button = new TExtendedButton(window.get());
    button->setGeometry(10, 10, 120, 26);
    std::vector<ShiftState> presses;
    QObject::connect(button, &TGraphicControlExt::mouseDown,
                     [&](Qt::MouseButton, ShiftState state, QPoint) { presses.push_back(state); });
    window.show();

    // As the window system delivers it: press, release, double click, release.
    const Qt::KeyboardModifiers keys = Qt::AltModifier | Qt::ShiftModifier;
    QTest::mouseClick(button, Qt::LeftButton, keys, QPoint(5, 5));
    QTest::mouseDClick(button, Qt::LeftButton, keys, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, keys, QPoint(5, 5));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0], ssLeft | ssAlt | ssShift);
    EXPECT_EQ(presses[1], ssLeft | ssAlt | ssShift | ssDouble);
}

// Each framed style draws its states differently where the design says they differ.
TEST(ExtendedButton, FramedStylesTellTheirStatesApart) {
    struct Case {
        ButtonStyle style;
        bool focused;  // the focus frame while hot
        bool hotDiffers;
    };
    for (const Case c : {Case{ButtonStyle::bsWin31, false, false}, Case{ButtonStyle::bsWin95, false, false},
                         Case{ButtonStyle::bsWin95, true, true}, Case{ButtonStyle::bsFlat, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.style) * 10 + int(c.focused));
        ShownWindow window;
        auto* button = new TExtendedButton(window.get());
        button->setGeometry(10, 10, 120, 26);
        button->setCaption("UPDATE");
        button->setButtonStyle(c.style);
        button->setFocused(c.focused);
        window.show();
        // Without the keyboard focus, whose frame shows in every state.
        button->clearFocus();
        const QImage normal = drawn(button);
        QTest::mouseMove(button, QPoint(20, 10));
        const QImage hot = drawn(button);
        EXPECT_EQ(hot != normal, c.hotDiffers);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 10));
        const QImage pressed = drawn(button);
        EXPECT_NE(pressed, normal);
        EXPECT_NE(pressed, hot);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 10));
        button->setEnabled(false);
        EXPECT_NE(drawn(button), normal);
    }
}

TEST(TwoStateButton, ClickTogglesAndTheStripImageFollowsTheState) {
    ShownWindow window;
    auto* check = new TTwoStateButton(window.get());
    check->setGeometry(10, 10, 200, 20);
    check->setButtonStyle(ButtonStyle::bsNoBorder);
    check->setBitmap(twoStateStrip(), 8);
    QSignalSpy clicks(check, &TGraphicControlExt::clicked);
    QSignalSpy toggles(check, &TTwoStateButton::toggled);
    window.show();

    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->visualState(), vsHot | vsChecked);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(toggles.count(), 2);

    // Writing Checked redraws but is not a click.
    check->setChecked(true);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(toggles.count(), 3);

    // Each of the 8 states shows its own image of the strip.
    const QImage strip = twoStateStrip().toImage().convertToFormat(QImage::Format_RGB32);
    for (int state = 0; state < 8; ++state) {
        const QImage image = check->image(state).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image, strip.copy(state * 13, 0, 13, 13)) << state;
    }
    // A disabled checked button shows the checked disabled image.
    check->setEnabled(false);
    EXPECT_EQ(check->visualState(), vsDisabled | vsChecked);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(check->isChecked());
}

TEST(TwoStateButton, GroupIndexMakesRadioButtonsAmongSiblings) {
    ShownWindow window;
    std::vector<TTwoStateButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* button = new TTwoStateButton(window.get());
        button->setGeometry(10, 10 + 30 * i, 100, 24);
        button->setGroupIndex(i < 3 ? 1 : 2);
        buttons.push_back(button);
    }
    buttons[3]->setChecked(true);
    window.show();

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    // Clicking the checked one keeps it checked.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(buttons[1]->isChecked());
    // Another group is left alone.
    EXPECT_TRUE(buttons[3]->isChecked());
    // Checking in code also unchecks the group.
    buttons[2]->setChecked(true);
    EXPECT_FALSE(buttons[1]->isChecked());
}

TEST(ExtendedButton, AccessibilityReadsCaptionAndCheckedState) {
    ShownWindow window;
    auto* button = new TExtendedButton(window.get());
    button->setCaption("&Open Game Files...");
    auto* check = new TTwoStateButton(window.get());
    check->setCaption("&3 Remember last edited player");
    check->setChecked(true);
    QAccessibleInterface* buttonInfo = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(buttonInfo, nullptr);
    EXPECT_EQ(buttonInfo->role(), QAccessible::Button);
    EXPECT_EQ(buttonInfo->text(QAccessible::Name), "Open Game Files...");
    QAccessibleInterface* checkInfo = QAccessible::queryAccessibleInterface(check);
    ASSERT_NE(checkInfo, nullptr);
    EXPECT_EQ(checkInfo->role(), QAccessible::CheckBox);
    EXPECT_TRUE(checkInfo->state().checked);
    checkInfo->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(check->isChecked());
}

TEST(Pictures, RemappedColoursAreNeverReplacedAgain) {
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(0, 0, 0));
    picture.setPixelColor(1, 0, QColor(0, 128, 0));
    picture.setPixelColor(2, 0, QColor(10, 20, 30));
    // Black becomes green, green becomes red: the black pixel stays green.
    const std::vector<ColourMapping> mappings = {{QColor(0, 0, 0), QColor(0, 128, 0)},
                                                 {QColor(0, 128, 0), QColor(255, 0, 0)}};
    const QImage result = remapColours(picture, mappings);
    EXPECT_EQ(result.pixelColor(0, 0), QColor(0, 128, 0));
    EXPECT_EQ(result.pixelColor(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(result.pixelColor(2, 0), QColor(10, 20, 30));
}

TEST(ExtendedButton, PictureColoursMapToThePalette) {
    ShownWindow window;
    window.setColour(QPalette::Button, QColor(10, 200, 30));
    window.setColour(QPalette::Shadow, QColor(1, 2, 3));
    auto* button = new TExtendedButton(window.get());
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(192, 192, 192));
    picture.setPixelColor(1, 0, QColor(0, 0, 0));
    button->setBitmap(QPixmap::fromImage(picture));
    button->setMap3DColor(ColourMap::cmFace);
    QImage image = button->image(vsNormal).toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 0));
    button->setMap3DColor(ColourMap::cmFace | ColourMap::cmFrame);
    image = button->image(vsNormal).toImage();
    EXPECT_EQ(image.pixelColor(1, 0), QColor(1, 2, 3));
}

}  // namespace
}  // namespace velmora
