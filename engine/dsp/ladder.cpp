#include "dsp/ladder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "dsp/denormal.h"
#include "dsp/wide.h"

namespace {

constexpr size_t kGlideStep = kVornLadderGlideStep;

// `w` is the cutoff as a share of half the rate, 0..1. The result runs from -1 to 1.
double stageCoefficient(int warp, double w, int poles) {
    const auto quarterSine = [](double x) { return double(std::sin(float(x * std::numbers::pi / 2))); };
    switch (warp) {
        case kLadderWarpSine: return 2 * quarterSine(w) - 1;
        case kLadderWarpPower: return 1 - 2 * double(std::pow(float(1 - w), 0.4f * float(poles)));
        case kLadderWarpSinePower: return 2 * quarterSine(std::pow(w, 2 / std::sqrt(poles))) - 1;
        default: return 3.6 * w - 1.6 * w * w - 1;
    }
}

constexpr float kLadderReferenceRate = 48000;
constexpr double kMatchedUpTo = 10000;  // Hz, without resonance
// With resonance, the match rises towards the peak as far as this share of the lower of the two rates (20.2 kHz from
// 48 kHz up, 18.5 kHz at 44.1 kHz), short of the Nyquist frequency where the lower one's stage turns to its zero.
constexpr double kPeakMatchedUpTo = 0.42;
constexpr double kClipCube = 1.0 / 6;  // x - x^3 / 6 at 48 kHz

// A stage g (1 + 1/z) / (1 + c/z) with g = (c + 1) / 2 is the bilinear image of 1 / (1 + s / K), s = j tan(pi f /
// rate), with K = (1 + c) / (1 - c): its phase is -atan(tan(pi f / rate) / K), its corner atan(K) 48000 / pi at
// 48 kHz. The stage at `rate` is the one whose gain and phase equal those of the stage `c` at 48 kHz at one frequency,
// and below it, where the two warps barely differ, nearly so: at its corner without resonance, and with it, as far
// towards the frequency where the loop turns the phase by half a turn, where the resonance peaks, as `resonance`
// goes to 1. Without resonance never above 10 kHz, where the corner of a high cutoff lies so near 24 kHz that 48 kHz's
// stage, turning towards its zero there, cuts the band above 10 kHz more than any stage of a higher rate can; the
// stronger the resonance, the nearer the match may come to the peak, which is what is heard (matched at 10 kHz, a peak
// at 16 kHz stood 8 to 10 dB higher at 96 and 192 kHz). 48 kHz's loop, its stages and its sample of delay, turns half a
// turn where poles atan(t / K) + 2 atan(t) = pi with t = tan(pi f / 48000), which rises with t (halfTurn).
//
// Below 48 kHz the loop's one sample is longer than 48 kHz's, by 2 pi f (1 / rate - 1 / 48000) of phase at f: there,
// as far as the resonance goes, each stage turns that share less than 48 kHz's, and the feedback is scaled by the
// gain that the stages then gain, (cos phi48 / cos phi)^poles, so that the loop is 48 kHz's at that frequency.
struct StageAtRate {
    double c, feedbackScale = 1;
};

// The x = atan(t) of that half turn, by Newton's steps kept within the bracket that they narrow: the slope of
// atan(tan x / K) is K / (K^2 cos^2 x + sin^2 x). A few steps, where bisection took 32 (2.2 us a cutoff).
double halfTurn(double k, int poles) {
    double low = 0, high = std::numbers::pi / 2, x = std::atan(k);
    for (int round = 0; round < 12; ++round) {
        const double sine = std::sin(x), cosine = std::cos(x);
        const double turn = poles * std::atan2(sine, k * cosine) + 2 * x - std::numbers::pi;
        (turn < 0 ? low : high) = x;
        const double slope = poles * k / (k * k * cosine * cosine + sine * sine) + 2;
        double next = x - turn / slope;
        if (!(next > low && next < high)) next = (low + high) / 2;
        if (std::abs(next - x) < 1e-10) return next;
        x = next;
    }
    return x;
}

StageAtRate stageAtRate(double c, int poles, double resonance, float rate) {
    if (c >= 1) return {1};  // open
    if (c <= -1) return {-1};
    const double k = (1 + c) / (1 - c), corner = std::atan(k) * kLadderReferenceRate / std::numbers::pi;
    double matched = corner, upTo = kMatchedUpTo;
    if (resonance > 0) {
        const double turn = halfTurn(k, poles) * kLadderReferenceRate / std::numbers::pi;
        const double reach = kPeakMatchedUpTo * std::min(double(rate), double(kLadderReferenceRate));
        matched += (turn - corner) * std::min(resonance, 1.0);
        upTo += (reach - upTo) * std::min(resonance, 1.0);
    }
    matched = std::min(matched, upTo);
    const double atRate = std::tan(std::numbers::pi * matched / rate);
    const double atReference = std::tan(std::numbers::pi * matched / kLadderReferenceRate);
    if (rate >= kLadderReferenceRate || resonance <= 0) {
        const double scaled = k * atRate / atReference;
        return {(scaled - 1) / (scaled + 1)};
    }
    const double lag = 2 * std::numbers::pi * matched * (1 / double(rate) - 1 / double(kLadderReferenceRate));
    const double reference = std::atan(atReference / k);
    const double phase = std::max(reference - lag * std::min(resonance, 1.0) / poles, reference / 2);
    const double scaled = atRate / std::tan(phase);
    return {(scaled - 1) / (scaled + 1), std::pow(std::cos(reference) / std::cos(phase), poles)};
}

void updateFeedback(VornLadder& ladder) {
    ladder.coefs.k = double(ladder.fullFeedback * ladder.resonance * ladder.resScale) * ladder.feedbackScale;
}

// One value for each of the ladders that run side by side, in the vectors that every processor has.
struct Lanes {
    using Pair = double __attribute__((vector_size(16)));

