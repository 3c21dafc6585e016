#include "controls/control_types.hpp"

#include <QMouseEvent>

namespace velmora {

ShiftState shiftStateOf(const QMouseEvent& event) {
    ShiftState state = 0;
    const Qt::KeyboardModifiers keys = event.modifiers();
    if (keys & Qt::ShiftModifier) state |= ssShift;
    if (keys & Qt::AltModifier) state |= ssAlt;
    if (keys & Qt::ControlModifier) state |= ssCtrl;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton) state |= ssLeft;
    if (buttons & Qt::RightButton) state |= ssRight;
    if (buttons & Qt::MiddleButton) state |= ssMiddle;
    if (event.type() == QEvent::MouseButtonDblClick) state |= ssDouble;
    return state;
}

QColor ControlColour::resolve(const QPalette& palette) const {
    switch (kind_) {
    case Kind::System:
        return palette.color(QPalette::Active, role_);
    case Kind::Fixed:
        return colour_;
    case Kind::None:
        break;
    }
    return QColor(Qt::transparent);
}

bool operator==(const ControlColour& a, const ControlColour& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case ControlColour::Kind::System:
        return a.role_ == b.role_;
    case ControlColour::Kind::Fixed:
        return a.colour_ == b.colour_;
    case ControlColour::Kind::None:
        break;
    }
    return true;
}

}  // namespace velmora
