#include "engine/effect/effect_rig.h"

using namespace tapline;

namespace {

TEST(TapLine5, TapsAnswerAtTheirTimesWhichMayFollowTheKeys) {
    using namespace tapline5;
    FilterRig rig(kVornType_TapLine5, {{kDryLevel, 0},
                                       {kNumTaps, 2},
                                       {tapParam(0, kTime), 0.01024},
                                       {tapParam(0, kLevel), 1},
                                       {tapParam(1, kTime), 1 / 150.},  // 294 samples
                                       {tapParam(1, kLevel), -1},
                                       {tapParam(1, kKeyTrack), 100}});
    // The longest tap, 451.6 samples, reads the line's last whole slot.
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{294, -1}, {451, 1}}));
    rig.noteOn(72);
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{147, -1}, {451, 1}}));

    rig->SetSampleRate(384000);  // more than its storage can hold
    EXPECT_EQ(echoesOf(rig.process(impulse(5000))), (Echoes{{1280, -1}, {2048, 1}}));
}

TEST(TapLine5, ATapThatComesOnAnswersAtOnceAtTheTimeSetWhileItWasOff) {
    using namespace tapline5;
    FilterRig rig(kVornType_TapLine5, {{kDryLevel, 0},
                                       {kNumTaps, 1},
                                       {tapParam(0, kTime), 1 / 150.},
                                       {tapParam(0, kLevel), 1},
                                       {tapParam(1, kLevel), -1}});
    rig.process(Signal(1000));  // the line has run, so a tap's time would glide from where it stood
    rig.set(tapParam(1, kTime), 1 / 300.);
    rig.set(kNumTaps, 2);
    EXPECT_EQ(echoesOf(rig.process(impulse(1000))), (Echoes{{147, -1}, {294, 1}}));
}

TEST(TapLine5, FeedbackStopsAtTheClipThreshold) {
    using namespace tapline5;
    FilterRig rig(kVornType_TapLine1, {{kDryLevel, 0}, {tapParam(0, kLevel), 1}, {tapParam(0, kFeedback), 1}});
    EXPECT_NEAR(rig.process(Signal(1000, 1)).back(), 1.995, 1e-3);
    rig->Reset();
    EXPECT_EQ(peak(rig.process(Signal(1000))), 0);
}

// Where an echo lies between slots, the cubic shares it among four whose places it weighs to its time exactly, and
// whose weights sum to one.
double echoTime(const Signal& out) {
    double sum = 0, moment = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        sum += out[i];
        moment += double(i) * out[i];
    }
    EXPECT_NEAR(sum, 1, 1e-5);
    return moment / sum;
}

TEST(TapLine8, ATapIsFreeTunedOrOnAClock) {
    using namespace tapline8;
    constexpr int kTime1 = tapParam(0, kTime);
    constexpr double kRate = 44100, k8FLongest = 0.04096;
    const double note36 = 440 * std::exp2((36 - 69) / 12.0);
    const struct {
        FourCC type;
        Settings settings;
        double delay;
        const char* text;
    } kCases[]{
        {kVornType_TapLine8F, {{kTime1, 0.5}}, (0.5 * k8FLongest + 0.5e-6) * kRate, "20 mSec"},
        {kVornType_TapLine8F,
         {{kTime1, 0.1}, {kTimeSpread, 1}, {kTimeScale, 0.5}},
         (0.1 * k8FLongest + 0.9e-6) * 0.5 * 4 * kRate,
         "4 mSec"},
        {kVornType_TapLine8F, {{kTime1, 0.5}, {kFirstClockSource, kNoteTime}}, kRate / note36, "3 : 00 : 00"},
        // Longer than the line: its last whole slot.
        {kVornType_TapLine8, {{kTime1, 0.5}, {kFirstClockSource, kNoteTime}}, 450, "3 : 00 : 00"},
        {kVornType_TapLine8X, {{kTime1, 8.5 / 29}, {kFirstClockSource, kMasterClock}}, 22050, "1/4"},
    };
    for (auto [type, settings, delay, text] : kCases) {
        settings.insert(settings.end(), {{kDryLevel, 0}, {tapParam(0, kLevel), 1}, {tapParam(0, kPan), 1}});
        FilterRig rig(type, settings);
        const auto out = impulseResponse(rig, 23000);
        EXPECT_EQ(echoesOf(out.left), Echoes{});
        EXPECT_NEAR(echoTime(out.right), delay, 1e-4) << text;
        EXPECT_EQ(rig.text(kTime1), text);
    }
}

TEST(TapLine8, TheSlowestFeedStillMovesFarIntoTheLongLine) {
    using namespace tapline8;
    FilterRig rig(kVornType_TapLine8X,
                  {{kDryLevel, 0}, {tapParam(0, kLevel), 1}, {tapParam(0, kTime), (10 / 44100. - 1e-6) / (3 - 1e-6)}});
    rig.process(Signal(400000));
    rig.set(kFeedRate, 0.01);
    const Signal out = rig.process(Signal(1200, 1));
    EXPECT_EQ(out[980], 0);
    EXPECT_EQ(out[1020], 1);
}

}  // namespace

// A short tap with feedback is a comb, tuned by its time: the time in seconds, not rounded to whole samples, tunes it
// alike at every rate. 0.7 ms is 30.87 samples at 44.1 kHz and 33.6 at 48 kHz, whose whole samples ring at 1470 and
// 1455 Hz rather than 1429.
TEST(TapLines, AShortTapTunesItsCombAlikeAtEveryRate) {
    constexpr double kSeconds = 0.0007, kRing = 1 / kSeconds;
    constexpr double kLine8FShortest = 1e-6, kLine8FLongest = 0.04096;  // the ends of its time row
    const struct {
        FourCC type;
        Settings settings;
    } kLines[]{
        {kVornType_TapLine1,
         {{tapline5::tapParam(0, tapline5::kTime), kSeconds}, {tapline5::tapParam(0, tapline5::kFeedback), 0.9}}},
        {kVornType_TapLine8F,
         {{tapline8::tapParam(0, tapline8::kTime), (kSeconds - kLine8FShortest) / (kLine8FLongest - kLine8FShortest)},
          {tapline8::tapParam(0, tapline8::kFeedback), 0.9}}},
    };
    for (const auto& [type, settings] : kLines) {
        for (const float rate : {44100.f, 48000.f, 96000.f}) {
            FilterRig rig(type, settings, rate);
            rig.set(kDryLevel, 0);
            const Signal out = rig.process(impulse(size_t(rate / 4)));
            double strongest = 0, at = 0;
            for (double frequency = 0.9 * kRing; frequency < 1.1 * kRing; frequency += 0.5) {
                if (const double amplitude = amplitudeAt(out, frequency, rate); amplitude > strongest) {
                    strongest = amplitude;
                    at = frequency;
                }
            }
            EXPECT_NEAR(at, kRing, kRing * 0.002) << "type " << type << " at " << rate << " Hz";
        }
    }
}
