// What a cut leaves: the last output played backwards under a falling half-cosine, however the renders were cut.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/cut_fade.h"

TEST(CutFade, PlaysTheLastOutputBackwardsUnderAFallingHalfCosine) {
    constexpr float kRate = 48000;
    const int length = int(std::lround(kRate * VornCutFade::kSeconds));
    for (const int frames : {1, 77, 256, 333, 2048, 4096}) {
        SCOPED_TRACE(frames);
        VornCutFade fade;
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        int heard = 0;  // each sample is its own number, the right channel's negated
        while (heard < 5000) {
            for (int i = 0; i < frames; ++i) left[size_t(i)] = float(heard + i), right[size_t(i)] = -float(heard + i);
            fade.follow({left.data(), right.data()}, frames);
            heard += frames;
        }
        fade.start(kRate);
        for (int done = 0; done < 2 * length; done += frames) {
            std::ranges::fill(left, 0.0f);
            std::ranges::fill(right, 0.0f);
            fade.follow({left.data(), nullptr}, frames);
            for (int i = 0; i < frames && done + i < 2 * length; ++i) {
                const int k = done + i;
                const double weight = 0.5 * (1 + std::cos(std::numbers::pi * k / length));
                const double expected = k < length ? (heard - 1 - k) * weight : 0;
                ASSERT_NEAR(left[size_t(i)], expected, 0.01) << "frame " << k;
            }
        }
    }
}
