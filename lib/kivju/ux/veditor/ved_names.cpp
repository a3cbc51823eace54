/*
 * Answers the patch editor's naming questions from two constant tables and a switch. The three
 * name functions share one lookup and differ only in the column they ask for and the length to
 * which they cut the fallback. The rank function sorts types into groups, and the key function
 * joins a stem, a part for the path and a letter for the column. Nothing here keeps state, so the
 * calls can come in any order, and an unknown type or host is a normal input with a defined
 * answer.
 */
#include "ved_names.h"

#include "zuxvedit_owner.h"

namespace {

// The lookup reaches the labels through a pointer to member, so another width needs a member here,
// a label in each row and one more caller.
struct ShortNames {
    FourCC type;
    const char *seven, *five, *four;
};

// A host without a row has no remembered selection at all.
struct SelectionKey {
    FourCC host;
    const char* stem;
    bool nested;  // its sub-blocks have keys too
};

// clang-format off
constexpr ShortNames kShortNames[] = {
    {kVornType_OnePoleDual,   "1p dual", "1dual",  "1dua"},
    {kVornType_OnePole,       "1 pole",  "1pole",  "1pol"},
    {kVornType_OnePoleVa,     "1poleva", "1p_va",  "1pva"},
    {kVornType_TwoPole,       "2 pole",  "2pole",  "2pol"},
    {kVornType_AllPass,       "allpass", "allps",  "allp"},
    {kVornType_BitMask,       "bitoffn", "bitof",  "btof"},
    {kVornType_Biquad,        "bi quad", "biqud",  "biqd"},
    {kVornType_CombLpf,       "comblpf", "cmblp",  "cmbl"},
    {kVornType_Comb,          "comb",    "comb",   "comb"},
    {kVornType_Compressor,    "comprsr", "compr",  "comp"},
    {kVornType_DcBlocker,     "dc blkr", "dcblk",  "dcbk"},
    {kVornType_DiodeLadder,   "Diodldr", "Dladr",  "diod"},
    {kVornType_EnvFollow,     "envfllw", "envfl",  "envf"},
    {kVornType_FilterBlock,   "block",   "block",  "blck"},
    {kVornType_FilterBank,    "bank",    "bank",   "bank"},
    {kVornType_FilterSplit,   "split",   "split",  "splt"},
    {kVornType_Gain,          "gain",    "gain",   "gain"},
    {kVornType_Sk35,          "sk-35",   "sk-35",  "sk35"},
    {kVornType_Ladder,        "X laddr", "Xladr",  "Xlad"},
    {kVornType_Decimator,     "decmatr", "decmt",  "decm"},
    {kVornType_RingMath,      "ringmth", "ringm",  "ring"},
    {kVornType_Resonator,     "resontr", "resnt",  "resn"},
    {kVornType_Saturator,     "satrtor", "sator",  "satr"},
    {kVornType_Shaper,        "shaper",  "shapr",  "shpr"},
    {kVornType_Svf,           "st.var",  "stvar",  "svar"},
    {kVornType_XPoleSvf,      "X stvar", "Xstvr",  "Xsvr"},
    {kVornType_TapLine1,      "tapln 1", "tap 1",  "tap1"},
    {kVornType_TapLine5,      "tapln 5", "tap 5",  "tap5"},
    {kVornType_Wavefolder,    "wavfld",  "wvfld",  "wfld"},
    {kVornType_EffectBank,    "fxbank",  "bank",   "bank"},
    {kVornType_EffectSplit,   "fxsplit", "split",  "splt"},
    {kVornType_Chorus,        "chorus",  "chors",  "chrs"},
    {kVornType_DelayDual,     "delay2",  "dely2",  "dly2"},
    {kVornType_Delay,         "delay",   "delay",  "dely"},
    {kVornType_Flanger,       "flanger", "flngr",  "flgr"},
    {kVornType_ReverbB,       "reverb",  "revrb",  "revb"},
    {kVornType_Reverb,        "reverb",  "revrb",  "revb"},
    // Codes that are set aside; the engine has no such blocks.
    {kVornType_SetAsideEq,         "eq para", "eq par", "eq p"},
    {kVornType_SetAsideNoiseGate,  "ns.gate", "ngate",  "ngat"},
    {kVornType_SetAsideBroken,     "broken",  "brokn",  "brkn"},
    {kVornType_SetAsideBitMixer,   "bitmixr", "bitmx",  "btmx"},
    {kVornType_SetAsidePhaser,     "phaser",  "phasr",  "phsr"},
    {kVornType_SetAsidePitchShift, "ptcshft", "pshft",  "pshf"},
};

// The stems end up in the keys, so a selection kept under an old stem is no longer found once the
// stem changes.
constexpr SelectionKey kSelectionKeys[] = {
    {kVornSlot_KitEffect1,     "VED_EFX1",   true},
    {kVornSlot_KitEffect2,     "VED_EFX2",   true},
    {kVornSlot_KitEffect3,     "VED_EFX3",   true},
    {kVornSlot_KitInputEffect, "VED_AUINFX", true},
    {kVornSlot_Filter1,        "VED_Filt1",  false},
    {kVornSlot_Filter2,        "VED_Filt2",  false},
    {kVornSlot_Filter3,        "VED_Filt3",  false},
    {kVornSlot_Osc1,           "VED_Osc1",   false},
    {kVornSlot_Osc2,           "VED_Osc2",   false},
    {kVornSlot_Osc3,           "VED_Osc3",   false},
};
// clang-format on

juce::String shortName(FourCC type, const char* ShortNames::*column, const juce::String& fallback) {
    // The search runs from the top, so of two rows with the same type the upper one would win. The
    // end has to be tested before the column is read, because there is no row behind it.
    const auto* row = std::ranges::find(kShortNames, type, &ShortNames::type);
    return row == std::end(kShortNames) ? fallback : row->*column;
}

}  // namespace

