// A timer for what only a window shows: it ticks on the frames of the display that the component is on, and not at
// all while the component is on none. The window repaints from the same frames, so a tick wakes no thread of its own,
// and one that finds nothing to do costs a clock read. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class zuxFrameTimer {
public:
    // The component must outlive the timer: a component that is its own timer lists the timer after its component base.
    explicit zuxFrameTimer(juce::Component* shown) : component(*shown) {}
    virtual ~zuxFrameTimer() = default;

    // The first frame after a period has passed ticks: a period shorter than a frame ticks every frame.
    void startTimer(int milliseconds);
    void stopTimer();
    bool isTimerRunning() const { return period > 0; }
    int getTimerInterval() const { return period; }

    virtual void timerCallback() = 0;

    // Whether a tick last taken at `last` (JUCE's millisecond counter) is due at `now`. Frames come 10 to 17 ms apart,
    // so a tick that is close to due takes this frame rather than wait a whole one more.
    static bool isDue(juce::uint32 last, juce::uint32 now, int period);

private:
    void onFrame();

    juce::Component& component;
    int period = 0;
    juce::uint32 lastTick = 0;
    juce::VBlankAttachment frames;
};
