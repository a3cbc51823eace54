// The strip at the foot of the main window: the keyboard, and buttons that scroll and zoom it. Message thread only.
#pragma once

#include "ctl/zuxi_keylayout.h"
#include "zux_view.h"

class zuxi_keyboard;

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
    void applyBounds() override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onAppMessage(FourCC message, int argument) override;

private:
    void applyKeys();

    // What the user has chosen. The keys grow with the window, so the same notes stay in view.
    float keyWidth = zuxKeyLayout().keyWidth;  // in design pixels
    int firstKey = zuxKeyLayout().firstKey;
    zuxi_keyboard* keyboard = nullptr;
};
