// What a block editor asks of the patch editor that holds it. `zuxvedit` implements it. Message thread only.
#pragma once

#include "undo/kiv_unredo.h"
#include "vorn_ids.h"
#include "zux_view.h"

// The column that an editor stands in.
inline constexpr FourCC kVedLeft = "~:00"_cc, kVedCentre = "~:01"_cc, kVedRight = "~:02"_cc;

// Where a refilled column scrolls to. With none of these it starts at the top.
enum vedFillFlags { kVedFillShowEnd = 1, kVedFillKeepScroll = 2, kVedFillSavedScroll = 4 };

// Its engine object is the part that the editors edit.
class zuxvedit_owner : public zux_view {
public:
    using zux_view::zux_view;

    // These only ask for a refill: the editor that calls one is still there when it returns.
    virtual void mxve_NotifyColumn(FourCC context, int fillFlags) = 0;
    virtual void mxve_NotifyAll(int fillFlags) = 0;
    virtual void mxve_NotifyFocus(FourCC block, VornPath sub) = 0;

    // View state that outlives the editors and comes back with an undo.
    virtual void mxve_SetUIInt(const juce::String& key, int value) = 0;
    virtual int mxve_GetUIInt(const juce::String& key, int fallback) = 0;

    // Around a gesture on a control, which sets its parameter itself. The value at the begin is what an undo restores.
    virtual void mxveur_BeginUndoPoint(const kiv_unredo_control& control) = 0;
    virtual void mxveur_AddUndoPoint(const kiv_unredo_control& control, const juce::String& label) = 0;
    virtual void mxveur_CancelUndoPoint(const kiv_unredo_control& control) = 0;

    // Each makes one engine call and records one undo step, or none when the engine refuses.
    virtual KivResultCode mxveur_SetParam(FourCC block, VornPath sub, int index, float value) = 0;
    virtual KivResultCode mxveur_ChangeBlockType(FourCC block, VornPath sub, FourCC type,
                                                 const juce::String& label) = 0;
    virtual KivResultCode mxveur_SetBlockProp(FourCC block, VornPath sub, FourCC property, int32_t word,
                                              const void* data, const juce::String& label) = 0;
    virtual KivResultCode mxveur_SetBlockBypass(FourCC block, VornPath sub, bool on, const juce::String& label) = 0;
    virtual KivResultCode mxveur_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label) = 0;
    // Children count from 1.
    virtual KivResultCode mxveur_DelSubBlock(FourCC block, VornPath sub, int child, const juce::String& label) = 0;
};
