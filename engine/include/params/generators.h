// Parameters of the note generators. Gaps in the numbering are spare rows.
#pragma once

#include "params/system.h"

// clang-format off
namespace gencommon {
enum Param {
    kOutput, kResetTrig, kFreezeGate, kTrakId, kTrakGroup, kTrakName, kTrigMode,
    kEnabled = kPrmID_trak_common_enabled, kClockSource, kClockSync,
    kClockState = kPrmID_trak_common_clkstate, kTempo, kTimeSigNum, kTimeSigDen, kBeatXDiv,
    kCurBar = 21, kCurBeat, kCurBeat64, kCurBeatX, kBarTrig, kBeatTrig, kBeat64Trig, kBeatXTrig,
    kParamCount = 37
};
}  // namespace gencommon

namespace arpeggiator {
enum Param { kRange = 38, kPattern, kVelocity, kDuration, kParamCount = 45 };
enum Range { kOneOctave, kAround1, kAround2, kAround3, kUp1, kUp2, kUp3, kDown1, kDown2, kDown3 };
enum Pattern { kForward, kReverse, kForwardReverse, kUp, kDown, kUpDown, kRandom, kForwardReversePlus, kUpDownPlus };
}  // namespace arpeggiator

// What the step sequencer and the metronome share: one held key drives them.
namespace gendriven {
enum Param { kPlayOrder = 38, kPlayLength, kPlayNotes, kPlayBar0, kParamCount };
enum PlayNotes { kPlayNone, kPlayNonSeq, kPlayAll };
}  // namespace gendriven

namespace stepseq {
enum Param { kSteps = 44, kPattern, kFirstStepParam = 52, kParamCount = 340 };
enum StepField { kStepNote, kStepVelocity, kStepDuration, kStepFieldCount = 9 };
enum Pattern { kForward, kReverse, kForwardReverse, kRandom };

inline constexpr int kStepCount = 32;

// `step` counts from 0.
constexpr int stepParam(int step, StepField field) { return kFirstStepParam + step * kStepFieldCount + int(field); }
}  // namespace stepseq

namespace metronome {
enum Param {
    kBeatSource = 42,
    kBarNote = 45, kBarVelocity, kBarDuration, kBeatNote, kBeatVelocity, kBeatDuration,
    kParamCount = 54
};
enum BeatSource { kEveryBeatX, kEveryBeat, kEveryBar };
}  // namespace metronome
// clang-format on
