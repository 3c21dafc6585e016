#include "controls/graphic_control.hpp"

#include <QAccessible>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "controls/accessibility.hpp"

namespace velmora {

TGraphicControlExt::TGraphicControlExt(QWidget* parent) : QWidget(parent) {
    installControlAccessibility();
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TGraphicControlExt::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    updateAccelerator();
    updateGeometry();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    emit captionChanged(caption_);
}

QString TGraphicControlExt::plainCaption() const {
    if (!showAccelChar_) return caption_;
    QString plain;
    plain.reserve(caption_.size());
    for (qsizetype i = 0; i < caption_.size(); ++i) {
        if (caption_[i] == QLatin1Char('&')) {
            if (i + 1 < caption_.size() && caption_[i + 1] == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += caption_[i];
    }
    return plain;
}

void TGraphicControlExt::setFontColor(const ControlColour& colour) {
    if (fontColor_ == colour) return;
    fontColor_ = colour;
    update();
}

void TGraphicControlExt::setShowAccelChar(bool show) {
    if (showAccelChar_ == show) return;
    showAccelChar_ = show;
    updateAccelerator();
    updateGeometry();
    update();
}

void TGraphicControlExt::setFocusControl(QWidget* control) {
    focusControl_ = control;
    updateAccelerator();
}

void TGraphicControlExt::accelerate() {
    if (focusControl_ != nullptr && focusControl_->isEnabled()) focusControl_->setFocus(Qt::ShortcutFocusReason);
}

void TGraphicControlExt::updateAccelerator() {
    if (shortcutId_ != 0) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    if (!showAccelChar_ || !hasAcceleratorAction()) return;
    const QKeySequence key = QKeySequence::mnemonic(caption_);
    if (!key.isEmpty()) shortcutId_ = grabShortcut(key);
}

int TGraphicControlExt::mnemonicFlag() const { return showAccelChar_ ? int(Qt::TextShowMnemonic) : 0; }

void TGraphicControlExt::performClick() {
    leftClick();
    emit clicked();
}

void TGraphicControlExt::drawCaption(QPainter& painter, const QRect& rect, int flags, const QString& text,
                                     const QColor& colour) const {
    if (!isEnabled()) {
        // Embossed: a highlight copy one pixel right and down under a shadow copy.
        painter.setPen(palette().color(QPalette::Active, QPalette::Light));
        painter.drawText(rect.translated(1, 1), flags, text);
        painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
    } else {
        painter.setPen(colour);
    }
    painter.drawText(rect, flags, text);
}

void TGraphicControlExt::trackingChanged() { update(); }

void TGraphicControlExt::leftClick() {}

void TGraphicControlExt::setTracking(bool inside, bool held) {
    if (pointerInside_ == inside && leftHeld_ == held) return;
    pointerInside_ = inside;
    leftHeld_ = held;
    trackingChanged();
}

bool TGraphicControlExt::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (shortcutId_ != 0 && shortcut->shortcutId() == shortcutId_) {
            if (isEnabled()) accelerate();
            return true;
        }
    }
    return QWidget::event(event);
}

void TGraphicControlExt::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) setTracking(rect().contains(pos), true);
    emit mouseDown(event->button(), shiftStateOf(*event), pos);
}

void TGraphicControlExt::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: a press like any other, its state
    // flagged ssDouble.
    mousePressEvent(event);
}

void TGraphicControlExt::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    setTracking(rect().contains(pos), leftHeld_);
    emit mouseMove(shiftStateOf(*event), pos);
}

void TGraphicControlExt::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool inside = rect().contains(pos);
    const bool click = event->button() == Qt::LeftButton && leftHeld_ && inside;
    if (event->button() == Qt::LeftButton) setTracking(inside, false);
    // The click comes before the release event; its handler may hide or
    // delete the control.
    const QPointer<TGraphicControlExt> self(this);
    if (click) performClick();
    if (self != nullptr) emit mouseUp(event->button(), shiftStateOf(*event), pos);
}

void TGraphicControlExt::enterEvent(QEnterEvent* event) {
    setTracking(true, leftHeld_);
    QWidget::enterEvent(event);
}

void TGraphicControlExt::leaveEvent(QEvent* event) {
    setTracking(false, leftHeld_);
    QWidget::leaveEvent(event);
}

void TGraphicControlExt::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange:
        setTracking(isEnabled() && underMouse(), false);
        update();
        break;
    case QEvent::FontChange:
        updateGeometry();
        update();
        break;
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TGraphicControlExt::hideEvent(QHideEvent* event) {
    setTracking(false, false);
    QWidget::hideEvent(event);
}

}  // namespace velmora
