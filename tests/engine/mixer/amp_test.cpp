// The amp alone: its mix, its envelopes and the end of a voice.
#include "mixer_rig.h"
#include "params/modulators.h"

using namespace ampblock;

namespace {

constexpr int kMiddle = kVornMaxSubBlock / 2;

// An amp with a voice that has one note on and one source active. Envelope paths count from 1
// while groupParam() counts groups from 0, so group 1 is envelope 2. Attacks are 0 and releases
// 0.1 s and 0.2 s, so that it can be told which envelope held the voice.
class AmpRig : public MixerRig {
public:
    explicit AmpRig(int envelopes, const Settings& settings = {}) : MixerRig(kVornType_Amp, kVornSlot_Amp, settings) {
        for (VornPath path = 1; path <= VornPath(envelopes); ++path) {
            block->AddChild(kVornType_EnvAsr);
            for (const int index : {envasr::kAttackTime, envasr::kAttackFine, envasr::kReleaseFine})
                set(index, 0, path);
            set(envasr::kReleaseTime, 0.1 * path, path);
        }
        voice.activeSources = 1;
        noteOn(60);
    }

    // The gain from filter 1 to the mix bus, in the middle of the last of these sub-blocks.
    double gainAfter(int subBlocks = 1) {
        for (int i = 0; i < subBlocks; ++i) feedAndShred();
        // The bus already holds its fed signal and the amp adds to it, so that is taken off before
        // dividing. This is the gain of filter 1 just while no other input is turned up.
        return (port(kPortMix)[kMiddle] - fed(kPortMix)) / fed(kPortFilter1);
    }

    // Gives up after 500 sub-blocks, near 2.9 s, so a voice that never ends gives a large number
    // and not a hang.
    double secondsUntilFree() {
        int subBlocks = 0;
        for (; voice.isActive() && subBlocks < 500; ++subBlocks) feedAndShred();
        return subBlocks * kVornMaxSubBlock / 44100.0;
    }

    void bypass(VornPath envelope, bool on) { block->pPropSet(envelope, kVornPropID_Bypass, on, nullptr); }
};

TEST(Amp, MixesItsInputsIntoItsOutputs) {
    const auto row = [](int first, int offset = 0) { return groupParam(0, first + offset); };
    const int filter1 = row(kInLevel, kFilter1);
    Settings everyInput;
    for (int input = 0; input < kInputCount; ++input) everyInput.emplace_back(row(kInLevel, input), 1);
    const double mono = fed(41) + fed(42) + fed(45) + fed(46), f1 = fed(45);

    // clang-format off
    const RoutingCase cases[]{
        {"defaults",  {},                  {{51, fed(51) + f1}, {52, fed(52) + f1}}},
        {"level off", {{filter1, 0.0019}}, {}},
        {"pan and polarity", {{filter1, 0.5}, {row(kPanFilter1), 0.5}, {row(kPolarityFilter1), kInvertRight}},
         {{51, fed(51) + 0.5 * kHalfTapered * f1}, {52, fed(52) - 0.5 * f1}}},
        {"a pair, crossed",
         {{filter1, 0}, {row(kInLevel, kOsc3), 1}, {row(kBalanceOsc3), -0.5}, {row(kPanOsc3L), 1}, {row(kPanOsc3R), -1},
          {row(kPolarityOsc3R), kInvertBoth}},
         {{51, fed(51) - kHalfTapered * fed(44)}, {52, fed(52) + fed(43)}}},
        {"twelve inputs", everyInput,
         {{51, fed(51) + mono + fed(43) + fed(47) + fed(0) + fed(32)},
          {52, fed(52) + mono + fed(44) + fed(48) + fed(1) + fed(33)}}},
        {"sends under their masters",
         {{kMasterLevel, 0}, {row(kOutLevel, kEffect1), 1}, {row(kOutLevel, kEffect3), 0.5}, {kMasterLevel + 3, 0.5},
          {kMasterPolarity + 3, kInvertLeft}, {row(kOutLevel, kPatchEffect), 1}, {kMasterLevel + 4, 1},
          {row(kOutBalance, kPatchEffect), 1}},
         {{57, fed(57) - 0.25 * f1}, {58, fed(58) + 0.25 * f1}, {50, fed(50) + f1}}},
    };
    // clang-format on
    for (const RoutingCase& test : cases) {
        SCOPED_TRACE(test.name);
        AmpRig rig(0);
        // The fade-in takes the first sub-block; the rows are then set and measured at full gain
        // in the second.
        rig.feedAndShred();
        rig.setAll(test.settings);
        rig.feedAndShred();
        // Gains multiply along the way: an effect 3 send of 0.5 under a master of 0.5 is 0.25 of
        // filter 1, turned over on the left.
        rig.expectPorts(test.changed);
    }
}

TEST(Amp, WithoutAnEnvelopeFadesInAndOutOverOneSubBlock) {
    AmpRig rig(0);
    EXPECT_NEAR(rig.gainAfter(), 0.5, 1e-5);
    EXPECT_NEAR(rig.gainAfter(), 1, 1e-5);
    rig.noteOff(60);
    EXPECT_NEAR(rig.gainAfter(), 0.5, 1e-5);
    EXPECT_FALSE(rig.voice.isActive());
}

TEST(Amp, PlaysOnWithoutADipWhenTheKeyDoesNotEndIt) {
    for (const Settings& settings : {Settings{{kKeyRelease, 0.9}}, Settings{{kReleaseMode, kByAllSources}}}) {
        AmpRig rig(0, settings);
        rig.feedAndShred();
        rig.noteOff(60);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rig.gainAfter(), 1, 1e-5);
    }
}

