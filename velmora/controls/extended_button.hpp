#pragma once
// The push button and the two-state (check) button on the button base.

#include "controls/custom_button_ext.hpp"

namespace velmora {

// A push button: clicked() on a left release over it, on Space (pressed
// while held, clicked on release), on Enter while it has the focus, and on
// its accelerator. It takes the focus by Tab, not by a click.
class TExtendedButton : public TCustomButtonExt {
    Q_OBJECT
public:
    explicit TExtendedButton(QWidget* parent = nullptr);

    // A default button answers Enter anywhere in its window while it is shown
    // and enabled; a cancel button answers Esc the same way.
    [[nodiscard]] bool isDefault() const { return default_; }
    void setDefault(bool isDefault);
    [[nodiscard]] bool isCancel() const { return cancel_; }
    void setCancel(bool isCancel);

    // Clicks the button as a release over it would (nothing when disabled).
    void click();

protected:
    void accelerate() override;
    [[nodiscard]] bool hasAcceleratorAction() const override { return true; }
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void grabKey(int& id, bool wanted, int key);

    bool default_ = false;
    bool cancel_ = false;
    int defaultShortcut_ = 0;
    int defaultEnterShortcut_ = 0;
    int cancelShortcut_ = 0;
};

// A check button: a click toggles Checked, then clicked() is raised. With a
// non-zero group index it is a radio button among the two-state buttons of
// the same parent with that index: checking one unchecks the others, and a
// click on the checked one leaves it checked. Its picture strip normally
// holds 8 images: unchecked normal, disabled, hot, pressed, then checked
// normal, disabled, hot, pressed (see twoStateStrip()).
class TTwoStateButton : public TExtendedButton {
    Q_OBJECT
public:
    explicit TTwoStateButton(QWidget* parent = nullptr);

    [[nodiscard]] bool isChecked() const { return checked_; }
    // Sets the state and redraws; raises toggled() when it changed, never clicked().
    void setChecked(bool checked);

    [[nodiscard]] int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int index);

signals:
    void toggled(bool checked);

protected:
    [[nodiscard]] bool checkedBit() const override { return checked_; }
    void leftClick() override;

private:
    void uncheckGroupSiblings();

    bool checked_ = false;
    int groupIndex_ = 0;
};

}  // namespace velmora
