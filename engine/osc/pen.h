// Turns a drawn line into band-limited samples.
//
// The line is sampled as it is, and wherever it jumps or bends, the difference between the ideal step or corner and a
// low-passed one is added (32-tap Kaiser sinc). For straight segments that equals filtering the continuous signal:
// flat to 0.39 of the sample rate (0.1 dB), half at 0.47, 15 dB down at 0.5, and 105 dB or more down from 0.58, so that
// no harmonic beyond half the rate folds back below 0.42 of it (20 kHz at 48 kHz). The slope must be that steep because
// a vibrato spreads the image of harmonic k k times as wide as the fundamental: an image high in the band, 75 dB down,
// still crosses into the gaps between the harmonics there. Between the kernel's rows a corner's place is interpolated,
// which leaves lines some 112 dB or more below a saw's fundamental. Work is per corner, not per sample, so a saw costs
// little more than filling the buffer.
//
// A corner also changes the samples before it. The pen therefore draws `kLead` samples ahead of the output: the
// waveform is not delayed, only changes to it are.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "dsp/wide.h"
#include "osc/sinc.h"

class VornPen {
public:
    static constexpr int kLead = 16;
    static constexpr int kTaps = 2 * kLead;
    static constexpr int kMaxCount = 256;

    // What a pen leaves for the next buffer. A default one starts from silence.
    struct Memory {
        // The time, in samples of the coming output, at which drawing goes on.
        int start() const { return started ? kLead : 0; }

        std::array<float, kTaps> tail{};
        float value = 0, slope = 0;
        bool started = false;
    };

    // Builds the kernels. Not on the audio thread.
    static void initTables();

    // The line must be drawn without gaps from memory.start() to end(). Inline, since an oscillator makes one in every
    // render, and short renders make its call a good part of what it costs.
    VornPen(Memory& memory, int count) : VornPen(memory, count, kernels()) {}

    double end() const { return count + kLead; }

    // A straight segment up to time `until`; the slope is per sample. `Width` is the vector it is written in: kLanes
    // on every processor, kWideLanes in a function built for the wide vectors. Both give the same samples.
    template <int Width = kLanes>
    void line(double until, float startValue, float startSlope) {
        const int first = turn<Width>(startValue, startSlope);
        LanesOf<Width> elapsed;
        firstTimes<Width>(elapsed, float(first - time));
        // Whole vectors: the next segment overwrites what spills over.
        const int stop = ceiling(until);
        for (int i = first; i < stop; i += Width, nextTimes<Width>(elapsed))
            lanesAt<Width>(&samples[i]) = startValue + elapsed * startSlope;
        moveTo(until, stop, startValue + float(until - time) * startSlope, startSlope);
    }

    // A parabola up to time `until`, value + slope t + bend t^2 at t samples in: a straight piece of a wave whose pitch
    // glides. It ends with the slope that it has there.
    template <int Width = kLanes>
    void bend(double until, float startValue, float startSlope, float startBend) {
        const int first = turn<Width>(startValue, startSlope);
        LanesOf<Width> elapsed;
        firstTimes<Width>(elapsed, float(first - time));
        const int stop = ceiling(until);
        for (int i = first; i < stop; i += Width, nextTimes<Width>(elapsed))
            lanesAt<Width>(&samples[i]) = startValue + elapsed * (startSlope + elapsed * startBend);
        const float length = float(until - time);
        moveTo(until, stop, startValue + length * (startSlope + length * startBend),
               startSlope + 2 * length * startBend);
    }

    // A curve that is gentle enough to be sampled as it is. fill(offset, samples) writes it from `offset` samples after
    // its start.
    struct Tangent {
        float value, slope;
    };
    template <int Width = kLanes, class Fill>
    void curve(double until, Tangent from, Tangent to, Fill&& fill) {
        const int first = turn<Width>(from.value, from.slope);
        const int stop = ceiling(until);
        fill(first - time, std::span(&samples[first], size_t(stop - first)));
        moveTo(until, stop, to.value, to.slope);
    }

