// The way down from an oversampled oscillator: its low pass, and the half-band stages. One thread at a time.
#pragma once

#include <bit>

#include "dsp/half_band.h"
#include "osc/operator.h"

inline constexpr int kMaxOversampling = 8;

// Calls render(chunk, first) for chunks that fit a pen; `first` is the chunk's first sample of the output.
template <class Render>
void forChunks(int count, int oversampling, Render&& render) {
    for (int done = 0; done < count;) {
        const int length = std::min(count - done, VornPen::kMaxCount / oversampling);
        render(VornChunkOfTime{length * oversampling, oversampling, float(length) / float(count - done)}, done);
        done += length;
    }
}

class VornDownsampler {
public:
    // Overwrites `samples` on the way.
    void process(const VornChunkOfTime& chunk, float* samples, float* out) {
        auto count = size_t(chunk.count);
        for (int stage = std::countr_zero(unsigned(chunk.oversampling)); stage-- > 0;)
            count = stages[stage].halveRate({samples, count}, samples);
        std::copy_n(samples, count, out);
    }

private:
    std::array<VornHalfBand, std::countr_zero(unsigned(kMaxOversampling))> stages;
};

// Butterworth, 24 dB an octave. Trapezoidal integrators keep it exact at low cutoffs and stable when the cutoff moves.
class VornOscLowPass {
public:
    // The knob runs from 20 Hz to 20 kHz; at its very end the filter is out of the way.
    static float cutoffOf(float knob) { return 20 * std::pow(1000.f, knob); }

    void set(float knob, float sampleRate) {
        open = knob >= 1;
        if (!open) g = std::tan(std::numbers::pi_v<float> * std::min(cutoffOf(knob) / sampleRate, 0.49f));
    }

    void clear() { sections = {}; }

    void process(float* samples, int count) {
        if (open) return sections.fill({0, samples[count - 1]});  // ready to close without a click
        constexpr float kDampings[]{1.8477591f, 0.7653669f};
        const float scales[]{1 / (1 + g * (g + kDampings[0])), 1 / (1 + g * (g + kDampings[1]))};
        auto state = sections;
        for (int i = 0; i < count; ++i) {
            for (size_t k = 0; k < state.size(); ++k) {
                const float band = (state[k].band + g * (samples[i] - state[k].low)) * scales[k];
                samples[i] = state[k].low + g * band;
                state[k] = {2 * band - state[k].band, 2 * samples[i] - state[k].low};
            }
        }
        sections = state;
    }

private:
    struct Section {
        float band, low;
    };

    std::array<Section, 2> sections{};
    float g = 1;
    bool open = true;
};
