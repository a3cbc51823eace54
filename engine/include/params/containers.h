// Parameter indexes and choices of the filter and effect containers. Row 0 of each is the io mode, which is all that
// the splits 'FFFS' and 'FXBS' have. Gaps in the numbering are spare rows.
#pragma once

// clang-format off

inline constexpr int kConfigKnobs = 6;

// 'FFMC' and 'FFLU'
namespace filtconfig {
enum Param {
    kOutLevel = 1, kConfig, kFirstKnob,
    kOrder = kFirstKnob + kConfigKnobs, kKeyTrack, kEnable, kWetDry,
    kParamCount = 17
};

// The values of kConfig in 'FFLU'. 'FFMC' offers the first seven, then the two SK35 ones.
enum Config {
    kNone, kDiode, kBiQuad, kSvfClassic, kSvfModern, kLadder4LowPass, kLadder4HighPass, kLadder6LowPass,
    kLadder32LowPass, kSk35LowPass, kSk35Dual, kWavefolder, kResonator, kRefold, kDestroyer, kDigitize, kUltracomb,
    kUltracomb2, kSplitcomb, kSingleTap, kMultiTap, kMegaTap, kUltraTap,
    kConfigCount
};
}  // namespace filtconfig

// 'FXMC' and 'FXLU'
namespace efxconfig {
enum Param {
    kOutLevel = 1, kOrder, kConfig, kFirstKnob,
    kEnable = kFirstKnob + kConfigKnobs, kWetDry,
    kParamCount = 17
};
enum Config { kNone, kDelay, kPingPong, kChorus, kFlanger, kReverb, kConfigCount };
}  // namespace efxconfig

// What all banks begin with. The feeds are the outputs of the first and the second slot of their kind.
// Each child then has a position row: 0 takes it out of the signal path, 1 and up name a place in it.
namespace bank {
enum Param { kOutLevel = 1, kFeed1Level, kFeed2Level, kFeed1Pan, kFeed2Pan, kOrder, kNumChildren };
}

// 'FFFK'
namespace fltbank {
inline constexpr int kPositions = 8;
enum Param { kFirstPosition = 8, kParamCount = kFirstPosition + kPositions };
enum Order { kSerial, kParallel, kAbBus, kPreAbPost };
}  // namespace fltbank

// 'FFFB'. Its orders are also the routings of the filter configurations.
namespace fltblock {
inline constexpr int kPositions = 3;
enum Param { kFirstPosition = 8, kParamCount = kFirstPosition + kPositions };
enum Order { kSerial, kParallel, kPreAb, kAbPost };
}  // namespace fltblock

// 'FXBK'
namespace efxbank {
inline constexpr int kPositions = 16;
enum Param { kChildCount = 10, kFirstPosition, kParamCount = kFirstPosition + kPositions };
enum Order { kSerial, kParallel, kAbStereo, kAbSplit, kPreAbPost, kPreAbcdPost };
}  // namespace efxbank

// clang-format on
