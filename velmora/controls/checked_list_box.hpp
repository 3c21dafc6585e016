#pragma once
// The check list box: a single-select list whose items each carry a state
// byte and draw a 13 x 13 check box image at their left. State bits: bit 0
// checked, bit 1 grey (the third state); bits 2 and 3 only choose the image
// of a checked item.
//
// The user toggles an item with a left press on the item that is already
// selected (anywhere on it), with a left press on the check box of another
// item (which the press also selects), or with Space on the selected item;
// never while Shift or Ctrl is held, and not by an auto-repeated Space.
// Each toggle redraws the item and then raises stateChange().

#include <QListWidget>

#include <cstdint>

#include "controls/control_types.hpp"

namespace velmora {

// The state bits of an item.
enum CheckStateBit : std::uint8_t {
    csChecked = 0x01,
    csGrey = 0x02,
    csImage2 = 0x04,
    csImage3 = 0x08,
};

// The state after one toggle: unchecked and checked swap; a grey item
// becomes checked, not grey. Bits 2 and 3 stay.
[[nodiscard]] std::uint8_t toggledState(std::uint8_t state);

// The image of the check box strip drawn for a state: 0 unchecked, 1 checked,
// 2 checked with bit 2, 3 checked with bit 3.
[[nodiscard]] int checkImageIndex(std::uint8_t state);

class TCheckedListBox : public QListWidget {
    Q_OBJECT
public:
    // The item data role that holds the state byte.
    static constexpr int kStateRole = Qt::UserRole + 0x5A;

    explicit TCheckedListBox(QWidget* parent = nullptr);

    // Sets an item's state and redraws it; raises no event. Out-of-range
    // indexes are ignored.
    void setItemState(int index, std::uint8_t state);
    // An item's state; 0 for an index out of range.
    [[nodiscard]] std::uint8_t itemState(int index) const;

    // Where the check box of the item at `index` is drawn (viewport
    // coordinates); empty for an index out of range.
    [[nodiscard]] QRect checkBoxRect(int index) const;

signals:
    // The user toggled item `index` (its new state is itemState(index)).
    void stateChange(int index);
    // Every press on the list, the second press of a double click flagged
    // ssDouble; `pos` is in the list's viewport coordinates.
    void mouseDown(Qt::MouseButton button, velmora::ShiftState state, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                          const QEvent* event = nullptr) const override;

private:
    void press(QMouseEvent* event);
    void toggle(int index);
    void updateDisabledColours();
};

}  // namespace velmora
