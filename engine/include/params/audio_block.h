// The parameters with which the blocks of the filter and effect slots begin.
#pragma once

namespace audioblock {

enum Param { kIoMode, kInLevel, kOutLevel, kInBoost, kOutBoost, kFirstOwnParam };

enum IoMode { kNop, kToA, kToB, kToAB, kAToA, kBToB, kAToAB, kBToAB, kABToAB, kFromA, kFromAB };

}  // namespace audioblock
