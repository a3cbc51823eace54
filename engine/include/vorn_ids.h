// The codes by which callers address the engine: slots, block types and the paths of sub-blocks.
#pragma once

#include <bit>

#include "kiv_fourcc.h"

// clang-format off
inline constexpr FourCC kVornEngine_Velto  = "AEve"_cc;
inline constexpr FourCC kVornEngine_Cadrin = "AEca"_cc;
inline constexpr FourCC kVornEngine_Qu     = "AEqu"_cc;
inline constexpr FourCC kVornEngine_Sarel  = "AEsa"_cc;

// Slots: the places of the top-level blocks, and the targets of every call.
inline constexpr FourCC
    kVornSlot_None           = "P___"_cc,
    kVornSlot_System         = "SYAR"_cc,
    kVornSlot_Controls       = "SYCT"_cc,  // the kit's control container, then the patch's
    kVornSlot_SamplePool     = "PSSP"_cc,
    kVornSlot_Trak           = "PTRK"_cc,
    kVornSlot_Generator      = "PTGE"_cc,
    kVornSlot_Kit            = "PKIT"_cc,
    kVornSlot_KitControls    = "PKCT"_cc,
    kVornSlot_KitMods        = "PKMD"_cc,
    kVornSlot_KitRoutes      = "PKRT"_cc,
    kVornSlot_KitInputEffect = "PKFI"_cc,
    kVornSlot_KitInputMixer  = "PKSM"_cc,
    kVornSlot_KitEffect1     = "PKF0"_cc,
    kVornSlot_KitEffect2     = "PKF1"_cc,
    kVornSlot_KitEffect3     = "PKF2"_cc,
    kVornSlot_KitMixer       = "PKPM"_cc,
    kVornSlot_Patch          = "PPAT"_cc,
    kVornSlot_PatchControls  = "PPCT"_cc,
    kVornSlot_PatchMods      = "PPMD"_cc,
    kVornSlot_PatchRoutes    = "PPRT"_cc,
    kVornSlot_PatchEffect    = "PPF0"_cc,
    kVornSlot_PatchMixer     = "PPMX"_cc,
    kVornSlot_VoiceMods      = "PVMD"_cc,
    kVornSlot_VoiceRoutes    = "PVRT"_cc,
    kVornSlot_Osc1           = "PVO0"_cc,
    kVornSlot_Osc2           = "PVO1"_cc,
    kVornSlot_Osc3           = "PVO2"_cc,
    kVornSlot_OscMixer       = "PVOM"_cc,
    kVornSlot_Filter1        = "PVF0"_cc,
    kVornSlot_Filter2        = "PVF1"_cc,
    kVornSlot_Filter3        = "PVF2"_cc,
    kVornSlot_Amp            = "PVA0"_cc;

