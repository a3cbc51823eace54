// A dot-matrix display: a framed grid of coloured cells, each drawn as the largest square of whole pixels that fits.
// A press, drag and release over the dots reach the target as a gesture. Message thread only.
#pragma once

#include "ctl/zuxi_box.h"

// Pixels row by row: alpha in bit 15, then five bits each of red, green and blue.
struct zux15BitImage {
    int width = 0, height = 0;
    const uint16_t* pixels = nullptr;
};

class zuxi_lcd : public zuxi_box {
public:
    explicit zuxi_lcd(zuxParent parent) : zuxi_box(parent, kZuxLcd) {}

    // Makes a new, transparent grid; an empty one unless both sizes are above 0. `borderWidth` is the frame's, in
    // pixels.
    void setup(int columns, int rows, int borderWidth);
    void clear() { fill({}); }
    void fill(juce::Colour colour);
    // A cell outside the grid is ignored.
    void setCell(juce::Colour colour, int column, int row);
    void setFrom15BitImage(const zux15BitImage& image);
    // The opaque pixels of `over` replace those of `under`, where both images and the grid overlap.
    void blendFrom15BitImages(const zux15BitImage& under, const zux15BitImage& over);

    // Column and row of the last press, drag or release. A release may lie outside the grid.
    juce::Point<int> getTouchedCell() const { return touchedCell; }
    juce::Rectangle<int> getDotArea() const;
    axio* getBridge() const { return getApp().zuxaGetAxio(); }
    void requestRefreshAll() { getApp().zuxaSendAppMsg(kZuxMsgPresets); }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    int getMargin() const { return border + 2; }
    int getDotSize() const;
    void setCells(int columns, int rows, const std::function<juce::Colour(int column, int row)>& colourAt);
    void touch(juce::Point<int> point);

    juce::Image cells;  // one pixel for each
    int border = 1;
    juce::Point<int> touchedCell;
    bool touching = false;
};
