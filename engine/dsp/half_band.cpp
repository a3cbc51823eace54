#include "dsp/half_band.h"

float VornHalfBand::run(Chain& last, size_t chain, float sample) {
    // The pole pairs of the design of order 17 with a transition band of 0.04, dealt out in turn.
    constexpr float kCoefficients[2][kSections]{{0.040633461f, 0.300757056f, 0.609524315f, 0.849223810f},
                                                {0.150505129f, 0.460774505f, 0.738503841f, 0.949742784f}};
    for (size_t i = 0; i < kSections; ++i) {
        const float result = (sample - last[i + 1]) * kCoefficients[chain][i] + last[i];
        last[i] = sample;
        sample = result;
    }
    return last[kSections] = sample;
}

size_t VornHalfBand::doubleRate(std::span<const float> in, float* out) {
    for (const float sample : in) {
        *out++ = run(chains[0], 0, sample);
        *out++ = run(chains[1], 1, sample);
    }
    return 2 * in.size();
}

size_t VornHalfBand::halveRate(std::span<const float> in, float* out) {
    VornHalfBand local = *this;  // which `out` cannot alias, so it stays in registers
    size_t count = 0;
    for (const float sample : in) {
        if (local.holdsSample)
            out[count++] = (run(local.chains[0], 0, sample) + run(local.chains[1], 1, local.heldSample)) / 2;
        local.heldSample = sample;
        local.holdsSample = !local.holdsSample;
    }
    *this = local;
    return count;
}
