// What the scope ring shows, and how the buttons around it change that.
#pragma once

#include "scope/scope_oscillator.h"

// The edit mode and segment that the user last chose are remembered: while the output is on show, and while the
// oscillator on show has too few segments.
class ScopeMode {
public:
    int getView() const { return oscView; }  // kScopeOutput, or an oscillator's number
    int getEditMode() const { return editMode; }
    int getSegment() const { return segment; }

    // Switching a mode on leaves the output for the last oscillator, and selects a segment.
    void toggleEditMode(int mode) { setEditMode(mode == editMode ? kScopeEditNone : mode); }

    // Segment 0 also ends the edit mode.
    void selectSegment(int number) {
        segment = savedSegment = number;
        if (number == 0) setEditMode(kScopeEditNone);
    }

    void selectView(int view) {
        if (view == oscView) return;
        if (view == kScopeOutput) {
            savedEditMode = std::exchange(editMode, kScopeEditNone);
            savedSegment = std::exchange(segment, 0);
        } else {
            editMode = savedEditMode;
            segment = savedSegment;
            lastOscView = view;
        }
        oscView = view;
    }

    // `kind` is that of the oscillator on show.
    void limitSegment(int kind) { segment = std::clamp(segment, 0, std::max(kind, 0)); }

private:
    void setEditMode(int mode) {
        if (mode != kScopeEditNone) {
            if (oscView == kScopeOutput) oscView = lastOscView;
            segment = std::max(savedSegment, 1);
        }
        editMode = savedEditMode = mode;
        savedSegment = segment;
    }

    int oscView = kScopeOutput, editMode = kScopeEditNone, segment = 0;
    int lastOscView = 1, savedEditMode = kScopeEditNone, savedSegment = 0;
};
