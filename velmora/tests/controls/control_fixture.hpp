#pragma once
// A shown top-level window for control tests, and helpers that read what a
// control drew.

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

namespace velmora::testing {

class ShownWindow {
public:
    ShownWindow() : window_(std::make_unique<QWidget>()) {
        window_->resize(400, 300);
        window_->setAutoFillBackground(true);
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    [[nodiscard]] QWidget* get() const { return window_.get(); }

    // Sets one colour of the window's palette, which its controls inherit.
    void setColour(QPalette::ColorRole role, const QColor& colour) {
        QPalette colours = window_->palette();
        colours.setColor(role, colour);
        window_->setPalette(colours);
    }

    // Shows the window and makes it active, so that shortcuts and the
    // pointer's enter and leave reach its controls.
    void show() {
        // The pointer starts outside the window, so no control is hot yet.
        window_->move(100, 100);
        QCursor::setPos(QPoint(20, 20));
        window_->show();
        window_->activateWindow();
        (void)QTest::qWaitForWindowActive(window_.get());
    }

private:
    std::unique_ptr<QWidget> window_;
};

// What the widget draws, as an image in one format.
inline QImage drawn(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline QColor pixelAt(QWidget* widget, QPoint at) { return drawn(widget).pixelColor(at); }

}  // namespace velmora::testing
