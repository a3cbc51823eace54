// The editor of a patch's voice mode. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

class zuxveditor_blk_patchVoice : public zuxveditor_blk {
public:
    explicit zuxveditor_blk_patchVoice(const vedBlockSetup& setup);

private:
    void ve_buildLayout() override;
};
