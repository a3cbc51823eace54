// Parameter indexes and choices of the effects and tap lines. Gaps in the numbering are spare rows.
// Rows 0 to 4 are the io mode, levels and boosts that audio blocks begin with.
#pragma once

// clang-format off

// 'FXDL'
namespace fxdelay {
enum Param {
    kDryLevel = 5, kWetLevel, kTimePercent, kTime, kTimeAdjust, kTimeFast, kFeedback, kTimeSmooth, kClock, kSpread,
    kResetPosTrig = 19, kResetClearTrig, kPosOutA, kPosOutB, kPosTrigA, kPosTrigB,
    kParamCount
};
}  // namespace fxdelay

// 'FXD2'. Each chain is a pre-delay and a main delay.
namespace fxdual {
enum Param {
    kDryLevel = 5, kWetLevel,
    kSpread = 9, kTimeScale, kFeedbackScale,
    kAPreTime = 15, kAPreTimeFast, kAPreClock, kAPreFeedback, kAPreDryMix, kAPreReverse, kAPreFreeze,
    kATime = 23, kATimeFast, kAClock, kAFeedback, kADryMix, kAOutLevel, kAOutPan, kAReverse, kAFreeze,
    kBPreTime = 33, kBPreTimeFast, kBPreClock, kBPreFeedback, kBPreDryMix, kBPreReverse, kBPreFreeze,
    kBTime = 41, kBTimeFast, kBClock, kBFeedback, kBDryMix, kBOutLevel, kBOutPan, kBReverse, kBFreeze,
    kReverseSmooth = 53, kTimeSmooth, kResetPosTrig, kResetClearTrig,
    kPosOutPreA, kPosOutPreB, kPosOutA, kPosOutB,
    kPosTrigPreA, kPosTrigPreB, kPosTrigA, kPosTrigB,
    kResetReverseAll, kResetReversePreA, kResetReversePreB, kResetReverseA, kResetReverseB,
    kParamCount
};
}  // namespace fxdual

// 'FXFL', 'FXCH' and 'FXDE'
namespace fxchorus {
enum Param {
    kDryLevel = 5, kWetLevel, kRate, kRateFine, kShape, kDepth, kWidth, kSweepType, kCenterBias, kFeedback,
    kDelayMin, kDelayMax, kTimeSmooth,
    kLfoLock = 20, kPhaseA, kPhaseB, kResetTrig, kResetTrigA, kResetTrigB, kFreezeGate, kFreezeGateA, kFreezeGateB,
    kLfoOutA = 32, kLfoOutB, kLfoGateA, kLfoGateB,
    kParamCount
};
enum Sweep { kCentered, kCenterLo, kCenterHi, kFullLo, kFullHi };
}  // namespace fxchorus

// 'FXRW'. Combs 1 to 4 are the left tank, 5 to 8 the right.
namespace fxreverb {
enum Param {
    kDryLevel = 5, kWetLevel, kPreset,
    kDelaySmooth = 10,
    kPreDelay = 15, kPreLevel, kTone,
    kInputLpf = 32, kApf1Delay, kApf1Shift, kApf2Delay, kApf2Shift, kDecay,
    kComb1Delay, kComb2Delay, kComb3Delay, kComb4Delay, kLpfOutLeft, kApf3Delay, kApf3Shift,
    kComb5Delay, kComb6Delay, kComb7Delay, kComb8Delay, kApf4Delay, kApf4Shift, kLpfOutRight,
    kFirstFeedbackScale = 54, kFirstFeedbackPolarity = 62,
    kParamCount = 70
};
enum Preset { kNoPreset = -1, kDefault, kSmall, kMedium, kLarge, kTunnel, kCavern, kPresetCount };
}  // namespace fxreverb

// 'FXFI'. The second oscillator's rows repeat the first's.
namespace fxtwinsweep {
enum Param {
    kTrigNote = 8,
    kFilt1Cutoff = 12, kFilt1Res, kFilt1Morph, kFilt1Type, kFilt1Polarity, kFilt1Level, kFilt1Pan, kFilt1KeyTrack,
    kFilt2Cutoff = 23, kFilt2Res, kFilt2Drive, kFilt2Type, kFilt2InPolarity, kFilt2InLevel, kFilt2SvfPolarity,
    kFilt2SvfLevel, kFilt2Level, kFilt2Pan, kFilt2KeyTrack,
    kOsc1Mode = 37, kOsc1Shape, kOsc1Rate, kOsc1Tune, kOsc1Octave, kOsc1Phase, kOsc1KeyTrack, kOsc1ToFreq,
    kOsc1ToAmp, kOsc1ToPan,
    kOsc2Mode = 56,
    kParamCount = 75
};
enum Filt2Type { kLadderLowPass, kLadderHighPass, kQuadLowPass, kQuadBandPass, kQuadHighPass, kQuadNotch };
}  // namespace fxtwinsweep

// What all tap lines begin with.
namespace tapline {
enum Param { kDryLevel = 5, kNumTaps, kFeedRate, kFeedKeyTrack, kClipThresh };
}

// 'FFT1' and 'FFT5'
namespace tapline5 {
inline constexpr int kTaps = 5;
enum TapField { kTime, kLevel, kFeedback, kKeyTrack, kTapFields };
enum Param { kFirstTapParam = 15, kParamCount = kFirstTapParam + kTaps * kTapFields };
constexpr int tapParam(int tap, TapField field) { return kFirstTapParam + tap * kTapFields + int(field); }
}  // namespace tapline5

// 'FFT8', 'FFTX' and 'FXTZ'
namespace tapline8 {
inline constexpr int kTaps = 8;
enum TapField { kTime, kLevel, kPan, kFeedback, kKeyTrack, kTimeTrack, kFeedbackTrack, kTapFields };
enum Param {
    kTapsKeyTrack = 10, kTimeScale, kFeedbackScale, kTapSmooth, kTimeSpread,
    kFirstTapParam = 17, kFirstClockSource = 75,
    kParamCount = kFirstClockSource + kTaps
};
// Values of a tap's clock source; above the master clock come the play slots.
enum TimeSource { kFreeTime, kNoteTime, kMasterClock };
constexpr int tapParam(int tap, TapField field) { return kFirstTapParam + tap * kTapFields + int(field); }
}  // namespace tapline8

// clang-format on
