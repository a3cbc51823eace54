/*
 * Distorts blocks of samples one by one, keeping nothing between calls. Each output depends on the
 * input at its own index, read before the write, which is why in and out may be the same buffer.
 * The saturator reads its curve from a table filled at start-up.
 */
#include "dsp/shaping.h"

#include <algorithm>
#include <cmath>

#include "dsp/denormal.h"
#include "dsp/wave.h"

namespace {

// tanh over 0..4, read without interpolation.
constexpr int kTanhSize = 4096, kTanhSpan = 4;
// Entry i holds tanh(i / 1024), so the last is just short of tanh(4).
const auto kTanh = [] {
    std::array<float, kTanhSize> table;
    for (int i = 0; i < kTanhSize; ++i) table[i] = float(std::tanh(double(i * kTanhSpan) / kTanhSize));
    return table;
}();

}  // namespace

void vorndsp_ShaperRender(const VornShaper& shaper, const float* in, float* out, float inGain, float outGain,
                          size_t n) {
    constexpr float kLinearBelow = 5e-6f;  // keeps silence silent on curves that do not start at 0
    for (size_t i = 0; i < n; ++i) {
        const float sign = in[i] < 0 ? -1 : 1;
        const int curve = in[i] < 0 ? shaper.negativeCurve : shaper.positiveCurve;
        // The input's sign picks the curve, so a negative inGain makes this negative and the
        // sample passes with its gains alone.
        float magnitude = in[i] * inGain * sign;
        if (curve >= 0 && magnitude > kLinearBelow) {
            if (!shaper.wrap) magnitude = std::min(magnitude, 1.0f);
            magnitude = vornwav_CurveValue(curve, magnitude * (kVornCurveSteps - 1));
        }
        out[i] = magnitude * sign * outGain;
    }
}

float vorndsp_Fold(int type, float x, float gain, const std::array<float, 4>& stageGains) {
    constexpr size_t kMaxPasses = 16;
    // The polar fold stays on the side on which it came in.
    const float top = type == kFoldPolar && x < 0 ? 0 : 1;
    const float bottom = type == kFoldPolar && x > 0 ? 0 : -1;
    for (size_t pass = 0; pass < kMaxPasses && (x > top || x < bottom); ++pass) {
        // With a depth of 1, 1.5 folds to 0.5 or flips to -0.5; 3.5 folds to -1.5 and, in a second
        // pass, to -0.5.
        const float depth = stageGains[std::min(pass, stageGains.size() - 1)] * gain;
        const float edge = x > top ? top : bottom;
        switch (type) {
            case kFlipBipolar: x -= 2 * depth * edge; break;
            case kFlipPolar: x -= depth * edge; break;
            default: x = edge - depth * (x - edge);
        }
    }
    return flushSubnormal(std::clamp(x, -1.0f, 1.0f));
}

void vorndsp_SaturatorRender(const float* in, float* out, float ceiling, float knee, float inGain, float outGain,
                             size_t n) {
    const float width = ceiling - knee;
    for (size_t i = 0; i < n; ++i) {
        float x = in[i] * inGain;
        const float excess = std::abs(x) - knee;
        if (excess > 0 && width > 0) {
            // With ceiling 1 and knee 0.5, an x of 1 gives position 0.25, entry 1023 and about
            // 0.88. Past four widths the last entry holds.
            const float position = std::min(1.0f, excess / (width * kTanhSpan));
            x = std::copysign(width * kTanh[int(position * (kTanhSize - 1))] + knee, x);
        }
        out[i] = x * outGain;
    }
}

void vorndsp_BitMask(float* buffer, uint32_t mask, size_t n) {
    constexpr double kStep = 5.960465e-08;
    for (size_t i = 0; i < n; ++i) {
        // Under the mask 0xF00000, 0.5 becomes 0x7FFFFF, then 0x700000, and returns as about
        // 0.4375.
        const double scaled = std::abs(buffer[i]) * double(kAllMaskBits);
        const int32_t bits = int32_t(scaled < 0x1p31 ? scaled : 0);  // also catches NaN
        buffer[i] = std::copysign(float((bits & int32_t(mask)) * kStep), buffer[i]);
    }
}

void vorndsp_ClipWrap(float* buffer, float threshold, bool wrap, float gain, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float limited = std::min(std::max(buffer[i], -threshold), threshold);
        // At threshold 0.5, wrapping turns 0.7 into 0.3, but 1.8 into -0.8, past the other side.
        buffer[i] = (wrap ? 2 * limited - buffer[i] : limited) * gain;
    }
}
