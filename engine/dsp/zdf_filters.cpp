#include "dsp/zdf_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/denormal.h"
#include "dsp/one_pole.h"
#include "dsp/rails.h"
#include "dsp/wide.h"

namespace {

double prewarp(float cutoff, float sampleRate) { return std::tan(std::numbers::pi * cutoff / sampleRate); }

// Probes `step` for its state-space matrix, unless `probe` holds it for these gains already.
template <size_t N, class Step>
const VornZdfProbe<N>& probed(VornZdfProbe<N>& probe, Step step, float inGain, float outGain) {
    if (probe.valid && probe.inGain == inGain && probe.outGain == outGain) return probe;
    probe = {.inGain = inGain, .outGain = outGain, .valid = true};
    for (size_t from = 0; from <= N; ++from) {
        if (from < N) probe.next[from][from] = 1;
        probe.output[from] = step(probe.next[from], from == N ? inGain : 0.0) * outGain;
    }
    return probe;
}

// Runs a linear filter, given as `output = step(memories, input)`. The stages of a zero-delay loop all wait for each
// other, so the step is not run for each sample: it is probed for its state-space matrix, whose rows are independent.
// Given `from`, the matrix glides from there to `probe` in steps of `glide.step` samples, each at the matrix of its
// end (vorndsp_ZdfBlend()), the last at `probe` itself. The memories stay within the rails, each widened by its scale,
// which bounds the output at any resonance and under any sweep.
// A row of the matrix: four values in the registers of every processor, or one vector of the wide build, which the
// compiler does not always find by itself.
struct FourValues {
    double operator[](size_t i) const { return values[i]; }
    double& operator[](size_t i) { return values[i]; }
    friend FourValues operator*(FourValues a, double b) {
        for (double& value : a.values) value *= b;
        return a;
    }
    friend FourValues operator+(FourValues a, FourValues b) {
        for (size_t i = 0; i < 4; ++i) a.values[i] += b.values[i];
        return a;
    }

    std::array<double, 4> values;
};
#pragma GCC diagnostic ignored "-Wpsabi"  // a vector passes only to what is inlined into the wide build
using WideRow = double __attribute__((vector_size(4 * sizeof(double))));

[[gnu::always_inline]] inline bool pastKnees(const FourValues& sum, const FourValues& knees) {
    bool past = false;
    for (size_t to = 0; to < 4; ++to) past |= std::abs(sum[to]) > knees[to];
    return past;
}
[[gnu::always_inline]] inline bool pastKnees(WideRow sum, WideRow knees) {
    const auto past = (sum > knees) | (sum < -knees);
    return past[0] | past[1] | past[2] | past[3];
}

template <class Row>
[[gnu::always_inline]] inline Row rowOf(const std::array<double, 4>& values) {
    Row row{};
    for (size_t i = 0; i < 4; ++i) row[i] = values[i];
    return row;
}

// Runs a linear filter, given as `output = step(memories, input)`. The stages of a zero-delay loop all wait for each
// other, so the step is not run for each sample: it is probed for its state-space matrix, whose rows are independent.
// Given `from`, the matrix glides from there to `probe` in steps of `glide.step` samples, each at the matrix of its
// end (vorndsp_ZdfBlend()), the last at `probe` itself. The memories stay within the rails, each widened by its scale,
// which bounds the output at any resonance and under any sweep.
template <class Row>
[[gnu::always_inline]] inline void renderLinear(std::array<double, 4>& memories,
                                                const std::array<double, 4>& railScales, const VornZdfProbe<4>& probe,
                                                VornZdfGlide<4> glide, const float* in, float* out, size_t n) {
    constexpr size_t N = 4;
    const Row knees = rowOf<Row>(railScales) * kVornRailKnee;

    Row z = rowOf<Row>(memories);
    const size_t step = glide.from ? glide.step : n;
    for (size_t start = 0; start < n; start += step) {
        const size_t end = std::min(start + step, n);
        const VornZdfProbe<N> blend = end < n ? vorndsp_ZdfBlend(*glide.from, probe, double(end) / double(n)) : probe;
        std::array<Row, N + 1> next;
        for (size_t from = 0; from <= N; ++from) next[from] = rowOf<Row>(blend.next[from]);
        const auto& output = blend.output;
        for (size_t i = start; i < end; ++i) {
            const double x = in[i] + kDenormalGuard;
            double y = output[N] * x;
            for (size_t from = 0; from < N; ++from) y += output[from] * z[from];
            // The even memories and the odd ones in two halves, so that the next sample waits on half the sums in
            // turn: the loop as a whole is bound by that wait, not by the number of operations.
            Row sum = next[N] * x + next[0] * z[0];
            const Row odd = next[1] * z[1] + next[3] * z[3];
            sum = sum + next[2] * z[2] + odd;
            if (pastKnees(sum, knees)) [[unlikely]]
                for (size_t to = 0; to < N; ++to) sum[to] = vorndsp_Rail(sum[to], railScales[to]);
            z = sum;
            out[i] = float(y);
        }
    }
    for (size_t to = 0; to < N; ++to) memories[to] = z[to];
}

void renderLinearBaseline(std::array<double, 4>& memories, const std::array<double, 4>& railScales,
                          const VornZdfProbe<4>& probe, VornZdfGlide<4> glide, const float* in, float* out, size_t n) {
    renderLinear<FourValues>(memories, railScales, probe, glide, in, out, n);
}

// The same in the wide build, where a row of the matrix is one vector and each product fuses with its sum.
VORN_WIDE_TARGET void renderLinearWide(std::array<double, 4>& memories, const std::array<double, 4>& railScales,
                                       const VornZdfProbe<4>& probe, VornZdfGlide<4> glide, const float* in, float* out,
                                       size_t n) {
    renderLinear<WideRow>(memories, railScales, probe, glide, in, out, n);
}

void renderLinearBuilt(std::array<double, 4>& memories, const std::array<double, 4>& railScales,
                       const VornZdfProbe<4>& probe, VornZdfGlide<4> glide, const float* in, float* out, size_t n) {
    (vorndsp_WideVectors() ? renderLinearWide : renderLinearBaseline)(memories, railScales, probe, glide, in, out, n);
}

}  // namespace

