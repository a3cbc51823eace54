// The cost of the reference voice: three detuned saws into a four-pole ladder into the amp, with an LFO and an envelope
// on the cutoff.
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "engine/support/routing.h"
#include "params/filters.h"
#include "params/mixers.h"
#include "params/modulators.h"
#include "params/oscillators.h"
#include "params/system.h"
#include "params/waves.h"

namespace {

constexpr int kFirstNote = 36, kVoices = 32;

// A voice that lacks a part would look fast.
void require(bool done, const char* what) {
    if (done) return;
    std::fprintf(stderr, "The reference voice lacks %s.\n", what);
    std::exit(EXIT_FAILURE);
}

void buildVoice(EngineRig& engine) {
    const auto set = [&](VornBlockAddress block, int index, double value) {
        require(engine.set(block, index, value) >= 0, "a setting");
    };

    constexpr FourCC kSlots[]{kVornSlot_Osc1, kVornSlot_Osc2, kVornSlot_Osc3};
    for (int osc = 0; osc < 3; ++osc) {
        require(engine.setType(kSlots[osc], kVornType_OscQuorvelin) >= 0, "an oscillator");
        set({kSlots[osc]}, shapetresk::waveParam(1, shapetresk::kWaveShape), shapes::kSawUp);
        set({kSlots[osc]}, shapetresk::kTuneCents, 7 * (osc - 1));
        set({kVornSlot_OscMixer}, oscmixer::level(osc, oscmixer::kFilter1), 0.8);
    }

    const VornBlockAddress filter{kVornSlot_Filter1};
    require(engine.setType(filter.slot, kVornType_Ladder) >= 0, "its filter");
    set(filter, xladder::kPoles, 4);
    set(filter, xladder::kCutoffS, 0.5);
    set(filter, xladder::kResonance, 0.5);

    for (const FourCC type : {kVornType_Lfo, kVornType_EnvAdsr}) {
        const auto modulator = engine.add({kVornSlot_VoiceMods}, type);
        require(route(engine, modulator, modcommon::kOutput, filter, xladder::kCutoffS, 0.7).path, "a route");
    }
}

void measureVoice() {
    constexpr int kLength = 256, kBuffers = 375;  // two seconds
    for (const int sizeCode : {5, 2}) {
        EngineRig engine(48000);
        buildVoice(engine);
        engine.set({kVornSlot_System}, sysblock::kProcBufSet, sizeCode);
        for (int voice = 0; voice < kVoices; ++voice) engine.noteOn(kFirstNote + voice);
        engine.render(16 * kLength);

        std::array<float, kLength> left, right;
        const KIVAX_AUDIO_BLOCK block{.frames = kLength, .numOutputs = 2, .outputs = {left.data(), right.data()}};
        const double time = bench::medianNanoseconds([&] {
            for (int buffer = 0; buffer < kBuffers; ++buffer) VornSyn_Shred(engine.id, block, nullptr);
        });
        require(engine.voices() == kVoices && peak(left) > 0, "its sound");
        std::printf("voice-%d %.2f\n", 8 << sizeCode, time / (kLength * kBuffers * kVoices));
    }
}

// The median time of one buffer, after `prepare` has run. It may fill `events`, which go with the buffer.
template <class Prepare>
double bufferTime(EngineRig& engine, Prepare prepare) {
    std::array<float, 256> left, right;
    const KIVAX_AUDIO_BLOCK block{.frames = 256, .numOutputs = 2, .outputs = {left.data(), right.data()}};
    std::vector<kivMediaEvent> events;
    std::vector<double> times;
    for (int run = 0; run < 201; ++run) {
        events.clear();
        prepare(events);
        kivMediaEventList list{int(events.size()), events.data()};
        times.push_back(bench::medianNanoseconds([&] { VornSyn_Shred(engine.id, block, &list); }, 1));
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

double steadyTime(EngineRig& engine) {
    return bufferTime(engine, [](auto&) {});
}

// Spread over the same five octaves and more whatever their number, since a high note costs more than a low one.
int keyOf(int voice, int count) {
    constexpr int kSpan = 63;  // 64 keys, one for each voice at the most
    return kFirstNote + (count == 1 ? kSpan / 2 : voice * kSpan / (count - 1));
}

void pressKeys(EngineRig& engine, int count) {
    for (int voice = 0; voice < count; ++voice) engine.noteOn(keyOf(voice, count));
}

// How the cost of the reference voice grows with the voices, at their start, and while they die away.
void measureScaling() {
    EngineRig engine(48000);
    buildVoice(engine);
    const double idle = steadyTime(engine);
    for (const int voices : {1, 4, 16, 32, 64}) {
        engine.post(kivMakeNoteKillEvent());
        pressKeys(engine, voices);
        std::printf("voices-%d %.2f ns for each voice and sample\n", voices,
                    (steadyTime(engine) - idle) / (256 * voices));
    }

    const double chord = bufferTime(engine, [&](auto&) {
        engine.post(kivMakeNoteKillEvent());
        engine.render(1);
        pressKeys(engine, kVoices);
    });
    std::printf("chord %.2f times a steady buffer\n", chord / steadyTime(engine));

    // The same keys struck one after another across the buffer, each at its own sample.
    const double scattered = bufferTime(engine, [&](std::vector<kivMediaEvent>& events) {
        engine.post(kivMakeNoteKillEvent());
        engine.render(1);
        for (int voice = 0; voice < kVoices; ++voice) {
            kivMediaEvent note = kivMakeNoteEvent(kEvent_NoteOn, keyOf(voice, kVoices), 100);
            note.sampleOffset = voice * 256 / kVoices;
            events.push_back(note);
        }
    });
    std::printf("scattered %.2f times a steady buffer\n", scattered / steadyTime(engine));

    engine.setType(kVornSlot_KitEffect1, kVornType_Reverb);
    engine.sendVoicesToEffect1();
    engine.post(kivMakeNoteKillEvent());
    // The worst second of a minute on both sides, so that a stall of the machine weighs alike on each.
    const auto worstSecondOfAMinute = [&] {
        double worst = 0;
        for (int second = 0; second < 60; ++second) worst = std::max(worst, steadyTime(engine));
        return worst;
    };
    engine.noteOn(kFirstNote);
    const double sounding = worstSecondOfAMinute();
    engine.noteOff(kFirstNote);
    const double tail = worstSecondOfAMinute();
    std::printf("tail %.2f times one sounding voice into the reverb, the worst second of a minute of each\n",
                tail / sounding);
}

// The median time of a buffer of `frames` over `runs` renders, with a pitch bend at every frame or with none.
double medianBufferTime(EngineRig& engine, std::span<float> left, std::span<float> right, int frames, int runs,
                        bool bends) {
    const KIVAX_AUDIO_BLOCK block{.frames = frames, .numOutputs = 2, .outputs = {left.data(), right.data()}};
    std::vector<kivMediaEvent> events;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        events.clear();
        for (int frame = 0; bends && frame < frames; ++frame) {
            kivMediaEvent bend = kivMakeMidiEvent(kMidi_PitchBend, 0, 64 + (run + frame) % 2);
            kivMediaEventConvert(bend);
            bend.sampleOffset = frame;
            events.push_back(bend);
        }
        kivMediaEventList list{int(events.size()), events.data()};
        times.push_back(bench::medianNanoseconds([&] { VornSyn_Shred(engine.id, block, &list); }, 1));
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

// A stream of pitch bend, one at every frame of a 1024-frame buffer, against the same buffer without: with no note
// held, where the bend reaches no voice yet must still stand at its sample for a note struck later, and with 16.
void measureBend() {
    constexpr int kFrames = 1024;
    for (const int voices : {0, 16}) {
        EngineRig engine(48000);
        buildVoice(engine);
        pressKeys(engine, voices);
        engine.render(16 * kFrames);
        std::array<float, kFrames> left, right;
        const double plain = medianBufferTime(engine, left, right, kFrames, 101, false),
                     bent = medianBufferTime(engine, left, right, kFrames, 101, true);
        std::printf("bend-%d %.2f times a buffer without, %.1f us against %.1f us\n", voices, bent / plain, bent / 1000,
                    plain / 1000);
    }
}

// How the cost of an event grows with the number in a buffer: a stream of pitch bend, one at every frame, in buffers
// of 1,024 and of 16,384 frames, each against the same buffer without, 16 voices. A scan linear in the events keeps
// the two ratios alike; a quadratic one multiplies the second by the buffer's length.
void measureScan() {
    EngineRig engine(48000);
    buildVoice(engine);
    pressKeys(engine, 16);
    engine.render(16 * 1024);
    std::vector<float> left(16384), right(16384);
    for (const int frames : {1024, 16384}) {
        const double plain = medianBufferTime(engine, left, right, frames, 21, false),
                     bent = medianBufferTime(engine, left, right, frames, 21, true);
        std::printf("scan %d frames: %.2f times a buffer without, %.1f us against %.1f us\n", frames, bent / plain,
                    bent / 1000, plain / 1000);
    }
}

const bench::Command voiceCommand("voice", measureVoice), scalingCommand("scaling", measureScaling),
    bendCommand("bend", measureBend), scanCommand("scan", measureScan);

}  // namespace
