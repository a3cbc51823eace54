// What an instance promises its callers, on one thread and on several.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

#include "core/run_tree.h"
#include "dsp/rails.h"
#include "dsp/xorshift.h"
#include "engine/support/allocation_guard.h"
#include "engine/support/engine_rig.h"
#include "params/effects.h"
#include "params/filters.h"
#include "params/modulators.h"
#include "params/oscillators.h"
#include "params/system.h"
#include "params/waves.h"

namespace {

// The `.slot` member of these addresses also serves the calls that take a bare slot, such as
// setType.
constexpr VornBlockAddress kSystem{kVornSlot_System}, kFilter{kVornSlot_Filter1}, kAmp{kVornSlot_Amp};

// Gives a test an effect that rings on after its voices have gone. The block goes into the slot
// first, then the voices are routed to it.
void sendToReverb(EngineRig& engine) {
    engine.setType(kVornSlot_KitEffect1, kVornType_Reverb);
    engine.sendVoicesToEffect1();
}

TEST(Instance, CallsWithoutOneAnswerTheirCodes) {
    const EngineRig engine;
    float value;
    // The living rig means the library is already up, so a second init is refused.
    EXPECT_EQ(VornSyn_Init({}), KIV_ERR_LIB_ALREADY_INITIALIZED);
    EXPECT_EQ(VornSyn_InstCreate({.engineType = "AE??"_cc}), KIV_ERR_INVALID_PARAM);
    // Ids count from 0, so kVornMaxInstances is the first one out of range. An id in range that
    // has no instance behind it, as on the next line, gets a different code.
    EXPECT_EQ(VornSyn_ParamGet(kVornMaxInstances, 0, kVornSlot_System, 0, 0, value), KIV_ERR_INVALID_INSTANCE);
    EXPECT_EQ(VornSyn_Event(engine.id + 1, {}), KIV_ERR_INST_NOT_INITIALIZED);
    EXPECT_EQ(VornSyn_ParamSet(engine.id, 1, kVornSlot_Amp, 0, 0, 0), KIV_ERR_NOT_FOUND);
    // This comes last because the checks above need the library up. The id that was valid a moment
    // ago now gets the library's code, not an instance's.
    VornSyn_Destroy();
    EXPECT_EQ(VornSyn_Event(engine.id, {}), KIV_ERR_LIB_NOT_INITIALIZED);
}

TEST(Instance, SlotsTakeOnlyTheirOwnKind) {
    EngineRig engine;
    // The amp slot cannot be emptied, unlike the oscillator slots, which other tests set to Null.
    // Only the sign is checked here, so the exact error code may change.
    EXPECT_LT(engine.setType(kVornSlot_Amp, kVornType_Null), 0);
    EXPECT_LT(engine.setType(kVornSlot_Osc2, kVornType_Ladder), 0);
    const int choices = engine.getProp(kFilter, kVornPropID_ChoiceCount);
    // A count of zero or a negative error code would let the loop below pass without trying
    // anything.
    ASSERT_GT(choices, 20);
    for (int n = 0; n < choices; ++n)
        EXPECT_EQ(engine.setType(kFilter.slot, FourCC(engine.getProp(kFilter, kVornPropID_ChoiceType, n))), KIV_OK);
    // getProp hands back an error code in place of the value, so a caller has to tell the two
    // apart.
    EXPECT_EQ(engine.getProp(kAmp, "p???"_cc), KIV_ERR_OBJ_NOT_INITIALIZED);
}

TEST(Instance, TheAudioThreadsCallsLeaveTheHeapAlone) {
    EngineRig engine;
    // Saved before any edit, so that the last entry of the edits puts the starting kit back.
    const auto kit = engine.save();
    std::array<float, 300> left, right;
    const auto asHost = [&] {
        // The list only points at this array on the stack, so building the events costs no heap
        // call that would be counted against the engine.
        kivMediaEvent events[]{kivMakeNoteEvent(kEvent_NoteOn, 60, 90), {.code = kEvent_Transport, .valueA = 90}};
        kivMediaEventList list{2, events};
        // The flood goes in before the set and the render, so that what happens on overflow is
        // measured too. The remainder keeps the controller values within 0 to 127.
        for (int i = 0; i < 3000; ++i)
            engine.midi(kMidi_Controller, kMidiCC_ModWheel, i % 128);  // more than the queue holds
        engine.set({kVornSlot_Controls, kVornPath_ControlId}, 201, 0.5);
        engine.set({kVornSlot_Generator}, kPrmID_trak_common_enabled, 1);
        VornSyn_HostTransport(engine.id, {.quarterNotes = 0, .barStartQuarters = 0});
        VornSyn_Shred(engine.id, {.frames = 300, .numOutputs = 2, .outputs = {left.data(), right.data()}}, &list);
    };
    // These run in order on one engine, so each edit starts from what the earlier ones left
    // behind.
    const std::function<void()> edits[]{
        [&] { sendToReverb(engine); },
        [&] { engine.setType(kFilter.slot, kVornType_Comb); },
        [&] { engine.remove(engine.add({kVornSlot_VoiceMods}, kVornType_Lfo)); },
        [&] { engine.setType(kVornSlot_Generator, kVornType_Arpeggiator); },
        [&] { engine.setRate(22050); },
        [&] { engine.load(kit); },
    };
    for (const auto& edit : edits) {
        // An edit has to allocate here, which shows that the counter works and gives the zero
        // below its meaning. The host's calls follow at once, so the render that takes over the
        // edit is the one measured.
        EXPECT_GT(heapCallsIn(edit), 0);
        EXPECT_EQ(heapCallsIn(asHost), 0);
    }
}

// A load's old copies are freed once the render has handed them back, by a tidy when no other call comes; a tidy
// with nothing to free touches the heap not at all.
TEST(Instance, ATidyFreesWhatALoadReplacedOnceTheRenderHandsItBack) {
    EngineRig engine;
    sendToReverb(engine);
    const auto kit = engine.save();
    std::array<float, 256> left, right;
    const auto render = [&] {
        VornSyn_Shred(engine.id, {.frames = 256, .numOutputs = 2, .outputs = {left.data(), right.data()}});
    };
    // Lets the render take up the reverb kit first, so that the load replaces something the render
    // is already using.
    render();
    engine.load(kit);
    EXPECT_EQ(heapCallsIn([&] { EXPECT_EQ(VornSyn_Tidy(engine.id), KIV_OK); }), 0) << "nothing has come back yet";
    // This render moves to the loaded kit and gives the old one back. Only now may the next tidy
    // free it, and the tidy after that finds nothing left.
    render();
    EXPECT_GT(heapCallsIn([&] { VornSyn_Tidy(engine.id); }), 0);
    EXPECT_EQ(heapCallsIn([&] { VornSyn_Tidy(engine.id); }), 0);
    EXPECT_EQ(VornSyn_Tidy(-1), KIV_ERR_INVALID_INSTANCE);
}

TEST(Instance, ReadsAndEditsElsewhereCostTheSoundNothing) {
    EngineRig calm, busy;
    for (EngineRig* engine : {&calm, &busy}) {
        sendToReverb(*engine);
        engine->noteOn(60);
        engine->render(4800);
    }
    // Only the busy engine is edited, with changes that must not be heard: a single note is far
    // below a limit of 32 voices, and the second filter goes Comb, Ladder, Comb, Ladder over the
    // four rounds. The samples are compared exactly, so the test also relies on a block in Filter2
    // leaving this sound alone.
    for (int round = 0; round < 4; ++round) {
        busy.save();
        busy.text(kAmp, 0);
        busy.set(kSystem, sysblock::kVoiceLimit, 32);
        busy.setType(kVornSlot_Filter2, round % 2 ? kVornType_Ladder : kVornType_Comb);
        ASSERT_EQ(busy.render(512), calm.render(512));
    }

    // Even the oscillator can go: the reverb rings on.
    for (EngineRig* engine : {&calm, &busy}) engine->post(kivMakeNoteKillEvent());
    busy.setType(kVornSlot_Osc1, kVornType_Null);
    const auto tail = calm.render(4800);
    // Without this check, two silent tails would compare equal and prove nothing.
    EXPECT_GT(peak(tail.left), 1e-3);
    EXPECT_EQ(busy.render(4800), tail);
}

TEST(Instance, ANewBlockJoinsTheNotesThatSound) {
    EngineRig engine;
    engine.noteOn(69);
    engine.render(4800);
    // The note is still held and is not struck again, so the 440 Hz measured below must come from
    // the new oscillator having started inside a sounding note. The 4800 samples hold 44 whole
    // cycles of it.
    engine.setType(kVornSlot_Osc1, kVornType_OscShape);
    EXPECT_GT(amplitudeAt(engine.render(4800).left, 440, 48000), 0.01);
}

TEST(Instance, SetsAreReadBackAndPlayedWhileNoAudioRuns) {
    EngineRig engine, direct;
    for (EngineRig* rig : {&engine, &direct}) rig->setType(kFilter.slot, kVornType_Ladder);
    engine.noteOn(48);
    // That is 9501 sets with no render between them, more than the queue can hold. Each must still
    // read back at once, and the last one, 500, must be what plays.
    for (int cutoff = 10000; cutoff >= 500; --cutoff) {
        ASSERT_EQ(engine.set(kFilter, xladder::kCutoffF, cutoff), KIV_OK);
        ASSERT_EQ(engine.get(kFilter, xladder::kCutoffF), cutoff);
    }
    direct.noteOn(48);
    direct.set(kFilter, xladder::kCutoffF, 500);
    // The other engine was set to 500 just once, so equal samples mean that no set was lost and no
    // earlier cutoff can be heard.
    EXPECT_EQ(engine.render(1024), direct.render(1024));
}

// The audio input reaches the mix bus and the reverb.
void listenToTheInput(EngineRig& engine) {
    using namespace kitinputmixer;
    engine.set({kVornSlot_KitInputMixer}, level(kInput), 1);
    for (const int bus : {kitbus::kMix, kitbus::kEffect1})
        engine.set({kVornSlot_KitInputMixer}, sendLevel(kInput, bus), 1);
}

// Nothing glides towards a value that was set before the first render: there is no sound yet to glide from. The
// first render is as a later one would be.
TEST(Instance, AFreshInstancesFirstRenderStandsAtTheValuesSetBeforeIt) {
    // Both runs build the same instance and differ only in the 1024 silent samples rendered
    // beforehand. A glide from the default cutoff or level would show in the first samples of the
    // fresh one.
    const auto heard = [](bool warmed) {
        constexpr VornBlockAddress kInputFilter{kVornSlot_KitInputEffect};
        EngineRig engine;
        listenToTheInput(engine);
        engine.setType(kInputFilter.slot, kVornType_OnePole);
        engine.set(kInputFilter, onepole::kCutoffF, 2000);
        engine.set(kInputFilter, audioblock::kOutLevel, 0.5);
        if (warmed) engine.render(1024);
        return engine.render(1024, {}, impulse(1024)).left;
    };
    const Signal fresh = heard(false), warmed = heard(true);
    ASSERT_GT(peak(warmed), 0.01);
    // The tolerance scales with the peak, which the check above keeps well away from zero.
    for (size_t i = 0; i < fresh.size(); ++i) ASSERT_NEAR(fresh[i], warmed[i], 1e-6 * peak(warmed)) << "sample " << i;
}

// A plug-in learns its rate when its host prepares it. What it was given before then plays as in an instance that had
// the rate first, the engine's own rate too; until then it is silent, and a note struck meanwhile is not held over.
// The reverb and the delay, whose lines wait for the rate, are heard within the render that compares them.
TEST(Instance, WhatComesBeforeTheRatePlaysAsIfTheRateHadComeFirst) {
    static constexpr VornBlockAddress kEffect{kVornSlot_KitEffect1};
    for (const FourCC effect : {kVornType_Reverb, kVornType_Delay})
        for (const float rate : {44100.f, 96000.f}) {
            const auto edit = [effect](EngineRig& engine) {
                engine.setType(kEffect.slot, effect);
                engine.sendVoicesToEffect1();
                // The comparison covers 9600 frames, only 0.1 s at 96000, so the delay is made
                // short enough to be heard within it.
                if (effect == kVornType_Delay) {
                    engine.set(kEffect, fxdelay::kTimeFast, 0.05f);
                    engine.set(kEffect, fxdelay::kTime, 0.05f);
                }
                engine.setType(kFilter.slot, kVornType_Ladder);
                engine.set(kFilter, xladder::kCutoffF, 700);
            };
            // Both draw from the same random series, so any difference in sound can only come from
            // when the rate arrived.
            EngineRig waiting(0, {.randomSeries = 0, .rateToCome = true}), ready(rate, {.randomSeries = 0});
            edit(waiting);
            EXPECT_EQ(waiting.get(kFilter, xladder::kCutoffF), 700);
            // This note is struck before the rate and must be forgotten. The voice count at the
            // end would otherwise be 2.
            waiting.noteOn(60);
            std::array<float, 4800> left, right;
            const auto shred = [&] {
                VornSyn_Shred(waiting.id, {.frames = 4800, .numOutputs = 2, .outputs = {left.data(), right.data()}});
            };
            EXPECT_EQ(heapCallsIn(shred), 0) << "a render before the rate";
            // The buffers start out uninitialised, so the render has to write the silence itself.
            EXPECT_EQ(peak(left), 0) << rate;
            ASSERT_EQ(waiting.setRate(rate), KIV_OK);
            // The ready engine has rendered nothing yet, so both engines play note 64 from their
            // very first sounding sample.
            edit(ready);
            for (EngineRig* engine : {&waiting, &ready}) engine->noteOn(64);
            const auto heard = ready.render(9600);
            ASSERT_GT(peak(heard.left), 0.01);
            EXPECT_EQ(waiting.render(9600), heard) << rate;
            EXPECT_EQ(waiting.voices(), 1) << rate;
        }
}

TEST(Instance, AfterABlowUpTheNextNoteSounds) {
    EngineRig engine;
    // The reverb and the input routing let the huge samples reach a block with a memory, not just
    // the voices.
    sendToReverb(engine);
    listenToTheInput(engine);
    engine.noteOn(48);
    engine.render(256);
    ASSERT_EQ(engine.voices(), 1);
    // The filters keep within their rails, but a host may hand over samples just short of the limit.
    const StereoSignal out = engine.render(256, {}, Signal(256, 0.9f * kVornBlownUp));
    // The whole block is silenced and the voice is dropped. The 4800 samples after it are quiet as
    // well, so the reverb must have let go of what it took in.
    EXPECT_EQ(peak(out.left), 0);
    EXPECT_EQ(engine.voices(), 0);
    EXPECT_LT(peak(engine.render(4800).left), 1e-6);
    engine.noteOn(69);
    EXPECT_GT(amplitudeAt(engine.render(4800).left, 440, 48000), 0.01);
}

TEST(Instance, NeverHandsTheHostMoreThanEighteenDecibels) {
    EngineRig engine;
    // With the oscillator gone, the input is all there is to hear.
    engine.setType(kVornSlot_Osc1, kVornType_Null);
    listenToTheInput(engine);
    engine.render(48000);
    // Below the ceiling the level passes unchanged, 0.5 in and 0.5 out, so the limit is not a gain
    // on everything.
    EXPECT_NEAR(peak(engine.render(4800, {}, sine(4800, 100, 48000, 0.5f)).left), 0.5, 1e-3);
    // Eighteen decibels is a factor of about 7.9, while an amplitude of 20 is about 26 dB. The
    // output must then peak at exactly the ceiling on both sides.
    const StereoSignal out = engine.render(4800, {}, sine(4800, 100, 48000, 20));
    EXPECT_EQ(peak(out.left), kVornOutputCeiling);
    EXPECT_EQ(peak(out.right), kVornOutputCeiling);
}

TEST(Instance, TheSameCallsGiveTheSameSamplesWhateverOthersDo) {
    const auto play = [](EngineRig& engine) {
        // Shapes count from 0, so this picks the last one.
        engine.set({kVornSlot_Osc1}, shapetresk::waveParam(1, shapetresk::kWaveShape), shapes::kCount - 1);
        engine.noteOn(60);
        return engine.render(2048);
    };
    // The second draws the first one's series, so as to draw alike.
    EngineRig first, second(48000, {.randomSeries = 0}), neighbour;
    const auto alone = play(first);
    // The neighbour plays between the two runs that are compared, so any state shared between
    // instances would show up as a difference.
    play(neighbour);
    EXPECT_GT(peak(alone.left), 0.01);
    EXPECT_EQ(play(second), alone);
}

// The first instance draws what it would in a fresh process, and the next one draws apart from it, unless it asks for
// the first one's series.
TEST(Instance, EachInstanceDrawsRandomLevelsOfItsOwn) {
    const auto firstLevel = [](EngineRig& engine) {
        const VornBlockAddress random = engine.add({kVornSlot_KitMods}, kVornType_Random);
        engine.noteOn(60);
        engine.render(512);  // the glide to the level takes a few ms
        return engine.get(random, modcommon::kOutput);
    };
    EngineRig first, second;
    // The level expected below is the first draw of a default generator, which holds only for
    // instance 0. An instance left alive by another test would shift the series.
    ASSERT_EQ(first.id, 0) << "another instance is alive";
    const float level = firstLevel(first);
    // The draw is stretched from 0..1 to -1..1: a draw of 0.75 would give a level of 0.5.
    EXPECT_FLOAT_EQ(level, -1 + 2 * VornXorShift{}.next()) << "between the default levels -1 and 1";
    EXPECT_NE(firstLevel(second), level);
    EngineRig alike(48000, {.randomSeries = 0});
    EXPECT_EQ(firstLevel(alike), level);
}

TEST(Instance, TheRenderPublishesWhatOnlyItKnows) {
    EngineRig engine;
    const VornBlockAddress envelope{kVornSlot_Amp, 1};
    engine.set(kSystem, sysblock::kClockSource, 1);
    engine.noteOn(60);
    engine.render(4800, {{.code = kEvent_Transport, .dataA = kivPackTimeSignature(7, 0), .valueA = 93}});
    EXPECT_GT(engine.get(envelope, modcommon::kOutput), 0.1);
    EXPECT_EQ(engine.text(kSystem, sysblock::kTempo), "93.0");
    EXPECT_EQ(engine.get(kSystem, sysblock::kTimeSigNumerator), 7);
    // The event carried a denominator of 0, which reads back as 4.
    EXPECT_EQ(engine.get(kSystem, sysblock::kTimeSigDenominator), 4);

    // A tempo that is not finite or not above zero is ignored and the last good one, 93, stays.
    // The numerator behaves differently: a 0 gives 4 and does not keep the earlier 7.
    for (const float nonsense : {NAN, INFINITY, 0.0f, -60.0f}) {
        engine.render(1, {{.code = kEvent_Transport, .dataA = kivPackTimeSignature(0, 8), .valueA = nonsense}});
        EXPECT_EQ(engine.get(kSystem, sysblock::kTempo), 93) << nonsense;
        EXPECT_EQ(engine.get(kSystem, sysblock::kTimeSigNumerator), 4);
    }
}

// The smallest normal float is about 1.2e-38, so 1e-39 and its half are both subnormal and come
// out as 0 only when the processor flushes them. The volatile keeps the compiler from working out
// the product itself, which would ignore the thread's current mode.
bool flushesSubnormals() {
    const volatile float tiny = 1e-39f;
    return tiny * 0.5f == 0;
}

// The request for a clock ping is the host's one look into a render.
TEST(Instance, TheRenderFlushesSubnormalsAndGivesTheHostItsModeBack) {
    bool flushedInside = false;
    // The lambda captures nothing, so that it can be passed as a plain function pointer, and the
    // flag travels through the context instead.
    const auto onRequest = [](FourCC request, int, void* flushed) {
        EXPECT_EQ(request, kVornRequest_ClockPing);
        *static_cast<bool*>(flushed) = flushesSubnormals();
    };
    // The callback is handed over at init, so the library has to go down and come up again before
    // the rig is made.
    VornSyn_Destroy();
    VornSyn_Init({.hostRequest = onRequest, .context = &flushedInside});
    EngineRig engine;
    // The trak events, the arpeggiator and the held note together lead the render to ask for a
    // ping.
    engine.set(kSystem, sysblock::kTrakEvents, 1);
    engine.setType(kVornSlot_Generator, kVornType_Arpeggiator);
    engine.noteOn(60);
    engine.render(256);
    // The flag starts out false, so this also shows that the callback was called at all.
    EXPECT_TRUE(flushedInside);
    EXPECT_FALSE(flushesSubnormals());
    // The context points at a local variable, so the library must not keep the callback beyond
    // this test.
    VornSyn_Destroy();
}

TEST(Instance, EveryEngineTypePlaysEachOfItsParts) {
    for (const FourCC type : {kVornEngine_Velto, kVornEngine_Cadrin, kVornEngine_Qu, kVornEngine_Sarel}) {
        EngineRig engine(48000, {.engineType = type, .partCount = 2, .maxVoices = 2});
        ASSERT_EQ(engine.setType(kVornSlot_Osc1, kVornType_Null), KIV_OK);  // of the first part
        // Loading its own save sends both parts through the saved form, and the empty oscillator
        // must come back empty.
        ASSERT_EQ(engine.load(engine.save()), KIV_OK);
        kivMediaEvent note = kivMakeNoteEvent(kEvent_NoteOn, 69, 100);
        EXPECT_LT(peak(engine.render(4800, {note}).left), 1e-6) << fourCCText(type);
        // The channel picks the part. The same note that was silent on the first part now reaches
        // the second, whose oscillator was never removed.
        note.channel = 1;
        EXPECT_GT(amplitudeAt(engine.render(4800, {note}).left, 440, 48000), 0.01) << fourCCText(type);
    }
}

// The thread sanitizer's build runs these.
TEST(Threads, OneRendersWhileOthersPlayEditAndLoad) {
    EngineRig engine(48000, {.maxVoices = 8});
    sendToReverb(engine);
    const auto kit = engine.save(), trak = engine.save(kVornPropID_TrakBuffer);
    const auto types = VornSyn_BlockTypes();

    using Random = std::minstd_rand;
    const std::function<void(Random&)> callers[]{
        [&](Random& random) {
            const int note = 48 + int(random() % 12);
            engine.noteOn(note);
            engine.set({kVornSlot_Controls, kVornPath_ControlId}, 201, double(random() % 2));
            engine.noteOff(note);
            engine.voices();
        },
        [&](Random& random) {
            // Another thread may be swapping these very blocks, so a call can find something else
            // there, or nothing. The results are ignored on purpose: the calls only have to be
            // harmless.
            const VornBlockAddress blocks[]{
                kFilter, {kVornSlot_KitEffect1}, {kVornSlot_VoiceMods, 1}, {kVornSlot_Osc1}};
            const VornBlockAddress block = blocks[random() % std::size(blocks)];
            engine.set(block, int(random() % 30), 0.5);
            engine.text(block, int(random() % 30));
            engine.setProp(block, kVornPropID_Bypass, int(random() % 2));
        },
        [&](Random& random) {
            const FourCC type = types[random() % types.size()].type;
            // Many of these types do not fit the slot they are offered to, and are simply refused.
            // Where adding gives path 0, the slot's own type is set instead.
            for (const FourCC slot :
                 {kVornSlot_Filter1, kVornSlot_KitEffect1, kVornSlot_Osc1, kVornSlot_Generator, kVornSlot_VoiceMods})
                if (engine.add({slot}, type).path == 0) engine.setType(slot, type);
        },
        [&](Random& random) {
            // Over 400 turns this makes about 50 loads of each kind and a dozen rate changes, with
            // a save on every turn.
            if (random() % 8 == 0) engine.load(kit);
            if (random() % 8 == 0) engine.load(trak, kVornPropID_TrakBuffer);
            if (random() % 32 == 0) engine.setRate(random() % 2 ? 44100 : 32000);
            engine.save();
        },
    };

    // Starts at the full count before any thread exists, so the render loop below cannot see 0 too
    // early.
    std::atomic<size_t> running = std::size(callers);
    std::vector<std::jthread> threads;
    for (const auto& caller : callers) {
        // The seed is copied before the vector grows, giving 1 to 4, so each thread repeats its
        // choices from run to run even though the interleaving varies. The reference to the caller
        // stays good after the loop moves on, because it refers to an element of the array, which
        // outlives the threads.
        threads.emplace_back([&, seed = uint32_t(threads.size() + 1)] {
            Random random(seed);
            for (int i = 0; i < 400; ++i) {
                caller(random);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            --running;
        });
    }
    std::array<float, 128> left, right;
    const KIVAX_AUDIO_BLOCK buffer{.frames = 128, .numOutputs = 2, .outputs = {left.data(), right.data()}};
    while (running > 0) {
        // The other threads are allocating all the while, so this check depends on the guard
        // counting only the calls of the rendering thread.
        EXPECT_EQ(heapCallsIn([&] { VornSyn_Shred(engine.id, buffer); }), 0);
        EXPECT_TRUE(isFinite(left));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Every note struck was also released, so a voice still alive after this long render would
    // mean a lost note-off.
    engine.render(96000);
    EXPECT_EQ(engine.voices(), 0);
}

TEST(Threads, AFloodOfSetsNeverSilencesARenderNorLosesANote) {
    EngineRig engine(48000, {.maxVoices = 16});
    // A high note, about 1047 Hz, has a period of some 46 samples, so each render of 256 holds
    // several whole cycles and its peak cannot fall low by chance.
    engine.noteOn(84);
    engine.render(4800);
    std::atomic<bool> done = false;
    const std::jthread editor([&] {
        for (int i = 0; i < 20000; ++i) engine.set({kVornSlot_Amp, 1}, modcommon::kModId, i);
        for (int i = 0; i < 100; ++i) engine.setType(kVornSlot_Filter2, kVornType_Ladder);
        done = true;
    });
    // One note for each render, at any moment of it.
    std::atomic<int> renders = 0;
    // Sends at most one note-off for each finished render, and takes the latest count so that it
    // never hurries to catch up. Note 60 was never struck, so the sound is unaffected, but the
    // call must still be accepted in the middle of the flood.
    const std::jthread player([&] {
        for (int played = 0; !done; std::this_thread::yield()) {
            if (played == renders) continue;
            played = renders;
            EXPECT_EQ(engine.noteOff(60), KIV_OK);
        }
    });
    for (; !done; ++renders) EXPECT_GT(peak(engine.render(256).left), 0.01);
}

TEST(Threads, AnInstanceCanBeFreedUnderItsCallers) {
    EngineRig engine;
    const std::jthread caller([&] {
        // The error code is the only way out of this loop, so a free that failed would leave the
        // thread running and the join at the end of the test waiting for ever.
        while (engine.noteOn(60) != KIV_ERR_INST_NOT_INITIALIZED) {
            engine.render(64);
            engine.save();
        }
    });
    while (engine.voices() == 0) std::this_thread::yield();
    // The wait above ensures that the caller is well under way, so the free can land in the middle
    // of a note, a render or a save.
    EXPECT_EQ(VornSyn_InstFree(engine.id), KIV_OK);
}

}  // namespace
