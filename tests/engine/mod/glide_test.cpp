// The slope generator and the portamento.
#include "engine/mod/mod_rig.h"

namespace {

using namespace portamento;

TEST(SlopeGen, GlidesOnceInItsKeyTrackedTime) {
    ModRig rig(kVornType_SlopeGen,
               {{modslope::kKeyTrack, 1}, {modslope::kEndLevel, -1}, {modslope::kVelScaleBegin, 1}});
    rig.subBlock = 441;
    rig.noteOn(48, 64);
    rig.shred(1);
    EXPECT_NEAR(rig.get(modcommon::kOutput), 0.504, 1e-3);
    const Signal out = rig.watch(modcommon::kOutput, 20);  // at samples 441, 882 and on
    EXPECT_NEAR(out[5], (0.504 - 1) / 2, 2e-3);            // halfway through 0.12 s
    EXPECT_NEAR(out[12], -1, 1e-3);
    EXPECT_EQ(rig.get(modslope::kGateOutEnd), 1);
}

// A mode that follows the sounding pitch has none before its first note, which then starts at its own pitch: a
// glide from a pitch that was never played would make the first note of a fresh instance another than the next.
TEST(Portamento, EachModeHasItsOrigin) {
    struct Case {
        int mode;
        float lone, overlapping, later;  // where 40, then 72, then 64 alone come from; the part remembers 50
    };
    for (const Case& c : {Case{kLegato, 40, 40, 72},
                          {kLegatoFirst, 40, 40, 40},
                          {kLegatoX, 40, 40, 64},
                          {kReset, 50, 50, 50},
                          {kResetX, 40, 50, 64},
                          {kOctave, 52, 60, 52},
                          {kOctaveAbove, 52, 84, 76},
                          {kOctaveBelow, 28, 60, 52}}) {
        ModRig rig(kVornType_Portamento, {{kTrigMode, double(c.mode)}});
        SCOPED_TRACE(rig.text(kTrigMode));
        rig.engine.parts[0].rememberedNote = 50;
        const auto a = rig.newVoice(), b = rig.newVoice();
        a->Event(midiNote(40));
        EXPECT_NEAR(40 + 60 * rig.run({a.get()}, 1, 1), c.lone, 1e-3);
        rig.run({a.get()}, 20);
        b->Event(midiNote(72));
        EXPECT_NEAR(72 + 60 * rig.run({a.get(), b.get()}, 1, 1), c.overlapping, 0.01);
        rig.run({a.get(), b.get()}, 20);
        EXPECT_NEAR(b->ParamValue(kNoteOut), 72, std::abs(72 - c.overlapping) / 4410 + 1e-4) << "within one step";
        a->Event(midiNote(40, kEvent_NoteOff));
        b->Event(midiNote(72, kEvent_NoteOff));
        rig.run({a.get(), b.get()}, 2000);
        b->Event(midiNote(64));
        EXPECT_NEAR(64 + 60 * rig.run({b.get()}, 1, 1), c.later, 0.01);
    }
}

// The notes of a chord that a part's first note begins glide from that note's pitch, as no other has sounded.
TEST(Portamento, AChordThatBeginsAPartGlidesFromItsFirstNote) {
    ModRig rig(kVornType_Portamento, {{kTrigMode, kLegato}});
    const auto a = rig.newVoice(), b = rig.newVoice();
    a->Event(midiNote(40));
    b->Event(midiNote(72));
    EXPECT_NEAR(72 + 60 * rig.run({a.get(), b.get()}, 1, 1), 40, 0.01);
}

TEST(Portamento, TimeFollowsDistanceDirectionAndClock) {
    const auto seconds = [](std::initializer_list<Setting> settings) {
        ModRig rig(kVornType_Portamento, settings);
        rig.set(kTrigMode, kReset);
        rig.subBlock = 16;
        rig.noteOn(84);  // up from 60
        return countOn(rig.watch(kGateOutBegin, 3000)) * 16 / 44100;
    };
    EXPECT_NEAR(seconds({}), 0.1, 1e-3);
    EXPECT_NEAR(seconds({{kTimeMode, 1}}), 0.2, 1e-3);
    EXPECT_NEAR(seconds({{kUpTimeScale, 0.5}, {kDownTimeScale, 2}}), 0.05, 1e-3);
    EXPECT_NEAR(seconds({{kClock, 1}}), 0.5, 1e-3);
}

TEST(Portamento, NoNoteStaysOnTheList) {
    for (const FourCC next : {kEvent_KeyOn, kEvent_KeyUpdate, kEvent_NoteUpdate}) {
        ModRig rig(kVornType_Portamento, {{kTrigMode, kLegatoFirst}, {kTime, 0}}, 44100, kVornSlot_KitMods);
        for (int i = 0; i < 300; ++i) {
            const int note = 30 + i / 2 % 50;  // each twice
            rig.send(midiNote(note, next));
            rig.watch(kNoteOut, 2);
            if (i % 7 == 6) rig.send(midiNote(note, kEvent_KeyOff));
        }
        rig.send(midiNote(100, next));
        rig.shred(1);
        EXPECT_NEAR(rig.get(kNoteOut), 79, 0.05) << fourCCText(next);
    }
}

TEST(Portamento, StealingAReleasedVoiceLeavesItsOldNoteToTheVoiceThatHoldsIt) {
    ModRig rig(kVornType_Portamento, {{kTrigMode, kLegatoX}});
    const auto a = rig.newVoice(), b = rig.newVoice();
    a->Event(midiNote(60));
    a->Event(midiNote(60, kEvent_NoteOff));
    b->Event(midiNote(60));
    rig.run({a.get(), b.get()});
    a->Event(midiNote(60, kEvent_NoteKill));
    a->Event(midiNote(72));
    EXPECT_FLOAT_EQ(rig.run({a.get()}, 1, 1), -0.2f);
}

}  // namespace
