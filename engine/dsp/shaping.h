// Memoryless distortion: curve shaper, wavefolder, saturator, bit mask and clipper. None is band-limited.
// Any thread may call these; all may work in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Bends magnitudes along a curve, one for each sign. A curve below 0 is linear.
struct VornShaper {
    int positiveCurve = -1, negativeCurve = -1;
    bool wrap = false;  // magnitudes above 1 run on into the rest of the curve's cycle
};

void vorndsp_ShaperRender(const VornShaper& shaper, const float* in, float* out, float inGain, float outGain, size_t n);

enum VornFoldType { kFoldBipolar, kFoldPolar, kFlipBipolar, kFlipPolar };

// Brings `x`, which lies outside -1..1, back in up to 16 passes; what is still outside then is clipped. Pass j
// scales by `gain` and by `stageGains[j]`, the last of which serves all later passes.
float vorndsp_Fold(int type, float x, float gain, const std::array<float, 4>& stageGains);

// Magnitudes above `knee` approach `ceiling` along a hyperbolic tangent.
void vorndsp_SaturatorRender(const float* in, float* out, float ceiling, float knee, float inGain, float outGain,
                             size_t n);

inline constexpr int kMaskBits = 24;
inline constexpr uint32_t kAllMaskBits = (1u << kMaskBits) - 1;

// Masks magnitudes as 24-bit fractions and keeps the signs. Those above 1 wrap; from 128 on they become 0.
void vorndsp_BitMask(float* buffer, uint32_t mask, size_t n);

// Limits to +-threshold, or with `wrap` reflects there once, and then applies the gain.
void vorndsp_ClipWrap(float* buffer, float threshold, bool wrap, float gain, size_t n);
