/*
 * Compares the curves, cycle shapes and wave kernels with values worked out by hand, and the
 * segment renderer with its one-sample counterpart. Phases and curve positions count 16384 to a
 * cycle, so an increment and a buffer length together fix how much of the wave a test sees. A
 * render call advances the oscillator that it is given, so a second call carries on from the
 * first.
 */
#include "dsp/wave.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The edges of the input count too: 7 is held to the linear curve's end value 1, and NaN gives 0.
TEST(Curves, FollowTheirFormulas) {
    const struct {
        int curve;
        const char* name;
        float x, value;
    } cases[] = {
        {0, "linear", -0.3f, -0.3f},
        {0, "linear", 7, 1},
        {1, "sine", 1 / 3.f, 0.5f},
        {2, "sine inv", 2 / 3.f, 0.5f},
        {4, "exp 2", 0.5f, 0.125f},
        {12, "log 1", 0.5f, 0.75f},
        {21, "exlog 1", 0.25f, 0.125f},
        {30, "logex 1", 0.75f, 0.625f},
        {39, "square", 0.01f, 1},
        {40, "pulse", 0.89f, 0},
        {42, "boolsoft", 0.56f, 1},
        {43, "boolsofter", 0.5f, 0.5f},
        {44, "fixed", 0, 1},
        {11, "exp 9", kNaN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vornwav_CurveName(c.curve), c.name);
        EXPECT_NEAR(vornwav_ShapeValue(c.x, c.curve), c.value, 1e-5) << c.name;
    }
    EXPECT_EQ(vornwav_CurveName(65), "null");
    EXPECT_FLOAT_EQ(vornwav_CurveSegment(curves::kExp1, 4096, 2, -1), -1);
    // 14336 lies 2048 before the end of the cycle, where the linear curve is half way back from -1
    // to 0.
    EXPECT_NEAR(vornwav_CurveValue(curves::kLinear, 8192 + 6144), -0.5f, 1e-3);
}

// Segments are written four samples at a time; an envelope takes its value and peak from the samples written.
TEST(Curves, ASegmentWritesExactlyWhatItsPointsRead) {
    const struct {
        float position, increment;
    } cases[] = {{-2.5f, 0.75f}, {100.3f, 0.37f}, {4089.2f, 0.9f}, {kNaN, 1},
                 {-0.3f, 0.1f},  {17.05f, 0.09f}, {4093.9f, 0.07f}};
    std::vector<float> out(23);
    for (int curve = 0; curve < curves::kCount; ++curve)
        for (const auto [position, increment] : cases) {
            vornwav_RenderSegment(curve, position, increment, 0.25f, -2, out, 77);
            // Equality is exact, so the position must be the start plus index times increment; a
            // running sum would round differently. Two NaNs compare unequal, so even a NaN
            // position must yield a number.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], vornwav_CurveSegment(curve, position + float(i) * increment, 0.25f, -2, 77))
                    << vornwav_CurveName(curve) << " from " << position << ", sample " << i;
        }
}

TEST(Curves, VelocityResponseFollowsItsScale) {
    // The gain is 1 - scale * (1 - velocity) for a positive scale and 1 - |scale| * velocity for a
    // negative one: scale -1 at velocity 0.25 gives 0.75.
    const float cases[][3] = {{0, 0.1f, 1}, {1, 0.25f, 0.25f}, {1, 1, 1}, {0.5f, 0, 0.5f}, {-1, 0.25f, 0.75f}};
    for (const auto& [scale, velocity, gain] : cases)
        EXPECT_NEAR(vornwav_ShapeMorph(curves::kLinear, scale, velocity, -2), -2 * gain, 1e-3) << scale;
    EXPECT_EQ(vornwav_ShapeMorph(curves::kNone, 1, 0, 0.7f), 0.7f);
}

TEST(Shapes, AllPeakAtOne) {
    for (int shape = 0; shape < shapes::kCount; ++shape) {
        float peak = 0;
        for (int phase = 0; phase < kVornCycleSteps; ++phase)
            peak = std::max(peak, std::abs(vornwav_WaveValue(shape, phase)));
        EXPECT_NEAR(peak, 1, 1e-5) << vornwav_ShapeName(shape);
    }
    EXPECT_EQ(vornwav_ShapeName(shapes::kSquare), "square");
    EXPECT_EQ(vornwav_ShapeName(126), "noise(R9)");
}

TEST(Shapes, OnlyTheRShapesChangeFromCycleToCycle) {
    for (const int shape : {shapes::kRandS0, shapes::kRandR0, shapes::kNoiseS0, shapes::kNoiseR0}) {
        // 64 samples at an increment of 256 make exactly one cycle, so the second call renders the
        // next one.
        VornWaveOsc osc{.inc1 = 256, .inc2 = 256, .shape = shape + 2};
        std::vector<float> first(64), second(64);
        vornwav_RenderCycle(osc, first);
        vornwav_RenderCycle(osc, second);
        EXPECT_EQ(first != second, shape == shapes::kRandR0 || shape == shapes::kNoiseR0) << shape;
    }
}

TEST(WaveKernels, DutySharesTheCycleAndOneShotStops) {
    VornWaveOsc osc{.amplitude = 2, .shape = shapes::kSquare, .polarity = polarities::kUnipolar, .freeRun = false};
    // 1000 Hz at 64000 is 64 samples a cycle, and a duty of 0.25 leaves 16 of them high. The 200
    // samples would span three cycles, but with freeRun off the count stays at 1.
    vornwav_FreqToIncrementPW(1000, 0.25f, 64000, osc.inc1, osc.inc2);
    std::vector<float> out(200);
    vornwav_RenderCycle(osc, out);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 64, 2.f), 16);
    EXPECT_EQ(std::count(out.begin() + 66, out.end(), 0.f), 0);
    EXPECT_EQ(osc.cycles, 1u);
}

TEST(WaveKernels, FullQuantiseLeavesFourSteps) {
    VornWaveOsc osc{.inc1 = 2048, .inc2 = 2048, .morph = 1, .shape = shapes::kTriangle};
    std::vector<float> out(8);
    vornwav_RenderWave(osc, out);
    // The phase is stepped, not the level: it drops to the multiple of 4096 below, so the
    // triangle's 0.5 at 2048 becomes 0 and its 0.5 at 6144 becomes 1.
    EXPECT_EQ(out, (std::vector<float>{0, 0, 1, 1, 0, 0, -1, -1}));
}

TEST(WaveKernels, HugeAndBrokenIncrementsWrapAtOnce) {
    for (const float increment : {5e8f, 1e30f, -3000.f, kNaN, std::numeric_limits<float>::infinity()}) {
        VornWaveOsc osc{.inc1 = increment, .inc2 = increment};
        std::vector<float> out(256);
        vornwav_RenderWave(osc, out);
        for (const float sample : out) ASSERT_LE(std::abs(sample), 1) << increment;
        if (increment == 5e8f) {
            // 5e8 is 30517 whole cycles and 9472 over, so the second sample is the sine at 9472,
            // about -0.471.
            EXPECT_NEAR(out[1], std::sin(std::fmod(5e8, 16384) / 8192 * std::numbers::pi), 1e-5);
        }
    }
}

}  // namespace
