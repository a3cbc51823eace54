// The patch editor's layout configuration: its geometry and frame, the focus buttons with the page that they pick, and
// the add menus. Message thread only.
#pragma once

#include "frame/zuxvedit_pages.h"
#include "zux_view.h"

class zux_list;
class zuxvedit;

// The three boxes along the top and the three columns below them.
struct zuxvedit_geometry {
    zuxRect topLeft, topCentre, topRight, left, centre, right;
};

class zuxvedit_cfg_velto : public zux_view {
public:
    zuxvedit_cfg_velto(zuxParent parent, zuxvedit& editor) : zux_view(parent), owner(editor) {}

    static zuxvedit_geometry geometryFor(int width, int height);
    // Takes the editor's whole bounds, and shrinks to the height of its buttons.
    void createWithBounds(zuxRect rect) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void paintFrame(juce::Graphics& g, juce::Rectangle<float> bounds) const;

    const zuxvedit_page& getPage() const { return page; }
    // The lit button.
    FourCC getFocusId() const { return focusId; }
    // These two change the page without telling the owner. False, with nothing changed, for an id of no button.
    bool selectFocus(FourCC buttonId);
    void focusOnBlock(FourCC block, VornPath sub);

    void fillAddMenu(zux_list& menu, const zuxvedit_tab& tab) const;
    // Adds the block that an item of that menu names, and asks for the refill of the columns that it concerns.
    void doAddCommand(int32_t itemId, const zuxvedit_tab& tab, FourCC context);

private:
    void highlightFocus(FourCC buttonId);

    zuxvedit& owner;
    zuxvedit_page page;
    FourCC focusId = kVedNoFocus;
    bool focusedOnBlock = false;  // the page is not the lit button's own
};