    // Writes `count` samples under `gain`, and to `second`, unless null, under `secondGain`; updates the memory.
    void finish(float* out, float gain = 1, float* second = nullptr, float secondGain = 1);

    // Where finish() writes: `out` under `gain`, and `second`, unless null, under `secondGain`.
    struct Output {
        float* out;
        float gain = 1;
        float* second = nullptr;
        float secondGain = 1;
    };

    // What a pen makes of `count` samples drawn as one line from memory.start() to end(), as finish() writes them,
    // where the line goes on from the memory without a jump or a corner: then all that the pen would add to it is the
    // tail of residuals that the memory holds, and the samples need none of the pen's buffers. False, with nothing
    // done, where it would turn, or where the memory has not started or the render is shorter than the tail. Inline, as
    // the pen is, since it stands for the whole render.
    static bool drawStraight(Memory& memory, int count, Tangent line, const Output& to) {
        if (!goesOn(memory, count, line)) return false;
        if (vorndsp_WideVectors())
            straightWide(memory.tail.data(), count, line, 0, to);
        else
            straightBaseline(memory.tail.data(), count, line, 0, to);
        memory.value = line.value + float(count) * line.slope;
        memory.slope = line.slope;
        return true;
    }

    // The same for a parabola, as bend() draws it.
    static bool drawBent(Memory& memory, int count, Tangent line, float bend, const Output& to) {
        if (!goesOn(memory, count, line)) return false;
        if (vorndsp_WideVectors())
            bentWide(memory.tail.data(), count, line, bend, to);
        else
            bentBaseline(memory.tail.data(), count, line, bend, to);
        const float length = float(count);
        memory.value = line.value + length * (line.slope + length * bend);
        memory.slope = line.slope + 2 * length * bend;
        return true;
    }

private:
    static constexpr int kPhases = 128;

    // Residuals by the corner's place between two samples. The margins of zeros let a row be read shifted, so that the
    // sums it is added to stay aligned and corners in quick succession do not stall on each other's stores.
    using Kernel = std::array<std::array<float, kLanes + kTaps + kLanes>, kPhases + 1>;
    struct Kernels {
        Kernels();  // integrates the impulse response
        Kernel step{}, corner{};
    };
    static const Kernels& kernels() {
        static const Kernels built;
        return built;
    }

    static int ceiling(double t) { return int(t) + (int(t) < t); }

    // The times from a segment's start of a vector's samples, the first `lead` after it, and those of the next vector.
    // A wide vector counts them as two of four lanes would, with the same roundings.
    template <int Width>
    static void firstTimes(LanesOf<Width>& elapsed, float lead) {
        static_assert(Width == kLanes || Width == kWideLanes);
        const Lanes four = Lanes{0, 1, 2, 3} + lead;
        if constexpr (Width == kLanes)
            elapsed = four;
        else
            elapsed = __builtin_shufflevector(four, four + float(kLanes), 0, 1, 2, 3, 4, 5, 6, 7);
    }
    template <int Width>
    static void nextTimes(LanesOf<Width>& elapsed) {
        for (int i = 0; i < Width; i += kLanes) elapsed += float(kLanes);
    }

    // Smooths the change from the last segment; gives the first sample of the new one.
    template <int Width = kLanes>
    int turn(float newValue, float newSlope) {
        const int first = firstSample;
        if (jumps(value, newValue)) addResidual<Width>(step, first, newValue - value);
        if (bends(slope, newSlope)) addResidual<Width>(corner, first, newSlope - slope);
        return first;
    }
    // Smaller changes are not heard, and cost nothing.
    static bool jumps(float from, float to) { return std::abs(to - from) > 1e-6f; }
    static bool bends(float from, float to) { return std::abs(to - from) > 1e-7f; }