// Block types.
inline constexpr FourCC
    kVornType_Null = "F___"_cc, kVornType_System = "FSYS"_cc, kVornType_SamplePool = "FB00"_cc,
    kVornType_Trak = "F0ST"_cc, kVornType_Kit = "FKST"_cc, kVornType_Patch = "FPST"_cc,

    kVornType_OscQuorvelin = "FOSR"_cc, kVornType_OscQuorvelinEU = "FOTK"_cc, kVornType_OscShape = "FOSW"_cc,
    kVornType_OscShape2 = "FOSX"_cc, kVornType_OscAmoeba = "FOA4"_cc, kVornType_OscSplit = "FOOS"_cc,
    kVornType_OscSoundFile = "FOSF"_cc, kVornType_OscSoundBank = "FOSK"_cc,

    kVornType_OnePole = "FF1P"_cc, kVornType_TwoPole = "FF2P"_cc, kVornType_OnePoleDual = "FF1D"_cc,
    kVornType_OnePoleVa = "FF1V"_cc, kVornType_Svf = "FFSV"_cc, kVornType_XPoleSvf = "FFSX"_cc,
    kVornType_Ladder = "FFLA"_cc, kVornType_DiodeLadder = "FFDL"_cc, kVornType_Sk35 = "FFK3"_cc,
    kVornType_Biquad = "FFBQ"_cc, kVornType_Resonator = "FFRS"_cc, kVornType_AllPass = "FFAP"_cc,
    kVornType_Comb = "FFCO"_cc, kVornType_CombLpf = "FFCL"_cc, kVornType_DcBlocker = "FFDC"_cc,
    kVornType_Shaper = "FFSH"_cc, kVornType_Wavefolder = "FFWF"_cc, kVornType_Saturator = "FFSA"_cc,
    kVornType_BitMask = "FFBO"_cc, kVornType_Decimator = "FFQU"_cc, kVornType_Compressor = "FFCP"_cc,
    kVornType_RingMath = "FFRM"_cc, kVornType_Gain = "FFGA"_cc, kVornType_EnvFollow = "FFEF"_cc,
    kVornType_CvMap = "FFCV"_cc,
    kVornType_FilterLumo = "FFLU"_cc, kVornType_FilterConfig = "FFMC"_cc, kVornType_FilterBank = "FFFK"_cc,
    kVornType_FilterBlock = "FFFB"_cc, kVornType_FilterSplit = "FFFS"_cc,

    kVornType_Delay = "FXDL"_cc, kVornType_DelayDual = "FXD2"_cc, kVornType_Flanger = "FXFL"_cc,
    kVornType_Chorus = "FXCH"_cc, kVornType_Delarys = "FXDE"_cc, kVornType_Reverb = "FXRW"_cc,
    kVornType_ReverbB = "FXRF"_cc, kVornType_Twinsweep = "FXFI"_cc, kVornType_TapLine1 = "FFT1"_cc,
    kVornType_TapLine5 = "FFT5"_cc, kVornType_TapLine8 = "FFT8"_cc, kVornType_TapLine8F = "FFTX"_cc,
    kVornType_TapLine8X = "FXTZ"_cc,
    kVornType_EffectLumo = "FXLU"_cc, kVornType_EffectConfig = "FXMC"_cc, kVornType_EffectBank = "FXBK"_cc,
    kVornType_EffectSplit = "FXBS"_cc,

    kVornType_Amp = "FAVE"_cc, kVornType_OscMixer = "FEAO"_cc, kVornType_PatchMixer = "FEAP"_cc,
    kVornType_KitInputMixer = "FEAG"_cc, kVornType_KitMixer = "FEAK"_cc, kVornType_SarelMixer = "FESA"_cc,

    kVornType_Mods = "FM00"_cc, kVornType_ModsFixed = "FM01"_cc, kVornType_Lfo = "FMLF"_cc,
    kVornType_Random = "FMRA"_cc, kVornType_StepGen = "FMSS"_cc, kVornType_SlopeGen = "FMSG"_cc,
    kVornType_EnvAsr = "FME1"_cc, kVornType_EnvAdsr = "FME2"_cc, kVornType_Portamento = "FMPG"_cc,
    kVornType_Clock = "FTCL"_cc, kVornType_VoiceState = "FMVS"_cc, kVornType_CtlState = "FMCS"_cc,
    kVornType_MidiCc = "FMCC"_cc, kVornType_CvMods = "FMCV"_cc,

    kVornType_Controls = "FC00"_cc, kVornType_ControlsFixed = "FC01"_cc, kVornType_Control = "FCST"_cc,
    kVornType_Routes = "FR00"_cc, kVornType_RoutesFixed = "FR01"_cc, kVornType_RouteMatrix = "FR0Z"_cc,
    kVornType_Route1x1 = "FRR1"_cc, kVornType_Route1xN = "FRX1"_cc, kVornType_ModSource = "FRAS"_cc,
    kVornType_ModDest = "FRAT"_cc,

    kVornType_GenNone = "FGNO"_cc, kVornType_Arpeggiator = "FGAR"_cc, kVornType_StepSeq = "FGSS"_cc,
    kVornType_Metronome = "FGME"_cc;

