// The taps' vectors pass between functions that are inlined into one body, and into the wide build's with it; the
// compiler's warning that such calls would change the ABI concerns no call that remains.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effect/tap_kernel.h"

#include <algorithm>
#include <cstdint>

#include "dsp/wide.h"

namespace {

// A render takes as many lanes as its taps need, one, four or eight: a lane costs its share of every sample whether a
// tap uses it or not. The lanes beyond the taps stand at one slot with no gain.
template <size_t Lanes>
struct TapLanes;
// Each width is a plain alias: an alias that a template parameter sizes is no vector to the compiler.
template <>
struct TapLanes<4> {
    using Floats = float __attribute__((vector_size(4 * sizeof(float))));
    using Ints = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
    using Doubles = double __attribute__((vector_size(4 * sizeof(double))));
};
// One tap takes the first of four lanes: a vector's masks and selections cost less than a scalar's branches.
template <>
struct TapLanes<1> : TapLanes<4> {};
template <>
struct TapLanes<8> {
    using Floats = float __attribute__((vector_size(8 * sizeof(float))));
    using Ints = int32_t __attribute__((vector_size(8 * sizeof(int32_t))));
    using Doubles = double __attribute__((vector_size(8 * sizeof(double))));
};

// Four floats at any address.
using Quad = float __attribute__((vector_size(4 * sizeof(float)), aligned(alignof(float))));
using Quads = float __attribute__((vector_size(4 * sizeof(float))));

// Whether any lane of a mask is set: the lanes in pairs, as 64-bit words, the upper half folded onto the lower.
template <class Ints>
[[gnu::always_inline]] inline bool any(Ints mask) {
    using Pairs = uint64_t __attribute__((vector_size(2 * sizeof(uint64_t))));
    Pairs pairs;
    if constexpr (sizeof(Ints) == sizeof(Pairs)) {
        pairs = reinterpret_cast<Pairs>(mask);
    } else {
        static_assert(sizeof(Ints) == 2 * sizeof(Pairs));
        std::array<Pairs, 2> halves;
        __builtin_memcpy(halves.data(), &mask, sizeof mask);
        pairs = halves[0] | halves[1];
    }
    return (pairs[0] | pairs[1]) != 0;
}

// A product rounded as it stands: the wide build would otherwise fuse it into the addition that takes it.
[[gnu::always_inline]] inline float rounded(float product) {
#if VORN_HAS_WIDE_BUILD
    asm("" : "+x"(product));
#endif
    return product;
}

// The sum of the lanes, in pairs, as eight lanes are summed: the first half's lanes each beside the second half's,
// then those four in pairs. Fewer lanes leave out what lanes without a tap would add, a zero, so the sum is the same.
template <size_t Lanes, class Floats>
[[gnu::always_inline]] inline float sum(Floats lanes) {
    if constexpr (Lanes == 1) {
        // Rounded as it stands, as a lane is before the lanes are summed.
        return rounded(lanes[0]);
    } else if constexpr (Lanes == 4) {
        return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    } else {
        const Quads half =
            __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) + __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
        return (half[0] + half[2]) + (half[1] + half[3]);
    }
}

// Two sums of eight lanes, each as sum() takes it: the two side by side in one vector, so that each step of pairs
// serves both.
template <size_t Lanes, class Floats>
[[gnu::always_inline]] inline std::array<float, 2> sums(Floats first, Floats second) {
    if constexpr (Lanes < 8) {
        return {sum<Lanes>(first), sum<Lanes>(second)};
    } else {
        const Floats halves = __builtin_shufflevector(first, second, 0, 1, 2, 3, 8, 9, 10, 11) +
                              __builtin_shufflevector(first, second, 4, 5, 6, 7, 12, 13, 14, 15);
        const Floats pairs = halves + __builtin_shufflevector(halves, halves, 2, 3, 2, 3, 6, 7, 6, 7);
        const Floats both = pairs + __builtin_shufflevector(pairs, pairs, 1, 1, 1, 1, 5, 5, 5, 5);
        return {both[0], both[4]};
    }
}