// The fallback matters only for a type without a row: "oscillator" becomes "oscilla", and a
// shorter text stays whole.
juce::String ved_BlockTypeName7(FourCC type, const juce::String& fallback) {
    return shortName(type, &ShortNames::seven, fallback.substring(0, 7));
}

juce::String ved_BlockTypeName5(FourCC type, const juce::String& fallback) {
    return shortName(type, &ShortNames::five, fallback.substring(0, 5));
}

// As with the wider labels, only the fallback is cut; a label from the table is returned as it
// stands.
juce::String ved_BlockTypeName4(FourCC type, const juce::String& fallback) {
    return shortName(type, &ShortNames::four, fallback.substring(0, 4));
}

// Types of equal rank are left unordered here. For example, kVornType_Null gets 1, kVornType_Delay
// 100, kVornType_Svf 300, kVornType_Comb 500 by default and kVornType_FilterBank 903.
int ved_TypeMenuRank(FourCC type) {
    // clang-format off
    switch (type) {
        case kFourCCNone: case kVornType_Null: case kVornType_NoFilter: case kVornType_NoEffect:
            return 1;
        case kVornType_Chorus: case kVornType_DelayDual: case kVornType_Delay: case kVornType_Flanger:
        case kVornType_ReverbB: case kVornType_Reverb: case kVornType_SetAsideBitMixer: case kVornType_SetAsidePhaser:
        case kVornType_SetAsidePitchShift:
            return 100;
        case kVornType_EffectSplit: return 201;
        case kVornType_EffectBank:  return 202;
        case kVornType_OnePoleDual: case kVornType_OnePole: case kVornType_OnePoleVa: case kVornType_TwoPole:
        case kVornType_Biquad: case kVornType_DiodeLadder: case kVornType_Sk35: case kVornType_Ladder:
        case kVornType_Svf: case kVornType_XPoleSvf:
            return 300;
        case kVornType_FilterSplit: return 901;
        case kVornType_FilterBlock: return 902;
        case kVornType_FilterBank:  return 903;
        // An unlisted type lands between the filters of rank 300 and the filter containers, so a
        // new effect needs a case above to stand with the other effects.
        default:                    return 500;
    }
    // clang-format on
}

// kVornSlot_KitEffect1 with path 0 in the left column gives "VED_EFX1SubBlkL", and with path 2 in
// the right column "VED_EFX1FiltSubBlk2R".
juce::String ved_SubBlockPrefKey(FourCC host, VornPath sub, FourCC context) {
    const auto* key = std::ranges::find(kSelectionKeys, host, &SelectionKey::host);
    if (key == std::end(kSelectionKeys) || (sub != 0 && !key->nested)) return {};
    // The whole path is written as one decimal number: child 2 of child 1 is 0x0201, which reads
    // "FiltSubBlk513".
    const juce::String block = sub == 0 ? "SubBlk" : "FiltSubBlk" + juce::String(int32_t(sub));
    // Any context other than left and right goes without a letter.
    return key->stem + block + (context == kVedLeft ? "L" : context == kVedRight ? "R" : "");
}
