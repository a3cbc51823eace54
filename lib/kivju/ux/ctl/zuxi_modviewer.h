// Shows a curve that an engine block draws of itself, fetched anew for every paint. A click reaches the target as a
// gesture end. Message thread only.
#pragma once

#include "ctl/zuxi_box.h"

class zuxi_modviewer : public zuxi_box {
public:
    explicit zuxi_modviewer(zuxParent parent, FourCC viewerKind = kZuxModViewer) : zuxi_box(parent, viewerKind) {}

    // The part is the node's engine object.
    struct Source {
        FourCC block = kFourCCNone;
        uint32_t subIndex = 0;
        int selector = 0;  // which of the block's drawings
        int requestParameter = 1;
        float amplitudeScale = 1;
        float pointsPerPixel = 1;  // a pixel shows one point, so fewer than 1 repeats the curve
        bool autoScale = false;    // stretches the curve over the whole height
    };
    void setSource(const Source& newSource);

    void onFlagsChanged() override;
    // Background colour, frame colour and width, and graph colour and width. Colours set here outlast a change of
    // theme.
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    // Asks the block for the curve. After a failure the last one stays.
    virtual void zuxModEd_FillBlockDrawBuf();

    std::vector<float> curve;

private:
    juce::Path makeTrace() const;

    Source source;
    juce::Colour backgroundColour;
    std::optional<juce::Colour> traceColour;
    float traceWidth = 1;
    bool frameColourSet = false;
};

class zuxi_modeditor : public zuxi_modviewer {
public:
    explicit zuxi_modeditor(zuxParent parent) : zuxi_modviewer(parent, kZuxModEditor) {}
};