void VornDiodeLadder::SetCutoff(float cutoff, float sampleRate) {
    if (cutoff == cutoff_ && sampleRate == sampleRate_) return;
    cutoff_ = cutoff, sampleRate_ = sampleRate;
    probe_.valid = false;
    const double g = prewarp(cutoff, sampleRate);
    double next = 0;
    for (int stage = 3; stage >= 0; --stage) {
        const double coupling = stage == 0 ? g : g / 2;
        beta_[stage] = 1 / (1 + g - coupling * next);
        gain_[stage] = next = coupling * beta_[stage];
    }
}

void VornDiodeLadder::SetResonance(float resonance, float compensation) {
    const double k = resonance * kFullFeedback, makeUp = 1 + compensation * k;
    probe_.valid &= k == k_ && makeUp == makeUp_;
    k_ = k;
    makeUp_ = makeUp;
}

// A stage's output is its gain times its input plus `held`, the share of its own memory and of all later stages. So
// the last output is gamma u + sigma, which solves the loop for u.
double VornDiodeLadder::Step(Stages& z, double x) const {
    Stages held;
    double gamma = 1, sigma = 0, later = 0;
    for (int stage = 3; stage >= 0; --stage) {
        held[stage] = later = beta_[stage] * z[stage] + gain_[stage] * later;
        sigma += gamma * held[stage];
        gamma *= gain_[stage];
    }
    double y = (makeUp_ * x - k_ * sigma) / (1 + k_ * gamma);
    for (int stage = 0; stage < 4; ++stage) {
        y = gain_[stage] * y + held[stage];
        z[stage] = 2 * y - z[stage];
    }
    return y;
}

const VornZdfProbe<4>& VornDiodeLadder::Probed(float inGain, float outGain) {
    return probed(
        probe_, [this](auto& z, double x) { return Step(z, x); }, inGain, outGain);
}

void VornDiodeLadder::Render(int channel, const VornZdfProbe<4>& probe, const float* in, float* out, size_t n,
                             VornZdfGlide<4> glide) {
    // Each stage loads the one before it, so near the resonance a stage swings about 2.3 times as wide as the next.
    constexpr Stages kRailScales{15.625, 6.25, 2.5, 1};
    renderLinearBuilt(z_[channel], kRailScales, probe, glide, in, out, n);
}

void VornSallenKey::SetCutoff(float cutoff, float sampleRate) {
    if (cutoff == cutoff_ && sampleRate == sampleRate_) return;
    cutoff_ = cutoff, sampleRate_ = sampleRate;
    probe_.valid = false;
    const double g = prewarp(cutoff, sampleRate);
    alpha_ = g / (1 + g);
}

double VornSallenKey::Step(Memories& z, double x) const {
    auto& [low1, low2, high1, high2] = z;
    const double beta = 1 - alpha_, loop = 1 / (1 - k_ * alpha_ * beta);
    const auto lowPass = [this](double& memory, double v) { return vorndsp_ZdfStep(alpha_, memory, v); };
    if (!highPass_) {
        const double y = lowPass(low2, loop * (lowPass(low1, x) + beta * (k_ * beta * low2 - high1)));
        lowPass(high1, k_ * y);
        return y;
    }
    // The loop gain scales the input alone here, not the memories' share: that is this filter's voice.
    const double u = k_ * (loop * (x - lowPass(high1, x)) + beta * (low1 - alpha_ * high2));
    const double y = u - lowPass(high2, u);
    lowPass(low1, y);
    return y / k_;
}

const VornZdfProbe<4>& VornSallenKey::Probed(float inGain, float outGain) {
    return probed(
        probe_, [this](auto& z, double x) { return Step(z, x); }, inGain, outGain);
}

void VornSallenKey::Render(int channel, const VornZdfProbe<4>& probe, const float* in, float* out, size_t n,
                           VornZdfGlide<4> glide) {
    // The memories that follow the loop's gain hold the signal times k.
    const double k = std::max(1.0, k_);
    const Memories railScales = highPass_ ? Memories{k, 1, 1, k} : Memories{1, 1, k, 1};
    renderLinearBuilt(z_[channel], railScales, probe, glide, in, out, n);
}
