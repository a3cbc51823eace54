#include "osc/pen.h"

#include <vector>

// Integrates the impulse response once for the step and again for the corner, on a finer grid than is kept.
VornPen::Kernels::Kernels() {
    // Half the level at 0.47 of the rate; the window's beta trades the stop band's depth against the slope's width, and
    // this one gives the deepest band from 0.58 of the rate.
    constexpr double kCutoff = 0.47, kBeta = 11;
    constexpr int kFine = 4 * kPhases, kPoints = kTaps * kFine;
    std::vector<double> rise(kPoints + 1), ramp(kPoints + 1);
    for (int i = 1; i <= kPoints; ++i) {
        rise[i] = rise[i - 1] + kaiserSinc((i - 0.5) / kFine - kLead, kCutoff, kLead, kBeta);
        ramp[i] = ramp[i - 1] + (rise[i - 1] + rise[i]) / (2 * kFine);
    }
    const double area = rise.back();
    for (int row = 0; row <= kPhases; ++row) {
        for (int tap = 0; tap < kTaps; ++tap) {
            const int i = tap * kFine + row * (kFine / kPhases);
            const bool after = tap >= kLead;
            step[row][kLanes + tap] = float(rise[i] / area - after);
            corner[row][kLanes + tap] = float(ramp[i] / area - (after ? double(i) / kFine - kLead : 0));
        }
    }
}

void VornPen::initTables() { kernels(); }

void VornPen::finishSamples(float* out, float gain, float* second, float secondGain) const {
    const int length = count, whole = length & ~(kLanes - 1);
    const float* drawn = residuals + kLead;
    if (second) {
        for (int i = 0; i < whole; i += kLanes) {
            const Lanes sum = lanesAt(samples + i) + lanesAt(drawn + i);
            lanesAt(out + i) = sum * gain, lanesAt(second + i) = sum * secondGain;
        }
        for (int i = whole; i < length; ++i) second[i] = (samples[i] + drawn[i]) * secondGain;
    } else {
        for (int i = 0; i < whole; i += kLanes) lanesAt(out + i) = (lanesAt(samples + i) + lanesAt(drawn + i)) * gain;
    }
    for (int i = whole; i < length; ++i) out[i] = (samples[i] + drawn[i]) * gain;
}

// The same sums, which the compiler lays out in vectors of eight.
void VornPen::finishSamplesWide(float* out, float gain, float* second, float secondGain) const {
    const int length = count;
    const float* drawn = residuals + kLead;
    if (second) {
#pragma GCC ivdep
        for (int i = 0; i < length; ++i) {
            const float sum = samples[i] + drawn[i];
            out[i] = sum * gain, second[i] = sum * secondGain;
        }
    } else {
#pragma GCC ivdep
        for (int i = 0; i < length; ++i) out[i] = (samples[i] + drawn[i]) * gain;
    }
}

void VornPen::finish(float* out, float gain, float* second, float secondGain) {
    if (vorndsp_WideVectors())
        finishSamplesWide(out, gain, second, secondGain);
    else
        finishSamples(out, gain, second, secondGain);
    const int length = count;
    const float* drawn = residuals + kLead;
    float* tail = memory.tail.data();
    copyTaps(drawn + length, tail);
    for (int i = 0; i < kLead; i += kLanes) lanesAt(tail + i) += lanesAt(samples + length + i);
    memory.value = value;
    memory.slope = slope;
    memory.started = true;
}

namespace {

// The body of drawStraight() and drawBent(), in vectors of `Width`; `tail` is the memory's, and gets what comes after
// the output.
template <int Width, bool Bent>
[[gnu::always_inline]] inline void drawStraightIn(float* tail, int count, VornPen::Tangent line, float bend,
                                                  const VornPen::Output& to) {
    // A pen would hold nothing before kLead and the line from there, sample i being i - kLead steps along it, and no
    // residuals but the tail. The sums keep their additions of zero, which turn a negative zero positive as the pen's
    // do, and the line's products are never fused into its sums.
    constexpr int kLead = VornPen::kLead, kTaps = VornPen::kTaps;
    static_assert(kLead % Width == 0 && kTaps % Width == 0);
    using Vector = LanesOf<Width>;
    float *out = to.out, *second = to.second;
    const float gain = to.gain, secondGain = to.secondGain, value = line.value, slope = line.slope;
    // The line or parabola at `elapsed` steps from kLead, for a sample or a vector of them. A macro, not a lambda: a
    // lambda would take and give eight-lane vectors in a build whose calls pass no vectors that wide.
#define VORN_DRAWN(elapsed) (Bent ? value + (elapsed) * (slope + (elapsed)*bend) : value + (elapsed)*slope)
    Vector steps;
    for (int k = 0; k < Width; ++k) steps[k] = float(k);
    const int whole = count & ~(Width - 1);
    int i = 0;
    for (; i < kLead; i += Width) {
        const Vector sum = Vector{} + lanesAt<Width>(tail + i);
        lanesAt<Width>(out + i) = sum * gain;
        if (second) lanesAt<Width>(second + i) = sum * secondGain;
    }
    Vector elapsed = steps;
    for (; i < kTaps; i += Width, elapsed += float(Width)) {
        const Vector sum = VORN_DRAWN(elapsed) + lanesAt<Width>(tail + i);
        lanesAt<Width>(out + i) = sum * gain;
        if (second) lanesAt<Width>(second + i) = sum * secondGain;
    }
    for (; i < whole; i += Width, elapsed += float(Width)) {
        const Vector sum = VORN_DRAWN(elapsed) + Vector{};
        lanesAt<Width>(out + i) = sum * gain;
        if (second) lanesAt<Width>(second + i) = sum * secondGain;
    }
    for (; i < count; ++i) {
        const float at = float(i - kLead), sum = VORN_DRAWN(at) + 0.f;
        out[i] = sum * gain;
        if (second) second[i] = sum * secondGain;
    }

    // What finish() keeps: the line's samples past the output, the residuals being all behind it.
    elapsed = steps + float(count - kLead);
    for (int k = 0; k < kLead; k += Width, elapsed += float(Width))
        lanesAt<Width>(tail + k) = Vector{} + VORN_DRAWN(elapsed);
    for (int k = kLead; k < kTaps; k += Width) lanesAt<Width>(tail + k) = Vector{};
#undef VORN_DRAWN
}

}  // namespace

void VornPen::straightBaseline(float* tail, int count, Tangent line, float, const Output& to) {
    drawStraightIn<kLanes, false>(tail, count, line, 0, to);
}

void VornPen::straightWide(float* tail, int count, Tangent line, float, const Output& to) {
    drawStraightIn<kWideLanes, false>(tail, count, line, 0, to);
}

void VornPen::bentBaseline(float* tail, int count, Tangent line, float bend, const Output& to) {
    drawStraightIn<kLanes, true>(tail, count, line, bend, to);
}

void VornPen::bentWide(float* tail, int count, Tangent line, float bend, const Output& to) {
    drawStraightIn<kWideLanes, true>(tail, count, line, bend, to);
}
