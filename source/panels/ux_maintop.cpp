/*
 * Builds the top bar from a constant table plus the selectors and menus, then keeps its readings
 * current from two ticks. The fast tick updates the notice and the voice count, the one-second
 * tick the load, and both do nothing while the application has no axio. Clicks on the bar's own
 * children open dialogs or end all notes. When an editor closes, onDialogEvent has the presets
 * read again. Children are found by id, so applyLayoutRects must run before ticks, gestures or
 * messages arrive.
 */
#include "panels/ux_maintop.h"

#include "axio.h"
#include "ctl/zuxi_logo.h"
#include "inspector/zuxv_vorneditor.h"
#include "kiv_log.h"
#include "kivqir/kivqir_db.h"
#include "panels/uxv_qvlnabout.h"
#include "params/system.h"
#include "zuxv_prefs.h"
#include "zuxvedit.h"
#include "zuxz_menus.h"
#include "zuxz_selector_arp.h"

namespace {

using Bar = ux_maintop;

// The four status labels share a top edge, a height of 15 and a font adjustment, so the table
// gives only what differs. A caption ends where its value begins: 930 + 40 = 970 for the load, 825
// + 45 = 870 for the voices.
constexpr zuxViewLayoutRec status(FourCC id, int x, int width, std::string_view text, uint32_t align) {
    return zuxLabel(id, {x, 0, width, 15}, text).font(kZuxFontText, -4).withFlagsB(align);
}

// clang-format off
constexpr zuxViewLayoutRec kLayout[] = {
    status(Bar::kLoad,          970, 50, "0.000",        kZuxTextLeft),
    status(Bar::kLoadCaption,   930, 40, "KEY_UI_CPU",   kZuxTextCentred),
    status(Bar::kVoices,        870, 50, "0.000",        kZuxTextLeft),
    status(Bar::kVoicesCaption, 825, 45, "KEY_UI_Voice", kZuxTextCentred),
    zuxLabel(Bar::kNotice, {360, 2, 318, 26}, "").font(kZuxFontText, -1).withFlagsB(kZuxTextCentred),
    zuxRec(kZuxButton, Bar::kSettings,    {719, 33, 32, 32}).withText("\uF013").font(kZuxFontIcons, 5),
    zuxRec(kZuxButton, Bar::kInspector,   {682, -1, 32, 32}).withText("\uF1E3").font(kZuxFontIcons, 1),
    zuxRec(kZuxButton, Bar::kPatchEditor, {682, 33, 32, 32}).withText("\uF1DE").font(kZuxFontIcons, 1),
    zuxRec(kZuxButton, Bar::kPanic,       {983, 33, 30, 32}).withText("!").font(kZuxFontText, 7),
    zuxRec(kZuxLogo,   Bar::kLogo,        { 10,  3, 90, 90}).withParam1(zuxi_logo::kSquare).withFlagsA(kZuxFamilyB),
    zuxLabel(kZuxNoId, {112, 9, 266, 80}, "APPX_LOGO_Name").font(kFontRoleLogo, 16.5f).withFlagsA(kZuxFamilyB)
        .withFlagsB(kZuxTextLeft | kZuxLogoFont),
};
// clang-format on

}  // namespace

// The view owns the selector once addChild has taken the pointer, and the returned reference is
// used to finish the setup. The id set here is the one that onAppMessage looks up.
template <class Selector>
void ux_maintop::addSelector(FourCC selectorId, zuxRect rect, zuxRect popupRect) {
    Selector& selector = addChild(std::make_unique<Selector>(this));
    selector.placeSelector(rect, popupRect);
    selector.setId(selectorId);
}

template <class Menu>
void ux_maintop::addMenu(FourCC menuId, zuxRect rect, float iconSize) {
    Menu& menu = addChild(std::make_unique<Menu>(this));
    menu.placeAt(rect, menuId);
    menu.setProperty(kZuxPropIconSize, iconSize);
}

void ux_maintop::applyLayoutRects(const zuxRectTable& rects) {
    zux_view::applyLayoutRects(rects);
    // The lines below dereference findChild's result unchecked, so the table's children must exist
    // by now.
    createChildren(kLayout);
    // These lie on a cord of the background, against which only the highlight colour reads well.
    for (const FourCC label : {kLoad, kLoadCaption, kVoices, kVoicesCaption, kNotice})
        findChild(label)->setPressed(true);
    // A hidden label and a null shownNotice belong together. If only the label were reset,
    // showNotice would find its key unchanged and leave a notice that still applies hidden.
    findChild(kNotice)->setVisible(false);
    shownNotice = nullptr;
    addSelector<zuxz_selector_kit>(kKitSelector, {385, 30, 255, 35}, {315, 67, 400, 530});
    addSelector<zuxz_selector_arp>(kArpSelector, {755, 30, 200, 35}, {745, 67, 220, 530});
    addMenu<zuxz_savemenu>(kSaveMenu, {643, 33, 32, 32}, 9);
    addMenu<zuxz_helpmenu>(kHelpMenu, {956, 33, 30, 32}, 7);
    // Ticks are requested last because their handlers look up labels made above.
    getApp().zuxaAddTickFast(*this);
    getApp().zuxaAddTickSecond(*this);
    activate();
}

