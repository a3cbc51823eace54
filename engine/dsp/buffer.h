// Loops over sample buffers: copies, gains, ramps, clamps and weighted mixes. Any thread may call them.
// An output may be the very buffer of an input, but must not overlap one at an offset. The stereo forms
// finish channel A before they start on channel B.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

inline void vorndsp_BufClear(float* buffer, size_t n) { std::fill_n(buffer, n, 0.0f); }

inline void vorndsp_BufCopy(const float* source, float* dest, size_t n) {
    if (source != dest) std::copy_n(source, n, dest);
}

inline void vorndsp_BufCopy2(const float* sourceA, const float* sourceB, float* destA, float* destB, size_t n) {
    vorndsp_BufCopy(sourceA, destA, n);
    vorndsp_BufCopy(sourceB, destB, n);
}

void vorndsp_BufCopyScaled(const float* source, float* dest, float gain, size_t n);
void vorndsp_BufCopyScaledStereo(const float* sourceA, const float* sourceB, float* destA, float* destB, float gainA,
                                 float gainB, size_t n);
void vorndsp_BufGain(float gain, float* a, float* b, size_t n);

// These add to what the destination holds.
void vorndsp_BufAdd(const float* source, float* dest, size_t n);
void vorndsp_BufAddStereo(const float* sourceA, const float* sourceB, float* destA, float* destB, size_t n);
void vorndsp_BufAddScaled(const float* source, float* dest, float gain, size_t n);
void vorndsp_BufAddScaledStereo(const float* sourceA, const float* sourceB, float* destA, float* destB, float gainA,
                                float gainB, size_t n);

// out = (a + b) * gain
void vorndsp_BufSumScaled(const float* a, const float* b, float* out, float gain, size_t n);
inline constexpr float kMonoSumGain = 0.707f;

// Folds a pair down to one channel, 3 dB lower.
inline void vorndsp_BufSumMono(const float* a, const float* b, float* out, size_t n) {
    vorndsp_BufSumScaled(a, b, out, kMonoSumGain, n);
}

void vorndsp_BufMul(float* buffer, const float* multiplier, size_t n);
void vorndsp_BufMulStereo(float* left, float* right, const float* multiplier, size_t n);

// Multiplies by a line that starts at `from` and would reach `to` one sample after the end.
void vorndsp_BufRamp(float* buffer, float from, float to, size_t n);

// The largest magnitude of a buffer; a NaN counts as none.
float vorndsp_BufPeak(const float* buffer, size_t n);
// Whether every sample is zero, of either sign. Stops at the first that is not.
bool vorndsp_BufSilent(const float* buffer, size_t n);

void vorndsp_Clamp(float* buffer, float lo, float hi, size_t n);
void vorndsp_ClampStereo(float* a, float* b, float lo, float hi, size_t n);
// Clamps to the level that vorndsp_ClipModeName announces. Mode 0 and unknown modes do nothing.
void vorndsp_ClipByMode(int mode, float* buffer, size_t n);

// Weighted mixes. Each takes 0 to kMaxMixInputs inputs and passes over the output once; the sum of none is silence.
// A fixed list is written in place: vorndsp_BufMix({{{dry, 0.5f}, {wet, mix}}}, out, n).
inline constexpr size_t kMaxMixInputs = 12;

struct VornMixInput {
    const float* samples;
    float gain;
};

struct VornPanInput {
    const float* samples;
    float left, right;
};

struct VornStereoInput {
    const float *a, *b;
    float gainA, gainB;
};

struct VornSend {
    float *a, *b;
    float gainA, gainB;
};

// Inputs whose gains glide across the call: sample i has gain + (i + 1) step, so that a ramp's walk ({value, step})
// fits as it is and the last sample has the ramp's target. Steady gains take the forms above, which cost less.
struct VornGlideInput {
    const float* samples;
    float gain, step;
};

struct VornGlidePanInput {
    const float* samples;
    float left, right;
    float stepLeft, stepRight;
};

void vorndsp_BufMix(std::span<const VornMixInput> inputs, float* out, size_t n);
void vorndsp_BufMixAdd(std::span<const VornMixInput> inputs, float* dest, size_t n);

void vorndsp_BufMixGlide(std::span<const VornGlideInput> inputs, float* out, size_t n);
void vorndsp_BufMixAddGlide(std::span<const VornGlideInput> inputs, float* dest, size_t n);

// Mono inputs into a pair. Either output may be any of the inputs.
void vorndsp_BufMixPan(std::span<const VornPanInput> inputs, float* outLeft, float* outRight, size_t n);
void vorndsp_BufMixPanGlide(std::span<const VornGlidePanInput> inputs, float* outLeft, float* outRight, size_t n);

// Pairs into a pair, A to A and B to B.
void vorndsp_BufMixStereo(std::span<const VornStereoInput> inputs, float* outA, float* outB, size_t n);
void vorndsp_BufMixAddStereo(std::span<const VornStereoInput> inputs, float* destA, float* destB, size_t n);

// Adds one pair into any number of pairs.
void vorndsp_BufSend(const float* sourceA, const float* sourceB, std::span<const VornSend> sends, size_t n);

inline void vorndsp_BufPan(const float* in, float* outLeft, float* outRight, float left, float right, size_t n) {
    vorndsp_BufMixPan({{{in, left, right}}}, outLeft, outRight, n);
}

inline void vorndsp_BufMix2(const float* a, const float* b, float* out, float gainA, float gainB, size_t n) {
    vorndsp_BufMix({{{a, gainA}, {b, gainB}}}, out, n);
}
