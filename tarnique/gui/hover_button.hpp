#pragma once
// A button drawn as its part of the banner picture: under the pointer the
// part shows one pixel up and left inside a raised frame, while pressed one
// pixel down and right inside a sunken frame, elsewhere exactly like the
// banner.

#include <QAbstractButton>
#include <QPixmap>

namespace tarnique {

class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    // `banner` is the picture that the banner control holds, whose top-left
    // corner lies at the parent window's top-left corner.
    HoverButton(const QPixmap* banner, QWidget* parent);

    [[nodiscard]] bool hot() const { return hot_; }
    [[nodiscard]] bool pressedDown() const { return pressedDown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHot(bool hot);

    const QPixmap* banner_;
    bool hot_ = false;
    bool pressedDown_ = false;
};

}  // namespace tarnique
