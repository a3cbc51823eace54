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

// The amplitudes of a signal's lines through a Hann window, from 0 Hz in steps of `sampleRate / size`, for a size of
// the first power of two that holds it.
inline std::vector<double> lineAmplitudes(std::span<const float> signal) {
    size_t size = 1;
    while (size < signal.size()) size *= 2;
    std::vector<std::complex<double>> x(size);
    const auto length = double(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        x[i] = signal[i] * (1 - std::cos(2 * std::numbers::pi * double(i) / length));
    for (size_t i = 1, j = 0; i < size; ++i) {  // bit reversal, then radix-2 butterflies
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t half = 1; half < size; half *= 2) {
        const auto turn = std::polar(1.0, -std::numbers::pi / double(half));
        for (size_t start = 0; start < size; start += 2 * half) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < half; ++k, w *= turn) {
                const auto odd = x[start + k + half] * w;
                x[start + k + half] = x[start + k] - odd;
                x[start + k] += odd;
            }
        }
    }
    std::vector<double> amplitudes(size / 2);
    for (size_t k = 0; k < amplitudes.size(); ++k) amplitudes[k] = 2 * std::abs(x[k]) / length;
    return amplitudes;
}

// How far a modulation of `modulation` hertz spreads a partial, as the index of a frequency modulation: from the
// second moment of the lines around it, which is half the index squared for a vibrato and small for a tremolo.
inline double spreadIndex(std::span<const float> signal, double frequency, double modulation, double sampleRate) {
    constexpr int kLines = 24;
    double power = 0, moment = 0;
    for (int line = -kLines; line <= kLines; ++line) {
        const double p = std::pow(amplitudeAt(signal, frequency + line * modulation, sampleRate), 2);
        power += p;
        moment += p * line * line;
    }
    return std::sqrt(2 * moment / power);
}

// How many lines `modulation` hertz apart a modulation that spreads the fundamental by `index` spreads a partial over,
// each way: as many as hold its spread to 100 dB below.
inline double clusterLines(int partial, double index) {
    const double own = partial * index;
    return own + 3 * std::cbrt(own) + 6;
}

// A staircase, or any cut that repeats every `period` samples, leaves lines beside each partial at multiples of
// `sampleRate / period`; a modulation of `modulation` hertz spreads each of them into a cluster as wide as the
// partial's own. Gives the strongest line of those clusters beside the first four partials, against `reference`,
// leaving out each partial's own cluster: as many lines each way as hold its spread to 100 dB below. They are looked
// for up to `reach` hertz from each partial, half the fundamental unless given; further out, where a line may fall
// among the next partials, it is left out wherever it falls into the cluster of any of the first sixteen.
inline double staircaseDb(std::span<const float> signal, double fundamental, double modulation, int period,
                          double sampleRate, double reference, double reach = 0) {
    const std::vector<double> lines = lineAmplitudes(signal);
    const double bin = sampleRate / double(2 * lines.size());
    const auto lineAt = [&](double frequency) {
        const auto k = size_t(std::lround(frequency / bin));
        return k < 1 || k + 1 >= lines.size() ? 0.0 : std::max({lines[k - 1], lines[k], lines[k + 1]});
    };
    const double index = spreadIndex(signal, fundamental, modulation, sampleRate), rate = sampleRate / period;
    const auto inAnyCluster = [&](double frequency) {
        for (int partial = 1; partial <= 16; ++partial)
            if (std::abs(frequency - partial * fundamental) <= clusterLines(partial, index) * modulation + 2 * bin)
                return true;
        return false;
    };
    if (reach == 0) reach = fundamental / 2;
    double worst = 0;
    for (int partial = 1; partial <= 4; ++partial) {
        const double spread = clusterLines(partial, index);
        for (int multiple = 1; multiple * rate <= reach; ++multiple)
            for (const double side : {-1.0, 1.0})
                for (int line = -int(spread); line <= int(spread); ++line) {
                    const double offset = side * multiple * rate + line * modulation;
                    const double frequency = partial * fundamental + offset;
                    if (std::abs(offset) <= spread * modulation + 2 * bin || frequency <= 0) continue;
                    if (multiple * rate > fundamental / 2 && inAnyCluster(frequency)) continue;
                    worst = std::max(worst, lineAt(frequency));
                }
    }
    return decibels(worst / reference);
}

// The strongest line anywhere from 20 Hz to half the rate that lies in no partial's own cluster, against `reference`:
// what a cut, an alias or a line of any other cause leaves between the partials of `fundamental`.
inline double strongestLineBetweenDb(std::span<const float> signal, double fundamental, double modulation,
                                     double sampleRate, double reference) {
    const std::vector<double> lines = lineAmplitudes(signal);
    const double bin = sampleRate / double(2 * lines.size());
    const double index = spreadIndex(signal, fundamental, modulation, sampleRate);
    double worst = 0;
    for (size_t k = size_t(20 / bin); k < lines.size(); ++k) {
        const double frequency = double(k) * bin;
        const int partial = std::max(int(std::lround(frequency / fundamental)), 1);
        const double fromPartial = std::abs(frequency - partial * fundamental);
        if (fromPartial > clusterLines(partial, index) * modulation + 2 * bin) worst = std::max(worst, lines[k]);
    }
    return decibels(worst / reference);
}
