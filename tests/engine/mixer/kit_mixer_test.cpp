// The kit mixer's output stages, and the feedback loop through a whole instance.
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

TEST(KitFeedback, IsClippedOnItsWayIntoTheLine) {
    const StereoSignal out = FeedbackLoop({{kFeedbackSeparate, 1}, {kFeedbackClip + 1, -20}}).response(8);
    EXPECT_NEAR(out.left[720], 1.9953, 1e-4);
    EXPECT_NEAR(out.right[720], 0.1, 1e-5);
    EXPECT_NEAR(out.right[1440], 0.05, 1e-5);
}

}  // namespace