// Codes that no block has: the empty filter and effect, and types set aside, which the editors still name and sort.
inline constexpr FourCC
    kVornType_NoFilter = "FF__"_cc, kVornType_NoEffect = "FX__"_cc,
    kVornType_SetAsideEq = "FFEQ"_cc, kVornType_SetAsideNoiseGate = "FFNG"_cc, kVornType_SetAsideBroken = "FFZ1"_cc,
    kVornType_SetAsideBitMixer = "FXBM"_cc, kVornType_SetAsidePhaser = "FXPH"_cc,
    kVornType_SetAsidePitchShift = "FXPS"_cc;
// clang-format on

// From the outermost to the innermost.
enum class VornScope { System, Trak, Kit, Patch, Voice };

// Reads the scope from the code's first two characters alone, so a slot needs no table entry, but
// its spelling is binding: a new slot whose code begins with "PV" belongs to the voice whatever
// its last two characters are. The result follows the order of VornScope, in which a smaller value
// lies further out.
constexpr VornScope vornScopeOf(FourCC slot) {
    // The first character of a code sits in its highest byte, so the mask keeps characters one and
    // two and clears the rest. "PKF0", for example, becomes "PK\0\0" and gives Kit, as do "PKMD"
    // and "PKIT" itself.
    switch (slot & 0xFFFF0000) {
        // The two zero characters in each label stand for the half that the mask has cleared; a
        // label with anything else there could never match.
        case "PT\0\0"_cc: return VornScope::Trak;
        case "PK\0\0"_cc: return VornScope::Kit;
        case "PP\0\0"_cc: return VornScope::Patch;
        case "PV\0\0"_cc: return VornScope::Voice;
        // Takes in the "SY" slots, and also the sample pool ("PSSP") and kVornSlot_None ("P___"),
        // whose second characters match no case. An unknown code ends here too, so the answer
        // System does not prove that the slot exists.
        default: return VornScope::System;
    }
}

// A sub-block's place in its top-level block: one byte for each level, the first level lowest, children counted from 1.
// 0 is the top-level block itself.
using VornPath = uint32_t;

// Follows from VornPath: 32 bits hold four levels of one byte each, so a child's number must lie
// in 1..255. A fifth level would need a shift by 32 bits, which the type does not allow.
inline constexpr int kVornMaxDepth = 4;

// In place of a path, on a control container: the parameter index is then a control id.
inline constexpr VornPath kVornPath_ControlId = "Fccg"_cc;

// Rounds the number of used bits up to whole bytes. The path 0x0203, child 3 and then its child 2,
// uses 10 bits: (10 + 7) / 8 = 2 levels. The path 0 gives 0. This works because children count
// from 1: a child numbered 0 would leave its byte empty, and the level would not be counted.
// kVornPath_ControlId would pass for a path of depth 4, so compare with it before taking a path
// apart.
constexpr int vornPathDepth(VornPath path) { return (std::bit_width(path) + 7) / 8; }

// The path must be less than kVornMaxDepth deep.
constexpr VornPath vornChildPath(VornPath path, int child) { return path | VornPath(child) << 8 * vornPathDepth(path); }

// The innermost level is the highest byte in use, so shifting out the levels below it leaves the
// child's number with no mask: 0x0203 >> 8 is 2. The top-level block has depth 0, which would make
// the shift count negative; hence the test, and the answer 0, which is no child's number.
constexpr int vornLastChild(VornPath path) { return path ? int(path >> 8 * (vornPathDepth(path) - 1)) : 0; }

// Undoes vornChildPath: adding vornLastChild(path) to the result gives the path again. The
// top-level block is its own parent, so a loop that climbs must stop at 0 by itself.
constexpr VornPath vornParentPath(VornPath path) {
    // The mask covers the levels below the innermost. For 0x030201 the depth is 3, the mask (1 <<
    // 16) - 1 = 0xFFFF, and the parent 0x0201. At depth 1 the mask is 0, which leads to the
    // top-level block; at depth 4 the shift is 24, still within the type.
    return path ? path & ((VornPath(1) << 8 * (vornPathDepth(path) - 1)) - 1) : 0;
}
