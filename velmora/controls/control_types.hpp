#pragma once
// Small value types shared by the extended controls: the modifier state that
// comes with every mouse event, and a colour that is either fixed or one of
// the system's colours (so that it follows the palette), or "none".

#include <QColor>
#include <QPalette>

#include <cstdint>

class QMouseEvent;

namespace velmora {

// The keys and buttons held during a mouse event. The bit values are those of
// the value cells' modifier state, so a control's state goes to the gesture
// rule unchanged.
using ShiftState = std::uint8_t;
enum ShiftBit : std::uint8_t {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,  // the second press of a double click
};

// The state of a mouse event: modifier keys, the buttons held (on a press
// including the one pressed), and Double when the event is the second press
// of a double click.
[[nodiscard]] ShiftState shiftStateOf(const QMouseEvent& event);

// A control's colour: a system colour (a palette role, looked up when drawn),
// a fixed colour, or none (nothing is filled).
class ControlColour {
public:
    ControlColour() = default;  // none
    ControlColour(QPalette::ColorRole role) : kind_(Kind::System), role_(role) {}  // NOLINT: implicit on purpose
    ControlColour(const QColor& colour) : kind_(Kind::Fixed), colour_(colour) {}  // NOLINT: implicit on purpose
    ControlColour(Qt::GlobalColor colour) : ControlColour(QColor(colour)) {}      // NOLINT: implicit on purpose

    [[nodiscard]] static ControlColour none() { return {}; }

    [[nodiscard]] bool isNone() const { return kind_ == Kind::None; }
    [[nodiscard]] bool isSystem() const { return kind_ == Kind::System; }
    [[nodiscard]] QPalette::ColorRole role() const { return role_; }

    // The colour to draw with: a system colour from `palette` (its active
    // group), a fixed colour as it is, none as a transparent colour.
    [[nodiscard]] QColor resolve(const QPalette& palette) const;

    friend bool operator==(const ControlColour& a, const ControlColour& b);

private:
    enum class Kind { None, System, Fixed };
    Kind kind_ = Kind::None;
    QPalette::ColorRole role_ = QPalette::NoRole;
    QColor colour_;
};

}  // namespace velmora
