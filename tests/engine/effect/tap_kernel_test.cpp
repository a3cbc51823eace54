#include "effect/tap_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dsp/wide.h"

namespace {

using Signal = std::vector<float>;

// Each sample and each tap in turn, as a tap line is defined: the delay as the glide gives it sample by sample, held
// inside the line, read between slots on the cubic through four (a straight line below two slots), a slot not yet
// written silent; the taps' sum and the input written back through the clip.
struct PlainTapLine {
    std::vector<float> line;
    int length = 0, written = 0;
    double writePos = 0;
    float feed = 1, clip = 1;
    std::vector<VornDelayGlide> delays;
    std::vector<VornTapGains> gains;

    float held(int head, int age, size_t channel) const {
        int at = head - age;
        if (at < 0) at += length;
        return at < written ? line[2 * size_t(at) + channel] : 0.f;
    }

    float read(int head, double delay, size_t channel) const {
        const int whole = int(delay);
        const float fraction = float(delay - whole), newer = held(head, whole, channel);
        if (fraction == 0) return newer;
        if (whole < 2) return newer + fraction * (held(head, whole + 1, channel) - newer);
        return vorn_Cubic4(held(head, whole - 1, channel), newer, held(head, whole + 1, channel),
                           held(head, whole + 2, channel), fraction);
    }

    void render(const std::array<Signal, 2>& in, std::array<Signal, 2>& out, size_t channels) {
        std::vector<bool> standing;
        for (const VornDelayGlide& delay : delays) standing.push_back(delay.standing());
        for (size_t i = 0; i < in[0].size(); ++i) {
            const int head = int(writePos);
            std::array<float, 2> taken{in[0][i], in[1][i]}, heard{};
            for (size_t tap = 0; tap < delays.size(); ++tap) {
                const std::array<float, 2> gain{gains[tap].left.next(), gains[tap].right.next()};
                const float feedback = gains[tap].feedback.next();
                // A time that rests between slots reads there, but beyond the cubic's reach at the line's end.
                const VornDelayGlide& glide = delays[tap];
                const bool onWhole = glide.rest() == glide.target() || glide.target() >= length - 2;
                const double delay = !standing[tap] ? std::clamp(delays[tap].next(), 1.0, double(length - 2))
                                     : onWhole      ? std::min(glide.target(), length)
                                                    : glide.rest();
                for (size_t c = 0; c < channels; ++c) {
                    const float delayed = read(head, delay, c);
                    heard[c] += delayed * gain[c];
                    taken[c] += delayed * feedback;
                }
            }
            for (size_t c = 0; c < channels; ++c) {
                line[2 * size_t(head) + c] = std::clamp(taken[c], -clip, clip);
                out[c][i] = heard[c];
            }
            written = std::max(written, head + 1);
            writePos += feed;
            if (writePos >= length) writePos -= length;
        }
    }
};

// Taps that stand and taps that glide, below two slots, out past the line's end and back, through the first lap
// (slots not yet written) and across the storage's ends, a feed slower than one slot a sample, renders of changing
// lengths; and taps that all stand, one of them as long as the line: the kernel, in either build and whichever number
// of lanes the taps take, gives what the plain line gives.
TEST(TapKernel, SoundsAsEachTapReadInTurn) {
    constexpr int kLength = 61;
    // Where a tap stands when none of them moves: on whole slots, or resting between two (below two slots, and one
    // beyond the cubic's reach at the line's end among them).
    enum Times { kMoving, kStanding, kResting };
    const auto standsAt = [](size_t tap, Times times) {
        if (times == kStanding) return tap == 2 ? 1000.0 : double(1 + 9 * tap);
        return tap == 2 ? 59.6 : double(1 + 9 * tap) + 0.37 + 0.05 * double(tap);
    };
    for (const auto& [taps, times] :
         {std::pair{size_t(1), kMoving}, std::pair{size_t(3), kMoving}, std::pair{size_t(7), kMoving},
          std::pair{size_t(1), kStanding}, std::pair{size_t(3), kStanding}, std::pair{size_t(7), kStanding},
          std::pair{size_t(1), kResting}, std::pair{size_t(3), kResting}, std::pair{size_t(7), kResting}}) {
        const bool anyMoves = times == kMoving;
        for (const bool wide : {false, true}) {
            vorndsp_AllowWideVectors(wide);
            for (const size_t channels : {size_t(1), size_t(2)}) {
                std::mt19937 random(7);
                std::uniform_real_distribution<float> sound(-1, 1);
                PlainTapLine plain{.line = std::vector<float>(2 * kLength + 8, 5.f), .length = kLength, .feed = 0.83f};
                plain.clip = 1.5f;
                for (size_t tap = 0; tap < taps; ++tap) {
                    plain.delays.emplace_back(tap % 2 ? 3.f : 1e9f);  // smoothed, or following the curve at once
                    if (times == kResting) plain.delays.back().settleExactly();
                    plain.delays.back().jumpTo(anyMoves ? double(1 + 9 * tap) : standsAt(tap, times));
                    plain.gains.push_back({{0.3f, 1e-4f}, {-0.2f, 2e-4f}, {0.25f - 0.1f * float(tap), -2e-5f}});
                }
                PlainTapLine kernel = plain;
                VornTapRoom room;
                for (int render = 0; render < 24; ++render) {
                    const size_t count = size_t(1 + (render * 37) % 97);
                    for (size_t tap = 0; tap < taps; ++tap) {
                        // Some stand; others sweep between under a slot and past the line's end.
                        const double target = !anyMoves  ? standsAt(tap, times)
                                              : tap == 1 ? 1.0
                                              : tap == 3 ? 20.0
                                                         : 1.4 + 35 * (1 + std::sin(0.4 * render + double(tap)));
                        for (PlainTapLine* line : {&plain, &kernel}) {
                            line->delays[tap].glideTo(target);
                            line->delays[tap].beginRender(int(count));
                        }
                    }
                    std::array<Signal, 2> in, expected{Signal(count), Signal(count)}, out{Signal(count), Signal(count)};
                    for (Signal& channel : in) {
                        channel.resize(count);
                        std::ranges::generate(channel, [&] { return sound(random); });
                    }
                    const std::vector<VornTapGains> gains = plain.gains;
                    plain.render(in, expected, channels);

                    VornTapJob job{.room = &room,
                                   .line = kernel.line,
                                   .length = kLength,
                                   .written = kernel.written,
                                   .writePos = kernel.writePos,
                                   .feed = kernel.feed,
                                   .clip = kernel.clip,
                                   .inGain = 1,
                                   .outGain = 1,
                                   .dry = 0,
                                   .taps = taps};
                    for (size_t tap = 0; tap < taps; ++tap) {
                        job.delays[tap] = &kernel.delays[tap];
                        job.gains[tap] = gains[tap];
                    }
                    if (channels == 1)
                        vorn_RenderTaps<1>(job, {in[0]}, {out[0]});
                    else
                        vorn_RenderTaps<2>(job, {in[0], in[1]}, {out[0], out[1]});
                    kernel.written = job.written;
                    kernel.writePos = job.writePos;
                    for (size_t c = 0; c < channels; ++c)
                        for (size_t i = 0; i < count; ++i)
                            ASSERT_NEAR(out[c][i], expected[c][i], 1e-5)
                                << "render " << render << ", sample " << i << ", channel " << c << ", wide " << wide
                                << ", taps " << taps << ", moving " << anyMoves;
                }
            }
        }
    }
    vorndsp_AllowWideVectors(true);
}

}  // namespace
