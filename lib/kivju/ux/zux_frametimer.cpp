#include "zux_frametimer.h"

namespace {

// Frames come 10 to 17 ms apart; a tick that is this close to due takes the frame rather than wait a whole one more.
constexpr juce::uint32 kEarlyMs = 2;

}  // namespace

void zuxFrameTimer::startTimer(int milliseconds) {
    period = std::max(milliseconds, 1);
    lastTick = juce::Time::getMillisecondCounter();
    if (frames.isEmpty()) frames = juce::VBlankAttachment(&component, [this] { onFrame(); });
}

void zuxFrameTimer::stopTimer() {
    period = 0;
    frames = juce::VBlankAttachment();
}

void zuxFrameTimer::onFrame() {
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (period <= 0 || now - lastTick + kEarlyMs < juce::uint32(period)) return;
    lastTick = now;
    timerCallback();
}
