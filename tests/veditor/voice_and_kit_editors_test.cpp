// What the editors of filters, mixers, modulators, controls and levels do beyond showing a table.

#include "block_editor_rig.h"
#include "levels/zuxveditor_blk_iolevels.h"
#include "mod/zuxveditor_blk_mod.h"
#include "params/controls.h"
#include "params/effects.h"
#include "params/gain.h"
#include "params/mixers.h"
#include "params/modulators.h"
#include "params/shapers.h"
#include "zux_levels.h"

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;

namespace {

class Editors : public BlockEditorTest {
protected:
    // The engine's names of the parameters that have a control.
    Events namesShown() const {
        // Rows without a control are left out, so a parameter that the editor hides is missing
        // from the result.
        Events names;
        for (const auto& row : editor->ve_getRows())
            if (row.control) names.push_back(row.info.name);
        return names;
    }

    // The same for the controls with this caption.
    Events namesCaptioned(const juce::String& caption) const {
        // Goes by the label instead of the control. One caption can stand over several parameters,
        // hence a list.
        Events names;
        for (const auto& row : editor->ve_getRows())
            if (row.nameLabel && row.nameLabel->getText() == caption) names.push_back(row.info.name);
        return names;
    }

    // Writes straight to the engine, past the editor. A refused value is a fatal failure, but it
    // ends only this helper and not the test.
    void set(VornBlockAddress block, int index, float value) {
        ASSERT_GE(engine().paramSet(block.slot, block.path, index, value), 0);
    }
};

TEST_F(Editors, SomeControlsDependOnTheSlot) {
    const int tapPan = tapline8::tapParam(7, tapline8::kPan);
    // clang-format off
    const struct { FourCC type; int param; FourCC with, without; } cases[] = {
        {kVornType_Gain,       gainblock::kOutPan, kVornSlot_Filter3,   kVornSlot_Filter2},
        {kVornType_Compressor, compressor::kLink,  kVornSlot_Filter3,   kVornSlot_Filter1},
        {kVornType_RingMath,   ringmath::kOscPan,  kVornSlot_Filter3,   kVornSlot_Filter1},
        {kVornType_TapLine8F,  tapPan,             kVornSlot_Filter3,   kVornSlot_Filter1},
        {kVornType_EnvAsr,     envasr::kLoop,      kVornSlot_VoiceMods, kVornSlot_Amp},
        {kVornType_EnvAdsr,    envadsr::kLoop,     kVornSlot_VoiceMods, kVornSlot_Amp},
    };
    // clang-format on
    for (const auto& [type, index, with, without] : cases) {
        // Opens the same type in both slots. The control must exist in the first and be absent in
        // the second.
        for (const FourCC slot : {with, without}) {
            open(install(slot, type).value());
            EXPECT_EQ(controlOf(index) != nullptr, slot == with) << fourCCText(type) << " in " << fourCCText(slot);
        }
    }
    // The slot is the one in which this type did show the control above, so the difference comes
    // from its being a child of a filter bank.
    open(append(install(kVornSlot_Filter3, kVornType_FilterBank).value(), kVornType_RingMath).value());
    EXPECT_EQ(controlOf(ringmath::kOscPan), nullptr) << "inside a container";
}

TEST_F(Editors, ATriggerCanFireAgain) {
    const std::tuple<FourCC, FourCC, int> cases[] = {{kVornSlot_VoiceMods, kVornType_Lfo, modcommon::kResetTrig},
                                                     {kVornSlot_VoiceMods, kVornType_Random, modrandom::kTrigStep},
                                                     {kVornSlot_PatchMods, kVornType_StepGen, modstep::kTrigStep},
                                                     {kVornSlot_Filter1, kVornType_BitMask, bitmask::kAllOffTrig}};
    for (const auto& [slot, type, trigger] : cases) {
        SCOPED_TRACE(fourCCText(type));
        const auto block = install(slot, type).value();
        open(block);
        click(*controlOf(trigger));
        // The click sends 1, yet engine and control both read 0 afterwards. If the control stayed
        // at 1, the next click would be no change and could not fire.
        EXPECT_EQ(app.lastSent->value, 1);
        EXPECT_EQ(param(block, trigger), 0);
        EXPECT_EQ(controlOf(trigger)->getValue(), 0);
    }
    // The editor of the last case is still open here, so the bit mask has to stay last in the
    // table. Its all-off trigger has just fired, which is why the last bit is off.
    EXPECT_EQ(controlOf(bitmask::kLastBit)->getValue(), bitmask::kOff);
    click(*controlOf(bitmask::kAllOnTrig));
    EXPECT_EQ(int(controlOf(bitmask::kLastBit)->getValue()), bitmask::kOn);
}

TEST_F(Editors, TheClockChoosesBetweenSpeedAndDivision) {
    const std::tuple<FourCC, int, int, int> cases[] = {
        {kVornType_Lfo, modlfo::kClock, modlfo::kSpeedF, modlfo::kSyncDiv},
        {kVornType_Random, modrandom::kClock, modrandom::kSpeedF, modrandom::kSyncDiv},
        {kVornType_StepGen, modstep::kClock, modstep::kSpeedF, modstep::kSyncDiv}};
    for (const auto& [type, clock, speed, division] : cases) {
        for (const FourCC context : {kVedCentre, kVedRight}) {
            open(install(kVornSlot_VoiceMods, type).value(), context);
            // Synced first and then back, so that both directions of the change are seen. Just one
            // of the two controls exists at a time, so they are looked up anew after each choice.
            for (const bool synced : {true, false}) {
                chooseText(*controlOf(clock), synced ? "System" : "Self");
                EXPECT_EQ(controlOf(speed) == nullptr, synced) << fourCCText(type);
                EXPECT_EQ(controlOf(division) != nullptr, synced) << fourCCText(type);
            }
        }
    }
}

TEST_F(Editors, ALampFollowsThePlayingStep) {
    // The lamps are brought up to date by the tick, so it comes before they are read. Returns the
    // index of each lamp that is on.
    const auto lit = [&] {
        app.tickFast();
        std::vector<int> steps;
        for (int step = 0; step < modstep::kStepCount; ++step)
            if (editor->getChildValue(zuxveditor_blk_mod_stepseq::kFirstLampId + FourCC(step)) > 0)
                steps.push_back(step);
        return steps;
    };
    // Looping at a fixed speed keeps the steps moving without any outside clock.
    const auto block = install(kVornSlot_PatchMods, kVornType_StepGen).value();
    set(block, modstep::kClock, 0);
    set(block, modstep::kLooping, 1);
    set(block, modstep::kSpeedF, 10);
    EXPECT_TRUE(open(block)->ve_getTitle().startsWith(" * "));

    std::set<int> seen;
    std::array<float, 512> left, right;
    const KIVAX_AUDIO_BLOCK audio{.frames = int(left.size()), .numOutputs = 2, .outputs = {left.data(), right.data()}};
    app.engine.sendEvent(kivMakeNoteEvent(kEvent_NoteOn, 60, 100));
    // Renders up to 100 buffers of 512 frames. The lamps are compared only when a step is seen for
    // the first time; exactly one must then be lit, the step that the engine reports.
    for (int buffer = 0; buffer < 100; ++buffer) {
        VornSyn_Shred(app.engineInstance, audio);
        const int playing = int(param(block, modstep::kCurrentStep));
        if (!seen.insert(playing).second) continue;
        EXPECT_THAT(lit(), ElementsAre(playing));
    }
    // Without this the test would also pass if the sequence never moved on.
    EXPECT_GT(seen.size(), 2u);

    // Without a bridge there is no playing step to show, so all lamps must go dark. The bridge is
    // put back before the next editor opens.
    app.bridge = nullptr;
    EXPECT_THAT(lit(), IsEmpty());
    app.bridge = &app.engine;
    open(block, kVedLeft);
    // In a side column the editor asks for no fast ticks, and the centre editor it replaced must
    // have given up its own.
    EXPECT_THAT(app.fastTicks, IsEmpty());
}

TEST_F(Editors, TheOscillatorMixerShowsTheRoutesOfItsPage) {
    // The page stands where a path would be in the address. In the side column it selects the
    // routes to show: an oscillator page lists those that start there and a filter page those that
    // arrive there. Filter 3 has separate left and right inputs, hence its higher count.
    const std::tuple<FourCC, size_t, const char*> pages[] = {{kVornSlot_Osc1, 4, "osc1.*"},
                                                             {kVornSlot_Osc2, 4, "osc2.*"},
                                                             {kVornSlot_Osc3, 8, "osc3.*"},
                                                             {kVornSlot_Filter1, 8, ".*->flt1"},
                                                             {kVornSlot_Filter2, 9, ".*->flt2"},
                                                             {kVornSlot_Filter3, 20, ".*->flt3[LR]"},
                                                             {kVornSlot_KitInputEffect, 8, "audIn.*"},
                                                             {kVornSlot_Amp, 17, "(osc1|osc2|osc3L|filt).*"}};
    for (const auto& [page, count, pattern] : pages) {
        open({kVedId_OscMixer, page}, kVedLeft);
        // The size is needed beside the pattern, because Each() is also satisfied by an empty
        // list.
        EXPECT_THAT(namesShown(), testing::AllOf(SizeIs(count), Each(MatchesRegex(pattern))));
        // In the centre the page makes no difference: the same 37 routes into the filters are
        // shown every time.
        open({kVedId_OscMixer, page});
        EXPECT_THAT(namesShown(), testing::AllOf(SizeIs(37), Each(MatchesRegex(".*->flt.*"))));
    }
}

TEST_F(Editors, AnEnvelopeMixerEditsItsOwnGroup) {
    const VornBlockAddress amp{kVornSlot_Amp};
    while (engine().childCount(amp.slot, 0) < 3) ASSERT_TRUE(append(amp, kVornType_EnvAsr));
    // The length of 6 counts the closing zero after the five letters.
    engine().propSet(amp.slot, 3, kVornPropID_Name, 6, "pluck");

    // Groups count from 0 and envelopes from 1, so group 2 is envelope 3. Its parameters start
    // with "E3" and the title takes the name given to child 3.
    EXPECT_EQ(open({kVedId_EnvMixer, 2})->ve_getTitle(), "Envelope 3 Mixer [pluck]");
    EXPECT_THAT(namesShown(), testing::AllOf(SizeIs(48), Each(MatchesRegex("E3: (LEV|PAN|BAL|POL) .*"))));
    EXPECT_THAT(namesCaptioned("MIX BUS"), ElementsAre("E3: LEV OUT: MAIN", "E3: BAL OUT: MAIN"));
    EXPECT_THAT(namesCaptioned("filt2"), ElementsAre("E3: LEV IN: flt2", "E3: PAN IN: flt2"));
    open({kVedId_EnvMixer, 1}, kVedLeft);
    // The side column keeps the level of an input but not its pan, which the centre shows under
    // the same caption.
    EXPECT_THAT(namesCaptioned("filt3"), ElementsAre("E2: LEV IN: flt3"));

    // Deletes from the last to the first, because a delete renumbers the children after it. With
    // no envelope left, the title has neither number nor name.
    for (int child = 3; child > 0; --child) engine().propSet(amp.slot, 0, kVornPropID_GroupDelete, child);
    EXPECT_EQ(open({kVedId_EnvMixer, 0})->ve_getTitle(), "Envelope Mixer");
    expectTidy();
}

TEST_F(Editors, AControlSetShowsItsMembersAsTheyDescribeThemselves) {
    const VornBlockAddress controls{kVornSlot_KitControls};
    // Child 1 every time, as the next one moves up into its place.
    while (engine().childCount(controls.slot, 0) > 0)
        ASSERT_GE(engine().propSet(controls.slot, 0, kVornPropID_GroupDelete, 1), 0);
    // Adds a control and returns the index of the set's parameter that stands for it. Members
    // count from 1, so the one at path 1 has index kFirstMember.
    const auto add = [&](int id, int type = stdcontrol::kContinuous) {
        const auto member = append(controls, kVornType_Control).value();
        const std::string name = "control " + std::to_string(id);
        engine().propSet(member.slot, member.path, kVornPropID_Name, int(name.size()) + 1, name.c_str());
        set(member, stdcontrol::kId, float(id));
        set(member, stdcontrol::kType, float(type));
        set(member, stdcontrol::kFillType, stdcontrol::kFillSplit);
        return controlset::kFirstMember + int(member.path) - 1;
    };
    // Five members but four controls: id 999 is not one that the editor has a place for, so it
    // gets none.
    const int vector = add(801), unknown = add(999), bypass = add(402, stdcontrol::kMomentary), macro = add(203),
              toggle = add(211, stdcontrol::kOnOff);

    EXPECT_EQ(open(controls)->ve_getTitle(), "Controls");
    EXPECT_THAT(namesShown(), SizeIs(4));
    EXPECT_EQ(controlOf(unknown), nullptr);
    EXPECT_THAT(namesCaptioned("control 203"), ElementsAre("[203] control 203"));
    EXPECT_EQ(controlOf(bypass)->getMode(), kZuxModeMomentary);
    EXPECT_EQ(controlOf(toggle)->getMode(), kZuxModeToggle);
    // Every member was given the split fill, but the editor turns it into the half style for the
    // macro and not for the vector control.
    EXPECT_EQ(controlOf(macro)->getFlagsA() & kZuxStyleByte, kZuxStyleHalf);
    EXPECT_NE(controlOf(vector)->getFlagsA() & kZuxStyleByte, kZuxStyleHalf);

    // Twelve more ids beside the four already shown make 16. The unknown one still does not count.
    for (const int id : {201, 202, 204, 212, 301, 302, 303, 304, 401, 701, 702, 802}) add(id);
    for (const FourCC context : {kVedCentre, kVedLeft}) {
        open(controls, context);
        EXPECT_THAT(namesShown(), SizeIs(16));
        expectTidy();
        savePicture(context == kVedCentre ? "FC00-centre-full" : "FC00-side-full");
    }
}

TEST_F(Editors, ALevelStripSetsAndFollowsTheBridge) {
    constexpr FourCC kFader = zuxveditor_blk_iolevels::kFaderId;
    // Input and output get different values, so a strip that read the wrong one would be noticed.
    app.engine.setInputLevelPan(-30, 0.25f);
    app.engine.setOutputLevelPan(-6, -0.5f);
    EXPECT_EQ(open({kVedId_AudioIn})->getChildValue(kFader), -30);
    EXPECT_EQ(open({kVedId_AudioOut})->getChildValue(kFader), -6);

    zux& fader = *editor->findChild(kFader);
    EXPECT_EQ(fader.getPatchParamId(), kPatchKeyOutputLevel);
    // Dragging down lowers the level. Level and pan are set together in the bridge, so the drag
    // must pass the present pan on: it stays at -0.5, and the input is not touched.
    mouse.press(*fader.getComponent()).dragBy(0, 100).release();
    float pan = 0;
    EXPECT_LT(fader.getValue(), -6);
    EXPECT_EQ(app.engine.getOutputLevelPan(&pan), fader.getValue());
    EXPECT_EQ(pan, -0.5f);
    EXPECT_EQ(app.engine.getInputLevelPan(), -30);

    app.engine.setOutputLevelPan(3, 0);
    // A level set from outside need not reach the fader at once, so the strip gets 21 ticks to
    // take it up.
    for (int tick = 0; tick < 21; ++tick) app.tickFast();
    EXPECT_EQ(fader.getValue(), 3);
}

}  // namespace
