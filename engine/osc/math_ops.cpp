#include "osc/math_ops.h"

#include <algorithm>
#include <cmath>

#include "dsp/wide.h"

namespace {

enum { kSum, kDiff, kMult, kMax, kMin, kMagMax, kMagMaxAbs, kMagMin, kMagMinAbs, kSumIf, kMultIf = 18, kGateIf = 27 };

// A test is the set of cases in which it holds, by which of the two signals is positive.
enum : unsigned { kNeither = 1, kOwnOnly = 2, kOtherOnly = 4, kBoth = 8 };

// clang-format off
constexpr unsigned kTests[] = {
    kOwnOnly,                          // EXCL[+]; the gates lack these first two
    kOtherOnly,                        // EXCL[-]
    kBoth,                             // AND
    kNeither | kOwnOnly | kOtherOnly,  // NAND
    kBoth | kOwnOnly | kOtherOnly,     // OR[+]
    kNeither,                          // OR[-], its opposite
    kBoth | kNeither,                  // BOOL[m]: the signs match
    kBoth | kOtherOnly,                // BOOL[+]
    kNeither | kOwnOnly,               // BOOL[-]
};
// clang-format on

[[gnu::always_inline]] inline void mathOp(int operation, const float* other, float* own, int count) {
    const auto apply = [&](auto join) { std::transform(other, other + count, own, own, join); };
    switch (operation) {
        case kSum: return apply([](float a, float b) { return a + b; });
        case kDiff: return apply([](float a, float b) { return a - b; });
        case kMult: return apply([](float a, float b) { return a * b; });
        case kMax: return apply([](float a, float b) { return std::max(a, b); });
        case kMin: return apply([](float a, float b) { return std::min(a, b); });
        case kMagMax: return apply([](float a, float b) { return std::abs(a) > std::abs(b) ? a : b; });
        case kMagMaxAbs: return apply([](float a, float b) { return std::max(std::abs(a), std::abs(b)); });
        case kMagMin: return apply([](float a, float b) { return std::abs(a) < std::abs(b) ? a : b; });
        case kMagMinAbs: return apply([](float a, float b) { return std::min(std::abs(a), std::abs(b)); });
    }
    const unsigned test = kTests[operation - (operation < kMultIf   ? kSumIf
                                              : operation < kGateIf ? kMultIf
                                                                    : kGateIf - 2)];
    const auto holds = [test](float a, float b) { return test >> (2 * (a > 0) + (b > 0)) & 1; };
    if (operation < kMultIf) return apply([&](float a, float b) { return holds(a, b) ? a + b : b; });
    if (operation < kGateIf) return apply([&](float a, float b) { return holds(a, b) ? a * b : b; });
    apply([&](float a, float b) { return holds(a, b) ? b : 0; });
}

// The same in the wide vectors, where each sample takes the same operation, so that both builds agree to the bit.
[[gnu::flatten]] VORN_WIDE_EXACT_TARGET void mathOpWide(int operation, const float* other, float* own, int count) {
    mathOp(operation, other, own, count);
}

}  // namespace

void vornosc_MathOp(int operation, const float* other, float* own, int count) {
    vorndsp_WideVectors() ? mathOpWide(operation, other, own, count) : mathOp(operation, other, own, count);
}
