// Parameter indexes and choices of the standard control and its containers.
#pragma once

// clang-format off

// 'FCST'. Routes read kTarget: kValue after range, detent, curve and steps. kControl shows kValue as the user sees it.
namespace stdcontrol {
enum Param {
    kId, kGroup, kOrder, kName, kValue, kControl, kTarget, kDefault, kType, kRange, kRangePolarity, kZeroDetent,
    kCurve, kCurvePolarity, kStep, kMin, kMax, kOutRange,
    kTextTag, kTextFormat, kTextSource, kTextType, kTextMult, kTextMultX, kTextOffset,
    kBaseMetric, kMacroMetric, kMicroMetric, kFillType, kCvLink, kCvEnable, kCvScale, kCvOffset,
    kParamCount
};

enum Type { kContinuous, kOnOff, kMomentary };

// From kFirstQuantised on, a step value n gives kStepLevelBase - n levels.
enum Step { kFloat, kIntFloor, kIntRound, kIntCeiling, kFirstQuantised };
inline constexpr int kStepLevelBase = 132;

enum TextSource { kShowValue, kShowTarget, kShowRange, kShowRangeBipolar, kShowRangeSplit };
enum TextType { kFloat5, kFloat4, kFloat3, kFloat2, kFloat1, kInteger, kHex, kHex2, kHex4, kHex6, kHex8 };

// The order of value (V), metric prefix (M) and tag (T). A digit is a number of blanks.
enum TextFormat {
    kVMT, kV1MT, kV2MT, kV3MT, kVM1T, kVM2T, kVM3T, kTVM, kT1VM, kT2VM, kT3VM,
    kMTV, kMT1V, kMT2V, kMT3V, kTMV, kTM1V, kTM2V, kTM3V
};

// The values of kBaseMetric. kMacroMetric counts up from kDeca, and kMicroMetric down from kDeci.
enum Metric {
    kAtto, kFemto, kPico, kNano, kMicro, kMilli, kCenti, kDeci, kUnity,
    kDeca, kHecto, kKilo, kMega, kGiga, kTera, kPeta, kExa
};

enum Fill {
    kFillNormal, kUnfill, kFillSplit, kPoint, kPointWide, kPointWider, kButterfly, kClusterfly, kDogtail,
    kReverse, kReverseUnfill, kReverseSplit, kReversePoint, kReversePointWide, kReversePointWider,
    kReverseButterfly, kReverseClusterfly, kReverseDogtail, kNoFill
};
}  // namespace stdcontrol

// The ids of the sixteen controls on the instrument's panel, by which kits, the panel and the editors find them.
namespace panelcontrol {
enum Id {
    kMacroA1 = 201, kMacroA2, kMacroA3, kMacroA4,
    kMacroB1 = 211, kMacroB2,
    kMacroC1 = 301, kMacroC2, kMacroC3, kMacroC4,
    kEffectMix = 401, kEffectBypass,
    kVectorLeftX = 701, kVectorLeftY,
    kVectorRightX = 801, kVectorRightY,
};
}  // namespace panelcontrol

// 'FC00' and 'FC01'. Row kFirstMember + i is the value of member i.
namespace controlset {
enum Param { kNumControls, kFirstMember = 3 };
inline constexpr int kMaxMembers = 128, kFixedMembers = 20;
}  // namespace controlset

// clang-format on
