#include "effect/reverb_network.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "core/ports.h"
#include "dsp/taper.h"
#include "dsp/wide.h"

namespace {

using Delay = VornReverbNetwork::Delay;

constexpr size_t kMostAtOnce = kVornMaxSubBlock;
constexpr std::array<float, kMostAtOnce> kSilence{};

// A line that rings is loud from its first sample, so this is asked at little cost.
bool isSilent(std::span<const float> signal) {
    return std::ranges::none_of(signal, [](float x) { return x != 0; });
}

// Where one line reads the samples of its past for a stretch, and where it writes what it keeps.
struct Part {
    const float* from;
    float* to;
};

// A line and the storage lent to it for this call.
struct Lent {
    Delay& line;
    std::span<float> samples;

    int size() const { return int(samples.size()); }

    // Whether a stretch as long as the delay can be read whole from the past: the delay stands, inside the storage.
    bool standsWithin() const { return samples.empty() || (line.delay.standing() && line.delay.target() < size()); }

    // The longest stretch from the head, up to `most` samples, that reads only what was written before it and neither
    // reads nor writes across the end of the storage. A line without storage reads silence and keeps nothing.
    size_t stretch(size_t most, Part& part, float* discard) const {
        if (samples.empty()) {
            part = {kSilence.data(), discard};
            return most;
        }
        const int age = line.delay.target();
        int from = line.head - age;
        size_t count = std::min(most, size_t(std::min(age, size() - line.head)));
        part.to = &samples[size_t(line.head)];
        if (from >= 0) {
            part.from = &samples[size_t(from)];
            return count;
        }
        // Less than a lap behind the head, near the end of the storage, and not reached by what the stretch writes.
        from += size();
        count = std::min({count, size_t(size() - from), size_t(from - line.head)});
        if (from >= line.written) {
            part.from = kSilence.data();
            return count;
        }
        part.from = &samples[size_t(from)];
        return std::min(count, size_t(line.written - from));
    }

    // The longest stretch from the head, up to `most` samples, in which each sample's read at `ages` reaches only what
    // was written before the stretch, and the writes do not cross the end of the storage. The first sample's read
    // always does. `ages` are at least 1.
    size_t reach(const int* ages, size_t most) const {
        if (samples.empty()) return most;
        most = std::min(most, size_t(size() - line.head));
        for (size_t i = 1; i < most; ++i)
            if (ages[i] <= int(i) || ages[i] > size()) return i;
        return most;
    }

    // Reads a stretch that reach() allowed into `delayed`, each sample at its own age.
    void gather(const int* ages, size_t count, float* delayed, Part& part, float* discard) const {
        if (samples.empty()) {
            part = {kSilence.data(), discard};
            return;
        }
        const int head = line.head, written = line.written;
        for (size_t i = 0; i < count; ++i) {
            int index = head + int(i) - ages[i];
            while (index < 0) index += size();
            delayed[i] = index < written ? samples[size_t(index)] : 0.f;
        }
        part = {delayed, &samples[size_t(head)]};
    }

    // After the kernel wrote `count` samples at the head. Silence is counted only where the caller `listens`, while
    // the input is silent: in sound the lines are not.
    void wrote(const float* kept, size_t count, bool listens) {
        if (samples.empty()) return;
        line.head += int(count);
        line.written = std::max(line.written, line.head);
        if (line.head == size()) line.head = 0;
        if (!listens) {
            line.quiet = 0;
            return;
        }
        line.quiet = isSilent({kept, count}) ? std::min(line.quiet + int(count), line.written) : 0;
    }
};

// Where a line reads over a render while its delay moves: the delays of its samples, every `stride`-th double.
struct Glided {
    const double* delays = nullptr;  // null where the delay stands
    size_t stride = 1;
};

// The glides' steps round alike in both builds: the wide one has no fused multiply-add.
template <size_t Lanes>
void fillSide(const std::array<VornDelayGlide*, Lanes>& glides, double* delays, size_t count) {
    VornDelayGlide::fillSide(glides, delays, count);
}
#if VORN_HAS_WIDE_BUILD
template <size_t Lanes>
VORN_WIDE_EXACT_TARGET void fillSideWide(const std::array<VornDelayGlide*, Lanes>& glides, double* delays,
                                         size_t count) {
    VornDelayGlide::fillSide(glides, delays, count);
}
#endif

// A render's delays for those of M lines whose delays move, stepped side by side in vectors; a line without storage
// does not glide. The network takes them for all the lines of a stage at once, whatever runs between them.
template <size_t M>
struct Glides {
    static constexpr size_t kLanes = (M + 3) / 4 * 4;
    static_assert(kLanes <= VornReverbNetwork::Room::kMostLanes);

