// The editors of the envelopes, the LFO, the random and step generators and the portamento. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

// Titled with the modulator's number and name. It can be renamed and deleted.
class zuxveditor_blk_mod : public zuxveditor_blk {
protected:
    zuxveditor_blk_mod(const vedBlockSetup& setup, const char* fixedName);
};

// Both envelopes, and the slope generator.
class zuxveditor_blk_mod_env : public zuxveditor_blk_mod {
public:
    explicit zuxveditor_blk_mod_env(const vedBlockSetup& setup) : zuxveditor_blk_mod(setup, "ENV") {}

private:
    void ve_buildLayout() override;
};

class zuxveditor_blk_mod_portamento : public zuxveditor_blk_mod {
public:
    explicit zuxveditor_blk_mod_portamento(const vedBlockSetup& setup) : zuxveditor_blk_mod(setup, "PORTAMENTO") {}

private:
    void ve_buildLayout() override;
};

// A generator that runs at its own speed or from the system clock, and shows the controls of the one it uses.
class zuxveditor_blk_mod_clocked : public zuxveditor_blk_mod {
public:
    struct Generator {
        const char* name;
        int clock, trigger;  // parameters
        ved::Grid centreGrid;
        ved::Layout centre, side;
    };

protected:
    zuxveditor_blk_mod_clocked(const vedBlockSetup& setup, const Generator& kind)
        : zuxveditor_blk_mod(setup, kind.name), generator(kind) {}

    void ve_buildLayout() override;

private:
    Refresh ve_paramSpecialAction(const PARAMIDXCTRLS& row) override;

    const Generator& generator;
};

class zuxveditor_blk_mod_lfo : public zuxveditor_blk_mod_clocked {
public:
    explicit zuxveditor_blk_mod_lfo(const vedBlockSetup& setup);
};

class zuxveditor_blk_mod_random : public zuxveditor_blk_mod_clocked {
public:
    explicit zuxveditor_blk_mod_random(const vedBlockSetup& setup);
};

// In the centre it shows every step, with a lamp over the one that plays.
class zuxveditor_blk_mod_stepseq : public zuxveditor_blk_mod_clocked {
public:
    static constexpr FourCC kFirstLampId = "_sY0"_cc;  // plus the step

    explicit zuxveditor_blk_mod_stepseq(const vedBlockSetup& setup);

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onFastTick() override;

private:
    void ve_buildLayout() override;
    void ve_buildSteps();
};
