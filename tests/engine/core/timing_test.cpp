// Every event acts at its own sample, wherever it falls in a sub-block.
#include <gtest/gtest.h>

#include <functional>

#include "engine/support/engine_rig.h"
#include "engine/support/routing.h"
#include "osc/pen.h"
#include "params/filters.h"
#include "params/generators.h"
#include "params/mixers.h"
#include "params/modulators.h"
#include "params/system.h"

namespace {

constexpr VornBlockAddress kSystem{kVornSlot_System}, kAmpEnvelope{kVornSlot_Amp, 1};
constexpr int kBuffer = 1024;
constexpr int kOffsets[]{0, 5, 77, 130, 255, 256, 300, 511, 700, 1000};
constexpr size_t kTolerance = 4;

kivMediaEvent at(kivMediaEvent event, int offset) {
    event.sampleOffset = offset;
    return event;
}

const kivMediaEvent kOn = kivMakeNoteEvent(kEvent_NoteOn, 60, 100), kOff = kivMakeNoteEvent(kEvent_NoteOff, 60, 0);

// The first sample at which the two differ, or the length. Each take starts its waves at cycles of their own drawing,
// whose roundings may leave samples a unit or two in the last place apart (1.2e-7 near 1) long before any event.
size_t firstDifference(const Signal& a, const Signal& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6f) return i;
    return std::min(a.size(), b.size());
}

size_t onset(const Signal& signal) { return firstDifference(signal, Signal(signal.size())); }

struct Timing : testing::Test {
    explicit Timing(float rate = 48000) : engine(rate) {
        engine.bufferSize = kBuffer;
        engine.set(kAmpEnvelope, envadsr::kAttackTime, 0);
        engine.set(kAmpEnvelope, envadsr::kReleaseTime, 0.01);
    }

    // A fresh start for each take, so that each begins alike.
    Signal take(std::vector<kivMediaEvent> events, size_t frames = 2 * kBuffer) {
        engine.midi(kMidi_PitchBend, 0, 64);
        engine.post(kivMakeNoteKillEvent());
        engine.render(48000);
        return engine.render(frames, std::move(events)).left;
    }

    EngineRig engine;
};

TEST_F(Timing, ANoteStartsAndEndsAtItsSampleInEverySubBlockSize) {
    for (int sizeCode = 0; sizeCode <= 5; ++sizeCode) {
        engine.set(kSystem, sysblock::kProcBufSet, sizeCode);
        for (const int offset : kOffsets) {
            const size_t start = onset(take({at(kOn, offset)}));
            EXPECT_GE(start, size_t(offset)) << "sub-blocks of " << (8 << sizeCode) << ", note-on at " << offset;
            EXPECT_LE(start, offset + kTolerance) << "sub-blocks of " << (8 << sizeCode) << ", note-on at " << offset;

            const Signal held = take({at(kOn, 0)});
            const size_t release = firstDifference(held, take({at(kOn, 0), at(kOff, offset + 1)}));
            EXPECT_GE(release, size_t(offset + 1)) << "sub-blocks of " << (8 << sizeCode) << ", note-off at " << offset;
            EXPECT_LE(release, offset + 1 + kTolerance)
                << "sub-blocks of " << (8 << sizeCode) << ", note-off at " << offset + 1;
        }
    }
}

TEST_F(Timing, NotesStruckAcrossABufferEachSoundFromTheirSample) {
    std::vector<kivMediaEvent> chord;
    for (int i = 0; i < 8; ++i) chord.push_back(at(kivMakeNoteEvent(kEvent_NoteOn, 48 + 5 * i, 100), 37 * i + 3));
    const Signal together = take(chord);
    for (size_t i = 0; i < chord.size(); ++i) {
        const auto alone = take({chord[i]});
        // Until the next note begins, the buffer is the sum of those struck so far.
        Signal sum(together.size());
        for (size_t j = 0; j <= i; ++j) {
            const Signal one = take({chord[j]});
            std::ranges::transform(sum, one, sum.begin(), std::plus());
        }
        const size_t until = i + 1 < chord.size() ? size_t(chord[i + 1].sampleOffset) : together.size();
        for (size_t n = 0; n < until; ++n) ASSERT_NEAR(together[n], sum[n], 1e-4) << "note " << i << ", sample " << n;
        EXPECT_GE(onset(alone), size_t(chord[i].sampleOffset));
        EXPECT_LE(onset(alone), chord[i].sampleOffset + kTolerance);
    }
}

