/*
 * Builds the main patch panel from constexpr tables: the scope ring with its view and edit
 * buttons, the macro controls, the vector pads, the level strips and the transport controls. The
 * refresh methods copy the state of the application, the patch and the oscillators into the
 * controls, at the start and again when a preset message arrives. In the other direction,
 * onChildGestureEnd sorts committed clicks by the tables that pair a button with a number. What
 * the scope shows is decided by scopeMode, and applyScopeMode brings ring and buttons into line
 * with it.
 */
#include "panels/ux_mainpatch.h"

#include "ctl/zuxi_button_variants.h"
#include "kivapp_params.h"
#include "kivqir/kivqir_db.h"
#include "panels/uxc_levelslides.h"
#include "panels/uxc_vectorglob.h"
#include "params/controls.h"
#include "scope/uxc_scopering.h"
#include "zux_app.h"

namespace {

using Panel = ux_mainpatch;

constexpr int kViewGroup = 333;
constexpr size_t kMostMacroNameBytes = 31;

constexpr zuxViewLayoutRec caption(zuxRect rect, std::string_view text, uint32_t colour, uint32_t align,
                                   float fontAdjust = 2) {
    return zuxLabel(kZuxNoId, rect, text).font(kFontRoleDisplayItalic, fontAdjust).withFlagsA(colour).withFlagsB(align);
}

constexpr zuxViewLayoutRec toggle(FourCC id, zuxRect rect, uint32_t family, uint32_t shape) {
    return zuxRec(kZuxShapeButton, id, rect).withFlagsA(kZuxModeToggle | family).withStyle(shape);
}

constexpr zuxListItemRecord kSyncModes[] = {
    zuxItem(1, "KEYMNU_ExtSyncInt", kSyncInternal),
    zuxItem(2, "KEYMNU_ExtSyncExt", kSyncExternal),
    zuxItem(3, "KEYMNU_ExtSyncExb", kSyncExternalBeat),
};

// clang-format off
constexpr zuxViewLayoutRec kLayout[] = {
    caption({  4, 221, 60, 28}, "KEY_UI_Input",  kZuxDim, kZuxTextLeft).font(kZuxFontText, -3),
    caption({955, 301, 60, 28}, "KEY_UI_Output", kZuxDim, kZuxTextRight).font(kZuxFontText, -3),

    caption({455, 16, 58, 23}, "OSC 1", kZuxFamilyB | kZuxDim, kZuxTextLeft),
    caption({455, 52, 58, 23}, "OSC 2", kZuxFamilyB | kZuxDim, kZuxTextLeft),
    caption({455, 88, 58, 23}, "OSC 3", kZuxFamilyB | kZuxDim, kZuxTextLeft),
    toggle(Panel::kOscOn1,     {424, 16, 19, 19}, kZuxFamilyB, kZuxShapeRightTriangle),
    toggle(Panel::kOscOn2,     {424, 52, 19, 19}, kZuxFamilyB, kZuxShapeRightTriangle),
    toggle(Panel::kOscOn3,     {424, 88, 19, 19}, kZuxFamilyB, kZuxShapeRightTriangle),
    toggle(Panel::kViewOsc1,   {512,  8, 28, 28}, kZuxFamilyA, kZuxShapeCircle),
    toggle(Panel::kViewOsc2,   {512, 44, 28, 28}, kZuxFamilyA, kZuxShapeCircle),
    toggle(Panel::kViewOsc3,   {512, 80, 28, 28}, kZuxFamilyA, kZuxShapeCircle),
    toggle(Panel::kViewOutput, {572,  8, 28, 28}, kZuxFamilyA, kZuxShapeSineCircle),

    caption({679, 437, 66, 23}, "WAVE",      kZuxFamilyC | kZuxDim, kZuxTextCentred),
    caption({270, 488, 85, 23}, "PITCH-VOL", kZuxDim, kZuxTextRight),
    caption({667, 488, 85, 23}, "PHASE-DC",  kZuxDim, kZuxTextLeft),
    toggle(Panel::kEditWave,        {697, 418, 30, 19}, kZuxFamilyC, kZuxShapeTriangle),
    toggle(Panel::kEditPitchVolume, {360, 489, 32, 18}, kZuxFamilyA, kZuxShapeRightTriangle | kZuxShapeMirrored),
    toggle(Panel::kEditPhaseDc,     {631, 489, 32, 18}, kZuxFamilyA, kZuxShapeRightTriangle),

    toggle(Panel::kArpEnable, {821, 31, 36, 17}, kZuxFamilyB, kZuxShapeSlanted | kZuxShapeMirrored)
        .hostParam(kHostParam_ArpEnable),
    zuxRec(kZuxValueLabel, Panel::kTempo, {867, 53, 83, 42}).font(kFontRoleDisplayItalic, 18).withFlagsB(kZuxTextCentred)
        .range(1, 480, 120).withParam1(1).appParam(kLonerParam_Tempo).patchParam(kPatchKeyTempo),
    caption({806, 57, 58, 18}, "ARP",             kZuxFamilyB | kZuxDim, kZuxTextCentred, 0),
    caption({806, 73, 58, 18}, "ON/OFF",          kZuxFamilyB | kZuxDim, kZuxTextCentred, 0),
    caption({886, 31, 45, 19}, "KEY_UI_BPMLabel", kZuxDim, kZuxTextCentred, 5),
    zuxRec(kZuxMenu, Panel::kSyncMode, {931, 31, 65, 19}).font(kFontRoleMenu, -2).items(kSyncModes, 0)
        .appParam(kLonerParam_SyncMode).patchParam(kPatchKeySyncMode),
};

struct Macro {
    FourCC id;
    KivHostParam param;
    zuxWidgetKind kind;
    int x, y;
    // Extra distance of the label below a knob. FX Mix has 20, so its label starts at 68 + 20 + 50
    // = 138.
    int labelDrop = 0;
};

constexpr Macro kMacros[] = {
    {"yyA1"_cc, kHostParam_MacroA1,  kZuxKnob,    92,  73},
    {"yyA2"_cc, kHostParam_MacroA2,  kZuxKnob,   192,  73},
    {"yyA3"_cc, kHostParam_MacroA3,  kZuxKnob,    92, 153},
    {"yyA4"_cc, kHostParam_MacroA4,  kZuxKnob,   192, 153},
    {"yyA5"_cc, kHostParam_MacroB1,  kZuxButton,  92, 245},
    {"yyA6"_cc, kHostParam_MacroB2,  kZuxButton, 192, 245},
    {"yyB1"_cc, kHostParam_MacroC1,  kZuxKnob,   784, 153},
    {"yyB2"_cc, kHostParam_MacroC2,  kZuxKnob,   884, 153},
    {"yyB3"_cc, kHostParam_MacroC3,  kZuxKnob,   784, 233},
    {"yyB4"_cc, kHostParam_MacroC4,  kZuxKnob,   884, 233},
    {"yyFX"_cc, kHostParam_FxMix,    kZuxKnob,   707,  68, 20},
    {"yyFB"_cc, kHostParam_FxBypass, kZuxButton, 619,  69},
};

struct Glob {
    FourCC id;
    zuxRect rect;
    KivHostParam xParam, yParam;
};

constexpr Glob kGlobs[] = {
    {Panel::kLeftGlob,  { 46, 300, 220, 220}, kHostParam_VectorLX, kHostParam_VectorLY},
    {Panel::kRightGlob, {758, 300, 220, 220}, kHostParam_VectorRX, kHostParam_VectorRY},
};

// A button, and the view or edit mode that it stands for.
struct Choice {
    FourCC button;
    int number;
};

// Oscillators count from 1 here, and the same numbers select their views in kViews.
constexpr Choice kOscSwitches[] = {{Panel::kOscOn1, 1}, {Panel::kOscOn2, 2}, {Panel::kOscOn3, 3}};
constexpr Choice kViews[]       = {{Panel::kViewOsc1, 1}, {Panel::kViewOsc2, 2}, {Panel::kViewOsc3, 3},
                                   {Panel::kViewOutput, kScopeOutput}};
constexpr Choice kEditModes[]   = {{Panel::kEditWave, kScopeEditWave}, {Panel::kEditPitchVolume, kScopeEditPitchVolume},
                                   {Panel::kEditPhaseDc, kScopeEditPhaseDc}};
// clang-format on

std::optional<int> numberOf(std::span<const Choice> choices, FourCC button) {
    // Empty for a button that is not in the table, which lets onChildGestureEnd try one table
    // after another.
    const auto choice = std::ranges::find(choices, button, &Choice::button);
    return choice == choices.end() ? std::nullopt : std::optional(choice->number);
}

std::array<zuxViewLayoutRec, 2> layoutOf(const Macro& macro) {
    const auto [id, param, kind, x, y, labelDrop] = macro;
    const bool knob = kind == kZuxKnob;
    // The label is 70 wide and starts 10 to the left, which centres it on a knob of 50: for x =
    // 92, both have their middle at 117.
    const zuxRect labelRect = knob ? zuxRect{x - 10, y + labelDrop + 50, 70, 20} : zuxRect{x - 10, y + 24, 70, 18};
    return {zuxLabel(Panel::labelOfMacro(id), labelRect, "")
                .font(kFontRoleDisplayItalic, -1)
                .withFlagsA(kZuxFamilyB)
                .withFlagsB(kZuxTextCentred),
            zuxRec(kind, id, knob ? zuxRect{x, y, 50, 50} : zuxRect{x + 3, y, 42, 17})
                .withFlagsA(kZuxTab | kZuxStyleFillOn | kZuxFamilyB)
                .frame(2)
                .hostParam(param)};
}

}  // namespace

