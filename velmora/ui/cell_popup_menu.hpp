#pragma once
// The popup menu `pmGlobal` that all value cells share (and the check lists
// and kit panels, which offer only "Restore"), with `PopupTarget`: the
// mouse-down handler and control of the cell last right-clicked.
//
// A right press on a cell prepares the menu (`preparePopup`) with the items
// its gesture mask allows; the menu then opens in the toolkit's usual way.
// Each item calls the stored handler as if its control had been pressed
// with the left button, so an item does exactly what the matching gesture
// does, the cell's own rules included:
//
//   Increment  Left           at x = the control's width   (step up)
//   Decrement  Left           at x = 0                     (step down)
//   Edit...    Alt, Double    at x = 0                     (typed entry)
//   Restore    Left, Alt, Ctrl at x = 0                    (restore)
//
// Keys held while an item is chosen are not sent. "Help" is always disabled.

#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>

#include "controls/control_types.hpp"
#include "model/gestures.hpp"

class QAction;

namespace velmora {

// A control's mouse-down handler: the button, the modifier state (with the
// button's bit) and the pointer position in the control.
using MouseDownHandler = std::function<void(Qt::MouseButton button, ShiftState state, QPoint pos)>;

// The control last right-clicked and its mouse-down handler. Replaced by
// every right press, never cleared; the menu's items act on it.
struct PopupTarget {
    MouseDownHandler Handler;
    QPointer<QWidget> Control;
};

class TCellPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TCellPopupMenu(QWidget* parent = nullptr);

    // `preparePopup`: stores the target and enables the items; "Help" never is.
    void preparePopup(const PopupItems& items, PopupTarget target);
    [[nodiscard]] const PopupTarget& popupTarget() const { return target_; }

    // The action of an item (miIncrement, miDecrement, miEdit, miReset, miHelp).
    [[nodiscard]] QAction* item(MenuItem item) const;
    // Which items are enabled now.
    [[nodiscard]] PopupItems enabledItems() const;

    // The items' handlers: each presses the target as its gesture would.
    void miIncrementClick();
    void miDecrementClick();
    void miEditClick();
    void miResetClick();

private:
    void pressTarget(MenuItem item);

    PopupTarget target_;
    std::array<QAction*, 5> items_{};
};

}  // namespace velmora