    friend Lanes operator+(Lanes a, Lanes b) { return {a.low + b.low, a.high + b.high}; }
    friend Lanes operator-(Lanes a, Lanes b) { return {a.low - b.low, a.high - b.high}; }
    friend Lanes operator*(Lanes a, Lanes b) { return {a.low * b.low, a.high * b.high}; }
    friend Lanes operator*(Lanes a, double b) { return {a.low * b, a.high * b}; }

    Pair low, high;
};

// The same four in one vector of the wide build. What passes one to a baseline function is always inlined into a wide
// one, so the compiler's warning that such calls would change the ABI concerns no call that remains.
#pragma GCC diagnostic ignored "-Wpsabi"
using WideLanes = double __attribute__((vector_size(32)));

double laneOf(double value, size_t) { return value; }
double laneOf(Lanes value, size_t lane) { return lane < 2 ? value.low[lane] : value.high[lane - 2]; }
VORN_WIDE_TARGET double laneOf(WideLanes value, size_t lane) { return value[lane]; }

template <class T, class Get>
[[gnu::always_inline]] inline T gather(Get get) {
    if constexpr (std::is_same_v<T, Lanes>)
        return Lanes{Lanes::Pair{get(0), get(1)}, Lanes::Pair{get(2), get(3)}};
    else if constexpr (std::is_same_v<T, WideLanes>)
        return WideLanes{get(0), get(1), get(2), get(3)};
    else
        return get(0);
}

// Only an overdriven ladder gets here; as a branch the limit stays out of the feedback path.
double limited(double y) {
    if (std::abs(y) > 1) [[unlikely]]
        return std::copysign(1.0, y);
    return y;
}

Lanes limited(Lanes y) {
    const auto limit = [](Lanes::Pair x) {
        constexpr Lanes::Pair kTop{1, 1}, kBottom{-1, -1};
        x = kTop < x ? kTop : x;
        return kBottom > x ? kBottom : x;
    };
    return {limit(y.low), limit(y.high)};
}

// The processor's own minimum and maximum, which are these comparisons exactly (a NaN goes through), in a cycle each
// where a comparison and a blend take two: the clip lies on the path that every sample waits for.
VORN_WIDE_TARGET WideLanes limited(WideLanes y) {
    constexpr WideLanes kTop{1, 1, 1, 1}, kBottom{-1, -1, -1, -1};
#if VORN_HAS_WIDE_BUILD
    y = __builtin_ia32_minpd256(kTop, y);        // kTop < y ? kTop : y
    return __builtin_ia32_maxpd256(kBottom, y);  // kBottom > y ? kBottom : y
#else
    y = kTop < y ? kTop : y;
    return kBottom > y ? kBottom : y;
#endif
}

// a b + c in one rounding, lane by lane, whatever the build fuses of its own.
double fused(double a, double b, double c) { return std::fma(a, b, c); }
Lanes fused(Lanes a, double b, Lanes c) {
    const auto pair = [&](Lanes::Pair x, Lanes::Pair y) {
        return Lanes::Pair{std::fma(x[0], b, y[0]), std::fma(x[1], b, y[1])};
    };
    return {pair(a.low, c.low), pair(a.high, c.high)};
}
VORN_WIDE_TARGET WideLanes fused(WideLanes a, double b, WideLanes c) {
#if VORN_HAS_WIDE_BUILD
    return __builtin_ia32_vfmaddpd256(a, WideLanes{b, b, b, b}, c);
#else
    return WideLanes{std::fma(a[0], b, c[0]), std::fma(a[1], b, c[1]), std::fma(a[2], b, c[2]),
                     std::fma(a[3], b, c[3])};
#endif
}

// The bow at a render's middle of the parabola through the last render's start, its own start and its end, lane by
// lane: -d h^2 / 4 with d the second divided difference, h the render's length and l the last one's, which is
// (earlier h - change l) h / (4 l (h + l)) from the two renders' moves. `weight` is h / (4 l (h + l)), and 0 where the
// last render was shorter than a step or there is none (bowWeightOfEach). It is held to a quarter of the render's move,
// so that the path at most turns flat at an end and goes from one end to the other without turning back; where the two
// renders turn, to a quarter of the smaller move, what a peak halfway between two reckonings bows by.
template <class V>
[[gnu::always_inline]] inline V magnitude(V x) {
    if constexpr (std::is_same_v<V, double>) {
        return std::abs(x);
    } else {
        using Bits = decltype(x < x);                                          // integers of the same size
        return V(Bits(x) & (Bits{} + std::numeric_limits<long long>::max()));  // all but the sign bit
    }
}
template <class V>
[[gnu::always_inline]] inline V bowOfEach(V earlier, V change, V weight, double length, V lastLength) {
    const V bow = earlier * (weight * length) - change * (weight * lastLength);
    const V most = magnitude(change), turned = magnitude(earlier);
    const V bound = (earlier * change > V{} ? most : (turned < most ? turned : most)) / 4;
    const V held = bound < bow ? bound : bow;
    return -bound > held ? -bound : held;
}
template <class V>
[[gnu::always_inline]] inline V bowWeightOfEach(V lastLength, double length) {
    const V weight = length / (4.0 * lastLength * (length + lastLength));
    return lastLength < double(kGlideStep) ? V{} : weight;
}
double bowOf(double earlier, double change, double weight, double length, double lastLength) {
    return bowOfEach(earlier, change, weight, length, lastLength);
}
double bowWeight(double lastLength, double length) { return bowWeightOfEach(lastLength, length); }
Lanes bowOf(Lanes earlier, Lanes change, Lanes weight, double length, Lanes lastLength) {
    return {bowOfEach(earlier.low, change.low, weight.low, length, lastLength.low),
            bowOfEach(earlier.high, change.high, weight.high, length, lastLength.high)};
}
Lanes bowWeight(Lanes lastLength, double length) {
    return {bowWeightOfEach(lastLength.low, length), bowWeightOfEach(lastLength.high, length)};
}
VORN_WIDE_TARGET WideLanes bowOf(WideLanes earlier, WideLanes change, WideLanes weight, double length,
                                 WideLanes lastLength) {
    return bowOfEach(earlier, change, weight, length, lastLength);
}
VORN_WIDE_TARGET WideLanes bowWeight(WideLanes lastLength, double length) {
    return bowWeightOfEach(lastLength, length);
}

// Four samples of each of four buffers cross into the lanes, and back, in one transposition of four floats by four:
// a sample at a time, the lanes cost four loads, four stores and the shuffles between.
using Quad = float __attribute__((vector_size(16)));
using Crossing = std::array<Quad, kVornLadderLanes>;

// Each conversion in one instruction, where GCC would convert a vector of four in halves. Inlined into the wide
// build alone.
[[gnu::always_inline]] inline WideLanes toLanes(Quad x) {
#if VORN_HAS_WIDE_BUILD
    return __builtin_ia32_cvtps2pd256(x);
#else
    return __builtin_convertvector(x, WideLanes);
#endif
}
[[gnu::always_inline]] inline Quad toFloats(WideLanes x) {
#if VORN_HAS_WIDE_BUILD
    return __builtin_ia32_cvtpd2ps256(x);
#else
    return __builtin_convertvector(x, Quad);
#endif
}

[[gnu::always_inline]] inline Crossing transposed(const Crossing& rows) {
    const Quad low01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
    const Quad high01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
    const Quad low23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
    const Quad high23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
    return {__builtin_shufflevector(low01, low23, 0, 1, 4, 5), __builtin_shufflevector(low01, low23, 2, 3, 6, 7),
            __builtin_shufflevector(high01, high23, 0, 1, 4, 5), __builtin_shufflevector(high01, high23, 2, 3, 6, 7)};
}

constexpr int kAnyPoles = 0;

// The steps of a render, each a function of what it is given.

// The input's limit, as std::clamp(x, -1, 1) has it (a NaN goes through), for a sample and for eight; in the wide
// build eight take the processor's own minimum and maximum, which are these comparisons exactly. Inlined into the wide
// build alone.
using Octet = float __attribute__((vector_size(32)));
inline float limitedInput(float x) {
    x = 1 < x ? 1 : x;
    return -1 > x ? -1 : x;
}
[[gnu::always_inline]] inline Octet limitedInput(Octet x) {
    constexpr Octet kTop{1, 1, 1, 1, 1, 1, 1, 1}, kBottom = -kTop;
    x = kTop < x ? kTop : x;
    return kBottom > x ? kBottom : x;
}
[[gnu::always_inline]] inline Octet limitedInputWide(Octet x) {
#if VORN_HAS_WIDE_BUILD
    constexpr Octet kTop{1, 1, 1, 1, 1, 1, 1, 1}, kBottom = -kTop;
    return __builtin_ia32_maxps256(kBottom, __builtin_ia32_minps256(kTop, x));
#else
    return limitedInput(x);
#endif
}

// The jobs' inputs after their gains and the denormal guard, within -1..1 for three or four poles, into their outputs,
// where the render takes them: eight samples of every job at a time, the gains' numbers those of the samples from 1,
// and the rest one by one. Where one job's gain glides, every job's takes the gliding form, which gives a gain that
// stands exactly.
template <bool LimitsInput, bool Wide, size_t Jobs>
[[gnu::always_inline]] inline void limitInputs(const VornLadderJob* jobs, size_t n) {
    constexpr size_t kOctet = sizeof(Octet) / sizeof(float);
    const auto limit = [](auto x) __attribute__((always_inline)) {
        if constexpr (!LimitsInput)
            return x;
        else if constexpr (Wide && std::is_same_v<decltype(x), Octet>)
            return limitedInputWide(x);
        else
            return limitedInput(x);
    };
    std::array<const float*, Jobs> in;
    std::array<float*, Jobs> out;
    std::array<VornGlide<>, Jobs> gains;
    bool moves = false;
    for (size_t j = 0; j < Jobs; ++j) {
        in[j] = jobs[j].in, out[j] = jobs[j].out, gains[j] = jobs[j].inGain;
        moves = moves || gains[j].moves();
    }
    const auto run = [&](auto gainAt) __attribute__((always_inline)) {
        size_t i = 0;
        for (; i + kOctet <= n; i += kOctet) {
            const Octet numbers = Octet{1, 2, 3, 4, 5, 6, 7, 8} + float(i);
            for (size_t j = 0; j < Jobs; ++j) {
                Octet x;
                std::memcpy(&x, in[j] + i, sizeof(Octet));
                x = limit(x * gainAt(j, numbers) + kDenormalGuard);
                std::memcpy(out[j] + i, &x, sizeof(Octet));
            }
        }
        for (; i < n; ++i)
            for (size_t j = 0; j < Jobs; ++j) out[j][i] = limit(in[j][i] * gainAt(j, float(i + 1)) + kDenormalGuard);
    };
    if (moves)
        run([&](size_t j, auto numbers)
                __attribute__((always_inline)) { return gains[j].value + gains[j].step * numbers; });
    else
        run([&](size_t j, auto) __attribute__((always_inline)) { return gains[j].value; });
}

// The feedback into each of `poles` stages, and last that of the last stage with its own memory, which is fed back
// too.
template <bool Delays, class T, size_t Slots>
[[gnu::always_inline]] inline std::array<T, Slots> feedbackOf(int poles, T c, T g, T k) {
    std::array<T, Slots> feedback{};
    for (int p = 0; p <= poles; ++p) feedback[p] = p == 0 ? k : feedback[p - 1] * g;
    if constexpr (!Delays) feedback[poles] = feedback[poles] + c;
    return feedback;
}

// A job's output level: the usual one is unity, and costs nothing.
[[gnu::always_inline]] inline void scaleOutput(float* out, VornGlide<> gain, size_t n) {
    if (gain.moves())
        for (int i = 0; i < int(n); ++i) out[i] *= gain.at(i);
    else if (gain.value != 1)
        for (size_t i = 0; i < n; ++i) out[i] *= gain.value;
}

// Each stage is y[i] = g y[i-1] + g s[i-1] - c s[i], and y[0] = u - k s[N]. Run as written, every sample would wait
// for the clipper and then for all the stages in turn. The stages are linear, though: they run here on the input
// alone (`open`), and the feedback reaches each of them in a single step, scaled by k g^i.
//
// A gliding render moves c, g and k in straight lines or along a bow, in steps of kGlideStep samples, and works out
// the feedback of each step from them: the reference voice has some 8 ns a sample for everything, and a glide of every
// sample made it some 5 % dearer. The lines that steps of 8 leave lie 1/8 of the rate beside each partial, more than 90
// dB below the fundamental under an LFO (tests/engine/core/glide_test.cpp).
//
// Where the feedback waits longer than a sample (`Delays`, above 48 kHz), what it feeds back is the output of the
// loop's all-pass, whose input is the last stage's output `loopWait` samples before the previous one. The last stage
// then takes its own memory apart from the feedback.
//
// T is double for one job, or Lanes (WideLanes in the wide build) for four. A ladder gives the same samples either
// way. `Wide` is whether it is the wide build's render.
template <class T, int FixedPoles, bool Glides, bool Delays, bool Wide>
[[gnu::always_inline]] inline void render(const VornLadderJob* jobs, size_t n) {
    constexpr size_t kJobs = sizeof(T) / sizeof(double);
    constexpr bool kLimitsInput = FixedPoles == 3 || FixedPoles == 4;
    constexpr size_t kSlots = (FixedPoles == kAnyPoles ? VornLadder::kMaxPoles : FixedPoles) + 1;
    const int poles = FixedPoles == kAnyPoles ? jobs->ladder->poles : FixedPoles;
    const bool highPass = jobs->ladder->highPass;
    // Everything that takes or gives a T is inlined, so that a wide one never crosses a call of the baseline build.
    const auto coefs = [&](auto get) __attribute__((always_inline)) {
        return gather<T>([&](size_t j) { return get(jobs[j]); });
    };
    const auto memory = [&](size_t j) -> auto& { return jobs[j].ladder->state[size_t(jobs[j].channel)]; };

    const T cube = coefs([](const VornLadderJob& job) { return job.ladder->clipCube; });
    T c = coefs([](const VornLadderJob& job) { return job.ladder->coefs.c; });
    T g = coefs([](const VornLadderJob& job) { return job.ladder->coefs.g; });
    T k = coefs([](const VornLadderJob& job) { return job.ladder->coefs.k; });
    std::array<T, kSlots> feedback;
    // A gliding render's steps take the coefficients at their middles, from + (to - from) x + bow 4 x (1 - x) at x of
    // the way; a render shorter than a step takes its end's. A step adds its change to each, and the bow's second
    // difference to the change. The bow and where the paths start are worked out once a render, for all the lanes at
    // once, in fused multiplications and adds where they add, which round alike in every lane and in a ladder alone. A
    // bow is held to a quarter of its move (bowOf), and so the path keeps within the coefficients' range with no limit
    // at each step.
    struct Path {
        T value, step, bend, last;
    };
    Path cPath{}, kPath{};
    // g = (c + 1) / 2 follows c along the way.
    const T half = gather<T>([](size_t) { return 0.5; });
    const auto follow = [&](T c) __attribute__((always_inline)) { return fused(c, 0.5, half); };
    if constexpr (!Glides) {
        feedback = feedbackOf<Delays, T, kSlots>(poles, c, g, k);
    } else {
        // x a step before the first step's middle, and at the last step's middle; what the bow weighs there, what the
        // first step adds to its weight and what each step adds to that.
        const double length = double(std::ptrdiff_t(n)), perHalf = 1 / (2 * length);
        const double share = double(2 * kGlideStep) * perHalf, before = double(kGlideStep + 1) * perHalf - share;
        const double last =
            n < kGlideStep ? 1 : double(std::ptrdiff_t((n - 1) / kGlideStep * kGlideStep + n + 1)) * perHalf;
        const double atBefore = 4 * before * (1 - before), atFirst = 4 * (before + share) * (1 - before - share);
        const double firstAdds = atFirst - atBefore, stepAdds = -8 * share * share, atLast = 4 * last * (1 - last);
        // Where each job starts, and where its last render started: where there is none, its own start, which bows
        // by nothing.
        std::array<const VornLadderCoefs*, kJobs> starts, lastStarts;
        for (size_t j = 0; j < kJobs; ++j) {
            starts[j] = jobs[j].from ? jobs[j].from : &jobs[j].ladder->coefs;
            lastStarts[j] = jobs[j].before ? jobs[j].before : starts[j];
        }
        const T lastLength = coefs([](const VornLadderJob& job) { return double(job.beforeLength); });
        const T weight = bowWeight(lastLength, length);
        const auto path = [&](double VornLadderCoefs::*coef) __attribute__((always_inline)) {
            const T from = gather<T>([&](size_t j) { return starts[j]->*coef; });
            const T change = coefs([&](const VornLadderJob& job) { return job.ladder->coefs.*coef; }) - from;
            const T lastStart = gather<T>([&](size_t j) { return lastStarts[j]->*coef; });
            const T bow = bowOf(from - lastStart, change, weight, length, lastLength);
            return Path{fused(bow, atBefore, fused(change, before, from)), fused(bow, firstAdds, change * share),
                        bow * stepAdds, fused(bow, atLast, fused(change, last, from))};
        };
        cPath = path(&VornLadderCoefs::c), kPath = path(&VornLadderCoefs::k);
        c = cPath.value, k = kPath.value;
    }

    std::array<T, kSlots> s{};
    for (int p = 0; p <= poles; ++p) s[p] = gather<T>([&](size_t j) { return memory(j)[p]; });
    T last = s[poles];
    // The last stage's outputs, the previous one first, and the all-pass's previous output.
    const auto loopMemory = [&](size_t j) -> auto& { return jobs[j].ladder->loop[size_t(jobs[j].channel)]; };
    std::array<T, std::tuple_size_v<VornLadder::LoopMemory>> past{};
    T delayed{};
    const int wait = jobs->ladder->loopWait;
    const double allPass = jobs->ladder->loopAllPass;
    if constexpr (Delays) {
        past[0] = last;
        for (size_t p = 1; p < past.size(); ++p) past[p] = gather<T>([&](size_t j) { return loopMemory(j)[p - 1]; });
        delayed = gather<T>([&](size_t j) { return loopMemory(j).back(); });
    }

    // What needs no memory, the input after its gain and the denormal guard, within -1..1 for three or four poles, runs
    // first in loops of its own, which vectorise, into the outputs. In the wide build four ladders then take four
    // samples of each job at a time, crossed into the lanes.
    constexpr bool kCrosses = std::is_same_v<T, WideLanes>;
    std::array<float*, kJobs> out;
    for (size_t j = 0; j < kJobs; ++j) out[j] = jobs[j].out;
    limitInputs<kLimitsInput, Wide, kJobs>(jobs, n);
    // One sample of every job: its input in, its output out. Whether the ladder passes the highs is a constant of the
    // loop, so that no sample asks.
    const auto sample = [&](T open, auto highPasses) __attribute__((always_inline)) {
        T fed = last;
        if constexpr (Delays) {
            delayed = (past[size_t(wait)] - delayed) * allPass + past[size_t(wait) + 1];
            fed = delayed;
        }
        T before = s[0];
        s[0] = open - feedback[0] * fed;
        for (int p = 1; p < poles; ++p) {
            open = g * open + (g * before - c * s[p]);
            before = s[p];
            s[p] = open - feedback[p] * fed;
        }
        T x = (g * open + g * before) - feedback[poles] * fed;
        if constexpr (Delays) x = x - c * last;
        last = limited(x - (x * x) * (x * cube));
        if constexpr (Delays) {
            for (size_t p = past.size() - 1; p > 0; --p) past[p] = past[p - 1];
            past[0] = last;
        }
        if constexpr (decltype(highPasses)::value)
            return s[0] - last;
        else
            return last;
    };
    const auto steps = [&](auto highPasses) __attribute__((always_inline)) {
        for (size_t first = 0; first < n; first += Glides ? kGlideStep : n) {
            const size_t end = Glides ? std::min(n, first + kGlideStep) : n;
            if constexpr (Glides) {
                // Each step takes the mean of its samples' values, those of its middle; the last, which may be short,
                // takes its own. A render shorter than a step takes its end's values, as a render of one sample does:
                // so short a render is a note's first few samples, where its envelopes pass a stage a sample and leap
                // to their peak at a render's first sample, or a host's short buffer.
                if (end < n) {
                    c = c + cPath.step, k = k + kPath.step;
                    cPath.step = cPath.step + cPath.bend, kPath.step = kPath.step + kPath.bend;
                } else {
                    c = cPath.last, k = kPath.last;
                }
                g = follow(c);
                feedback = feedbackOf<Delays, T, kSlots>(poles, c, g, k);
            }
            size_t i = first;
            if constexpr (kCrosses) {
                for (; i + kVornLadderLanes <= end; i += kVornLadderLanes) {
                    Crossing rows;
                    for (size_t j = 0; j < kJobs; ++j) std::memcpy(&rows[j], out[j] + i, sizeof(Quad));
                    rows = transposed(rows);
                    for (Quad& samples : rows) samples = toFloats(sample(toLanes(samples), highPasses));
                    rows = transposed(rows);
                    for (size_t j = 0; j < kJobs; ++j) std::memcpy(out[j] + i, &rows[j], sizeof(Quad));
                }
            }
            for (; i < end; ++i) {
                const T result = sample(gather<T>([&](size_t j) { return double(out[j][i]); }), highPasses);
                for (size_t j = 0; j < kJobs; ++j) out[j][i] = float(laneOf(result, j));
            }
        }
    };
    if (highPass)
        steps(std::true_type{});
    else
        steps(std::false_type{});

    s[poles] = last;
    for (size_t j = 0; j < kJobs; ++j) {
        scaleOutput(out[j], jobs[j].outGain, n);
        for (int p = 0; p <= poles; ++p) memory(j)[p] = laneOf(s[p], j);
        if constexpr (Delays) {
            for (size_t p = 1; p < past.size(); ++p) loopMemory(j)[p - 1] = laneOf(past[p], j);
            loopMemory(j).back() = laneOf(delayed, j);
        }
    }
}

// The baseline and the wide build of each kind of render.
template <class T, int FixedPoles, bool Glides, bool Delays>
void renderBaseline(const VornLadderJob* jobs, size_t n) {
    render<T, FixedPoles, Glides, Delays, false>(jobs, n);
}

template <class T, int FixedPoles, bool Glides, bool Delays>
VORN_WIDE_TARGET void renderWide(const VornLadderJob* jobs, size_t n) {
    render<std::conditional_t<std::is_same_v<T, Lanes>, WideLanes, T>, FixedPoles, Glides, Delays, true>(jobs, n);
}

template <class T>
void renderByPoles(const VornLadderJob* jobs, size_t n) {
    using Render = void (*)(const VornLadderJob*, size_t);
    using Table = std::array<Render, 5>;
    const auto table = []<bool Wide, bool Glides, bool Delays>() {
        const auto entry = [](auto poles) -> Render {
            if constexpr (Wide)
                return renderWide<T, decltype(poles)::value, Glides, Delays>;
            else
                return renderBaseline<T, decltype(poles)::value, Glides, Delays>;
        };
        return Table{entry(std::integral_constant<int, kAnyPoles>{}), entry(std::integral_constant<int, 1>{}),
                     entry(std::integral_constant<int, 2>{}), entry(std::integral_constant<int, 3>{}),
                     entry(std::integral_constant<int, 4>{})};
    };
    // By the wide build, then whether the render glides, then whether the feedback waits.
    static constexpr std::array<Table, 8> kTables{
        table.template operator()<false, false, false>(),
        table.template operator()<false, false, true>(),
        table.template operator()<false, true, false>(),
        table.template operator()<false, true, true>(),
        table.template operator()<VORN_HAS_WIDE_BUILD, false, false>(),
        table.template operator()<VORN_HAS_WIDE_BUILD, false, true>(),
        table.template operator()<VORN_HAS_WIDE_BUILD, true, false>(),
        table.template operator()<VORN_HAS_WIDE_BUILD, true, true>(),
    };
    if (n == 0) return;
    const bool glides = std::any_of(jobs, jobs + sizeof(T) / sizeof(double), [](const VornLadderJob& job) {
        return job.from && *job.from != job.ladder->coefs;
    });
    const size_t poles = size_t(jobs->ladder->poles) < Table{}.size() ? size_t(jobs->ladder->poles) : kAnyPoles;
    const size_t kind = 4 * size_t(vorndsp_WideVectors()) + 2 * size_t(glides) + size_t(jobs->ladder->loopDelays);
    kTables[kind][poles](jobs, n);
}

}  // namespace

