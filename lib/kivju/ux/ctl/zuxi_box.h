// A plain rectangular frame. Message thread only.
#pragma once

#include "ctl/zuxi.h"

class zuxi_box : public zuxi<> {
public:
    explicit zuxi_box(zuxParent parent) : zuxi(parent, kZuxBox) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void onFlagsChanged() override;
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void paint(juce::Graphics& g) override;

private:
    juce::Colour frameColour = getColourControl();
    float frameWidth = 1;
};
