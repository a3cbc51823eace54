// The patch editor's memory: its view state, the edits that are undo steps, and the way back through them.

#include "kiv_log.h"
#include "ved_engine.h"
#include "zux_app.h"
#include "zux_viewport.h"
#include "zuxvedit.h"

namespace {

constexpr const char* kFocusKey = "VED_UI_MAINSELID";

}  // namespace

// --- View state. It lives as long as the application, and never reaches the disk.

juce::PropertySet& zuxvedit::viewState() const { return zux_app::of(*this).zuxaGetViewState(); }

// Stores the value twice: in the view state, which counts now, and in touchedUIInts, which
// mxve_TakeHostInfo moves into the next undo step.
void zuxvedit::mxve_SetUIInt(const juce::String& key, int value) {
    viewState().setValue(key, value);
    touchedUIInts.setValue(key, value);
}

// Reading counts as touching. With no entry for the key and a fallback of 3, this returns 3 and
// records 3 for the next step, so that step brings back 3 although nobody had set it.
int zuxvedit::mxve_GetUIInt(const juce::String& key, int fallback) {
    const int value = viewState().getIntValue(key, fallback);
    touchedUIInts.setValue(key, value);
    return value;
}

void zuxvedit::mxve_SaveUIState() {
    viewState().setValue(kFocusKey, int(config->getFocusId()));
    for (const Column& column : columns) {
        viewState().setValue(column.tabKey, int(column.tabId));
        viewState().setValue(column.scrollKey, column.viewport->getScrollY());
    }
}

void zuxvedit::mxve_RestoreUIState() {
    // A missing key reads as 0, and whenever selectFocus refuses the stored id the default focus
    // takes its place.
    if (!config->selectFocus(FourCC(viewState().getIntValue(kFocusKey)))) config->selectFocus(kVedDefaultFocus);
    for (Column& column : columns) {
        column.tabId = FourCC(viewState().getIntValue(column.tabKey));
        column.savedScroll = viewState().getIntValue(column.scrollKey);
    }
}

// Hands over the touched values and empties the set, so each belongs to one step. Call it once per
// step, as a second call would find no properties.
kiv_unredo_hostinf zuxvedit::mxve_TakeHostInfo(const juce::String& label) {
    kiv_unredo_hostinf info{.focusId = int(config->getFocusId()), .label = label, .properties = touchedUIInts};
    touchedUIInts.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        info.selections[i] = int(columns[i].tabId);
        info.scrollPositions[i] = columns[i].viewport->getScrollY();
    }
    return info;
}

// Merges the step's values into the view state: a key that the step lacks keeps its present value.
void zuxvedit::mxve_ApplyHostInfo(const kiv_unredo_hostinf& info) {
    viewState().addAllPropertiesFrom(info.properties);
    const auto focusId = FourCC(info.focusId);
    // Without a button for the saved focus, the saved tabs and scroll positions are ignored and
    // the columns are refilled where they stand.
    if (!zuxvedit_FocusButtonById(focusId)) return mxve_NotifyAll(kVedFillKeepScroll);

    // A page about one block lights its family's button, so the button alone does not tell the page.
    const auto tabs = mxve_TabsOf(centre());
    const bool hasTab = std::ranges::count(tabs, FourCC(info.selections.front()), &zuxvedit_tab::id) > 0;
    // Even with the id unchanged, the focus is selected again if the page lacks the saved tab. The
    // loop below comes after, so the saved tabs have the last word.
    if (focusId != config->getFocusId() || !hasTab) config->selectFocus(focusId);
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].tabId = FourCC(info.selections[i]);
        columns[i].savedScroll = info.scrollPositions[i];
    }
    mxve_RequestRebuild(kVedFillSavedScroll);
}

// --- Undo and redo.

void zuxvedit::mxve_StepThroughHistory(const zux& control) {
    kiv_unredo_state step;
    // A control other than the two buttons counts as the history menu, whose chosen item id goes
    // to undoRedoSteps.
    if (control.getId() == kUndo)
        history().undo(&step);
    else if (control.getId() == kRedo)
        history().redo(&step);
    else
        history().undoRedoSteps(control.getItemId(), &step);
    mxve_ApplyHostInfo(step.hostInfo);
    mxve_UpdateUndoControls();
}

