// The kit mixer's output stages, and the feedback loop through a whole instance.
#include <numbers>

#include "dsp/dynamics.h"
#include "engine/support/engine_rig.h"
#include "mixer_rig.h"

using namespace kitmixer;

namespace {

// The last samples after the mix bus has held two levels for a second.
std::pair<float, float> settle(const Settings& settings, double left, double right) {
    MixerRig rig(kVornType_KitMixer, kVornSlot_KitMixer, settings);
    rig.fill(kPortMix, left);
    rig.fill(kPortMix + 1, right);
    for (int i = 0; i < 172; ++i) rig.shred();
    return {rig.port(kPortOutput).back(), rig.port(kPortOutput + 1).back()};
}

TEST(KitMixer, LimiterSettlesAtTheGainOfItsThresholdAndRatio) {
    const double threshold = 4 * (std::pow(1.833, 12) - 1) / 4095, gain = std::pow(4 / threshold, 1 / 6.0004 - 1);
    for (const bool linked : {true, false}) {
        const auto [left, right] = settle({{kDcBlocker, 0}, {kLimiterOn, 1}, {kLimiterLink, linked}}, 4, 0.5);
        EXPECT_NEAR(left, 4 * gain, 1e-3);
        EXPECT_NEAR(right, linked ? 0.5 * gain : 0.5, 1e-3);
    }
}

// A burst over the threshold, a long fall back under it and silence, in sub-blocks of changing length: each sample
// has the gain that the detector gives it, worked out sample by sample.
TEST(KitMixer, LimiterFallsBackAfterABurstAsItsDetectorDoes) {
    constexpr double kRate = 44100, kThresholdKnob = 0.8, kRatioKnob = -60, kAttackKnob = 0.3, kReleaseKnob = 0.2;
    const auto burst = [](size_t i) {
        const double level = i < 3000 ? 2.5 : i < 40000 ? 0.5 : 0;
        return float(level * 0.55 * std::sin(0.0628 * double(i)));  // 0.55 is about the threshold
    };
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "linked" : "apart");
        MixerRig rig(kVornType_KitMixer, kVornSlot_KitMixer,
                     {{kDcBlocker, 0},
                      {kLimiterOn, 1},
                      {kLimiterLink, linked},
                      {kThreshold, kThresholdKnob},
                      {kRatio, kRatioKnob},
                      {kAttack, kAttackKnob},
                      {kRelease, kReleaseKnob}});
        VornEnvFollower detector;
        detector.SetSampleRate(float(kRate));
        detector.threshold = vorndsp_CompThresholdDb(kThresholdKnob);
        detector.slope = vorndsp_CompSlope(kRatioKnob);
        detector.SetAttack(vorn_TaperPow8(kAttackKnob));
        detector.SetRelease(vorn_TaperPow8(kReleaseKnob));

        constexpr int kLengths[]{256, 37, 200, 1, 129};
        size_t wrong = 0, acted = 0;
        for (size_t done = 0, turn = 0; done < 60000; done += size_t(kLengths[turn++ % std::size(kLengths)])) {
            const int count = kLengths[turn % std::size(kLengths)];
            for (int i = 0; i < count; ++i) {
                rig.port(kPortMix)[size_t(i)] = burst(done + size_t(i));
                rig.port(kPortMix + 1)[size_t(i)] = 0.25f * burst(done + size_t(i));
            }
            rig.fill(kPortOutput, 0);  // as the run tree clears it
            rig.fill(kPortOutput + 1, 0);
            rig.shred(count, 0);
            for (size_t i = 0; i < size_t(count); ++i) {
                const float left = burst(done + i), right = 0.25f * left;
                const float leftGain = vorndsp_CompGain(detector, std::abs(left), kLeft);
                const float rightGain = linked ? leftGain : vorndsp_CompGain(detector, std::abs(right), kRight);
                acted += leftGain != 1;
                wrong += rig.port(kPortOutput)[i] != left * leftGain;
                wrong += rig.port(kPortOutput + 1)[i] != right * rightGain;
            }
        }
        EXPECT_GT(acted, 6000u);  // the fall lasts well past the burst
        EXPECT_EQ(wrong, 0u);
    }
}

// The limiter as a kit's ceiling sets it: a threshold, 100:1, no attack and a release of 60 ms. The knobs come from
// the laws that their texts show.
Settings ceilingAt(double thresholdDb, bool dcBlocker) {
    const double threshold = std::pow(4095 * std::pow(10, thresholdDb / 20) / 4 + 1, 1 / 12.0) - 1;
    const double release = std::pow(255 * 0.06 + 1, 1 / 8.0) - 1;
    return {{kDcBlocker, dcBlocker}, {kLimiterOn, 1}, {kThreshold, threshold},
            {kRatio, -101.9},        {kAttack, 0},    {kRelease, release}};
}

