// Modulators in a running instance, played over MIDI and read as the editor reads them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/support/engine_rig.h"
#include "engine/support/routing.h"
#include "osc/pen.h"
#include "params/modulators.h"
#include "params/oscillators.h"
#include "params/system.h"
#include "params/waves.h"

namespace {

TEST(Playing, ALegatoGlideSurvivesMonoModeAndAnEditOfItsContainer) {
    for (const int voiceMode : {0, 1}) {
        EngineRig rig;
        rig.set({kVornSlot_Patch}, patchblock::kVoiceMode, voiceMode);
        const VornBlockAddress glide = rig.add({kVornSlot_VoiceMods}, kVornType_Portamento);
        rig.set(glide, portamento::kTrigMode, portamento::kLegatoX);
        const auto startOf = [&](int note) {
            rig.noteOn(note);
            rig.render(1);  // what it publishes is its value at the last sample
            const float pitch = rig.get(glide, portamento::kNoteOut);
            rig.render(9855);
            return pitch;
        };
        EXPECT_NEAR(startOf(60), 60, 0.01);
        rig.add({kVornSlot_VoiceMods}, kVornType_Lfo);
        rig.render(256);
        EXPECT_NEAR(startOf(72), 60, 0.01);
        rig.noteOff(60);
        rig.noteOff(72);
        EXPECT_NEAR(startOf(48), 48, 0.01);
    }
}

TEST(Playing, AKitLfoFollowsTheSystemTempo) {
    EngineRig rig;
    const VornBlockAddress lfo = rig.add({kVornSlot_KitMods}, kVornType_Lfo);
    rig.set(lfo, modlfo::kClock, 1);
    rig.set({kVornSlot_System}, sysblock::kTempo, 150);
    Signal seen;
    for (int i = 0; i < 750; ++i) {
        rig.render(256);
        seen.push_back(rig.get(lfo, modcommon::kOutput));
    }
    EXPECT_NEAR(amplitudeAt(seen, 2.5, 48000.0 / 256), 1, 0.01);
}

// A step onto pitch lands at its sample, as long in time at every rate: spread across a render of as many samples at
// each, it puts the higher pitch's phase ahead or behind by where the step fell in the render (by 0.2 to 0.5 ms
// here). The oscillator's pen draws VornPen::kLead samples ahead, so the higher pitch is heard that many samples
// late, a time that is shorter at a higher rate; what remains beside it is a hundredth of a cycle of 880 Hz.
TEST(Playing, AStepOntoPitchKeepsThePhaseAtEveryRate) {
    const auto lastRisingCrossing = [](double rate) {
        EngineRig rig{float(rate)};
        const VornBlockAddress osc{kVornSlot_Osc1};
        rig.set(osc, shapetresk::waveParam(1, shapetresk::kWaveShape), shapes::kSine);
        const VornBlockAddress steps = rig.add({kVornSlot_VoiceMods}, kVornType_StepGen);
        rig.set(steps, modstep::kSpeedF, 10);  // a step lasts 0.1 s
        rig.set(steps, modstep::stepParam(1, modstep::kStepLevelA), 1);
        EXPECT_TRUE(route(rig, steps, modcommon::kOutput, osc, shapetresk::kTuneOctave, 1, routing::kSumDirect).path);
        rig.noteOn(69);
        const Signal sound = rig.render(size_t(rate * 0.15)).left;  // half a step at 880 Hz
        for (size_t i = sound.size() - 1; i > 0; --i)
            if (sound[i - 1] < 0 && sound[i] >= 0)
                return (double(i - 1) + sound[i - 1] / (sound[i - 1] - sound[i])) / rate;
        return double(NAN);
    };
    // The doubled pitch heard a lead late leaves its later crossings half a lead late.
    const auto lateBy = [](double rate) { return VornPen::kLead / rate / 2; };
    const double reference = lastRisingCrossing(48000) - lateBy(48000);
    for (const double rate : {44100.0, 96000.0, 192000.0})
        EXPECT_NEAR(lastRisingCrossing(rate) - lateBy(rate), reference, 2e-5) << rate;
}

}  // namespace
