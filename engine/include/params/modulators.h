// Parameter indexes and choices of the modulators. Gaps in the numbering are spare rows.
#pragma once

// The rows with which every generator, envelope and the clock begin.
namespace modcommon {
// Modulators that start with these rows number their own from 6 or later by hand, not from
// kParamCount. A seventh common row would take index 6, which modlfo, modrandom, modstep and
// portamento use for kTrigMode, and the compiler accepts such duplicates.
enum Param { kOutput, kResetTrig, kFreezeGate, kModId, kModGroup, kModName, kParamCount };
}  // namespace modcommon

// clang-format off

// 'FM00' and 'FM01'
namespace modcontainer {
enum Param { kFreezeAll, kResetAll, kParamCount };
}

// 'FMLF'
namespace modlfo {
enum Param {
    kTrigMode = 6,
    kShape = 9, kLevel, kRangeMult, kSpeedS, kSpeedF, kSpeedAdjust, kStartPhase, kQuantizor, kLoop,
    kMode = 19, kPolarity, kDutyCycle,
    kClock = 24, kSyncDiv, kHoldTrig, kHoldOutput, kGateOutput,
    kParamCount
};
// kDrawNoDuty is 1 here but 2 in oscmodes::Drawing, so the two enums are not interchangeable.
enum Drawing { kDrawCycle, kDrawNoDuty, kDrawShape };
}  // namespace modlfo

// 'FMRA'
namespace modrandom {
enum Param {
    kTrigMode = 6,
    // The speed rows sit at a different place in each modulator: kSpeedS is 13 here, 12 in modlfo
    // and 18 in modstep. Take the index from the namespace of the block at hand.
    kMinLevel = 10, kMaxLevel, kRangeMult, kSpeedS, kSpeedF, kSpeedAdjust,
    kSmoothing = 18, kSmoothShape, kSmoothKeyTrack,
    kClock = 23, kSyncDiv, kHoldTrig, kHoldOutput, kTrigStep, kTrigOut, kSquareOut, kSlopeGateBegin, kSlopeGateEnd,
    kParamCount
};
}  // namespace modrandom

// 'FMSS'
namespace modstep {
enum Param {
    kTrigMode = 6, kPlayDirection,
    kLooping = 9, kSteps, kSmoothKeyTrack, kLevelA, kLevelB,
    kRangeMult = 17, kSpeedS, kSpeedF, kSpeedAdjust,
    // Eight steps of seven fields fill rows 24 to 79, just short of kCurrentStep at 82. An eighth
    // field would need 64 rows and reach row 87, so kCurrentStep and the rows after it would have
    // to move first.
    kFirstStepParam = 24,
    kCurrentStep = 82, kHoldTrig, kHoldOutput, kClock, kSyncDiv, kHoldTrigB, kHoldOutputB, kTrigStep, kOutputB,
    kSemitoneOut, kTrigOutStart, kTrigOutStep, kTrigOutSeq, kGateOutSeq, kSquareOut, kSlopeGateBegin, kSlopeGateEnd,
    kParamCount
};
enum StepField {
    // This order is the row order within a step, and kStepFieldCount is the stride. Level B of the
    // third step is stepParam(2, kStepLevelB) = 24 + 2 * 7 + 2 = 40.
    kStepActive, kStepLevelA, kStepLevelB, kStepGateOut, kStepSmooth, kStepShape, kStepTrigOut,
    kStepFieldCount
};
enum PlayDirection { kForward, kReverse, kForwardReverse, kRandom };

// stepParam does not check its step against this count: stepParam(9, kStepActive) gives 87, which
// is kHoldTrigB.
inline constexpr int kStepCount = 8;

// `step` counts from 0.
constexpr int stepParam(int step, StepField field) { return kFirstStepParam + step * kStepFieldCount + int(field); }
}  // namespace modstep

// 'FMSG'
namespace modslope {
enum Param {
    // kTrigMode comes after the gates here, at row 11, and not at row 6 as in modlfo.
    kNoteGates = 9, kStartGate, kTrigMode, kTime, kFine, kBeginLevel, kEndLevel, kShape, kKeyTrack,
    kVelScaleBegin, kVelCurveBegin, kVelScaleEnd, kVelCurveEnd,
    kHoldTrig = 23, kHoldOutput, kGateOutBegin, kGateOutEnd,
    kParamCount
};
}  // namespace modslope

// 'FME1'
namespace envasr {
enum Param {
    // Rows 9 to 12 agree with envadsr, but from 13 on the two part: row 13 is the attack time here
    // and the delay time there.
    kNoteGates = 9, kStartGate, kTimeScale, kLevelScale, kAttackTime, kAttackFine, kReleaseTime, kReleaseFine,
    kStartLevel, kAttackLevel, kReleaseLevel, kAttackShape, kReleaseShape,
    kSustainPedal, kSustainKey, kTrigMode, kRunMode, kKeyTrack, kVelScale, kVelCurve, kAttackLock, kLoop,
    kHoldTrig = 32, kHoldOutput, kLatchAttack, kLatchSustain, kLatchRelease, kGateAttack, kGateSustain, kGateRelease,
    kTest = 47,
    kParamCount
};
}  // namespace envasr

