// The tap lines' kernel: every tap of a line is read in one pass over each sample, the taps side by side in vectors,
// so that a sample costs each tap a few vector lanes rather than a loop of its own.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "dsp/delay_line.h"
#include "dsp/glide.h"

// A tap's gains as they glide across one render.
struct VornTapGains {
    VornGlide<> left, right, feedback;
};

// What the kernel works in while the taps' times move, a stretch of samples at a time: each sample's delays side by
// side, and where each sample reads. Its block holds it, so that the audio thread's stack need not.
struct VornTapRoom {
    static constexpr size_t kStretch = 64, kMostLanes = 8, kPlaceBytes = 160;
    alignas(64) std::array<double, kStretch * kMostLanes> delays;
    alignas(64) std::array<std::byte, kStretch * kPlaceBytes> places;
};

// One render of a tap line. The taps feed the output and, with the input, the line itself through a clip.
struct VornTapJob {
    static constexpr size_t kMostTaps = 8;

    VornTapRoom* room = nullptr;
    std::span<float> line;  // the channels side by side, a slot for each sample
    int length = 0;         // the slots in use
    int written = 0;        // the slots from here on count as silent; the render moves it on
    double writePos = 0;    // moves on by `feed` each sample and wraps at `length`
    float feed = 1;
    float clip = 1;
    VornGlide<> inGain, outGain, dry;
    size_t taps = 0;
    std::array<VornDelayGlide*, kMostTaps> delays{};  // the taps' times, which the render steps
    std::array<VornTapGains, kMostTaps> gains{};
};

// `in` and `out` have the same length; `out` may be `in`.
template <size_t Channels>
void vorn_RenderTaps(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                     std::array<std::span<float>, Channels> out);
