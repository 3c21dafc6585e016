#include "ui/framed_bar.hpp"

#include <algorithm>

namespace velmora {

void FramedBar::start(std::int64_t range) {
    range_ = std::max<std::int64_t>(range, 0);
    bar_->setRange(0, 100);
    step_ = -1;
    bar_->show();
    paint(0);
}

void FramedBar::move(std::int64_t position) {
    if (range_ <= 0) return;
    const int step = static_cast<int>(std::clamp<std::int64_t>(position, 0, range_) * 100 / range_);
    if (step == step_ || Clock::now() - lastPaint_ < frame_) return;
    paint(step);
}

void FramedBar::finish() {
    bar_->hide();
    if (QWidget* parent = bar_->parentWidget()) parent->repaint(bar_->geometry());
}

void FramedBar::paint(int step) {
    // The bar would paint itself on some changes of its value; it is
    // painted once, here.
    bar_->setUpdatesEnabled(false);
    bar_->setValue(step);
    bar_->setUpdatesEnabled(true);
    bar_->repaint();
    step_ = step;
    lastPaint_ = Clock::now();
}

}  // namespace velmora
