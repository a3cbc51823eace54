// The artwork behind the main window's panels: signal cords, and arcs around the controls. Message thread only.
#pragma once

#include "zux_view.h"

class ux_mainbg : public zux_view {
public:
    using zux_view::zux_view;

    void applyLayoutRects(const zuxRectTable& rects) override;
    void onFlagsChanged() override { repaint(); }
    void paint(juce::Graphics& g) override;
};
