// First-order sections: low passes, a follower, the DC blocker, and the feedback of a comb.
// A record belongs to one thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "dsp/denormal.h"

// y = (1 - p) x + p y with p = exp(-2 pi cutoff / rate). Stable at any cutoff.
struct VornOnePole {
    float sampleRate = 44100;
    float cutoff = 1000;
    float coef = 1;     // 1 - p
    float negPole = 0;  // -p
    std::array<float, 2> y{};

    float Step(float x, int channel = 0) { return y[channel] = coef * x - negPole * y[channel]; }
    void Clear() { y = {}; }
};

// Sets the cutoff (a negative one counts as 1 Hz) and returns the negated pole.
inline float vorndsp_OnePoleCoef(VornOnePole& filter, float cutoff) {
    filter.cutoff = cutoff < 0 ? 1 : cutoff;
    const float pole = std::exp(-2 * std::numbers::pi_v<float> * filter.cutoff / filter.sampleRate);
    filter.coef = 1 - pole;
    return filter.negPole = -pole;
}

// Keeps the cutoff and clears the memories.
inline void vorndsp_OnePoleSetSampleRate(VornOnePole& filter, float sampleRate) {
    filter.sampleRate = sampleRate;
    filter.Clear();
    vorndsp_OnePoleCoef(filter, filter.cutoff);
}

// ---- The one-pole follower
//
// It goes towards its target as a one-pole low pass goes towards a step: after n samples, pole^n of the way is left,
// with pole = exp(-2 pi cutoff / rate). It is moved by a count of samples, not by calls, so that one moved once a
// render keeps its speed however the renders are cut. `kStep` samples make a step (the samples short of one wait
// for the next move); a double keeps a slow step's pole from rounding to 1.

// The share of the way that a follower at `cutoff` leaves in `samples` samples.
template <class T>
T vorndsp_FollowerPole(float cutoff, float sampleRate, int samples = 1) {
    return std::exp(T(-2) * std::numbers::pi_v<T> * T(cutoff) * T(samples) / T(sampleRate));
}

template <class T = float, int kStep = 1>
struct VornFollower {
    T target = 0, value = 0;
    T pole = 0;   // the share of the way left after a step
    int due = 0;  // samples towards the next step

    void setCutoff(float cutoff, float sampleRate) { pole = vorndsp_FollowerPole<T>(cutoff, sampleRate, kStep); }
    T advance(int samples) {
        int steps = samples;
        if constexpr (kStep > 1) {
            due += samples;
            steps = due / kStep;
            due -= steps * kStep;
            if (steps == 0) return value;
        }
        return value = target + (value - target) * std::pow(pole, T(steps));
    }
    void jump() { value = target; }
};

// The share of the rate up to which the zero-delay-feedback filters may be tuned.
inline constexpr float kHighestZdfCutoffShare = 0.42f;

// The coefficient of a zero-delay-feedback one-pole. The cutoff must stay below half the rate.
struct VornZdfOnePole {
    float sampleRate = 44100;
    float cutoff = 10000;
    double coef = 1;  // G / (G + 1) with G = tan(pi cutoff / rate)
};

inline double vorndsp_ZdfOnePoleCoef(VornZdfOnePole& filter, float cutoff) {
    filter.cutoff = cutoff < 0 ? 1 : cutoff;
    const double g = std::tan(std::numbers::pi * filter.cutoff / filter.sampleRate);
    return filter.coef = g / (g + 1);
}

// One step of a trapezoidal integrator with memory `z`; returns the low pass. The high pass is x minus that.
inline double vorndsp_ZdfStep(double coef, double& z, double x) {
    const double rise = (x - z) * coef;
    const double low = rise + z;
    z = low + rise;
    return low;
}

// The rate at which a pole given as a number is that number: elsewhere it is the pole that falls as far in a second.
inline constexpr float kPoleReferenceRate = 48000;

// That pole at `sampleRate`: p^(48000 / rate), the same corner and the same time constant at every rate.
inline float vorndsp_PoleAtRate(float pole, float sampleRate) {
    if (sampleRate == kPoleReferenceRate || pole <= 0) return pole;
    return float(std::pow(double(pole), double(kPoleReferenceRate) / double(sampleRate)));
}

