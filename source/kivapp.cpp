/*
 * Supplies the product's parameter tables to zux_app, builds and stacks the four panels, and turns
 * parameter changes into engine calls. The panels array is filled when the views are first
 * created, survives their removal and is emptied on destruction, so the code that walks it copes
 * with null slots. An arpeggiator change is applied at once, but its message to the panels waits
 * in an atomic until zuxaOnParamsSettled sends it.
 */
#include "kivapp.h"

#include "kiv_log.h"
#include "kiv_theme.h"
#include "kivqir/kivqir_db.h"
#include "panels/ux_mainbg.h"
#include "panels/ux_mainkeys.h"
#include "panels/ux_mainpatch.h"
#include "panels/ux_maintop.h"
#include "params/controls.h"
#include "params/system.h"

namespace {

// Defaults are plain values in the destination's range, where a fresh preset has them. A fresh preset's control rests
// at 0, which is its centre when it works both ways.
constexpr ZUXAPP_PARAMDEF control(FourCC id, const char* name, zuxParamKind kind, int controlId) {
    return {id, name, kind, 0, kZuxDestControl, kVornSlot_Controls, controlId};
}

// clang-format off
constexpr ZUXAPP_PATCHPARAMDEF kPatchParams[] = {
    // key                   min   max   default
    {kPatchKeyTempo,         1,    480,  120},
    {kPatchKeySyncMode,      0,    2.9f, 0},
    {kPatchKeyArpEnable,     0,    1,    0},
    {kPatchKeyArpSelection,  0,    0,    0, kNoPatternName},
    {kPatchKeyInputLevel,    -100, 24,   -100},
    {kPatchKeyOutputLevel,   -100, 24,   0},
};

// Takes key and default from the row of kPatchParams, so that a value cannot have one default for
// hosts and another in patches. Output Level, for instance, gets its 0 from row 5.
constexpr ZUXAPP_PARAMDEF patchValue(FourCC id, const char* name, zuxParamKind kind, KivAppPatchParam row) {
    return {id, name, kind, kPatchParams[row].defaultValue, kZuxDestPatch, kPatchParams[row].id, row};
}

// Hosts store automation by row, so the order must never change.
constexpr ZUXAPP_PARAMDEF kHostParams[kHostParamCount] = {
    control(   "yyA1"_cc, "Macro A1",     kZuxParamContinuous, panelcontrol::kMacroA1),
    control(   "yyA2"_cc, "Macro A2",     kZuxParamContinuous, panelcontrol::kMacroA2),
    control(   "yyA3"_cc, "Macro A3",     kZuxParamContinuous, panelcontrol::kMacroA3),
    control(   "yyA4"_cc, "Macro A4",     kZuxParamContinuous, panelcontrol::kMacroA4),
    control(   "yyA5"_cc, "Macro B1",     kZuxParamToggle,     panelcontrol::kMacroB1),
    control(   "yyA6"_cc, "Macro B2",     kZuxParamToggle,     panelcontrol::kMacroB2),
    control(   "yyB1"_cc, "Macro C1",     kZuxParamContinuous, panelcontrol::kMacroC1),
    control(   "yyB2"_cc, "Macro C2",     kZuxParamContinuous, panelcontrol::kMacroC2),
    control(   "yyB3"_cc, "Macro C3",     kZuxParamContinuous, panelcontrol::kMacroC3),
    control(   "yyB4"_cc, "Macro C4",     kZuxParamContinuous, panelcontrol::kMacroC4),
    control(   "yyFX"_cc, "FX Mix",       kZuxParamContinuous, panelcontrol::kEffectMix),
    control(   "yyFB"_cc, "FX Bypass",    kZuxParamToggle,     panelcontrol::kEffectBypass),
    control(   "yyV1"_cc, "Vector L X",   kZuxParamContinuous, panelcontrol::kVectorLeftX),
    control(   "yyV2"_cc, "Vector L Y",   kZuxParamContinuous, panelcontrol::kVectorLeftY),
    control(   "yyV3"_cc, "Vector R X",   kZuxParamContinuous, panelcontrol::kVectorRightX),
    control(   "yyV4"_cc, "Vector R Y",   kZuxParamContinuous, panelcontrol::kVectorRightY),
    patchValue("yyL1"_cc, "Input Level",  kZuxParamContinuous, kAppPatchParam_Idx_InputLevel),
    patchValue("yyL0"_cc, "Output Level", kZuxParamContinuous, kAppPatchParam_Idx_OutputLevel),
    patchValue("yyL2"_cc, "Arp Enable",   kZuxParamToggle,     kAppPatchParam_Idx_ArpEnable),
};

constexpr ZUXAPP_PARAMDEF kLonerParams[] = {
    patchValue("yzA1"_cc, "Tempo",         kZuxParamContinuous, kAppPatchParam_Idx_Tempo),
    patchValue("yzA2"_cc, "Sync Mode",     kZuxParamContinuous, kAppPatchParam_Idx_SyncMode),
    patchValue("yzA3"_cc, "Arp Selection", kZuxParamText,       kAppPatchParam_Idx_ArpSelection),
};
// clang-format on

struct PanelPlan {
    std::unique_ptr<zux_view> (*construct)(zuxParent);
    // In design pixels. Where there are two rectangles, they go with the two of kDesignBounds: the
    // keys end at 603 + 102 = 705 of 708, or at 603 + 72 = 675 of 678.
    zuxRectTable rects;
};

template <class View>
std::unique_ptr<zux_view> construct(zuxParent parent) {
    return std::make_unique<View>(parent);
}

// From back to front.
constexpr PanelPlan kPanelPlans[kivapp::kPanelCount] = {
    {construct<ux_mainbg>, kivapp::kDesignBounds},
    {construct<ux_maintop>, {{3, 3, 1018, 98}}},
    {construct<ux_mainpatch>, {{3, 72, 1018, 530}}},
    {construct<ux_mainkeys>, {{3, 603, 1018, 102}, {3, 603, 1018, 72}}},
};

// The order in which the panels are told, removed and destroyed.
constexpr kivapp::Panel kBackgroundLast[] = {kivapp::kPanelTop, kivapp::kPanelPatch, kivapp::kPanelKeys,
                                             kivapp::kPanelBackground};

const juce::Colour kColourWithoutViews(0xff0a0002);

bool isSwitchedOn(float value) { return value >= 0.5f; }

// Offers the row's default as the fallback, and limits what the patch holds to the row's range.
float storedValue(kiv_patch& patch, KivAppPatchParam index) {
    const ZUXAPP_PATCHPARAMDEF& row = kPatchParams[index];
    return row.limit(patch.getFloatParam(row.id, row.defaultValue));
}

}  // namespace

