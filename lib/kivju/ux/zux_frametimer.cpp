/*
 * Display frames are filtered by elapsed time: startTimer attaches to them, onFrame drops the
 * early ones and stopTimer detaches.
 */
#include "zux_frametimer.h"

namespace {

constexpr juce::uint32 kEarlyMs = 2;  // how close to due a tick takes the frame

}  // namespace

bool zuxFrameTimer::isDue(juce::uint32 last, juce::uint32 now, int period) {
    // Unsigned subtraction survives the counter's wrap. With period 33 and last 1000, 1031 is due:
    // 31 + 2 >= 33.
    return now - last + kEarlyMs >= juce::uint32(period);
}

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
    if (period <= 0 || !isDue(lastTick, now, period)) return;
    lastTick = now;
    timerCallback();
}
