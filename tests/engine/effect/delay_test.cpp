/*
 * Plays impulses, silence and sines through the delay, dual delay and chorus family and checks at
 * which sample and gain they come back. Most tests build a FilterRig from a list of rows, render,
 * and compare the map that echoesOf makes, in which a place is the time in seconds multiplied by
 * the rate. Rigs given no rate run at 44100 Hz, so 0.01 s is 441 samples. A rig keeps its lines
 * from one process call to the next, so the order of renders and row changes is part of what is
 * tested.
 */
#include "dsp/delay_line.h"
#include "engine/effect/effect_rig.h"

namespace {

TEST(Delay, AnImpulseComesBackAtTheStatedSample) {
    using namespace fxdelay;
    constexpr double kQuarterNote = 8.5 / 29;  // at 120 beats a minute
    // The adjustment adds seconds, then the spread shortens the left side or lengthens the right
    // by up to a quarter, and the result is held between one sample and 3 s. Third case: 1 - 0.1 =
    // 0.9 s is 43200 samples on the right, and 0.9 * 0.75 = 0.675 s is 32400 on the left. Fourth
    // case: 2.9 + 0.1 = 3 s already stands at the limit, so the spread cannot lengthen the right.
    const struct {
        Settings settings;
        int left, right;
    } kCases[]{
        {{}, 28800, 28800},
        {{{kTime, 1.5}, {kSpread, 0.4}}, 72000, 79200},
        {{{kTime, 1}, {kSpread, -1}, {kTimeAdjust, -0.1}}, 32400, 43200},
        {{{kTime, 2.9}, {kTimeAdjust, 0.1}, {kSpread, 1}}, 144000, 144000},
        {{{kTimeFast, 0}}, 1, 1},
        {{{kClock, 1}, {kTimePercent, kQuarterNote}}, 24000, 24000},
    };
    for (const auto& [settings, left, right] : kCases) {
        FilterRig rig(kVornType_Delay, settings, 48000);
        // Longer than the latest echo, at 144000, so that one is still inside the response.
        const auto out = impulseResponse(rig, 150000);
        EXPECT_EQ(echoesOf(out.left), (Echoes{{left, 1}}));
        EXPECT_EQ(echoesOf(out.right), (Echoes{{right, 1}}));
    }
}

TEST(Delay, FollowsTheTempoAndTheRateWithoutMovingItsRows) {
    using namespace fxdelay;
    FilterRig synced(kVornType_Delay, {{kClock, 1}, {kTimePercent, 8.5 / 29}});
    EXPECT_EQ(synced.text(kTime), "1/4");
    EXPECT_EQ(synced.text(kClock), "master");
    synced.process(Signal(256));
    synced.engine.transport.ownMeter.tempo = 100;
    // Lets the time settle at the new tempo before the impulse is sent. A quarter note at 100
    // beats a minute is 0.6 s, or 26460 samples.
    synced.process(Signal(300000));
    EXPECT_EQ(echoesOf(synced.process(impulse(30000))), (Echoes{{26460, 1}}));

    FilterRig free(kVornType_Delay, {{kTime, 0.5}, {kTimeAdjust, 0.05}, {kSpread, 1}});
    free.process(Signal(256));
    const auto before = free.values();
    // The rows must read the same after the change while the line follows it: (0.5 + 0.05) * 1.25
    // = 0.6875 s, which is 66000 samples at 96 kHz.
    free->SetSampleRate(96000);
    EXPECT_EQ(free.values(), before);
    free.process(Signal(300000));
    EXPECT_EQ(echoesOf(impulseResponse(free, 70000).right), (Echoes{{66000, 1}}));
}

// A line that holds only silence passes silence without reading it, and keeps its sweep, its glide and its place
// meanwhile: what follows a second of silence sounds as where one faint sample at the start kept the line from holding
// silence alone.
TEST(Delay, ALineThatHoldsSilenceKeepsItsSweepAndPlace) {
    const struct {
        FourCC type;
        Settings settings;
        std::pair<int, float> moved;  // set before the silence
    } kCases[]{
        {kVornType_Chorus, {{fxchorus::kDryLevel, 0}, {fxchorus::kFeedback, 0.5}}, {fxchorus::kDepth, 0.3}},
        {kVornType_Flanger, {{fxchorus::kDryLevel, 0}}, {fxchorus::kRate, 2}},
        {kVornType_Delay, {{fxdelay::kTime, 0.1}, {fxdelay::kFeedback, 0.5}}, {fxdelay::kTime, 0.2}},
    };
    for (const auto& [type, settings, moved] : kCases) {
        const auto played = [&](float first) {
            FilterRig rig(type, settings, 48000);
            rig.process(Signal(256));
            rig.set(moved.first, moved.second);
            Signal silence(48000);
            silence[0] = first;
            rig.process(silence);
            return rig.process(sine(48000, 440, 48000, 0.5f));
        };
        const Signal skipped = played(0), heard = played(1e-12f);
        double largest = 0;
        // The bound is a million times the faint sample, so that sample's own echoes do not decide
        // the outcome, whereas a sweep or glide that had paused would shift the sine by far more.
        for (size_t i = 0; i < heard.size(); ++i) largest = std::max(largest, double(std::abs(heard[i] - skipped[i])));
        EXPECT_GT(*std::ranges::max_element(heard), 0.1f) << fourCCText(type);
        EXPECT_LT(largest, 1e-6) << fourCCText(type);
    }
}

TEST(Delay, TimeGlidesWhereTimeFastJumps) {
    using namespace fxdelay;
    for (const int row : {kTime, kTimeFast}) {
        FilterRig rig(kVornType_Delay, {{kTime, 0.1}});
        rig.process(Signal(256));
        rig.set(row, 0.2);
        // The impulse enters at sample 0 of this render and is heard when the line's age equals
        // the samples elapsed, so the arrival is both the delay and the time the glide has had.
        // That is why it stands on both sides of the expected value below. A moving, fractional
        // age can spread the impulse over neighbouring samples; the first one counts.
        const int arrival = echoesOf(rig.process(impulse(10000))).begin()->first;
        if (row == kTimeFast)
            EXPECT_EQ(arrival, 8820);
        else  // the target bends a lag after the render that set it, as a step then would; at the speed of 0.5 Hz
              // at the nominal rate's coefficient that 48 kHz plays, in seconds
            EXPECT_NEAR(arrival,
                        8820 - 4410 * std::exp(-2 * std::numbers::pi * 0.5 * (arrival - VornDelayGlide::kLag) / 44100 *
                                               48000 / VornDelayGlide::kNominalRate),
                        3);
    }
}

TEST(Delay, RepeatsUntilItsTriggerRises) {
    using namespace fxdelay;
    // The trigger is already high in the settings, so the later write of 1 is no rise.
    FilterRig rig(kVornType_Delay, {{kTime, 0.01}, {kFeedback, levelFor(-0.5)}, {kDryLevel, 1}, {kResetClearTrig, 1}});
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{0, 1}, {441, 1}, {882, -0.5f}}));
    // Counts whole delays gone by: 1000 samples hold two of 441.
    EXPECT_EQ(rig.get(kPosOutA), 2);
    rig.set(kResetClearTrig, 1);
    // The echo due at sample 1323, with gain 0.25, falls in this render and shows that the line
    // was not cleared.
    EXPECT_GT(peak(rig.process(Signal(500))), 0.2);
    // 0.4 counts as low, so the next write is a rise and clears the line. Otherwise the echo at
    // 1764 would sound in the last render.
    rig.set(kResetClearTrig, 0.4);
    rig.set(kResetClearTrig, 1);
    EXPECT_EQ(peak(rig.process(Signal(500))), 0);
}

