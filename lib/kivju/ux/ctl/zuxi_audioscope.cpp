/*
 * Copies one output channel from the audio render hook into a ring of samples, which the base
 * class draws as a trace. Either way of creating the node starts it and destroyNode stops it.
 */
#include "ctl/zuxi_audioscope.h"

#include "vorn.h"

namespace {

constexpr int kRingLength = 16383;

}  // namespace

void zuxi_drawvect_audioscope::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_drawvect::createFromLayout(record);
    start();
}

void zuxi_drawvect_audioscope::createWithBounds(zuxRect rect) {
    zuxi_drawvect::createWithBounds(rect);
    start();
}

void zuxi_drawvect_audioscope::destroyNode() {
    stop();
    zuxi_drawvect::destroyNode();
}

void zuxi_drawvect_audioscope::onFlagsChanged() {
    drawing.mainColour = kivThemeGetScopeColor_Trace();
    zuxi_drawvect::onFlagsChanged();
}

void zuxi_drawvect_audioscope::start() {
    // Samples in place mean it is running, so a second start does not register the hook twice.
    if (!ringSamples.empty()) return;
    ringSamples.resize(kRingLength);
    ring = {.length = kRingLength, .samples = ringSamples.data()};
    drawing.traceKind = kDrawTraceRing;
    drawing.ring = &ring;
    drawing.levelLineMode = kDrawLineWindow;
    drawing.triggerMode = kDrawTriggerSteady;
    drawing.mainColour = kivThemeGetScopeColor_Trace();
    // Registered once the ring has its storage, as the hook writes to it.
    getApp().zuxaAddRenderHook(onAudioBlock, this);
    getApp().zuxaAddTickFast(*this);
}

void zuxi_drawvect_audioscope::stop() {
    if (ringSamples.empty()) return;
    getApp().zuxaRemoveTicks(*this);
    // Must precede freeing the samples, which onAudioBlock writes to through the ring.
    getApp().zuxaRemoveRenderHook(onAudioBlock, this);
    ring = {};
    ringSamples = std::vector<float>();
}

void zuxi_drawvect_audioscope::onAudioBlock(const KIVAX_AUDIO_BLOCK& block, void* scope, kivMediaEventList*) {
    auto& self = *static_cast<zuxi_drawvect_audioscope*>(scope);
    const int index = self.channel;
    // A channel that the block lacks leaves the ring unchanged.
    if (index >= 0 && index < block.numOutputs && block.outputs[index])
        self.ring.write(block.outputs[index], block.frames);
}
