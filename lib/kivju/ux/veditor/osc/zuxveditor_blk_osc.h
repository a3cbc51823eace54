// The editors of the oscillators. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

class zuxveditor_blk_osc : public zuxveditor_blk {
public:
    explicit zuxveditor_blk_osc(const vedBlockSetup& setup);

protected:
    // 1 to 3, or 0 outside the oscillator and effect slots.
    int ve_SlotNumber() const;
    // The selected tab is shared by all oscillators.
    int ve_buildOscTabs(zuxRect rect, const juce::StringArray& labels);
};

// --- Oscillators that play one wave, or mix four. Their titles begin with the number of the slot.

class zuxveditor_blk_osc_numbered : public zuxveditor_blk_osc {
public:
    explicit zuxveditor_blk_osc_numbered(const vedBlockSetup& setup);

protected:
    bool ve_ShowsPan() const {
        return ve_getBlock() == kVornSlot_Osc3 || ve_getSubBlockSlotLabel(ve_getBlock()).effect;
    }
};

class zuxveditor_blk_osc_shapewaves : public zuxveditor_blk_osc_numbered {
public:
    explicit zuxveditor_blk_osc_shapewaves(const vedBlockSetup& setup)
        : zuxveditor_blk_osc_numbered(setup.named("shapewaves")) {}

private:
    void ve_buildLayout() override;
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
};

class zuxveditor_blk_osc_shapewaves2 : public zuxveditor_blk_osc_numbered {
public:
    explicit zuxveditor_blk_osc_shapewaves2(const vedBlockSetup& setup)
        : zuxveditor_blk_osc_numbered(setup.named("shapewaves2")) {}

private:
    void ve_buildLayout() override;
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
};

class zuxveditor_blk_osc_am4op : public zuxveditor_blk_osc_numbered {
public:
    explicit zuxveditor_blk_osc_am4op(const vedBlockSetup& setup)
        : zuxveditor_blk_osc_numbered(setup.named("amoeba")) {}

private:
    void ve_buildLayout() override;
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
    // The same controls for each operator, in a row or a column of its own.
    void ve_PlaceForOperators(ved::Grid grid, ved::Layout layout, int dy);
    // Answers where the tab bar goes.
    int ve_buildMixer();
    void ve_buildTabPage(int op, int pageTop);
};

// --- Oscillators that step through waves: a drawing, a tab for what is common, and a tab for each wave.

class zuxveditor_blk_osc_sequence : public zuxveditor_blk_osc {
public:
    static constexpr FourCC kShapeMenuId = "__t1"_cc;

    struct Tables {
        int numSteps;  // the parameter
        int (*waveParam)(int wave, int field);
        ved::Layout side, top, common;
        ved::Layout wave;  // by field; the shape menu takes its first cell
    };

protected:
    zuxveditor_blk_osc_sequence(const vedBlockSetup& setup, const Tables& layouts);

    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;

private:
    void ve_buildLayout() override;
    bool ve_OnControlGestureEnd(zux& child, bool committed) override;
    void ve_buildTabPage(int pageTop);
    void ve_showShapeSelection(zux& shapeMenu);
    // Records no undo step. A wave keeps its shape when the engine refuses the type.
    KivResultCode ve_sendShapeSelection(const zux& shapeMenu);

    const Tables& tables;
    int wave = 0;  // the selected one, from 1; 0 on the common tab
};

class zuxveditor_blk_osc_shapetresk : public zuxveditor_blk_osc_sequence {
public:
    explicit zuxveditor_blk_osc_shapetresk(const vedBlockSetup& setup);
};

class zuxveditor_blk_osc_quorvelin_eu : public zuxveditor_blk_osc_sequence {
public:
    explicit zuxveditor_blk_osc_quorvelin_eu(const vedBlockSetup& setup);

private:
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;
};
