// The oscillator editors, each on the second oscillator of a split: nothing may reach the container or the sibling.

#include "block_editor_rig.h"
#include "osc/zuxveditor_blk_osc.h"
#include "osc/zuxveditor_blk_osc_drawvect.h"
#include "params/oscillators.h"
#include "params/waves.h"

namespace {

class OscEditor : public BlockEditorTest {
protected:
    void show(FourCC type) {
        // A test may call this more than once. Emptying the slot keeps the children of an earlier
        // split out of the new one.
        engine().propSet(kVornSlot_Osc2, 0, kVornPropID_ObjID, kVornType_Null);
        const auto split = install(kVornSlot_Osc2, kVornType_OscSplit).value();
        append(split, kVornType_OscShape);
        // The tested type comes second, after its sibling. value() throws if the split does not
        // take it.
        osc = append(split, type).value();
        open(osc);
    }

    // This goes straight to the engine, past the editor, so the tests reopen the editor before
    // they look at it. A failed assertion leaves only this helper, not the test.
    void set(int index, float value) { ASSERT_GE(engine().paramSet(osc.slot, osc.path, index, value), 0); }

    zux_view& tabs() { return *editor->findChild<zux_view>(zuxveditor_blk::kTabBarId); }
    zux& shapeMenu() { return *editor->findChild(zuxveditor_blk_osc_sequence::kShapeMenuId); }

    const zuxDrawVectRec& drawing() {
        // The walk cannot stop early, so the first drawing found is kept. There must be one, as
        // the result is used unchecked.
        zuxi_drawvect* found = nullptr;
        editor->forEachChild([&](zux& each) { found = found ? found : dynamic_cast<zuxi_drawvect*>(&each); });
        return found->getRecord();
    }

