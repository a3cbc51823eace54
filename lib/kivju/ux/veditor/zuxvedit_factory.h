// Makes the editor of a block. Message thread only.
#pragma once

#include "blk/zuxveditor_blk.h"

// Ids that name an editor and not a slot of the engine.
// clang-format off
inline constexpr FourCC
    kVedId_AudioIn  = "*_AI"_cc,
    kVedId_AudioOut = "*_AO"_cc,
    kVedId_AmpMixer = "*_MA"_cc,
    kVedId_EnvMixer = "*_ME"_cc,  // in place of the sub index: the envelope, from 0
    kVedId_OscMixer = "*_MO"_cc,  // likewise: the slot of the page that shows it
    kVedId_PreMixer = "*_MP"_cc;  // the same
// clang-format on

// Null when the block does not exist or gets no editor. The caller places the editor with createWithBounds, of which
// the editor keeps the position and the width; it then is as high as its controls need. setOn highlights its frame.
std::unique_ptr<zuxveditor_blk> zuxvedit_CreateBlockEditor(FourCC block, VornPath sub, FourCC context,
                                                           zuxvedit_owner& owner);
