// One wave of an oscillator: a form with its duty, start phase, quantiser, gain and offset, and the ways to play it.
// Phases count cycles; the whole part tells the "(R)" shapes which pattern to draw.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>

#include "osc/pen.h"
#include "osc/wave_tables.h"

// Cycles a sample. Any faster and even the fundamental is filtered away, so the work stays bounded.
inline constexpr double kMaxIncrement = 0.7;

// 1 / x, divided out again only when x changes: a pitch mostly stays where it is from one sub-block to the next.
class VornReciprocal {
public:
    double of(double x) {
        if (x != last) last = x, value = 1 / x;
        return value;
    }

private:
    double last = 0, value = 1 / 0.0;
};

struct VornOscWave {
    // `degrees` is the place in the form at which the cycle starts.
    void setTiming(float newDuty, float degrees);

    // Takes over the form, and moves the continuous settings `share` (0..1) of the way.
    void approach(const VornOscWave& target, float share);

    // As it is, for drawings.
    float valueAt(double phase) const;

    // Draws it from time `from` to `until`. A `sign` of 1 or -1 forces that sign on it. A caller that draws the same
    // wave again and again keeps a memo of it, which saves a division and a look-up each time. With a memo and no sign
    // to force, a stretch that is one straight piece at one speed, the usual case, is drawn as the tracer would draw it
    // but without its choices.
    struct Memo;
    void trace(VornPen& pen, double phase, double increment, double from, double until, float sign = 0,
               Memo* memo = nullptr) const;

    // As trace() with a memo and no sign to force, for a pitch that glides: `increment` at `from`, changing by `glide`
    // each sample. A wave of straight pieces at an even duty, whose steps are not heard, is drawn piece by piece as
    // parabolas, whose corners fall at their exact times; the answer is false, and nothing drawn, for any other.
    bool traceGliding(VornPen& pen, double phase, double increment, double glide, double from, double until,
                      Memo& memo) const;

    // A render of `count` samples that trace() with this memo and no sign to force would draw as one straight piece at
    // one speed, from the start of `memory` to its end, written as the pen would write it (VornPen::drawStraight());
    // false, with nothing done, for any other.
    bool drawStraight(VornPen::Memory& memory, int count, double phase, double increment, Memo& memo,
                      const VornPen::Output& to) const;

    // The same for a pitch that glides as in traceGliding(), where the render is one parabola.
    bool drawBent(VornPen::Memory& memory, int count, double phase, double increment, double glide, Memo& memo,
                  const VornPen::Output& to) const;

    // At any phases, with the harmonics that a pitch of `increment` leaves room for.
    void read(std::span<const double> phases, double increment, float* out) const;

    bool operator==(const VornOscWave&) const = default;

    int form = shapes::kSine;
    int quantizeSteps = 0;
    float duty = 0.5f;
    float offset = 0;  // cycles
    float gain = 1;
    float dc = 0;
};

struct VornOscWave::Memo {
    const VornCycleTable* tableOf(int form) {
        if (form != lastForm) lastForm = form, table = vornosc_CycleTable(form);
        return table;
    }

    VornReciprocal period;

private:
    int lastForm = shapes::kSilence;
    const VornCycleTable* table = nullptr;
};

// While settings move, they take their way in slices of 16 samples.
inline int movingSlices(double start, double end) { return std::max(int(end - start) / 16, 1); }

// The slices of one speed each that a pitch needs to glide by `change` cycles a sample from `start` to `end`. Each
// slice plays at the speed of its middle, so that the phase at its end is the glide's own, and between the ends it
// strays by a parabola, whose first term puts lines beside every partial near change N / (2 pi^2 n^2) below it for n
// slices over N samples. Enough slices keep them 100 dB down, or as near as slices of 16 samples come. (A slice at the
// speed of its end strays by a sawtooth, whose lines are pi times stronger and would need 1.8 times the slices.)
inline int glidingSlices(double change, double start, double end) {
    constexpr double kLines = 1 / (2 * std::numbers::pi * std::numbers::pi * 1e-5);
    const double needed = std::ceil(std::sqrt(std::abs(change) * (end - start) * kLines));
    return int(std::clamp(needed, 1.0, double(movingSlices(start, end))));
}

// Calls draw(until, share, middle) for each of `slices` even slices of the whole samples from `start` to `end`.
// `share` is the part of the remaining way that the settings have to go by the end of that slice, and `middle` the
// part that a pitch has to go from the middle of the slice before (from the start, for the first) to the middle of
// this one; after the last the pitch still has the rest of its way to go.
template <class Draw>
void drawInSlices(double start, double end, int slices, Draw&& draw) {
    const int length = int(end - start);
    const auto middle = [slices](int i) { return i == 1 ? 0.5f / float(slices) : 1.f / (float(slices - i) + 1.5f); };
    for (int i = 1; i < slices; ++i) draw(start + i * length / slices, 1.f / float(slices - i + 1), middle(i));
    draw(end, 1.f, middle(slices));
}

// The samples in which a phase of `speed` cycles a sample, which changes by `glide` each sample, goes `distance`
// cycles; infinite if it never gets there.
inline double glidingTime(double distance, double speed, double glide) {
    const double root = speed * speed + 2 * glide * distance;
    return root > 0 && speed + std::sqrt(root) > 0 ? 2 * distance / (speed + std::sqrt(root))
                                                   : std::numeric_limits<double>::infinity();
}

// Keeps a phase small enough to stay precise.
inline double foldedPhase(double phase) {
    constexpr double kCycles = 65536;
    return phase >= 0 && phase < kCycles ? phase : phase - std::floor(phase / kCycles) * kCycles;
}

// The start of the next cycle, or of this one if it has only just begun.
inline double restartedPhase(double phase) { return std::ceil(phase - 1e-6); }
