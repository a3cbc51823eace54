// Lets a sound that a load or a rate change ends fade out over a few milliseconds instead of stopping dead. The old
// kit's voices are gone by then, so what the host heard last is carried on by linear prediction: the waveform goes on
// as the spectrum of its last 1,024 frames says, under a falling half-cosine, with no step and no corner where the
// old sound ends. The new sound is added as it comes. Costs a copy of each render's last frames, and at a cut some
// 70,000 multiplications for both channels.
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
        for (size_t channel = 0; channel < 2; ++channel) carryOn(heard[channel], ahead[channel]);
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
                out[i] += ahead[channel][size_t(k)] * weight;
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
    static constexpr int kOrder = 32, kHistory = 1024;
    static constexpr double kWidening = 0.999;  // the poles' radius at most
    using Ring = std::array<float, kMaxFrames>;

    static size_t wrap(int index) { return size_t((index % kMaxFrames + kMaxFrames) % kMaxFrames); }

    // Writes `length` frames that follow the ring's newest. The predictor comes from the autocorrelation of the
    // history under a Hann window, solved by Levinson's recursion, so it is stable; a sine or a steady chord goes on
    // nearly exactly, noise goes on with its colour. A near silence stays silent.
    void carryOn(const Ring& ring, Ring& out) {
        float loudest = 0;
        for (int i = 0; i < kHistory; ++i) {
            past[size_t(i)] = ring[wrap(newest - kHistory + 1 + i)];
            loudest = std::max(loudest, std::abs(past[size_t(i)]));
        }
        std::array<double, kOrder + 1> correlation{};
        for (int i = 0; i < kHistory; ++i)
            windowed[size_t(i)] = past[size_t(i)] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / kHistory));
        for (int lag = 0; lag <= kOrder; ++lag)
            for (int i = lag; i < kHistory; ++i)
                correlation[size_t(lag)] += windowed[size_t(i)] * windowed[size_t(i - lag)];
        std::fill_n(out.begin(), length, 0.0f);
        if (loudest < 1e-7f || correlation[0] <= 0) return;
        // Noise at -50 dB and a widening of every resonance keep the recursion well conditioned and the poles well
        // inside the unit circle, so that rounding cannot make the prediction ring up.
        correlation[0] *= 1 + 1e-5;

        std::array<double, kOrder + 1> a{1}, before;
        double error = correlation[0];
        for (int i = 1; i <= kOrder && error > 0; ++i) {
            double sum = correlation[size_t(i)];
            for (int j = 1; j < i; ++j) sum += a[size_t(j)] * correlation[size_t(i - j)];
            const double reflection = -sum / error;
            before = a;
            for (int j = 1; j < i; ++j) a[size_t(j)] += reflection * before[size_t(i - j)];
            a[size_t(i)] = reflection;
            error *= 1 - reflection * reflection;
        }
        for (int k = 1; k <= kOrder; ++k) a[size_t(k)] *= std::pow(kWidening, k);

        // x[n] = -(a1 x[n-1] + ... + ap x[n-p]), from the last real frames on; bounded by what was heard.
        std::array<double, kOrder> recent;  // recent[k] is x[n-1-k]
        for (int k = 0; k < kOrder; ++k) recent[size_t(k)] = past[size_t(kHistory - 1 - k)];
        for (int n = 0; n < length; ++n) {
            double next = 0;
            for (int k = 0; k < kOrder; ++k) next -= a[size_t(k + 1)] * recent[size_t(k)];
            next = std::clamp(next, -double(loudest), double(loudest));
            std::copy_backward(recent.begin(), recent.end() - 1, recent.end());
            recent[0] = next;
            out[size_t(n)] = float(next);
        }
    }

    std::array<Ring, 2> heard{};  // a ring of the newest output
    std::array<Ring, 2> ahead{};  // what would have followed the cut
    // The prediction's working room, which the audio thread's stack would hardly hold.
    std::array<float, kHistory> past{};
    std::array<double, kHistory> windowed{};
    int newest = kMaxFrames - 1;   // the ring's newest sample
    int length = 0, position = 0;  // no fade is under way while position >= length
};
