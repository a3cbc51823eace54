// The editors of the reverb, the chorus and flanger, and the two delays. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

// Its title begins with the number of its slot.
class zuxveditor_blk_efx : public zuxveditor_blk {
public:
    explicit zuxveditor_blk_efx(const vedBlockSetup& setup);

protected:
    // The first row of every effect. Only the grid of the side columns varies.
    void ve_buildLevels(ved::Grid sideGrid);
};

class zuxveditor_blk_efx_reverb : public zuxveditor_blk_efx {
public:
    using zuxveditor_blk_efx::zuxveditor_blk_efx;

private:
    void ve_buildLayout() override;
    void ve_buildCombs();
};

class zuxveditor_blk_efx_chorflng : public zuxveditor_blk_efx {
public:
    using zuxveditor_blk_efx::zuxveditor_blk_efx;

private:
    void ve_buildLayout() override;
};

class zuxveditor_blk_efx_delay : public zuxveditor_blk_efx {
public:
    using zuxveditor_blk_efx::zuxveditor_blk_efx;

private:
    void ve_buildLayout() override;
    // One of the dual delay's two chains. Its parameters lie `offset` after those of the first.
    void ve_buildChain(int row, int dy, int offset);
};
