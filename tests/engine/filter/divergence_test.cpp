// Some recursions blow up when their coefficients jump. The engine's output must stay finite, and play on.
#include <gtest/gtest.h>

#include "engine/support/engine_rig.h"
#include "params/filters.h"

namespace {

struct Resonant {
    FourCC type;
    int resonance;
    float least, most;
};

constexpr Resonant kResonant[] = {
    {kVornType_Ladder, xladder::kResonance, 0, 1},     {kVornType_DiodeLadder, diodeladder::kResonance, 0, 1},
    {kVornType_Sk35, sk35::kResonance, 0.1f, 2},       {kVornType_Biquad, biquadblock::kQ, -1, 1},
    {kVornType_Resonator, resonator::kDamping, -1, 1}, {kVornType_Svf, svf2pole::kResonance, 0, 1},
    {kVornType_XPoleSvf, svfxpole::kResonance, 0, 1},
};

TEST(FilterDivergence, LeavesTheOutputFiniteAndTheNextNoteSounding) {
    constexpr int kCutoff = xladder::kCutoffS;
    for (const Resonant& filter : kResonant) {
        for (const float rate : {40000.0f, 200000.0f}) {
            SCOPED_TRACE(fourCCText(filter.type) + " at " + std::to_string(rate));
            const VornBlockAddress slot{kVornSlot_Filter1};
            EngineRig rig(rate);
            ASSERT_EQ(rig.setType(slot.slot, filter.type), KIV_OK);
            rig.noteOn(48);
            for (uint32_t jump = 0, random = 1; jump < 3000; ++jump) {
                random = random * 1664525 + 1013904223;
                rig.set(slot, kCutoff, random >> 31);
                rig.set(slot, filter.resonance, random >> 30 & 1 ? filter.most : filter.least);
                ASSERT_TRUE(isFinite(rig.render(1 + (random >> 24 & 7)).left));
            }

            rig.set(slot, kCutoff, 0.7);
            rig.set(slot, filter.resonance, (filter.least + filter.most) / 2);
            rig.post(kivMakeNoteKillEvent());
            rig.render(256);
            rig.noteOn(60);
            const Signal next = rig.render(8192).left;
            EXPECT_TRUE(isFinite(next));
            EXPECT_GT(peak(next), 1e-3);
        }
    }
}

}  // namespace
