// The oscillators inside a running engine.
#include "engine/support/engine_rig.h"
#include "osc_rig.h"

namespace {

TEST(OscInstance, EveryTypePlaysInTheFirstSlotAndSurvivesASave) {
    for (const FourCC type : {kVornType_OscQuorvelin, kVornType_OscQuorvelinEU, kVornType_OscShape, kVornType_OscShape2,
                              kVornType_OscAmoeba, kVornType_OscSplit}) {
        SCOPED_TRACE(fourCCText(type));
        EngineRig saved, loaded;
        ASSERT_GE(saved.setType(kVornSlot_Osc1, type), KIV_OK);
        // The split type alone gets an oscillator added inside its slot, and this happens before
        // the save, so the load has to bring back the nested one too.
        if (type == kVornType_OscSplit) saved.add({kVornSlot_Osc1}, kVornType_OscShape);
        ASSERT_GE(loaded.load(saved.save()), KIV_OK);
        loaded.noteOn(69);
        const Signal out = loaded.render(12000).left;
        EXPECT_GT(levelAt(out, 440), 0.01);
        // The first third is skipped so that the note's onset does not shift the crossings; half a
        // cent at 440 Hz is about 0.13 Hz.
        EXPECT_NEAR(centsOff(pitchOf(std::span(out).subspan(4000)), 69), 0, 0.5);
    }
}

}  // namespace
