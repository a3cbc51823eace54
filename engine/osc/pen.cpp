#include "osc/pen.h"

#include <vector>

struct VornPen::Kernels {
    // Integrates the impulse response once for the step and again for the corner, on a finer grid than is kept.
    Kernels() {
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

    Kernel step{}, corner{};
};

const VornPen::Kernels& VornPen::kernels() {
    static const Kernels built;
    return built;
}

void VornPen::initTables() { kernels(); }

VornPen::VornPen(Memory& from, int sampleCount)
    : memory(from),
      step(kernels().step),
      corner(kernels().corner),
      count(sampleCount),
      time(from.start()),
      value(from.value),
      slope(from.slope) {
    // In whole vectors: a call of memset would cost more than the stores themselves.
    lanesAt(samples) = lanesAt(samples + kLanes) = Lanes{};
    for (int i = 0; i < kLead + count + kTaps + kLanes; i += kLanes) lanesAt(&residuals[i]) = Lanes{};
    std::ranges::copy(memory.tail, residuals + kLead);
}

void VornPen::finish(float* out, float gain, float* second, float secondGain) {
    for (int i = 0; i < count; ++i) out[i] = (samples[i] + residuals[kLead + i]) * gain;
    if (second)
        for (int i = 0; i < count; ++i) second[i] = (samples[i] + residuals[kLead + i]) * secondGain;
    std::copy_n(residuals + kLead + count, kTaps, memory.tail.begin());
    for (int i = 0; i < kLead; ++i) memory.tail[i] += samples[count + i];
    memory.value = value;
    memory.slope = slope;
    memory.started = true;
}
