// What the band-limiting kernels are made of, and the vectors they are applied with.
#pragma once

#include <cmath>
#include <numbers>

// A low pass's impulse response under a Kaiser window, not normalised. `x` and `halfWidth` are in samples, `cutoff` in
// cycles a sample.
inline double kaiserSinc(double x, double cutoff, double halfWidth, double beta) {
    const double inside = 1 - x * x / (halfWidth * halfWidth);
    if (inside < 0) return 0;
    double window = 1;  // the series of the Bessel function I0
    for (double k = 1, term = 1; term > 1e-9 * window; ++k) window += term *= beta * beta * inside / (4 * k * k);
    const double angle = 2 * std::numbers::pi * cutoff * x;
    return angle == 0 ? window : window * std::sin(angle) / angle;
}

// Four floats at any address.
inline constexpr int kLanes = 4;
using Lanes [[gnu::vector_size(kLanes * sizeof(float)), gnu::aligned(alignof(float)), gnu::may_alias]] = float;

inline Lanes& lanesAt(float* at) { return *reinterpret_cast<Lanes*>(at); }
inline const Lanes& lanesAt(const float* at) { return *reinterpret_cast<const Lanes*>(at); }