    // `room` holds the delays for as long as these are read.
    Glides(const std::array<Lent, M>& lent, size_t frames, [[maybe_unused]] bool wideVectors,
           VornReverbNetwork::Room& room) {
        std::array<VornDelayGlide*, kLanes> glides{};
        for (size_t k = 0; k < M; ++k)
            if (!lent[k].samples.empty() && !lent[k].line.delay.standing()) glides[k] = &lent[k].line.delay;
        if (std::ranges::none_of(glides, std::identity{})) return;
        double* const delays = room.delays.data();
        std::fill_n(delays, kLanes, 0.0);  // what the lanes without a glide repeat
#if VORN_HAS_WIDE_BUILD
        if (wideVectors)
            fillSideWide(glides, delays, frames);
        else
#endif
            fillSide(glides, delays, frames);
        for (size_t k = 0; k < M; ++k)
            if (glides[k]) of[k] = {&delays[k], kLanes};
    }

    std::array<Glided, M> of;  // line k's delays
};

// The whole samples that a line reads at over a render: where its delay moves, each sample's as the glide steps, else
// its target.
struct Ages {
    int* of;  // kMostAtOnce of them
    int shortest, longest;

    void take(const Lent& lent, Glided glided, size_t frames) {
        if (!glided.delays) {
            shortest = longest = lent.line.delay.target();
            return;
        }
        int low = INT_MAX, high = 0;
        for (size_t i = 0; i < frames; ++i) {
            of[i] = int(glided.delays[i * glided.stride]);
            low = std::min(low, of[i]);
            high = std::max(high, of[i]);
        }
        shortest = low;
        longest = high;
    }
    // Whether every read is at the target, which lies inside the storage: then the line runs as a standing one.
    bool stand(const Lent& lent) const {
        return lent.samples.empty() ||
               (shortest == longest && shortest == lent.line.delay.target() && shortest < lent.size());
    }
};

// Runs `kernel(parts, start, count)` over `frames` samples, where part k holds line k's delayed samples and takes what
// line k keeps, and `glided[k]` line k's delays from Glides. A line whose reads stand at its target reads its past
// where it lies, in stretches as long as the lines allow; one whose delay moves has its reads of a stretch gathered
// first, each at its age of that sample, and the stretch ends before a sample that would read what the stretch writes.
// Each sample therefore sees what it would see one at a time.
template <size_t N, class Kernel>
void run(std::array<Lent, N> lent, const std::array<Glided, N>& glided, size_t frames, bool listens,
         VornReverbNetwork::Room& room, Kernel kernel) {
    static_assert(N <= VornReverbNetwork::kCombsPerTank);
    std::array<Part, N> parts;
    auto& discard = room.discard;
    if (std::ranges::all_of(lent, &Lent::standsWithin)) {
        for (size_t done = 0; done < frames;) {
            size_t count = frames - done;
            for (size_t k = 0; k < N; ++k) count = lent[k].stretch(count, parts[k], discard[k].data());
            kernel(parts, done, count);
            for (size_t k = 0; k < N; ++k) lent[k].wrote(parts[k].to, count, listens);
            done += count;
        }
        return;
    }
    std::array<Ages, N> ages;
    std::array<bool, N> stands, anyLength;
    for (size_t k = 0; k < N; ++k) {
        ages[k].of = room.ages[k].data();
        ages[k].take(lent[k], glided[k], frames);
        stands[k] = ages[k].stand(lent[k]);
        // Reads older than a render inside the storage cannot reach what it writes.
        anyLength[k] = ages[k].shortest >= int(frames) && ages[k].longest <= lent[k].size();
        if (!stands[k] && ages[k].shortest == ages[k].longest) std::fill_n(ages[k].of, kMostAtOnce, ages[k].shortest);
    }
    auto& delayed = room.delayed;
    for (size_t done = 0; done < frames;) {
        size_t count = frames - done;
        for (size_t k = 0; k < N; ++k) {
            if (stands[k])
                count = lent[k].stretch(count, parts[k], discard[k].data());
            else if (anyLength[k])
                count = std::min(count, size_t(lent[k].size() - lent[k].line.head));
            else
                count = lent[k].reach(&ages[k].of[done], count);
        }
        for (size_t k = 0; k < N; ++k)
            if (!stands[k]) lent[k].gather(&ages[k].of[done], count, delayed[k].data(), parts[k], discard[k].data());
        kernel(parts, done, count);
        for (size_t k = 0; k < N; ++k) lent[k].wrote(parts[k].to, count, listens);
        done += count;
    }
}

// What a kernel takes for one stretch: where each line reads and writes, and the signal from `start` on.
struct PreDelayPiece {
    Part line;
    float* signal;
    VornGlide<> share;
    size_t start, count;
};
struct AllpassPiece {
    Part line;
    float* signal;
    VornGlide<> shift;
    size_t start, count;
};
struct CombsPiece {
    std::array<Part, VornReverbNetwork::kCombsPerTank> lines;
    const float* in;
    float* out;
    std::array<float, VornReverbNetwork::kCombsPerTank> feedback;
    size_t count;
};

struct LowPassPiece {
    VornReverbNetwork::LowPass* filter;
    float* signal;
    size_t count;  // at most kMostAtOnce
};

// Only the recursion waits on the sample before: the input's share and the rounding to floats run side by side.
[[gnu::always_inline]] inline void lowPass(const LowPassPiece& piece) {
    VornReverbNetwork::LowPass& filter = *piece.filter;
    const double gain = 1 - filter.pole, pole = filter.pole;
    float* x = piece.signal;
    std::array<double, kMostAtOnce> y;
    for (size_t i = 0; i < piece.count; ++i) y[i] = gain * x[i];
    double last = filter.state;
#pragma GCC unroll 4
    for (size_t i = 0; i < piece.count; ++i) y[i] = last = y[i] + pole * last;
    filter.state = last;
    for (size_t i = 0; i < piece.count; ++i) x[i] = float(y[i]);
}

[[gnu::always_inline]] inline void preDelay(const PreDelayPiece& piece) {
    const auto [from, to] = piece.line;
    float* x = piece.signal;
#pragma GCC ivdep
    for (size_t i = 0; i < piece.count; ++i) {
        const float direct = x[i], part = piece.share.at(int(piece.start + i));
        x[i] = direct * (1 - part) + from[i] * part;
        to[i] = direct;
    }
}

[[gnu::always_inline]] inline void allpass(const AllpassPiece& piece) {
    const float* from = piece.line.from;
    float* to = piece.line.to;
    float* x = piece.signal;
    const auto pass = [&](size_t i, float coefficient) {
        const float delayed = from[i], taken = x[i] + coefficient * delayed;
        x[i] = delayed - coefficient * taken;
        to[i] = taken;
    };
    if (!piece.shift.moves()) {
        const float coefficient = piece.shift.at(0);
#pragma GCC ivdep
        for (size_t i = 0; i < piece.count; ++i) pass(i, coefficient);
    } else {
#pragma GCC ivdep
        for (size_t i = 0; i < piece.count; ++i) pass(i, piece.shift.at(int(piece.start + i)));
    }
}

// The four combs of a tank, adding into `out` in the order of the combs.
[[gnu::always_inline]] inline void combs(const CombsPiece& piece) {
    constexpr size_t kCombs = VornReverbNetwork::kCombsPerTank;
    std::array<const float*, kCombs> from;
    std::array<float*, kCombs> to;
    for (size_t n = 0; n < kCombs; ++n) {
        from[n] = piece.lines[n].from;
        to[n] = piece.lines[n].to;
    }
    const float* in = piece.in;
    float* out = piece.out;
#pragma GCC ivdep
    for (size_t i = 0; i < piece.count; ++i) {
        float wet = 0;
        for (size_t n = 0; n < kCombs; ++n) {
            const float delayed = from[n][i];
            wet += (n % 2 ? -0.25f : 0.25f) * delayed;
            to[n][i] = in[i] + piece.feedback[n] * delayed;
        }
        out[i] = wet;
    }
}

// Each kernel is built for every x86-64 processor and for AVX2 without FMA, whose wider vectors round as the narrow
// ones do: both builds give the same samples.
template <class Piece, void (*Body)(const Piece&)>
void baseline(const Piece& piece) {
    Body(piece);
}
#if VORN_HAS_WIDE_BUILD
template <class Piece, void (*Body)(const Piece&)>
__attribute__((target("avx2"))) void wide(const Piece& piece) {
    Body(piece);
}
#endif

template <class Piece, void (*Body)(const Piece&)>
void runKernel([[maybe_unused]] bool wideVectors, const Piece& piece) {
#if VORN_HAS_WIDE_BUILD
    if (wideVectors) return wide<Piece, Body>(piece);
#endif
    baseline<Piece, Body>(piece);
}

}  // namespace

