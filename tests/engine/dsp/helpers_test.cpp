/*
 * Checks the signal helpers by calling them directly, with no engine behind them, against values
 * worked out by hand, closed formulas, or a slower reference run beside them. Stateless helpers
 * get tables of inputs and answers. Those that keep state (DC blocker, followers, delay glide) are
 * fed the same signal cut into calls of different lengths, since the cut must not change the
 * result. Two tests switch a processor or library mode and put it back before they end, so that
 * later tests don't run under it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xmmintrin.h>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/buffer.h"
#include "dsp/delay_line.h"
#include "dsp/dynamics.h"
#include "dsp/names.h"
#include "dsp/one_pole.h"
#include "dsp/rails.h"
#include "dsp/taper.h"
#include "dsp/wide.h"

namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;
using Buffer = std::vector<float>;

TEST(Taper, MeetsItsEndsAndMirrorsNegativeValues) {
    EXPECT_EQ(vorn_TaperPow6(0), 0);
    EXPECT_EQ(vorn_TaperPow8Range(1, 0, 1), 1);
    // Negative input mirrors the positive curve. Here the magnitude is 1 * 2 = 2, and ((1 + 2)^6 -
    // 1) / 63 = 728 / 63, so the curve goes on past 1 rather than stopping there.
    EXPECT_NEAR(vorn_LevelTaper(-1, 2), -728.0 / 63, 1e-5);
    // Halfway along, the curve stands at (1.5^6 - 1) / 63 = 0.1649, and 20 + 0.1649 * 19980 =
    // 3315.3.
    EXPECT_NEAR(vorn_TaperPow6Range(0.5f, 20, 20000), 3315.3, 0.05);
    EXPECT_NEAR(vorn_TaperPow10Range(0.5f, 0, 1), (std::pow(1.5, 10) - 1) / 1023, 1e-7);
    // The first argument picks the direction: the inner call maps x into the range and the outer
    // one, with 1, maps it back. The round trip has to hold for a negative x and for zero too.
    for (const float x : {-0.7f, 0.0f, 0.3f, 1.0f})
        EXPECT_NEAR(vorn_TaperPow6Map(1, vorn_TaperPow6Map(0, x, 0.01f, 25), 0.01f, 25), x, 1e-6);
}

TEST(Taper, BalanceTurnsDownTheFarSideAndPolarityFlipsEither) {
    // Polarity counts by its whole part: 0 flips both sides, 1 the right, 2 the left, and 3
    // neither, so 3.9 still acts as 3 and 0.9 as 0. Balance 0.5 leaves the right side at 1 and
    // turns the left down to (1.5^8 - 1) / 255 = 0.0966, which polarity 2 then makes negative.
    const struct {
        float balance, polarity, left, right;
    } cases[] = {{0, 3.9f, 1, 1}, {0.5f, 2, -0.0966f, 1}, {-1, 1.5f, 1, 0}, {-0.25f, 1, 1, -0.341f}, {0, 0.9f, -1, -1}};
    for (const auto& c : cases) {
        const VornGainPair gains = vorndsp_GainPair(1, c.balance, c.polarity);
        EXPECT_NEAR(gains.left, c.left, 1e-4);
        EXPECT_NEAR(gains.right, c.right, 1e-4);
    }
}

TEST(Tuning, FindsTheNearestNoteWithinTheKeyboard) {
    // 8000 Hz lies 12 * log2(8000 / 440) = 50.213 semitones above note 69, hence note 119 and 21.3
    // cents. The last two rows fall outside notes 0 to 127: they are held at the end note, and
    // their cents are 0 rather than the distance left over.
    const struct {
        float hz;
        int note;
        float cents;
    } cases[] = {{440, 69, 0}, {8000, 119, 21.3f}, {430, 69, -39.8f}, {20000, 127, 0}, {1, 0, 0}};
    for (const auto& c : cases) {
        const VornTune tune = vorn_FreqToTune(c.hz, 440);
        EXPECT_EQ(tune.note, c.note);
        EXPECT_NEAR(tune.cents, c.cents, 0.05);
    }
    EXPECT_NEAR(vorn_TuneToFreq(72, 0, 440), 523.251, 1e-3);
}

TEST(Names, SpellNotesAndAnswerOutsideTheirTables) {
    char text[32];
    // A fractional note is cut, not rounded: 61.9 is spelled as 61. The octave is note / 12 - 2,
    // so 61 gives 5 - 2 = 3.
    for (const auto& [note, name] : {std::pair{0.0f, "C -2 (000)"}, {61.9f, "C# 3 (061)"}, {127.0f, "G  8 (127)"}}) {
        vorn_NoteNameText(note, text);
        EXPECT_STREQ(text, name);
    }
    // Index 34 has no entry and still gets a readable text, as does the clip mode of -1 below.
    for (const auto& [index, name] : {std::pair{18, "IN:mult: EXCL[+]"}, {33, "IN:gate : BOOL[-]"}, {34, "IN:?"}}) {
        vorndsp_MathOpName(index, text);
        EXPECT_STREQ(text, name);
    }
    EXPECT_STREQ(vorndsp_ClipModeName(-1), "?");
}

TEST(Buffer, MixesAnyNumberOfInputsEvenInPlace) {
    constexpr size_t kLength = 19;  // whole vectors and a tail
    for (size_t count = 0; count <= kMaxMixInputs; ++count) {
        std::vector<Buffer> buffers(kMaxMixInputs, Buffer(kLength));
        std::vector<VornPanInput> inputs;
        Buffer left(kLength), right(kLength);
        for (size_t k = 0; k < kMaxMixInputs; ++k) {
            // Small whole numbers from -3 to 3, with gains that are whole or a half, add up
            // without rounding. That is why the sums can be compared exactly, in whatever order
            // the mixer adds them.
            for (size_t i = 0; i < kLength; ++i) buffers[k][i] = float(i * (k + 1) % 7) - 3;
            // Buffers past the count are filled but not passed in. With a count of 0 the two
            // outputs therefore hold old samples, which the mix must overwrite with silence.
            if (k >= count) continue;
            inputs.push_back({buffers[k].data(), float(k + 1), -0.5f});
            for (size_t i = 0; i < kLength; ++i) left[i] += buffers[k][i] * float(k + 1), right[i] -= buffers[k][i] / 2;
        }
        // The outputs are also the first two inputs, so each input sample has to be read before
        // either side is written. The expected sums were taken beforehand, because this call
        // destroys their sources.
        vorndsp_BufMixPan(inputs, buffers[0].data(), buffers[1].data(), kLength);
        EXPECT_EQ(buffers[0], left) << count;
        EXPECT_EQ(buffers[1], right) << count;
    }
}

// A gain that glides from 1 towards 3 over four samples: 1.5, 2, 2.5, 3, each side at its own step, in place.
TEST(Buffer, GlidingGainsStepEachSampleAndEndOnTheirTargets) {
    Buffer a{1, 1, 1, 1}, b{2, 2, 2, 2}, dest{10, 10, 10, 10};
    // Each input gives its starting gain and then its step. The step is added before the first
    // sample is scaled, so the first gain is 1.5 and the last is the target itself.
    vorndsp_BufMixGlide({{{a.data(), 1, 0.5f}, {b.data(), 0, 0}}}, a.data(), a.size());
    EXPECT_THAT(a, ElementsAre(1.5f, 2, 2.5f, 3));
    // This variant adds to what is there: the gains 0.75, 0.5, 0.25 and 0 on samples of 2 raise
    // the 10s by 1.5, 1, 0.5 and 0.
    vorndsp_BufMixAddGlide({{{b.data(), 1, -0.25f}}}, dest.data(), dest.size());
    EXPECT_THAT(dest, ElementsAre(11.5f, 11, 10.5f, 10));
    Buffer left(4), right(4);
    // Both starting gains come first, then both steps: the left glides from 0 by 0.25 a sample
    // while the right stays at 1.
    vorndsp_BufMixPanGlide({{{b.data(), 0, 1, 0.25f, 0}}}, left.data(), right.data(), b.size());
    EXPECT_THAT(left, ElementsAre(0.5f, 1, 1.5f, 2));
    EXPECT_THAT(right, ElementsAre(2, 2, 2, 2));
}

TEST(Buffer, SendsAndStereoMixesAddEachSideToItsOwn) {
    const float a = 1, b = 10;
    float first[] = {100, 200}, second[] = {0, 0};
    // One source pair goes to two destinations, each with its own gains: 100 + 1 * 1 and 200 + 10
    // * 2, then 1 * 3 and 10 * 4.
    vorndsp_BufSend(&a, &b, {{{first, first + 1, 1, 2}, {second, second + 1, 3, 4}}}, 1);
    EXPECT_THAT(first, ElementsAre(101, 220));
    EXPECT_THAT(second, ElementsAre(3, 40));
    // Adds onto the 3 and 40 left by the send. The second input has its sides swapped: 3 + 1 * 1 +
    // 10 * 3 = 34 on the left, 40 + 10 * 2 + 1 * 4 = 64 on the right.
    vorndsp_BufMixAddStereo({{{&a, &b, 1, 2}, {&b, &a, 3, 4}}}, second, second + 1, 1);
    EXPECT_THAT(second, ElementsAre(34, 64));
}

TEST(Buffer, RampStopsOneStepShortAndClipFollowsItsMode) {
    Buffer samples(4, 8);
    // The ramp multiplies what the buffer holds. Its step is (0.5 + 0.5) / 4 = 0.25, so the gains
    // are -0.5, -0.25, 0 and 0.25; the end value is left for the first sample of a following ramp.
    vorndsp_BufRamp(samples.data(), -0.5f, 0.5f, 4);
    // Modes 0 and 7 must leave the samples untouched, though some lie well beyond the 1.5 at which
    // mode 3 cuts them.
    for (const int off : {0, 7}) vorndsp_ClipByMode(off, samples.data(), 4);
    EXPECT_THAT(samples, ElementsAre(-4, -2, 0, 2));
    vorndsp_ClipByMode(3, samples.data(), 4);
    EXPECT_THAT(samples, ElementsAre(-1.5f, -1.5f, 0, 1.5f));
}

TEST(DcBlocker, LetsAConstantDecayAcrossCalls) {
    VornDcBlocker blocker;
    Buffer a(3, 1), b(3, -2);
    vorndsp_DcBlockStereo(blocker, a.data(), b.data(), 2);
    // The mono call carries on from the left side's state, so the third sample is 0.995 * 0.995 =
    // 0.990025. A state that began afresh would give 1 again.
    vorndsp_DcBlock(blocker, &a[2], 1);
    EXPECT_THAT(a, Pointwise(FloatNear(1e-6f), Buffer{1, 0.995f, 0.990025f}));
    EXPECT_FLOAT_EQ(b[1], -1.99f);
}

// A follower leaves exp(-2 pi cutoff t) of the way after t seconds, however its moves cut them; one of steps moves only
// on whole steps, and the samples short of one wait for the next move.
TEST(Follower, LeavesTheShareOfTheWayThatItsSamplesGiveHoweverTheyAreCut) {
    constexpr float kRate = 48000, kCutoff = 3;
    const double left = std::exp(-2 * std::numbers::pi * kCutoff * 4800 / kRate);  // after a tenth of a second
    VornFollower<> whole, cut;
    VornFollower<double, 16> stepped;
    for (auto* follower : {&whole, &cut}) {
        follower->setCutoff(kCutoff, kRate);
        follower->target = 1;
    }
    stepped.setCutoff(kCutoff, kRate);
    stepped.target = 1;
    whole.advance(4800);
    // The pieces add up to the same 4800 samples as the single move above.
    for (const int samples : {1, 255, 7, 4000, 537}) cut.advance(samples);
    EXPECT_NEAR(whole.value, 1 - left, 1e-5);
    EXPECT_NEAR(cut.value, 1 - left, 1e-5);

    // Fifteen samples are one short of a step of 16, so the value stands still; the next sample
    // completes the step and moves it by all 16.
    EXPECT_EQ(stepped.advance(15), 0);
    EXPECT_NEAR(stepped.advance(1), 1 - std::exp(-2 * std::numbers::pi * kCutoff * 16 / kRate), 1e-12);
    // 13 doesn't divide 16, so nearly every call leaves a remainder to carry. With the 16 samples
    // above this makes 4800, exactly 300 steps, and a lost remainder would show in the value.
    for (int i = 0; i < 4784 / 13; ++i) stepped.advance(13);  // 4784 samples, 13 at a time
    EXPECT_NEAR(stepped.value, 1 - left, 1e-9);
}

// Calls of every length, across its pieces' borders, through a fall into silence long enough to rest and out again:
// each sample is Step's to the bit.
TEST(DcBlocker, StereoGivesEachSampleAsOneStepAtATimeDoes) {
    const unsigned mode = _mm_getcsr();
    _mm_setcsr(mode | 0x8040);  // subnormals count as zero, as while the engine renders
    VornDcBlocker blocker, stepped;
    const auto input = [](size_t i, int channel) {
        // The silent stretch uses a zero of each sign, because the comparison below is by bits and
        // would notice a difference in sign.
        if (i >= 30000 && i < 60000) return channel == 0 ? 0.0f : -0.0f;
        return float(std::sin(0.01 * double(i) * (channel + 1))) + (channel == 0 ? 0.25f : -0.5f);
    };
    constexpr size_t kLengths[]{1, 63, 64, 65, 256, 0, 129, 200};
    size_t wrong = 0, resting = 0;
    // The turn moves on only after its length has been added, so the position advances by the same
    // count that the body has just processed. The length of 0 checks that an empty call leaves the
    // state alone.
    for (size_t done = 0, turn = 0; done < 70000; done += kLengths[turn++ % std::size(kLengths)]) {
        const size_t count = kLengths[turn % std::size(kLengths)];
        Buffer a(count), b(count);
        for (size_t i = 0; i < count; ++i) a[i] = input(done + i, 0), b[i] = input(done + i, 1);
        vorndsp_DcBlockStereo(blocker, a.data(), b.data(), count);
        for (size_t i = 0; i < count; ++i) {
            const float left = stepped.Step(input(done + i, 0) + kDenormalGuard, 0);
            const float right = stepped.Step(input(done + i, 1) + kDenormalGuard, 1);
            wrong += std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(left);
            wrong += std::bit_cast<uint32_t>(b[i]) != std::bit_cast<uint32_t>(right);
        }
        // Counts the calls that end with both outputs at exactly zero. Without the check on this
        // count below, the test could pass without ever reaching the resting state; empty calls
        // are left out as they process nothing.
        resting += count > 0 && blocker.y1 == std::array{0.0f, 0.0f};
    }
    _mm_setcsr(mode);
    EXPECT_GT(resting, 10u);
    EXPECT_EQ(wrong, 0u);
}

TEST(Buffer, PeakIsTheLargestMagnitudeAndPassesNaN) {
    for (const size_t n : {0, 1, 7, 8, 9, 17}) {
        Buffer samples(n);
        // Every third sample is NaN, and the peak must skip it. With n = 8 the last sample, index
        // 7, is NaN, so the answer is 6, or n - 2; with n = 9 the last is -8 and the answer 8.
        for (size_t i = 0; i < n; ++i) samples[i] = i % 3 == 1 ? NAN : -float(i);
        EXPECT_EQ(vorndsp_BufPeak(samples.data(), n), n == 0 ? 0 : float((n - 1) % 3 == 1 ? n - 2 : n - 1)) << n;
    }
}

TEST(Buffer, SilentMeansEverySampleIsAZeroOfEitherSign) {
    constexpr float kSmallestSubnormal = std::numeric_limits<float>::denorm_min();
    for (const bool wide : {false, true})
        for (const size_t n : {0, 1, 31, 32, 33, 70}) {
            // Runs the same cases with wide vectors forbidden and allowed, as the lengths around
            // 32 may take different paths in each.
            vorndsp_AllowWideVectors(wide);
            Buffer samples(n, -0.0f);
            EXPECT_TRUE(vorndsp_BufSilent(samples.data(), n)) << n;
            for (const float sound : {kSmallestSubnormal, -kSmallestSubnormal, NAN}) {
                // Puts the one sounding sample at 0, 29 and 58 as far as the length allows, so
                // that it falls both early in the buffer and near its end.
                for (size_t at = 0; at < n; at += 29) {
                    Buffer heard = samples;
                    heard[at] = sound;
                    EXPECT_FALSE(vorndsp_BufSilent(heard.data(), n)) << n << " " << at << " " << sound;
                }
            }
        }
    vorndsp_AllowWideVectors(true);
}

TEST(CombFeedback, FallsBySixtyDecibelsInTheDecayTime) {
    VornCombFeedback comb{.weight = 2};
    vorndsp_FeedbackForDecayClamped(comb, 441, 0.5f, -1);
    // At 44100 Hz a loop of 441 samples lasts 10 ms, so half a second holds 50 passes, and 60 dB
    // is a factor of 0.001. The last argument makes the feedback negative, about -0.871, hence the
    // minus sign before the power.
    EXPECT_NEAR(std::pow(-comb.feedback, 50), 1e-3, 1e-7);
    EXPECT_FLOAT_EQ(comb.inputWeight, 2 * (1 - comb.feedback));
}

TEST(CompGain, RisesAtTheAttackRateAndFallsAtTheReleaseRate) {
    VornEnvFollower follower{.threshold = -20, .slope = 0.5f};
    float gain = 1;
    // An input of 1 is 0 dB, 20 dB over the threshold. After 441 samples, one attack time
    // constant, the follower has covered 1 - 1/e of that, 12.64 dB, and the slope of 0.5 turns it
    // into 6.32 dB of reduction.
    for (int i = 0; i < 441; ++i) gain = vorndsp_CompGain(follower, 1, 1);
    const double reached = 20 * (1 - std::exp(-1.0));
    EXPECT_NEAR(gainToDb(gain), -reached / 2, 0.01);
    for (int i = 0; i < 4410; ++i) gain = vorndsp_CompGain(follower, 0, 1);
    EXPECT_NEAR(gainToDb(gain), -reached * std::exp(-1.0) / 2, 0.01);
    // With 0 as the last argument the gain is exactly 1, even though the follower still holds some
    // reduction from the release.
    EXPECT_EQ(vorndsp_CompGain(follower, 0, 0), 1);
}

TEST(Rails, LeaveEveryLevelUpToTheKneeAsItWasAndBendSmoothlyTowardsTheCeiling) {
    const float knee = kVornRailKnee;
    for (const float x : {0.0f, 1e-30f, -0.5f, std::nextafter(knee, 0.0f), -knee}) EXPECT_EQ(vorndsp_Rail(x), x);
    // The second argument scales the knee, so 7.9 times the knee still lies below the scaled one
    // and passes unchanged.
    EXPECT_EQ(vorndsp_Rail(7.9 * knee, 8.0), 7.9 * knee);
    EXPECT_TRUE(std::isnan(vorndsp_Rail(NAN)));

    // Past the knee the slope starts at 1 and falls; the ceiling is approached and never passed.
    const double step = 1e-4;
    EXPECT_NEAR((vorndsp_Rail(knee + step) - knee) / step, 1, 1e-3);
    double last = knee;
    for (const double excess : {0.5, 1.0, 2.0, 4.0}) {
        const double railed = vorndsp_Rail(knee + excess);
        EXPECT_GT(railed, last);
        EXPECT_LT(railed, kVornRailCeiling);
        // The curve is odd: a negative level bends exactly as its positive twin does.
        EXPECT_EQ(vorndsp_Rail(-knee - excess), -railed);
        last = railed;
    }
    EXPECT_NEAR(vorndsp_Rail(1e30), kVornRailCeiling, 1e-9);
    EXPECT_NEAR(vorndsp_Rail(1e30, 16.0), 16 * kVornRailCeiling, 1e-9);
}

TEST(Rails, TheHostGetsNothingPastEighteenDecibels) {
    const Buffer samples{0.5f, -7.99f, 8.01f, -1e9f, 1e30f, 0};
    Buffer out(samples.size());
    vorndsp_CopyToHost(samples, out.data());
    // Eight is about 18.06 dB. This limit is a hard one: -7.99 passes untouched and 8.01 becomes
    // 8.
    EXPECT_THAT(out, ElementsAre(0.5f, -7.99f, 8, -8, 8, 0));
}

// A time that steps in a short render and then stands, followed through renders of any length, stays between its two
// targets, and so never reads nearer than a sample; a straight line or a curve fitted to each render flung it far out.
TEST(DelayGlide, StaysWithinItsTargetsHoweverTheRendersFall) {
    struct Case {
        double from, to;
        std::vector<int> renders;  // by turns, after the one of 8 samples in which the time steps
    };
    for (const Case& c : {Case{100, 200, {256}}, Case{200, 5, {256}}, Case{100, 200, {1, 255}}, Case{200, 1, {3, 97}},
                          Case{5, 4000, {256, 1, 31}}}) {
        VornDelayGlide glide(10);
        glide.jumpTo(c.from);
        // Four full renders at the old time let the glide settle, so that the step below is the
        // only movement it has to follow.
        for (int i = 0; i < 4; ++i) {
            glide.beginRender(256);
            for (int n = 0; n < 256; ++n) glide.next();
        }
        glide.glideTo(c.to);
        double lowest = c.from, highest = c.from, last = c.from;
        for (int render = 0, samples = 0; samples < 48000; ++render) {
            const int count = render == 0 ? 8 : c.renders[size_t(render - 1) % c.renders.size()];
            // The glide is told the render's length before any sample is drawn, and exactly that
            // many are drawn from it.
            glide.beginRender(count);
            for (int n = 0; n < count; ++n, ++samples) {
                last = glide.next();
                lowest = std::min(lowest, last);
                highest = std::max(highest, last);
            }
        }
        EXPECT_GE(lowest, std::min(c.from, c.to)) << c.from << " to " << c.to;
        EXPECT_LE(highest, std::max(c.from, c.to)) << c.from << " to " << c.to;
        EXPECT_NEAR(last, c.to, 0.01) << c.from << " to " << c.to;
    }
}

// A smooth sweep, its targets taken at each render's end however the renders fall, is followed to a thousandth of a
// sample, crests and all: 9 samples each way at 5 Hz, the vibrato of a 10-cent chorus, where the spline that kept to
// the targets at every crest strayed by 0.09 samples.
TEST(DelayGlide, FollowsASmoothSweepHoweverTheRendersFall) {
    constexpr double kCentre = 480, kDepth = 9, kRadians = 2 * std::numbers::pi * 5 / 48000;
    const auto sweep = [&](int64_t sample) { return kCentre + kDepth * std::sin(kRadians * double(sample)); };
    for (const std::vector<int>& renders : {std::vector<int>{256}, {333}, {441}, {1, 255}, {3, 97}}) {
        VornDelayGlide glide(10);
        // An infinite cutoff takes the glide's own smoothing out, leaving the fixed lag as the
        // only delay between sweep and output.
        glide.setCutoff(INFINITY);
        glide.jumpTo(kCentre);
        double worst = 0;
        for (int64_t render = 0, sample = 0; sample < 3 * 48000; ++render) {
            const int count = renders[size_t(render) % renders.size()];
            // The target is the sweep's value at the render's last sample, hence the - 1; it has
            // to be set before the render begins.
            glide.glideTo(sweep(sample + count - 1));
            glide.beginRender(count);
            for (int n = 0; n < count; ++n, ++sample) {
                const double error = glide.next() - sweep(sample - VornDelayGlide::kLag);
                // The first second is not judged, because the glide starts from rest at the centre
                // while the sweep is already at full speed. The two seconds after it hold ten
                // whole cycles.
                if (sample >= 48000) worst = std::max(worst, std::abs(error));
            }
        }
        EXPECT_LT(worst, 1e-3) << "renders of " << renders.back();
    }
}

}  // namespace