void ux_mainpatch::applyLayoutRects(const zuxRectTable& rects) {
    zux_view::applyLayoutRects(rects);
    setInterceptsMouseClicks(false, true);  // it overlaps the top bar
    createChildren(kLayout);
    // Puts the view buttons in one group, as one view is shown at a time. The children must exist
    // by now, since the result of findChild is used unchecked.
    for (const Choice& view : kViews) findChild(view.button)->setProperty(kZuxPropRadioGroup, kViewGroup);
    // A key would toggle one of these without a committed gesture.
    forEachChild([](zux& child) {
        if (child.getKind() == kZuxShapeButton) child.getComponent()->setWantsKeyboardFocus(false);
    });

    // Comes before the macros and the scope mode: buildMacroControls ends with a refresh that
    // looks up the vector pads, and applyScopeMode uses scopeRing. Both are made here.
    buildInstruments();
    buildMacroControls();
    refreshTransportControls();
    applyScopeMode();
    activate();
}

void ux_mainpatch::buildInstruments() {
    scopeRing = &addFromLayout<uxc_scopering>(zuxRec(kZuxView, kScopeRing, {312, 120, 400, 400}));
    // The ring is added after the buttons of kLayout and its square covers some of them, such as
    // kEditWave at {697, 418}. At the back, it leaves them visible and clickable.
    scopeRing->toBack();
    addFromLayout<uxc_levelslides>(zuxRec(kZuxView, kInputLevels, {2, 54, 60, 168}), uxc_levelslides::kInput);
    addFromLayout<uxc_levelslides>(zuxRec(kZuxView, kOutputLevels, {957, 134, 60, 168}), uxc_levelslides::kOutput);
    // refreshVectorGlobs finds the pads by this id.
    for (const Glob& glob : kGlobs) addAt<uxc_vectorglob>(glob.rect, glob.xParam, glob.yParam).setId(glob.id);
}