void VornReverbNetwork::Delay::setSmoothing(float amount, float rate) { delay.setSmoothing(amount, rate); }

void VornReverbNetwork::clear() {
    for (Delay& line : lines) line.head = line.written = line.quiet = 0;
    inputFilter.state = 0;
    for (LowPass& filter : tankFilters) filter.state = 0;
}

void VornReverbNetwork::smooth(LowPass& filter, std::span<float> signal) const {
    for (size_t done = 0; done < signal.size(); done += kMostAtOnce)
        runKernel<LowPassPiece, lowPass>(wide_, {&filter, &signal[done], std::min(kMostAtOnce, signal.size() - done)});
}

void VornReverbNetwork::allpass(const Storage& storage, int index, std::span<float> signal, const double* delays,
                                size_t stride) {
    const int line = kFirstAllpass + index;
    if (storage[line].empty()) return std::fill(signal.begin(), signal.end(), 0.f);
    const VornGlide<> shift = shifts[index];
    run<1>({{{lines[line], storage[line]}}}, {Glided{delays, stride}}, signal.size(), listens_, room,
           [&](auto& parts, size_t start, size_t count) {
               runKernel<AllpassPiece, ::allpass>(wide_, {parts[0], &signal[start], shift, start, count});
           });
}

void VornReverbNetwork::diffuse(const Storage& storage, std::span<float> signal) {
    listens_ = isSilent(signal);
    wide_ = vorndsp_WideVectors();
    const auto lent = [&](size_t line) { return Lent{lines[line], storage[line]}; };
    const Glides<3> glides({lent(kPreDelay), lent(kFirstAllpass), lent(kFirstAllpass + 1)}, signal.size(), wide_, room);
    const VornGlide<> share = preDelayed;
    run<1>({lent(kPreDelay)}, {glides.of[0]}, signal.size(), listens_, room,
           [&](auto& parts, size_t start, size_t count) {
               runKernel<PreDelayPiece, preDelay>(wide_, {parts[0], &signal[start], share, start, count});
           });
    allpass(storage, 0, signal, glides.of[1].delays, glides.of[1].stride);
    allpass(storage, 1, signal, glides.of[2].delays, glides.of[2].stride);
    smooth(inputFilter, signal);
}

