/*
 * Resamples by weighted sums over a window of the sound, taking the weights from tables built once
 * and shared by each call. A call picks one kernel by its faster end speed, then for each output
 * sample finds the window around the position, weights it and steps on. Windows inside the sound
 * are read in place; those that cross an edge are first gathered into a local array.
 */
#include "osc/resampler.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "osc/sinc.h"

namespace {

constexpr int kTaps = 32, kPhases = 64;
constexpr int kWidthsPerOctave = 4, kOctaves = 3;
// The taps of the widest kernel, 32 * 8 = 256, which is the room that a gathered window needs.
constexpr int kMaxTaps = kTaps << kOctaves;

struct Kernel {
    explicit Kernel(double stretch) : taps(int(std::ceil(kTaps * stretch / kLanes)) * kLanes) {
        // One row more than there are phases, so that apply() can blend row 63 with a row after
        // it.
        for (int phase = 0; phase <= kPhases; ++phase) {
            std::vector<double> row;
            for (int tap = 0; tap < taps; ++tap)
                row.push_back(kaiserSinc((tap - before() - double(phase) / kPhases) / stretch, 0.47, kTaps / 2, 6.8));
            // Weights that sum to one keep a steady level the same at every phase.
            const double sum = std::accumulate(row.begin(), row.end(), 0.0);
            for (const double weight : row) rows.push_back(float(weight / sum));
        }
    }

    // The taps that lie before the sample at which a position begins.
    int before() const { return taps / 2 - 1; }

    float apply(const float* window, double fraction) const {
        const int phase = int(fraction * kPhases);
        const float* row = &rows[size_t(phase * taps)];
        Lanes early{}, late{};
        for (int i = 0; i < taps; i += kLanes) {
            early += lanesAt(window + i) * lanesAt(row + i);
            late += lanesAt(window + i) * lanesAt(row + taps + i);
        }
        // A fraction of 0.3 gives 19.2: row 19, moved 0.2 of the way to row 20.
        const Lanes sum = early + float(fraction * kPhases - phase) * (late - early);
        return (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }

    int taps;
    std::vector<float> rows;
};

const std::vector<Kernel>& kernels() {
    static const auto built = [] {
        std::vector<Kernel> list;
        for (int i = 0; i <= kOctaves * kWidthsPerOctave; ++i)
            list.emplace_back(std::exp2(double(i) / kWidthsPerOctave));
        return list;
    }();
    return built;
}

}  // namespace

void vornosc_InitResampler() { kernels(); }

double vornosc_Resample(std::span<const float> sound, bool loop, double position, double from, double to,
                        std::span<float> out) {
    // A kernel serves up to a semitone beyond its width: what folds back then is still above hearing. A glide takes
    // the kernel of its faster end.
    const double width = std::ceil((std::log2(std::max(from, to)) - 1.0 / 12) * kWidthsPerOctave);
    // Speed 2 gives ceil(3.67) = 4, the kernel stretched by 2, with 64 taps.
    const Kernel& kernel = kernels()[size_t(std::clamp<double>(width, 0, kOctaves * kWidthsPerOctave))];
    const auto length = int64_t(sound.size());
    const double rise = (to - from) / double(out.size());

    double speed = from;
    for (float& sample : out) {
        // Raised before it is used, so from 1 to 2 over four samples the steps are 1.25, 1.5, 1.75
        // and 2.
        speed += rise;
        if (loop && position >= double(length)) position = std::fmod(position, double(length));
        const auto whole = int64_t(position), first = whole - kernel.before();
        float edge[kMaxTaps];
        const float* window = edge;
        if (first >= 0 && first + kernel.taps <= length) {
            window = &sound[size_t(first)];
        } else {
            // The remainder of a negative number is negative, hence the second one: -15 in a loop
            // of 100 samples starts at 85.
            int64_t at = loop ? (first % length + length) % length : first;
            for (int i = 0; i < kernel.taps; ++i) {
                edge[i] = at >= 0 && at < length ? sound[size_t(at)] : 0;
                if (++at == length && loop) at = 0;
            }
        }
        sample = kernel.apply(window, position - double(whole));
        position += speed;
    }
    // With `loop` this may lie at or past the sound's end, as wrapping comes only before a sample
    // is read.
    return position;
}
