// The containers in a running instance.
#include <atomic>
#include <thread>

#include "engine/effect/effect_rig.h"
#include "engine/support/engine_rig.h"

namespace {

constexpr VornBlockAddress kFilter{kVornSlot_Filter1}, kEffect{kVornSlot_PatchEffect};

// Goes depth first, a block's own rows before its children's, with children counted from 1. A
// child lost in a load shortens the list and so shows up as a difference.
void appendValues(EngineRig& rig, VornBlockAddress block, std::vector<std::string>& shown) {
    for (int index = 0; index < rig.getProp(block, kVornPropID_ParmCount); ++index)
        shown.push_back(std::to_string(rig.get(block, index)) + " " + rig.text(block, index));
    for (int child = 1; child <= rig.childCount(block); ++child)
        appendValues(rig, {block.slot, vornChildPath(block.path, child)}, shown);
}

// The save is taken before the note, so neither rig's playing is in it. The ASSERT leaves only
// this helper; the test that called it goes on.
void expectToSurviveALoad(EngineRig& rig) {
    EngineRig loaded;
    ASSERT_EQ(loaded.load(rig.save()), KIV_OK);
    std::array<std::vector<std::string>, 2> shown;
    std::array<StereoSignal, 2> sound;
    for (size_t i = 0; i < 2; ++i) {
        EngineRig& one = i ? loaded : rig;
        appendValues(one, kFilter, shown[i]);
        appendValues(one, kEffect, shown[i]);
        one.noteOn(57);
        sound[i] = one.render(30000);
    }
    EXPECT_EQ(shown[1], shown[0]);
    // Two silent renders would be equal too, so the original has to be heard for the exact
    // comparison to mean anything.
    EXPECT_GT(peak(sound[0].left), 0.001);
    EXPECT_TRUE(sound[1] == sound[0]);
}

TEST(PlayedContainers, EveryConfigurationComesBackWithItsKnobsAndEditedChildren) {
    for (int config = 1; config < filtconfig::kConfigCount; ++config) {
        SCOPED_TRACE(config);
        EngineRig rig;
        rig.setType(kFilter.slot, kVornType_FilterLumo);
        rig.set(kFilter, filtconfig::kConfig, config);
        rig.set(kFilter, filtconfig::kFirstKnob + 1, 0.37);
        rig.set(kFilter, filtconfig::kKeyTrack, config % 2);
        // No child is added here: path 1 is one the configuration brings, so the configuration has
        // to be set first.
        rig.set({kFilter.slot, 1}, audioblock::kInLevel, 0.9);
        rig.setType(kEffect.slot, kVornType_EffectLumo);
        // Gives 1 to 5 in turn: config 4 picks 5, config 5 picks 1.
        rig.set(kEffect, efxconfig::kConfig, 1 + config % 5);
        rig.set(kEffect, efxconfig::kFirstKnob + config % 2, 0.06);
        rig.set({kEffect.slot, 1}, audioblock::kOutLevel, 0.8);
        expectToSurviveALoad(rig);
    }
}

TEST(PlayedContainers, NestedBanksAndASplitComeBackWithTheirPositions) {
    EngineRig rig;
    rig.setType(kFilter.slot, kVornType_FilterSplit);
    rig.set(rig.add(kFilter, kVornType_Ladder), xladder::kResonance, 0.6);
    rig.add(kFilter, kVornType_Wavefolder);

    rig.setType(kEffect.slot, kVornType_EffectBank);
    rig.set(kEffect, bank::kOrder, efxbank::kPreAbPost);
    const auto delay = rig.add(kEffect, kVornType_Delay), inner = rig.add(kEffect, kVornType_FilterBank);
    rig.add(kEffect, kVornType_Chorus);  // stays without a position
    rig.add(kEffect, kVornType_Reverb);
    // Position rows count children from 0 in the order they were added: delay 0, inner bank 1,
    // chorus 2, reverb 3.
    for (const auto& [child, position] : {std::pair{0, 9}, {1, 5}, {3, 2}})
        rig.set(kEffect, efxbank::kFirstPosition + child, position);
    rig.set(delay, fxdelay::kTime, 0.05);
    rig.set(delay, audioblock::kIoMode, audioblock::kBToAB);

    rig.set(inner, bank::kOrder, fltbank::kAbBus);
    rig.add(inner, kVornType_Svf);
    // Bypass is set as a property, which appendValues does not read, so the comparison of sound
    // has to notice its loss.
    rig.setProp(rig.add(inner, kVornType_Decimator), kVornPropID_Bypass, 1);
    rig.set(inner, fltbank::kFirstPosition, 6);
    rig.set(inner, fltbank::kFirstPosition + 1, 1);
    expectToSurviveALoad(rig);
}

TEST(PlayedContainers, ChildrenComeAndGoWhileAnotherThreadRendersNotes) {
    EngineRig rig;
    rig.setType(kFilter.slot, kVornType_FilterLumo);
    rig.setType(kEffect.slot, kVornType_EffectBank);
    rig.setType(kVornSlot_KitEffect1, kVornType_EffectConfig);
    for (const int note : {48, 55, 64}) rig.noteOn(note);

    std::atomic<int> rendered = 0;
    // Declared after the rig and the counter it captures, so it is joined before either is
    // destroyed.
    std::jthread audio([&](std::stop_token stop) {
        for (; !stop.stop_requested(); ++rendered) EXPECT_TRUE(isFinite(rig.render(256).left));
    });
    constexpr FourCC kChildren[]{kVornType_Delay, kVornType_Reverb, kVornType_Flanger, kVornType_Comb};
    for (int step = 0; step < 2 * filtconfig::kConfigCount; ++step) {
        EXPECT_EQ(rig.set(kFilter, filtconfig::kConfig, step % filtconfig::kConfigCount), KIV_OK);
        EXPECT_EQ(rig.set({kVornSlot_KitEffect1}, efxconfig::kConfig, step % efxconfig::kConfigCount), KIV_OK);
        const auto child = rig.add(kEffect, kChildren[step % 4]);
        // Child paths count from 1 and position rows from 0, hence the - 1.
        EXPECT_EQ(rig.set(kEffect, efxbank::kFirstPosition + vornLastChild(child.path) - 1, 1), KIV_OK);
        rig.set(child, fxdelay::kDryLevel, 0.8);
        // Keeps at most two children from one step to the next: the third, added at step 2, pushes
        // out the first.
        if (rig.childCount(kEffect) > 2) rig.remove({kEffect.slot, 1});
        // Waits until a render has finished since the counter was read, so the steps cannot all
        // slip by between two renders.
        for (const int seen = rendered; rendered == seen;) std::this_thread::yield();
    }
    // Assigning an empty jthread asks the old one to stop and joins it; only then may this thread
    // render the rig itself.
    audio = {};
    EXPECT_EQ(rig.voices(), 3);
    EXPECT_GT(peak(rig.render(40000).left), 0.001);
}

}  // namespace