// Where a read cannot take four written slots side by side (at the storage's ends, in slots not yet written, below
// two slots) it takes them one by one, as they are: a slot not yet written is silent, and below two slots the read
// goes on a straight line between two, since the younger one is not written yet.
float carefulRead(std::span<const float> line, int head, int length, int written, int whole, float fraction,
                  size_t channel) {
    const auto heldAt = [&](int age) {
        int at = head - age;
        if (at < 0) at += length;
        return at < written ? line[2 * size_t(at) + channel] : 0.f;
    };
    const float newer = heldAt(whole);
    if (fraction == 0) return newer;
    const float next = heldAt(whole + 1);
    if (whole < 2) return newer + fraction * (next - newer);
    return vorn_Cubic4(heldAt(whole - 1), newer, next, heldAt(whole + 2), fraction);
}

// Each lane's four slots from `base` on, oldest first, for each channel. A tap's four slots of both channels lie side
// by side in the line, eight floats: two loads, then shuffles set the taps beside each other (a gather takes longer).
template <size_t Channels, size_t Lanes, class Floats, class Ints>
[[gnu::always_inline]] inline std::array<std::array<Floats, 4>, Channels> loadSlots(const float* line, Ints base) {
    constexpr size_t kLanes = sizeof(Floats) / sizeof(float);
    std::array<std::array<Floats, 4>, Channels> slots;
    if constexpr (Lanes == 1) {
        const float* at = line + 2 * base[0];
        for (size_t c = 0; c < Channels; ++c)
            for (size_t k = 0; k < 4; ++k) slots[c][k] = Floats{at[2 * k + c]};
    } else {
        // The lanes' places as plain integers, which address the loads without taking each out of the vector.
        alignas(sizeof(Ints)) std::array<int32_t, kLanes> at;
        __builtin_memcpy(at.data(), &base, sizeof base);
        // Four taps at a time: each tap's slots 0 and 1 of both channels, then 2 and 3, as a 4 x 4 transpose.
        const auto four = [&](size_t first, std::array<std::array<Quads, 4>, Channels>& quads) {
            for (size_t half = 0; half < 2; ++half) {
                std::array<Quads, 4> tap;
                for (size_t t = 0; t < 4; ++t) {
                    Quad loaded;
                    __builtin_memcpy(&loaded, line + 2 * ptrdiff_t(at[first + t]) + 4 * half, sizeof loaded);
                    tap[t] = loaded;
                }
                // Taps 0 and 1, then 2 and 3, lane by lane: their first slots of both channels, then their second.
                const Quads first01 = __builtin_shufflevector(tap[0], tap[1], 0, 4, 1, 5);
                const Quads first23 = __builtin_shufflevector(tap[2], tap[3], 0, 4, 1, 5);
                const Quads second01 = __builtin_shufflevector(tap[0], tap[1], 2, 6, 3, 7);
                const Quads second23 = __builtin_shufflevector(tap[2], tap[3], 2, 6, 3, 7);
                quads[0][2 * half] = __builtin_shufflevector(first01, first23, 0, 1, 4, 5);
                quads[0][2 * half + 1] = __builtin_shufflevector(second01, second23, 0, 1, 4, 5);
                if constexpr (Channels == 2) {
                    quads[1][2 * half] = __builtin_shufflevector(first01, first23, 2, 3, 6, 7);
                    quads[1][2 * half + 1] = __builtin_shufflevector(second01, second23, 2, 3, 6, 7);
                }
            }
        };
        if constexpr (kLanes == 4) {
            std::array<std::array<Quads, 4>, Channels> quads;
            four(0, quads);
            for (size_t c = 0; c < Channels; ++c)
                for (size_t k = 0; k < 4; ++k) slots[c][k] = quads[c][k];
        } else {
            // Taps t and t + 4 share a vector, one in each half, and the same transpose runs in both halves at once:
            // half as many shuffles as two transposes of four, and fewer registers held.
            for (size_t half = 0; half < 2; ++half) {
                std::array<Floats, 4> tap;
                for (size_t t = 0; t < 4; ++t) {
                    Quad low, high;
                    __builtin_memcpy(&low, line + 2 * ptrdiff_t(at[t]) + 4 * half, sizeof low);
                    __builtin_memcpy(&high, line + 2 * ptrdiff_t(at[t + 4]) + 4 * half, sizeof high);
                    tap[t] = __builtin_shufflevector(Quads(low), Quads(high), 0, 1, 2, 3, 4, 5, 6, 7);
                }
                const Floats first01 = __builtin_shufflevector(tap[0], tap[1], 0, 8, 1, 9, 4, 12, 5, 13);
                const Floats first23 = __builtin_shufflevector(tap[2], tap[3], 0, 8, 1, 9, 4, 12, 5, 13);
                const Floats second01 = __builtin_shufflevector(tap[0], tap[1], 2, 10, 3, 11, 6, 14, 7, 15);
                const Floats second23 = __builtin_shufflevector(tap[2], tap[3], 2, 10, 3, 11, 6, 14, 7, 15);
                slots[0][2 * half] = __builtin_shufflevector(first01, first23, 0, 1, 8, 9, 4, 5, 12, 13);
                slots[0][2 * half + 1] = __builtin_shufflevector(second01, second23, 0, 1, 8, 9, 4, 5, 12, 13);
                if constexpr (Channels == 2) {
                    slots[1][2 * half] = __builtin_shufflevector(first01, first23, 2, 3, 10, 11, 6, 7, 14, 15);
                    slots[1][2 * half + 1] = __builtin_shufflevector(second01, second23, 2, 3, 10, 11, 6, 7, 14, 15);
                }
            }
        }
    }
    return slots;
}

