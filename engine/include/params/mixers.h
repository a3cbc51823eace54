// Parameters of the mixers and the amp. Where a name stands for a run of rows, the comment says what to add to it.
#pragma once

// The kit's four stereo buses.
namespace kitbus {

enum Bus { kMix, kEffect1, kEffect2, kEffect3, kBusCount };

}  // namespace kitbus

namespace oscmixer {

enum Source { kOsc1, kOsc2, kOsc3L, kOsc3R, kInputL, kInputR, kFeedbackL, kFeedbackR, kSourceCount };
enum Dest { kFilter1, kFilter2, kFilter3L, kFilter3R, kDestCount };

inline constexpr int kRowsPerSource = 6;
constexpr int level(int source, int dest) { return kRowsPerSource * source + dest; }

enum Param { kFilter1To2 = 48, kFilter1To3L, kFilter1To3R, kFilter2To3L, kFilter2To3R, kParamCount = 55 };

}  // namespace oscmixer

namespace patchmixer {

enum Source { kPatchEffect, kInput, kFeedback, kSourceCount };

enum Param { kLevel = 0, kBalance = 4, kPolarity = 8, kParamCount = 41 };  // + source

constexpr int sendLevel(int source, int bus) { return 12 + 5 * source + bus; }
constexpr int sendBalance(int source, int bus) { return 27 + 5 * source + bus; }

}  // namespace patchmixer

namespace kitinputmixer {

enum Source { kInput, kFeedback, kSourceCount };
enum EffectSend { kEffect1To2, kEffect1To3, kEffect2To3, kEffectSendCount };

constexpr int level(int source) { return 5 * source; }
constexpr int balance(int source) { return 5 * source + 1; }
constexpr int polarity(int source) { return 5 * source + 2; }
constexpr int sendLevel(int source, int bus) { return 10 + 10 * source + bus; }
constexpr int sendBalance(int source, int bus) { return 14 + 10 * source + bus; }

enum Param { kEffectSendLevel = 30, kEffectSendBalance = 33, kParamCount = 36 };  // + effect send

}  // namespace kitinputmixer

namespace kitmixer {

// clang-format off
enum Param {
    kMainLevel, kMainBoost, kMainBalance, kMainPolarity,
    kBusLevel = 4, kBusBalance = 8, kBusPolarity = 12,  // + bus
    kClipLimit = 16, kDcBlocker,
    kFeedbackLevel = 21, kFeedbackBalance = 25,  // + bus
    kFeedbackSmooth = 29, kFeedbackKeyTrack = 31, kFeedbackSend = 33, kFeedbackBoost = 35,  // + channel
    kFeedbackSeparate = 37,
    kFeedbackTime = 38, kFeedbackClip = 40, kFeedbackClock = 42,  // + channel
    kLimiterOn = 49, kLimiterLink, kThreshold, kRatio, kAttack, kRelease, kRmsWindow,
    kCompLevel, kEnvLevelA, kEnvLevelB,
    kParamCount = 64,
};
// clang-format on

enum Channel { kLeft, kRight };
enum FeedbackClock { kInternal, kTuned, kFirstClockSource };

}  // namespace kitmixer

namespace sarelmixer {

enum Output { kOut1, kOut2, kOut3, kOut4, kOutputCount };

// clang-format off
enum Param {
    kOutLevel = 0, kOutBoost = 4, kOutClip = 8, kOutDcBlocker = 12,  // + output
    kOsc1ToOut1 = 20, kOsc1ToOut3 = 22, kOsc2ToOut2 = 25, kOsc2ToOut3 = 26,
    kParamCount = 37,
};
// clang-format on

}  // namespace sarelmixer

// Envelope n of the amp shapes group n, which has its own mix of the inputs and its own sends.
namespace ampblock {

inline constexpr int kMaxEnvelopes = 8;

enum Input { kOsc1, kOsc2, kOsc3, kFilter1, kFilter2, kFilter3, kAudioIn, kFeedback, kInputCount };
enum Output { kMain, kEffect1, kEffect2, kEffect3, kPatchEffect, kOutputCount };

// clang-format off
// The rows of one group: see groupParam.
enum GroupRow {
    kInLevel = 0,   // + input
    kOutLevel = 8,  // + output
    kPanOsc1 = 13, kPanOsc2, kBalanceOsc3, kPanOsc3L, kPanOsc3R,
    kPanFilter1, kPanFilter2, kBalanceFilter3, kPanFilter3L, kPanFilter3R,
    kBalanceAudioIn, kPanAudioInL, kPanAudioInR, kBalanceFeedback, kPanFeedbackL, kPanFeedbackR,
    kOutBalance = 29,  // + output
    kPolarityOsc1 = 34, kPolarityOsc2, kPolarityOsc3L, kPolarityOsc3R,
    kPolarityFilter1, kPolarityFilter2, kPolarityFilter3L, kPolarityFilter3R,
    kPolarityAudioInL, kPolarityAudioInR, kPolarityFeedbackL, kPolarityFeedbackR,
    kOutPolarity = 46,  // + output
    kFirstGroupSpare = 51,
    kGroupRows = 60,
};

enum Param {
    kMasterLevel = 0, kMasterBalance = 5, kMasterPolarity = 10,  // + output
    kKeyRelease = 15, kEnvCount, kReleaseMode, kOverlapReduce,
    kFirstGroupParam = 25,
    kParamCount = kFirstGroupParam + kMaxEnvelopes * int(kGroupRows),
};
// clang-format on

constexpr int groupParam(int group, int row) { return kFirstGroupParam + kGroupRows * group + row; }

// What ends a voice: the amp's release, the last of its sources falling silent, or the first.
enum ReleaseMode { kByAmp, kByAmpOrAllSources, kByAmpOrOneSource, kByAllSources, kByOneSource };

}  // namespace ampblock
