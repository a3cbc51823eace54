/*
 * Builds the round instrument and keeps its four children in step. The mode, the edit state and
 * the oscillator's kind are held here and pushed down to them, while the trigger, hold and zoom
 * settings live in the ring selector and are copied from there to the scope. Gesture ends come up
 * from the children and are either passed on or answered on the spot.
 */
#include "scope/uxc_scopering.h"

#include "kiv_prefs.h"
#include "scope/uxc_scopeobject.h"
#include "scope/uxc_scoperingsel.h"
#include "scope/uxc_scopetreskedit.h"
#include "scope/uxc_scopewavesel.h"

namespace {

// In a 320-pixel square this leaves a pad of 252 by 176, whose corners are about 154 from the
// centre and so inside the circle.
constexpr float kPadMarginX = 34, kPadMarginY = 72;
constexpr int kWaveSelectorWidth = 246, kWaveSelectorHeight = 74;

}  // namespace

template <class Part>
Part* uxc_scopering::addPart(FourCC partId, zuxRect rect) {
    Part& part = addAt<Part>(rect);
    part.setId(partId);
    return &part;
}

void uxc_scopering::createFromLayout(const zuxViewLayoutRec& record) {
    zux_view::createFromLayout(record);
    const zuxRect whole = getDesignBounds().atOrigin();
    const zuxRect inner = zuxRect::from(whole.toJuce().reduced(uxc_scoperingsel::kBandWidth));
    scope = addPart<uxc_scopeobject>(kScope, inner);
    ringSelector = addPart<uxc_scoperingsel>(kRingSelector, whole);
    xyPad = addPart<uxc_scopetreskedit>(kXYPad, inner);
    xyPad->setMargins(kPadMarginX, kPadMarginY);
    waveSelector = addPart<uxc_scopewavesel>(
        kWaveSelector, {(whole.w - kWaveSelectorWidth) / 2, inner.bottom() - kWaveSelectorHeight, kWaveSelectorWidth,
                        kWaveSelectorHeight});
    updateEditors();

    // The saved mode has to be in the ring first, because applyTrigger reads it back from there.
    ringSelector->setTriggerMode(kivPrefsGetInt(kPrefScopeTrigger, kDrawTriggerSteady));
    applyTrigger();
    activate();
}

void uxc_scopering::refresh() {
    // Read first, since the ring and the editors below depend on it.
    oscillatorKind = ScopeOscillator(*this, mode).getKind();
    scope->setOscillatorMode(mode);
    ringSelector->setMode(mode, oscillatorKind);
    updateEditors();
}

void uxc_scopering::setOscillatorMode(int newMode) {
    if (std::exchange(mode, newMode) == newMode) return;
    refresh();
    scope->setRunning(true);
}

void uxc_scopering::setEditState(int newEditMode, int newSegment) {
    editMode = newEditMode;
    segment = newSegment;
    ringSelector->setEditState(editMode, segment);
    scope->setEditState(editMode, segment);
    updateEditors();
}

void uxc_scopering::updateEditors() {
    waveSelector->setState(mode, segment, oscillatorKind);
    xyPad->setup(editMode, mode, segment, oscillatorKind);
    // With a kind of 3, segment 3 can be edited; segment 0 or 4, or a negative kind, hides both
    // editors.
    const bool editable = scopeHasSegment(oscillatorKind, segment);
    waveSelector->setVisible(editable && editMode == kScopeEditWave);
    xyPad->setVisible(editable && scopeEditsXY(editMode));
}

void uxc_scopering::applyTrigger() {
    scope->setTrigger(ringSelector->getTriggerMode(), ringSelector->getHold(), ringSelector->getXStep(),
                      ringSelector->getGain());
}

void uxc_scopering::onAppMessage(FourCC message, int argument) {
    if (message == kZuxMsgEditorWindow) scope->setRunning(argument < 1);
    if (message == kZuxMsgLanguage || message == kZuxMsgTheme) zux_view::onAppMessage(message, argument);
}

void uxc_scopering::onChildGestureEnd(zux& child, bool committed) {
    if (!committed) return;
    if (&child == ringSelector) return zux_view::onChildGestureEnd(child, true);
    if (&child == waveSelector) return scope->refresh();
    // The ring's buttons and arrows end up here. The ring has already stored their effect, so it
    // can be read back.
    applyTrigger();
    kivPrefsSetInt(kPrefScopeTrigger, ringSelector->getTriggerMode());
}
