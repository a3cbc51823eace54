/*
 * Plays notes through attack, decay, sustain and release envelopes and compares the output with
 * levels worked out by hand. Most tests use a rig whose curves are all straight lines, so a level
 * is a plain proportion of the time elapsed. A render continues where the previous one ended, so
 * the order of notes, row changes and renders is the timeline being tested. The pedal is set on
 * the engine's part and not on the envelope, and the legato test drives several voices of one rig
 * to see how they affect each other.
 */
#include "engine/mod/mod_rig.h"

namespace {

using namespace envadsr;
using modcommon::kOutput;

struct LinearAdsr : ModRig {
    explicit LinearAdsr(std::initializer_list<Setting> settings = {}, float rate = 44100)
        : ModRig(kVornType_EnvAdsr, settings, rate) {
        // Relies on the shape rows being consecutive from attack to release.
        for (int row = kAttackShape; row <= kReleaseShape; ++row) set(row, curves::kLinear);
    }
};

TEST(Envelope, StagesTakeTheirTimesAtAnyRateAndSubBlock) {
    for (const float rate : {44100.f, 96000.f})
        for (const int subBlock : {16, 256}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz in " << subBlock);
            const auto samples = [&](double seconds) { return size_t(seconds * rate); };
            // The fine row shortens the attack to 9.98 s, so the stages end at 0.1, 10.08, 10.28
            // and 10.68 s. The sustain then falls from 0.5 to 0 over 2 s and is at 0.25 when the
            // note is let go at 11.68 s. Halfway up the attack is 0.1 + 4.99 = 5.09 s.
            LinearAdsr rig({{kDelayTime, 0.1},
                            {kAttackTime, 10},
                            {kAttackFine, -0.02},
                            {kHoldTime, 0.2},
                            {kDecayTime, 0.4},
                            {kSustainLevel, 0.5},
                            {kSustainDecayTime, 2},
                            {kReleaseTime, 0.5}},
                           rate);
            rig.subBlock = subBlock;
            rig.noteOn(60);
            const Signal held = rig.render(samples(11.68));
            for (const auto& [seconds, level] : {std::pair{0.099, 0.0},
                                                 {5.09, 0.5},
                                                 {10.07, 0.999},
                                                 {10.09, 1.0},
                                                 {10.279, 1.0},
                                                 {10.48, 0.75},
                                                 {10.68, 0.5},
                                                 {11.679, 0.25}})
                EXPECT_NEAR(held[samples(seconds)], level, 5e-4) << seconds << " s";

            rig.noteOff(60);
            const Signal released = rig.render(samples(0.6));
            // The release starts from the 0.25 reached, not from the sustain level, and is at half
            // of that midway through its 0.5 s.
            EXPECT_NEAR(released[samples(0.25)], 0.125, 5e-4);
            // The first sample of exactly zero must lie within 1/4000 of the release time, about 5
            // samples at 44100 Hz.
            EXPECT_NEAR(std::ranges::find(released, 0.0f) - released.begin(), 0.5 * rate, 0.5 * rate / 4000);
            EXPECT_EQ(rig->runState, kStageFadedOut);

            // With kSustainKey at 0 the release follows the attack with no note-off. Gates are
            // read once a sub-block, so counts times its length give samples, exact only to a
            // sub-block at each edge.
            ModRig asr(kVornType_EnvAsr, {{envasr::kAttackTime, 0.3}, {envasr::kSustainKey, 0}}, rate);
            asr.subBlock = subBlock;
            asr.noteOn(60);
            EXPECT_NEAR(countOn(asr.watch(envasr::kGateAttack, int(0.3 * rate) / subBlock + 1)) * subBlock, 0.3 * rate,
                        subBlock);
            EXPECT_NEAR(countOn(asr.watch(envasr::kGateRelease, 2000)) * subBlock, 0.2 * rate, 2 * subBlock);
        }
}

TEST(Envelope, KeyAndVelocityScaleWhatIsNotLocked) {
    // The locked attack keeps its 0.1 s, so the peak of 64 / 127 comes at sample 4410. The decay
    // shrinks to 0.4 s, or 17640 samples, and is half done 8820 later.
    LinearAdsr rig({{kKeyTrack, 1}, {kTimeScale, 0.5}, {kAttackLock, 1}, {kDecayTime, 1}, {kSustainLevel, 0}});
    rig.noteOn(72, 64);
    const Signal out = rig.render(44100);
    EXPECT_NEAR(out[4410], 64 / 127.0, 1e-3);
    EXPECT_NEAR(out[4410 + 8820], 32 / 127.0, 1e-3);  // halfway through 1 s x 0.8 x 0.5
}

TEST(Envelope, AnEarlyNoteOffReleasesFromTheLevelReachedUnlessItRunsFree) {
    for (const bool freeRun : {false, true}) {
        LinearAdsr rig({{kRunMode, double(freeRun)}});
        rig.noteOn(60);
        // 1100 of the attack's 4410 samples reach about 0.25. After 256 samples of the 8820 long
        // release that has dropped to 0.24, the highest level the second render may show. A free
        // run climbs on to 1 instead.
        rig.render(1100);
        rig.noteOff(60);
        Signal out = rig.render(256);
        // Writing the row in mid-release must not lift the level the release started from.
        rig.set(kLevelScale, 1);  // as a route does
        out = rig.render(20000);
        EXPECT_NEAR(peak(out), freeRun ? 1 : 0.24, 0.01);
        EXPECT_EQ(out.back(), 0);
    }
}

TEST(Envelope, ThePedalHoldsTheSustain) {
    LinearAdsr rig;
    rig.noteOn(60);
    rig.engine.parts[0].sustain = true;
    rig.render(10000);
    rig.noteOff(60);
    // The release takes 8820 samples, so after 20000 the level would be 0 without the pedal.
    // Lifting it starts the release, which the next 9000 samples cover.
    EXPECT_NEAR(rig.render(20000).back(), 0.9, 1e-6);
    rig.engine.parts[0].sustain = false;
    EXPECT_EQ(rig.render(9000).back(), 0);
}

// The row is read as it is set: switched off, and on again, under a held pedal.
TEST(Envelope, ThePedalHoldsOnlyWhileItsRowIsOn) {
    LinearAdsr rig;
    rig.engine.parts[0].sustain = true;
    rig.set(kSustainPedal, 0);
    rig.noteOn(60);
    rig.render(10000);
    rig.noteOff(60);
    EXPECT_EQ(rig.render(20000).back(), 0);

    rig.set(kSustainPedal, 1);
    rig.noteOn(60);
    rig.render(10000);
    rig.noteOff(60);
    EXPECT_NEAR(rig.render(20000).back(), 0.9, 1e-6);
}

TEST(Envelope, AFreezeHoldsTheLevelAndTheStageGoesOnAfterIt) {
    for (const int subBlock : {16, 256}) {
        LinearAdsr rig;
        rig.subBlock = subBlock;
        rig.noteOn(60);
        // 2048 is a multiple of both sub-block sizes, so the freeze falls on a boundary in either
        // case, a little under halfway up the attack.
        const float reached = rig.render(2048).back();
        rig.set(modcommon::kFreezeGate, 1);
        const Signal frozen = rig.render(10000);
        // The smallest and the largest sample both equal the level reached, so no sample has
        // moved.
        EXPECT_EQ(std::ranges::min(frozen), reached) << subBlock;
        EXPECT_EQ(std::ranges::max(frozen), reached) << subBlock;
        EXPECT_EQ(rig->runState, kStageAttack);
        rig.set(modcommon::kFreezeGate, 0);
        const Signal after = rig.render(7000);
        // The frozen 10000 samples do not count: 2048 before and 2361 after make sample 4409, the
        // last of the attack.
        EXPECT_NEAR(after[4409 - 2048], 1, 1e-3) << subBlock;  // the attack's 0.1 s end where they would have
        EXPECT_NEAR(after.back(), 0.9, 1e-6) << subBlock;
    }
}

TEST(Envelope, ANoteUpdateSkipsTheDelayAndCrossfades) {
    LinearAdsr rig({{kDelayTime, 0.2}});
    rig.noteOn(60);
    rig.render(20000);
    rig.send(midiNote(62, kEvent_NoteUpdate));
    const Signal out = rig.render(300);
    EXPECT_NEAR(out[0], 0.9, 1e-6);
    // Midway through the crossfade the output is the mean of the old 0.9 and the new attack's 99 /
    // 4410, about 0.46. By sample 201 only the new attack is left; had the delay run again, it
    // would be 0 there.
    EXPECT_NEAR(out[100], (0.9 + 99 / 4410.0) / 2, 1e-3);
    EXPECT_NEAR(out[201], 200 / 4410.0, 1e-4);
}

TEST(Envelope, LoopsExceptInTheAmp) {
    for (const FourCC slot : {kVornSlot_VoiceMods, kVornSlot_Amp}) {
        ModRig rig(kVornType_EnvAdsr, {{kLoop, kLoopAttackSustain}, {kSustainLevel, 0.2}}, 44100, slot);
        rig.noteOn(60);
        rig.render(30000);
        // The first 30000 samples carry the envelope past its first peak, so a 1 here comes from a
        // loop. In the amp slot the level rests at the sustain of 0.2, and the row is shown as
        // disabled.
        EXPECT_FLOAT_EQ(peak(rig.render(9000)), slot == kVornSlot_Amp ? 0.2f : 1);
        EXPECT_EQ(rig->ParamInfo(kLoop).ena, slot != kVornSlot_Amp);
    }
}

TEST(Envelope, AnOverlapHurriesTheStageAndNeverOverrunsIt) {
    // The release falls from 0.9 and stands at 0.54 after 0.4 of its time. A factor of 1 skips
    // ahead by the part already elapsed, to 0.8 and so 0.18; 9 would go far past the end and must
    // stop at 0; NaN changes nothing.
    for (const auto& [factor, level] : {std::pair{1.0f, 0.18}, {9.0f, 0.0}, {NAN, 0.54}}) {
        LinearAdsr rig;
        rig.noteOn(60);
        rig.render(10000);
        rig.noteOff(60);
        rig.render(3529);  // 0.4 of the release
        rig.send({.code = kEvent_Overlap, .valueA = factor});
        EXPECT_NEAR(rig.render(1)[0], level, 1e-3) << factor;
        EXPECT_EQ(rig->runState, level == 0 ? kStageFadedOut : kStageReleased);
    }
}

TEST(Envelope, LegatoJoinsOnlyANoteThatIsHeld) {
    for (const auto& [type, trigMode] :
         {std::pair<FourCC, int>{kVornType_EnvAdsr, kTrigMode}, {kVornType_EnvAsr, envasr::kTrigMode}}) {
        ModRig rig(type, {{trigMode, 1}});
        const auto a = rig.newVoice(), b = rig.newVoice();
        // Sends the note to one voice but runs both, since whether a note joins depends on what
        // the other voice holds.
        const auto stageAfter = [&](FIG& voice, int note) {
            voice.Event(midiNote(note));
            rig.run({a.get(), b.get()});
            return voice.runState;
        };
        EXPECT_EQ(stageAfter(*a, 60), kStageAttack) << "the very first note";
        // 50 sub-blocks bring the first voice to its sustain, the stage and level that the second
        // must take over.
        rig.run({a.get()}, 50);
        EXPECT_EQ(stageAfter(*b, 64), kStageSustain) << "an overlapping note";
        EXPECT_GT(b->ParamValue(kOutput), 0.89);

        // The other voice still holds 64, so the new note joins it although its own voice was just
        // cut off.
        a->Event(midiNote(60, kEvent_NoteKill));
        EXPECT_EQ(stageAfter(*a, 67), kStageSustain) << "a stolen voice beside a held one";

        a->Event(midiNote(67, kEvent_NoteOff));
        b->Event(midiNote(64, kEvent_NoteOff));
        EXPECT_EQ(stageAfter(*a, 60), kStageAttack) << "a lone note after others";

        // Both new notes arrive before the next run, so neither finds the other already sounding
        // and both start from the attack.
        a->Event(midiNote(60, kEvent_NoteOff));
        a->Event(midiNote(60));
        EXPECT_EQ(stageAfter(*b, 64), kStageAttack) << "a chord";
    }
}

TEST(Envelope, TheDrawingFitsTheWholeEnvelope) {
    // The stages add up to 4 s, so 400 points give 100 to a second: the delay ends at 200, the
    // peak is at 250, the sustain level at 300 and the end at 400. The probes sit a few points off
    // these corners, which the tolerance of 0.04 allows for.
    LinearAdsr rig({{kDelayTime, 2}, {kAttackTime, 0.5}, {kDecayTime, 0.5}, {kSustainLevel, 0.5}, {kReleaseTime, 1}});
    Signal points(400);
    VornDrawRequest request{.count = 400, .samples = points.data()};
    int32_t drawing = kDrawCycle;
    ASSERT_EQ(rig->PropGet(kVornPropID_Draw_Object, drawing, &request), KIV_OK);
    for (const auto& [point, level] : {std::pair{195, 0.0}, {252, 1.0}, {303, 0.5}, {399, 0.0}})
        EXPECT_NEAR(points[size_t(point)], level, 0.04) << point;
    // One point cannot span a curve, so the request is refused.
    request.count = 1;
    EXPECT_EQ(rig->PropGet(kVornPropID_Draw_Object, drawing, &request), KIV_ERR_INVALID_PARAM);
}

}  // namespace
