// Linear controls, vertical when created taller than wide. The style bits of flag word A choose the lit bars
// (zuxArcMode). Message thread only, except setValue.
#pragma once

#include "ctl/zuxi_valuecontrol.h"

class zuxi_slider : public zuxi_valuecontrol {
public:
    explicit zuxi_slider(zuxParent parent, FourCC sliderKind = kZuxSlider)
        : zuxi_valuecontrol(parent, sliderKind, LinearHorizontal) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void paint(juce::Graphics& g) override;

    struct BarRects {
        juce::Rectangle<float> thumb, track;
        std::array<juce::Rectangle<float>, 2> bars;
    };
    // The thumb's square at the minimum end of the travel.
    juce::Rectangle<int> getThumbRect() const;
    BarRects computeBarRects(float proportion) const;

protected:
    bool reportChange() override;

    virtual zuxSliderTravel getTravel() const;
    void paintFramed(juce::Graphics& g, juce::Colour thumbColour, juce::Colour restingFrameColour) const;
    void paintTrackAndBars(juce::Graphics& g, const BarRects& rects, juce::Colour barColour) const;
    juce::Colour thumbColourFor(juce::Colour resting) const;

    std::optional<juce::Colour> backgroundColour;

private:
    bool isUpright() const { return getWidth() < getHeight(); }
    void chooseDirection();
};

// In the colours of a module.
class zuxi_lumoslider : public zuxi_slider {
public:
    explicit zuxi_lumoslider(zuxParent parent) : zuxi_slider(parent, kZuxLumoSlider) {}

    void paint(juce::Graphics& g) override;
};

// The frameless, vertical fader of the level strips.
class zuxi_qvlnslider : public zuxi_slider {
public:
    enum ThumbSide { kThumbLeft, kThumbRight };

    zuxi_qvlnslider(zuxParent parent, ThumbSide side) : zuxi_slider(parent), thumbSide(side) {}

    void paint(juce::Graphics& g) override;

private:
    zuxSliderTravel getTravel() const override;

    ThumbSide thumbSide;
};