TEST(Delay, ItsLinesOutliveTheBlockThatMadeThem) {
    FilterRig rig(kVornType_Delay, {{fxdelay::kTime, 0.01}});
    rig.block = rig->Clone();
    EXPECT_EQ(echoesOf(rig.process(impulse(500))), (Echoes{{441, 1}}));
}

TEST(Delay, AChunkFromBeforeTheClockLoadsWithoutOne) {
    using namespace fxdelay;
    auto bytes = FilterRig(kVornType_Delay, {{kClock, 1}, {kSpread, 1}}).save();
    // With a first byte of 0 the chunk still loads, but neither the saved clock nor the saved
    // spread is taken over: all rows stay as in a new block.
    bytes[0] = std::byte(0);
    FilterRig rig(kVornType_Delay);
    ASSERT_EQ(rig.load(bytes), KIV_OK);
    EXPECT_EQ(rig.values(), FilterRig(kVornType_Delay).values());
}

// Stage times of 10 and 30 ms in chain A, and 20 and 60 ms in chain B.
Settings dualTimes(Settings more = {}) {
    using namespace fxdual;
    // The base times go in front, so a row repeated in the caller's list is applied later and
    // wins. These rows are in units of 3 s: 0.01 gives 30 ms and 0.01 / 3 gives 10 ms.
    more.insert(more.begin(), {{kAPreTime, 0.01 / 3}, {kATime, 0.01}, {kBPreTime, 0.02 / 3}, {kBTime, 0.02}});
    return more;
}