// Each lane's one slot, for each channel: a time that stands reads its whole slots. Both channels of a slot lie side by
// side, so each lane takes them in one load, and shuffles part them.
template <size_t Channels, size_t Lanes, class Floats, class Ints>
[[gnu::always_inline]] inline std::array<Floats, Channels> loadSlot(const float* line, Ints slot) {
    constexpr size_t kLanes = sizeof(Floats) / sizeof(float);
    std::array<Floats, Channels> slots{};
    if constexpr (Lanes == 1) {
        for (size_t c = 0; c < Channels; ++c) slots[c][0] = line[2 * slot[0] + c];
    } else {
        alignas(sizeof(Ints)) std::array<int32_t, kLanes> at;
        __builtin_memcpy(at.data(), &slot, sizeof slot);
        if constexpr (Channels == 1) {
            for (size_t lane = 0; lane < kLanes; ++lane) slots[0][lane] = line[2 * ptrdiff_t(at[lane])];
        } else {
            // Two lanes' pairs at a time, then the left channels apart from the right.
            using Pair = float __attribute__((vector_size(2 * sizeof(float)), aligned(alignof(float))));
            const auto pairs = [&](size_t first) {
                Pair low, high;
                __builtin_memcpy(&low, line + 2 * ptrdiff_t(at[first]), sizeof low);
                __builtin_memcpy(&high, line + 2 * ptrdiff_t(at[first + 1]), sizeof high);
                return __builtin_shufflevector(low, high, 0, 1, 2, 3);
            };
            for (size_t quad = 0; quad < kLanes / 4; ++quad) {
                const Quads first = pairs(4 * quad), second = pairs(4 * quad + 2);
                const Quads lefts = __builtin_shufflevector(first, second, 0, 2, 4, 6);
                const Quads rights = __builtin_shufflevector(first, second, 1, 3, 5, 7);
                for (size_t lane = 0; lane < 4; ++lane) {
                    slots[0][4 * quad + lane] = lefts[lane];
                    slots[1][4 * quad + lane] = rights[lane];
                }
            }
        }
    }
    return slots;
}

