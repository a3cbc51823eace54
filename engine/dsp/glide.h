// A value that moves in a straight line across one render, as a kernel takes it: sample i (from 0) has
// `value + step (i + 1)`. A `VornRamp` (core/ramp.h) hands one out for each render; a kernel that is handed a plain
// number holds it there.
#pragma once

template <class T = float>
struct VornGlide {
    T value{}, step{};

    VornGlide() = default;
    VornGlide(T steady) : value(steady) {}  // NOLINT: a plain number is a glide that stands still
    VornGlide(T from, T step_) : value(from), step(step_) {}

    T next() { return value += step; }
    T at(int i) const { return value + step * T(i + 1); }
    bool moves() const { return step != T{}; }
};
