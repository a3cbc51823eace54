// The two menus that choose a segment's wave, by type and then by shape, with a preview between them. The target hears
// a gesture end from this view after each choice. Message thread only.
#pragma once

#include "ctl/zuxi_drawvect.h"
#include "scope/scope_oscillator.h"
#include "zux_view.h"

class zuxi_menupop;

class uxc_scopewavesel : public zux_view {
public:
    enum ChildId : FourCC { kPreview = "Usq0"_cc, kTypeMenu, kShapeMenu };
    // A menu item's id is this plus the number of its group or row.
    static constexpr int32_t kFirstItemId = 1024;

    using zux_view::zux_view;

    void setState(int newMode, int newSegment, int newKind);

    void createWithBounds(zuxRect rect) override;
    void applyBounds() override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onFlagsChanged() override;
    void paint(juce::Graphics& g) override;

private:
    bool hasSegment() const { return scopeHasSegment(kind, segment); }
    zuxi_menupop& getMenu(FourCC menuId) const;
    void showRow(int row);
    void updateWaveMenus();
    void updateWaveVect();
    void setDSPWaveShape(int shape, int type);

    int mode = kScopeOutput, segment = 0, kind = kScopeKindNone;
    std::vector<float> previewSamples;
};
