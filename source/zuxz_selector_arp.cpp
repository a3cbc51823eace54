/*
 * Offers the arpeggiator's patterns in a single list that fills the selector's menu but for a
 * margin of 6, and refreshes the selector when the app announces a new arpeggiator selection.
 */
#include "zuxz_selector_arp.h"

#include "kivapp_params.h"

namespace {

class zuxz_selector_arp_menu : public zuxz_selector_menu {
public:
    using zuxz_selector_menu::zuxz_selector_menu;

    void createWithBounds(zuxRect rect) override {
        zux_view::createWithBounds(rect);
        patternList =
            &addList<zuxi_listbox_arp>(zuxz_selector::kPatternListId, {6, 6, rect.w - 12, rect.h - 12}, kLargeRows);
        patternList->setAssignFlags(kZuxAssignApp | kZuxAssignPatchText);
        patternList->setAssignIndex(kLonerParam_ArpSelection);
        patternList->setPatchParamId(kPatchKeyArpSelection);
        patternList->setText(kNoPatternName);
        // Comes last, because it sets up the assignment that the lines above have given the list.
        onPresetsChanged();
    }

    zuxi_listbox& getList() override { return *patternList; }
    juce::String getCurrentName() override { return patternList->getCurrentName(); }
    void onPresetsChanged() override { setupChildAssignment(zuxz_selector::kPatternListId, true); }

private:
    // Null until createWithBounds has run, which getList and getCurrentName therefore depend on.
    zuxi_listbox_arp* patternList = nullptr;
};

}  // namespace

void zuxz_selector_arp::onAppMessage(FourCC message, int argument) {
    // The base class still receives this message afterwards, like the others.
    if (message == kZuxMsgArpSelection) onPresetsChanged();
    zuxz_selector::onAppMessage(message, argument);
}

std::unique_ptr<zuxz_selector_menu> zuxz_selector_arp::createMenu() {
    return std::make_unique<zuxz_selector_arp_menu>(this);
}
