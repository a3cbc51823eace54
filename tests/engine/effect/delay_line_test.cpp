#include "dsp/delay_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/wide.h"

namespace {

using Signal = std::vector<float>;

struct DelayLine : testing::Test {
    Signal run(Signal signal, VornDelayMix mix = {}) {
        line.RenderModes(samples, signal, signal, mix);
        return signal;
    }

    // Storage that was never cleared: the line must not play any of it.
    Signal samples = Signal(8, 9.f);
    VornDelayLine line;
};

TEST_F(DelayLine, RepeatsAnImpulseAcrossTheEndOfItsStorage) {
    line.delay.jumpTo(3);
    EXPECT_EQ(run({1, 0, 0, 0, 0, 0, 0}, {.feedback = 0.5f}), (Signal{0, 0, 0, 1, 0, 0, 0.5f}));
    EXPECT_EQ(run({0, 0, 0}, {.feedback = 0.5f}), (Signal{0, 0, 0.25f}));
}

// Ages from one sample to the whole storage, renders of odd lengths across its end, feedback, dry and wet: each sample
// is the input's and the line's as the recurrence has them, and the storage's old contents are never heard.
TEST_F(DelayLine, AStandingTimeRepeatsAsItsRecurrenceHasIt) {
    constexpr VornDelayMix kMix{.inGain = 0.9f, .outGain = 1.1f, .dry = 0.3f, .wet = 0.7f, .feedback = -0.6f};
    for (const int age : {1, 3, 5, 8}) {
        line.Reset();
        std::ranges::fill(samples, 9.f);
        line.delay.jumpTo(age);
        Signal kept;  // what the line holds, from the first sample on
        for (const size_t count : {size_t(3), size_t(7), size_t(1), size_t(11), size_t(6)}) {
            Signal in(count);
            for (size_t i = 0; i < count; ++i) in[i] = float(kept.size() + i + 1) * (i % 2 ? -0.25f : 0.5f);
            const Signal out = run(in, kMix);
            for (size_t i = 0; i < count; ++i) {
                const float x = in[i] * kMix.inGain;
                const float delayed = kept.size() >= size_t(age) ? kept[kept.size() - size_t(age)] : 0.f;
                kept.push_back(x + delayed * kMix.feedback);
                ASSERT_FLOAT_EQ(out[i], (x * kMix.dry + delayed * kMix.wet) * kMix.outGain) << "age " << age;
            }
        }
    }
}

TEST_F(DelayLine, ItsPositionGoesRoundInALapThatTheStorageDoesNotShorten) {
    line.delay.jumpTo(3);
    run(Signal(10));
    EXPECT_FALSE(line.Wrapped());
    EXPECT_EQ(line.Position(), 3);
    run(Signal(VornDelayLine::kLapLength - 7));
    EXPECT_TRUE(line.Wrapped());
    EXPECT_EQ(line.Position(), 1);
}

TEST_F(DelayLine, ResetForgetsTheSamplesAndRestartKeepsThem) {
    line.delay.jumpTo(2);
    run({1, 2, 3, 4, 5, 6, 7, 8, 9});
    line.Restart();
    EXPECT_EQ(run({0, 0}), (Signal{7, 8}));
    line.Reset();
    EXPECT_EQ(run({1, 0, 0}), (Signal{0, 0, 1}));
}

TEST_F(DelayLine, FreezeLoopsTheLastDelayAndTakesNoInput) {
    line.delay.jumpTo(4);
    run({7, 1, 2, 3, 4});
    line.SetFreeze(true);
    EXPECT_EQ(run({5, 5, 5}), (Signal{1, 2, 3}));
    line.SetFreeze(true);
    EXPECT_EQ(run({5, 5, 5}), (Signal{4, 1, 2}));
}

TEST_F(DelayLine, ReverseTurnsARisingRampIntoFallingSegmentsThatFadeAtTheJumps) {
    constexpr int kSegment = 8000;
    samples.resize(4 * kSegment);
    line.delay.jumpTo(kSegment);
    line.SetReverse(true);
    line.SetReverseFade(0.3f);
    Signal ramp(3 * kSegment);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i);
    const Signal out = run(ramp);
    for (int into : {5000, 6000}) EXPECT_NEAR(out[2 * kSegment + into], 2 * kSegment - into, 3);
    EXPECT_LT(out[2 * kSegment], 0.05 * 2 * kSegment);
}

