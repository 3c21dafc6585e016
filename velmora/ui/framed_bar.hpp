#pragma once
// A progress bar that long operations on the GUI thread drive record by
// record. Nothing is processed while they run, so the bar is painted here
// when the step it draws (0..100) changes, at most once per frame of the
// screen, since a step drawn and overdrawn within one frame is never seen;
// the first paint comes a frame after it was shown, and the place it leaves
// is painted when it was painted. An operation quicker than a frame leaves
// all painting to the event loop.

#include <QProgressBar>

#include <chrono>
#include <cstdint>

namespace velmora {

class FramedBar {
public:
    explicit FramedBar(QProgressBar* bar, std::chrono::milliseconds frame = std::chrono::milliseconds(16))
        : bar_(bar), frame_(frame) {}

    // Range 0..range, position 0, shown.
    void start(std::int64_t range);
    // The position; painted when its step changed and a frame has passed.
    // Most positions leave the step as it was and return here, inline, as
    // the operation calls this for every record.
    void move(std::int64_t position) {
        if (range_ <= 0 || (position >= low_ && position < high_)) return;
        moveToStep(position);
    }
    // Hidden; the place it leaves is painted when the bar was.
    void finish();

    [[nodiscard]] QProgressBar* bar() const { return bar_; }

private:
    using Clock = std::chrono::steady_clock;
    // A position outside the current step.
    void moveToStep(std::int64_t position);
    void paint(int step);

    QProgressBar* bar_;
    std::chrono::milliseconds frame_;
    std::int64_t range_ = 0;
    int step_ = 0;  // the step painted
    bool painted_ = false;
    // The positions of the step the last position fell in: low_ <= p < high_.
    std::int64_t low_ = 0;
    std::int64_t high_ = 0;
    Clock::time_point lastPaint_;
};

}  // namespace velmora
