/*
 * Works the main window's panels with the mouse and checks each effect on both sides: in the
 * engine or patch, and in what the panel shows. Most tests build on PanelTest, whose kit starts
 * without controls; the macros and pads come alive when a test adds controls with the matching
 * ids. Changes also go the other way, from automation or a new preset, and appear after a tick or
 * a preset message. The tests of the default preset and of the plug-in start applications of their
 * own.
 */
#include "ctl/zuxi_keyboard.h"
#include "dlg/zuxdlg_view.h"
#include "panel_fixture.h"
#include "panels/ux_mainkeys.h"
#include "panels/ux_maintop.h"
#include "panels/uxc_levelslides.h"
#include "panels/uxc_vectorglob.h"
#include "panels/uxv_qvlnabout.h"
#include "params/system.h"
#include "support/gallery.h"

namespace {

using Patch = ux_mainpatch;
using Top = ux_maintop;

constexpr FourCC kKnob = "yyA1"_cc, kToggle = "yyA5"_cc, kMomentary = "yyA6"_cc;
// A control's id decides which element drives it: 201 belongs to the first knob, 211 to the
// toggle, 212 to the momentary button, and 701 and 702 to the left pad's axes.
constexpr int kKnobControl = 201, kToggleControl = 211, kMomentaryControl = 212;
constexpr int kLeftXControl = 701, kLeftYControl = 702;

TEST_F(PanelTest, MacrosDriveTheirControlsAndFollowThePreset) {
    EXPECT_FALSE(node(kKnob).isEnabled());
    addControl(kKnobControl, "Cutoff", 0.25f);
    addControl(kToggleControl, "Drive", 0, stdcontrol::kOnOff);
    addControl(kMomentaryControl, "Stab", 0, stdcontrol::kMomentary);
    EXPECT_EQ(node(Patch::labelOfMacro(kKnob)).getText(), "Cutoff");
    EXPECT_EQ(node(kKnob).getValue(), 0.25f);

    // Dragging up raises the value, from 0.25 to beyond 0.4 for 60 pixels.
    press(kKnob).dragBy(0, -60).release();
    EXPECT_GT(controlValue(kKnobControl), 0.4f);
    app.zuxaAutoParam_SetValue(kHostParam_MacroA1, 0.9f);
    // The knob takes over automated values on the fast tick, not at the moment they are set.
    app.tickFast();
    EXPECT_FLOAT_EQ(node(kKnob).getValue(), 0.9f);

    click(kToggle);
    EXPECT_EQ(controlValue(kToggleControl), 1);
    press(kMomentary);
    EXPECT_EQ(controlValue(kMomentaryControl), 1);
    mouse.release();
    EXPECT_EQ(controlValue(kMomentaryControl), 0);
    // Comparing the arrays matches the gestures parameter by parameter, so an end sent for the
    // wrong parameter cannot make up for a missing one.
    EXPECT_EQ(app.begun, app.ended);

    // A macro that loses its control must drop its value and label as well as being disabled, or
    // it would go on showing the former preset.
    app.bridge().dspPropSet(0, kVornSlot_PatchControls, 0, kVornPropID_GroupRemoveAll, 0);
    announcePreset();
    app.tickFast();
    for (const FourCC macro : {kKnob, kToggle}) {
        EXPECT_FALSE(node(macro).isEnabled());
        EXPECT_EQ(node(macro).getValue(), 0);
        EXPECT_EQ(node(Patch::labelOfMacro(macro)).getText(), "");
    }
}

TEST_F(PanelTest, VectorPadSendsItsMappedAxesInPairedGestures) {
    auto& pad = node<uxc_vectorglob>(Patch::kLeftGlob);
    click(Patch::kLeftGlob);
    EXPECT_EQ(app.begun[kHostParam_VectorLX], 0) << "nothing is mapped yet";

    addControl(kLeftXControl, "X", -0.6f);
    // The pad counts its axes from 0 to 1 and the control from -1 to 1: (-0.6 + 1) / 2 = 0.2.
    EXPECT_FLOAT_EQ(pad.getAxisValues().x, 0.2f);
    // The press at the centre first moves the axis to 0.5. A quarter more gives 0.75, which the
    // control receives as 2 * 0.75 - 1 = 0.5.
    press(Patch::kLeftGlob).dragBy(46.5f, 0);  // a quarter of the pad
    EXPECT_FLOAT_EQ(controlValue(kLeftXControl), 0.5f);
    app.zuxaAutoParam_SetValue(kHostParam_VectorLX, 0.1f);
    app.tickFast();
    EXPECT_FLOAT_EQ(pad.getAxisValues().x, 0.75f) << "automation moved it under the pointer";
    // The second axis gets its control while the button is down. This gesture began without it, so
    // the release must not send an end for it.
    addControl(kLeftYControl, "Y", 0);
    mouse.release();
    EXPECT_EQ(app.begun[kHostParam_VectorLY], 0);
    EXPECT_EQ(app.begun, app.ended);

    // Far beyond the edge the axes stop at their limits. Up on the screen is the positive end of
    // Y, hence 1 there and -1 for X.
    press(Patch::kLeftGlob).dragBy(-500, -500).release();
    EXPECT_EQ(controlValue(kLeftXControl), -1);
    EXPECT_EQ(controlValue(kLeftYControl), 1);

    // Alt-click returns both axes to where a fresh preset has them: the centre.
    mouse.holding(juce::ModifierKeys::altModifier);
    // The press is off the centre and is followed by a drag, yet both axes must stay at the
    // centre: with Alt held, the pointer's position does not count.
    pressAt(Patch::kLeftGlob, {60, 60}).dragBy(9, 9).release();
    EXPECT_EQ(controlValue(kLeftXControl), 0);
    EXPECT_EQ(controlValue(kLeftYControl), 0);
    EXPECT_EQ(pad.getAxisValues(), juce::Point(0.5f, 0.5f));
    // The three are the quarter drag, the drag into the corner and the Alt-click. The first click
    // of all came before the axis was mapped.
    EXPECT_EQ(app.begun[kHostParam_VectorLX], 3);

    app.zuxaAutoParam_SetValue(kHostParam_VectorLY, 0.125f);
    app.tickFast();
    EXPECT_EQ(pad.getAxisValues(), juce::Point(0.5f, 0.125f));

    mouse.holding(0);
    // The application closes with the button still down. The open gesture must be ended then, as
    // no release will follow.
    press(Patch::kLeftGlob);
    app.zuxaSysDestroy();
    EXPECT_EQ(app.begun, app.ended);
}

// A note and its release on the default preset, after a click on one button or a drag on one knob or pad.
std::vector<float> soundAfterDragging(std::optional<FourCC> control) {
    RunningApp app;
    app.zuxaCreateViews();
    if (control) {
        zux& target = *findNode(app, control);
        // A knob above its middle is turned down and other controls go up, so 80 pixels are not
        // wasted against a near end stop. A button has a reach of 0, which makes press and release
        // a plain click.
        const float direction = target.getKind() == kZuxKnob && target.isAboveHalf() ? -1 : 1;
        const float reach = target.getKind() == kZuxButton ? 0 : 80 * direction;
        TestMouse().press(*target.getComponent()).dragBy(reach, -reach).release();
    }
    app.noteOn(48);
    const auto held = app.render(0.5);
    app.noteOff(48);
    const auto released = app.render(0.25);
    std::vector<float> left;
    // Joins the left channel of the held and the released part, so a control that affects just the
    // release also shows up.
    for (const auto* sound : {&held, &released})
        std::copy_n(sound->getReadPointer(0), sound->getNumSamples(), std::back_inserter(left));
    return left;
}

TEST(DefaultPreset, EveryMacroAndPadChangesTheSound) {
    const auto plain = soundAfterDragging({});
    const auto difference = [&plain](const std::vector<float>& other) {
        // The root of the mean squared difference between two runs. The algorithm reads as many
        // samples from the second range as the first one has, so both must be rendered for the
        // same time.
        return std::sqrt(std::transform_reduce(plain.begin(), plain.end(), other.begin(), 0.0, std::plus(),
                                               [](double a, double b) { return (a - b) * (a - b); }) /
                         double(plain.size()));
    };
    // Two untouched runs have to agree to 1e-6 first. Otherwise a difference above 1e-4 could not
    // be put down to the control.
    ASSERT_LT(difference(soundAfterDragging({})), 1e-6) << "the preset does not repeat itself";
    for (const FourCC control :
         {"yyA1"_cc, "yyA2"_cc, "yyA3"_cc, "yyA4"_cc, "yyA5"_cc, "yyA6"_cc, "yyB1"_cc, "yyB2"_cc, "yyB3"_cc, "yyB4"_cc,
          "yyFX"_cc, "yyFB"_cc, FourCC(Patch::kLeftGlob), FourCC(Patch::kRightGlob)})
        EXPECT_GT(difference(soundAfterDragging(control)), 1e-4) << fourCCText(control);
}

TEST_F(PanelTest, OscillatorSwitchesBypassAndShowEmptySlots) {
    place(kVornSlot_Osc2, kVornType_Null);
    place(kVornSlot_Osc3, kVornType_Null);
    announcePreset();
    EXPECT_TRUE(node(Patch::kOscOn1).isOn());
    EXPECT_FALSE(node(Patch::kOscOn2).isEnabled());
    EXPECT_FALSE(node(Patch::kOscOn2).isOn());

    click(Patch::kOscOn1);
    // Reading the kit again must not switch the bypassed oscillator back on.
    announcePreset();
    EXPECT_FALSE(node(Patch::kOscOn1).isOn());
    // The other two slots are empty, so bypassing oscillator 1 has to leave silence. The note
    // stays held, and switching the oscillator on must bring it back without a new one.
    app.noteOn(60);
    EXPECT_LT(app.renderRms(0.2), 1e-4f);
    click(Patch::kOscOn1);
    EXPECT_GT(app.renderRms(0.2), 1e-3f);
}

TEST_F(PanelTest, TransportControlsWriteAndFollowThePatch) {
    press(Patch::kTempo).dragBy(0, -500).release();
    EXPECT_FLOAT_EQ(app.engineParam(kVornSlot_System, 0, sysblock::kTempo), 130);
    choose(Patch::kSyncMode, "KEYMNU_ExtSyncExb");
    EXPECT_EQ(app.patches().getFloatParam(kPatchKeySyncMode, -1), kSyncExternalBeat);
    click(Patch::kArpEnable);
    EXPECT_EQ(app.patches().getFloatParam(kPatchKeyArpEnable, -1), 1);

    // Written straight to the patch, so the panel learns of the values through the message alone.
    // The sync mode of 1.5 must still end on a mode that exists.
    app.patches().setFloatParam(kPatchKeyTempo, 90);
    app.patches().setFloatParam(kPatchKeySyncMode, 1.5f);
    app.patches().setFloatParam(kPatchKeyArpEnable, 0);
    announcePreset();
    EXPECT_EQ(node(Patch::kTempo).getText(), "90.0");
    EXPECT_EQ(node(Patch::kSyncMode).getParamValue(), kSyncExternal);
    EXPECT_FALSE(node(Patch::kArpEnable).isOn());

    // Values that a damaged preset might hold: no number gives the tempo 120, in the engine as
    // well as in the text, and a huge sync mode ends on kSyncExternalBeat.
    app.patches().setFloatParam(kPatchKeyTempo, std::numeric_limits<float>::quiet_NaN());
    app.patches().setFloatParam(kPatchKeySyncMode, 1e9f);
    announcePreset();
    EXPECT_EQ(node(Patch::kTempo).getText(), "120.0");
    EXPECT_EQ(app.engineParam(kVornSlot_System, 0, sysblock::kTempo), 120);
    EXPECT_EQ(node(Patch::kSyncMode).getParamValue(), kSyncExternalBeat);
}

TEST_F(PanelTest, OutputStripMetersAndSetsTheLevel) {
    auto& strip = node<uxc_levelslides>(Patch::kOutputLevels);
    app.noteOn(60);
    const auto sound = app.render(0.2);
    app.tickFast();
    // The meter shows the highest sample of the left channel in decibels, compared with the very
    // sound that was rendered.
    EXPECT_NEAR(strip.getChildValue(uxc_levelslides::kLeftMeter),
                juce::Decibels::gainToDecibels(sound.findMinMax(0, 0, sound.getNumSamples()).getEnd()), 0.01);

    mouse.press(*strip.findChild(uxc_levelslides::kFader)->getComponent()).dragBy(0, 20).release();
    EXPECT_LT(app.bridge().getOutputLevelPan(), -10);
    // The engine and the fader must agree after the drag, to within a hundredth of a decibel.
    EXPECT_NEAR(app.bridge().getOutputLevelPan(), strip.getChildValue(uxc_levelslides::kFader), 0.01);

    app.patches().setFloatParam(kPatchKeyOutputLevel, -6);
    announcePreset();
    EXPECT_NEAR(strip.getChildValue(uxc_levelslides::kFader), -6, 0.01);
}

TEST_F(PanelTest, TopBarShowsLoadAndVoicesAndSilences) {
    app.tickFast();
    const juce::String idle = node(Top::kVoices).getText();
    app.tickSecond();  // the load is read once a second
    EXPECT_THAT(node(Top::kLoad).getText().toStdString(), testing::MatchesRegex("[0-9]+\\.[0-9]{3}%"));
    click(ux_mainkeys::kKeyboard);
    app.noteOn(40);
    EXPECT_GT(app.renderRms(0.1), 1e-3f);
    app.tickFast();
    EXPECT_NE(node(Top::kVoices).getText(), idle);

    // The note at 40 is still held and gets no release, so just the panic button can bring the
    // voices back to the idle text. Rendering lets the engine act on it before the tick reads the
    // count.
    click(Top::kPanic);
    app.render(0.1);
    app.tickFast();
    EXPECT_EQ(node(Top::kVoices).getText(), idle);
}

TEST_F(PanelTest, AnEditorRestsThePanelsAndItsClosingRefreshesThem) {
    auto& keyboard = node<zuxi_keyboard>(ux_mainkeys::kKeyboard);
    // A key held by a finger when the editor opens would never see its release, so opening has to
    // let it go.
    keyboard.setFingerNote(60, 1, 0);
    findNode<Top>(app)->openEditor(Top::kPatchEditorDialog, std::make_unique<zux_view>(app));
    EXPECT_EQ(keyboard.getKeyFlags(60), 0u);

    // No preset message is sent here: closing the dialog alone must make the panels notice the
    // emptied slot.
    place(kVornSlot_Osc1, kVornType_Null);
    ASSERT_NE(app.topDialog(), nullptr);
    app.topDialog()->close();
    EXPECT_FALSE(node(Patch::kOscOn1).isEnabled());
}

TEST_F(PanelTest, KeyButtonsScrollAndZoomWithinLimits) {
    auto& keyboard = node<zuxi_keyboard>(ux_mainkeys::kKeyboard);
    const int firstKey = keyboard.getLowestVisibleKey();
    click(ux_mainkeys::kHigherKeys);
    EXPECT_EQ(keyboard.getLowestVisibleKey(), firstKey + 1);
    const float width = keyboard.getKeyWidth();
    // The scale doubles the keys' width and is then taken back. The first visible key must survive
    // both changes.
    app.setScale(2);
    EXPECT_EQ(keyboard.getKeyWidth(), 2 * width);
    app.setScale(1);
    EXPECT_EQ(keyboard.getLowestVisibleKey(), firstKey + 1) << "resizing scrolled the keys";
    for (const auto& [button, limit] : {std::pair(ux_mainkeys::kWiderKeys, 70), {ux_mainkeys::kNarrowerKeys, 13}}) {
        // Sixty clicks go well past either limit, so the width has to stop at 70 and at 13.
        for (int i = 0; i < 60; ++i) click(button);
        EXPECT_EQ(keyboard.getKeyWidth(), limit);
    }
}

TEST_F(PanelTest, TheWholeLogoOpensTheAboutPage) {
    // The press goes through the whole window, so it fails to open the page if the overlapping
    // panel keeps it for itself.
    pressAt(Top::kLogo, {70, 85}).release();  // where the patch panel overlaps the bar
    ASSERT_NE(app.topDialog(), nullptr);
    const zux_view& page = *findNode<uxv_qvlnabout>(app)->getContent();
    EXPECT_EQ(page.findChild(uxv_qvlnabout::kVersion)->getText(), "version 2.5.0");
    EXPECT_EQ(page.findChild(uxv_qvlnabout::kEdition)->getText(), "Quorvelin (APP)");
    saveToGallery(app, "about");
}

TEST(PluginPanels, AreShorterAndShowFewerDecimals) {
    RunningApp plugin(kZuxUIPlugin);
    plugin.zuxaCreateViews();
    plugin.tickFast();
    // The load is renewed on the one-second tick. A plug-in shows it with two decimals, the
    // standalone with three.
    plugin.tickSecond();
    EXPECT_EQ(findNode<zuxi_keyboard>(plugin)->getHeight(), 72);
    EXPECT_THAT(findNode(plugin, Top::kLoad)->getText().toStdString(), testing::MatchesRegex("[0-9]+\\.[0-9]{2}%"));
    saveToGallery(plugin, "main-plugin");
}

TEST_F(PanelTest, Gallery) {
    const std::pair<int, const char*> knobs[] = {{201, "CUTOFF"}, {202, "RESO"},  {203, "ATTACK"}, {204, "RELEASE"},
                                                 {301, "DETUNE"}, {302, "WIDTH"}, {303, "MOTION"}, {401, "FX MIX"},
                                                 {701, "X"},      {702, "Y"},     {801, "X"}};
    // Spreads the knobs from 1/8 to 7/8 so that none rests at an end: 201 gives (5 + 1) / 8 = 0.75
    // and 701 gives (1 + 1) / 8 = 0.25.
    for (const auto& [id, name] : knobs) addControl(id, name, float(id % 7 + 1) / 8);
    addControl(kToggleControl, "DRIVE", 1, stdcontrol::kOnOff);
    addControl(402, "FX BYPASS", 0, stdcontrol::kOnOff);
    set(kVornSlot_Osc1, 0, shapetresk::waveParam(2, shapetresk::kWaveShape), 44);
    // Held through all pictures, so the meters and displays have sound to show.
    app.noteOn(48);

    const std::pair<FourCC, const char*> views[] = {
        {Patch::kViewOutput, "output"}, {Patch::kEditWave, "wave"}, {Patch::kEditPitchVolume, "pitch"}};
    forEachLook([&](const juce::String& look, float scale) {
        // The views are told of the new theme and scaled before the first picture of each look.
        // Each view is then opened by its button and given some sound and a tick, so the picture
        // shows it at work.
        app.zuxaSendAppMsg(kZuxMsgTheme);
        app.setScale(scale);
        for (const auto& [button, name] : views) {
            click(button);
            app.render(0.2);
            app.tickFast();
            saveToGallery(app, juce::String("main-") + name + "-" + look);
        }
    });
}

}  // namespace
