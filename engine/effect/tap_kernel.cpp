// The taps' vectors pass between functions that are inlined into one body, and into the wide build's with it; the
// compiler's warning that such calls would change the ABI concerns no call that remains.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effect/tap_kernel.h"

#include <algorithm>
#include <cstdint>

#include "dsp/wide.h"

#if VORN_HAS_WIDE_BUILD
#include <immintrin.h>
#endif

namespace {

constexpr size_t kLanes = VornTapJob::kMostTaps;
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Ints = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Quads = uint64_t __attribute__((vector_size(kLanes * sizeof(int32_t))));

[[gnu::always_inline]] inline bool any(Ints mask) {
    const Quads quads = reinterpret_cast<Quads>(mask);
    return (quads[0] | quads[1] | quads[2] | quads[3]) != 0;
}

// The sum of the lanes, in pairs.
[[gnu::always_inline]] inline float sum(Floats lanes) {
    using Half = float __attribute__((vector_size(kLanes * sizeof(float) / 2)));
    const Half half =
        __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) + __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
    return (half[0] + half[2]) + (half[1] + half[3]);
}

// Where a read cannot take four written slots side by side (at the storage's ends, in slots not yet written, below
// two slots) it takes them one by one, as they are: a slot not yet written is silent, and below two slots the read
// goes on a straight line between two, since the younger one is not written yet.
float carefulRead(std::span<const float> line, int head, int length, int written, int whole, float fraction,
                  size_t channel) {
    int slot = head - whole;
    if (slot < 0) slot += length;
    if (slot >= written) return 0;
    const auto heldAt = [&](int age) {
        int at = head - age;
        if (at < 0) at += length;
        return at < written ? line[2 * size_t(at) + channel] : 0.f;
    };
    const float newer = line[2 * size_t(slot) + channel];
    if (fraction == 0) return newer;
    const float next = heldAt(whole + 1);
    if (whole < 2) return newer + fraction * (next - newer);
    return vorn_Cubic4(heldAt(whole - 1), newer, next, heldAt(whole + 2), fraction);
}

// The four slots from `index` on, one channel's (every second float), for each lane.
struct LaneLoads {
    [[gnu::always_inline]] static std::array<Floats, 4> load(const float* line, Ints index) {
        std::array<Floats, 4> slots;
        for (size_t lane = 0; lane < kLanes; ++lane) {
            const float* at = line + index[lane];
            for (size_t k = 0; k < 4; ++k) slots[k][lane] = at[2 * k];
        }
        return slots;
    }
};

#if VORN_HAS_WIDE_BUILD
struct WideLoads {
    VORN_WIDE_TARGET static std::array<Floats, 4> load(const float* line, Ints index) {
        const auto at = reinterpret_cast<__m256i>(index);
        return {reinterpret_cast<Floats>(_mm256_i32gather_ps(line, at, 4)),
                reinterpret_cast<Floats>(_mm256_i32gather_ps(line + 2, at, 4)),
                reinterpret_cast<Floats>(_mm256_i32gather_ps(line + 4, at, 4)),
                reinterpret_cast<Floats>(_mm256_i32gather_ps(line + 6, at, 4))};
    }
};
#endif

