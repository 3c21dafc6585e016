#pragma once
// A progress bar that long operations on the GUI thread drive record by
// record. Nothing is processed while they run, so the bar is painted here:
// when it is shown or hidden, and when the step it draws (0..100) changes,
// at most once per frame of the screen, since a step drawn and overdrawn
// within one frame is never seen.

#include <QProgressBar>

#include <chrono>
#include <cstdint>

namespace velmora {

class FramedBar {
public:
    explicit FramedBar(QProgressBar* bar, std::chrono::milliseconds frame = std::chrono::milliseconds(16))
        : bar_(bar), frame_(frame) {}

    // Range 0..range, position 0, shown and painted.
    void start(std::int64_t range);
    // The position; painted when its step changed and a frame has passed.
    void move(std::int64_t position);
    // Hidden; the place it leaves is painted.
    void finish();

    [[nodiscard]] QProgressBar* bar() const { return bar_; }

private:
    using Clock = std::chrono::steady_clock;
    void paint(int step);

    QProgressBar* bar_;
    std::chrono::milliseconds frame_;
    std::int64_t range_ = 0;
    int step_ = 0;
    Clock::time_point lastPaint_;
};

}  // namespace velmora
