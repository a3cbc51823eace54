// Parameters of the gain block.
#pragma once

#include "params/audio_block.h"

namespace gainblock {

enum Param { kClipThresh = audioblock::kFirstOwnParam, kClipMode, kOutPan, kParamCount };
enum ClipMode { kChop, kWrap, kFold, kFoldZ, kZero };

}  // namespace gainblock
