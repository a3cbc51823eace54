// The numbers of the curves, wave shapes and polarity modes that parameters choose from.
#pragma once

// Families have nine members (1..9), the random ones ten (0..9); the first of each is named.
namespace curves {
enum Curve {
    kNone = -1,
    kLinear,
    kSine,
    kSineInv,
    kExp1,
    kLog1 = 12,
    kExLog1 = 21,
    kLogEx1 = 30,
    kSquare = 39,
    kPulse,
    kBoolean,
    kBoolSoft,
    kBoolSofter,
    kFixed,
    kRandS0,
    kRandR0 = 55,
    kCount = 65
};
}  // namespace curves

namespace shapes {
enum Shape {
    kSilence = -1,
    kSine,
    kInvSine,
    kExSine,
    kLogSine,
    kTriangle,
    kExp1,
    kLog1 = 14,
    kExLog1 = 23,
    kLogEx1 = 32,
    kSawUp = 41,
    kExpSawUp1,
    kLogSawUp1 = 51,
    kSawDown = 60,
    kExpSawDown1,
    kLogSawDown1 = 70,
    kRipSawUp = 79,
    kRipSawDown,
    kChopSaw,
    kChopSine,
    kSawTriUp,
    kSawTriDown,
    kSquare,
    kPulse,
    kRandS0,
    kRandR0 = 97,
    kNoiseS0 = 107,
    kNoiseR0 = 117,
    kCount = 127
};
}  // namespace shapes

namespace polarities {
enum Polarity { kBipolar, kUnipolar, kRectified, kRectiChop, kRectiFlip, kCount };
}  // namespace polarities