TEST_F(DelayLine, AGlideNearTheStartOfALongLineStaysInsideIt) {
    samples.assign(600001, 0.f);
    line.delay.jumpTo(1);
    run(Signal(samples.size(), 1.f));
    line.SetSmoothing(1, 48000);
    line.delay.glideTo(2);
    for (float sample : run(Signal(64, 1.f))) EXPECT_EQ(sample, 1);
}

// The smoothing knob glides a time alike in seconds at every rate: at its centre a new time is 64 % of the way there
// after 0.3 s, where the same coefficient at every rate took it 87 % of the way at
// 96 kHz and 98 % at 192. Fast and slow, as the flanger, the chorus and the echoes set it.
TEST(DelayGlide, ItsSmoothingGlidesATimeAlikeInSecondsAtEveryRate) {
    const auto shareAfter = [](float amount, double rate, double seconds) {
        VornDelayGlide glide{VornDelayLine::kDefaultGlideHz};
        glide.setSmoothing(amount, float(rate));
        const double from = 0.01 * rate, to = 0.02 * rate;
        glide.jumpTo(from);
        glide.glideTo(to);
        double at = from;
        for (long i = 0; i < std::lround(seconds * rate); ++i) at = glide.next();
        return (at - from) / (to - from);
    };
    for (const auto& [amount, seconds] : {std::pair{0.f, 0.3}, {-0.5f, 0.05}, {0.5f, 0.5}}) {
        const double reference = shareAfter(amount, 48000, seconds);
        EXPECT_GT(reference, 0.2) << amount;
        EXPECT_LT(reference, 0.9) << amount;
        for (const double rate : {44100.0, 96000.0, 192000.0})
            EXPECT_NEAR(shareAfter(amount, rate, seconds), reference, 0.002) << amount << " at " << rate;
    }
}

// A line whose time stands reads its whole samples without stepping its glide; it plays what stepping would, before,
// during and after a glide, render after render. Through a rising ramp each sample tells the age it was read at.
TEST_F(DelayLine, ReadsAsItsGlideStepsWhetherItsTimeStandsOrMoves) {
    constexpr int kRender = 32;
    samples.assign(4096, 0.f);
    line.SetSmoothing(-1, 48000);
    line.delay.jumpTo(3);
    VornDelayGlide stepped = line.delay;
    float written = 0;
    for (int render = 0; render < 300; ++render) {  // the glide settles a lag after its target
        if (render == 10) {
            EXPECT_TRUE(line.delay.standing());
            line.delay.glideTo(7.5), stepped.glideTo(7.5);
        }
        line.delay.beginRender(kRender);
        stepped.beginRender(kRender);
        Signal ramp(kRender);
        for (float& x : ramp) x = ++written;
        const Signal out = run(ramp);
        for (int i = 0; i < kRender; ++i) {
            const double age = stepped.next();
            if (written - kRender + float(i + 1) <= float(age) + 1) continue;  // before the ramp began
            ASSERT_NEAR(out[size_t(i)], written - kRender + float(i + 1) - float(age), 1e-3)
                << "render " << render << ", sample " << i;
        }
    }
    EXPECT_TRUE(line.delay.standing());
}