TEST(Amp, GroupsAddUpAndTheSlowestEnvelopeEndsTheVoice) {
    AmpRig rig(2, {{groupParam(1, kOutLevel), 0.5}});
    rig.set(envasr::kLevelScale, 0.5, 2);
    // 1 from the first envelope and 0.5 * 0.5 = 0.25 from the second, its level times its group's.
    // The release then lasts as long as the second one's 0.2 s.
    EXPECT_NEAR(rig.gainAfter(4), 1.25, 0.01);
    rig.bypass(1, true);
    EXPECT_NEAR(rig.gainAfter(), 0.25, 0.01);
    rig.bypass(1, false);
    rig.noteOff(60);
    EXPECT_NEAR(rig.secondsUntilFree(), 0.2, 0.01);
}

TEST(Amp, ForgetsEnvelopesThatAreBypassedOrRemoved) {
    for (const FourCC property : {kVornPropID_Bypass, kVornPropID_GroupDelete, kVornPropID_GroupRemoveAll}) {
        AmpRig rig(1);
        rig.set(envasr::kLevelScale, 0.25, 1);
        EXPECT_NEAR(rig.gainAfter(4), 0.25, 0.01);
        // The comparison is the path: a bypass goes to envelope 1 and is switched on by the 1,
        // while the group properties go to the amp itself, path 0. A bypassed envelope still
        // counts, a deleted one does not.
        rig->pPropSet(property == kVornPropID_Bypass, property, 1, nullptr);
        EXPECT_NEAR(rig.gainAfter(), 1, 1e-5);
        EXPECT_EQ(rig.get(kEnvCount), property == kVornPropID_Bypass);
    }
}

// Each envelope has its group of gains; one that goes and comes back is heard through its group's rows as they are.
TEST(Amp, AnEnvelopeAddedAgainIsHeardThroughItsGroup) {
    AmpRig rig(2, {{groupParam(1, kOutLevel), 0.5}});
    EXPECT_NEAR(rig.gainAfter(4), 1.5, 0.01);
    ASSERT_EQ(rig->pPropSet(0, kVornPropID_GroupDelete, 2, nullptr), KIV_OK);
    EXPECT_NEAR(rig.gainAfter(), 1, 1e-5);
    const FourCC envelope = kVornType_EnvAsr;
    ASSERT_EQ(rig->pPropSet(0, kVornPropID_GroupAdd, -1, &envelope), KIV_OK);
    // The new envelope comes with its own times, so the attack is set to 0 again; the group's 0.5
    // is not set again and must have stayed.
    for (const int index : {envasr::kAttackTime, envasr::kAttackFine}) rig.set(index, 0, 2);
    rig.noteOn(60);
    EXPECT_NEAR(rig.gainAfter(4), 1.5, 0.01);
}

