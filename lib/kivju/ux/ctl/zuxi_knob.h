// Rotary controls. The style bits of flag word A choose the lit arc (zuxArcMode). Message thread only, except setValue.
#pragma once

#include "ctl/zuxi_valuecontrol.h"

class zuxi_knob : public zuxi_valuecontrol {
public:
    explicit zuxi_knob(zuxParent parent, FourCC knobKind = kZuxKnob);

    // The knob then snaps to thousandths of the record's range, until its range is set again.
    void createFromLayout(const zuxViewLayoutRec& record) override;
    void paint(juce::Graphics& g) override;

protected:
    // What to draw, as angles.
    struct Face {
        zuxMark travel;
        zuxMarks lit;
        float pointer;
    };
    virtual Face getFace() const;

private:
    void paintLarge(juce::Graphics& g, juce::Rectangle<float> square, float radius, const Face& face) const;
    void paintSmall(juce::Graphics& g, juce::Point<float> centre, float radius, const Face& face) const;
};

// A knob without end stops. Only drags turn it; its target usually reads how far.
class zuxi_knob_rotary : public zuxi_knob {
public:
    explicit zuxi_knob_rotary(zuxParent parent) : zuxi_knob(parent, kZuxRotaryKnob) {}

    // In turns: by the latest drag event, and since the latest press.
    float getLastDelta() const { return lastDelta; }
    float getTotalDelta() const { return totalDelta; }

    void mouseDown(const juce::MouseEvent& event) override;

private:
    void dragTo(const juce::MouseEvent& event) override;
    Face getFace() const override;

    float position = 0;  // 0 to 1
    float lastDelta = 0, totalDelta = 0;
};
