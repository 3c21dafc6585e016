#include "hover_button.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace tarnique {

namespace {

const QColor kHotCaption(255, 255, 0);
const QColor kCaption(128, 128, 128);

}  // namespace

HoverButton::HoverButton(const QPixmap* banner, QWidget* parent) : QAbstractButton(parent), banner_(banner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

void HoverButton::setHot(bool hot) {
    if (hot_ == hot) return;
    hot_ = hot;
    update();
}

void HoverButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool pressed = isDown();
    // The button's part of the banner, shifted by one pixel when hot or pressed.
    QPoint source = geometry().topLeft();
    if (pressed) source += QPoint(1, 1);
    else if (hot_) source -= QPoint(1, 1);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (banner_ != nullptr) p.drawPixmap(QPoint(0, 0), *banner_, QRect(source, size()));

    if (hot_) {
        QColor topLeft = palette().color(QPalette::Light);
        QColor bottomRight = palette().color(QPalette::Dark);
        if (pressed) std::swap(topLeft, bottomRight);
        const QRect r = rect();
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    p.setPen(hot_ ? kHotCaption : kCaption);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void HoverButton::mouseMoveEvent(QMouseEvent* event) {
    setHot(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    // While the button is pressed the pointer stays with it; moves outside
    // clear the hot state then.
    if (!pressedDown_) setHot(false);
    QAbstractButton::leaveEvent(event);
}

void HoverButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedDown_ = true;
    QAbstractButton::mousePressEvent(event);
}

void HoverButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressedDown_ = false;
        if (!rect().contains(event->position().toPoint())) setHot(false);
    }
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) setHot(false);
}

void HoverButton::keyReleaseEvent(QKeyEvent* event) {
    QAbstractButton::keyReleaseEvent(event);
    pressedDown_ = false;
    setHot(false);
}

void HoverButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    pressedDown_ = false;
    hot_ = false;
    update();
}

}  // namespace tarnique