TEST_F(Timing, ANoteStartsOnTimeWhereAnotherEventEndsTheSubBlock) {
    const kivMediaEvent other = kivMakeNoteEvent(kEvent_NoteOn, 72, 100);
    const kivMediaEvent otherOff = kivMakeNoteEvent(kEvent_NoteOff, 72, 0);
    const Signal alone = take({at(other, 0), at(otherOff, 100)});
    const Signal both = take({at(other, 0), at(kOn, 100), at(otherOff, 100)});
    const size_t start = firstDifference(alone, both);
    EXPECT_GE(start, 100u);
    EXPECT_LE(start, 100 + kTolerance);
}

// Every controller, the pedal among them, takes the road of the bend: it ends the sub-block before it. The new pitch
// glides from there, as the oscillator draws: its first VornPen::kLead samples of a render were drawn by the render
// before, so a glide, which has no corner, first moves the sound one sample after that lead.
TEST_F(Timing, PitchBendActsAtItsSample) {
    const auto bend = [](int offset) {
        kivMediaEvent event = kivMakeMidiEvent(kMidi_PitchBend, 0, 127);
        kivMediaEventConvert(event);
        return at(event, offset);
    };
    const Signal plain = take({at(kOn, 0)});
    for (const int offset : {77, 300, 700}) {
        const size_t bent = firstDifference(plain, take({at(kOn, 0), bend(offset)}));
        EXPECT_GE(bent, size_t(offset));
        EXPECT_LE(bent, offset + VornPen::kLead + 1);
    }
}

// A stream of controllers, one at every frame, ends no sub-block of its own; the pedal amid it still acts at its
// sample, releasing the note that it held there and not a grain of the stream later.
TEST_F(Timing, ThePedalAmidAStreamOfControllersActsAtItsSample) {
    const auto pedal = [](int value, int offset) {
        return at(kivMakeMidiEvent(kMidi_Controller, kMidiCC_Sustain, value), offset);
    };
    std::vector<kivMediaEvent> held{at(kOn, 0), pedal(127, 0), at(kOff, 100)};
    for (int frame = 0; frame < kBuffer; ++frame)
        held.push_back(at(kivMakeMidiEvent(kMidi_Controller, kMidiCC_Volume, 100 + frame % 2), frame));
    const Signal sustained = take(held);
    for (const int offset : {130, 300, 701, 1000}) {
        std::vector<kivMediaEvent> released = held;
        released.insert(released.begin() + 3 + offset + 1, pedal(0, offset));
        const size_t release = firstDifference(sustained, take(released));
        EXPECT_GE(release, size_t(offset)) << "pedal up at " << offset;
        EXPECT_LE(release, offset + kTolerance) << "pedal up at " << offset;
    }
}

// However the note falls against the sub-blocks, it sounds as one struck at a sub-block's start does.
TEST_F(Timing, ANoteThatEndsWhereItStartsIsHeardWhereverItFalls) {
    engine.set(kAmpEnvelope, envadsr::kAttackTime, 0.005);
    for (int sizeCode = 0; sizeCode <= 5; ++sizeCode) {
        engine.set(kSystem, sysblock::kProcBufSet, sizeCode);
        const auto struck = [&](int offset) {
            engine.post(kivMakeNoteKillEvent());
            engine.render(kBuffer);
            return peak(engine.render(3 * kBuffer, {at(kOn, offset), at(kOff, offset)}).left);
        };
        const float first = struck(0);
        ASSERT_GT(first, 1e-3) << "sub-blocks of " << (8 << sizeCode);
        for (int offset = 1; offset < kBuffer; ++offset)
            ASSERT_NEAR(decibels(struck(offset)), decibels(first), 3)
                << "sub-blocks of " << (8 << sizeCode) << ", at " << offset;
    }

    // The key struck again before the held note-off is due: that note-off ends the first note, not the second.
    const Signal again = take({at(kOn, 100), at(kOff, 100), at(kOn, 110), at(kOff, 600)});
    EXPECT_GT(peak(std::span(again).subspan(500, 100)), 0.1);
    EXPECT_EQ(engine.voices(), 0);
}

