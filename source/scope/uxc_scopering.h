// The round instrument in the middle of the main window: a scope, the ring around it, and the two editors that lie
// over it. Its target decides what is shown, and hears a gesture end from kRingSelector when the user clicks a segment.
// Message thread only.
#pragma once

#include "scope/scope_oscillator.h"
#include "zux_view.h"

class uxc_scopeobject;
class uxc_scoperingsel;
class uxc_scopetreskedit;
class uxc_scopewavesel;

class uxc_scopering : public zux_view {
public:
    enum ChildId : FourCC { kScope = "UZ04"_cc, kRingSelector, kXYPad, kWaveSelector };

    using zux_view::zux_view;

    // Reads the oscillator anew, as after a change of preset.
    void refresh();
    // kScopeOutput, or an oscillator's number.
    void setOscillatorMode(int newMode);
    // An editor shows only for a segment that the oscillator plays.
    void setEditState(int newEditMode, int newSegment);
    // The oscillator's number of segments, or a ScopeKind.
    int getOscillatorKind() const { return oscillatorKind; }

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void onAppMessage(FourCC message, int argument) override;
    void onChildGestureEnd(zux& child, bool committed) override;

private:
    template <class Part>
    Part* addPart(FourCC partId, zuxRect rect);
    void applyTrigger();
    void updateEditors();

    int mode = kScopeOutput, oscillatorKind = kScopeKindNone;
    int editMode = kScopeEditNone, segment = 0;
    uxc_scopeobject* scope = nullptr;
    uxc_scoperingsel* ringSelector = nullptr;
    uxc_scopetreskedit* xyPad = nullptr;
    uxc_scopewavesel* waveSelector = nullptr;
};
