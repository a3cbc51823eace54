// The fader and the two peak meters of the audio input or output, which are no blocks. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

class zuxveditor_blk_iolevels : public zuxveditor_blk {
public:
    static constexpr FourCC kFaderId = "~LV0"_cc, kMeterIds[] = {"~LVL"_cc, "~LVR"_cc};

    explicit zuxveditor_blk_iolevels(const vedBlockSetup& setup);

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onFastTick() override;
    void paint(juce::Graphics& g) override;

private:
    void ve_buildLayout() override;
    bool ve_OnControlValueChanged(zux& child) override;
    void refreshLevelFromBridge();
    void paintLevelFrame(juce::Graphics& g) const;

    const bool isOutput;
    zuxRect fader, meters;
    int ticks = 0;  // since the fader last followed the bridge
};