void ux_mainpatch::buildMacroControls() {
    for (const Macro& macro : kMacros) {
        createChildren(layoutOf(macro));
        findChild(macro.id)->setRange(0, 1);  // no snapping, so that a fine drag moves a knob
    }
    refreshMacroControls();
}

// Shows what the current preset assigns to each macro: value, default, name, fill style and, for a
// button, whether it is momentary. A macro without an assignment is disabled, set to 0 and left
// without a label, so nothing of the previous preset remains. The pads and oscillator buttons
// follow, so one call covers everything that depends on the assignments.
void ux_mainpatch::refreshMacroControls() {
    const zux_app& application = zux_app::of(*this);
    for (const Macro& macro : kMacros) {
        const zuxParamInfo info = application.zuxaAutoParam_GetInfo(macro.param);
        zux& control = *findChild(macro.id);
        control.setEnabled(info.mapped);
        control.setDefaultValue(info.mapped ? application.zuxaAutoParam_GetDefault(macro.param) : 0);
        control.setValue(info.mapped ? application.zuxaAutoParam_GetValue(macro.param) : 0);
        // The mask confines the change to the style byte, so the colour family and other flags
        // from the layout stay.
        control.replaceFlagsA(info.mapped ? kivTypeIndexMap(info.fillType) : kZuxStyleNone, kZuxStyleByte);
        if (macro.kind == kZuxButton)
            control.replaceFlagsA(info.controlType == stdcontrol::kMomentary ? kZuxModeMomentary : kZuxModeToggle,
                                  kZuxModeMask);
        findChild(labelOfMacro(macro.id))
            ->setText(info.mapped ? zuxBoundedText<kMostMacroNameBytes>(info.name).toString() : "");
    }
    refreshVectorGlobs();
    refreshOscButtons();
}