// Where a sample reads while the taps' times move: the whole slots and the fraction beyond of each tap's `delay`,
// held between one slot and the highest, and the base of the four slots that the cubic reads. The lanes whose reads
// take more care are marked `careful`.
template <class Floats, class Ints>
struct TapPlace {
    Ints whole, base, careful;
    Floats fraction;
    int head, written;
    bool anyCareful;
};

template <class Floats, class Ints, class Doubles>
[[gnu::always_inline]] inline TapPlace<Floats, Ints> tapPlace(Doubles delay, int head, int written, int length,
                                                              Ints highest, Ints lastBase, Ints live) {
    Ints whole = __builtin_convertvector(delay, Ints);
    Floats fraction = __builtin_convertvector(delay - __builtin_convertvector(whole, Doubles), Floats);
    const Ints outside = (whole < 1) | (whole >= highest);
    fraction = outside ? Floats{} : fraction;
    whole = whole < 1 ? Ints{} + 1 : whole >= highest ? highest : whole;
    // Between slots, on the cubic through four of them; a time that stands reads its one slot, as the cubic does at a
    // fraction of nothing.
    Ints slot = head - whole;
    slot += (slot < 0) & length;
    const Ints careful = live & ((slot < 2) | (slot + 1 >= written) | ((whole < 2) & (fraction != 0)));
    Ints base = slot - 2;
    base = base < 0 ? Ints{} : base;
    base = base > lastBase ? lastBase : base;
    return {whole, base, careful, fraction, head, written, any(careful)};
}

// Each channel's taps at a place: on `cubic` through four slots (newest first), and one by one where the place says
// so.
template <size_t Channels, size_t Lanes, class Floats, class Ints, class Cubic>
[[gnu::always_inline]] inline std::array<Floats, Channels> readAt(std::span<const float> line, int length, size_t taps,
                                                                  const TapPlace<Floats, Ints>& place, Cubic cubic) {
    const auto slots = loadSlots<Channels, Lanes, Floats>(line.data(), place.base);
    std::array<Floats, Channels> delayed;
    for (size_t c = 0; c < Channels; ++c) {
        const auto& [oldest, older, newer, newest] = slots[c];
        delayed[c] = cubic(newest, newer, older, oldest);
        if (place.anyCareful) [[unlikely]] {
            for (size_t tap = 0; tap < taps; ++tap)
                if (place.careful[tap])
                    delayed[c][tap] =
                        carefulRead(line, place.head, length, place.written, place.whole[tap], place.fraction[tap], c);
        }
    }
    return delayed;
}

// The cubic through four slots, newest first, at a fraction between the second and the third.
template <class Floats>
struct CubicAt {
    Floats fraction;
    Floats operator()(Floats newest, Floats newer, Floats older, Floats oldest) const {
        return vorn_Cubic4(newest, newer, older, oldest, fraction);
    }
};

// The same by its weights, for a fraction that stands: those of vorn_Cubic4, reckoned once.
template <class Floats>
struct CubicWeights {
    explicit CubicWeights(Floats f) {
        const Floats before = f + 1, after = f - 1, further = f - 2;
        weights = {-f * after * further / 6, before * after * further / 2, -before * f * further / 2,
                   before * f * after / 6};
    }
    Floats operator()(Floats newest, Floats newer, Floats older, Floats oldest) const {
        return (weights[0] * newest + weights[1] * newer) + (weights[2] * older + weights[3] * oldest);
    }
    std::array<Floats, 4> weights;
};

