// A button that shows the product's logo. Message thread only.
#pragma once

#include "ctl/zuxi_button.h"

class zuxi_logo : public zuxi_button {
public:
    // The layout record's param1.
    enum Variant { kOutline, kStretched, kSquare };

    explicit zuxi_logo(zuxParent parent) : zuxi_button(parent, kZuxLogo) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;

private:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void drawLogo(juce::Graphics& g, juce::Rectangle<int> area, float hubInset, juce::Colour colour) const;

    int variant = kOutline;
};
