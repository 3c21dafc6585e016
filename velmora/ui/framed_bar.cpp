#include "ui/framed_bar.hpp"

#include <algorithm>

namespace velmora {

void FramedBar::start(std::int64_t range) {
    range_ = std::max<std::int64_t>(range, 0);
    bar_->setRange(0, 100);
    step_ = -1;
    low_ = 0;
    high_ = range_ > 0 ? (range_ + 99) / 100 : 0;
    bar_->setValue(0);
    // Shown and painted once a frame has passed: an operation quicker than
    // that never shows it, and leaves nothing behind it to paint again.
    painted_ = false;
    lastPaint_ = Clock::now();
}

void FramedBar::moveToStep(std::int64_t position) {
    // Only a position outside the current step is divided out, and the
    // clock read.
    const int step = static_cast<int>(std::clamp<std::int64_t>(position, 0, range_) * 100 / range_);
    low_ = (step * range_ + 99) / 100;
    high_ = step < 100 ? ((step + 1) * range_ + 99) / 100 : low_;
    if (Clock::now() - lastPaint_ < frame_) return;
    paint(step);
}

void FramedBar::finish() {
    if (!painted_) return;
    bar_->hide();
    if (QWidget* parent = bar_->parentWidget()) parent->repaint(bar_->geometry());
}

void FramedBar::paint(int step) {
    // The bar would paint itself on some changes of its value; it is
    // painted once, here.
    bar_->setUpdatesEnabled(false);
    bar_->setValue(step);
    bar_->show();
    bar_->setUpdatesEnabled(true);
    bar_->repaint();
    step_ = step;
    painted_ = true;
    lastPaint_ = Clock::now();
}

}  // namespace velmora
