/*
 * Drives the oscilloscope panel with simulated mouse input and compares what the widgets show with
 * what the engine and the drawn trace hold. The ring is the hub: its slices choose a segment while
 * an oscillator is viewed, and change zoom and gain while the output is viewed. Edits made through
 * the menus or the pad are read back from the engine's first oscillator. Audio is rendered and
 * presets are announced by explicit calls, so a test decides when the panel can take notice.
 */
#include "panel_fixture.h"
#include "scope/uxc_scopeobject.h"
#include "scope/uxc_scopering.h"
#include "scope/uxc_scoperingsel.h"
#include "scope/uxc_scopetreskedit.h"
#include "scope/uxc_scopewavesel.h"

namespace {

using namespace shapetresk;
using Patch = ux_mainpatch;
using Ring = uxc_scopering;
using RingSelector = uxc_scoperingsel;
using WaveSelector = uxc_scopewavesel;

class ScopeTest : public PanelTest {
protected:
    // The middle of a slice of the ring; slices count anticlockwise from the top.
    TestMouse& pressSlice(int slice, int count) {
        const auto ring = component(Ring::kRingSelector).getLocalBounds().toFloat();
        // The angle is negative because JUCE measures clockwise from the top. Taking off half a
        // slice aims at the middle: slice 1 of 4 lies at -45 degrees, upper left, and slice 4 at
        // -315, upper right.
        const float angle = -juce::MathConstants<float>::twoPi * (float(slice) - 0.5f) / float(count);
        return pressAt(Ring::kRingSelector, ring.getCentre().getPointOnCircumference(0.445f * ring.getWidth(), angle));
    }
    void clickSlice(int slice, int count) { pressSlice(slice, count).release(); }

    // View, edit mode, segment and editor, as the widgets show them.
    std::string shown() {
        const std::pair<FourCC, const char*> lamps[] = {
            {Patch::kViewOutput, "output"}, {Patch::kViewOsc1, "osc1"},  {Patch::kViewOsc2, "osc2"},
            {Patch::kViewOsc3, "osc3"},     {Patch::kEditWave, " wave"}, {Patch::kEditPitchVolume, " pitch"},
            {Patch::kEditPhaseDc, " phase"}};
        std::string text;
        for (const auto& [button, word] : lamps)
            if (node(button).isOn()) text += word;
        text += " " + std::to_string(int(node(Ring::kRingSelector).getValue()));
        if (component(Ring::kWaveSelector).isVisible()) text += " menus";
        if (component(Ring::kXYPad).isVisible()) text += " pad";
        return text;
    }

