// The timer that rides on a window's frames.

#include <gtest/gtest.h>

#include "support/mouse.h"
#include "zux_frametimer.h"

namespace {

struct Counted : juce::Component, zuxFrameTimer {
    Counted() : zuxFrameTimer(this) { setSize(40, 30); }
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

TEST(FrameTimer, TicksAtItsPeriodOnlyWhileItsComponentIsInAWindow) {
    Counted timer;
    timer.startTimer(50);
    pumpMessages(300);
    EXPECT_EQ(timer.ticks, 0) << "with no window";

    timer.addToDesktop(0);
    timer.setVisible(true);
    pumpMessages(1000);
    // Frames come every 10 to 17 ms; a loaded machine may drop some, but never add ticks.
    EXPECT_GE(timer.ticks, 8);
    EXPECT_LE(timer.ticks, 21);

    timer.stopTimer();
    const int stopped = timer.ticks;
    pumpMessages(200);
    EXPECT_EQ(timer.ticks, stopped);
    EXPECT_FALSE(timer.isTimerRunning());

    timer.startTimer(1);  // shorter than a frame: every frame
    pumpMessages(500);
    EXPECT_GE(timer.ticks - stopped, 15);
    EXPECT_LE(timer.ticks - stopped, 51);
    timer.removeFromDesktop();
}

}  // namespace
