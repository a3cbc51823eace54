// The parameter rows that the route blocks share.
#pragma once

#include "core/common_rows.h"
#include "core/param.h"
#include "dsp/names.h"
#include "dsp/wave.h"

namespace routerows {

// clang-format off
inline constexpr const char* kSetModeNames[]{
    "sum.direct", "sum.scaled", "sum.ranged", "mul.direct", "mul.scaled", "mul.ranged",
    "sum(-)scaled", "sum(+)scaled", "sum(-)ranged", "sum(+)ranged", "set.direct", "set.scaled", "set.ranged"};
// clang-format on

inline constexpr int kLastCurve = curves::kCount - 1;

// A set min or max that a chunk lacks lies beyond any range, so that the load makes it the destination's own.
inline constexpr float kUnbounded = 1e30f;

inline VornText showSetMode(float value) { return nameAt(kSetModeNames, toInt(value), "null"); }
inline VornText showLag(float value) { return value > 0 ? showTenthPercent(value) : "off"; }

inline VornText showCurve(float value) { return vornwav_CurveName(std::max(toInt(value), 0)); }

constexpr VornParam selector(const char* name, float def) {
    return VornParam(name, 0, 999.9, def, 1).noDest().refreshes();
}
constexpr VornParam amount(const char* name, float def) { return {name, -1, 1, def, 0.02, showTenthPercent}; }
constexpr VornParam output(const char* name) { return VornParam(name, -1, 1, 0, 0.02, showFine).output(); }

template <size_t N>
inline constexpr auto kSpares = repeat<N>(rows({{"spare", 0, 0, 0, 0, showFine, 0, kParmNoDest}}));

template <VornLiteral Prefix>
inline constexpr auto kGates = rows({{joinedName<Prefix, "mute">, 0, 1, 0, 1, showSwitch},
                                     {joinedName<Prefix, "freeze">, 0, 1, 0, 1, showSwitch}});

template <VornLiteral Prefix>
inline constexpr auto kModifier =
    rows({VornParam(joinedName<Prefix, "modifier select">, 0, 5.9, 0, 0.02, showBy<vornctl_SourceName>).noDest(),
          amount(joinedName<Prefix, "modifier scale">, 1), amount(joinedName<Prefix, "modifier bias">, 0)});

// clang-format off
inline constexpr auto kSource = join(kGates<"source ">, rows({
    selector("source zone", -1),
    selector("source block", 0),
    selector("source param", 0),
    amount("source level", 1),
    output("source output"),
}));

inline constexpr auto kDest = rows({
    selector("target zone", -1),
    selector("target block", 0),
    selector("target param", 0),
    {"mod pol mode", 0,    4.9,  0,           1,    showBy<vornwav_PolarityName>},
    {"mod curve",    0,    64.9, 0,           1,    showCurve},
    amount("mod level", 1),
    amount("mod dc offs", 0),
    {"mod set mode", 0,    12.9, 2.5,         0.5,  showSetMode},
    {"mod set min",  0,    999,  -kUnbounded, 0.02, showFine},
    {"mod set max",  0,    999,  kUnbounded,  0.02, showFine},
    output("mod output"),
    {"lag up",       -0.1, 1,    -0.1,        0.02, showLag},
    {"lag down",     -0.1, 1,    -0.1,        0.02, showLag},
});
// clang-format on

}  // namespace routerows
