// The cutoff-and-tune group, in every filter that has one.
#include "engine/filter/filter_rig.h"

namespace {

// The first type's indexes serve for each type in the table, which holds only while their slider
// and hertz rows stand at the same places. The key-track and tune-note rows differ, so the table
// carries those.
constexpr int kSlider = onepole::kCutoffS, kHertz = onepole::kCutoffF;

struct TunedType {
    FourCC type;
    int keyTrack, tuneNote;
    float hertz, maxHertz;  // when new; the range is that of 48 kHz at every rate, and the diode ladder's and the
                            // SK35's default slider stands at 0.44 and 0.367 of it
};

// 48000 / 2.205, 48000 x 0.42 and 48000 / 7.47.
constexpr float kTop = 21768.71f, kZdfTop = 20160, kSvfTop = 6425.70f;

// clang-format off
const TunedType kTuned[] = {
    {kVornType_OnePole,     onepole::kKeyTrack,      onepole::kTuneNote,      8000,    kTop},
    {kVornType_OnePoleVa,   onepole::kKeyTrack,      onepole::kTuneNote,      8000,    kZdfTop},
    {kVornType_TwoPole,     onepole::kKeyTrack,      onepole::kTuneNote,      8000,    kTop},
    {kVornType_OnePoleDual, onepoledual::kKeyTrack1, onepoledual::kTuneNote1, 8000,    kTop},
    {kVornType_Svf,         svf2pole::kKeyTrack,     svf2pole::kTuneNote,     5000,    kSvfTop},
    {kVornType_XPoleSvf,    svfxpole::kKeyTrack,     svfxpole::kTuneNote,     5000,    kSvfTop},
    {kVornType_Ladder,      xladder::kKeyTrack,      xladder::kTuneNote,      8000,    kTop},
    {kVornType_DiodeLadder, diodeladder::kKeyTrack,  diodeladder::kTuneNote,  8882.53f, kZdfTop},
    {kVornType_Sk35,        sk35::kKeyTrack,         sk35::kTuneNote,         7416.68f, kZdfTop},
    {kVornType_Biquad,      biquadblock::kKeyTrack,  biquadblock::kTuneNote,  8000,    kTop},
    {kVornType_Resonator,   resonator::kKeyTrack,    resonator::kTuneNote,    8000,    kTop},
};
// clang-format on

class TunedFilter : public testing::TestWithParam<TunedType> {
protected:
    static Signal responseOf(BlockRig& rig) { return rig.process(impulse(512, 0.1f)); }

