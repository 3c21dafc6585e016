/*
 * Drives a progress bar that appears only once a frame's time has passed, from plain loops that
 * never return to the event loop. The two tests set the frame to one hour, which does not pass
 * during the loop, and to zero, which has passed at each step, so the machine's speed does not
 * matter. An event filter counts the paints that reach the bar.
 */
#include "ui/framed_bar.hpp"

#include <gtest/gtest.h>

#include <QEvent>
#include <QProgressBar>

#include <chrono>
#include <vector>

#include "../controls/control_fixture.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Counts the paints a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the event go on to the widget, so counting does not stop the
        // painting.
        return false;
    }
};

struct BarFixture {
    testing::ShownWindow window;
    QProgressBar* bar = new QProgressBar(window.get());
    BarFixture() {
        bar->setGeometry(10, 10, 200, 14);
        bar->hide();
        window.show();
    }
};

TEST(FramedBar, AnOperationQuickerThanAFrameNeverShowsTheBar) {
    BarFixture f;
    PaintCount barPaints(f.bar);
    FramedBar framed(f.bar, 1h);
    framed.start(1000);
    for (std::int64_t record = 1; record < 1000; ++record) framed.move(record);
    EXPECT_FALSE(f.bar->isVisible());
    framed.finish();
    EXPECT_FALSE(f.bar->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(barPaints.paints, 0);
}

TEST(FramedBar, ALongerOperationShowsAndPaintsEachStepThenHidesTheBar) {
    BarFixture f;
    PaintCount barPaints(f.bar);
    FramedBar framed(f.bar, 0ms);  // every frame has passed
    framed.start(1000);
    EXPECT_FALSE(f.bar->isVisible());  // nothing to see before its first paint
    std::vector<int> values;
    for (std::int64_t record = 1; record < 1000; ++record) {
        framed.move(record);
        // Shown with the first step after 0 (record 10 of 1,000).
        ASSERT_EQ(f.bar->isVisible(), record >= 10) << record;
        if (f.bar->isVisible() && (values.empty() || values.back() != f.bar->value()))
            values.push_back(f.bar->value());
    }
    // Painted once per step, in order, without the event loop.
    std::vector<int> steps;
    // A step is a hundredth of the 1,000 records: record 10 gives 1 and record 999 gives 99, so
    // 100 is not reached before finish().
    for (int step = 1; step <= 99; ++step) steps.push_back(step);
    EXPECT_EQ(values, steps);
    EXPECT_EQ(f.bar->maximum(), 100);
    EXPECT_GE(barPaints.paints, 99);
    framed.finish();
    EXPECT_FALSE(f.bar->isVisible());
}

}  // namespace
}  // namespace velmora
