// The strip at the foot of the main window: the keyboard, and buttons that scroll and zoom it. Message thread only.
#pragma once

#include "zux_view.h"

class ux_mainkeys : public zux_view {
public:
    enum ChildId : FourCC {
        kKeyboard = "UKkc"_cc,
        kLowerKeys = "UKk0"_cc,
        kHigherKeys,
        kNarrowerKeys,
        kWiderKeys,
    };

    using zux_view::zux_view;

    void applyLayoutRects(const zuxRectTable& rects) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onAppMessage(FourCC message, int argument) override;
};
