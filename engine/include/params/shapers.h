// Parameters of the distortion and dynamics blocks.
#pragma once

#include "params/audio_block.h"

// clang-format off
namespace shaperblock {
enum Param { kShape = audioblock::kFirstOwnParam, kShapeNegative, kClipMode, kParamCount };
enum ClipMode { kClip, kWrap };
}  // namespace shaperblock

namespace wavefolder {
enum Param {
    kFoldMode = audioblock::kFirstOwnParam, kFoldModeNegative, kDrive, kBias,
    kDriveGainPositive, kDriveGainNegative, kFoldGainPositive, kFoldGainNegative,
    // The count is a fixed 21, so it does not grow when a row is added after kStageGain4.
    kStageGain1, kStageGain2, kStageGain3, kStageGain4, kParamCount = 21
};
}  // namespace wavefolder

namespace saturator {
enum Param { kDrive = audioblock::kFirstOwnParam, kRail, kWidth, kParamCount };
}  // namespace saturator

namespace bitmask {
enum Param {
    kAllEnabledTrig = audioblock::kFirstOwnParam, kAllOffTrig, kAllOnTrig,
    // The first bit follows the triggers but the last is fixed at 31, so another shared or trigger
    // row would leave one bit fewer.
    kFirstBit, kLastBit = 31, kFirstGenerator = 36, kParamCount = 60
};
// Testing for nonzero does not tell kEnabled from kOn.
enum Switch { kOff, kEnabled, kOn };

// The four generators of bit patterns, A to D.
enum GeneratorParam { kOffset, kWidth, kPattern, kInvert, kGeneratorStride = 6 };
inline constexpr int kGenerators = 4;
constexpr int generatorParam(int generator, GeneratorParam param) {
    return int(kFirstGenerator) + generator * kGeneratorStride + param;
}
}  // namespace bitmask

namespace decimator {
enum Param { kSampleRate = audioblock::kFirstOwnParam, kKeyTrack, kHighPassBits = 9, kLowPassBits, kParamCount };
}  // namespace decimator

namespace compressor {
enum Param {
    // From kLink to kEnvLevelB the order is that of the limiter in kitmixer, whose rows lie 41
    // higher.
    kMode = 8, kLink, kThreshold, kRatio, kAttack, kRelease, kRmsWindow, kCompLevel, kEnvLevelA, kEnvLevelB,
    kSideSourceA, kSideSourceB, kSideLevelA, kSideLevelB, kSideInA, kSideInB, kNegativeRatio, kParamCount
};
}  // namespace compressor

namespace ringmath {
enum Param {
    kDryLevel = audioblock::kFirstOwnParam, kWetLevel, kOscMixLevel, kMathLevel, kMathMode, kClipMode, kClipThresh,
    kDcBlocker,
    // The oscillator's rows repeat shapewaves from kShape to kFreezeTrig, each 16 higher: kDuty is
    // 16 there and kOscDuty 32 here. Keep both in the same order if code converts by offset.
    kOscShape = 17, kOscTrigger, kOscLevel, kOscPan, kOscBendRange, kOscBendUp, kOscBendDown,
    kOscTuning, kOscTuneCents, kOscTuneSemi, kOscTuneOctave, kOscTracking, kOscVelScale, kOscVelCurve, kOscPolarity,
    kOscDuty, kOscStartPhase, kOscResetTrig, kOscFreezeTrig, kParamCount
};
enum MathMode { kNone, kMultiply, kMultAbs, kAbsMult, kMagMax, kMagMin, kMag2Max, kMag2Min };
enum ClipMode { kClip, kWrap };
}  // namespace ringmath
// clang-format on
