#include "osc/pen.h"

#include <vector>

// Integrates the impulse response once for the step and again for the corner, on a finer grid than is kept.
VornPen::Kernels::Kernels() {
    constexpr int kFine = 4 * kPhases, kPoints = kTaps * kFine;
    std::vector<double> rise(kPoints + 1), ramp(kPoints + 1);
    for (int i = 1; i <= kPoints; ++i) {
        rise[i] = rise[i - 1] + kaiserSinc((i - 0.5) / kFine - kLead, 0.47, kLead, 9);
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
