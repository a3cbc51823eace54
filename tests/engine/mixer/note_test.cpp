// The road of a note through a whole instance.
#include <gtest/gtest.h>

#include "engine/support/engine_rig.h"
#include "params/gain.h"
#include "params/mixers.h"
#include "params/modulators.h"

namespace {

TEST(Note, ANewInstancePlaysItAndFreesItsVoice) {
    for (const FourCC type : {kVornEngine_Velto, kVornEngine_Cadrin, kVornEngine_Sarel}) {
        SCOPED_TRACE(fourCCText(type));
        EngineRig rig(48000, {.engineType = type});
        EXPECT_LT(peak(rig.render(512).left), 1e-6);
        rig.noteOn(69);
        EXPECT_GT(amplitudeAt(rig.render(24000).left, 440, 48000), 0.05);
        EXPECT_EQ(rig.voices(), 1);

        // The release is set while the voice sounds, and its end is caught between two renders:
        // 21600 / 48000 = 0.45 s after the note-off the voice must still be held, and by (21600 +
        // 9600) / 48000 = 0.65 s it must be free.
        rig.set({kVornSlot_Amp, 1}, envadsr::kReleaseTime, 0.5);
        rig.noteOff(69);
        rig.render(21600);
        EXPECT_EQ(rig.voices(), 1);
        rig.render(9600);
        EXPECT_EQ(rig.voices(), 0);
        EXPECT_LT(peak(rig.render(512).left), 1e-6);
    }
}

// The input is sent down a chain of gain blocks, each of which inverts it.
TEST(Note, FilterSendsCarryWhatTheFilterPutsOutWithinTheSameSample) {
    EngineRig rig;
    // Left on, the blocker would answer the impulse with a tail starting near 0.005, far over the
    // 1e-6 allowed on the right after its first sample.
    rig.set({kVornSlot_KitMixer}, kitmixer::kDcBlocker, 0);
    rig.setProp({kVornSlot_Amp}, kVornPropID_GroupRemoveAll, 0);
    rig.set({kVornSlot_Amp}, ampblock::groupParam(0, ampblock::kFilter1), 0);
    rig.set({kVornSlot_Amp}, ampblock::groupParam(0, ampblock::kFilter3), 1);
    for (const FourCC slot : {kVornSlot_Filter1, kVornSlot_Filter2}) {
        rig.setType(slot, kVornType_Gain);
        rig.set({slot}, audioblock::kOutLevel, -1);
    }
    using namespace oscmixer;
    rig.set({kVornSlot_OscMixer}, level(kOsc1, kFilter1), 0);
    for (const int index : {level(kInputL, kFilter1), int(kFilter1To2), int(kFilter1To3L), int(kFilter2To3R)})
        rig.set({kVornSlot_OscMixer}, index, 1);
    rig.noteOn(60);
    rig.render(96000);

    // Filter 1 turns the impulse to -1, heard on the left; filter 2 turns that back to 1 for the
    // right. A send that came a sample late would miss index 0.
    const StereoSignal out = rig.render(600, {}, impulse(600));
    EXPECT_NEAR(out.left[0], -1, 1e-3);
    EXPECT_NEAR(out.right[0], 1, 1e-3);
    EXPECT_LT(peak(std::span(out.right).subspan(1)), 1e-6);
}

}  // namespace