// Two seconds of a chord of sines at `peakDb` and an offset under it, which rises over the first half second, through
// the kit mixer in sub-blocks of changing length; the left channel.
Signal throughTheMixer(const Settings& settings, double peakDb, double offset) {
    MixerRig rig(kVornType_KitMixer, kVornSlot_KitMixer, settings);
    rig->RateChanged();
    Signal chord(88200), out;
    for (size_t i = 0; i < chord.size(); ++i) {
        const double t = double(i) / 44100;
        chord[i] = float(std::sin(2 * std::numbers::pi * 220 * t) + std::sin(2 * std::numbers::pi * 331 * t));
    }
    const float scale = float(std::pow(10, peakDb / 20)) / peak(chord);
    constexpr int kLengths[]{256, 37, 200, 1, 129};
    for (size_t done = 0, turn = 0; done < chord.size(); ++turn) {
        const auto count = std::min(size_t(kLengths[turn % std::size(kLengths)]), chord.size() - done);
        for (size_t i = 0; i < count; ++i) {
            const float sample = float(offset * std::min(1.0, double(done + i) / 22050)) + scale * chord[done + i];
            rig.port(kPortMix)[i] = sample;
            rig.port(kPortMix + 1)[i] = 0.5f * sample;
        }
        rig.fill(kPortOutput, 0);
        rig.fill(kPortOutput + 1, 0);
        rig.shred(int(count), 0);
        out.insert(out.end(), rig.port(kPortOutput).begin(), rig.port(kPortOutput).begin() + std::ptrdiff_t(count));
        done += count;
    }
    return out;
}

// A ceiling leaves what lies under its level as it was, whatever offset rides under it that the DC blocker takes
// away, and holds what passes it at its level from its first sample. The offset alone would pass the threshold: a
// limiter ahead of the blocker pressed the whole chord down by 3 dB and more, and its gain moved the offset, which
// the blocker let through as steps over the ceiling.
TEST(KitMixer, ACeilingLeavesWhatLiesUnderItAlone) {
    constexpr double kCeilingDb = -2;
    const struct {
        double peakDb, offset;
        bool dcBlocker;
    } under[]{{kCeilingDb - 1, 0, false}, {kCeilingDb - 1, 0, true}, {kCeilingDb - 1, 0.4, true}};
    for (const auto& [peakDb, offset, dcBlocker] : under) {
        SCOPED_TRACE(testing::Message() << "offset " << offset << ", dc blocker " << dcBlocker);
        Settings unlimited = ceilingAt(kCeilingDb, dcBlocker);
        unlimited.push_back({kLimiterOn, 0});
        const Signal plain = throughTheMixer(unlimited, peakDb, offset);
        const Signal limited = throughTheMixer(ceilingAt(kCeilingDb, dcBlocker), peakDb, offset);
        Signal difference(plain.size());
        for (size_t i = 0; i < plain.size(); ++i) difference[i] = limited[i] - plain[i];
        EXPECT_LT(decibels(rms(difference) / rms(plain)), -100);
    }
    for (const double offset : {0.0, 0.4}) {
        SCOPED_TRACE(testing::Message() << "over it, offset " << offset);
        const Signal held = throughTheMixer(ceilingAt(kCeilingDb, true), kCeilingDb + 6, offset);
        EXPECT_NEAR(decibels(peak(held)), kCeilingDb, 0.1);
    }
}

// A step decays as 0.995^n does at 48 kHz, n samples at that rate: as fast in a second at every rate.
TEST(KitMixer, DcBlockerKeepsItsCornerAtEveryRate) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        MixerRig rig(kVornType_KitMixer, kVornSlot_KitMixer, {}, rate);
        rig.fill(kPortMix, 0.5);
        size_t done = 0;
        for (; done < size_t(rate / 100); done += kVornMaxSubBlock) rig.shred();
        const double seconds = double(done - 1) / rate;
        EXPECT_NEAR(rig.port(kPortOutput).back() / (0.5 * std::pow(0.995, 48000 * seconds)), 1, 2e-3) << rate;
    }
}

TEST(KitMixer, ClipHoldsItsLevelUnlessTheDcBlockerFollows) {
    EXPECT_EQ(settle({{kDcBlocker, 0}, {kClipLimit, 3}}, 9, -9), std::pair(1.5f, -1.5f));
    EXPECT_EQ(settle({{kDcBlocker, 0}, {kClipLimit, 6.9}}, 9, -4), std::pair(5.0f, -4.0f));
    EXPECT_NEAR(settle({{kClipLimit, 3}}, 9, -9).first, 0, 1e-6);
}

TEST(KitMixer, OffersTheRightFeedbackRowsOnlyWhenSeparate) {
    for (const int separate : {0, 1}) {
        MixerRig rig(kVornType_KitMixer, kVornSlot_KitMixer, {{kFeedbackSeparate, separate}});
        for (const int index : {30, 32, 39, 41, 43}) EXPECT_EQ(rig->ParamInfo(index).ena, separate);
        for (const int index : {29, 34, 36, 42}) EXPECT_EQ(rig->ParamInfo(index).ena, 1);
        EXPECT_FLOAT_EQ(rig->ParamInfo(43).max, 3.9f);
    }
}