void zuxvedit::mxve_UpdateUndoControls() {
    findChild(kUndo)->setEnabled(history().canUndo());
    findChild(kRedo)->setEnabled(history().canRedo());
    findChild(kHistoryMenu)->setEnabled(history().hasHistory());
}

// --- Edits.

template <class Commit, class Cancel>
KivResultCode zuxvedit::mxve_FinishEdit(KivResultCode result, const juce::String& label, Commit commit, Cancel cancel) {
    // Zero and positive results count as success. Either cancel or commit runs, which closes the
    // step that the caller began; after a refusal the touched values stay for the next step.
    if (result < 0) {
        cancel();
    } else {
        const auto info = mxve_TakeHostInfo(label);
        commit(&info);
    }
    mxve_UpdateUndoControls();
    return result;
}

void zuxvedit::mxveur_BeginUndoPoint(const kiv_unredo_control& control) { history().beginParamFromControl(control); }

void zuxvedit::mxveur_AddUndoPoint(const kiv_unredo_control& control, const juce::String& label) {
    const auto info = mxve_TakeHostInfo(label);
    history().commitParamFromControl(control, &info);
    mxve_UpdateUndoControls();
}

// It may come from an editor that is being deleted with this one, so it touches no widget.
void zuxvedit::mxveur_CancelUndoPoint(const kiv_unredo_control& control) { history().cancelParamFromControl(control); }

// Has no label and commits without host info, so touchedUIInts is left for the next step that
// takes it.
KivResultCode zuxvedit::mxveur_SetParam(FourCC block, VornPath sub, int index, float value) {
    history().beginParam(block, sub, index);
    const auto result = vedEngine(*this).paramSet(block, sub, index, value);
    result < 0 ? history().cancelParam(block, sub, index) : history().commitParam(block, sub, index);
    mxve_UpdateUndoControls();
    return result;
}

KivResultCode zuxvedit::mxveur_SetBlockProp(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data,
                                            const juce::String& label) {
    history().beginRenameBlock(block, sub, property);
    // The engine call is an argument, so it has already run when mxve_FinishEdit tests its result.
    return mxve_FinishEdit(
        vedEngine(*this).propSet(block, sub, property, word, data), label,
        [&](auto* info) { history().commitRenameBlock(block, sub, info); },
        [&] { history().cancelRenameBlock(block, sub); });
}

KivResultCode zuxvedit::mxveur_SetBlockBypass(FourCC block, VornPath sub, bool on, const juce::String& label) {
    history().beginBypassBlock(block, sub);
    return mxve_FinishEdit(
        vedEngine(*this).propSet(block, sub, kVornPropID_Bypass, on), label,
        [&](auto* info) { history().commitBypassBlock(block, sub, info); },
        [&] { history().cancelBypassBlock(block, sub); });
}

// A change of structure also moves the ends of routes elsewhere, so its step holds the whole kit.
KivResultCode zuxvedit::mxve_EditKit(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data,
                                     const juce::String& label) {
    // Has to precede the propSet below, while the kit still has its old structure.
    history().beginKit();
    return mxve_FinishEdit(
        vedEngine(*this).propSet(block, sub, property, word, data), label,
        [&](auto* info) { history().commitKit(info); }, [&] { history().cancelKit(); });
}

KivResultCode zuxvedit::mxveur_ChangeBlockType(FourCC block, VornPath sub, FourCC type, const juce::String& label) {
    return kivLogIfErr("zuxvedit::mxveur_ChangeBlockType - VornSyn_PropSet kVornPropID_ObjID",
                       mxve_EditKit(block, sub, kVornPropID_ObjID, int32_t(type), nullptr, label));
}

KivResultCode zuxvedit::mxveur_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label) {
    // Here the word says where to add, and the type goes by address. The pointer is to this call's
    // own parameter, so it holds only until the call ends.
    return kivLogIfErr("zuxvedit::mxveur_AddSubBlock - VornSyn_PropSet kVornPropID_GroupAdd",
                       mxve_EditKit(block, sub, kVornPropID_GroupAdd, kVornGroupAppend, &type, label));
}

KivResultCode zuxvedit::mxveur_DelSubBlock(FourCC block, VornPath sub, int child, const juce::String& label) {
    // A refusal is returned but not logged, unlike in the two edits above.
    return mxve_EditKit(block, sub, kVornPropID_GroupDelete, child, nullptr, label);
}
