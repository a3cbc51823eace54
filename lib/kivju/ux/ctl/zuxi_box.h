// A plain rectangular frame, and the base of the widgets that draw inside one. Message thread only.
#pragma once

#include "ctl/zuxi.h"
#include "ctl/zuxi_frame.h"

class zuxi_box : public zuxi<> {
public:
    explicit zuxi_box(zuxParent parent, FourCC boxKind = kZuxBox) : zuxi(parent, boxKind) {}

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void onFlagsChanged() override;
    KivResultCode getProperty(FourCC property, zuxPropValue& out) override;
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void paint(juce::Graphics& g) override;

protected:
    zuxFrame frame{getColourControl()};
};