template <size_t Channels, class Loads>
[[gnu::always_inline]] inline void render(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                                          std::array<std::span<float>, Channels> out) {
    const std::span<float> line = job.line;
    const int length = job.length;
    int written = job.written;
    double writePos = job.writePos;
    VornGlide<> before = job.inGain, after = job.outGain, dryGain = job.dry;

    // The lanes beyond the taps stand at one slot with no gain.
    Floats left{}, right{}, feedback{}, leftStep{}, rightStep{}, feedbackStep{};
    Ints live{}, highest = Ints{} + length, whole = Ints{} + 1;
    Floats fraction{};
    // The moving taps' delays come a stretch at a time, each sample's side by side, from the glides' own steps in
    // double precision (a float cannot hold a long line's place to a thousandth of a sample).
    constexpr size_t kStretch = 64;
    alignas(sizeof(Doubles)) std::array<std::array<double, kLanes>, kStretch> delays;
    bool anyMoves = false;
    for (size_t tap = 0; tap < job.taps; ++tap) {
        const VornTapGains& gains = job.gains[tap];
        left[tap] = gains.left.value;
        right[tap] = gains.right.value;
        feedback[tap] = gains.feedback.value;
        leftStep[tap] = gains.left.step;
        rightStep[tap] = gains.right.step;
        feedbackStep[tap] = gains.feedback.step;
        live[tap] = -1;
        // A time that stands, the usual case, is read at its whole slots without stepping its glide.
        const VornDelayGlide& delay = *job.delays[tap];
        if (delay.standing()) {
            whole[tap] = std::min(delay.target(), length);
        } else {
            anyMoves = true;
            // Held inside the line, and never nearer than a slot.
            highest[tap] = length - 2;
        }
    }
    if (anyMoves) {
        for (auto& sample : delays)
            for (size_t tap = 0; tap < kLanes; ++tap) sample[tap] = whole[tap];
    }
    const Ints lastBase = Ints{} + std::max(length - 4, 0);

    const size_t count = in[0].size();
    for (size_t i = 0; i < count; ++i) {
        const size_t inStretch = i % kStretch;
        if (anyMoves && inStretch == 0) {
            const size_t stretch = std::min(kStretch, count - i);
            for (size_t tap = 0; tap < job.taps; ++tap)
                if (highest[tap] != length) job.delays[tap]->fill(&delays[0][tap], stretch, kLanes);
        }
        const int head = int(writePos);
        const float inGain = before.next(), outGain = after.next(), dryLevel = dryGain.next();
        std::array<float, Channels> taken, heard;
        for (size_t c = 0; c < Channels; ++c) {
            taken[c] = in[c][i] * inGain;
            heard[c] = taken[c] * dryLevel;
        }
        left += leftStep;
        right += rightStep;
        feedback += feedbackStep;
        if (anyMoves) {
            // Whole slots and the fraction beyond, the delay held between one slot and the highest.
            Doubles delay;
            __builtin_memcpy(&delay, delays[inStretch].data(), sizeof delay);
            whole = __builtin_convertvector(delay, Ints);
            fraction = __builtin_convertvector(delay - __builtin_convertvector(whole, Doubles), Floats);
            const Ints outside = (whole < 1) | (whole >= highest);
            fraction = outside ? Floats{} : fraction;
            whole = whole < 1 ? Ints{} + 1 : whole >= highest ? highest : whole;
        }
        // Between slots, on the cubic through four of them; a time that stands reads its one slot, as the cubic
        // does at a fraction of nothing.
        Ints slot = head - whole;
        slot += (slot < 0) & length;
        const Ints careful = live & ((slot < 2) | (slot + 1 >= written) | ((whole < 2) & (fraction != 0)));
        Ints base = slot - 2;
        base = base < 0 ? Ints{} : base;
        base = base > lastBase ? lastBase : base;
        for (size_t c = 0; c < Channels; ++c) {
            const auto [oldest, older, newer, newest] = Loads::load(line.data() + c, 2 * base);
            Floats delayed = vorn_Cubic4(newest, newer, older, oldest, fraction);
            if (any(careful)) [[unlikely]] {
                for (size_t tap = 0; tap < job.taps; ++tap)
                    if (careful[tap])
                        delayed[tap] = carefulRead(line, head, length, written, whole[tap], fraction[tap], c);
            }
            heard[c] += sum(delayed * (c == 0 ? left : right));
            taken[c] += sum(delayed * feedback);
        }
        for (size_t c = 0; c < Channels; ++c) {
            line[2 * size_t(head) + c] = std::clamp(taken[c], -job.clip, job.clip);
            out[c][i] = heard[c] * outGain;
        }
        written = std::max(written, head + 1);
        writePos += job.feed;
        if (writePos >= length) writePos -= length;
    }
    job.written = written;
    job.writePos = writePos;
}

template <size_t Channels>
void renderBaseline(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                    std::array<std::span<float>, Channels> out) {
    render<Channels, LaneLoads>(job, in, out);
}

#if VORN_HAS_WIDE_BUILD
template <size_t Channels>
VORN_WIDE_TARGET void renderWide(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                                 std::array<std::span<float>, Channels> out) {
    render<Channels, WideLoads>(job, in, out);
}
#endif

}  // namespace

template <size_t Channels>
void vorn_RenderTaps(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                     std::array<std::span<float>, Channels> out) {
    if (job.line.empty() || in[0].empty()) return;
#if VORN_HAS_WIDE_BUILD
    if (vorndsp_WideVectors()) return renderWide<Channels>(job, in, out);
#endif
    renderBaseline<Channels>(job, in, out);
}

template void vorn_RenderTaps<1>(VornTapJob&, std::array<std::span<const float>, 1>, std::array<std::span<float>, 1>);
template void vorn_RenderTaps<2>(VornTapJob&, std::array<std::span<const float>, 2>, std::array<std::span<float>, 2>);
