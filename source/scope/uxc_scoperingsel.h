// The clickable ring around the scope. Around an oscillator it has a slice for each segment, and its value is the
// selected one. Around the output it zooms the trace and carries the trigger and hold buttons. Slices are numbered
// from 1, anticlockwise from twelve o'clock. Message thread only.
//
// The target hears a gesture end from the ring itself for a segment, and from the button or arrow for anything else.
#pragma once

#include "scope/scope_oscillator.h"
#include "zux_view.h"

class uxc_scoperingsel : public zux_view {
public:
    enum ChildId : FourCC {
        kXStepUp = "UZ22"_cc,
        kXStepDown,
        kGainUp,
        kGainDown,
        kTrigger1,
        kTrigger2,
        kTrigger3,
        kTrigger4,
        kHold = "UZ30"_cc,
    };
    // From the edge of the ring to its inner circle, in design pixels.
    static constexpr int kBandWidth = 40;

    using zux_view::zux_view;

    void setMode(int mode, int kind);
    void setEditState(int newEditMode, int segment);

    bool getHold() const { return hold; }
    int getTriggerMode() const { return triggerMode; }
    void setTriggerMode(int newMode);
    float getXStep() const;  // samples for each pixel
    float getGain() const;

    void createWithBounds(zuxRect rect) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onFlagsChanged() override { repaint(); }

    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override { return sliceCount > 0 && hitRing(juce::Point(x, y).toFloat()); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    static constexpr int kUnityStep = 4;

    // One of the four arrows, and the slice that works it.
    struct Zoom {
        int slice;
        FourCC arrow;
        int uxc_scoperingsel::*index;
        int direction;
    };
    static const Zoom kZooms[4];

    juce::Rectangle<float> getOuterRect() const;
    juce::Rectangle<float> getInnerRect() const;
    float getSliceAngle() const { return juce::MathConstants<float>::twoPi / float(sliceCount); }
    bool hitRing(juce::Point<float> point) const;
    int segmentAt(juce::Point<float> point) const;
    bool isOverPressedSlice(juce::Point<float> point) const;
    const Zoom* availableZoom(int slice) const;
    void clickSlice(int slice);
    void updateZoomLabels();
    void fillSlice(juce::Graphics& g, int slice, juce::Colour colour) const;

    bool segmentMode = false;
    int sliceCount = 0;
    int editMode = kScopeEditNone;
    int triggerMode = 0;
    bool hold = false;
    int xStepIndex = kUnityStep, gainIndex = kUnityStep;
    int pressedSlice = 0;
    bool showPressed = false;
};