template <size_t Channels, size_t Lanes>
[[gnu::always_inline]] inline void render(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                                          std::array<std::span<float>, Channels> out) {
    using Floats = typename TapLanes<Lanes>::Floats;
    using Ints = typename TapLanes<Lanes>::Ints;
    using Doubles = typename TapLanes<Lanes>::Doubles;

    const std::span<float> line = job.line;
    const int length = job.length;
    int written = job.written;
    double writePos = job.writePos;
    VornGlide<> before = job.inGain, after = job.outGain, dryGain = job.dry;

    Floats left{}, right{}, feedback{}, leftStep{}, rightStep{}, feedbackStep{};
    Ints live{}, highest = Ints{} + length, whole = Ints{} + 1;
    // The moving taps' delays come a stretch at a time, each sample's side by side, from the glides stepped side by
    // side in double precision (a float cannot hold a long line's place to a thousandth of a sample).
    constexpr size_t kStretch = VornTapRoom::kStretch;
    constexpr size_t kWidth = sizeof(Floats) / sizeof(float);  // the lanes, with a tap or not
    static_assert(kWidth <= VornTapRoom::kMostLanes);
    double* const delays = job.room->delays.data();  // sample k's from k * kWidth on
    std::array<VornDelayGlide*, kWidth> moving{};
    std::array<double, kWidth> standing;
    standing.fill(1);
    bool anyMoves = false, anyBetween = false;
    for (size_t tap = 0; tap < job.taps; ++tap) {
        const VornTapGains& gains = job.gains[tap];
        left[tap] = gains.left.value;
        right[tap] = gains.right.value;
        feedback[tap] = gains.feedback.value;
        leftStep[tap] = gains.left.step;
        rightStep[tap] = gains.right.step;
        feedbackStep[tap] = gains.feedback.step;
        live[tap] = -1;
        // A time that stands is read without stepping its glide: on its whole slots, or on the cubic where it rests
        // between two, unless that lies beyond the cubic's reach at the line's end, where it reads its whole slots.
        const VornDelayGlide& delay = *job.delays[tap];
        if (delay.standing() && (delay.rest() == delay.target() || delay.target() >= length - 2)) {
            whole[tap] = std::min(delay.target(), length);
            standing[tap] = whole[tap];
        } else if (delay.standing()) {
            anyBetween = true;
            standing[tap] = delay.rest();
            highest[tap] = length - 2;
        } else {
            anyMoves = true;
            moving[tap] = job.delays[tap];
            // Held inside the line, and never nearer than a slot.
            highest[tap] = length - 2;
        }
    }
    // The taps whose times stand keep their places there, and while none moves, at every sample of a stretch.
    for (size_t tap = 0; tap < kWidth; ++tap) delays[tap] = standing[tap];
    const Ints lastBase = Ints{} + std::max(length - 4, 0);

    // What each sample does with the taps' reads: the input and their sum with the feedback gains go into the line
    // through the clip, the dry input and their sum with the output gains go out.
    const auto take = [&](size_t i, int head, const std::array<Floats, Channels>& delayed)
        __attribute__((always_inline)) {
        const float inGain = before.next(), outGain = after.next(), dryLevel = dryGain.next();
        std::array<float, Channels> taken, heard;
        for (size_t c = 0; c < Channels; ++c) {
            taken[c] = in[c][i] * inGain;
            // The dry share is rounded before the taps' sum joins it, however the body around it is laid out, so
            // that both readings below sound the same to the bit.
            heard[c] = rounded(taken[c] * dryLevel);
        }
        left += leftStep;
        right += rightStep;
        feedback += feedbackStep;
        for (size_t c = 0; c < Channels; ++c) {
            const auto [toOut, toLine] = sums<Lanes>(delayed[c] * (c == 0 ? left : right), delayed[c] * feedback);
            heard[c] += toOut;
            taken[c] += toLine;
        }
        for (size_t c = 0; c < Channels; ++c) {
            line[2 * size_t(head) + c] = std::clamp(taken[c], -job.clip, job.clip);
            out[c][i] = heard[c] * outGain;
        }
    };
    const auto moveOn = [&](int head) {
        written = std::max(written, head + 1);
        writePos += job.feed;
        if (writePos >= length) writePos -= length;
    };

    const size_t count = in[0].size();
    if (!anyMoves && !anyBetween) {
        // Every time stands, the usual case: each tap reads its one slot, silent if not yet written, where the cubic
        // would give the same at a fraction of nothing for the cost of four slots and its divisions.
        for (size_t i = 0; i < count; ++i) {
            const int head = int(writePos);
            Ints slot = head - whole;
            slot += (slot < 0) & length;
            const Ints held = slot < written;
            std::array<Floats, Channels> delayed = loadSlot<Channels, Lanes, Floats>(line.data(), slot);
            for (Floats& each : delayed) each = held ? each : Floats{};
            take(i, head, delayed);
            moveOn(head);
        }
        job.written = written;
        job.writePos = writePos;
        return;
    }
    if (!anyMoves) {
        // Every time stands, some between two slots: the cubic's weights stand with them, worked out once.
        Doubles delay;
        __builtin_memcpy(&delay, delays, sizeof delay);
        const Floats f = __builtin_convertvector(
            delay - __builtin_convertvector(__builtin_convertvector(delay, Ints), Doubles), Floats);
        const CubicWeights<Floats> cubic(f);
        for (size_t i = 0; i < count; ++i) {
            const int head = int(writePos);
            const auto place = tapPlace<Floats>(delay, head, written, length, highest, lastBase, live);
            take(i, head, readAt<Channels, Lanes>(line, length, job.taps, place, cubic));
            moveOn(head);
        }
        job.written = written;
        job.writePos = writePos;
        return;
    }

    // Where each sample reads comes first, a stretch at a time. It waits on nothing that the line holds, while the
    // reads and their sums wait on what the line took a few samples before: apart, the reads come closer together.
    using Place = TapPlace<Floats, Ints>;
    static_assert(sizeof(Place) <= VornTapRoom::kPlaceBytes && alignof(Place) <= 64);
    Place* const places = reinterpret_cast<Place*>(job.room->places.data());
    for (size_t start = 0; start < count; start += kStretch) {
        const size_t stretch = std::min(kStretch, count - start);
        if (anyMoves) {
            if constexpr (Lanes == 1)
                moving[0]->fill(delays, stretch, kWidth);
            else
                VornDelayGlide::fillSide(moving, delays, stretch);
        }
        for (size_t k = 0; k < stretch; ++k) {
            const int head = int(writePos);
            Doubles delay;
            __builtin_memcpy(&delay, delays + k * kWidth, sizeof delay);
            places[k] = tapPlace<Floats>(delay, head, written, length, highest, lastBase, live);
            moveOn(head);
        }
        for (size_t k = 0; k < stretch; ++k)
            take(start + k, places[k].head,
                 readAt<Channels, Lanes>(line, length, job.taps, places[k], CubicAt<Floats>{places[k].fraction}));
    }
    job.written = written;
    job.writePos = writePos;
}

