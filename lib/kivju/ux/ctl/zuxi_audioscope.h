// A scope on one channel of the engine's output. Message thread only; the audio thread fills its ring.
#pragma once

#include "ctl/zuxi_drawvect.h"

class zuxi_drawvect_audioscope : public zuxi_drawvect {
public:
    using zuxi_drawvect::zuxi_drawvect;
    ~zuxi_drawvect_audioscope() override { stop(); }

    void setChannel(int index) { channel = index; }
    void setXStep(float samplesPerPixel) { drawing.xStep = samplesPerPixel; }
    void setGain(float factor) { drawing.gain = factor; }
    // Creation starts it, and destruction stops it.
    void start();
    void stop();

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onCancel() override { stop(); }
    void onFastTick() override { repaintNow(); }
    void onFlagsChanged() override;
    void resized() override { drawing.window = zuxRect::from(getLocalBounds()); }

private:
    static void onAudioBlock(const KIVAX_AUDIO_BLOCK& block, void* scope, kivMediaEventList*);

    std::atomic<int> channel = 0;
    std::vector<float> ringSamples;  // empty while stopped
    zuxDrawRing ring;
};
