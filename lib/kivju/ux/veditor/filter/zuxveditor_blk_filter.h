// The editors of the filters, the shapers and the tap lines. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

// Its title begins with the number of its slot. A type that it has no table for gets the base's layout.
class zuxveditor_blk_filter : public zuxveditor_blk {
public:
    // The conditions of its tables.
    static constexpr uint32_t kStereo = 0x1, kSubBlock = 0x2;

    explicit zuxveditor_blk_filter(const vedBlockSetup& setup);

protected:
    void ve_buildLayout() override;
    // The levels and boosts, at both ends of the first row.
    void ve_buildIoKnobs();

    const uint32_t conditions;
};

class zuxveditor_blk_filter_tapline : public zuxveditor_blk_filter {
public:
    using zuxveditor_blk_filter::zuxveditor_blk_filter;

private:
    void ve_buildLayout() override;
    void ve_buildShortLine();
    void ve_buildLongLine();
    void ve_buildTapRow(int tap, int row);
};

class zuxveditor_blk_filter_bitoffen : public zuxveditor_blk_filter {
public:
    using zuxveditor_blk_filter::zuxveditor_blk_filter;

private:
    void ve_buildLayout() override;
    void ve_buildBits();
    void ve_buildGenerators();
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
};

// The cv map.
class zuxveditor_blk_filter_grp2 : public zuxveditor_blk_filter {
public:
    using zuxveditor_blk_filter::zuxveditor_blk_filter;

private:
    void ve_buildLayout() override;
};