// 'FME2'
namespace envadsr {
enum Param {
    kNoteGates = 9, kStartGate, kTimeScale, kLevelScale,
    kDelayTime, kDelayFine, kAttackTime, kAttackFine, kHoldTime, kHoldFine, kDecayTime, kDecayFine,
    kSustainDecayTime, kSustainDecayFine, kReleaseTime, kReleaseFine,
    kStartLevel, kAttackLevel, kSustainLevel, kReleaseLevel, kAttackShape, kDecayShape, kSustainDecayShape, kReleaseShape,
    kSustainPedal, kSustainKey, kTrigMode, kRunMode, kKeyTrack, kVelScale, kVelCurve, kAttackLock, kDecayLock, kLoop,
    kHoldTrig, kHoldOutput, kLatchAttack, kLatchDecay, kLatchSustain, kLatchRelease,
    kGateDelay, kGateAttack, kGateDecay, kGateSustain, kGateRelease,
    // The fixed index leaves rows 54 to 60 spare, so up to seven rows can be added after
    // kGateRelease without moving kTest or kParamCount.
    kTest = 61,
    kParamCount
};
// These are the values of the kLoop row, where 0 means no loop.
enum Loop { kLoopNone, kLoopAttackSustain, kLoopAttackRelease };
enum Drawing { kDrawCycle, kDrawLoops };
}  // namespace envadsr

// 'FMPG'
namespace portamento {
enum Param {
    kTrigMode = 6,
    kNoteGates = 9, kStartGate, kTime, kFine, kShape, kUpLevelScale, kDownLevelScale, kUpTimeScale, kDownTimeScale,
    kTimeMode, kKeyTrack, kVelScale, kVelCurve,
    kClock = 25, kSyncDiv,
    kCentOut = 29, kSemiOut, kSemiWhole, kSemiThird, kNoteOut, kNoteOutRounded,
    kHoldTrig = 36, kHoldOutput, kGateOutBegin, kGateOutEnd,
    kParamCount
};
enum TrigMode {
    kLegato, kLegatoFirst, kLegatoX, kReset, kResetX, kRandomOctave, kRandomFull, kOctave, kOctaveAbove, kOctaveBelow
};
}  // namespace portamento

// 'FTCL'
namespace modclock {
enum Param {
    kNoteGates = 9, kExtOnGate, kFrequency, kFrequencyFine, kTempo, kTempoFine, kTimeSigNum, kTimeSigDen,
    kCurrentBar, kCurrentBeat, kTrigOutBar, kTrigOutBeat, kTrigOut64th,
    kParamCount
};
}  // namespace modclock

// 'FMVS'
namespace vctlstate {
enum Param {
    // Row 0 is the note number, not an output, so code that relies on the modcommon rows cannot be
    // used on this block.
    kNoteNumber, kKeyOn, kOnVelocity, kOffVelocity, kPolyPressure, kRandom, kRandomStatic, kRandomOnce,
    kParamCount = 13
};
}  // namespace vctlstate

// 'FMCC': controller n is parameter kFirstController + n.
namespace midicc {
// Controller 0 is row 1 and controller 119 is row 120, the last below kParamCount. MIDI keeps
// numbers 120 to 127 for channel mode messages; they have no row here, so check the range before
// adding.
enum Param { kMidiChannel, kFirstController, kParamCount = 121 };
}

// 'FMCS'
namespace ctlstate {
enum Param {
    kChannelVolume, kModWheel, kPitchBend, kPan, kChannelPressure, kSustainPedal, kRandom, kRandomStatic, kRandomOnce,
    // Only the ends of this run of eight are named. The rows between are reached by adding to
    // kSysControlA, so C is 14 + 2 = 16.
    kSysControlA = 14, kSysControlH = 21,
    kFirstNote = 30, kFirstVelocity, kLastNote, kLastVelocity,
    // Each row ending in Any lies 4 above its plain counterpart: kLastNote is 32 and kLastNoteAny
    // is 36.
    kFirstNoteAny, kFirstVelocityAny, kLastNoteAny, kLastVelocityAny, kNotesOn, kAnyNoteOn,
    kParamCount
};
}  // namespace ctlstate

// 'FFEF'
namespace envfollow {
enum Param {
    kIoMode, kInLevel, kInBoost,
    kLink = 5, kAttack, kRelease, kAttackTrig, kReleaseTrig, kLevelA, kLevelB, kTrigOutA, kTrigOutB,
    kParamCount
};
}  // namespace envfollow

// 'FFCV'
namespace cvmap {
enum Param {
    // Where a setting exists for both CVs, the row of CV 2 directly follows that of CV 1, as with
    // kCv1Law at 6 and kCv2Law at 7.
    kIoMode, kCvMode, kCv1Enable, kCv2Enable, kAudio2Enable, kAudio2Level, kCv1Law, kCv2Law, kCv1Level, kCv2Level,
    kCv1Dc, kCv2Dc, kSysCv1Level, kSysCv2Level, kSysAudio2Level, kSysCv1Dc, kSysCv2Dc,
    kParamCount
};
enum CvMode { kDual, kDualTwoSettings, kSeparate, kMultiply, kSum };
enum Law { kVoltPerOctave, kHertzPerVolt, kUnityExp, kUnityLin, kZeroExp, kZeroLin };
}  // namespace cvmap

// clang-format on
