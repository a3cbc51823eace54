// What a cut leaves: the sound heard last goes on under a falling half-cosine, however the renders before it were cut.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/cut_fade.h"

// A sine goes on from where it was cut, its phase and level whole in the first frames, and is gone after the fade.
TEST(CutFade, ASineGoesOnFromItsLastFrameAndFades) {
    constexpr float kRate = 48000;
    constexpr double kStep = 2 * std::numbers::pi * 1000 / kRate, kLevel = 0.5;
    const int length = int(std::lround(kRate * VornCutFade::kSeconds));
    const auto sine = [&](int frame) { return float(kLevel * std::sin(kStep * frame)); };
    for (const int frames : {1, 77, 256, 333, 2048, 4096}) {
        SCOPED_TRACE(frames);
        VornCutFade fade;
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        int heard = 0;
        while (heard < 5000) {
            for (int i = 0; i < frames; ++i) left[size_t(i)] = sine(heard + i), right[size_t(i)] = -sine(heard + i);
            fade.follow({left.data(), right.data()}, frames);
            heard += frames;
        }
        fade.start(kRate);
        std::vector<float> after;
        while (after.size() < size_t(2 * length)) {
            std::ranges::fill(left, 0.0f);
            fade.follow({left.data(), nullptr}, frames);
            after.insert(after.end(), left.begin(), left.end());
        }
        for (int k = 0; k < 8; ++k) {
            const double weight = 0.5 * (1 + std::cos(std::numbers::pi * k / length));
            EXPECT_NEAR(after[size_t(k)], sine(heard + k) * weight, 0.01 * kLevel) << "frame " << k;
        }
        for (size_t k = size_t(length); k < after.size(); ++k) ASSERT_EQ(after[k], 0) << "frame " << k;
    }
}
