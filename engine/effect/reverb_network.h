// The reverberator: pre-delay, two all-pass diffusers and a low-pass feed two tanks; each tank is four parallel combs,
// a low-pass and an all-pass. Stable for comb feedbacks and all-pass coefficients inside -1..1.
#pragma once

#include <array>
#include <span>

#include "dsp/delay_line.h"
#include "dsp/glide.h"

struct VornReverbNetwork {
    static constexpr int kAllpasses = 4;  // two diffusers, then the left and the right output
    static constexpr int kCombsPerTank = 4;
    static constexpr int kCombs = 2 * kCombsPerTank;

    enum Line { kPreDelay, kFirstAllpass, kFirstComb = kFirstAllpass + kAllpasses, kLines = kFirstComb + kCombs };
    enum Tank { kLeft, kRight };

    using Storage = std::array<std::span<float>, kLines>;

    struct LowPass {
        double pole = 0;
        double state = 0;

        void process(std::span<float> signal);
    };

    // Turns the input into what the tanks take, in place. A stage without storage is silent.
    void diffuse(const Storage& storage, std::span<float> signal);
    // `out` must not be `diffused`.
    void ring(const Storage& storage, Tank tank, std::span<const float> diffused, std::span<float> out);

    std::array<VornDelayLine, kLines> lines;
    VornGlide<> preDelayed{1};  // the share of the input that takes the pre-delay, across this render
    std::array<VornGlide<>, kAllpasses> shifts{};  // across this render
    std::array<float, kCombs> feedbacks{};
    LowPass inputFilter;
    std::array<LowPass, 2> tankFilters;

private:
    void allpass(const Storage& storage, int index, std::span<float> signal);
};