    const zuxDrawVectRec& trace() { return node<zuxi_drawvect>(uxc_scopeobject::kTraceId).getRecord(); }
    // Reads the first oscillator, whichever one is in view. A missing parameter comes back as
    // not-a-number, which equals nothing, so a comparison with EXPECT_EQ fails instead of passing
    // by chance.
    float field(int segment, WaveField which) { return app.engineParam(kVornSlot_Osc1, 0, waveParam(segment, which)); }
    VornParmInfo infoOf(WaveField which) {
        VornParmInfo info;
        ScopeOscillator(node(Ring::kScope), 1).getFieldInfo(1, which, info);
        return info;
    }
    juce::Point<float> crosshair() { return node<uxc_scopetreskedit>(Ring::kXYPad).getCrosshair(); }
};

TEST_F(ScopeTest, ButtonsAndRingSteerTheEditors) {
    EXPECT_EQ(shown(), "output 0");
    click(Patch::kEditWave);
    EXPECT_EQ(shown(), "osc1 wave 1 menus");
    clickSlice(4, 4);
    // The segment survives a change of edit mode, but the step to the second oscillator brings 4
    // down to 2, and 2 is still selected on returning to the first.
    click(Patch::kEditPitchVolume);
    EXPECT_EQ(shown(), "osc1 pitch 4 pad");
    click(Patch::kViewOsc2);
    EXPECT_EQ(shown(), "osc2 pitch 2 pad");
    click(Patch::kViewOutput);
    EXPECT_EQ(shown(), "output 0");
    click(Patch::kViewOsc1);
    EXPECT_EQ(shown(), "osc1 pitch 2 pad");
    click(Patch::kEditPitchVolume);
    EXPECT_EQ(shown(), "osc1 2");
    click(Patch::kEditPhaseDc);
    pressSlice(3, 4).dragBy(-150, -100).release();
    EXPECT_EQ(shown(), "osc1 phase 2 pad") << "a press that leaves its slice is no click";
    // Segment 2 is the selected one, so clicking it again clears the selection, and the pad and
    // its lamp go too.
    clickSlice(2, 4);
    EXPECT_EQ(shown(), "osc1 0");
}

TEST_F(ScopeTest, NoEditorReachesASegmentThatIsNotPlayed) {
    click(Patch::kViewOsc3);
    click(Patch::kEditWave);
    EXPECT_EQ(shown(), "osc3 wave 0");

    click(Patch::kViewOsc1);
    clickSlice(4, 4);
    click(Patch::kViewOsc2);
    click(Patch::kEditPhaseDc);
    EXPECT_EQ(shown(), "osc2 phase 2 pad") << "a change of mode recalls segment 4";

    click(Patch::kViewOsc1);
    click(Patch::kEditWave);
    ASSERT_EQ(shown(), "osc1 wave 4 menus");
    // From here to announcePreset the panel is out of date: segment 4 is still selected and its
    // menus are open, but only three segments are placed. A choice made in that gap must not reach
    // the engine.
    placeSegments(kVornSlot_Osc1, 3);
    const float before = field(4, kWaveShape);
    choose(WaveSelector::kTypeMenu, "SQR");
    EXPECT_EQ(field(4, kWaveShape), before) << "the views have not heard of the new preset yet";
    announcePreset();
    EXPECT_EQ(shown(), "osc1 wave 3 menus");
    place(kVornSlot_Osc1, kVornType_OscShape);
    announcePreset();
    EXPECT_EQ(shown(), "osc1 wave 0");
}

TEST_F(ScopeTest, MenusSetTheSelectedWaveAndFollowTheOscillator) {
    click(Patch::kEditWave);
    clickSlice(2, 4);
    const float neighbour = field(1, kWaveShape);
    const struct {
        const char *group, *name;
        float type, shape;
    } cases[] = {{"SINE", "CHOP", 0, 82},    {"TRI", "SAWDN", 0, 84}, {"SAW", "DNLG8", 0, 78}, {"LOG", "LGEX0", 0, 32},
                 {"NOISE", "NOIS9", 0, 126}, {"AUDIN", "L+R", 3, -1}, {"NONE", "NONE", 0, -1}};
    for (const auto& [group, name, type, shape] : cases) {
        SCOPED_TRACE(name);
        choose(WaveSelector::kTypeMenu, group);
        choose(WaveSelector::kShapeMenu, name);
        EXPECT_EQ(field(2, kWaveType), type);
        EXPECT_EQ(field(2, kWaveShape), shape);
        // Going to segment 1 and back makes the menus show what is stored for the wave, not just
        // what was last clicked. The detour is needed because a second click on the selected slice
        // would deselect it.
        clickSlice(1, 4);
        clickSlice(2, 4);
        EXPECT_EQ(node(WaveSelector::kTypeMenu).getText(), group);
        EXPECT_EQ(node(WaveSelector::kShapeMenu).getText(), name);
    }
    EXPECT_EQ(field(1, kWaveShape), neighbour);

    choose(WaveSelector::kTypeMenu, "SQR");
    const auto& preview = node<zuxi_drawvect>(WaveSelector::kPreview).getRecord();
    ASSERT_GT(preview.sampleCount, 8);
    EXPECT_NEAR(std::abs(preview.samples[preview.sampleCount / 8]), field(2, kWaveLevel), 0.01);

    // The second of four segments is picked out, and no other.
    ASSERT_NE(trace().highlightFlags, nullptr);
    // Looks at the middle of each quarter, away from the borders: with 400 samples that is 50,
    // 150, 250 and 350, and only 150 may be flagged.
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_EQ(trace().highlightFlags[trace().sampleCount * (2 * quarter + 1) / 8], quarter == 1);
}

TEST_F(ScopeTest, CrosshairSetsItsPairAtAnyScale) {
    const struct {
        FourCC button;
        WaveField x, y;
        float scale;
    } cases[] = {{Patch::kEditPitchVolume, kWaveSemi, kWaveLevel, 1}, {Patch::kEditPhaseDc, kWavePhase, kWaveDc, 1.5f}};
    for (const auto& [button, x, y, scale] : cases) {
        // With both values set halfway, the crosshair must start at 160, 160 in design pixels,
        // which is 240, 240 at a scale of 1.5.
        const VornParmInfo xInfo = infoOf(x), yInfo = infoOf(y);
        set(kVornSlot_Osc1, 0, waveParam(1, x), std::midpoint(xInfo.min, xInfo.max));
        set(kVornSlot_Osc1, 0, waveParam(1, y), std::midpoint(yInfo.min, yInfo.max));
        app.setScale(scale);
        click(button);
        ASSERT_LT(crosshair().getDistanceFrom({160 * scale, 160 * scale}), 0.5f);

        // This press is 20 pixels away from both lines of the crosshair, so the drag must move
        // neither.
        pressAt(Ring::kXYPad, crosshair().translated(20, 20)).dragBy(30, 30).release();
        EXPECT_LT(crosshair().getDistanceFrom({160 * scale, 160 * scale}), 0.5f) << "it grabbed from afar";

        // The values span 252 by 176 design pixels.
        pressAt(Ring::kXYPad, crosshair().translated(0, -60)).dragBy(63 * scale, 20).release();
        // Pressing 60 pixels above the centre takes hold of the vertical line alone, so y ignores
        // the 20 pixels down. Moving 63 of the 252 pixels adds a quarter to the half: 0.75.
        EXPECT_NEAR(field(1, x), std::lerp(xInfo.min, xInfo.max, 0.75f), 1e-3);
        EXPECT_EQ(field(1, y), std::midpoint(yInfo.min, yInfo.max));

        // A press on the crossing holds both lines. 900 pixels overshoot the pad, so the values
        // must stop at their limits; up is the maximum, although screen y grows downwards.
        pressAt(Ring::kXYPad, crosshair()).dragBy(-900, -900).release();
        EXPECT_EQ(field(1, x), xInfo.min);
        EXPECT_EQ(field(1, y), yInfo.max);
    }
}

TEST_F(ScopeTest, AnInputSegmentMovesOnlyUpAndDown) {
    set(kVornSlot_Osc1, 0, waveParam(1, kWaveType), oscmodes::kInputLeft);
    click(Patch::kEditPitchVolume);
    pressAt(Ring::kXYPad, crosshair()).dragBy(50, 900).release();
    EXPECT_EQ(field(1, kWaveSemi), 0);
    EXPECT_EQ(field(1, kWaveLevel), infoOf(kWaveLevel).min);
}

TEST_F(ScopeTest, RingZoomsAndTriggersTheOutput) {
    // Slice 2 raises the step to its limit of 10, where further clicks must be dropped. If the
    // surplus were counted, the single click on slice 1 below would not yet bring it back to 7.5.
    for (int i = 0; i < 8; ++i) clickSlice(2, 5);
    clickSlice(4, 5);
    EXPECT_EQ(trace().xStep, 10);
    EXPECT_EQ(trace().gain, 0.8f);
    clickSlice(1, 5);
    EXPECT_EQ(trace().xStep, 7.5f) << "clicks beyond the end were counted";

    EXPECT_EQ(trace().triggerMode, kDrawTriggerSteady);
    click(RingSelector::kTrigger3);
    EXPECT_EQ(trace().triggerMode, kDrawTriggerFalling);
    EXPECT_EQ(kivPrefsGetInt(kPrefScopeTrigger), kDrawTriggerFalling);
    EXPECT_FALSE(node(RingSelector::kTrigger1).isOn());
    click(RingSelector::kTrigger3);
    EXPECT_EQ(trace().triggerMode, kDrawTriggerOff);
    EXPECT_FALSE(node(RingSelector::kTrigger3).isOn());
}

TEST_F(ScopeTest, RecordsTheOutputUnlessHeldOrCovered) {
    const auto recordsAudio = [this] {
        const int before = trace().ring->getWriteIndex();
        app.render(0.01);
        return trace().ring->getWriteIndex() != before;
    };
    app.noteOn(60);
    const auto sound = app.render(0.5);  // more than the ring holds
    // Makes sure that the engine sounds at all, so that a silent ring points to the recording.
    ASSERT_GT(sound.getMagnitude(0, 0, sound.getNumSamples()), 0.01f);
    float peak = 0;
    for (int i = 0; i < trace().ring->length; ++i) peak = std::max(peak, trace().ring->read(i));
    EXPECT_GT(peak, 0.01f);

    click(RingSelector::kHold);
    EXPECT_FALSE(recordsAudio());
    click(RingSelector::kHold);
    EXPECT_TRUE(recordsAudio());
    app.zuxaSendAppMsg(kZuxMsgEditorWindow, 1);
    EXPECT_FALSE(recordsAudio());
    app.zuxaSendAppMsg(kZuxMsgEditorWindow, 0);
    EXPECT_TRUE(recordsAudio());
}

TEST_F(ScopeTest, EachScopeKeepsItsOwnPaceAndRestsOutsideAWindow) {
    RunningApp second;
    second.zuxaCreateViews();
    auto& scope = node<uxc_scopeobject>(Ring::kScope);
    auto& otherScope = *findNode<uxc_scopeobject>(second);
    click(Patch::kViewOsc1);
    otherScope.setOscillatorMode(1);
    // Viewing an oscillator does not start the timer by itself; the views must also be in a
    // desktop window.
    EXPECT_FALSE(scope.isTimerRunning());
    app.addToDesktop(0);
    second.addToDesktop(0);
    EXPECT_TRUE(scope.isTimerRunning());

    place(kVornSlot_Osc1, kVornType_Null);
    ASSERT_GT(trace().sampleCount, 0);
    // The two scopes tick in turn. With a tick count common to both, each would see only every
    // other number, and this scope might never reach its turn to redraw. With a count of its own,
    // two ticks must be enough to empty the trace.
    for (int tick = 0; tick < 2; ++tick) {
        scope.timerCallback();
        otherScope.timerCallback();
    }
    EXPECT_EQ(trace().sampleCount, 0);

    app.zuxaRemoveViews();
    EXPECT_FALSE(scope.isTimerRunning());
}

}  // namespace
