// A level strip for the audio input or output: a fader, and a peak meter for each side. Message thread only.
#pragma once

#include "zux_view.h"

class uxc_levelslides : public zux_view {
public:
    enum Side { kInput, kOutput };
    enum ChildId : FourCC { kLeftMeter = "UPa4"_cc, kRightMeter = "UPa3"_cc, kFader = "Uls0"_cc };

    uxc_levelslides(zuxParent parent, Side stripSide) : zux_view(parent), isOutput(stripSide == kOutput) {}

    // Sets the fader to the bridge's level.
    void readLevel();

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void onFastTick() override;
    void onAppMessage(FourCC message, int argument) override;
    void onChildGestureEnd(zux&, bool) override {}

private:
    const bool isOutput;
};