    const TunedType& tuned = GetParam();
};

// GoogleTest takes only letters, digits and underscores in these names and no name twice, so a
// type added to the table needs a code whose text keeps to that.
INSTANTIATE_TEST_SUITE_P(Types, TunedFilter, testing::ValuesIn(kTuned),
                         [](const auto& info) { return fourCCText(info.param.type); });

TEST_P(TunedFilter, StartsAtItsDefaultAndStopsAtItsMaximum) {
    FilterRig rig(tuned.type);
    EXPECT_NEAR(rig.get(kHertz), tuned.hertz, 0.1);
    EXPECT_NEAR(rig->ParamInfo(kHertz).max, tuned.maxHertz, 0.01);
    // 29000 Hz lies above each maximum in the table, so the set must be limited, and the slider
    // must follow to its end.
    rig.set(kHertz, 29000);
    EXPECT_NEAR(rig.get(kHertz), tuned.maxHertz, 0.01);
    EXPECT_FLOAT_EQ(rig.get(kSlider), 1);
}

TEST_P(TunedFilter, KeyTrackingMovesTheSoundButNotTheRow) {
    // Key 84 is 24 semitones above key 60; at 50 percent the cutoff moves by 12 of them, an
    // octave, from 1000 to 2000 Hz. The hertz row must still read 1000, as tracking is applied to
    // the sound alone.
    FilterRig tracking(tuned.type, {{kHertz, 1000}, {tuned.keyTrack, 50}}), fixed(tuned.type, {{kHertz, 2000}});
    tracking.noteOn(84);
    EXPECT_THAT(responseOf(tracking), isCloseTo(responseOf(fixed)));
    EXPECT_EQ(tracking.get(kHertz), 1000);
}

TEST_P(TunedFilter, KeepsItsCutoffThroughSaveAndLoad) {
    // At another rate than the rig's own.
    for (const Settings& settings : {Settings{}, {{kHertz, 1234.5}}, {{kSlider, 1}}, {{tuned.tuneNote, 50.5}}}) {
        // The comparisons below are exact: a cutoff recomputed from another row during the load
        // could differ in its last bits and fail here. The four settings reach the cutoff by
        // default, by hertz, by slider and by a note between two semitones.
        FilterRig saved(tuned.type, settings, 96000), loaded(tuned.type, {}, 96000);
        const auto shown = saved.values();
        const auto bytes = saved.save();
        ASSERT_EQ(loaded.load(bytes), KIV_OK);
        EXPECT_EQ(loaded.values(), shown);
        EXPECT_EQ(loaded.save(), bytes);
        EXPECT_EQ(responseOf(loaded), responseOf(saved));
    }
}

TEST_P(TunedFilter, LimitsALoadedCutoffToItsPresentRange) {
    FilterRig saved(tuned.type, {{kSlider, 1}}, 192000), loaded(tuned.type);
    loaded.load(saved.save());
    FilterRig made(tuned.type, {{kSlider, 1}});
    for (const int index : {kSlider, kHertz, tuned.tuneNote}) EXPECT_FLOAT_EQ(loaded.get(index), made.get(index));
}

TEST_P(TunedFilter, IsRightAndStableAfterARateChange) {
    FilterRig changed(tuned.type, {{kHertz, 1000}}, 96000), made(tuned.type, {{kHertz, 1000}});
    // Rendering first leaves the filter with state and coefficients of 96 kHz. After the change it
    // must answer as one made at the new rate, so neither may linger.
    responseOf(changed);
    changed->SetSampleRate(44100);
    EXPECT_THAT(responseOf(changed), isCloseTo(responseOf(made)));

    // Where the maximum is 21768.71 or 20160 Hz, the row stays above 20000 Hz, half the new rate.
    // An unstable filter would grow over the 8192 samples, so only the last 64 are looked at.
    FilterRig high(tuned.type, {{kHertz, 30000}}, 96000);
    high->SetSampleRate(40000);
    EXPECT_LT(peak(std::span<const float>(high.process(impulse(8192))).last(64)), 1e-6);
}

TEST_P(TunedFilter, FallsSilentOnReset) {
    // At a cutoff as low as 100 Hz a filter discharges slowly, so anything the reset left behind
    // would still be heard in the silence that follows.
    FilterRig rig(tuned.type, {{kHertz, 100}});
    rig.process(Signal(64, 1));
    rig->Reset();
    const StereoSignal after = rig.process(Signal(64), Signal(64));
    EXPECT_LT(peak(after.left) + peak(after.right), 1e-9);
}

// The ladder works out a cutoff that routes set when it next renders. A choice set after it in the same sub-block,
// which jumps, must jump to that cutoff and not glide from the one before.
TEST(Cutoff, ALadderJumpsToACutoffSetJustBeforeAChoice) {
    FilterRig moved(kVornType_Ladder, {{xladder::kCutoffS, 0.3}}),
        fresh(kVornType_Ladder, {{xladder::kCutoffS, 0.8}, {xladder::kPoles, 2}});
    // Both rigs render the same silence, which gives the moved one an old cutoff to glide from and
    // keeps the two at the same sample.
    const Signal silence(256);
    moved.process(silence);
    fresh.process(silence);
    moved.set(xladder::kCutoffS, 0.8);
    moved.set(xladder::kPoles, 2);
    EXPECT_THAT(moved.process(impulse(256, 0.5f)), isCloseTo(fresh.process(impulse(256, 0.5f)), 1e-6f));
}

TEST(Cutoff, RowsFollowEachOther) {
    using namespace xladder;
    FilterRig rig(kVornType_Ladder);
    // 8000 Hz is 69 + 12 log2(8000 / 440) = 119.21 in notes, hence note 119 and about 21.3 cents.
    EXPECT_EQ(rig.text(kTuneNote), "B  7 (119)");
    EXPECT_NEAR(rig.get(kTuneCents), 21.3, 0.05);
    rig.set(kCutoffS, 0.5);
    EXPECT_EQ(rig.text(kCutoffS), "3607.03Hz");  // 20 + (21768.71 - 20) (1.5^6 - 1) / 63
    EXPECT_STREQ(rig->ParamText(kCutoffS, 0).c_str(), "20.00Hz");

    // The note row takes the whole note below, 72 and not 73, and with the cents at 0 that is
    // 523.25 Hz. Octave 5 then gives note 60, and semitone 9 gives 69, which is 440 Hz. Each set
    // builds on the cutoff left by the one before.
    rig.set(kTuneNote, 72.9);
    rig.set(kTuneCents, 0);
    EXPECT_NEAR(rig.get(kCutoffF), 523.25, 0.01);
    EXPECT_EQ(rig.get(kTuneOctave), 6);
    rig.set(kTuneOctave, 5);
    rig.set(kTuneSemi, 9);
    EXPECT_EQ(rig.get(kTuneNote), 69);
    EXPECT_FLOAT_EQ(rig.get(kCutoffF), 440);
}

// Running copies are never read, so a set must not depend on an earlier get.
TEST(Cutoff, TuneRowBuildsOnTheCutoffEvenIfNobodyLooked) {
    // 440 Hz is note 69, semitone 9 of octave 5; octave 6 keeps the semitone and makes it 81, or
    // 880 Hz. Nothing reads a row between the two sets.
    FilterRig rig(kVornType_Ladder, {{kHertz, 440}, {xladder::kTuneOctave, 6}});
    EXPECT_NEAR(rig.get(kHertz), 880, 0.01);
}

TEST(Cutoff, LoadTakesCutoffOverStaleDamagedOrMissingTuneRows) {
    // Builds a chunk by hand, a version word and then the first count values, so that rows can
    // disagree in ways a save would not produce. Nine values end just before the tune note.
    const auto load = [](float tuneNote, size_t count, float hertz = 3520) {
        FilterRig rig(kVornType_OnePole);
        const float stored[] = {8.49f, 1, 1, 1, 1, 0.25f, hertz, 0, 0, tuneNote, 6, 0, 0};
        VornChunkWriter chunk;
        chunk.word(rig->type->version);
        chunk.values({stored, count});
        rig.load(chunk.bytes);
        return Signal{rig.get(kSlider), rig.get(kHertz), rig.get(onepole::kTuneNote)};
    };
    // A plausible note is read back as stored though it does not match 3520 Hz. One out of range
    // or absent is worked out from the hertz instead: three octaves above 440 Hz, 69 + 36 = 105.
    EXPECT_EQ(load(72, 13), (Signal{0.25f, 3520, 72}));
    EXPECT_EQ(load(1e30f, 13), (Signal{0.25f, 3520, 105}));
    EXPECT_EQ(load(72, 9), (Signal{0.25f, 3520, 105}));
    // A cutoff that is not a number must not spread to the slider or the note.
    EXPECT_TRUE(isFinite(load(72, 13, NAN)));
}

TEST(Cutoff, OversamplingSetsTheRangeAlsoDuringALoad) {
    using namespace svf2pole;
    // 15000 Hz is beyond the 6425.70 Hz a new filter allows, so the load has to reckon with the
    // stored oversampling before it limits the cutoff. Going down to choice 1 then leaves twice
    // the plain range, 12851.40 Hz.
    FilterRig saved(kVornType_Svf, {{kOversampling, 3}, {kCutoffF, 15000}}), loaded(kVornType_Svf);
    loaded.load(saved.save());
    EXPECT_EQ(loaded.get(kCutoffF), 15000);
    loaded.set(kOversampling, 1);
    EXPECT_NEAR(loaded.get(kCutoffF), 2 * kSvfTop, 0.01);
}

// The rows mean the same hertz at every rate, and so does a route on the slider; the kernel takes what its own rate
// allows: at 44.1 kHz a ladder's cutoff stops at 20 kHz, where its rows go on to 48 kHz's 21768.71 Hz.
TEST(Cutoff, SliderMeansTheSameHertzAtEveryRate) {
    using namespace xladder;
    const auto responseAt = [](float rate, const Settings& settings) {
        FilterRig rig(kVornType_Ladder, settings, rate);
        return rig.process(impulse(256, 0.1f));
    };
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        FilterRig rig(kVornType_Ladder, {{kCutoffS, 0.5}}, rate);
        EXPECT_NEAR(rig.get(kCutoffF), 3607.03, 0.01) << rate;
        EXPECT_NEAR(rig->ParamInfo(kCutoffF).max, kTop, 0.01) << rate;
    }
    // At 44.1 kHz both settings end at the same kernel limit and must give identical samples; at
    // 48 kHz they must differ, which shows that the limit comes from the rate and not from the
    // row.
    EXPECT_EQ(responseAt(44100, {{kCutoffS, 1}}), responseAt(44100, {{kCutoffF, 20000}}));
    EXPECT_NE(responseAt(48000, {{kCutoffS, 1}}), responseAt(48000, {{kCutoffF, 20000}}));
}

TEST(Cutoff, DualFilterHasTwoSeparateGroups) {
    using namespace onepoledual;
    // The cents are cleared first, since the default 8000 Hz carries about 21 of them, which would
    // put note 57 above 220 Hz. 57 is 4 x 12 + 9, hence semitone 9, while the first group must
    // stay at its default.
    FilterRig saved(kVornType_OnePoleDual, {{kTuneCents2, 0}, {kTuneNote2, 57}}), loaded(kVornType_OnePoleDual);
    loaded.load(saved.save());
    EXPECT_EQ(loaded.get(kCutoffF1), 8000);
    EXPECT_FLOAT_EQ(loaded.get(kCutoffF2), 220);
    EXPECT_EQ(loaded.get(kTuneSemi2), 9);
}

}  // namespace