TEST(DelayDual, PlacesBothChainsInTheOutput) {
    using namespace fxdual;
    // Without further rows, chain A answers at 480 + 1440 = 1920 and chain B at 960 + 2880 = 3840.
    // A chain panned to 0 plays at full gain on both sides. Here the spread scales one side
    // directly: -0.5 with a time scale of 0.5 takes A to 1920 / 4 = 480. The feedback scale moves
    // feedback towards full: halfway from -0.4 to -1 is -0.7, and the next repeat has 0.49.
    // Repeats are 1440 apart because only the second stage feeds back.
    const struct {
        Settings settings;
        Echoes left, right;
    } kCases[]{
        {{}, {{1920, 1}}, {{3840, 1}}},
        {{{kAOutPan, 1}, {kBOutPan, 0}}, {{3840, 1}}, {{1920, 1}, {3840, 1}}},
        {{{kSpread, -0.5}, {kTimeScale, 0.5}}, {{480, 1}}, {{1920, 1}}},
        {{{kSpread, 0.25}}, {{1920, 1}}, {{4800, 1}}},
        {{{kAFeedback, -0.4}, {kFeedbackScale, 0.5}}, {{1920, 1}, {3360, -0.7f}, {4800, 0.49f}}, {{3840, 1}}},
        {{{kADryMix, -0.5}}, {{480, -0.165f}, {1920, 0.835f}}, {{3840, 1}}},
        {{{kAClock, 1}, {kATime, 0}, {kBOutLevel, 0}}, {{480 + 1500, 1}}, {}},
        {{{audioblock::kIoMode, audioblock::kAToA}}, {{1920, 1}, {3840, 1}}, {}},
    };
    for (const auto& [settings, left, right] : kCases) {
        FilterRig rig(kVornType_DelayDual, dualTimes(settings), 48000);
        const auto out = impulseResponse(rig, 5000);
        EXPECT_EQ(echoesOf(out.left), left);
        EXPECT_EQ(echoesOf(out.right), right);
    }
}

TEST(DelayDual, OneInputInPlaceIsDryOnBothSidesAndTimesFollowTheRate) {
    using namespace audioblock;
    FilterRig rig(kVornType_DelayDual, dualTimes({{kIoMode, kAToAB}, {fxdual::kDryLevel, levelFor(0.5)}}));
    // Changed after the times were set, so echoes at 1920 and 3840 show that both chains were
    // worked out anew for 48 kHz.
    rig->SetSampleRate(48000);
    const auto out = impulseResponse(rig, 5000);
    EXPECT_EQ(echoesOf(out.left), (Echoes{{0, 0.5f}, {1920, 1}}));
    EXPECT_EQ(echoesOf(out.right), (Echoes{{0, 0.5f}, {3840, 1}}));
}

TEST(Delays, TheirLinesGrowWithTheRate) {
    FilterRig single(kVornType_Delay, {{fxdelay::kTime, 3}});
    // The time is set at the lower rate, where 3 s needs 132300 samples; at 96 kHz the line has to
    // hold 288000.
    single->SetSampleRate(96000);
    EXPECT_EQ(echoesOf(impulseResponse(single, 290000).left), (Echoes{{288000, 1}}));

    FilterRig dual(kVornType_DelayDual, dualTimes({{fxdual::kATime, 1}}));
    dual->SetSampleRate(96000);
    EXPECT_EQ(echoesOf(impulseResponse(dual, 290000).left), (Echoes{{960 + 288000, 1}}));
}

TEST(DelayDual, AFrozenStageLoopsWhileTheOtherChainEnds) {
    FilterRig rig(kVornType_DelayDual, dualTimes(), 48000);
    impulseResponse(rig, 1000);
    // By sample 1000 the impulse has passed A's first stage, at 480, and is inside the second,
    // which freezing closes to new input. It comes out at 1920, which is 920 in the next render,
    // and then every 1440 samples. Chain B gives its single echo at 3840 - 1000 = 2840.
    rig.set(fxdual::kAFreeze, 1);
    const auto out = rig.process(Signal(4000), Signal(4000));
    EXPECT_EQ(echoesOf(out.left), (Echoes{{920, 1}, {2360, 1}, {3800, 1}}));
    EXPECT_EQ(echoesOf(out.right), (Echoes{{2840, 1}}));
}

