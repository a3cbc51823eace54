// Curved segments, and the machine that the glides and the envelopes share for travelling along them.
//
// A machine moves in stretches: runs of samples in which its stage stays the same. A stretch can be written out, or
// only travelled to its last value, so a modulator that nobody listens to sample by sample costs a few steps a buffer.
#pragma once

#include <span>

#include "core/context.h"
#include "dsp/wave.h"

// A stage lasts until its position has come this far.
inline constexpr double kSegmentLength = kVornCurveSteps;

// Position steps a sample for a stage of `seconds`. No stage is shorter than two samples.
float segmentIncrement(float seconds, float sampleRate);

// The factor on a time at `note`: 1 at note 60, and less above it for a positive amount.
constexpr float keyTrackFactor(int note, float amount) { return (float(60 - note) * amount + 60) / 60; }

struct Segment {
    float increment = 0;
    float from = 0, to = 0;
    int curve = curves::kLinear;
};

struct StageMachine {
    struct Stretch {
        int length;
        const Segment* segment = nullptr;  // None: all samples have the machine's value.
        float position = 0;
    };

    // Advances by at most `limit` samples. A stage's last sample is a stretch of its own, so that the caller may still
    // change its value.
    Stretch wait(float increment, int limit);
    Stretch travel(const Segment& segment, int limit);

    bool arrived() const { return position >= kSegmentLength; }

    void enter(int next) {
        stage = next;
        position = 0;
    }

    // Both are for the stretch that was taken last.
    void write(const Stretch& stretch, float* out) const;

    double position = 0;  // In single precision a stage of ten seconds would be some percent off.
    float value = 0;
    int stage = kStageFinished;
    uint32_t draw = 0;  // The pattern of the "(R)" curves.
    bool frozen = false;
};

// One glide, which then holds its end level.
struct Slope : StageMachine {
    void restart() { stage = kStageStarted; }

    // Runs for `count` samples, at least one, and answers the first. `out` may be null.
    float render(float* out, int count);

    bool gliding() const { return stage == kStageAttack; }
    bool ended() const { return stage == kStageEnterSustain || stage == kStageSustain; }

    Segment segment;

private:
    Stretch next(int limit);
};
