// The rows of the product's three parameter tables, and the keys of its patch values.
#pragma once

#include "zux_levels.h"

// clang-format off
enum KivHostParam {
    // These are row numbers of kHostParams, so both lists must keep the same order:
    // kHostParam_MacroB1 is 4, the row of "yyA5".
    kHostParam_MacroA1, kHostParam_MacroA2, kHostParam_MacroA3, kHostParam_MacroA4,
    kHostParam_MacroB1, kHostParam_MacroB2,
    kHostParam_MacroC1, kHostParam_MacroC2, kHostParam_MacroC3, kHostParam_MacroC4,
    kHostParam_FxMix, kHostParam_FxBypass,
    kHostParam_VectorLX, kHostParam_VectorLY, kHostParam_VectorRX, kHostParam_VectorRY,
    kHostParam_InputLevel, kHostParam_OutputLevel, kHostParam_ArpEnable,
    kHostParamCount
};
// clang-format on

enum KivLonerParam { kLonerParam_Tempo, kLonerParam_SyncMode, kLonerParam_ArpSelection };

// Numbers the rows of kPatchParams and the cases in kivapp's setters. A new value needs its row at
// the same position there.
enum KivAppPatchParam {
    kAppPatchParam_Idx_Tempo,
    kAppPatchParam_Idx_SyncMode,
    kAppPatchParam_Idx_ArpEnable,
    kAppPatchParam_Idx_ArpSelection,
    kAppPatchParam_Idx_InputLevel,
    kAppPatchParam_Idx_OutputLevel,
};

inline constexpr FourCC kPatchKeyTempo = "TMPO"_cc, kPatchKeySyncMode = "SYNC"_cc, kPatchKeyArpEnable = "ARPE"_cc,
                        kPatchKeyArpSelection = "ARPS"_cc;

// The text default of the Arp Selection row, whose numbers are all 0.
inline constexpr const char* kNoPatternName = "-none-";
