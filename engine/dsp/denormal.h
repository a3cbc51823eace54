// Keeping recursions away from subnormal numbers, which are slow on many processors.
#pragma once

#include <cmath>
#include <limits>

// Added to a filter's input: 300 dB down, yet far above the subnormal range.
inline constexpr float kDenormalGuard = 1e-15f;

inline float flushSubnormal(float x) { return std::abs(x) < std::numeric_limits<float>::min() ? 0.0f : x; }