template <size_t Channels, size_t Lanes>
void renderBaseline(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                    std::array<std::span<float>, Channels> out) {
    render<Channels, Lanes>(job, in, out);
}

#if VORN_HAS_WIDE_BUILD
template <size_t Channels, size_t Lanes>
VORN_WIDE_TARGET void renderWide(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                                 std::array<std::span<float>, Channels> out) {
    render<Channels, Lanes>(job, in, out);
}
#endif

template <size_t Channels, size_t Lanes>
void renderIn(VornTapJob& job, std::array<std::span<const float>, Channels> in,
              std::array<std::span<float>, Channels> out) {
#if VORN_HAS_WIDE_BUILD
    if (vorndsp_WideVectors()) return renderWide<Channels, Lanes>(job, in, out);
#endif
    renderBaseline<Channels, Lanes>(job, in, out);
}

}  // namespace

template <size_t Channels>
void vorn_RenderTaps(VornTapJob& job, std::array<std::span<const float>, Channels> in,
                     std::array<std::span<float>, Channels> out) {
    if (job.line.empty() || in[0].empty()) return;
    if (job.taps <= 1) return renderIn<Channels, 1>(job, in, out);
    if (job.taps <= 4) return renderIn<Channels, 4>(job, in, out);
    renderIn<Channels, 8>(job, in, out);
}

template void vorn_RenderTaps<1>(VornTapJob&, std::array<std::span<const float>, 1>, std::array<std::span<float>, 1>);
template void vorn_RenderTaps<2>(VornTapJob&, std::array<std::span<const float>, 2>, std::array<std::span<float>, 2>);
