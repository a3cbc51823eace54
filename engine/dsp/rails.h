// Bounds on levels: the rails of a filter's loop, and the ceiling of the engine's output. Any thread may call these.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

// A circuit cannot swing past its supply. A filter whose loop can run away (a resonance at or past oscillation, a
// fast sweep, many resonant sections in a row) passes its memories through vorndsp_Rail: up to the knee they are
// untouched, so that every normal level stays as it was to the bit (no factory kit reaches them as it is played); past
// it they bend towards the ceiling along a hyperbolic tangent, with no kink at the knee. A memory that holds its signal
// times a gain has rails as much wider.
inline constexpr float kVornRailKnee = 5.5;   // +14.8 dBFS
inline constexpr float kVornRailCeiling = 7;  // +16.9 dBFS

// Out of line: a loop that never reaches its rails keeps its registers for itself.
template <class T>
[[gnu::cold, gnu::noinline]] T vorndsp_Bend(T x, T scale) {
    const T knee = scale * T(kVornRailKnee), width = scale * T(kVornRailCeiling - kVornRailKnee);
    return std::copysign(knee + width * std::tanh((std::abs(x) - knee) / width), x);
}

template <class T>
T vorndsp_Rail(T x, T scale = 1) {
    if (!(std::abs(x) > scale * T(kVornRailKnee))) [[likely]]
        return x;
    return vorndsp_Bend(x, scale);
}

// Whatever the kit does, the host never gets more than +18 dBFS.
inline constexpr float kVornOutputCeiling = 8;

// Copies the engine's output into a host's buffer, clipped at the ceiling.
inline void vorndsp_CopyToHost(std::span<const float> samples, float* out) {
    std::ranges::transform(samples, out,
                           [](float x) { return std::clamp(x, -kVornOutputCeiling, kVornOutputCeiling); });
}
