// The pages of the patch editor: which tabs each column has, and which trays each tab stacks.
#pragma once

#include <span>

#include "frame/zuxvedit_tray.h"

struct zuxvedit_tab {
    FourCC id;  // tabs of like meaning share it, so that a column stays with its subject from page to page
    std::string title;
    std::vector<zuxvedit_tray> trays;
    FourCC addsTo = kFourCCNone;  // the container that the tab's add menu fills
};

// A tab of the centre column, with the tabs that the side columns have while it is selected.
struct zuxvedit_spread {
    zuxvedit_tab centre;
    std::vector<zuxvedit_tab> left, right;
};

using zuxvedit_page = std::vector<zuxvedit_spread>;

// The buttons lie in a grid that follows the signal from left to right.
struct zuxvedit_focusbutton {
    static constexpr int kRows = 3, kColumns = 9;

    FourCC id;
    const char* text;
    int row, column;
    zuxvedit_page (*build)(int row);
    FourCC slots[3];  // whose blocks the page is about
};

inline constexpr FourCC kVedNoFocus = 0, kVedDefaultFocus = "~~01"_cc;

std::span<const zuxvedit_focusbutton> zuxvedit_FocusButtons();
// Null when there is none.
const zuxvedit_focusbutton* zuxvedit_FocusButtonById(FourCC id);
const zuxvedit_focusbutton* zuxvedit_FocusButtonOfSlot(FourCC slot);

// The page that puts one block in the middle.
zuxvedit_page zuxvedit_PageOfBlock(FourCC block, VornPath sub);
