// Test signals, and measurements of rendered audio.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

using Signal = std::vector<float>;

struct StereoSignal {
    Signal left, right;

    bool operator==(const StereoSignal&) const = default;
};

inline Signal impulse(size_t length, float height = 1) {
    Signal signal(length);
    signal[0] = height;
    return signal;
}

inline Signal sine(size_t length, double frequency, double sampleRate, float amplitude = 1) {
    Signal signal(length);
    for (size_t i = 0; i < length; ++i)
        signal[i] = amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(i) / sampleRate));
    return signal;
}

inline float peak(std::span<const float> signal) {
    float largest = 0;
    for (const float sample : signal) largest = std::max(largest, std::abs(sample));
    return largest;
}

inline double rms(std::span<const float> signal) {
    double sum = 0;
    for (const double sample : signal) sum += sample * sample;
    return std::sqrt(sum / double(signal.size()));
}

inline bool isFinite(std::span<const float> signal) {
    return std::ranges::all_of(signal, [](float sample) { return std::isfinite(sample); });
}

inline double decibels(double gain) { return 20 * std::log10(gain + 1e-30); }

// The amplitude of the sine at that frequency, through a Hann window.
inline double amplitudeAt(std::span<const float> signal, double frequency, double sampleRate) {
    const auto length = double(signal.size());
    std::complex<double> sum;
    for (size_t i = 0; i < signal.size(); ++i) {
        const double turn = 2 * std::numbers::pi * double(i);
        sum += std::polar(1.0, turn * frequency / sampleRate) * (signal[i] * (1 - std::cos(turn / length)));
    }
    return 2 * std::abs(sum) / length;
}

// The strength of a partial that a modulation spreads over lines `modulation` hertz apart: the root of the sum of their
// powers, which a vibrato or a tremolo leaves as it was.
inline double spreadAmplitudeAt(std::span<const float> signal, double frequency, double modulation, double sampleRate) {
    constexpr int kLines = 16;  // each way: enough for a vibrato of a semitone at 5 Hz on the fifth partial of C6
    double power = 0;
    for (int line = -kLines; line <= kLines; ++line)
        power += std::pow(amplitudeAt(signal, frequency + line * modulation, sampleRate), 2);
    return std::sqrt(power);
}

// A staircase of one step a sub-block moves each partial's sidebands, `modulation` hertz from it, a sub-block's rate
// further away. Gives the strongest of those lines beside the first four partials, against `reference`.
inline double staircaseDb(std::span<const float> signal, double fundamental, double modulation, int subBlock,
                          double sampleRate, double reference) {
    const double rate = sampleRate / subBlock;
    double worst = 0;
    for (int partial = 1; partial <= 4; ++partial)
        for (const double side : {-rate, rate})
            for (const double sideband : {-modulation, 0.0, modulation})
                worst = std::max(worst, amplitudeAt(signal, partial * fundamental + side + sideband, sampleRate));
    return decibels(worst / reference);
}
