// The crosshair that lies over the scope and sets two parameters of a segment: pitch and volume, or phase and DC.
// Each line is dragged by itself, and their crossing drags both. Message thread only.
#pragma once

#include "scope/scope_oscillator.h"
#include "zux_view.h"

class uxc_scopetreskedit : public zux_view {
public:
    using zux_view::zux_view;

    // From the edges to where the values end, in design pixels.
    void setMargins(float x, float y);
    void setup(int editMode, int newOscillator, int newSegment, int newKind);
    juce::Point<float> getCrosshair() const;

    void createWithBounds(zuxRect rect) override;
    void onFlagsChanged() override { repaint(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool hitTest(int x, int y) override { return hitPath.contains(float(x), float(y)); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override { updateXYfromTracking(event.position); }
    void mouseUp(const juce::MouseEvent& event) override;

private:
    struct Axis {
        const char* name;
        int field = 0;
        bool enabled = true, grabbed = false;
        float minimum = 0, maximum = 1;
        float proportion = 0;
    };

    juce::Rectangle<float> getPadRect() const;
    void getXYfromPatch();
    void readAxis(Axis& axis) const;
    void writeAxis(Axis& axis, float proportion) const;
    void updateXYfromTracking(juce::Point<float> point);

    juce::Path hitPath;
    juce::Point<float> margins;
    int oscillator = kScopeOutput, segment = 0, kind = kScopeKindNone;
    Axis xAxis{"X"}, yAxis{"Y"};
};