    VornBlockAddress osc;
};

TEST_F(OscEditor, TheTabsFollowTheNumberOfSteps) {
    for (const auto& [type, numSteps, mostWaves] :
         {std::tuple<FourCC, int, int>(kVornType_OscQuorvelin, shapetresk::kNumSteps, 16),
          {kVornType_OscQuorvelinEU, quorvelin_eu::kNumSteps, 8}}) {
        // Tab 9 is more than this editor will have, so the last one, 4, must be selected instead.
        owner.uiInts["VED_ShapeTskTab"] = 9;
        show(type);
        set(numSteps, 3);
        reopen();
        EXPECT_EQ(editor->ve_getTitle(), "OSCILLATOR 2");
        // The parameter counts from zero: a value of 3 gives four waves, and one more tab stands
        // before them.
        EXPECT_EQ(tabs().getChildCount(), 5);
        EXPECT_EQ(tabs().getValue(), 4);

        mouse.press(*controlOf(numSteps)->getComponent());
        // Far past the end, so that the parameter reaches its maximum. The tabs then number 17 for
        // the first type and 9 for the second.
        mouse.dragBy(2000, -2000);
        mouse.release();
        settle();
        EXPECT_EQ(tabs().getChildCount(), 1 + mostWaves);
    }
}

TEST_F(OscEditor, TheShapeMenuSetsTypeAndShapeWithoutAnUndoStep) {
    using namespace shapetresk;
    show(kVornType_OscQuorvelin);
    set(kNumSteps, 1);
    reopen();
    // Tab 0 is not a wave, so tab 2 belongs to wave 2, whose parameters are read below.
    click(*tabs().getChildAt(2));
    // The order matters: "None" after "AudIn R" shows that the type goes back from 2 to 0 and does
    // not just stay there.
    for (const auto& [text, type, shape] :
         {std::tuple("Square", 0, int(shapes::kSquare)), {"AudIn R", 2, 0}, {"None", 0, -1}, {"Sine", 0, 0}}) {
        chooseText(shapeMenu(), text);
        EXPECT_EQ(int(param(osc, waveParam(2, kWaveType))), type);
        EXPECT_EQ(int(param(osc, waveParam(2, kWaveShape))), shape);
        reopen();
        EXPECT_EQ(shapeMenu().getText(), text);
    }
    EXPECT_FALSE(app.history.canUndo());
}

TEST_F(OscEditor, ARefusedInputLeavesTheWaveAsItWas) {
    using namespace quorvelin_eu;
    show(kVornType_OscQuorvelinEU);
    click(*tabs().getChildAt(1));
    chooseText(shapeMenu(), "Pulse");
    for (const char* input : {"AudIn R", "AudInL+R"}) {
        chooseText(shapeMenu(), input);
        EXPECT_EQ(int(param(osc, waveParam(1, kWaveShape))), shapes::kPulse);
        // The button is checked apart from the engine, since it could show the refused item while
        // the engine kept the pulse.
        EXPECT_EQ(dynamic_cast<zuxi_menupop&>(shapeMenu()).getButton().getText(), "Pulse");
    }
}

TEST_F(OscEditor, TheDrawingFollowsTheWavesAndMarksTheSelectedOne) {
    using namespace shapetresk;
    app.setScale(1.5f);
    show(kVornType_OscQuorvelin);
    set(kNumSteps, 1);
    set(waveParam(1, kWaveShape), shapes::kSilence);
    reopen();
    // Of the two waves the first is silent and the second, selected here, is a square. The marked
    // half of the drawing is therefore the half that is not flat.
    click(*tabs().getChildAt(2));
    chooseText(shapeMenu(), "Square");
    for (int tick = 0; tick < 4; ++tick) app.tickFast();
    savePicture("drawing-scaled");

    const zuxDrawVectRec& shown = drawing();
    ASSERT_NEAR(shown.sampleCount, 1.5 * (kCentreWidth - 16), 2);
    int marked = 0, mismatched = 0;
    for (int i = 0; i < shown.sampleCount; ++i) {
        marked += shown.highlightFlags[i] > 0;
        // Counts both kinds of error: a flat sample that is marked, and a sounding one that is
        // not.
        mismatched += (shown.highlightFlags[i] > 0) != (std::abs(shown.samples[i]) > 0.01f);
    }
    EXPECT_NEAR(marked, shown.sampleCount / 2, 3);
    EXPECT_LE(mismatched, 3) << "only at the edges";
}

TEST_F(OscEditor, TriggersReturnToZero) {
    for (const auto& [type, tab, trigger] :
         {std::tuple<FourCC, int, int>(kVornType_OscShape, 0, shapewaves::kResetTrig),
          {kVornType_OscShape2, 0, shapewaves::kResetTrig},
          {kVornType_OscQuorvelinEU, 0, quorvelin_eu::kResetPhases},
          {kVornType_OscAmoeba, 2, amoeba::operatorParam(2, amoeba::kResetTrig)}}) {
        SCOPED_TRACE(fourCCText(type));
        // The tab is stored before the editor opens, so that the trigger is on show; the last case
        // needs tab 2.
        owner.uiInts["VED_ShapeTskTab"] = tab;
        show(type);
        app.lastSent.reset();
        click(*controlOf(trigger));
        // The click must have sent the trigger, or value() throws, and yet the parameter must
        // already read zero again.
        EXPECT_GT(app.lastSent.value().value, 0.5f);
        EXPECT_EQ(param(osc, trigger), 0);
    }
}

TEST_F(OscEditor, AShapeMenuListsWhatFitsTheKindOfWave) {
    using namespace amoeba;
    owner.uiInts["VED_ShapeTskTab"] = 7;  // as a wave sequence may leave it
    for (const auto& [type, kind, shape] :
         {std::tuple<FourCC, int, int>(kVornType_OscShape2, shapewaves2::kShapeType, shapewaves::kShape),
          {kVornType_OscShape2, shapewaves2::kMorphType, shapewaves2::kMorphShape},
          {kVornType_OscAmoeba, operatorParam(3, kShapeType), operatorParam(3, kShape)},
          {kVornType_OscAmoeba, operatorParam(3, kMorphType), operatorParam(3, kMorphShape)}}) {
        show(type);
        for (const auto& [text, first] :
             {std::pair("Harmonic Preve", "E.Bass"), {"Noise", "White Noise"}, {"Shape Wave", "Sine"}}) {
            chooseText(*controlOf(kind), text);
            // The first item is enough to tell the three lists apart. The control is looked up
            // again, after the choice that refills it.
            EXPECT_EQ(dynamic_cast<zuxi_menupop&>(*controlOf(shape)).getItemAt(0)->getText(), first);
        }
    }
}

}  // namespace
