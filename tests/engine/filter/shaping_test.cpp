// Shapers and dynamics, by worked values.
#include "engine/filter/filter_rig.h"
#include "engine/support/engine_rig.h"

namespace {

using namespace audioblock;

struct Case {
    FourCC type;
    Settings settings;
    Signal in, out;
};

TEST(Shapers, GiveTheirWorkedValues) {
    using bitmask::generatorParam, bitmask::kOffset, bitmask::kWidth, bitmask::kPattern, bitmask::kInvert;
    // One part in 2^24. The pattern case of the bit mask expects 0xAAB = 2731 of these, 2731 /
    // 2^24 = 0.00016278.
    constexpr float kBit = 0x1p-24f;
    // clang-format off
    const Case cases[] = {
        {kVornType_Shaper, {}, {0.3f, -3}, {0.3f, -3}},
        {kVornType_Shaper, {{shaperblock::kShape, 1}}, {0.5f, -0.5f, 3}, {0.7071f, -0.7071f, 1}},
        {kVornType_Shaper, {{shaperblock::kShapeNegative, -0.5}, {shaperblock::kShape, 1}}, {-0.5f}, {-0.5f}},
        {kVornType_Shaper, {{shaperblock::kShape, 1}, {shaperblock::kClipMode, 1}}, {3}, {-1}},
        {kVornType_Shaper, {{shaperblock::kShapeNegative, curves::kFixed}}, {-4e-6f, -0.1f, 0.1f}, {-4e-6f, -1, 0.1f}},
        {kVornType_Shaper, {{shaperblock::kShape, 1}, {kInLevel, -1}}, {0.5f, -0.5f}, {-0.5f, 0.5f}},

        {kVornType_Wavefolder, {}, {0.9f, 1.5f, 3.5f, -1.5f}, {0.9f, 0.5f, -0.5f, -0.5f}},
        {kVornType_Wavefolder, {{wavefolder::kBias, 0.5}}, {0.75f}, {0.25f}},
        {kVornType_Wavefolder, {{wavefolder::kFoldMode, 1}}, {2.5f, -2.5f}, {0.5f, -0.5f}},
        {kVornType_Wavefolder, {{wavefolder::kFoldMode, 2}, {wavefolder::kFoldModeNegative, 4}}, {1.5f, -2.5f}, {-0.5f, -0.5f}},
        {kVornType_Wavefolder, {{wavefolder::kFoldMode, 2}, {wavefolder::kFoldGainPositive, 0.01}}, {5, -1.5f}, {1, 0.5f}},
        {kVornType_Wavefolder, {{wavefolder::kStageGain1, 2}, {wavefolder::kStageGain2, 0.5}, {wavefolder::kDriveGainNegative, 0.5}},
         {2.5f, -1}, {-0.5f, -0.5f}},
        {kVornType_Wavefolder, {{wavefolder::kDrive, 1}}, {0.01f}, {0.115556f}},

        {kVornType_Saturator, {}, {0.5f, -2, 0.0001f, 1e30f}, {0.46252f, -0.96448f, 0.0001f, 0.99933f}},
        {kVornType_Saturator, {{saturator::kRail, -6}}, {0.5f}, {0.60925f}},
        {kVornType_Saturator, {{saturator::kWidth, 0}, {saturator::kDrive, 2}}, {0.05f}, {0.57778f}},

        {kVornType_BitMask, {}, {200, 1e-9f}, {200, 1e-9f}},
        {kVornType_BitMask, {{bitmask::kLastBit, 0}}, {0.75f, -0.75f, 200, 1e30f}, {0.25f, -0.25f, 0, 0}},
        {kVornType_BitMask, {{bitmask::kAllOffTrig, 1}, {bitmask::kLastBit, 1}, {bitmask::kAllOffTrig, 1}}, {0.9f}, {0.5f}},
        {kVornType_BitMask, {{generatorParam(3, kOffset), 21}, {generatorParam(3, kWidth), 3}, {bitmask::kLastBit, 2}}, {1}, {0.5625f}},
        {kVornType_BitMask, {{generatorParam(0, kOffset), 1}, {generatorParam(0, kWidth), 11}, {generatorParam(0, kPattern), 1},
                             {generatorParam(0, kInvert), 1}}, {1}, {0xAAB * kBit}},

        {kVornType_Decimator, {}, {0.1f, 3}, {0.1f, 3}},
        {kVornType_Decimator, {{decimator::kHighPassBits, 23}}, {0.7f, -0.3f}, {0.5f, -0.25f}},
        {kVornType_Decimator, {{decimator::kHighPassBits, 24}, {decimator::kLowPassBits, 21}}, {1}, {0.625f}},

        {kVornType_Gain, {}, {1.5f, 3}, {1.5f, 1.9953f}},
        {kVornType_Compressor, {}, {1, -4}, {1, -4}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Signal out = FilterRig(c.type, c.settings).process(c.in);
        // The tolerance is mostly relative, so that tiny values are really checked: -4e-6 may be
        // off by 1.2e-9. The 1e-12 on top gives an expected 0 some room.
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.out[i], 3e-4 * std::abs(c.out[i]) + 1e-12)
                << fourCCText(c.type) << ", case " << &c - cases;
    }
}

// Sample i holds the value i, so that a held output value tells which input sample was taken.
Signal counting(size_t length) {
    Signal signal(length);
    for (size_t i = 0; i < length; ++i) signal[i] = float(i);
    return signal;
}

// A share of 0.096584 of 48 kHz's samples holds each for 10.354 of them, and for 20.708 at 96 kHz: the k-th is taken
// at ceil(k period).
TEST(Decimator, HoldsBothChannelsForAFractionalPeriodThatFollowsTheKeys) {
    for (const auto& [rate, taken] : {std::pair{48000.0f, Signal{0, 11, 21, 32}}, {96000.0f, Signal{0, 21, 42, 63}}}) {
        FilterRig rig(kVornType_Decimator, {{decimator::kSampleRate, 0.5}, {decimator::kKeyTrack, 100}}, rate);
        // Shorter than the hold, so a hold has to carry on across several sub-blocks.
        rig.subBlock = 7;
        // Eight samples beyond the last one taken show its hold but stop before another is due: at
        // 48 kHz the length is 40, and the next would be taken at ceil(41.416) = 42.
        const size_t length = size_t(taken.back()) + 8;
        auto [left, right] = rig.process(counting(length), counting(length));
        EXPECT_EQ(left, right);
        left.erase(std::unique(left.begin(), left.end()), left.end());
        EXPECT_EQ(left, taken) << rate << " Hz";
        rig.noteOn(72);
        EXPECT_EQ(rig.text(decimator::kSampleRate), "19.32%");
    }
}

// T8(0.5) = (1.5^8 - 1) / 255 = 0.096584; an octave up doubles it.
TEST(Decimator, ShowsTheRateOfTheNoteThatWasPlayedLast) {
    EngineRig engine;
    const VornBlockAddress decimator{kVornSlot_Filter1};
    engine.setType(decimator.slot, kVornType_Decimator);
    engine.set(decimator, decimator::kSampleRate, 0.5);
    engine.set(decimator, decimator::kKeyTrack, 100);
    EXPECT_EQ(engine.text(decimator, decimator::kSampleRate), "9.66%");
    // Neither note is let go, so 48 is played while 72 is still down: the text must follow the
    // newer one. An octave below 60 halves the share, 0.096584 / 2 = 0.0483.
    for (const auto& [note, shown] : {std::pair{72, "19.32%"}, {48, "4.83%"}}) {
        engine.noteOn(note);
        engine.render(256);
        EXPECT_EQ(engine.text(decimator, decimator::kSampleRate), shown) << note;
    }
}

TEST(Decimator, DoesNotFreezeWhenThePeriodCollapses) {
    // By T8, 0.01 gives a share of about 0.000325 and so a hold of some 3,080 samples, of which 90
    // have passed when the rate changes.
    FilterRig rig(kVornType_Decimator, {{decimator::kSampleRate, 0.01}});
    rig.process(Signal(90));
    rig.set(decimator::kSampleRate, 0.9999);
    // At 0.9999 the period is just over one sample, so the last output is input 8 or 9. Had the
    // old wait been kept, the zero taken before would still be held.
    EXPECT_GE(rig.process(counting(10)).back(), 8);
}

TEST(Compressor, SettlesAtTheGainOfItsThresholdAndRatio) {
    using namespace compressor;
    constexpr double kOver = 5.8365;  // dB, of a full-scale input
    // `slope` is how many dB the output rises for one dB above the threshold: 0.01 is 100:1, 1
    // leaves the level alone, 1.5 expands, and -0.005 lets the output fall as the input rises.
    const struct {
        double ratio, negative, slope;
    } cases[] = {{-101, 0, 0.01}, {-50, 0, 0.18668}, {-20, 0, 1}, {10, 0, 1.5}, {-101.9, 1, -0.005}};
    for (const auto& c : cases) {
        for (const bool linked : {false, true}) {
            FilterRig rig(kVornType_Compressor, {{kRatio, c.ratio}, {kNegativeRatio, c.negative}, {kLink, linked}});
            const StereoSignal out = rig.process(Signal(4096, 1), Signal(4096, 0.1f));
            // The input is at 0 dB, so the output level is the gain itself: a slope of 0.01 gives
            // 5.8365 * -0.99 = -5.778 dB.
            EXPECT_NEAR(decibels(out.left.back()), kOver * (c.slope - 1), 0.002);
            EXPECT_NEAR(out.right.back(), linked ? 0.1 * out.left.back() : 0.1, 1e-6);
            EXPECT_NEAR(rig.get(kEnvLevelA), kOver, 0.001);
            EXPECT_NEAR(rig.get(kEnvLevelB), 0, 1e-6);
        }
    }
}

TEST(Compressor, AttacksInTheTimeShownAtAnyRate) {
    FilterRig rig(kVornType_Compressor);
    rig->SetSampleRate(100000);
    EXPECT_EQ(rig.text(compressor::kAttack), "1.872ms");
    rig.process(Signal(187, 1));
    // The time shown is a time constant: after it the envelope has come 1 - 1/e of the way, 0.632
    // * 5.8365 = 3.69 dB.
    EXPECT_NEAR(rig.get(compressor::kEnvLevelA), 5.8365 * (1 - std::exp(-1.0)), 0.01);
}

TEST(RingMath, CombinesInputAndOscillatorByItsMode) {
    using namespace ringmath;
    constexpr float m = 0.341f;  // the depth at 0.75
    const Signal in{0.2f, -0.5f, 0.9f, 2.5f};
    // The oscillator is frozen at its crest.
    const auto mode = [&](int number, Settings more = {}) {
        // The common rows go in front, so that a case's own rows come later and win, as kMathLevel
        // 1 does over 0.75. The DC blocker is off because a frozen oscillator is a constant.
        more.insert(more.begin(), {{kMathMode, number},
                                   {kMathLevel, 0.75},
                                   {kDcBlocker, 0},
                                   {kClipThresh, 48},
                                   {kOscStartPhase, 90},
                                   {kOscFreezeTrig, 1}});
        return FilterRig(kVornType_RingMath, more).process(in);
    };
    const auto each = [&](auto rule) {
        Signal out;
        for (const float x : in) out.push_back(rule(x));
        return isCloseTo(out, 1e-3f);
    };
    const Settings inverted{{kOscPolarity, 0}};
    // Inverted, the crest is -1: (1 - m) x - m x = (1 - 2m) x, so 0.2 gives 0.0636. kMultAbs takes
    // the oscillator's magnitude, and x comes back as it was.
    EXPECT_THAT(mode(kMultiply, inverted), each([](float x) { return (1 - 2 * m) * x; }));
    EXPECT_THAT(mode(kMultAbs, inverted), isCloseTo(in, 1e-3f));
    EXPECT_THAT(mode(kAbsMult, {{kInLevel, 0}}), each([](float x) { return m * std::abs(x); }));
    EXPECT_THAT(mode(kMagMax), isCloseTo({m, -0.5f, 0.9f, 2.5f}, 1e-3f));
    EXPECT_THAT(mode(kMagMin, {{kMathLevel, 1}}), isCloseTo({0.2f, -0.5f, 0.9f, 1}, 1e-3f));
    // The comparison is by signed value here: -0.5 is below m and passes, while 0.9 becomes 0.659
    // * 0.9 + 0.1163 = 0.709.
    EXPECT_THAT(mode(kMag2Max), each([](float x) { return x < m ? x : (1 - m) * x + m * m; }));
    EXPECT_THAT(mode(kMag2Min, {{kMathLevel, 1}, {kOscPolarity, 0}}), isCloseTo({-1, -0.5f, -1, -1}, 1e-3f));
    // Input and oscillator are added, then what goes over 1 is turned back once, to 2 - s: 0.2 + 1
    // = 1.2 gives 0.8, and 2.5 + 1 = 3.5 gives -1.5, with no second turn at -1.
    EXPECT_THAT(mode(kNone, {{kDryLevel, 1}, {kOscMixLevel, 1}, {kClipThresh, 0}, {kClipMode, kWrap}}),
                isCloseTo({0.8f, 0.5f, 0.1f, -1.5f}, 1e-3f));
}

TEST(RingMath, KeepsItsPitchAtANewRateAndFollowsKeysAndBend) {
    using namespace ringmath;
    FilterRig rig(kVornType_RingMath, {{kDcBlocker, 0}, {kOscPan, 1}, {kOscBendRange, 200}, {kOscBendUp, 1000}});
    const auto levelAt = [&](double hertz) {
        const StereoSignal out = rig.process(Signal(48000, 1), Signal(48000, 1));
        EXPECT_EQ(peak(out.left), 0);
        return amplitudeAt(out.right, hertz, 96000);
    };
    rig->SetSampleRate(96000);
    EXPECT_NEAR(levelAt(130.81), 1, 0.01);
    rig.set(kOscTracking, 100);
    rig.noteOn(69);
    // Key 69 is 9 semitones above 60: 130.81 * 2^(9/12) = 220 Hz. The bend adds kOscBendRange and
    // kOscBendUp, 200 + 1000 = 1200 cents, an octave, which makes 440.
    rig.voice.pitchBend = 1;
    EXPECT_NEAR(levelAt(440), 1, 0.01);
    // A bend that is not a number must not reach the pitch; the last good one stays.
    rig.voice.pitchBend = NAN;
    EXPECT_NEAR(levelAt(440), 1, 0.01);
}

TEST(RingMath, StaysBoundedAtItsHighestPitch) {
    using namespace ringmath;
    FilterRig rig(kVornType_RingMath,
                  {{kOscTracking, 200}, {kOscTuning, 8500}, {kOscBendRange, 2400}, {kOscBendUp, 2400}});
    // Key 127 at double tracking adds 67 * 200 = 13400 cents, the tuning 8500 and the bend 4800:
    // 26700 cents, more than 22 octaves, and far past the sample rate unless the processor limits
    // it.
    rig.noteOn(127);
    rig.voice.pitchBend = 1;
    EXPECT_TRUE(isFinite(rig.process(Signal(44100, 1))));
}

TEST(RingMath, SplitsAndJoinsItsTuningAndSavesItWhole) {
    using namespace ringmath;
    FilterRig rig(kVornType_RingMath, {{kOscTuning, -1250}, {kOscTuneSemi, 3}});
    // -1250 is split with a semitone part of 0, so writing 3 to that part adds 300 cents.
    EXPECT_EQ(rig.get(kOscTuning), -950);
    for (const double tuning : {-6100.0, 33.3, 8500.0}) {
        rig.set(kOscTuning, tuning);
        FilterRig loaded(kVornType_RingMath);
        loaded.load(rig.save());
        EXPECT_EQ(loaded.values(), rig.values());
    }
}

// A voice resets its filters as it starts a note: a processor with a memory then plays as a fresh copy does, and not
// on from what the last note left there at its full level, before the amp.
TEST(Processors, PlayAfterAResetAsAFreshCopy) {
    const std::pair<FourCC, Settings> cases[] = {
        // Its oscillator frozen at its crest, so that only the DC blocker remembers.
        {kVornType_RingMath, {{ringmath::kOscStartPhase, 90}, {ringmath::kOscFreezeTrig, 1}}},
        {kVornType_Decimator, {{decimator::kSampleRate, 0.3}}},
    };
    for (const auto& [type, settings] : cases) {
        SCOPED_TRACE(fourCCText(type));
        FilterRig used(type, settings), fresh(type, settings);
        used.process(Signal(4000, 1));
        // Without this the decimator would go on holding a 1: a share of 0.0281 makes a period of
        // 35.6 samples, and after 4,000 samples about 26 are left of the current hold.
        used->Reset();
        const Signal in = sine(256, 440, 44100, 0.5);
        EXPECT_THAT(used.process(in), isCloseTo(fresh.process(in), 1e-6f));
    }
}

TEST(Processors, ShowTheirValues) {
    const struct {
        FourCC type;
        int index;
        float value;
        const char* text;
    } cases[] = {
        {kVornType_Ladder, xladder::kFreqCalc, 3.9f, "kivwhop"},
        {kVornType_Ladder, xladder::kMode, 7, "?"},
        {kVornType_Biquad, biquadblock::kMode, -1, "?"},
        {kVornType_XPoleSvf, svfxpole::kPoles, 16.9f, "32 pole"},
        {kVornType_XPoleSvf, svfxpole::kMode, 4, "?"},
        {kVornType_Svf, svf2pole::kOversampling, 3.9f, "4x"},
        {kVornType_Shaper, shaperblock::kShape, -0.5f, "none"},
        {kVornType_Shaper, shaperblock::kShapeNegative, -2, "- -"},
        {kVornType_Wavefolder, wavefolder::kFoldModeNegative, 2, "polar-fold"},
        {kVornType_Wavefolder, wavefolder::kFoldModeNegative, 1e30f, "?"},
        {kVornType_Saturator, saturator::kDrive, 3, "200.00"},
        {kVornType_Compressor, compressor::kThreshold, 1, "12.04dB"},
        {kVornType_Compressor, compressor::kRatio, 10, "1.0:[1.50000]"},
        {kVornType_Compressor, compressor::kRatio, -101, "[100.00000]:1.0"},
        {kVornType_RingMath, ringmath::kMathMode, NAN, "none"},
    };
    // The value is an argument and is not set first, so texts for numbers outside a list, such as
    // 7, -1 or 1e30, are reached too; these read "?". The ratio texts follow the compressor's
    // slopes above: 10 is 1.5 dB out for 1 dB in.
    for (const auto& c : cases) EXPECT_STREQ(FilterRig(c.type)->ParamText(c.index, c.value).c_str(), c.text);
}

TEST(Processors, MarkTheRowsThatTheirModeIgnores) {
    const struct {
        FourCC type;
        Settings settings;
        int index;
        const char* name;
        bool enabled;
    } cases[] = {
        {kVornType_Biquad, {}, biquadblock::kPeakGain, "peak gain(n)", false},
        {kVornType_Biquad, {{biquadblock::kMode, 4}}, biquadblock::kQ, "q", true},
        {kVornType_Biquad, {{biquadblock::kMode, 6.9}}, biquadblock::kQ, "q(n)", false},
        {kVornType_Svf, {}, svf2pole::kMixLow, "mix lp(n)", false},
        {kVornType_Svf, {{svf2pole::kMode, 4}}, svf2pole::kMixNotch, "mix notch", true},
        {kVornType_Svf, {{svf2pole::kMode, 6}}, svf2pole::kMixLow, "morph", true},
        {kVornType_Svf, {{svf2pole::kMode, 5}}, svf2pole::kMixHigh, "mix hp(n)", false},
        {kVornType_RingMath, {{ringmath::kMathMode, 0}}, ringmath::kWetLevel, "wet level", false},
    };
    for (const auto& c : cases) {
        // The rig is gone at the end of this statement while info.name is read after it, so the
        // name must not point into the processor.
        const VornParmInfo info = FilterRig(c.type, c.settings)->ParamInfo(c.index);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.ena, c.enabled) << c.name;
    }
}

TEST(Processors, RefuseAGetOfAnUnknownRow) {
    for (const FourCC type : {kVornType_Shaper, kVornType_Saturator, kVornType_Compressor}) {
        float value;
        EXPECT_EQ(FilterRig(type)->pParamGet(0, 99, value, nullptr), KIV_ERR_NOT_FOUND);
    }
}

}  // namespace