void vorndsp_LadderCoreInit(VornLadder& ladder) {
    ladder = {};
    vorndsp_LadderSetPoles(ladder, ladder.poles);
}

void vorndsp_LadderSetSampleRate(VornLadder& ladder, float sampleRate) {
    ladder.sampleRate = sampleRate;
    // The resonance peaks where the loop turns the phase by half a turn; its delay's share of that turn is 48 kHz's
    // at every rate above, so that a peak has the frequency and the height that it has there. (With one sample,
    // 192 kHz's peaks were 2 dB lower and higher up.) The all-pass's delay d at low frequencies, a = (1 - d) / (1 + d),
    // is kept between a half and one and a half samples where it can be, where its delay is flattest.
    const double extra = double(sampleRate) / kLadderReferenceRate - 1;
    ladder.loopDelays = extra > 1e-9;
    ladder.loopWait = ladder.loopDelays ? std::clamp(int(std::floor(extra - 0.5)), 0, 2) : 0;
    const double rest = extra - ladder.loopWait;
    ladder.loopAllPass = ladder.loopDelays ? (1 - rest) / (1 + rest) : 0;
    ladder.Clear();
    vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderSetCutoff(VornLadder& ladder, float cutoff) {
    ladder.cutoff = std::max(cutoff, 0.0f);
    // The warps were tuned at 48 kHz: the stage that they give there is the one that every rate matches.
    const double w = std::min(2.0 * ladder.cutoff / kLadderReferenceRate, 1.0);
    const double c = stageCoefficient(ladder.warp, w, ladder.poles);
    const StageAtRate stage =
        ladder.sampleRate == kLadderReferenceRate
            ? StageAtRate{c}
            : stageAtRate(c, ladder.poles, double(ladder.resonance * ladder.resScale), ladder.sampleRate);
    ladder.coefs.c = stage.c;
    ladder.feedbackScale = stage.feedbackScale;
    ladder.coefs.g = (ladder.coefs.c + 1) / 2;
    // The last stage clips what it keeps, so its clip acts again at every sample for as long as the stage remembers:
    // about 1 / (1 + c) samples. Its cubic term takes the share of that which 48 kHz gives, so that a tone is
    // squeezed as much in a second at every rate. (Unscaled, a sine through a ladder at 8 kHz lost 1.5 dB at
    // 192 kHz.)
    const double memory = 1 + c > 0 ? (1 + ladder.coefs.c) / (1 + c) : kLadderReferenceRate / ladder.sampleRate;
    ladder.clipCube = kClipCube * memory;
    ladder.fullFeedback = std::exp(ladder.feedbackSlope * (1 - float((c + 1) / 2)));
    updateFeedback(ladder);
}

// Away from 48 kHz the stages follow the resonance too.
void vorndsp_LadderSetResonance(VornLadder& ladder, float resonance) {
    ladder.resonance = std::clamp(resonance, 0.0f, 1.0f);
    if (ladder.sampleRate == kLadderReferenceRate)
        updateFeedback(ladder);
    else
        vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderSetResScale(VornLadder& ladder, float scale) {
    ladder.resScale = std::clamp(scale, 0.0f, 2.0f);
    if (ladder.sampleRate == kLadderReferenceRate)
        updateFeedback(ladder);
    else
        vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderSetPoles(VornLadder& ladder, int poles) {
    ladder.poles = std::clamp(poles, 1, VornLadder::kMaxPoles);
    ladder.feedbackSlope = float(2.7 - std::pow(ladder.poles, 0.22));
    vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderSetWarp(VornLadder& ladder, int warp) {
    ladder.warp = warp;
    vorndsp_LadderSetCutoff(ladder, ladder.cutoff);
}

void vorndsp_LadderRender(const VornLadderJob& job, size_t n) { renderByPoles<double>(&job, n); }

void vorndsp_LadderRenderTogether(std::span<const VornLadderJob, kVornLadderLanes> jobs, size_t n) {
    const auto isLikeFirst = [&](const VornLadderJob& job) {
        const VornLadder &ladder = *job.ladder, &first = *jobs[0].ladder;
        return ladder.poles == first.poles && ladder.highPass == first.highPass &&
               ladder.loopDelays == first.loopDelays && ladder.loopWait == first.loopWait &&
               ladder.loopAllPass == first.loopAllPass;
    };
    if (std::ranges::all_of(jobs, isLikeFirst)) return renderByPoles<Lanes>(jobs.data(), n);
    for (const VornLadderJob& job : jobs) renderByPoles<double>(&job, n);
}
