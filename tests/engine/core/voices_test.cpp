// Notes on their way to voices.
#include <gmock/gmock.h>

#include <random>

#include "engine/support/engine_rig.h"
#include "params/filters.h"
#include "params/modulators.h"
#include "params/system.h"

using namespace patchblock;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

namespace {

constexpr VornBlockAddress kPatch{kVornSlot_Patch}, kSystem{kVornSlot_System}, kAmpEnvelope{kVornSlot_Amp, 1};

struct Voices : testing::Test {
    Voices() { engine.set(kAmpEnvelope, envadsr::kReleaseTime, 0.2); }

    // A positive number presses that key and a negative one lets it go. Answers the notes of the voices.
    std::vector<int> play(std::initializer_list<int> keys) {
        for (const int key : keys) {
            key > 0 ? engine.noteOn(key) : engine.noteOff(-key);
            engine.render(256);
        }
        VornNoteList list;
        engine.getProp(kSystem, kVornPropID_VoiceNotes, 0, &list);
        std::vector<int> notes;
        for (int i = 0; i < list.count; ++i) notes.push_back(list.entries[i].note);
        return notes;
    }

    EngineRig engine;
};

TEST_F(Voices, EachStealOrderTakesItsOwnVictim) {
    const struct {
        StealOrder order;
        std::vector<int> left;
    } cases[]{{kStealByStage, {60, 64, 65}}, {kStealOldest, {62, 64, 65}}, {kStealNewest, {60, 62, 65}}};
    engine.set(kPatch, kVoices, 3);
    for (const auto& [order, left] : cases) {
        engine.post(kivMakeNoteKillEvent());
        engine.set(kPatch, kStealOrder, double(order));
        EXPECT_THAT(play({60, 62, 64, -62, 65}), UnorderedElementsAreArray(left)) << order;
    }
}

// What only the voices know is read from the newest, also once the voice that came before it has ended.
TEST_F(Voices, ShowTheNewestVoicesValues) {
    engine.set(kAmpEnvelope, envadsr::kSustainLevel, 0.5);
    play({60});
    engine.render(48000 / 4);
    const float sustained = engine.get(kAmpEnvelope, modcommon::kOutput);
    EXPECT_GT(sustained, 0.1f);
    play({64, -60});
    engine.render(48000);
    EXPECT_THAT(play({}), ElementsAre(64));
    EXPECT_FLOAT_EQ(engine.get(kAmpEnvelope, modcommon::kOutput), sustained);
    play({-64});
    engine.render(48000);
    EXPECT_EQ(engine.get(kAmpEnvelope, modcommon::kOutput), 0);
}

TEST_F(Voices, TheLowerOfTheTwoLimitsCounts) {
    EXPECT_EQ(play({60, 61, 62, 63, 64}).size(), 5);
    engine.set(kSystem, sysblock::kVoiceLimit, 2);
    EXPECT_THAT(play({65}), UnorderedElementsAreArray({64, 65}));
    EXPECT_EQ(engine.text(kSystem, sysblock::kVoices), "2");
}

TEST_F(Voices, StealingByReleaseFadesTheOldNoteWithinFiveMilliseconds) {
    // The difference between the two modes is the old note's fade.
    const auto steal = [](StealMode mode) {
        EngineRig rig;
        rig.set(kPatch, kVoices, 1);
        rig.set(kPatch, kStealMode, double(mode));
        rig.noteOn(72);
        rig.render(4800);
        rig.noteOn(48);
        return rig.render(2400).left;
    };
    Signal fade = steal(kStealRelease);
    std::ranges::transform(fade, steal(kStealDirect), fade.begin(), std::minus());
    const std::span<const float> difference(fade);
    EXPECT_GT(rms(difference.first(92)), 2 * rms(difference.subspan(148, 92)));
    EXPECT_LT(peak(difference.subspan(260)), 0.02 * peak(difference));
}

// A key struck again while its last note is released hurries that release, as the amp's overlap asks; a note of
// another key leaves it alone.
TEST_F(Voices, AKeyStruckAgainHurriesItsReleasingNoteAndNoOther) {
    const struct {
        int again;
        double reduce;
        int voices;
    } cases[] = {{60, 10, 1}, {61, 10, 2}, {60, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.again << ", overlap reduce " << c.reduce);
        engine.post(kivMakeNoteKillEvent());
        engine.set({kVornSlot_Amp}, ampblock::kOverlapReduce, c.reduce);
        play({64, 60, -60, c.again});
        engine.render(2048);
        EXPECT_EQ(engine.voices(), c.voices + 1);  // with the key that stays down
    }
}

TEST_F(Voices, MonoPlaysTheLastKeyThatIsDown) {
    engine.set(kPatch, kVoiceMode, double(kMono));
    EXPECT_THAT(play({60, 64, 67}), ElementsAre(67));
    EXPECT_THAT(play({-64}), ElementsAre(67));
    EXPECT_THAT(play({-67}), ElementsAre(60));
    const Signal held = engine.render(24000).left;
    EXPECT_GT(amplitudeAt(held, 261.63, 48000), 30 * amplitudeAt(held, 392, 48000));
    play({-60});
    engine.render(24000);
    EXPECT_EQ(engine.voices(), 0);
}

// The largest second difference: how sharply a signal bends, which is what a click is made of.
double bend(std::span<const float> signal) {
    double largest = 0;
    for (size_t i = 2; i < signal.size(); ++i)
        largest = std::max(largest, std::abs(double(signal[i]) - 2 * signal[i - 1] + signal[i - 2]));
    return largest;
}

// A sine through a ladder, with a slow attack and a long release. The kit's DC blocker would keep a trace of one note
// in the next.
void setUpSine(EngineRig& rig, VoiceMode mode, double cutoff, double resonance) {
    rig.set({kVornSlot_KitMixer}, kitmixer::kDcBlocker, 0);
    rig.set(kPatch, kVoiceMode, double(mode));
    rig.setType(kVornSlot_Osc1, kVornType_OscShape);
    rig.setType(kVornSlot_Filter1, kVornType_Ladder);
    rig.set({kVornSlot_Filter1}, xladder::kCutoffF, cutoff);
    rig.set({kVornSlot_Filter1}, xladder::kResonance, resonance);
    rig.set(kAmpEnvelope, envadsr::kAttackTime, 0.2);
    rig.set(kAmpEnvelope, envadsr::kAttackShape, 0);  // linear
    rig.set(kAmpEnvelope, envadsr::kReleaseTime, 1);
}

// Each filter forgets the last note, the combs' lines among them.
TEST_F(Voices, AVoiceThatHasEndedStartsItsNextNoteAsAFreshOneWould) {
    struct Filter {
        FourCC type;
        int feedback;
    };
    for (const auto [type, feedback] : {Filter{kVornType_Ladder, -1}, Filter{kVornType_Comb, combblock::kFeedback},
                                        Filter{kVornType_CombLpf, comblpf::kFeedback}})
        for (const VoiceMode mode : {kPoly, kMono}) {
            const auto struck = [&](bool before) {
                EngineRig rig;
                setUpSine(rig, mode, 900, 0.9);
                if (type != kVornType_Ladder) {
                    rig.setType(kVornSlot_Filter1, type);
                    rig.set({kVornSlot_Filter1}, feedback, 0.9);
                }
                if (before) {
                    rig.noteOn(60);
                    rig.render(9600);
                    rig.noteOff(60);
                    rig.render(96000);
                    EXPECT_EQ(rig.voices(), 0);
                }
                rig.noteOn(67);
                return rig.render(4800).left;
            };
            const Signal again = struck(true), fresh = struck(false);
            ASSERT_GT(peak(fresh), 0.05);
            Signal difference(fresh.size());
            std::ranges::transform(again, fresh, difference.begin(), std::minus());
            EXPECT_LT(peak(difference), 1e-6 * peak(fresh)) << fourCCText(type) << ", mode " << mode;
        }
}

// In mono, the release that still sounds fades out within 5 ms, without a corner, and the new note starts as if from
// silence. It comes in along the other half of the fade: the two never sum to more than the louder.
TEST_F(Voices, AMonoNoteStruckIntoAReleaseStartsNoHarderThanOneFromSilence) {
    constexpr size_t kChange = 19200, kFade = 240 + 256;  // the fade, and the sub-block that it may begin in
    const auto strike = [](bool again) {
        EngineRig rig;
        setUpSine(rig, kMono, 12000, 0);
        Signal out;
        const auto record = [&](size_t frames) { std::ranges::copy(rig.render(frames).left, std::back_inserter(out)); };
        rig.noteOn(60);
        record(kChange / 2);
        rig.noteOff(60);
        record(kChange / 2);
        if (again) rig.noteOn(67);
        record(4800);
        return out;
    };
    const Signal into = strike(true), without = strike(false);
    const Signal fresh = [] {
        EngineRig rig;
        setUpSine(rig, kMono, 12000, 0);
        rig.noteOn(67);
        return rig.render(4800).left;
    }();
    const auto from = [](const Signal& signal, size_t start) { return std::span(signal).subspan(start); };
    const auto fading = [&](const Signal& signal, size_t start) { return from(signal, start).first(kFade + 2); };

    ASSERT_GT(peak(from(without, kChange)), 0.2 * peak(without)) << "the release has ended";
    EXPECT_LT(bend(fading(into, kChange - 2)), bend(fading(without, kChange - 2)) + bend(fading(fresh, 0)));
    constexpr size_t kFadeLength = 240;
    for (size_t k = 0; k < kFadeLength; ++k) {
        const double out = 0.5 + 0.5 * std::cos(std::numbers::pi * double(k) / kFadeLength);
        ASSERT_NEAR(into[kChange + k], out * without[kChange + k] + (1 - out) * fresh[k], 1e-6) << k;
    }
    Signal rest(fresh.size() - kFade);
    std::ranges::transform(from(into, kChange + kFade), from(fresh, kFade), rest.begin(), std::minus());
    EXPECT_LT(peak(rest), 1e-6);
}

// Struck again while the last note still comes in, the part goes on from where that note stood: never above one note.
TEST_F(Voices, AMonoPartStruckFastNeverSoundsLouderThanOneNote) {
    EngineRig rig;
    setUpSine(rig, kMono, 12000, 0);
    rig.set(kAmpEnvelope, envadsr::kAttackTime, 0);
    rig.bufferSize = 48;
    float loudest = 0;  // of one note alone
    for (const int note : {60, 67, 72}) {
        EngineRig alone;
        setUpSine(alone, kMono, 12000, 0);
        alone.set(kAmpEnvelope, envadsr::kAttackTime, 0);
        alone.noteOn(note);
        loudest = std::max(loudest, peak(alone.render(9600).left));
    }
    Signal out;
    const auto record = [&](size_t frames) { std::ranges::copy(rig.render(frames).left, std::back_inserter(out)); };
    int held = 60;
    rig.noteOn(held);
    record(4800);
    for (const int note : {67, 72, 60, 72}) {
        rig.noteOff(std::exchange(held, note));
        rig.noteOn(note);
        record(48);
    }
    record(4800);
    EXPECT_LT(peak(out), 1.001 * loudest);
}

TEST_F(Voices, ThePedalHoldsAndANoteOffEndsOnlyItsOwnSource) {
    engine.midi(kMidi_Controller, kMidiCC_Sustain, 127);
    engine.post(kivMakeNoteEvent(kEvent_NoteOn, 60, 100, kSource_Keyboard));
    play({60, -60});
    engine.render(24000);
    EXPECT_EQ(engine.voices(), 2);
    engine.midi(kMidi_Controller, kMidiCC_Sustain, 0);
    engine.render(24000);
    EXPECT_EQ(engine.voices(), 1);
}

TEST_F(Voices, NumbersOutOfRangeAreDropped) {
    for (const int number : {128, 255, -1, 1 << 30}) {
        engine.post(kivMakeNoteEvent(kEvent_NoteOn, number, 100));
        engine.midi(kMidi_PolyPressure, number, 100);
        engine.midi(kMidi_Controller, number, 100);
    }
    EXPECT_EQ(engine.post({.code = kEvent_NoteOn, .channel = 1}), KIV_ERR_INVALID_PARAM);
    EXPECT_LT(peak(engine.render(256).left), 1e-9);

    for (const int source : {kSource_Midi, kSource_Keyboard})
        for (int note = 0; note < 128; ++note) engine.post(kivMakeNoteEvent(kEvent_NoteOn, note, 100, source));
    engine.render(1);
    VornNoteList held;
    engine.getProp(kSystem, kVornPropID_HeldNotes, 0, &held);
    EXPECT_EQ(held.count, VornNoteList::kCapacity);
}

TEST_F(Voices, NoOrderOfEventsLeavesOneHanging) {
    const auto kit = engine.save();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::minstd_rand random(seed);
        const auto pick = [&](int count) { return int(random() % uint32_t(count)); };
        for (int step = 0; step < 200; ++step) {
            switch (pick(12)) {
                case 0: engine.midi(kMidi_Controller, kMidiCC_Sustain, pick(128)); break;
                case 1: engine.set(kPatch, kVoiceMode + pick(3), pick(2)); break;
                case 2: engine.set(kSystem, sysblock::kVoiceLimit, 1 + pick(6)); break;
                case 3: pick(8) ? engine.setType(kVornSlot_Osc2, kVornType_OscShape) : engine.load(kit); break;
                case 4:
                    engine.load(engine.save(kVornPropID_BlockBuffer, {kVornSlot_Amp}), kVornPropID_BlockBuffer,
                                {kVornSlot_Amp});
                    break;
                case 5: engine.render(size_t(pick(600))); break;
                case 6: engine.setType(kVornSlot_Generator, pick(2) ? kVornType_Arpeggiator : kVornType_GenNone); break;
                default: pick(2) ? engine.noteOn(60 + pick(6)) : engine.noteOff(60 + pick(6));
            }
        }
        for (int note = 60; note < 66; ++note) engine.noteOff(note);
        engine.midi(kMidi_Controller, kMidiCC_Sustain, 0);
        engine.render(48000);
        ASSERT_EQ(engine.voices(), 0) << seed;
    }
}

