// The editors of the containers that have an order: the banks, and the configurations. Message thread only.
#pragma once

#include "mult/zuxveditor_blk_mults.h"

// A bank keeps the position of each sub-block in a parameter.
class zuxveditor_blk_mult_bank : public zuxveditor_blk_mults {
public:
    struct Kind {
        int positions, firstPosition;
        ved::Menu orders;
        Host sendsIn;      // where it shows what the earlier slots send to its own
        const char* word;  // for a sub-block, in the block menu
    };

protected:
    zuxveditor_blk_mult_bank(const vedBlockSetup& setup, const Kind& bankKind)
        : zuxveditor_blk_mults(setup), kind(bankKind) {}

    // The boxes of the centre column, from this row of the grid down. None for an unknown order.
    virtual Plan ve_PlanOf(int order, int row) const = 0;

private:
    void ve_AddExtraParams() override;
    void ve_FillBlockMenu(zuxi_menupop& menu) override;
    void ve_buildLayout() override;
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
    int ve_PositionOf(int index) const override;
    void ve_SubBlockAdded(int index, int position) override { ve_SetPosition(index, position); }
    KivResultCode ve_RemoveSubBlock(int index) override;

    void ve_SetPosition(int index, int position);
    ved::Layout ve_Sends() const;

    const Kind kind;
};

class zuxveditor_blk_mult_efx_bank16 : public zuxveditor_blk_mult_bank {
public:
    explicit zuxveditor_blk_mult_efx_bank16(const vedBlockSetup& setup);

private:
    Plan ve_PlanOf(int order, int row) const override;
};

class zuxveditor_blk_mult_filt_bank8 : public zuxveditor_blk_mult_bank {
public:
    explicit zuxveditor_blk_mult_filt_bank8(const vedBlockSetup& setup);

private:
    Plan ve_PlanOf(int order, int row) const override;
};

class zuxveditor_blk_mult_filt_block : public zuxveditor_blk_mult_bank {
public:
    explicit zuxveditor_blk_mult_filt_block(const vedBlockSetup& setup);

protected:
    Plan ve_PlanOf(int order, int row) const override;
};

// A configuration chooses its sub-blocks and their order itself; they can only be selected.
class zuxveditor_blk_mult_config : public zuxveditor_blk_mult_filt_block {
public:
    struct Tables {
        int config, order, firstKnob;  // parameters
        ved::Layout top;
    };

protected:
    zuxveditor_blk_mult_config(const vedBlockSetup& setup, const Tables& layouts);

private:
    void ve_AddExtraParams() override {}
    void ve_buildLayout() override;
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
    int ve_PositionOf(int index) const override { return index; }
    void ve_buildEmptyBox(int position, zuxRect rect) override { ve_buildDisabledBox(position, rect); }

    const Tables& tables;
};

class zuxveditor_blk_mult_lumofilt_block : public zuxveditor_blk_mult_config {
public:
    explicit zuxveditor_blk_mult_lumofilt_block(const vedBlockSetup& setup);
};

class zuxveditor_blk_mult_lumoefx_block : public zuxveditor_blk_mult_config {
public:
    explicit zuxveditor_blk_mult_lumoefx_block(const vedBlockSetup& setup);
};
