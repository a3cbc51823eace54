// A widget's outline, and the two properties that reach it.
#pragma once

#include "zux.h"

// Holds the colour and width of a widget's border, reads and writes them by property code, and
// draws the border inside the given area. Other codes return KIV_ERR_NO_HANDLER and cause no
// refresh.
struct zuxFrame {
    KivResultCode getProperty(FourCC property, zuxPropValue& out) const {
        switch (property) {
            case kZuxPropFrameColour: out = colour; return KIV_OK;
            case kZuxPropFrameWidth: out = width; return KIV_OK;
            default: return KIV_ERR_NO_HANDLER;
        }
    }

    // Has `owner` repainted.
    KivResultCode setProperty(zux& owner, FourCC property, zuxPropValue value) {
        switch (property) {
            case kZuxPropFrameColour: colour = value.colour; break;
            case kZuxPropFrameWidth: width = value.asFloat(); break;
            default: return KIV_ERR_NO_HANDLER;
        }
        owner.postRefresh();
        return KIV_OK;
    }

    // Fractions are cut off, so 2.7 gives 2 pixels, while 0.9 or a negative width gives 0 and
    // draws nothing.
    int getPixels() const { return std::max(int(width), 0); }

    void paint(juce::Graphics& g, juce::Rectangle<int> area) const {
        g.setColour(colour);
        if (getPixels() > 0) g.drawRect(area, getPixels());
    }

    juce::Colour colour;
    float width = 1;
};
