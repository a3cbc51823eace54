// The clock, the control-state sources, the envelope follower and the CV map.
#include <gmock/gmock.h>

#include "engine/mod/mod_rig.h"

namespace {

using testing::ElementsAre;

TEST(Clock, CountsFromTheNoteOn) {
    using namespace modclock;
    ModRig rig(kVornType_Clock, {{kTimeSigNum, 3}});
    EXPECT_EQ(countOn(rig.watch(kTrigOut64th, 20)), 0);
    rig.noteOn(60);
    EXPECT_THAT(rig.watch(kTrigOut64th, 7), ElementsAre(1, 0, 0, 0, 0, 1, 0));
    // The beat at the note-on fell in the seven sub-blocks before, so these are beats 1 to 20.
    // Counted from zero, beat 20 in bars of three is 6 * 3 + 2: bar 6, beat 2.
    EXPECT_EQ(countOn(rig.watch(kTrigOutBeat, 1720)), 20);  // just over ten seconds in all
    EXPECT_EQ(rig.get(kCurrentBar), 6);
    EXPECT_EQ(rig.get(kCurrentBeat), 2);
    rig.set(modcommon::kFreezeGate, 1);
    EXPECT_EQ(countOn(rig.watch(kTrigOut64th, 20)), 0);
}

TEST(Clock, TempoAndFrequencyAreOneSetting) {
    using namespace modclock;
    // The settings are applied in order: 3 Hz is 180 bpm, and writing it clears the fine part set
    // just before.
    ModRig rig(kVornType_Clock, {{kTempoFine, 2}, {kFrequency, 3}});
    EXPECT_EQ(rig.get(kTempo), 180);
    EXPECT_EQ(rig.get(kTempoFine), 0);
    rig.set(kTempo, 499);
    // 499 with a fine part of 5 reads as 500, not 504, and a loaded copy gives the same tempo as
    // 500 / 60 = 8.333 Hz.
    rig.set(kTempoFine, 5);
    EXPECT_EQ(rig.text(kTempo), "500.000 bpm");
    ModRig loaded(kVornType_Clock);
    loaded.load(rig.save());
    EXPECT_EQ(loaded.text(kFrequency), "8.333 Hz");
}

TEST(ControlState, TheVoiceStateFollowsItsNote) {
    using namespace vctlstate;
    ModRig rig(kVornType_VoiceState);
    rig.engine.parts[0].polyPressure[70] = 0.25;
    rig.noteOn(70);
    // Each read of this row takes the next value of a sequence, so the two reads differ in place,
    // not in time. A new note starts the sequence again, whatever its number, which is why note 71
    // must repeat this pair.
    const Signal walk{rig.get(kRandomStatic), rig.get(kRandomStatic)};
    const float once = rig.get(kRandomOnce);
    EXPECT_NE(rig.get(kRandom), rig.get(kRandom));
    rig.noteOff(70);
    // Letting go of the key clears the key state alone: the note, its on velocity, its pressure
    // and the value drawn once for the note can still be read.
    EXPECT_THAT((Signal{rig.get(kNoteNumber), rig.get(kKeyOn), rig.get(kOnVelocity), rig.get(kOffVelocity),
                        rig.get(kPolyPressure), rig.get(kRandomOnce)}),
                ElementsAre(70, 0, 1, 0, 0.25, once));
    rig.noteOn(71);
    EXPECT_EQ((Signal{rig.get(kRandomStatic), rig.get(kRandomStatic)}), walk);
    EXPECT_NE(rig.get(kRandomOnce), once);
    EXPECT_EQ(rig.set(kKeyOn, 0), KIV_ERR_PARAM_NOT_WRITEABLE);
}

TEST(ControlState, ControllersComeFromTheRightPart) {
    ModRig kit(kVornType_MidiCc, {{midicc::kMidiChannel, 2}}, 44100, kVornSlot_KitMods);
    kit.engine.partCount = 3;
    kit.engine.parts[2].controllers[74] = 0.5;
    EXPECT_EQ(kit.get(midicc::kFirstController + 74), 0.5);
    EXPECT_STREQ(kit->ParamInfo(midicc::kFirstController + 74).name, "cc 074");
    EXPECT_EQ(kit.set(midicc::kMidiChannel, NAN), KIV_ERR_VALUE_OUTOFRANGE);
    // With three parts the channels run from 0 to 2, so 3 is the first one absent. The huge values
    // have no defined conversion to int, yet they too must read as 0.
    for (const double absent : {-1e30, 3.0, 1e30}) {
        kit.set(midicc::kMidiChannel, absent);
        EXPECT_EQ(kit.get(midicc::kFirstController + 74), 0);
    }
    ModRig patch(kVornType_MidiCc, {}, 44100, kVornSlot_PatchMods);
    EXPECT_EQ(patch.set(midicc::kMidiChannel, 1), KIV_ERR_PARAM_NOT_WRITEABLE);

    ModRig state(kVornType_CtlState);
    // The row is resolved in two steps: the third system control names controller 16, whose value
    // then comes from the part.
    state.engine.settings.assignedControllers[2] = 16;
    state.engine.parts[0].controllers[16] = 0.75;
    state.engine.parts[0].notes.lastNote = 40;
    state.engine.notes.lastNote = 41;
    EXPECT_EQ(state.get(ctlstate::kSysControlA + 2), 0.75);
    EXPECT_EQ(state.get(ctlstate::kLastNote), 40);
    EXPECT_EQ(state.get(ctlstate::kLastNoteAny), 41);
}

TEST(ControlState, CvModsOffersTheTableIfThereIsOne) {
    ModRig rig(kVornType_ModsFixed, {}, 44100, kVornSlot_KitMods);
    float value;
    EXPECT_EQ(rig->pParamGet(2, 0, value, nullptr), KIV_ERR_INVALID_PARAM);
    VornCvTable::Entry entries[2];
    entries[1].contributions[0] = 0.5f;
    entries[1].contributions[1] = 0.75f;
    rig.engine.cvTable = {2, entries};
    // The contributions add up to 1.25 and the result is held to 1. Child 2 is children[1] and
    // reads entries[1].
    EXPECT_EQ(rig.get(1, 2), 1);
    EXPECT_EQ(entries[1].output, 1);
    EXPECT_STREQ(rig->children[1].ParamInfo(1).name, "cv mod 2");
}

TEST(EnvFollow, RisesAndFallsInItsTimesAndTriggersWithHysteresis) {
    using namespace envfollow;
    BlockRig rig(kVornType_EnvFollow);
    EXPECT_EQ(rig.text(kAttack), "1.9ms");
    // One time constant of a full-scale input brings the level to 1 - 1/e, about 0.632. The input
    // is negative, so the follower must take its size, and the audio itself passes through
    // unchanged.
    const Signal loud(83, -1);  // 1.87 ms
    EXPECT_EQ(rig.process(loud, Signal(83)).left, loud);
    EXPECT_NEAR(rig.get(kLevelA), 1 - std::exp(-1), 0.005);
    EXPECT_EQ(rig.get(kLevelB), 0);

    // The order matters, as the trigger keeps its state between levels: it turns on between 0.9
    // and 1.1 but off only between 0.7 and 0.65.
    for (const auto& [level, triggered] : {std::pair{0.9f, 0}, {1.1f, 1}, {0.7f, 1}, {0.65f, 0}}) {
        rig.process(Signal(4096, level));
        EXPECT_EQ(rig.get(kTrigOutA), triggered) << level;
    }
    rig.set(kLink, 1);
    // The left side is silent, so a level A of 0.5 can only come from the right. Level B reads
    // 0.65, the last level played before the link.
    rig.process(Signal(4096), Signal(4096, 0.5f));
    EXPECT_NEAR(rig.get(kLevelA), 0.5, 1e-4);
    EXPECT_NEAR(rig.get(kLevelB), 0.65, 1e-4);

    rig.set(kAttackTrig, 0.3);
    BlockRig loaded(kVornType_EnvFollow);
    loaded.load(rig.save());
    EXPECT_EQ(loaded.text(kAttackTrig), rig.text(kAttackTrig));
    EXPECT_EQ(loaded.text(kReleaseTrig), rig.text(kAttackTrig));
}

TEST(CvMap, RoutesAndMapsItsInputs) {
    using namespace cvmap;
    struct Case {
        int mode, law;
        float in, out1, out2;  // the second input is 0.4, under "Zero-Lin"
    };
    // An input of 0.2 is one unit, so 0.2 gives 2^1 = 2 per octave and 1e30 stops just under 2^5.
    // Zero-Exp drops the sign: 2^2 - 1 = 3. With two settings the first input feeds both outputs,
    // as 1 + 0.5 and 0.5. Hertz per volt turns a negative input into 0. The second input is worth
    // 2, so 0.6 gives 3 * 2 = 6 or 3 + 2 = 5.
    for (const Case& c : {Case{kDual, kVoltPerOctave, 0.2f, 2, 2},
                          {kDual, kVoltPerOctave, -0.2f, 0.5, 0.5},
                          {kDual, kVoltPerOctave, 1e30f, 31.99f, 31.99f},
                          {kDual, kUnityExp, NAN, 1, 1},
                          {kDual, kZeroExp, -0.4f, 3, 3},
                          {kDualTwoSettings, kUnityLin, -0.1f, 1.5, 0.5},
                          {kSeparate, kHertzPerVolt, -0.1f, 0, 2},
                          {kMultiply, kHertzPerVolt, 0.6f, 6, 6},
                          {kSum, kHertzPerVolt, 0.6f, 5, 5}}) {
        ModRig rig(kVornType_CvMap, {{kCvMode, double(c.mode)},
                                     {kCv1Law, double(c.law)},
                                     {kCv2Law, kZeroLin},
                                     {kCv1Enable, 1},
                                     {kCv2Enable, 1},
                                     {kAudio2Enable, 1},
                                     {kAudio2Level, -2}});
        rig.ports[0][0] = c.in;
        rig.ports[1][0] = 0.4f;
        rig.shred(1);
        EXPECT_NEAR(rig.ports[37][0], c.out1, 0.01) << c.mode << ", " << c.law;
        EXPECT_NEAR(rig.ports[38][0], c.out2, 0.01) << c.mode << ", " << c.law;
        EXPECT_FLOAT_EQ(rig.ports[39][0], -0.8f);

        // Leaves port 38 as the one output among these. With both inputs absent it must give 1 in
        // every mode, although an input of zero under Zero-Lin would give 0.
        for (const size_t absent : {0, 1, 37, 39, 40}) rig.ports[absent] = nullptr;
        rig.shred(1);
        EXPECT_EQ(rig.ports[38][0], 1);
    }
}

}  // namespace