    // The kernel's row is read from the last multiple of kLanes before the corner, in vectors of `Width` as far as
    // they go and of kLanes after: each sum is the baseline's.
    template <int Width>
    void addResidual(const Kernel& kernel, int first, float amount) {
        const double place = (first - time) * kPhases;
        const int row = std::min(int(place), kPhases - 1), shift = first & (kLanes - 1);  // `first` is not negative
        const float late = float(place - row) * amount, early = amount - late;
        const float *a = &kernel[row][kLanes - shift], *b = &kernel[row + 1][kLanes - shift];
        float* into = &residuals[first - shift];
        constexpr int kSpan = kTaps + kLanes;
        int i = 0;
        for (; i + Width <= kSpan; i += Width)
            lanesAt<Width>(into + i) += early * lanesAt<Width>(a + i) + late * lanesAt<Width>(b + i);
        for (; i < kSpan; i += kLanes) lanesAt(into + i) += early * lanesAt(a + i) + late * lanesAt(b + i);
    }

    // All the loads, then all the stores, which a loop would have the compiler turn into a call of memmove.
    static void copyTaps(const float* source, float* target) {
        [&]<size_t... k>(std::index_sequence<k...>) {
            const Lanes taps[] = {lanesAt(source + k * kLanes)...};
            ((lanesAt(target + k * kLanes) = taps[k]), ...);
        }
        (std::make_index_sequence<kTaps / kLanes>());
    }
    // Whether a line drawn over a whole render from `memory` would add nothing to its tail.
    static bool goesOn(const Memory& memory, int count, Tangent line) {
        return memory.started && count >= kTaps && !jumps(memory.value, line.value) && !bends(memory.slope, line.slope);
    }
    // The samples and the tail of drawStraight() and drawBent(), in the vectors of every processor or in the wide ones.
    static void straightBaseline(float* tail, int count, Tangent line, float bend, const Output& to);
    VORN_WIDE_EXACT_TARGET static void straightWide(float* tail, int count, Tangent line, float bend, const Output& to);
    static void bentBaseline(float* tail, int count, Tangent line, float bend, const Output& to);
    VORN_WIDE_EXACT_TARGET static void bentWide(float* tail, int count, Tangent line, float bend, const Output& to);
    // The samples of finish(), in the vectors of every processor or in the wide ones.
    void finishSamples(float* out, float gain, float* second, float secondGain) const;
    VORN_WIDE_TARGET void finishSamplesWide(float* out, float gain, float* second, float secondGain) const;

    // `first` is the first whole sample at or after `newTime`, which the segment has just worked out for its end.
    void moveTo(double newTime, int first, float newValue, float newSlope) {
        time = newTime, firstSample = first, value = newValue, slope = newSlope;
    }

    VornPen(Memory& from, int sampleCount, const Kernels& built)
        : memory(from),
          step(built.step),
          corner(built.corner),
          count(sampleCount),
          time(from.start()),
          firstSample(from.start()),
          value(from.value),
          slope(from.slope) {
        // In whole vectors. The bounds are local, since a vector store might write anything as far as the compiler
        // knows. The compiler makes the loop a call of memset, which leaves out the tail that is copied over anyway.
        for (int i = 0; i < kLead; i += kLanes) lanesAt(samples + i) = lanesAt(residuals + i) = Lanes{};
        copyTaps(from.tail.data(), residuals + kLead);
        for (int i = kLead + kTaps, end = kLead + sampleCount + kTaps + kLanes; i < end; i += kLanes)
            lanesAt(&residuals[i]) = Lanes{};
    }

    Memory& memory;
    const Kernel &step, &corner;
    int count;
    double time;
    int firstSample;  // ceiling(time)
    float value, slope;
    alignas(16) float samples[kMaxCount + kLead + 2 * kWideLanes];
    alignas(16) float residuals[kLead + kMaxCount + kTaps + kLanes];  // begins kLead samples before the output
};
