// The editors of the controls through which the player and the host drive a patch. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

// The macro, effect and vector controls of a control set. One that the set does not have leaves its cell empty.
class zuxveditor_blk_ctls : public zuxveditor_blk {
public:
    explicit zuxveditor_blk_ctls(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;
};

// The settings of one control.
class zuxveditor_blk_ctl_edit : public zuxveditor_blk {
public:
    explicit zuxveditor_blk_ctl_edit(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;
    void ve_buildLastRow();
};
