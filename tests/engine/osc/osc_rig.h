// An oscillator in a voice slot, and what its tests measure.
#pragma once

#include <gtest/gtest.h>

#include "engine/support/block_rig.h"
#include "params/oscillators.h"
#include "params/waves.h"

// The measuring functions below count in this rate whatever rate a rig was built with: a 440 Hz
// tone rendered at 96000 would read as 220.
inline constexpr double kRate = 48000;

using Settings = std::vector<std::pair<int, double>>;

// A row present in both stays in twice, and since apply() sets rows in order, the value from `b`
// is set last.
inline Settings operator+(Settings a, const Settings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline double frequencyOf(double note) { return 440 * std::exp2((note - 69) / 12); }

struct OscRig : BlockRig {
    static constexpr VornPortSlots kMonoOut{{kPortOsc1}, kSlotMonoOut};
    static constexpr VornPortSlots kStereoOut{{kPortOsc3, kPortOsc3 + 1}, kSlotStereoOut};

    explicit OscRig(FourCC type, const Settings& settings = {}, const VornPortSlots& offered = kMonoOut,
                    float rate = kRate)
        : BlockRig(type, rate, offered, kVornSlot_Osc3) {
        apply(settings);
    }

    void apply(const Settings& settings) {
        for (const auto& [index, value] : settings) EXPECT_EQ(set(index, value), KIV_OK) << "row " << index;
    }

    // `input`, if any, goes to the left audio input and, inverted, to the right.
    StereoSignal render(size_t length, const Signal& input = {}) {
        StereoSignal out;
        // The last piece may be shorter: 7 samples with a subBlock of 3 run as 3, 3 and 1. A
        // non-empty `input` must hold at least `length` samples.
        for (size_t done = 0; done < length; done += size_t(subBlock)) {
            const Signal none(std::min(length - done, size_t(subBlock)));
            for (size_t i = 0; i < none.size() && !input.empty(); ++i)
                ports[kPortInput + 1][i] = -(ports[kPortInput][i] = input[done + i]);
            // Silences the ports from kPortOsc1 up to kPortFilter1 before each piece, so nothing
            // of the previous one is left in them.
            for (int port = kPortOsc1; port < kPortFilter1; ++port) std::ranges::copy(none, ports[size_t(port)]);
            const StereoSignal part = process(none, none);
            out.left.insert(out.left.end(), part.left.begin(), part.left.end());
            out.right.insert(out.right.end(), part.right.begin(), part.right.end());
        }
        return out;
    }

    Signal play(int note, size_t length, int velocity = 127) {
        noteOn(note, velocity);
        return render(length).left;
    }

    struct Drawing {
        Signal points;
        std::vector<int32_t> masks;
        int cycles;
    };

    Drawing draw(int32_t drawing, int count) {
        Drawing drawn{Signal(size_t(count)), std::vector<int32_t>(size_t(count))};
        // The request points into the vectors of `drawn`, which therefore need their full size
        // before the call and must not be resized during it.
        VornDrawRequest request{.count = count, .samples = drawn.points.data(), .waveMasks = drawn.masks.data()};
        EXPECT_EQ(block->PropGet(kVornPropID_Draw_Object, drawing, &request), KIV_OK);
        drawn.cycles = request.divisions;
        return drawn;
    }
};

// The amplitude of the sine at that frequency, through a window whose side lobes lie below all that is measured here.
inline double levelAt(std::span<const float> signal, double frequency) {
    const std::complex<double> turn = std::polar(1.0, 2 * std::numbers::pi * frequency / kRate);
    std::complex<double> sum, phasor = 1;
    double area = 0;
    for (size_t i = 0; i < signal.size(); ++i, phasor *= turn) {
        // A Gaussian over -6 to 6 deviations, so the weight at the ends is about 1.5e-8. A longer
        // signal narrows the response: 16384 samples give a deviation of some 5.6 Hz.
        const double x = 12 * (double(i) / double(signal.size()) - 0.5), weight = std::exp(-x * x / 2);
        sum += phasor * (signal[i] * weight);
        area += weight;
    }
    // A real sine puts half its amplitude at the positive frequency, hence the 2; dividing by the
    // window's area makes the result independent of length.
    return 2 * std::abs(sum) / area;
}

// The strongest image below `top` hertz of the harmonics beyond half the rate, in dB against `reference`.
inline double worstAlias(std::span<const float> signal, double fundamental, double reference, double top = 16000) {
    double worst = 0;
    for (int harmonic = int(kRate / 2 / fundamental) + 1; harmonic * fundamental < 3 * kRate; ++harmonic) {
        const double image = std::abs(std::remainder(harmonic * fundamental, kRate));
        // An image this close to a true harmonic can't be told from it and is skipped: the 100th
        // harmonic of 440 Hz, 44000, folds to 4000, just 40 Hz from the ninth at 3960.
        const bool onHarmonic = std::abs(std::remainder(image, fundamental)) < 50;
        if (image < top && !onHarmonic) worst = std::max(worst, levelAt(signal, image));
    }
    return decibels(worst / reference);
}

// From the first and the last rising zero crossing.
inline double pitchOf(std::span<const float> signal) {
    std::vector<double> crossings;
    for (size_t i = 64; i < signal.size(); ++i)
        if (signal[i - 1] < 0 && signal[i] >= 0)
            crossings.push_back(double(i) - signal[i] / (signal[i] - signal[i - 1]));
    // Holds only for waves that rise through zero once a cycle. Without two crossings the result
    // is 0, which centsOff() turns into minus infinity, so a silent signal fails any tolerance.
    return crossings.size() < 2 ? 0 : kRate * double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

inline double centsOff(double frequency, double note) { return 1200 * std::log2(frequency / frequencyOf(note)); }

// `b` must be at least as long as `a`, whose length the result keeps.
inline Signal difference(Signal a, const Signal& b) {
    for (size_t i = 0; i < a.size(); ++i) a[i] -= b[i];
    return a;
}
