// The live drawing of a wave sequence, in which one wave may stand out. Message thread only.
#pragma once

#include "ctl/zuxi_drawvect.h"
#include "vorn_props.h"

class zuxveditor_blk_osc_shapetresk_drawvect : public zuxi_drawvect {
public:
    using zuxi_drawvect::zuxi_drawvect;

    // Draws the block that `editor` is about. Waves count from 1; 0 highlights none.
    void setupShapeDrawing(const zux& editor, int highlightedWave);

    void applyBounds() override;
    void onFastTick() override;

private:
    // Shows no trace when the engine has none to give.
    void refreshShapeDrawing();

    int wave = 0, ticksToRefresh = 0;
    // One of each for every pixel across, and one for the right edge.
    std::vector<float> values;
    std::vector<int32_t> waveMasks;
};