// Four voices render side by side, and a ladder then takes another path.
TEST_F(Voices, AChordIsTheSumOfItsNotes) {
    for (const int poles : {2, 4, 7}) {
        const auto sound = [&](std::initializer_list<int> notes) {
            EngineRig rig;
            rig.setType(kVornSlot_Filter1, kVornType_Ladder);
            for (const auto& [index, value] : {std::pair<int, double>{xladder::kPoles, poles},
                                               {xladder::kKeyTrack, 100},
                                               {xladder::kCutoffF, 900},
                                               {xladder::kResonance, 0.9},
                                               {audioblock::kInBoost, 1.3},
                                               {audioblock::kOutLevel, 0.4}})
                rig.set({kVornSlot_Filter1}, index, value);
            for (const int note : notes) rig.noteOn(note);
            return rig.render(1000).left;
        };
        Signal rest = sound({40, 52, 59, 67, 76});
        const float level = peak(rest);
        for (const int note : {40, 52, 59, 67, 76})
            std::ranges::transform(rest, sound({note}), rest.begin(), std::minus());
        EXPECT_LT(peak(rest), 1e-4 * level) << poles;
    }
}

// Voices render four at a time in lanes of ports that are never cleared, so a port that a voice reads and no block of
// its own writes (an empty or bypassed oscillator, the right side of a mono one, a filter input with no source) must
// read silence, and not what a voice of another patch left in that lane.
TEST_F(Voices, NoVoiceHearsWhatAnotherLeftInItsPorts) {
    constexpr int kNotes[] = {40, 47, 52, 59, 64};
    const auto sound = [&](bool first, bool second) {
        EngineRig rig(48000, {.partCount = 2, .maxVoices = 16});
        const auto set = [&](int part, FourCC slot, int index, double value) {
            ASSERT_EQ(VornSyn_ParamSet(rig.id, part, slot, 0, index, float(value)), KIV_OK);
        };
        const auto setType = [&](int part, FourCC slot, FourCC type) {
            ASSERT_EQ(VornSyn_PropSet(rig.id, part, slot, 0, kVornPropID_ObjID, int32_t(type)), KIV_OK);
        };
        // The first part writes every port of its lanes.
        setType(0, kVornSlot_Osc2, kVornType_OscShape);
        setType(0, kVornSlot_Osc3, kVornType_OscShape);
        for (int source : {oscmixer::kOsc1, oscmixer::kOsc2, oscmixer::kOsc3L, oscmixer::kOsc3R})
            for (int dest = 0; dest < oscmixer::kDestCount; ++dest)
                set(0, kVornSlot_OscMixer, oscmixer::level(source, dest), 0.5);
        // The second hears ports that nothing of its own writes: an empty second oscillator, a bypassed first, the
        // right side of a third that has only its left, and the second and third filters' inputs.
        setType(1, kVornSlot_Osc3, kVornType_OscSplit);
        const FourCC child = kVornType_OscShape;
        EXPECT_EQ(VornSyn_PropSet(rig.id, 1, kVornSlot_Osc3, 0, kVornPropID_GroupAdd, -1, &child), KIV_OK);
        set(1, kVornSlot_Osc3, audioblock::kIoMode, 1);  // -> A
        EXPECT_EQ(VornSyn_PropSet(rig.id, 1, kVornSlot_Osc1, 0, kVornPropID_Bypass, 1), KIV_OK);
        for (int source : {oscmixer::kOsc1, oscmixer::kOsc2, oscmixer::kOsc3R})
            set(1, kVornSlot_OscMixer, oscmixer::level(source, oscmixer::kFilter1), 1);
        for (int input : {ampblock::kOsc1, ampblock::kOsc2, ampblock::kOsc3, ampblock::kFilter2, ampblock::kFilter3})
            set(1, kVornSlot_Amp, ampblock::groupParam(0, ampblock::kInLevel + input), 1);
        std::vector<kivMediaEvent> notes;
        for (const auto& [part, plays] : {std::pair{0, first}, {1, second}}) {
            for (const int note : kNotes) {
                if (!plays) continue;
                notes.push_back(kivMakeNoteEvent(kEvent_NoteOn, note, 100));
                notes.back().channel = part;
            }
        }
        return rig.render(2048, notes).left;
    };
    const Signal both = sound(true, true), second = sound(false, true);
    Signal rest = both;
    std::ranges::transform(rest, sound(true, false), rest.begin(), std::minus());
    EXPECT_GT(peak(second), 0.01);
    std::ranges::transform(rest, second, rest.begin(), std::minus());
    EXPECT_LT(peak(rest), 1e-4 * peak(both));
}

