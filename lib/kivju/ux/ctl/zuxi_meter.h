// A bar that shows where the value lies in its range; vertical when taller than wide. Message thread only.
#pragma once

#include "ctl/zuxi.h"

class zuxi_meter : public zuxi<> {
public:
    explicit zuxi_meter(zuxParent parent) : zuxi(parent, kZuxMeter) { setInterceptsMouseClicks(false, false); }

    void onValueChanged() override { postRefresh(); }
    void paint(juce::Graphics& g) override;
};
