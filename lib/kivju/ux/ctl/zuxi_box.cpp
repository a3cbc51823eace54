#include "ctl/zuxi_box.h"

void zuxi_box::createFromLayout(const zuxViewLayoutRec& record) {
    zux::createFromLayout(record);
    onFlagsChanged();
}

void zuxi_box::onFlagsChanged() {
    frame.colour = getColourControl();
    postRefresh();
}

KivResultCode zuxi_box::getProperty(FourCC property, zuxPropValue& out) { return frame.getProperty(property, out); }

KivResultCode zuxi_box::setProperty(FourCC property, zuxPropValue value) {
    return frame.setProperty(*this, property, value);
}

void zuxi_box::paint(juce::Graphics& g) { frame.paint(g, getLocalBounds()); }
