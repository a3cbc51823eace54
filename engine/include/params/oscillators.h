// The parameters of the oscillators. Indexes without a name are spare rows.
#pragma once

// The choices that several oscillators share.
namespace oscmodes {
enum Trigger { kReset, kFree, kLegato, kRandom };
enum WaveKind { kShapeWave, kHarmonicPreset, kNoise };  // "shape type"; "mph.type" is 0 for none, else this + 1
enum Preset { kEBass, kOrgan1, kOrgan2, kCluster, kPipeOrgan, kBell, kChime, kTenor, kBari, kHybrid, kPresetCount };
enum WaveType { kShape, kInputLeft, kInputRight, kInputBoth };
enum TrackMode { kTrackMain, kTrackSelf, kTrackOff };
enum Sync { kSyncNone, kSyncCycle, kSyncWave, kSyncStep };
enum TrigOutput { kTrigOff, kTrigCycle, kTrigStep };

// The drawings of the wave sequences: wave k (from 1) is kDrawNoDuty + k, and "wave shape" follows the last wave.
enum Drawing { kDrawPass, kDrawCycle, kDrawNoDuty };
}  // namespace oscmodes

// 'FOSW' "shape waves"
namespace shapewaves {
enum Param {
    kShape = 1,
    kTrigger,
    kLevel,
    kPan,
    kBendRange,
    kBendAddUp,
    kBendAddDown,
    kTuning,
    kTuneCents,
    kTuneSemi,
    kTuneOctave,
    kTracking,
    kVelScale,
    kVelCurve,
    kPolarity,
    kDuty,
    kStartPhase,
    kResetTrig,
    kFreezeTrig,
    kQuantize,
    kCount = 27
};
}  // namespace shapewaves

// 'FOSX' "shape waves 2": these follow the rows of shapewaves.
namespace shapewaves2 {
enum Param {
    kMorphType = 28,
    kMorphShape,
    kMorph,
    kWavefold,
    kRootWave,
    kRootMorph,
    kOversample,
    kFilter = 36,
    kShapeType,
    kCount = 44
};
}  // namespace shapewaves2

// 'FOSR' "quorvelin"
namespace shapetresk {
enum Param {
    kTrigger = 1,
    kLevel,
    kPan,
    kNumWaves = 7,
    kNumSteps,
    kStepSize,
    kStepFrac,
    kStepCycle,
    kStepFine,
    kBendRange = 18,
    kBendAddUp,
    kBendAddDown,
    kTuneCents = 22,
    kTuneSemi,
    kTuneOctave,
    kKeyTrack,
    kVelScale,
    kVelCurve,
    kPolarity,
    kWindowDuty,
    kKeyTrackOn = 31,
    kWaveTracking,
    kFirstWave = 61,
    kCount = 717
};

enum WaveField {
    kWaveType,
    kWaveShape,
    kWaveLevel,
    kWaveVelCurve = 13,
    kWaveVelScale,
    kWavePhase = 18,
    kWaveDuty,
    kWaveDc,
    kWaveConstPol,
    kWaveBendOn,
    kWaveKeyTrack = 24,
    kWaveTrackMode,
    kWaveCents = 27,
    kWaveSemi,
    kWaveOctave,
    kWaveSync,
    kWaveFieldCount = 41
};

inline constexpr int kMaxWaves = 16;

// Waves are numbered from 1.
constexpr int waveParam(int wave, int field) { return int(kFirstWave) + (wave - 1) * kWaveFieldCount + field; }
}  // namespace shapetresk

// 'FOTK' "quorvelinEU"
namespace quorvelin_eu {
enum Param {
    kLevel = 2,
    kResetPhases,
    kNumSteps = 5,
    kStepSize,
    kStepFrac,
    kStepCycle,
    kStepFine,
    kBendRange,
    kBendAddUp,
    kBendAddDown,
    kTuneCents = 14,
    kTuneSemi,
    kTuneOctave,
    kKeyTrack,
    kVelScale,
    kVelCurve,
    kPolarity,
    kWindowDuty,
    kWaveSync,
    kKeyTrackOn,
    kWaveTracking,
    kWaveBend,
    kMainBend,
    kTrigOutput,
    kStepClockExt,
    kExtClockDiv,
    kFirstWave,
    kAllWaves = 190,  // + a field: writes that field of every wave
    kCount = 210
};

enum WaveField {
    kWaveType,
    kWaveShape,
    kWaveLevel,
    kWavePhase = 5,
    kWaveDc = 7,
    kWaveConstPol,
    kWaveBendOn,
    kWaveKeyTrack,
    kWaveTrackMode,
    kWaveCents = 13,
    kWaveSemi,
    kWaveOctave,
    kWaveFieldCount = 20
};

inline constexpr int kMaxWaves = 8;

// Waves are numbered from 1.
constexpr int waveParam(int wave, int field) { return int(kFirstWave) + (wave - 1) * kWaveFieldCount + field; }
}  // namespace quorvelin_eu

// 'FOA4' "amoeba"
namespace amoeba {
enum Param {
    kOversample = 3,
    kFilter = 5,
    kDcBlock,
    kSmoothAmount = 9,
    kSmoothRate,
    kSmoothCurve,
    kFirstOperator = 30,
    kCount = 274
};

enum OperatorField {
    kResetTrig,
    kFreezeTrig,
    kShape,
    kMixLevel,
    kTuneCents = 5,
    kTuneSemi,
    kTuneOctave,
    kDuty,
    kStartPhase,
    kQuantize,
    kTracking,
    kBendRange,
    kBendAddUp,
    kBendAddDown,
    kVelScale,
    kVelCurve,
    kDcOffset,
    kPolarMode,
    kMixPan,
    kMorphType,
    kMorphShape,
    kMorph,
    kTrigger,
    kBusMode,
    kPrevMode,
    kShapeType,
    kModMath = 32,
    kModDepth = 36,
    kSyncPrev = 44,
    kDryFilterMix = 48,
    kEnable,
    kOutEnable,
    kWavefold,
    kRootWave,
    kRootMorph,
    kOperatorFieldCount = 61
};

enum PrevMode { kPrevOff, kPrevPhase, kPrevFrequency, kPrevAmplitude, kPrevMath };

inline constexpr int kOperatorCount = 4;

// Operators are numbered from 0.
constexpr int operatorParam(int op, int field) { return int(kFirstOperator) + op * kOperatorFieldCount + field; }
}  // namespace amoeba

// 'FOSF' "sound file" and 'FOSK' "sound bank"
namespace sampler {
enum Param {
    kFile,
    kLevel,
    kPan,
    kBendRange,
    kBendAddUp,
    kBendAddDown,
    kTuneCents,
    kTuneSemi,
    kTuneOctave,
    kRootNote,
    kStart,
    kLoop,
    kCount
};
}  // namespace sampler
