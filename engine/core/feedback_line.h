// The kit's stereo feedback loop: the kit mixer writes it at the end of a sub-block, and the engine reads it back,
// delayed, at the start of the next. Audio side only.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

class VornFeedbackLine {
public:
    // Delays in samples. The shortest is longer than a sub-block at every engine rate.
    static int minDelay(float sampleRate) { return int(0.0064 * sampleRate); }
    static int maxDelay(float sampleRate) { return int(sampleRate); }

    class Channel {
    public:
        explicit Channel(float rate) : rate(rate), ring(size_t(maxDelay(rate)) + 1) { clear(); }

        // The delay glides there, one step of a low-pass at `smoothingHz` for each sub-block. The first delay after a
        // clear stands at once: the line has held nothing that it could glide from.
        void setDelay(int samples, float smoothingHz) {
            delay = std::clamp(samples, minDelay(rate), maxDelay(rate));
            if (!std::exchange(placed, true)) smoothedDelay = delay;
            if (smoothingHz == cutoff) return;
            cutoff = smoothingHz;
            pole = std::exp(-2 * std::numbers::pi * cutoff / rate);
        }

        void write(std::span<const float> samples, float clipLevel) {
            inRuns(writePosition, samples.size(), [&](float* run, size_t done, size_t length) {
                for (size_t i = 0; i < length; ++i) run[i] = std::clamp(samples[done + i], -clipLevel, clipLevel);
            });
            writePosition = (writePosition + samples.size()) % ring.size();
            silentFor = 0;
        }

        // As write() with zeros; once the whole ring holds them, it only moves on.
        void writeSilence(size_t count) {
            if (silentFor < ring.size()) {
                inRuns(writePosition, count, [](float* run, size_t, size_t length) { std::fill_n(run, length, 0.0f); });
                silentFor = std::min(ring.size(), silentFor + count);
            }
            writePosition = (writePosition + count) % ring.size();
        }

        void read(std::span<float> out) {
            smoothedDelay = delay + pole * (smoothedDelay - delay);
            if (std::abs(smoothedDelay - delay) < 0.001) smoothedDelay = delay;
            const size_t start = (writePosition + ring.size() - size_t(smoothedDelay)) % ring.size();
            inRuns(start, out.size(), [&](float* run, size_t done, size_t n) { std::copy_n(run, n, &out[done]); });
        }

        void clear() {
            std::ranges::fill(ring, 0.0f);
            silentFor = ring.size();
            setDelay(0, 500);
            placed = false;
        }

    private:
        // The stretch of the ring that begins at `start`, in one piece or two.
        template <class Visit>
        void inRuns(size_t start, size_t count, Visit visit) {
            const size_t first = std::min(count, ring.size() - start);
            visit(&ring[start], 0, first);
            if (first < count) visit(ring.data(), first, count - first);
        }

        float rate;
        std::vector<float> ring;
        size_t writePosition = 0;
        size_t silentFor = 0;  // how many of the samples written last were zeros, up to the ring's length
        int delay = 0;
        bool placed = false;
        float cutoff = 0;
        double pole = 0, smoothedDelay = 0;
    };

    explicit VornFeedbackLine(float sampleRate) : channels{Channel(sampleRate), Channel(sampleRate)} {}

    void clear() {
        for (Channel& channel : channels) channel.clear();
    }

    std::array<Channel, 2> channels;
};