// The input goes to the mix bus, which returns through the feedback line at half its level.
class FeedbackLoop : public EngineRig {
public:
    explicit FeedbackLoop(const Settings& settings) : EngineRig(44100) {
        using namespace kitinputmixer;
        for (const int source : {kInput, kFeedback}) {
            set({kVornSlot_KitInputMixer}, level(source), 1);
            set({kVornSlot_KitInputMixer}, sendLevel(source, kitbus::kMix), 1);
        }
        const Settings loop{{kDcBlocker, 0}, {kFeedbackLevel, 0.5}, {kFeedbackSend, 1}, {kFeedbackSend + 1, 1}};
        for (const Settings& list : {loop, settings})
            for (const auto& [index, value] : list) set({kVornSlot_KitMixer}, index, value);
        setType(kVornSlot_Osc1, kVornType_Null);
    }

    // Once the delay has glided to its length.
    StereoSignal response(float height = 1) {
        render(88000);
        return render(50000, {}, impulse(50000, height));
    }
};

long firstEcho(const Signal& signal) {
    return std::find_if(signal.begin() + 1, signal.end(), [](float x) { return x != 0; }) - signal.begin();
}

TEST(KitFeedback, ArrivesAfterTheDelayOfItsTimeMode) {
    struct Case {
        const char* name;
        Settings settings;
        int note, left, right;
    };
    // clang-format off
    const Case cases[]{
        {"defaults",    {},                                                    60, 720,   720},
        {"longest",     {{kFeedbackTime, 1}},                                  60, 44100, 44100},
        {"tuned",       {{kFeedbackClock, 1}, {kFeedbackTime, 0.5}},           60, 1907,  1907},
        {"quarter",     {{kFeedbackClock, 2}, {kFeedbackTime, 0.8}},           60, 22050, 22050},
        {"octave up",   {{kFeedbackKeyTrack, 100}},                            72, 360,   360},
        {"too short",   {{kFeedbackKeyTrack, 200}},                            96, 282,   282},
        {"separate",    {{kFeedbackSeparate, 1}, {kFeedbackKeyTrack + 1, 100}}, 48, 720,   1440},
    };
    // clang-format on
    for (const auto& [name, settings, note, left, right] : cases) {
        FeedbackLoop loop(settings);
        loop.noteOn(note);
        const StereoSignal out = loop.response();
        EXPECT_EQ(firstEcho(out.left), left) << name;
        EXPECT_EQ(firstEcho(out.right), right) << name;
    }
}

// The line has nothing to glide from before its first delay, nor after a load has cleared it.
TEST(KitFeedback, AFreshLineStartsAtItsDelay) {
    FeedbackLoop loop({});
    EXPECT_EQ(firstEcho(loop.render(4000, {}, impulse(4000)).left), 720);
    loop.load(loop.save());
    EXPECT_EQ(firstEcho(loop.render(4000, {}, impulse(4000)).left), 720) << "after a load";
}

TEST(KitFeedback, FollowsTheTempo) {
    FeedbackLoop loop({{kFeedbackClock, 2}, {kFeedbackTime, 0.8}});
    loop.render(256);
    loop.set({kVornSlot_System}, sysblock::kTempo, 240);
    EXPECT_EQ(firstEcho(loop.response().left), 11025);
}

TEST(KitFeedback, KeepsItsPeriodAcrossTheEndOfTheRing) {
    const Signal out = FeedbackLoop({{kFeedbackLevel, 1}}).response().left;
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 720 ? 0 : 1) << i;
}

// A loop that rings on is muted for longer than its line, then opened again: nothing that was in the line returns.
TEST(KitFeedback, AMutedLoopEmptiesItsLine) {
    FeedbackLoop loop({{kFeedbackLevel, 1}});
    loop.response();
    loop.set({kVornSlot_KitMixer}, kFeedbackLevel, 0);
    const Signal muted = loop.render(2 * 44100).left;
    EXPECT_TRUE(std::all_of(muted.begin() + 1000, muted.end(), [](float x) { return x == 0; }));
    loop.set({kVornSlot_KitMixer}, kFeedbackLevel, 1);
    const Signal opened = loop.render(2 * 44100).left;
    EXPECT_TRUE(std::all_of(opened.begin(), opened.end(), [](float x) { return x == 0; }));
}

TEST(KitFeedback, IsClippedOnItsWayIntoTheLine) {
    const StereoSignal out = FeedbackLoop({{kFeedbackSeparate, 1}, {kFeedbackClip + 1, -20}}).response(8);
    EXPECT_NEAR(out.left[720], 1.9953, 1e-4);
    EXPECT_NEAR(out.right[720], 0.1, 1e-5);
    EXPECT_NEAR(out.right[1440], 0.05, 1e-5);
}

}  // namespace
