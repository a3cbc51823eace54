// The detector and gain computer of the compressor and the kit's limiter. A record belongs to one thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/denormal.h"
#include "dsp/taper.h"

// Follows how far the signal lies above the threshold, smoothed in decibels.
struct VornEnvFollower {
    float threshold = 0;  // dB
    float slope = 1;      // 1 / ratio: below 1 compresses, above 1 expands
    float window = 5;     // ms; for display only
    float sampleRate = 44100;
    float attackTime = 0.01f, releaseTime = 0.1f;  // seconds
    float attackCoef = CoefFor(attackTime), releaseCoef = CoefFor(releaseTime);
    std::array<float, 2> level{};  // dB above the threshold, for each channel

    void SetAttack(float seconds) { attackCoef = CoefFor(attackTime = seconds); }
    void SetRelease(float seconds) { releaseCoef = CoefFor(releaseTime = seconds); }
    void Clear() { level = {}; }

    // Keeps the times and clears the levels.
    void SetSampleRate(float rate) {
        sampleRate = rate;
        SetAttack(attackTime);
        SetRelease(releaseTime);
        Clear();
    }

    float CoefFor(float seconds) const { return seconds > 0 ? std::exp(-1 / (sampleRate * seconds)) : 0; }
};

inline void vorndsp_EnvFollowerInit(VornEnvFollower& follower) { follower = {}; }

// The threshold of a knob (0..1), up to +12 dB.
inline float vorndsp_CompThresholdDb(float knob) {
    constexpr float kLowestDb = -120;
    return std::max(kLowestDb, gainToDb(4 * vorn_TaperPow<12>(knob)));
}

// The slope of a ratio knob. Down to -101 the ratio rises to 100:1; up to 20 it expands, with a slope of up to 2.
inline float vorndsp_CompSlope(float knob) {
    if (knob >= 0) return knob / 20 + 1;
    return std::min(1.0f, 1 / (100 * vorn_TaperPow10Range(-knob / 101, 1e-5f, 1)));
}

// How far a sample of the given magnitude lies above the threshold, in dB, as the detector takes it: never below its
// floor, kDenormalGuard, which every magnitude at or under the threshold gives.
inline float vorndsp_CompOver(const VornEnvFollower& follower, float magnitude) {
    return std::max(0.0f, gainToDb(magnitude) - follower.threshold) + kDenormalGuard;
}

// The change in dB that the detector's level of `channel` asks for after one more sample that lies `over` dB above
// the threshold.
inline float vorndsp_CompChange(VornEnvFollower& follower, float over, int channel) {
    float& level = follower.level[channel];
    level = (level - over) * (over > level ? follower.attackCoef : follower.releaseCoef) + over;
    return (level - kDenormalGuard) * (follower.slope - 1);
}

// Less change than this would round to a gain of 1 anyway.
inline bool vorndsp_CompActs(float change) { return !(std::abs(change) < 1e-7f); }

// Advances the detector of `channel` by one sample of the given magnitude and returns the gain for that sample.
inline float vorndsp_CompGain(VornEnvFollower& follower, float magnitude, int channel) {
    const float change = vorndsp_CompChange(follower, vorndsp_CompOver(follower, magnitude), channel);
    return vorndsp_CompActs(change) ? dbToGain(change) : 1;
}

// The largest magnitude that surely lies under the threshold: one that takes the detector's floor whatever the
// logarithm's rounding (a thousandth below is 0.009 dB). Below kSilenceDb even silence lies over it: then none.
inline float vorndsp_CompQuietBelow(const VornEnvFollower& follower) {
    return follower.threshold >= kSilenceDb ? 0.999f * dbToGain(follower.threshold) : -1;
}

// Whether the level of `channel` rests on the detector's floor, where a sample under the threshold leaves it.
inline bool vorndsp_CompRests(const VornEnvFollower& follower, int channel) {
    return follower.level[size_t(channel)] == kDenormalGuard;
}