TEST(Amp, EndsAPedalledNoteWhoseEnvelopeIsBypassed) {
    AmpRig rig(1);
    rig.engine.parts[0].sustain = true;
    rig.feedAndShred();
    rig.noteOff(60);
    EXPECT_NEAR(rig.gainAfter(40), 1, 0.01);
    rig.bypass(1, true);
    // Under 0.01 s is a single sub-block of 5.8 ms: the pedal held the envelope, and without it
    // only the one-sub-block fade is left.
    EXPECT_LT(rig.secondsUntilFree(), 0.01);
}

TEST(Amp, ReleaseModesFadeOnlyTheirOwnVoice) {
    struct Case {
        ReleaseMode mode;
        bool endsWithOne, endsWithAll, endsOnRelease;
    };
    constexpr Case kCases[]{{kByAmp, false, false, true},
                            {kByAmpOrAllSources, false, true, true},
                            {kByAmpOrOneSource, true, true, true},
                            {kByAllSources, false, true, false},
                            {kByOneSource, true, true, false}};
    for (const auto [mode, endsWithOne, endsWithAll, endsOnRelease] : kCases) {
        SCOPED_TRACE(mode);
        for (const int stillSounding : {1, 0}) {
            AmpRig rig(1, {{kReleaseMode, mode}});
            rig.gainAfter(4);
            // Says that some source has finished; activeSources then tells whether another still
            // sounds, which parts the "one source" modes from the "all sources" ones.
            rig.voice.highestSourceStage = kStageFinished;
            rig.voice.activeSources = stillSounding;
            const bool ends = stillSounding ? endsWithOne : endsWithAll;
            EXPECT_NEAR(rig.gainAfter(), ends ? 0.5 : 1, 0.01);
            EXPECT_EQ(rig.voice.isActive(), !ends);
            EXPECT_FLOAT_EQ(rig.port(kPortEffect1).back(), float(fed(kPortEffect1)));
        }
        AmpRig rig(1, {{kReleaseMode, mode}});
        rig.noteOff(60);
        EXPECT_EQ(rig.secondsUntilFree() < 1, endsOnRelease);
    }
}

TEST(Amp, OverlapReduceHurriesTheRelease) {
    const auto releaseLeft = [](double amount) {
        AmpRig rig(1, {{kOverlapReduce, amount}});
        rig.gainAfter(4);
        rig.noteOff(60);
        rig.gainAfter(4);
        rig.send({.code = kEvent_NoteOverlap, .valueA = 1});
        return rig.secondsUntilFree();
    };
    constexpr double kRun = 4 * 256 / 44100.0;
    EXPECT_NEAR(releaseLeft(0), 0.1 - kRun, 0.007);
    // The overlap moves the release on by the amount times the time it has run: one run spent and
    // two skipped leave 0.1 - 3 * 0.0232 = 0.030 s. An amount of 10 would skip past the end, so
    // the voice is freed at once.
    EXPECT_NEAR(releaseLeft(2), 0.1 - 3 * kRun, 0.007);
    EXPECT_LT(releaseLeft(10), 0.007);
}

TEST(Amp, DescribesAGroupOfRowsForEachEnvelope) {
    AmpRig none(0), two(2);
    EXPECT_EQ(none->ParamCount(), 85);
    // Sixty rows to a group after the first 25: 25 + 60 = 85 and 25 + 2 * 60 = 145. The first
    // group is there even with no envelope, under the name E0.
    EXPECT_EQ(two->ParamCount(), 145);
    EXPECT_STREQ(none->ParamInfo(25).name, "E0: LEV IN: osc1");
    EXPECT_STREQ(two->ParamInfo(85).name, "E2: LEV IN: osc1");
    EXPECT_EQ(two.text(kEnvCount), "2");
    // Row 205 is 25 + 3 * 60, past the 145 rows here, and still gets an answer.
    for (auto [index, group] : {std::pair{17, 40}, {18, 65000}, {53, 5103}, {54, 5104}, {205, 401}}) {
        VornParmExtra extra;
        EXPECT_EQ(two->PropGet(kVornPropID_ParmExtra, index, &extra), KIV_OK);
        EXPECT_EQ(extra.group, group);
    }
}

}  // namespace
