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

// `Width` floats at any address: four in the vectors of every processor, eight in the wide ones. Each width is a plain
// alias of its own, named by a member of a specialisation: not every compiler keeps the lowered alignment of a vector
// alias that is a template, or that a template picks as its argument, and would load such lanes as if aligned.
inline constexpr int kLanes = 4;
inline constexpr int kWideLanes = 8;
using Lanes [[gnu::vector_size(kLanes * sizeof(float)), gnu::aligned(alignof(float)), gnu::may_alias]] = float;
using WideLanes [[gnu::vector_size(kWideLanes * sizeof(float)), gnu::aligned(alignof(float)), gnu::may_alias]] = float;

template <int Width>
struct VornLanesOf;
template <>
struct VornLanesOf<kLanes> {
    using Type = Lanes;
};
template <>
struct VornLanesOf<kWideLanes> {
    using Type = WideLanes;
};
template <int Width>
using LanesOf = typename VornLanesOf<Width>::Type;
static_assert(alignof(const LanesOf<kLanes>) == alignof(float) && alignof(const LanesOf<kWideLanes>) == alignof(float));

template <int Width = kLanes>
inline LanesOf<Width>& lanesAt(float* at) {
    return *reinterpret_cast<LanesOf<Width>*>(at);
}
template <int Width = kLanes>
inline const LanesOf<Width>& lanesAt(const float* at) {
    return *reinterpret_cast<const LanesOf<Width>*>(at);
}
