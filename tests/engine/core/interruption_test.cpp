// Edits that stand still half-way, or end there because memory has run out.
#include <gtest/gtest.h>

#include "engine/support/allocation_guard.h"
#include "engine/support/routing.h"
#include "params/modulators.h"
#include "params/system.h"

namespace {

// One series of random draws for all, so that two instances that are given the same calls play alike.
constexpr VornInstConfig kOneVoice{.maxVoices = 1, .randomSeries = 0};

// Handed to interruptAllocation as what happens at the chosen allocation: a throw from there looks
// to the edit like a heap that has run out.
void refuse() { throw std::bad_alloc(); }

StereoSignal aNote(EngineRig& engine) {
    engine.noteOn(60);
    return engine.render(512);
}

TEST(OutOfMemory, ALoadChangesNothing) {
    EngineRig other;
    other.setType(kVornSlot_Filter1, kVornType_Ladder);
    other.setProp({kVornSlot_System}, kVornPropID_KitName, 0, "a name that needs the heap");
    const auto kit = other.save();

    // calm gets the same calls as engine except the loads, so any trace of a failed load shows as
    // a difference between their renders.
    EngineRig engine(48000, kOneVoice), calm(48000, kOneVoice);
    const auto before = engine.save();
    for (EngineRig* rig : {&engine, &calm}) aNote(*rig);
    int result = KIV_OK;
    // Fails the load at allocation 0, then 1, and so on, until a pass is no longer interrupted.
    // The same engine serves throughout, so whatever one failure leaves behind meets the next
    // attempt.
    for (long n = 0; interruptAllocation(n, refuse, [&] { result = engine.load(kit); }); ++n) {
        ASSERT_EQ(result, KIV_ERR_BUFFER_FAILALLOC) << n;
        ASSERT_TRUE(engine.save() == before) << n;
        // Both must render on each pass, or they would fall out of step and differ without any
        // fault of the load.
        ASSERT_TRUE(engine.render(64) == calm.render(64)) << n;
    }
    // The pass that ended the loop ran uninterrupted, so its load must have taken effect in full.
    EXPECT_EQ(engine.save(), kit);
}

TEST(OutOfMemory, AfterAnEditTheSoundIsStillTheOneThatIsSaved) {
    const VornBlockAddress lfo{kVornSlot_VoiceMods, 1};
    const std::function<void(EngineRig&)> edits[]{
        [](EngineRig& engine) { engine.setType(kVornSlot_Osc1, kVornType_OscShape); },
        [&](EngineRig& engine) { engine.remove(lfo); },
        [](EngineRig& engine) { engine.setRate(32000); },
    };
    for (const auto& edit : edits) {
        for (long n = 0;; ++n) {
            // Built anew for each n, because a stopped edit may have taken hold or not and the
            // next n needs the same starting point.
            EngineRig engine(48000, kOneVoice);
            engine.add({lfo.slot}, kVornType_Lfo);
            route(engine, lfo, modcommon::kOutput, {kVornSlot_Amp}, ampblock::kMasterLevel);
            if (!interruptAllocation(n, refuse, [&] { edit(engine); })) break;

            // The rate change may have been stopped before or after it took hold. The engine is
            // asked which, since the two can match sample for sample only at one rate.
            const bool hasNewRate = engine.get({kVornSlot_System}, sysblock::kSampleRate) != 48000;
            EngineRig loaded(hasNewRate ? 32000 : 48000, kOneVoice);
            ASSERT_EQ(loaded.load(engine.save()), KIV_OK);
            ASSERT_TRUE(aNote(engine) == aNote(loaded)) << &edit - edits << " " << n;
        }
    }
}

// The calls come from inside the edit, so one that waited for it would never return.
TEST(StalledEdit, TheAudioThreadsCallsGoOnAndLoseNoController) {
    const kivMediaEvent pedalUp = kivMakeMidiEvent(kMidi_Controller, kMidiCC_Sustain, 0);
    int silentRenders = 0;
    // Stalls at allocations 0, 7, 14 and so on; those between are not tried.
    for (long n = 0;; n += 7) {
        EngineRig engine(48000, kOneVoice);
        engine.midi(kMidi_Controller, kMidiCC_Sustain, 127);
        aNote(engine);
        const auto asHost = [&] {
            EXPECT_EQ(engine.set({kVornSlot_Controls, kVornPath_ControlId}, 201, 1), KIV_OK);
            EXPECT_EQ(engine.set({kVornSlot_Generator}, kPrmID_trak_common_enabled, 0), KIV_OK);
            EXPECT_EQ(engine.noteOff(60), KIV_OK);
            // The pedal comes up during the stall itself. Whether or not this render can sound,
            // the event has to count.
            silentRenders += peak(engine.render(64, {pedalUp}).left) == 0;
        };
        if (!interruptAllocation(n, asHost, [&] { engine.setRate(44100); })) break;

        // If the pedal-up had been lost, this second note would be sustained past its note-off and
        // still hold a voice after a second at the new rate.
        aNote(engine);
        engine.noteOff(60);
        engine.render(44100);
        ASSERT_EQ(engine.voices(), 0) << n;
    }
    // At least one stall must have met a render with nothing to play, or the test would not have
    // reached the case it is for.
    EXPECT_GT(silentRenders, 0);
}

}  // namespace
