// What the level strips of the audio input and output have in common, wherever they stand.
#pragma once

#include "kiv_fourcc.h"

// The patch values that hold the two levels, in dB.
inline constexpr FourCC kPatchKeyInputLevel = "INPV"_cc, kPatchKeyOutputLevel = "OUTV"_cc;

inline constexpr float kLevelMeterTopDb = 12, kLevelFaderTopDb = 24;
// In design pixels. The meters are shorter than the fader by the margin at either end.
inline constexpr int kLevelMeterWidth = 14, kLevelMeterMargin = 36, kLevelFaderWidth = 32;