kivapp::kivapp(zuxAppBuild build) : zux_app(build, {kHostParams, kLonerParams, kPatchParams}) {
    setOpaque(true);
    setBounds(kDesignBounds[build.uiKind].toJuce());
}

// Has to happen in this destructor: by the time ~zux_app runs, the panels are gone and a virtual
// call no longer reaches the hooks of this class.
kivapp::~kivapp() { zuxaSysDestroy(); }

// Views

void kivapp::zuxaOnSystemUI() {
    zuxaInitMainView(*this, kDesignBounds[zuxaGetUIKind()]);
    // JUCE calls this by itself only when the size changes, so the bounds that the component
    // already has are passed on by hand.
    resized();
}

// Can run again after zuxaOnRemoveViews: a panel that still exists keeps its state and is only
// added back. The fonts come first, since the panels' layouts name them.
void kivapp::zuxaOnCreateViews() {
    kivFontInstallAll();
    for (size_t i = 0; i < panels.size(); ++i) {
        if (!panels[i]) {
            panels[i] = kPanelPlans[i].construct(*this);
            panels[i]->applyLayoutRects(kPanelPlans[i].rects);
            panels[i]->activate();
        }
        // Each one goes in front of those before it, so the order of the Panel enum is the
        // stacking order.
        addAndMakeVisible(*panels[i]);
    }
}

void kivapp::zuxaOnRemoveViews() {
    for (const Panel panel : kBackgroundLast) removeChildComponent(panels[panel].get());
}

