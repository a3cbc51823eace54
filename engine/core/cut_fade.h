// Lets a sound that a load or a rate change ends fade out over a few milliseconds instead of stopping dead. What the
// host heard last is played backwards from the cut under a falling half-cosine, so the output has no step where the
// old sound ends; the new one is added as it comes. Costs a copy of each render's last
// frames.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

class VornCutFade {
public:
    static constexpr int kMaxFrames = 2048;
    static constexpr double kSeconds = 0.005;

    // The sound has ended: what was heard last is what fades.
    void start(float deviceRate) {
        length = std::clamp(int(std::lround(deviceRate * kSeconds)), 1, kMaxFrames);
        for (size_t channel = 0; channel < 2; ++channel)
            for (int k = 0; k < length; ++k) backwards[channel][size_t(k)] = heard[channel][wrap(newest - k)];
        position = 0;
    }

    // After each render, with the host's two engine outputs (either may be null).
    void follow(const std::array<float*, 2>& outputs, int frames) {
        const int fading = std::clamp(length - position, 0, frames);
        const int kept = std::min(frames, kMaxFrames);
        for (size_t channel = 0; channel < 2; ++channel) {
            float* const out = outputs[channel];
            if (!out) continue;
            for (int i = 0; i < fading; ++i) {
                const int k = position + i;
                const float weight = 0.5f * (1 + std::cos(std::numbers::pi_v<float> * float(k) / float(length)));
                out[i] += backwards[channel][size_t(k)] * weight;
            }
            // The ring takes the newest frames in at most two pieces.
            const size_t at = wrap(newest + 1), first = std::min(size_t(kept), size_t(kMaxFrames) - at);
            std::copy_n(out + frames - kept, first, &heard[channel][at]);
            std::copy_n(out + frames - kept + first, size_t(kept) - first, heard[channel].data());
        }
        position += fading;
        newest = int(wrap(newest + kept));
    }

private:
    static size_t wrap(int index) { return size_t((index % kMaxFrames + kMaxFrames) % kMaxFrames); }

    std::array<std::array<float, kMaxFrames>, 2> heard{};      // a ring of the newest output
    std::array<std::array<float, kMaxFrames>, 2> backwards{};  // what was heard, from the cut back
    int newest = kMaxFrames - 1;                               // the ring's newest sample
    int length = 0, position = 0;                              // no fade is under way while position >= length
};
