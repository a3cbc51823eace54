// What debug builds add to the toolkit: nodes without a parent, and two widgets. Message thread only.
#pragma once

#include "ctl/zuxi_button.h"
#include "ctl/zuxi_listbox.h"

// Makes any node without a parent, as in `zuxi_button button(zuxNoParent())`. Until attachToParent its application is
// one that has nothing and does nothing.
zuxParent zuxNoParent();

inline constexpr FourCC kZuxIconShapeButton = ":Xis"_cc;

class zuxi_button_icoshape : public zuxi_button {
public:
    explicit zuxi_button_icoshape(zuxParent parent);
    zuxi_button_icoshape(int shapeValue, zuxParent parent);

    const int shape;
};

class zuxi_listbox_tags : public zuxi_listbox {
public:
    zuxi_listbox_tags(int listValue, zuxParent parent);

    const int tagValue;
    std::vector<uint32_t> tags;
};
