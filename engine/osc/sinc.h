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

// `Width` floats at any address: four in the vectors of every processor, eight in the wide ones.
template <int Width>
using LanesOf [[gnu::vector_size(Width * sizeof(float)), gnu::aligned(alignof(float)), gnu::may_alias]] = float;

inline constexpr int kLanes = 4;
inline constexpr int kWideLanes = 8;
using Lanes = LanesOf<kLanes>;

template <int Width = kLanes>
inline LanesOf<Width>& lanesAt(float* at) {
    return *reinterpret_cast<LanesOf<Width>*>(at);
}
template <int Width = kLanes>
inline const LanesOf<Width>& lanesAt(const float* at) {
    return *reinterpret_cast<const LanesOf<Width>*>(at);
}