// A voice walks only the slots that hold a block, so a block put into an empty slot while a note sounds, or taken out
// again, is heard from the next render on.
TEST_F(Voices, ABlockPutIntoAVoiceSlotWhileANoteSoundsIsHeard) {
    const auto level = [&] { return peak(engine.render(1024).left); };
    engine.noteOn(60);
    engine.render(1024);
    const float open = level();
    ASSERT_GT(open, 0.01);

    ASSERT_EQ(engine.setType(kVornSlot_Filter2, kVornType_Gain), KIV_OK);  // on a filter that nothing hears
    ASSERT_EQ(engine.setType(kVornSlot_Filter1, kVornType_Gain), KIV_OK);
    ASSERT_EQ(engine.set({kVornSlot_Filter1}, audioblock::kOutLevel, 0), KIV_OK);
    engine.render(256);
    EXPECT_LT(level(), 0.02 * open);

    ASSERT_EQ(engine.setType(kVornSlot_Filter1, kVornType_Null), KIV_OK);
    EXPECT_GT(level(), 0.5 * open);
}

// Which oscillator ports a voice's blocks write is known from one render to the next: an oscillator bypassed under a
// sounding note must be silent from the next render on, and not repeat what it last wrote.
TEST_F(Voices, AnOscillatorBypassedUnderANoteFallsSilentAtOnce) {
    const auto level = [&] { return peak(engine.render(1024).left); };
    const auto bypass = [&](int on) { ASSERT_EQ(engine.setProp({kVornSlot_Osc1}, kVornPropID_Bypass, on), KIV_OK); };
    engine.noteOn(60);
    engine.render(1024);
    const float open = level();
    ASSERT_GT(open, 0.01);
    bypass(1);
    engine.render(256);
    EXPECT_LT(level(), 0.01 * open);
    bypass(0);
    EXPECT_GT(level(), 0.5 * open);
}

