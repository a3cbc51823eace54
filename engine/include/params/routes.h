// Parameter indexes and choices of the route blocks and their containers. Gaps in the numbering are spare rows.
//
// The zone, block and param rows choose among the options that a menu lists. Code that knows the block it wants sets
// kVornPropID_RouteSource or kVornPropID_RouteDest instead.
#pragma once

// clang-format off

namespace routing {
// "direct" takes the source in its own units. "scaled" takes it as a part of the destination's range, and "ranged" as a
// part of the range from set min to set max.
enum SetMode {
    kSumDirect, kSumScaled, kSumRanged, kMulDirect, kMulScaled, kMulRanged,
    kSumMinusScaled, kSumPlusScaled, kSumMinusRanged, kSumPlusRanged,
    kSetDirect, kSetScaled, kSetRanged,
    kSetModeCount
};
enum Polarity { kBipolar, kUnipolar, kRectified, kRectichop, kRectiflip, kPolarityCount };
enum Modifier { kNoModifier, kModWheel, kPitchWheel, kAftertouch, kSustainPedal, kVelocity, kModifierCount };
}  // namespace routing

// 'FRAS': a route of the matrix. Its children are its destinations.
namespace modsource {
enum Param {
    kMute, kFreeze, kZone, kBlock, kParam, kLevel, kOutput,
    kModifierSelect = 12, kModifierScale, kModifierBias,
    kParamCount = 17
};
inline constexpr int kMaxDests = 16;
}  // namespace modsource

// 'FRAT': a destination of a matrix route or of a route 1xN.
namespace moddest {
enum Param {
    kMute, kFreeze, kZone, kBlock, kParam, kPolarity, kCurve, kLevel, kOffset, kSetMode, kSetMin, kSetMax, kOutput,
    kLagUp, kLagDown,
    kModifierSelect = 20, kModifierScale, kModifierBias,
    kParamCount = 25
};
}  // namespace moddest

// 'FRR1'
namespace route1x1 {
enum Param {
    kMute, kFreeze, kSourceZone, kSourceBlock, kSourceParam, kSourceLevel, kSourceOutput,
    kDestZone, kDestBlock, kDestParam, kPolarity, kCurve, kLevel, kOffset, kSetMode, kSetMin, kSetMax, kOutput,
    kLagUp, kLagDown,
    kSourceModifierSelect, kSourceModifierScale, kSourceModifierBias,
    kDestModifierSelect, kDestModifierScale, kDestModifierBias,
    kParamCount
};
}  // namespace route1x1

// 'FRX1'. A position row holds its destination's place in the render order from 0, or -1 for off.
namespace route1xn {
inline constexpr int kMaxDests = 16;
enum Param {
    kMute, kFreeze, kZone, kBlock, kParam, kLevel, kOutput,
    kModifierSelect = 9, kModifierScale, kModifierBias, kResetOrder, kNumTargets, kFirstPosition,
    kParamCount = kFirstPosition + kMaxDests
};
}  // namespace route1xn

// 'FR00'
namespace routelist {
inline constexpr int kMaxRoutes = 64, kMaxRoutes1xN = 24, kPositions = 128;
enum Param { kMuteAll, kResetOrder = 4, kNumRoutes, kFirstPosition, kParamCount = kFirstPosition + kPositions };
}  // namespace routelist

// 'FR01'
namespace routesfixed {
inline constexpr int kRoutes = 20;
enum Param { kMuteAll, kParamCount = 4 };
}  // namespace routesfixed

// 'FR0Z'
namespace routematrix {
inline constexpr int kMaxRoutes = 20, kMaxDests = 80;  // of all its routes together
enum Param { kMuteAll, kParamCount = 4 };
}  // namespace routematrix

// clang-format on