// A key reaches the blocks of the kit at its own sample, while its voice begins part-way into a sub-block: here the
// kit's input through a one-pole filter, heard without the voice, whose cutoff follows the key, or a route from the
// keys that the part holds (the controller state's "bool Notes On"). Each take is fresh, since a filter keeps the last
// key.
TEST(KitTiming, TheKitHearsAKeyAtItsSample) {
    static constexpr VornBlockAddress kInputFilter{kVornSlot_KitInputEffect};
    const std::pair<const char*, std::function<void(EngineRig&)>> listeners[]{
        {"a key-tracked filter",
         [](EngineRig& engine) {
             engine.set(kInputFilter, onepole::kCutoffF, 200);
             engine.set(kInputFilter, onepole::kKeyTrack, 100);
         }},
        {"a route from the held keys",
         [](EngineRig& engine) {
             engine.set(kInputFilter, onepole::kCutoffS, 0.3);
             const auto state = engine.add({kVornSlot_KitMods}, kVornType_CtlState);
             EXPECT_TRUE(route(engine, state, ctlstate::kAnyNoteOn, kInputFilter, onepole::kCutoffS, 1).slot);
         }},
    };
    const Signal input = sine(2 * kBuffer, 3000, 48000, 0.5f);
    for (const auto& [name, listen] : listeners) {
        const auto played = [&](std::vector<kivMediaEvent> events) {
            EngineRig engine;
            engine.bufferSize = kBuffer;
            engine.setType(kVornSlot_Osc1, kVornType_Null);
            EXPECT_GE(engine.setType(kInputFilter.slot, kVornType_OnePole), 0);
            listen(engine);
            engine.set({kVornSlot_KitInputMixer}, kitinputmixer::level(kitinputmixer::kInput), 1);
            engine.set({kVornSlot_KitInputMixer}, kitinputmixer::sendLevel(kitinputmixer::kInput, kitbus::kMix), 1);
            engine.render(2 * kBuffer, {}, input);
            return engine.render(2 * kBuffer, std::move(events), input).left;
        };
        const Signal alone = played({});
        ASSERT_GT(peak(alone), 1e-3) << name;
        for (const int offset : kOffsets) {
            const kivMediaEvent high = at(kivMakeNoteEvent(kEvent_NoteOn, 96, 100), offset);
            EXPECT_EQ(firstDifference(alone, played({high})), size_t(offset)) << name << ", key at " << offset;
        }
    }
}

struct OtherDevice : Timing, testing::WithParamInterface<float> {
    OtherDevice() : Timing(GetParam()) {}
};

