// Modulators in a running instance, played over MIDI and read as the editor reads them.
#include <gtest/gtest.h>

#include "engine/support/engine_rig.h"
#include "params/modulators.h"
#include "params/system.h"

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

}  // namespace
