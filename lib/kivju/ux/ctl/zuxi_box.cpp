#include "ctl/zuxi_box.h"

void zuxi_box::createFromLayout(const zuxViewLayoutRec& record) {
    zux::createFromLayout(record);
    onFlagsChanged();
}

void zuxi_box::onFlagsChanged() {
    frameColour = getColourControl();
    postRefresh();
}

KivResultCode zuxi_box::getProperty(FourCC property, zuxPropValue& out) {
    switch (property) {
        case kZuxPropFrameColour: out = frameColour; return KIV_OK;
        case kZuxPropFrameWidth: out = frameWidth; return KIV_OK;
        default: return KIV_ERR_NO_HANDLER;
    }
}

KivResultCode zuxi_box::setProperty(FourCC property, zuxPropValue value) {
    switch (property) {
        case kZuxPropFrameColour: frameColour = value.colour; break;
        case kZuxPropFrameWidth: frameWidth = value.asFloat(); break;
        default: return KIV_ERR_NO_HANDLER;
    }
    postRefresh();
    return KIV_OK;
}

void zuxi_box::paint(juce::Graphics& g) {
    if (frameWidth < 1) return;
    g.setColour(frameColour);
    g.drawRect(getLocalBounds(), int(frameWidth));
}