// A faster device hears the oscillators' own lead-in in more of its samples.
TEST_P(OtherDevice, ConvertsTheRateAndKeepsTheTime) {
    const double deviceSamplesPerEngineSample = GetParam() / engine.get(kSystem, sysblock::kSampleRate);
    const auto tolerance = size_t(kTolerance * std::max(1.0, deviceSamplesPerEngineSample)) + 2;
    for (const int offset : kOffsets) {
        const size_t start = onset(take({at(kOn, offset)}));
        EXPECT_GE(start, size_t(offset)) << GetParam() << " Hz, note-on at " << offset;
        EXPECT_LE(start, offset + tolerance) << GetParam() << " Hz, note-on at " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, OtherDevice, testing::Values(8000.0f, 22050.0f, 384000.0f));

// A stream of bend, one at every frame, ends no sub-block of its own; a note struck amid it still sounds from its
// sample.
TEST_F(Timing, ANoteAmidAStreamOfBendStartsAtItsSample) {
    std::vector<kivMediaEvent> events;
    for (int frame = 0; frame < int(kBuffer); ++frame) {
        kivMediaEvent bend = kivMakeMidiEvent(kMidi_PitchBend, 0, 64 + frame % 2);
        kivMediaEventConvert(bend);
        events.push_back(at(bend, frame));
    }
    for (const int offset : {1, 77, 130, 700}) {
        std::vector<kivMediaEvent> withNote = events;
        withNote.insert(withNote.begin() + offset + 1, at(kOn, offset));
        const size_t start = onset(take(withNote));
        EXPECT_GE(start, size_t(offset));
        EXPECT_LE(start, offset + kTolerance);
    }
}

// Of a stream of gradual values, one a frame, each value that the stream sets stands at its last, whatever else the
// stream interleaves with it: a note struck after the stream sounds as one struck after those last values alone. Two
// parts, and a voice's LFO on the cutoff scaled by the mod wheel, so that the wheel, the bend and each part are heard.
TEST(GradualStreams, LeaveEachValueAtItsLast) {
    constexpr int kStream = 300, kNote = 600;  // the stream spans a sub-block's end
    const auto midi = [](int part, int status, int data1, int data2, int offset) {
        kivMediaEvent event = kivMakeMidiEvent(status, data1, data2);
        event.channel = part;
        return at(event, offset);
    };
    const auto bend = [&](int part, int value, int offset) { return midi(part, kMidi_PitchBend, 0, value, offset); };
    const auto controller = [&](int number, int value, int offset) {
        return midi(0, kMidi_Controller, number, value, offset);
    };
    const auto pressure = [&](int value, int offset) { return midi(0, kMidi_ChannelPressure, value, 0, offset); };
    // The stream's event at each frame up to kStream, and the values that it leaves, set at frame 0.
    struct Case {
        const char* name;
        std::function<kivMediaEvent(int offset)> stream;
        std::vector<kivMediaEvent> left;
    };
    constexpr int kLast = (kStream - 1) % 100;
    const Case cases[]{
        {"a bend's own stream",
         [&](int offset) { return bend(0, offset == kStream - 1 ? 127 : offset % 100, offset); },
         {bend(0, 127, 0)}},
        {"pressure after a bend",
         [&](int offset) { return offset == 1 ? bend(0, 127, 1) : pressure(offset % 100, offset); },
         {bend(0, 127, 0), pressure(kLast, 0)}},
        {"another part's bend after a bend",
         [&](int offset) { return offset == 1 ? bend(0, 127, 1) : bend(1, offset % 100, offset); },
         {bend(0, 127, 0), bend(1, kLast, 0)}},
        {"another controller after the wheel",
         [&](int offset) {
             return offset == 1 ? controller(kMidiCC_ModWheel, 127, 1)
                                : controller(kMidiCC_ModWheel + 1, offset % 100, offset);
         },
         {controller(kMidiCC_ModWheel, 127, 0), controller(kMidiCC_ModWheel + 1, kLast, 0)}},
    };

    const auto play = [](std::vector<kivMediaEvent> events) {
        EngineRig engine(48000, {.partCount = 2});
        engine.bufferSize = kBuffer;
        const VornBlockAddress filter{kVornSlot_Filter1};
        engine.setType(filter.slot, kVornType_Ladder);
        engine.set(filter, xladder::kCutoffS, 0.4);
        const auto lfo = engine.add({kVornSlot_VoiceMods}, kVornType_Lfo);
        engine.set(route(engine, lfo, modcommon::kOutput, filter, xladder::kCutoffS, 0.8), moddest::kModifierSelect,
                   routing::kModWheel);
        events.push_back(at(kOn, kNote));
        return engine.render(2 * kBuffer, std::move(events)).left;
    };
    const Signal untouched = play({});
    for (const Case& test : cases) {
        std::vector<kivMediaEvent> streamed;
        for (int offset = 0; offset < kStream; ++offset) streamed.push_back(test.stream(offset));
        const Signal heard = play(streamed);
        EXPECT_EQ(firstDifference(heard, play(test.left)), heard.size()) << test.name;
        EXPECT_LT(firstDifference(heard, untouched), heard.size()) << test.name << " is not heard";
    }
}

// Empty events, scattered through a list, change nothing in how it plays: they pad this one out past what the render
// puts in order at once.
TEST(LongEventLists, PlayAsTheSameEventsInAShortListWould) {
    std::vector<kivMediaEvent> events;
    for (int frame = 0; frame < kBuffer; frame += 3) {
        kivMediaEvent bend = kivMakeMidiEvent(kMidi_PitchBend, 0, 64 + frame % 7);
        kivMediaEventConvert(bend);
        events.push_back(at(bend, frame));
    }
    const auto on = [](int note, int offset) { return at(kivMakeNoteEvent(kEvent_NoteOn, note, 90), offset); };
    const auto off = [](int note, int offset) { return at(kivMakeNoteEvent(kEvent_NoteOff, note, 0), offset); };
    // Notes that end at the sample where they start, at a sub-block's start and inside one, a key struck again at the
    // sample where it ends, and a list out of order.
    events.insert(events.begin(), {off(67, 1000), on(72, 0), off(72, 0), on(60, 77), off(60, 77), on(64, 130),
                                   on(67, 300), off(64, 511), on(64, 511)});
    std::vector<kivMediaEvent> padded;
    kivMediaEvent empty = at(kOn, 0);
    empty.code = kEvent_Empty;
    for (const kivMediaEvent& event : events) {
        padded.insert(padded.end(), 48, empty);
        padded.push_back(event);
    }
    ASSERT_GT(padded.size(), 16384u);

    const auto play = [](std::vector<kivMediaEvent> list) {
        EngineRig engine;
        engine.bufferSize = kBuffer;
        engine.set(kAmpEnvelope, envadsr::kAttackTime, 0);
        engine.set(kAmpEnvelope, envadsr::kReleaseTime, 0.01);
        return engine.render(4 * kBuffer, std::move(list)).left;
    };
    const Signal ordered = play(events), searched = play(padded);
    Signal difference(ordered.size());
    std::ranges::transform(ordered, searched, difference.begin(), std::minus());
    EXPECT_GT(peak(ordered), 0.01);
    EXPECT_LT(peak(difference), 1e-5 * peak(ordered));
}

// A list of more events than the render puts in order at once is ordered a window at a time, under the same rules:
// backwards, or with its first event last, it plays as in order. Each frame has one event, so that the order of time is
// the only one.
TEST(LongEventLists, PlayInTheOrderOfTimeHoweverLong) {
    constexpr int kFrames = 24 * 1024;
    std::vector<kivMediaEvent> events;
    for (int frame = 0; frame < kFrames; ++frame) {
        kivMediaEvent event = kivMakeMidiEvent(kMidi_PitchBend, 0, 64 + frame % 5);
        kivMediaEventConvert(event);
        if (frame % 1500 == 10) event = kivMakeNoteEvent(kEvent_NoteOn, 48 + frame % 24, 90);
        if (frame % 1500 == 700) event = kivMakeNoteEvent(kEvent_NoteOff, 48 + (frame - 690) % 24, 0);
        events.push_back(at(event, frame));
    }
    ASSERT_GT(events.size(), 16384u);

    const auto play = [](std::vector<kivMediaEvent> list) {
        EngineRig engine;
        engine.bufferSize = kFrames;
        return engine.render(kFrames, std::move(list)).left;
    };
    const Signal ordered = play(events);
    std::ranges::reverse(events);
    const Signal backwards = play(events);
    EXPECT_GT(peak(ordered), 0.01);
    EXPECT_EQ(firstDifference(ordered, backwards), ordered.size());

    // In order but for its first event, which stands last, as a host's transport event does.
    std::ranges::reverse(events);
    std::ranges::rotate(events, events.begin() + 1);
    EXPECT_EQ(firstDifference(ordered, play(events)), ordered.size());
}

TEST_F(Timing, AGeneratorsNotesStartOnTheirBeat) {
    using namespace gencommon;
    constexpr VornBlockAddress kGenerator{kVornSlot_Generator};
    constexpr size_t kSixteenth = 5760;  // samples at 125 beats a minute
    ASSERT_GE(engine.setType(kGenerator.slot, kVornType_Arpeggiator), 0);
    engine.set(kGenerator, kTempo, 125);
    engine.set(kGenerator, kBeatXDiv, 4);
    engine.set(kGenerator, arpeggiator::kDuration, 2);  // short enough to leave a gap
    engine.set(kGenerator, kEnabled, 1);
    engine.set(kAmpEnvelope, envadsr::kReleaseTime, 0.002);

    // The key starts the pattern at its own sample.
    const Signal out = take({at(kOn, 100)}, 5 * kSixteenth);
    for (size_t note = 0; note < 5; ++note) {
        const size_t beat = 100 + kSixteenth * note;
        EXPECT_LT(peak(std::span(out).subspan(beat - 40, 40)), 1e-6) << note;
        EXPECT_GT(peak(std::span(out).subspan(beat, kTolerance + 1)), 1e-6) << note;
    }
}

}  // namespace