// The four combs of a tank in one pass over `out`.
void VornReverbNetwork::ring(const Storage& storage, Tank tank, std::span<const float> diffused, std::span<float> out) {
    const size_t first = size_t(tank * kCombsPerTank);
    const auto lent = [&](size_t line) { return Lent{lines[line], storage[line]}; };
    const size_t comb = kFirstComb + first, output = kFirstAllpass + 2 + size_t(tank);
    const Glides<kCombsPerTank + 1> glides({lent(comb), lent(comb + 1), lent(comb + 2), lent(comb + 3), lent(output)},
                                           out.size(), wide_, room);
    std::array<float, kCombsPerTank> feedback;
    std::copy_n(feedbacks.begin() + ptrdiff_t(first), kCombsPerTank, feedback.begin());
    run<kCombsPerTank>({lent(comb), lent(comb + 1), lent(comb + 2), lent(comb + 3)},
                       {glides.of[0], glides.of[1], glides.of[2], glides.of[3]}, out.size(), listens_, room,
                       [&](auto& parts, size_t start, size_t count) {
                           runKernel<CombsPiece, combs>(wide_, {parts, &diffused[start], &out[start], feedback, count});
                       });
    smooth(tankFilters[tank], out);
    const Glided last = glides.of[kCombsPerTank];
    allpass(storage, 2 + tank, out, last.delays, last.stride);
}

bool VornReverbNetwork::rungOut() const {
    return std::ranges::all_of(lines, &Delay::holdsSilence) && inputFilter.state == 0 &&
           std::ranges::all_of(tankFilters, [](const LowPass& filter) { return filter.state == 0; });
}

bool VornReverbNetwork::passSilence(const Storage& storage, std::span<const float> input) {
    if (!rungOut() || !isSilent(input)) return false;
    const size_t frames = input.size();
    for (size_t k = 0; k < kLines; ++k) {
        const std::span<float> samples = storage[k];
        if (samples.empty()) continue;
        Delay& line = lines[k];
        // Storage not written yet is zeroed as the head passes, so that nothing left there is heard later.
        const int size = int(samples.size()), count = int(frames), end = line.head + count;
        if (line.written < size) {
            std::fill(samples.begin() + line.head, samples.begin() + std::min(end, size), 0.f);
            std::fill(samples.begin(), samples.begin() + std::max(end - size, 0), 0.f);
            line.written = end >= size ? size : std::max(line.written, end);
        }
        line.head = end % size;
        line.quiet = std::min(line.quiet + count, line.written);
        for (size_t i = 0; i < frames && !line.delay.standing(); ++i) line.delay.next();
    }
    return true;
}