void ux_maintop::onFastTick() {
    axio* bridge = getApp().zuxaGetAxio();
    if (!bridge) return;
    showNotice(*bridge);

    // Without an instance there are no voices to read, and the label keeps its last text. The
    // notice is handled before this test so that it stays current in that case too.
    if (bridge->getInstanceIndex() < 0) return;
    float count = 0;
    char text[kVornTextSize] = {};
    // The call delivers a number and a text, of which the bar shows the text. A negative result is
    // logged and shown as a question mark.
    const KivResultCode result = bridge->dspParamGet(0, kVornSlot_System, 0, sysblock::kVoices, count, text);
    kivLogIfErr("ux_maintop - viewTimerTick : VornSyn_ParamGet ERR", result);
    findChild(kVoices)->setText(result < 0 ? "?" : text);
}

// The load is the average since the last reading. Read every second it stays legible, and a window at rest repaints
// its label once a second rather than at every tick, as the audio thread's share moves in its last digits.
void ux_maintop::onSecondTick() {
    axio* bridge = getApp().zuxaGetAxio();
    if (!bridge) return;
    const int decimals = getApp().zuxaGetUIKind() == kZuxUIStandalone ? 3 : 2;
    // The load is a fraction of one: 0.0345 reads "3.450%" in the standalone program and "3.45%"
    // elsewhere.
    findChild(kLoad)->setText(juce::String::formatted("%0.*f%%", decimals, 100.0 * bridge->getCpuLoad()));
}

// Why there is no sound, or no library. The settings may open a device, a device may go away, and the other program
// may let go of the database.
void ux_maintop::showNotice(axio& bridge) {
    const kivqir_db* library = getApp().zuxaGetPatchDB();
    // A missing output takes precedence over a busy library, so when both apply the second shows
    // only after the first is cured.
    const char* notice = bridge.audioOutputIsMissing()                ? "KEY_UI_NoOutput"
                         : library && library->isWaitingForDatabase() ? "KEY_UI_LibraryBusy"
                                                                      : nullptr;
    // This compares addresses, not text. It works because each key is a literal written at one
    // place in this function, so the same state gives the same pointer at every tick. A key
    // assembled at run time would look new each time.
    if (notice == shownNotice) return;
    shownNotice = notice;
    zux& label = *findChild(kNotice);
    if (notice) label.setText(notice);
    label.setVisible(notice != nullptr);
}

// The message goes out only if the dialog did open. Its argument 1 is answered by the 0 that
// onDialogEvent sends on closing, and receivers depend on the two being paired.
void ux_maintop::openEditor(DialogId dialogId, std::unique_ptr<zux> editor) {
    if (zuxdlg_view_open(this, kZuxPlaceFull, dialogId, this, std::move(editor), {}, kZuxButtonsNone, true))
        getApp().zuxaSendAppMsg(kZuxMsgEditorWindow, 1);
}

void ux_maintop::onChildGestureEnd(zux& child, bool committed) {
    if (!committed || findChild(child.getId()) != &child) return;  // an open editor reports here too
    switch (child.getId()) {
        case kInspector: openEditor(kInspectorDialog, std::make_unique<zuxv_vorneditor>(this)); break;
        case kPatchEditor: openEditor(kPatchEditorDialog, std::make_unique<zuxvedit>(this)); break;
        case kSettings: zuxv_prefsapp::openDialog(this, kSettingsDialog); break;
        case kLogo:
            zuxdlg_view_open(this, kZuxPlaceLarge, kAboutDialog, this, std::make_unique<uxv_qvlnabout>(this), {},
                             kZuxButtonsNone, false);
            break;
        case kPanic:
            if (axio* bridge = getApp().zuxaGetAxio()) bridge->allNotesOff();
            break;
    }
}

void ux_maintop::onDialogEvent(zuxdlg& dialog, FourCC event) {
    const bool isEditor = dialog.getId() == kInspectorDialog || dialog.getId() == kPatchEditorDialog;
    if (!isEditor || event != kZuxDlgDidClose) return;
    getApp().zuxaSendAppMsg(kZuxMsgPresets);
    getApp().zuxaSendAppMsg(kZuxMsgEditorWindow, 0);
}

// Only language and theme changes reach the base class. Presets go to the three children that
// depend on them, and the arpeggio selection to its selector alone, so a child that needs another
// message must be given a case here.
void ux_maintop::onAppMessage(FourCC message, int argument) {
    switch (message) {
        case kZuxMsgPresets:
            for (const FourCC child : {kKitSelector, kArpSelector, kSaveMenu})
                findChild(child)->onAppMessage(message, argument);
            break;
        case kZuxMsgLanguage:
        case kZuxMsgTheme: zux_view::onAppMessage(message, argument); break;
        case kZuxMsgArpSelection: findChild(kArpSelector)->onAppMessage(message, argument); break;
    }
}
