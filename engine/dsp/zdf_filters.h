// Resonant filters made of zero-delay-feedback one-poles. They are linear up to the rails (dsp/rails.h), and their
// cutoff must stay below half the rate. A record belongs to one thread at a time; all may work in place.
#pragma once

#include <array>
#include <cstddef>

// What a unit in each of N memories, and last in the input, leaves in the memories and gives at the output: the
// filter's state-space matrix, probed from its step once for its coefficients and gains, and kept while they stand, so
// that the second channel of a stereo filter, and a render whose coefficients did not move, probe nothing.
template <size_t N>
struct VornZdfProbe {
    std::array<std::array<double, N>, N + 1> next{};
    std::array<double, N + 1> output{};
    float inGain = 0, outGain = 0;
    bool valid = false;
};

// The matrix `share` (0..1) of the way from `from` to `to`, entry by entry, for a loop whose coefficients glide: two
// probes a short way apart stand for every step between them, which then costs no tangent and no probe.
template <size_t N>
VornZdfProbe<N> vorndsp_ZdfBlend(const VornZdfProbe<N>& from, const VornZdfProbe<N>& to, double share) {
    VornZdfProbe<N> blend = to;
    for (size_t row = 0; row <= N; ++row) {
        for (size_t column = 0; column < N; ++column)
            blend.next[row][column] += (share - 1) * (to.next[row][column] - from.next[row][column]);
        blend.output[row] += (share - 1) * (to.output[row] - from.output[row]);
    }
    return blend;
}

// Where a render's matrix glides from: the probe at its start, and the samples of each of its steps.
template <size_t N>
struct VornZdfGlide {
    const VornZdfProbe<N>* from = nullptr;  // none for a matrix that stands
    size_t step = 0;
};

// Four coupled low-pass stages, each loading the one before it. It oscillates at a feedback of 17.
class VornDiodeLadder {
public:
    static constexpr double kFullFeedback = 17;

    void SetCutoff(float cutoff, float sampleRate);
    // `resonance` is 0..1. A `compensation` of 1 makes up for the bass that the feedback takes away.
    void SetResonance(float resonance, float compensation);
    void Clear() { z_ = {}; }
    void Render(int channel, const float* in, float* out, float inGain, float outGain, size_t n) {
        Render(channel, Probed(inGain, outGain), in, out, n);
    }

    // The loop's matrix for the coefficients as set, and a render by any such matrix, or gliding to one.
    const VornZdfProbe<4>& Probed(float inGain, float outGain);
    void Render(int channel, const VornZdfProbe<4>& probe, const float* in, float* out, size_t n,
                VornZdfGlide<4> glide = {});

private:
    using Stages = std::array<double, 4>;

    double Step(Stages& z, double x) const;

    VornZdfProbe<4> probe_;
    float cutoff_ = -1, sampleRate_ = 0;  // as last set
    Stages gain_{};                       // from a stage's input to its output, within the same sample
    Stages beta_{};                       // from its memory to its output
    double k_ = 0;                        // feedback
    double makeUp_ = 1;
    std::array<Stages, 2> z_{};
};

// A two-pole Sallen-Key filter: a one-pole, then a second one with a third in its feedback.
class VornSallenKey {
public:
    void SetCutoff(float cutoff, float sampleRate);
    // `k` is above 0; at 2 the low pass oscillates.
    void SetResonance(float k) {
        probe_.valid &= k == k_;
        k_ = k;
    }
    void SetHighPass(bool on) {
        probe_.valid &= on == highPass_;
        highPass_ = on;
    }
    void Clear() { z_ = {}; }
    void Render(int channel, const float* in, float* out, float inGain, float outGain, size_t n) {
        Render(channel, Probed(inGain, outGain), in, out, n);
    }

    // The loop's matrix for the coefficients as set, and a render by any such matrix, or gliding to one.
    const VornZdfProbe<4>& Probed(float inGain, float outGain);
    void Render(int channel, const VornZdfProbe<4>& probe, const float* in, float* out, size_t n,
                VornZdfGlide<4> glide = {});

private:
    using Memories = std::array<double, 4>;  // two low passes and two high passes; each mode uses three

    double Step(Memories& z, double x) const;

    VornZdfProbe<4> probe_;
    float cutoff_ = -1, sampleRate_ = 0;  // as last set
    double alpha_ = 0;                    // g / (1 + g)
    double k_ = 1;
    bool highPass_ = false;
    std::array<Memories, 2> z_{};
};