TEST_F(Voices, AnEventActsBeforeTheSubBlockThatHoldsIt) {
    engine.set(kSystem, sysblock::kProcBufSet, 2);  // 32 samples
    kivMediaEvent late = kivMakeNoteEvent(kEvent_NoteOn, 60, 100), early = kivMakeNoteEvent(kEvent_NoteOn, 72, 100);
    late.sampleOffset = 200;
    early.sampleOffset = 96;
    const Signal out = engine.render(256, {late, early}).left;
    EXPECT_LT(peak(std::span(out).first(96)), 1e-9);
    EXPECT_GT(peak(std::span(out).subspan(96, 32)), 1e-6);
    EXPECT_EQ(engine.voices(), 2);
}

TEST(DeviceRates, OutsideTheEnginesRangeKeepThePitchAndAddNoAliases) {
    for (const auto& [device, expected] :
         {std::pair{8000.0f, 64000.0f}, {22050, 44100}, {384000, 192000}, {768000, 192000}}) {
        EngineRig engine(device);
        engine.bufferSize = 333;
        EXPECT_EQ(engine.get(kSystem, sysblock::kSampleRate), expected);
        engine.noteOn(81);
        engine.render(size_t(device / 2));
        const Signal out = engine.render(size_t(device / 2)).left;
        const double level = amplitudeAt(out, 880, device);
        EXPECT_GT(level, 0.01) << device;
        // The first harmonic in the stop band, folded down; or the image of the note.
        const double unwanted = device < expected ? device - 880 * std::ceil(0.55 * device / 880) : expected - 880;
        EXPECT_LT(decibels(amplitudeAt(out, unwanted, device) / level), -80) << device;
    }
}

}  // namespace

TEST_F(Voices, ANoteThatEndsInTheSubBlockItStartsIsHeardAndEnds) {
    const auto at = [](kivMediaEvent event, int offset) {
        event.sampleOffset = offset;
        return event;
    };
    const kivMediaEvent on = kivMakeNoteEvent(kEvent_NoteOn, 60, 100), off = kivMakeNoteEvent(kEvent_NoteOff, 60, 0);

    const Signal once = engine.render(4096, {at(on, 10), at(off, 20)}).left;
    EXPECT_GT(peak(once), 1e-3);
    engine.render(48000);
    EXPECT_EQ(engine.voices(), 0) << "the short note hangs";

    // Struck again within the same sub-block: the second stroke is the one that stays down.
    engine.render(256, {at(on, 10), at(off, 20), at(on, 25)});
    engine.render(48000);
    EXPECT_THAT(play({}), ElementsAre(60));
}