void kivapp::zuxaOnDestroy() {
    // The move empties the slot before destroyNode runs, so anything that walks the panels
    // meanwhile skips this one. The view itself is deleted at the end of its turn, and a second
    // call finds nothing to do.
    for (const Panel panel : kBackgroundLast)
        if (const auto view = std::move(panels[panel])) view->destroyNode();
}

void kivapp::zuxaOnAppMsg(FourCC message, int argument) {
    for (const Panel panel : kBackgroundLast)
        if (panels[panel]) panels[panel]->onAppMessage(message, argument);
}

// The constructor declares the component opaque, so JUCE draws nothing behind it and the whole
// area must be filled, with or without panels.
void kivapp::paint(juce::Graphics& g) {
    g.fillAll(panels[kPanelBackground] ? kivThemeGetAppBGColor().withAlpha(1).toJuce() : kColourWithoutViews);
}

void kivapp::resized() {
    zuxaSetBounds(zuxRect::from(getBounds()));
    for (const auto& panel : panels)
        if (panel) panel->applyBounds();
}

// Patch values

void kivapp::zuxaAppParam_HandleAppParamSetValue(int index, float value) {
    if (zuxaGetEngineInstance() < 0) return;
    axio& bridge = *zuxaGetAxio();
    // A tempo of 600 becomes 480. An index outside the table keeps its value and ends in the log
    // below.
    if (juce::isPositiveAndBelow(index, std::size(kPatchParams))) value = kPatchParams[index].limit(value);
    float pan = 0;
    switch (index) {
        case kAppPatchParam_Idx_Tempo:
            kivLogIfErr("zuxaAppParam_HandleAppParamSetValue - dspParamSet kAppPatchParam_Idx_Tempo",
                        bridge.dspParamSet(0, kVornSlot_System, 0, sysblock::kTempo, value));
            break;
        // The cast drops the fraction: the row's top of 2.9 gives 2, so the range covers the modes
        // 0, 1 and 2.
        case kAppPatchParam_Idx_SyncMode: bridge.dspxSetFromPrefs_MasterSync(int(value)); break;
        case kAppPatchParam_Idx_ArpEnable:
            bridge.dspTrakGeenEnable(isSwitchedOn(value));
            // Holds just the latest state: if the switch changes twice before the parameters
            // settle, the panels get one message, with the second.
            arpEnableNews = isSwitchedOn(value);
            break;
        case kAppPatchParam_Idx_InputLevel:
            // Level and pan are set together, so the current pan is read first and handed back
            // unchanged.
            bridge.getInputLevelPan(&pan);
            bridge.setInputLevelPan(value, pan);
            break;
        case kAppPatchParam_Idx_OutputLevel:
            bridge.getOutputLevelPan(&pan);
            bridge.setOutputLevelPan(value, pan);
            break;
        // The arpeggiator's selection lands here too, because it is set as text.
        default: kivLogPrintf("zuxaAppParam_HandleAppParamSetValue - Unknown Param Index: %d", index);
    }
}

void kivapp::zuxaAppParam_HandleAppParamSetString(int index, const juce::String& text) {
    if (index != kAppPatchParam_Idx_ArpSelection)
        return kivLogPrintf("kivapp - zuxaAppParam_HandleAppParamSetString - Unknown Param Index: %d", index);
    kivqir_db* patches = zuxaGetPatchDB();
    if (!patches) return;
    patches->loadFactoryTrakByName(text, isSwitchedOn(storedValue(*patches, kAppPatchParam_Idx_ArpEnable)));
    // A pattern brings clock settings of its own.
    zuxaAppParam_HandleAppParamSetValue(kAppPatchParam_Idx_SyncMode,
                                        storedValue(*patches, kAppPatchParam_Idx_SyncMode));
    arpSelectionNews = patches->findFactoryTrak(text);
}

void kivapp::zuxaOnParamsSettled() {
    // The exchange takes the news and clears it in one step, so a value stored by another thread
    // meanwhile is kept for the next time. Off is 0, which differs from kNoNews and is sent.
    if (const int on = arpEnableNews.exchange(kNoNews); on != kNoNews) zuxaSendAppMsg(kZuxMsgArpEnable, on);
    if (const int row = arpSelectionNews.exchange(kNoNews); row != kNoNews) zuxaSendAppMsg(kZuxMsgArpSelection, row);
}
