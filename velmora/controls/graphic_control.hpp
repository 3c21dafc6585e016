#pragma once
// The common base of the windowless extended controls (button base, plain
// label, panel): a caption with an "&" accelerator, a font colour, the mouse
// events of a control with their modifier state, and a click on a left
// release over the control.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "controls/control_types.hpp"

class QPainter;

namespace velmora {

class TGraphicControlExt : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicControlExt(QWidget* parent = nullptr);

    // The caption; "&" marks the accelerator character ("&&" draws one "&").
    [[nodiscard]] QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The caption as read out: without the accelerator marks.
    [[nodiscard]] QString plainCaption() const;

    // The colour the caption is drawn in (default: the button-text colour).
    [[nodiscard]] ControlColour fontColor() const { return fontColor_; }
    void setFontColor(const ControlColour& colour);

    // The hint (tool tip) shown while the pointer rests on the control.
    [[nodiscard]] QString hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }

    // Whether an "&" in the caption marks an accelerator (default true); when
    // false the caption is drawn as it is and has no accelerator.
    [[nodiscard]] bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool show);

    // The control that an accelerator gives the focus to (labels only; a
    // button's accelerator clicks it).
    [[nodiscard]] QWidget* focusControl() const { return focusControl_; }
    void setFocusControl(QWidget* control);

signals:
    // Every press, including the second press of a double click (flagged
    // ssDouble in `state`); `pos` is in the control's coordinates.
    void mouseDown(Qt::MouseButton button, velmora::ShiftState state, QPoint pos);
    void mouseMove(velmora::ShiftState state, QPoint pos);
    void mouseUp(Qt::MouseButton button, velmora::ShiftState state, QPoint pos);
    // A left press released over the control.
    void clicked();
    // The caption changed (for accessibility and for owners that lay out by it).
    void captionChanged(const QString& caption);

protected:
    // What the caption's accelerator does: by default it gives the focus to
    // the focus control; buttons click instead.
    virtual void accelerate();
    // Whether the caption's accelerator does anything (a label only with a
    // focus control); only then is the key taken from the window.
    [[nodiscard]] virtual bool hasAcceleratorAction() const { return focusControl_ != nullptr; }
    // Re-takes the accelerator key after what hasAcceleratorAction() depends on changed.
    void updateAccelerator();
    // The click of a left release over the control: leftClick(), then clicked().
    void performClick();
    // Draws `text` in `colour`, or embossed grey while the control is disabled.
    void drawCaption(QPainter& painter, const QRect& rect, int flags, const QString& text,
                     const QColor& colour) const;
    // Text flags for drawing the caption: mnemonic shown or the "&" drawn.
    [[nodiscard]] int mnemonicFlag() const;

    // True while the left button, pressed over the control, is held.
    [[nodiscard]] bool leftHeld() const { return leftHeld_; }
    // True while the pointer is over the control (also while a press is held
    // and the pointer has left it: then false).
    [[nodiscard]] bool pointerInside() const { return pointerInside_; }
    // Called when pointerInside() or leftHeld() changes; the default repaints.
    virtual void trackingChanged();
    // Called on a left release over the control, before clicked() is raised.
    virtual void leftClick();

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setTracking(bool inside, bool held);

    QString caption_;
    ControlColour fontColor_ = QPalette::ButtonText;
    bool showAccelChar_ = true;
    QPointer<QWidget> focusControl_;
    int shortcutId_ = 0;
    bool leftHeld_ = false;
    bool pointerInside_ = false;
};

}  // namespace velmora