void ux_mainpatch::refreshVectorGlobs() {
    const zux_app& application = zux_app::of(*this);
    for (const Glob& glob : kGlobs) {
        auto& pad = *findChild<uxc_vectorglob>(glob.id);
        // The axes are handled separately, because a preset may assign one of a pad's two
        // parameters and not the other.
        for (const int param : {glob.xParam, glob.yParam}) {
            if (application.zuxaAutoParam_GetInfo(param).mapped) {
                pad.setParamAssigned(param, true);
                pad.setAxisValue(param, application.zuxaAutoParam_GetValue(param));
            } else {
                pad.clearParam(param);
            }
        }
    }
}

void ux_mainpatch::refreshOscButtons() {
    for (const auto [button, number] : kOscSwitches) {
        const ScopeOscillator oscillator(*this, number);
        FourCC type = kFourCCNone;
        bool bypassed = false, canBypass = false;
        // The order counts: the bypass state is asked for only once the slot has proved to hold a
        // real type. A negative result from either query makes the oscillator count as absent.
        const bool present = oscillator.getType(type) >= 0 && type != kFourCCNone && type != kVornType_Null &&
                             oscillator.getBypass(bypassed, canBypass) >= 0;
        // An oscillator that cannot be bypassed has a disabled button, which still lights while it
        // plays. An absent one is disabled and dark.
        findChild(button)->setEnabled(present && canBypass);
        findChild(button)->setOn(present && !bypassed);
    }
}

// Also the way by which a new sync mode reaches the engine: the menu's assignment is set up first,
// and its value is then read back and sent. The arpeggiator's button is lit from the patch, with
// off as the fallback.
void ux_mainpatch::refreshTransportControls() {
    setupChildAssignment(kTempo, true);
    setupChildAssignment(kSyncMode, true);
    if (axio* bridge = getApp().zuxaGetAxio())
        bridge->dspxSetFromPrefs_MasterSync(int(findChild(kSyncMode)->getParamValue()));
    if (kivqir_db* library = getApp().zuxaGetPatchDB())
        findChild(kArpEnable)->setOn(library->getFloatParam(kPatchKeyArpEnable, 0) >= 0.5f);
}

// The order matters. The ring gets its view first, because the kind of oscillator that it then
// reports limits the segment, and only the limited segment is passed on with the edit mode. The
// buttons are set last, from scopeMode and not from the click, so they cannot disagree with the
// ring.
void ux_mainpatch::applyScopeMode() {
    scopeRing->setOscillatorMode(scopeMode.getView());
    scopeMode.limitSegment(scopeRing->getOscillatorKind());
    scopeRing->setEditState(scopeMode.getEditMode(), scopeMode.getSegment());
    for (const auto [button, view] : kViews) findChild(button)->setOn(view == scopeMode.getView());
    for (const auto [button, mode] : kEditModes) findChild(button)->setOn(mode == scopeMode.getEditMode());
}

void ux_mainpatch::onChildGestureEnd(zux& child, bool committed) {
    if (!committed) return;
    const FourCC childId = child.getId();
    // The menu already holds the new mode, and the refresh sends it to the engine.
    if (childId == kSyncMode) return refreshTransportControls();
    if (const auto oscillator = numberOf(kOscSwitches, childId)) {
        // The button means "on" and the call means "bypass", hence the negation.
        ScopeOscillator(*this, *oscillator).setBypass(!child.isAboveHalf());
        return;
    }

    // The ring's selector carries a segment number as its value, while the buttons are looked up
    // in their tables. A view button that has just gone off changes nothing. Whatever does change
    // scopeMode goes on to applyScopeMode.
    if (childId == uxc_scopering::kRingSelector)
        scopeMode.selectSegment(int(child.getValue()));
    else if (const auto mode = numberOf(kEditModes, childId))
        scopeMode.toggleEditMode(*mode);
    else if (const auto view = numberOf(kViews, childId); view && child.isAboveHalf())
        scopeMode.selectView(*view);
    else
        return;
    applyScopeMode();
}

void ux_mainpatch::onAppMessage(FourCC message, int argument) {
    switch (message) {
        // The ring is refreshed before the scope mode is applied, because the new preset may have
        // another kind of oscillator in the view, and with it another limit for the segment.
        case kZuxMsgPresets:
            refreshMacroControls();
            refreshTransportControls();
            scopeRing->refresh();
            applyScopeMode();
            for (const FourCC strip : {kInputLevels, kOutputLevels}) findChild(strip)->onAppMessage(message, argument);
            break;
        case kZuxMsgLanguage:
        // These two go through the base class. The editor's message below goes to the ring alone.
        case kZuxMsgTheme: zux_view::onAppMessage(message, argument); break;
        case kZuxMsgEditorWindow: scopeRing->onAppMessage(message, argument); break;
    }
}
