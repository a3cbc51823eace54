// Draws the face of a button: ten fill styles, each plain or inverted, in a rectangle, a circle or a tab.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct zuxButtonFace {
    juce::Rectangle<float> area;  // at the origin
    uint32_t flagsA = 0;          // style and outline
    bool on = false, pressed = false;
    juce::Colour fill, ink, background;
    int frameWidth = 0;  // a tab has its own
};

void zuxPaintButtonFace(juce::Graphics& g, const zuxButtonFace& face);

juce::Path zuxPolygon(std::initializer_list<juce::Point<float>> corners);
// The largest square in the middle of `area`, moved by whole pixels.
juce::Rectangle<float> zuxCentredSquare(juce::Rectangle<float> area);
// With rounded joins and flat ends.
void zuxStroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);
