// Curves, wave shapes and the kernels that play them as they are: for modulators, shapers and drawings.
// Nothing here is band-limited; the oscillators have tables of their own.
//
// Any thread may call anything here once vornwav_InitTables() has run. Only constant tables are shared. The "(R)"
// curves and shapes take their randomness from a `draw` that the caller owns: each number gives another pattern, and 0
// gives that of the "(S)" twin. Curve and shape numbers out of range are held at the nearest one.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "params/waves.h"

inline constexpr int kVornCurveSteps = 4096;  // a curve is the first quarter of a cycle
inline constexpr int kVornCycleSteps = 4 * kVornCurveSteps;
inline constexpr int kVornHalfCycleSteps = kVornCycleSteps / 2;

// Builds the tables, which the first kernel call would otherwise do. Not on the audio thread.
void vornwav_InitTables();

// ---- Names; "null" out of range

std::string_view vornwav_CurveName(int curve);
std::string_view vornwav_ShapeName(int shape);
std::string_view vornwav_PolarityName(int mode);
std::string_view vornwav_TriggerName(int mode);
std::string_view vornwav_ResetModeName(int mode);
std::string_view vornwav_NormalModeName(int mode);

// ---- Randomness

// 32 well-mixed bits for each key; 0 gives 0.
constexpr uint32_t vornwav_Hash(uint32_t key) {
    key = (key ^ key >> 16) * 0x9e3779b1u;
    key = (key ^ key >> 15) * 0x85ebca77u;
    return key ^ key >> 16;
}

// Constant values in 0..1, in steps of 1/65536.
inline constexpr int kVornNoiseSize = 8192;
const std::array<float, kVornNoiseSize>& vornwav_NoiseTable();

// A place in the noise table. Each engine instance has its own.
struct VornNoiseIndex {
    float next() { return vornwav_NoiseTable()[--index % kVornNoiseSize]; }
    uint32_t nextDraw() { return uint32_t(next() * 65536) + 1; }  // a `draw` or a `seed`

    uint32_t index = kVornNoiseSize - 1;
};

// ---- Curves. Smooth ones are interpolated between their steps.

// The curve at `phase` of its whole cycle, mirrored like a sine: 4095 is its end. Any phase wraps.
float vornwav_CurveValue(int curve, float phase, uint32_t draw = 0);

// The curve at min(|x|, 1), with the sign of x.
float vornwav_ShapeValue(float x, int curve, uint32_t draw = 0);

// From a to b along the curve; `position` is held to 0..4096.
float vornwav_CurveSegment(int curve, float position, float a, float b, uint32_t draw = 0);

// The same for a position that grows by `increment` at each sample.
void vornwav_RenderSegment(int curve, float position, float increment, float a, float b, std::span<float> out,
                           uint32_t draw = 0);

// Whether the curve never falls, so that any piece of it has its extremes at its ends.
constexpr bool vornwav_CurveRises(int curve) { return curve < curves::kRandS0; }

// `level` under a velocity response. Scale 0 ignores x (0..1), 1 follows the whole curve, -1 follows it backwards;
// beyond that, up to +-2, the curve starts over. A curve below 0 gives `level`.
float vornwav_ShapeMorph(int curve, float scale, float x, float level, uint32_t draw = 0);

// rising[i] = 2^(5 i / 8192), falling[i] = 2^(-5 i / 8192).
struct VornExpTables {
    static constexpr int kSize = 8192;
    std::array<float, kSize> rising, falling;
};
const VornExpTables& VornEng_InitExpTables();

// ---- Shapes

// The shape (-1..1) at `phase`; any phase wraps. `quantize` 0..1 steps the phase.
float vornwav_WaveValue(int shape, double phase, float quantize = 0, uint32_t draw = 0);

// The steps a cycle that a quantise amount leaves: 4 at 1, and 0 for none.
int vornwav_QuantizeSteps(float amount);

// The random shapes hold 2^(n+1) levels a cycle, or join them by ramps.
struct VornRandomShape {
    explicit VornRandomShape(int shape);  // shapes::kRandS0 or above

    // Level `step` (up to and including `levels`, the first of the next cycle) of cycle number `draw`; -1..1.
    float level(uint32_t step, uint32_t draw) const {
        const uint32_t key = anew ? draw * levels + step : step & (levels - 1);
        return float(vornwav_Hash(key * (2 * levels + 1)) >> 8) * 0x1p-23f - 1;
    }

    uint32_t levels;
    bool anew, ramped;
};

inline float vornwav_ApplyPolarity(float x, int mode) {
    switch (mode) {
        case polarities::kUnipolar: return (x + 1) * 0.5f;
        case polarities::kRectified: return std::abs(x);
        case polarities::kRectiChop: return x > 0 ? x : 0;
        case polarities::kRectiFlip: return x >= 0 ? x : x >= -1 ? x + 1 : 0;
        default: return x;
    }
}

// ---- Running waves

// Phase steps a sample in the first and the second half of the cycle. Off 0.5, the duty (0.05..0.95) makes the shorter
// half a whole number of samples.
void vornwav_FreqToIncrementPW(float frequency, float duty, float sampleRate, float& inc1, float& inc2);

// The same for a note. `tracking` is in percent, about note 60; `reference` is the frequency of note 69.
void vornwav_NoteToIncrement(int note, float tracking, float duty, float cents, float reference, float sampleRate,
                             float& inc1, float& inc2);

// `phase` brought into 0..16384; 0 when it is not finite.
double vornwav_WrapPhase(double phase);

// A wave in motion.
struct VornWaveOsc {
    float inc1 = 0, inc2 = 0;
    double phase = 0;  // in single precision the slowest rates would stall
    float amplitude = 1;
    float morph = 0;  // the quantise amount
    int shape = shapes::kSine;
    int polarity = polarities::kBipolar;
    bool hold = false;    // the phase stands still
    bool freeRun = true;  // false: it stops after one cycle
    uint32_t cycles = 0;
    int phaseOffset = 0;
    uint32_t seed = 0;  // the "(R)" shapes draw pattern seed + cycles
};

// With every field of the record.
void vornwav_RenderCycle(VornWaveOsc& osc, std::span<float> out);

// Takes the steps of vornwav_RenderCycle, half a cycle at a time, and writes nothing.
void vornwav_SkipCycle(VornWaveOsc& osc, int count);

// The first of `count` samples of vornwav_RenderCycle, with the steps of all of them taken as vornwav_SkipCycle takes
// them. `count` is at least 1.
float vornwav_ReadAndSkipCycle(VornWaveOsc& osc, int count);
// The same steps, and the last of those samples: what an unbound modulator publishes.
float vornwav_SkipAndReadCycle(VornWaveOsc& osc, int count);

// Always bipolar and running on.
void vornwav_RenderWave(VornWaveOsc& osc, std::span<float> out);

// The bare shape, at `inc1` throughout.
void vornwav_Render(VornWaveOsc& osc, std::span<float> out);
