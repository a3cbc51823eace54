/*
 * Lays out a fader and two peak meters, mirrored between input and output, and fills them from
 * axio. The fader is tied to a host parameter and is read again when presets change, while the
 * meters are polled at each fast tick. Without an axio the children keep the values they have.
 */
#include "panels/uxc_levelslides.h"

#include "axio.h"
#include "ctl/zuxi_meter.h"
#include "ctl/zuxi_slider.h"
#include "kivapp_params.h"

namespace {

constexpr FourCC kMeters[] = {uxc_levelslides::kLeftMeter, uxc_levelslides::kRightMeter};  // by channel

}  // namespace

// The fader lies towards the window's edge, and the meters towards its middle.
void uxc_levelslides::createFromLayout(const zuxViewLayoutRec& record) {
    zux_view::createFromLayout(record);
    const int width = getDesignBounds().w, height = getDesignBounds().h;

    // Input meters are packed against the right edge. With a meter width of 6 in a strip 40 wide
    // they would start at 28 and 34, leaving the left for the fader.
    int x = isOutput ? 0 : width - 2 * kLevelMeterWidth;
    for (const FourCC meter : kMeters) {
        addFromLayout<zuxi_meter>(
            zuxRec(kZuxMeter, meter, {x, kLevelMeterMargin, kLevelMeterWidth, height - 2 * kLevelMeterMargin})
                .range(kAxioSilenceDb, kLevelMeterTopDb, kAxioSilenceDb));
        x += kLevelMeterWidth;
    }

    addFromLayout<zuxi_qvlnslider>(
        zuxRec(kZuxSlider, kFader, {isOutput ? width - kLevelFaderWidth : 0, 0, kLevelFaderWidth, height})
            .range(kAxioSilenceDb, kLevelFaderTopDb, isOutput ? 0 : kAxioSilenceDb)
            .withFlagsA(uint32_t(zuxArcMode::kFromStart))
            .hostParam(isOutput ? kHostParam_OutputLevel : kHostParam_InputLevel),
        isOutput ? zuxi_qvlnslider::kThumbRight : zuxi_qvlnslider::kThumbLeft);
    // The fader must exist first, as it is addressed by id.
    readLevel();

    getApp().zuxaAddTickFast(*this);
    activate();
}

void uxc_levelslides::readLevel() {
    if (const axio* bridge = getApp().zuxaGetAxio())
        setChildValue(kFader, isOutput ? bridge->getOutputLevelPan() : bridge->getInputLevelPan());
}

void uxc_levelslides::onFastTick() {
    axio* bridge = getApp().zuxaGetAxio();
    if (!bridge) return;
    // The channel number follows the order of kMeters, so reordering that array would swap the
    // sides.
    for (int channel = 0; const FourCC meter : kMeters) {
        const float peak = isOutput ? bridge->getOutputMeterDb(channel) : bridge->getInputMeterDb(channel);
        if (peak != getChildValue(meter)) setChildValue(meter, peak);  // silence costs no repaint
        ++channel;
    }
}

void uxc_levelslides::onAppMessage(FourCC message, int) {
    if (message == kZuxMsgPresets) readLevel();
}
