/*
 * Turns a stage's time into position steps and moves a position along a curve in stretches.
 * StageMachine::wait decides how far a stretch may go, travel adds the curve's value at its last
 * sample, and write fills the samples from the stretch and the machine's current value. A stretch
 * must therefore be written before the next is taken. Slope goes from started through attack to
 * sustain, and its render loop strings the stretches together until the count is filled.
 */
#include "mod/segment.h"

#include <algorithm>

float segmentIncrement(float seconds, float sampleRate) {
    constexpr float kFastest = 4093, kShortestTime = 5e-6f;
    // Zero and negative times, which strong key tracking can produce, also take the fastest
    // increment, so there is no division by 0.
    return seconds > kShortestTime ? std::min(float(kSegmentLength) / (seconds * sampleRate), kFastest) : kFastest;
}

StageMachine::Stretch StageMachine::wait(float increment, int limit) {
    int length = limit;
    if (position + double(limit) * increment >= kSegmentLength) {
        // Counts the samples before the one that reaches the end. With 100 left and an increment
        // of 30, ceil(3.33) - 1 = 3 samples go to 90; the next call gets 0, raised to 1, and that
        // sample arrives.
        const double beforeLast = arrived() ? 0 : std::ceil((kSegmentLength - position) / increment) - 1;
        length = std::clamp(int(beforeLast), 1, limit);
    }
    position += double(length) * increment;
    return {length};
}

StageMachine::Stretch StageMachine::travel(const Segment& segment, int limit) {
    // Read before wait moves the position, since the curve is drawn from the stretch's start.
    const float start = float(position);
    const int length = wait(segment.increment, limit).length;
    const float last = start + float(length - 1) * segment.increment;
    value = vornwav_CurveSegment(segment.curve, last, segment.from, segment.to, draw);
    // A single sample carries no segment, so write takes it from `value`, which the caller may
    // have changed.
    return {length, length > 1 ? &segment : nullptr, start};
}

void StageMachine::write(const Stretch& stretch, float* out) const {
    const std::span samples(out, stretch.length);
    if (const Segment* along = stretch.segment)
        vornwav_RenderSegment(along->curve, stretch.position, along->increment, along->from, along->to, samples, draw);
    else
        std::ranges::fill(samples, value);
}

StageMachine::Stretch Slope::next(int limit) {
    // Comes before the frozen test, so a restart takes effect even while frozen: one sample at the
    // start level, after which the glide is held.
    if (stage == kStageStarted) {
        value = segment.from;
        enter(kStageAttack);
        return {1};
    }
    if (frozen) return {limit};
    // The curve's last sample falls short of the level by up to a sample's increment, which for a fast step is all
    // of the way: the glide lands on its level in the sample after it.
    if (stage == kStageEnterSustain) {
        value = segment.to;
        stage = kStageSustain;
    }
    if (!gliding()) return {limit};
    const Stretch stretch = travel(segment, limit);
    if (arrived()) stage = kStageEnterSustain;
    return stretch;
}

float Slope::render(float* out, int count) {
    for (int done = 0; done < count;) {
        const Stretch stretch = next(done == 0 ? 1 : count - done);
        // Without a buffer the position and value advance just the same.
        if (out) write(stretch, out + done);
        done += stretch.length;
    }
    return value;
}