// A chorus's sweep, its time moving every render across whole samples and the storage's end, with feedback, and with
// gains that stand and that glide: each sample is what the recurrence reads at the glide's age, to the bit, whether
// the line reads eight samples side by side or one by one, in either build.
TEST_F(DelayLine, AMovingTimeReadsTheCubicThroughWhatTheLineKept) {
    constexpr int kRender = 48;
    for (const bool wide : {false, true}) {
        vorndsp_AllowWideVectors(wide);
        samples.assign(300, 9.f);
        line = VornDelayLine();
        line.SetSmoothing(-1, 48000);
        line.delay.jumpTo(30);
        VornDelayGlide stepped = line.delay;
        VornDelayMix mix{.inGain = 0.9f, .outGain = 1.1f, .dry = 0.3f, .wet = 0.7f, .feedback = -0.6f};
        Signal kept;
        const auto held = [&](int age) { return age <= int(kept.size()) ? kept[kept.size() - size_t(age)] : 0.f; };
        for (int render = 0; render < 200; ++render) {
            const double target = 30 + 18 * std::sin(render * 0.09);
            line.delay.glideTo(target), stepped.glideTo(target);
            line.delay.beginRender(kRender), stepped.beginRender(kRender);
            if (render == 0) stepped.arrive();  // as a line that holds nothing does
            mix.dryStep = render % 7 == 3 ? 0.001f : 0;
            Signal in(kRender);
            for (int i = 0; i < kRender; ++i) in[size_t(i)] = std::sin(float(render * kRender + i) * 0.37f);
            const Signal out = run(in, mix);
            std::vector<double> ages(kRender);
            stepped.fill(ages);
            for (int i = 0; i < kRender; ++i) {
                const double age = ages[size_t(i)];
                const int whole = int(age);
                const float fraction = float(age - whole);
                const float newer = held(whole);
                const float delayed =
                    fraction == 0 ? newer
                                  : vorn_Cubic4(held(whole - 1), newer, held(whole + 1), held(whole + 2), fraction);
                const float x = in[size_t(i)] * mix.inGain;
                kept.push_back(x + delayed * mix.feedback);
                mix.dry += mix.dryStep;
                ASSERT_EQ(out[size_t(i)], (x * mix.dry + delayed * mix.wet) * mix.outGain)
                    << (wide ? "wide" : "baseline") << ", render " << render << ", sample " << i;
            }
        }
    }
    vorndsp_AllowWideVectors(true);
}

TEST(DelayGlide, ArrivesExactlyHoweverSlowItIs) {
    for (float hz : {0.5f, 0.007f}) {
        VornDelayGlide glide(hz);
        glide.glideTo(26460);
        const int timeConstant = int(44100 / (2 * 3.14159265 * hz));
        for (int i = 1; i < timeConstant; ++i) glide.next();
        EXPECT_NEAR(glide.next(), 26460 * (1 - std::exp(-1.0)), 2);
        for (int i = 0; i < 18 * timeConstant; ++i) glide.next();
        EXPECT_EQ(glide.next(), 26460);
    }
}

// Side by side each glide steps as it does alone: falling, rising onto its snap, and one that leaps at once, with a
// lane that has no glide holding what it held.
TEST(DelayGlide, GlidesSteppedSideBySideGiveWhatEachGivesAlone) {
    std::array<VornDelayGlide, 3> side{VornDelayGlide(40), VornDelayGlide(25), VornDelayGlide(1e9f)};
    const std::array<double, 3> from{3000, 12, 1}, to{1500.5, 700, 90};
    for (size_t k = 0; k < side.size(); ++k) {
        side[k].jumpTo(from[k]);
        side[k].glideTo(to[k]);
    }
    std::array<VornDelayGlide, 3> alone = side;
    constexpr size_t kLanes = 4, kRender = 100;
    std::array<double, kLanes * kRender> delays{};
    delays[3] = 7;
    for (int render = 0; render < 100; ++render) {
        VornDelayGlide::fillSide<kLanes>({&side[0], &side[1], &side[2], nullptr}, delays.data(), kRender);
        for (size_t i = 0; i < kRender; ++i) {
            for (size_t k = 0; k < side.size(); ++k)
                ASSERT_EQ(delays[i * kLanes + k], alone[k].next())
                    << "glide " << k << ", render " << render << ", " << i;
            ASSERT_EQ(delays[i * kLanes + 3], 7);
        }
    }
    for (const VornDelayGlide& glide : side) EXPECT_TRUE(glide.standing());
}

}  // namespace
