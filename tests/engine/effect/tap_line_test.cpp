#include "engine/effect/effect_rig.h"

using namespace tapline;

namespace {

TEST(TapLine5, TapsAnswerAtTheirTimesWhichMayFollowTheKeys) {
    using namespace tapline5;
    FilterRig rig(kVornType_TapLine5, {{kDryLevel, 0},
                                       {kNumTaps, 2},
                                       {tapParam(0, kTime), 0.01024},
                                       {tapParam(0, kLevel), 1},
                                       {tapParam(1, kTime), 0.004},
                                       {tapParam(1, kLevel), -1},
                                       {tapParam(1, kKeyTrack), 100}});
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{176, -1}, {451, 1}}));
    rig.noteOn(72);
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{88, -1}, {451, 1}}));

    rig->SetSampleRate(384000);  // more than its storage can hold
    EXPECT_EQ(echoesOf(rig.process(impulse(5000))), (Echoes{{768, -1}, {2048, 1}}));
}

TEST(TapLine5, ATapThatComesOnAnswersAtOnceAtTheTimeSetWhileItWasOff) {
    using namespace tapline5;
    FilterRig rig(kVornType_TapLine5, {{kDryLevel, 0},
                                       {kNumTaps, 1},
                                       {tapParam(0, kTime), 0.004},
                                       {tapParam(0, kLevel), 1},
                                       {tapParam(1, kLevel), -1}});
    rig.process(Signal(1000));  // the line has run, so a tap's time would glide from where it stood
    rig.set(tapParam(1, kTime), 0.002);
    rig.set(kNumTaps, 2);
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{88, -1}, {176, 1}}));
}

TEST(TapLine5, FeedbackStopsAtTheClipThreshold) {
    using namespace tapline5;
    FilterRig rig(kVornType_TapLine1, {{kDryLevel, 0}, {tapParam(0, kLevel), 1}, {tapParam(0, kFeedback), 1}});
    EXPECT_NEAR(rig.process(Signal(1000, 1)).back(), 1.995, 1e-3);
    rig->Reset();
    EXPECT_EQ(peak(rig.process(Signal(1000))), 0);
}

TEST(TapLine8, ATapIsFreeTunedOrOnAClock) {
    using namespace tapline8;
    constexpr int kTime1 = tapParam(0, kTime);
    const struct {
        FourCC type;
        Settings settings;
        int delay;
        const char* text;
    } kCases[]{
        {kVornType_TapLine8F, {{kTime1, 0.5}}, 903, "20 mSec"},
        {kVornType_TapLine8F, {{kTime1, 0.1}, {kTimeSpread, 1}, {kTimeScale, 0.5}}, 361, "4 mSec"},
        {kVornType_TapLine8F, {{kTime1, 0.5}, {kFirstClockSource, kNoteTime}}, 674, "3 : 00 : 00"},
        {kVornType_TapLine8, {{kTime1, 0.5}, {kFirstClockSource, kNoteTime}}, 450, "3 : 00 : 00"},
        {kVornType_TapLine8X, {{kTime1, 8.5 / 29}, {kFirstClockSource, kMasterClock}}, 22050, "1/4"},
    };
    for (auto [type, settings, delay, text] : kCases) {
        settings.insert(settings.end(), {{kDryLevel, 0}, {tapParam(0, kLevel), 1}, {tapParam(0, kPan), 1}});
        FilterRig rig(type, settings);
        const auto out = impulseResponse(rig, 23000);
        EXPECT_EQ(echoesOf(out.left), Echoes{});
        EXPECT_EQ(echoesOf(out.right), (Echoes{{delay, 1}}));
        EXPECT_EQ(rig.text(kTime1), text);
    }
}

TEST(TapLine8, TheSlowestFeedStillMovesFarIntoTheLongLine) {
    using namespace tapline8;
    FilterRig rig(kVornType_TapLine8X, {{kDryLevel, 0}, {tapParam(0, kLevel), 1}, {tapParam(0, kTime), 10.5 / 132300}});
    rig.process(Signal(400000));
    rig.set(kFeedRate, 0.01);
    const Signal out = rig.process(Signal(1200, 1));
    EXPECT_EQ(out[980], 0);
    EXPECT_EQ(out[1020], 1);
}

}  // namespace