TEST(Chorus, TheDelayStandsWhereTheSweepPutsIt) {
    using namespace fxchorus;
    const struct {
        FourCC type;
        Settings settings;
        int left, right;
    } kCases[]{
        // The oscillators are held: A at its top, B at its bottom. The bounds are 20 and 40 ms.
        {kVornType_Chorus, {}, 1920, 960},
        {kVornType_Chorus, {{kDepth, 0}, {kCenterBias, 0.5}}, 1680, 1680},
        {kVornType_Chorus, {{kLfoLock, 1}, {kWidth, 1}}, 1920, 2400},
        {kVornType_Chorus, {{kSweepType, kCenterLo}}, 960, 960},
        {kVornType_Chorus, {{kSweepType, kFullHi}, {kDepth, levelFor(0.25)}}, 1680, 1680},
        {kVornType_Delarys, {{kDelayMin, 0.4}, {kDelayMax, 0.2}}, 1920, 960},
        {kVornType_Flanger, {{kDelayMin, 1}, {kDelayMax, 1}}, 2400, 2352},
    };
    for (auto [type, settings, left, right] : kCases) {
        // Common rows go in front so that a case can override them, as those that set the depth
        // do. The loop takes each case by value to be able to insert here.
        settings.insert(settings.begin(),
                        {{kFreezeGate, 1}, {kPhaseA, 90}, {kPhaseB, 270}, {kDepth, 1}, {kWetLevel, 1}, {kFeedback, 0}});
        FilterRig rig(type, settings, 48000);
        const auto out = impulseResponse(rig, 3000);
        EXPECT_NEAR(echoesOf(out.left).begin()->first, left, 1);
        EXPECT_NEAR(echoesOf(out.right).begin()->first, right, 1);
    }
}

TEST(Chorus, ItsOscillatorsRunAtTheRateAndRestartOnTheirTriggers) {
    using namespace fxchorus;
    FilterRig rig(kVornType_Chorus, {{kRate, 1.5}, {kRateFine, 0.5}}, 51200);
    EXPECT_EQ(rig.text(kRate), "2.00Hz");
    // 1.5 + 0.5 = 2 Hz has a period of exactly 25600 samples, so these 19200 are three quarters of
    // a cycle: A stands at its bottom while B, restarted next, is at zero and rising.
    rig.process(Signal(51200 * 3 / 8));
    rig.set(kResetTrigB, 1);
    rig.shred(1);  // what it shows is its value at a render's last sample
    EXPECT_NEAR(rig.get(kLfoOutA), -1, 1e-3);
    EXPECT_NEAR(rig.get(kLfoOutB), 0, 1e-3);
    EXPECT_EQ(rig.text(kLfoGateA), "OFF");
    EXPECT_EQ(rig.text(kLfoGateB), "ON");
}

TEST(Effects, EditedRowsSurviveALoad) {
    const std::pair<FourCC, Settings> kCases[]{
        {kVornType_Delay, {{fxdelay::kTimeFast, 0.4}, {fxdelay::kTimeAdjust, 0.03}, {fxdelay::kSpread, 0.3}}},
        {kVornType_Delay, {{fxdelay::kTimePercent, 0.11}, {fxdelay::kClock, 1}}},
        {kVornType_DelayDual, dualTimes({{fxdual::kBReverse, 1}, {fxdual::kTimeScale, 1.7}, {fxdual::kAOutPan, 0.2}})},
        {kVornType_Flanger, {{fxchorus::kDepth, 1}, {fxchorus::kShape, shapes::kRandR0 + 4}, {fxchorus::kRate, 9}}},
        {kVornType_Reverb, {}},
        {kVornType_Reverb,
         {{fxreverb::kPreset, fxreverb::kTunnel}, {fxreverb::kComb2Delay, 9}, {fxreverb::kApf1Shift, -0.3}}},
        {kVornType_TapLine8X, {{tapline::kNumTaps, 2}, {tapline8::tapParam(0, tapline8::kPan), 0.5}}},
        {kVornType_Twinsweep, {{fxtwinsweep::kFilt2Type, 3}, {fxtwinsweep::kOsc1ToFreq, 0.2}}},
    };
    for (const auto& [type, settings] : kCases) {
        SCOPED_TRACE(fourCCText(type));
        FilterRig rig(type, settings);
        // Compares the rows and the answer to noise, so a value that reads back correctly but no
        // longer reaches the sound fails too.
        expectToSurviveALoad(rig);
    }
}

}  // namespace