// y = x - x1 + pole * y1. 0.995 at 48 kHz puts the corner at 38 Hz; vorndsp_DcBlockerSetSampleRate keeps it there.
struct VornDcBlocker {
    static constexpr float kPole = 0.995f;  // at 48 kHz

    float pole = kPole;
    std::array<float, 2> x1{}, y1{};

    float Step(float x, int channel) {
        y1[channel] = (x - x1[channel]) + pole * y1[channel];
        x1[channel] = x;
        return y1[channel];
    }
    void Clear() { x1 = y1 = {}; }
};

// Clears the memories, and sets the pole that is 0.995 at 48 kHz for `sampleRate`.
inline void vorndsp_DcBlockerSetSampleRate(VornDcBlocker& blocker, float sampleRate) {
    blocker.Clear();
    blocker.pole = vorndsp_PoleAtRate(VornDcBlocker::kPole, sampleRate);
}

inline void vorndsp_DcBlock(VornDcBlocker& blocker, float* buffer, size_t n) {
    VornDcBlocker local = blocker;
    for (size_t i = 0; i < n; ++i) buffer[i] = local.Step(buffer[i] + kDenormalGuard, 0);
    blocker = local;
}

// Step on both channels, in two passes: first the differences x - x1, which vectorise, then the recursion, whose
// two channels wait on each other for nothing. The arithmetic is Step's, in Step's order. A blocker at rest (its
// memories those that silence leaves) passes silence and keeps its rest.
inline void vorndsp_DcBlockStereo(VornDcBlocker& blocker, float* a, float* b, size_t n) {
    const bool rests = blocker.y1 == std::array{0.0f, 0.0f} && blocker.x1 == std::array{kDenormalGuard, kDenormalGuard};
    if (rests && std::all_of(a, a + n, [](float x) { return x == 0; }) &&
        std::all_of(b, b + n, [](float x) { return x == 0; })) {
        std::fill_n(a, n, 0.0f);  // as Step gives, which makes a -0 a +0
        std::fill_n(b, n, 0.0f);
        return;
    }
    constexpr size_t kPiece = 64;
    std::array<float, kPiece> changeA, changeB;
    for (size_t start = 0; start < n; start += kPiece) {
        float* const pieceA = a + start;
        float* const pieceB = b + start;
        const size_t count = std::min(kPiece, n - start);
        changeA[0] = (pieceA[0] + kDenormalGuard) - blocker.x1[0];
        changeB[0] = (pieceB[0] + kDenormalGuard) - blocker.x1[1];
        for (size_t i = 1; i < count; ++i) {
            changeA[i] = (pieceA[i] + kDenormalGuard) - (pieceA[i - 1] + kDenormalGuard);
            changeB[i] = (pieceB[i] + kDenormalGuard) - (pieceB[i - 1] + kDenormalGuard);
        }
        blocker.x1 = {pieceA[count - 1] + kDenormalGuard, pieceB[count - 1] + kDenormalGuard};
        const float pole = blocker.pole;
        float yA = blocker.y1[0], yB = blocker.y1[1];
#pragma GCC unroll 4
        for (size_t i = 0; i < count; ++i) {
            pieceA[i] = yA = changeA[i] + pole * yA;
            pieceB[i] = yB = changeB[i] + pole * yB;
        }
        blocker.y1 = {yA, yB};
    }
}

struct VornCombFeedback {
    float sampleRate = 44100;
    float weight = 0;
    float feedback = 0;
    float inputWeight = 0;  // (1 - feedback) * weight

    void SetFeedback(float gain) {
        feedback = gain;
        inputWeight = (1 - gain) * weight;
    }
};

// The feedback with which a loop of `length` samples falls by 60 dB in `seconds`.
inline void vorndsp_FeedbackForDecay(VornCombFeedback& comb, int length, float seconds) {
    comb.SetFeedback(float(std::pow(10.0, float(-3.0 * length / comb.sampleRate) / seconds)));
}

// The same with a `sign` of 1 or -1, and never beyond unity.
inline void vorndsp_FeedbackForDecayClamped(VornCombFeedback& comb, int length, float seconds, float sign) {
    vorndsp_FeedbackForDecay(comb, length, seconds);
    comb.SetFeedback(std::clamp(comb.feedback * sign, -1.0f, 1.0f));
}
