// The selector for the arpeggiator's pattern. Message thread only.
#pragma once

#include "zuxz_selector.h"

class zuxz_selector_arp : public zuxz_selector {
public:
    explicit zuxz_selector_arp(zuxParent parent) : zuxz_selector(parent, {3, 6, 3, kZuxFamilyA}) {}

    void onAppMessage(FourCC message, int argument) override;

private:
    std::unique_ptr<zuxz_selector_menu> createMenu() override;
};
