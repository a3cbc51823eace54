/*
 * Mixes, scales, clamps and measures float sample buffers. Nearly all of the mixing and adding
 * comes down to one loop, mixFixed, compiled separately for each number of inputs and outputs, for
 * replacing and adding, and for steady and gliding gains. mix picks the build by input count and
 * by what vorndsp_WideVectors answers. The public functions wrap it, the single-source ones by
 * passing a list of one. No state is kept between calls.
 */
#include "dsp/buffer.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dsp/wide.h"

namespace {

enum class Write { kReplace, kAdd };

// The overloads give the input types one interface, so that a single loop can serve all four.
// Output 0 is left and 1 is right; the mono types ignore the index.
float gainOf(const VornMixInput& input, size_t) { return input.gain; }
float gainOf(const VornPanInput& input, size_t output) { return output == 0 ? input.left : input.right; }
float gainOf(const VornGlideInput& input, size_t) { return input.gain; }
float gainOf(const VornGlidePanInput& input, size_t output) { return output == 0 ? input.left : input.right; }
float stepOf(const VornGlideInput& input, size_t) { return input.step; }
float stepOf(const VornGlidePanInput& input, size_t output) { return output == 0 ? input.stepLeft : input.stepRight; }

// True for the types that have a stepOf overload, so adding one for a type is what makes its gain
// glide.
template <class Input>
constexpr bool kGlides = requires(const Input& input) {
    stepOf(input, 0);
};

// Every mix and send: `Inputs` buffers, each with a gain for each of the `Outputs`, steady or gliding.
template <Write How, size_t Inputs, size_t Outputs, class Input>
[[gnu::always_inline]] inline void mixFixed(const Input* list, std::array<float*, Outputs> outputs, size_t n) {
    std::array<Input, Inputs> inputs;  // a local copy, which no store to an output can change
    std::copy_n(list, Inputs, inputs.begin());
    const auto gain = [&](size_t k, size_t o, size_t i) {
        // The input's gain is the value before the first sample: from 0 with step 0.25, four
        // samples get 0.25, 0.5, 0.75 and 1. Working from i rather than adding up keeps the
        // samples independent of one another and stops rounding errors from piling up.
        if constexpr (kGlides<Input>) return gainOf(inputs[k], o) + float(i + 1) * stepOf(inputs[k], o);
        return gainOf(inputs[k], o);
    };
    // A sample is read from all inputs before it is written, so working in place is safe at any vector width.
#pragma GCC ivdep
    for (size_t i = 0; i < n; ++i) {
        std::array<float, Outputs> sums;
        for (size_t o = 0; o < Outputs; ++o) {
            // Input 0 starts the sum, so Inputs must be at least 1; mix deals with an empty list.
            sums[o] = inputs[0].samples[i] * gain(0, o, i);
            for (size_t k = 1; k < Inputs; ++k) sums[o] += inputs[k].samples[i] * gain(k, o, i);
        }
        // When replacing, the old output is not read and may be uninitialised.
        for (size_t o = 0; o < Outputs; ++o) outputs[o][i] = How == Write::kAdd ? outputs[o][i] + sums[o] : sums[o];
    }
}

// The baseline and the wide build of each mix, which add in the same order and so give the same samples.
template <Write How, size_t Inputs, size_t Outputs, class Input>
void mixBaseline(const Input* list, std::array<float*, Outputs> outputs, size_t n) {
    mixFixed<How, Inputs, Outputs, Input>(list, outputs, n);
}

template <Write How, size_t Inputs, size_t Outputs, class Input>
VORN_WIDE_TARGET void mixWide(const Input* list, std::array<float*, Outputs> outputs, size_t n) {
    mixFixed<How, Inputs, Outputs, Input>(list, outputs, n);
}

template <Write How, size_t Outputs, class Input>
void mix(std::span<const Input> inputs, std::array<float*, Outputs> outputs, size_t n) {
    // Entry K is the loop for K + 1 inputs: a list of three goes to entry 2. The tables end at
    // kMaxMixInputs, so callers must not pass more.
    static constexpr auto kByCount = []<size_t... K>(std::index_sequence<K...>) {
        return std::array{&mixBaseline<How, K + 1, Outputs, Input>...};
    }
    (std::make_index_sequence<kMaxMixInputs>{});
    static constexpr auto kWideByCount = []<size_t... K>(std::index_sequence<K...>) {
        return std::array{&mixWide<How, K + 1, Outputs, Input>...};
    }
    (std::make_index_sequence<kMaxMixInputs>{});

    assert(inputs.size() <= kMaxMixInputs);
    if (!inputs.empty()) {
        (vorndsp_WideVectors() ? kWideByCount : kByCount)[inputs.size() - 1](inputs.data(), outputs, n);
    } else if (How == Write::kReplace) {
        // A sum of nothing is silence. When adding, an empty list leaves the outputs as they are.
        for (float* output : outputs) vorndsp_BufClear(output, n);
    }
}

template <Write How>
void mixStereo(std::span<const VornStereoInput> inputs, float* outA, float* outB, size_t n) {
    // Each channel becomes a mono mix of its own, A finished before B starts. So outA must not be
    // one of the b inputs, or B would be mixed from the new A; an output may share its own
    // channel's inputs.
    std::array<VornMixInput, kMaxMixInputs> a, b;
    assert(inputs.size() <= kMaxMixInputs);
    for (size_t k = 0; k < inputs.size(); ++k) {
        a[k] = {inputs[k].a, inputs[k].gainA};
        b[k] = {inputs[k].b, inputs[k].gainB};
    }
    mix<How, 1, VornMixInput>({a.data(), inputs.size()}, {outA}, n);
    mix<How, 1, VornMixInput>({b.data(), inputs.size()}, {outB}, n);
}

}  // namespace

void vorndsp_BufMix(std::span<const VornMixInput> inputs, float* out, size_t n) {
    mix<Write::kReplace, 1>(inputs, {out}, n);
}

void vorndsp_BufMixAdd(std::span<const VornMixInput> inputs, float* dest, size_t n) {
    mix<Write::kAdd, 1>(inputs, {dest}, n);
}

void vorndsp_BufMixGlide(std::span<const VornGlideInput> inputs, float* out, size_t n) {
    mix<Write::kReplace, 1>(inputs, {out}, n);
}

void vorndsp_BufMixAddGlide(std::span<const VornGlideInput> inputs, float* dest, size_t n) {
    mix<Write::kAdd, 1>(inputs, {dest}, n);
}

// Both sums are formed before either output is written, so a source may be outLeft or outRight.
void vorndsp_BufMixPan(std::span<const VornPanInput> inputs, float* outLeft, float* outRight, size_t n) {
    mix<Write::kReplace, 2>(inputs, {outLeft, outRight}, n);
}

void vorndsp_BufMixPanGlide(std::span<const VornGlidePanInput> inputs, float* outLeft, float* outRight, size_t n) {
    mix<Write::kReplace, 2>(inputs, {outLeft, outRight}, n);
}

void vorndsp_BufMixStereo(std::span<const VornStereoInput> inputs, float* outA, float* outB, size_t n) {
    mixStereo<Write::kReplace>(inputs, outA, outB, n);
}

void vorndsp_BufMixAddStereo(std::span<const VornStereoInput> inputs, float* destA, float* destB, size_t n) {
    mixStereo<Write::kAdd>(inputs, destA, destB, n);
}

// The sends run one after another, so a destination that is also a source would change what later
// sends receive.
void vorndsp_BufSend(const float* sourceA, const float* sourceB, std::span<const VornSend> sends, size_t n) {
    for (const VornSend& to : sends) vorndsp_BufAddScaledStereo(sourceA, sourceB, to.a, to.b, to.gainA, to.gainB, n);
}

void vorndsp_BufCopyScaled(const float* source, float* dest, float gain, size_t n) {
    vorndsp_BufMix({{{source, gain}}}, dest, n);
}

void vorndsp_BufCopyScaledStereo(const float* sourceA, const float* sourceB, float* destA, float* destB, float gainA,
                                 float gainB, size_t n) {
    vorndsp_BufMixStereo({{{sourceA, sourceB, gainA, gainB}}}, destA, destB, n);
}

void vorndsp_BufGain(float gain, float* a, float* b, size_t n) {
    vorndsp_BufCopyScaledStereo(a, b, a, b, gain, gain, n);
}

void vorndsp_BufAdd(const float* source, float* dest, size_t n) { vorndsp_BufAddScaled(source, dest, 1, n); }

void vorndsp_BufAddStereo(const float* sourceA, const float* sourceB, float* destA, float* destB, size_t n) {
    vorndsp_BufAddScaledStereo(sourceA, sourceB, destA, destB, 1, 1, n);
}

void vorndsp_BufAddScaled(const float* source, float* dest, float gain, size_t n) {
    vorndsp_BufMixAdd({{{source, gain}}}, dest, n);
}

void vorndsp_BufAddScaledStereo(const float* sourceA, const float* sourceB, float* destA, float* destB, float gainA,
                                float gainB, size_t n) {
    vorndsp_BufMixAddStereo({{{sourceA, sourceB, gainA, gainB}}}, destA, destB, n);
}

// ivdep tells the compiler that no sample depends on another: out may be a or b itself, but must
// not overlap them at an offset.
void vorndsp_BufSumScaled(const float* a, const float* b, float* out, float gain, size_t n) {
#pragma GCC ivdep
    for (size_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) * gain;
}

void vorndsp_BufMul(float* buffer, const float* multiplier, size_t n) {
    for (size_t i = 0; i < n; ++i) buffer[i] *= multiplier[i];
}

void vorndsp_BufMulStereo(float* left, float* right, const float* multiplier, size_t n) {
    vorndsp_BufMul(left, multiplier, n);
    vorndsp_BufMul(right, multiplier, n);
}

void vorndsp_BufRamp(float* buffer, float from, float to, size_t n) {
    if (n == 0) return;
    // The first sample gets from and the last stops one step short of to: 0 to 1 over four samples
    // gives 0, 0.25, 0.5 and 0.75, and a next buffer starting at to carries on evenly. The gliding
    // mixes step before their first sample instead.
    const float step = (to - from) / float(n);
    float gain = from;
    for (size_t i = 0; i < n; ++i, gain += step) buffer[i] *= gain;
}

float vorndsp_BufPeak(const float* buffer, size_t n) {
    // Eight samples at a time, in two vectors that every x86-64 processor has; a NaN fails the compare and is passed.
    using Quad = float __attribute__((vector_size(16)));
    using Mask = int __attribute__((vector_size(16)));
    const auto larger = [](Quad peak, Quad x) {
        // Clearing the top bit drops the sign, which gives the absolute value.
        const Quad size = Quad(Mask(x) & 0x7fffffff);
        return size > peak ? size : peak;
    };
    std::array<Quad, 2> halves{};
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (size_t half = 0; half < 2; ++half) {
            Quad x;
            std::memcpy(&x, buffer + i + 4 * half, sizeof x);
            halves[half] = larger(halves[half], x);
        }
    }
    // The two running peaks fold into one, and the loop below takes the samples left over, three
    // of them for n = 19. With n = 0 the answer is 0.
    const Quad peaks = larger(halves[0], halves[1]);
    float peak = std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
    for (; i < n; ++i)
        if (std::abs(buffer[i]) > peak) peak = std::abs(buffer[i]);
    return peak;
}

namespace {

// Thirty-two samples at a time, their bits but the sign's or-ed together.
[[gnu::always_inline]] inline bool silentBody(const float* buffer, size_t n) {
    constexpr size_t kStep = 32;
    size_t i = 0;
    for (; i + kStep <= n; i += kStep) {
        uint32_t bits = 0;
        // The shift drops the sign bit, so -0 counts as silence, while a NaN or the smallest
        // denormal leaves a bit set. The test after each 32 samples ends the scan early on a
        // sounding buffer.
        for (size_t k = 0; k < kStep; ++k) bits |= std::bit_cast<uint32_t>(buffer[i + k]) << 1;
        if (bits != 0) return false;
    }
    return std::all_of(buffer + i, buffer + n, [](float x) { return x == 0; });
}

bool silentBaseline(const float* buffer, size_t n) { return silentBody(buffer, n); }
VORN_WIDE_EXACT_TARGET bool silentWide(const float* buffer, size_t n) { return silentBody(buffer, n); }

}  // namespace

bool vorndsp_BufSilent(const float* buffer, size_t n) {
    return vorndsp_WideVectors() ? silentWide(buffer, n) : silentBaseline(buffer, n);
}

void vorndsp_Clamp(float* buffer, float lo, float hi, size_t n) {
    // A NaN fails both compares and stays in the buffer. lo must not exceed hi, or every number
    // becomes hi.
    for (size_t i = 0; i < n; ++i) buffer[i] = std::min(std::max(buffer[i], lo), hi);
}

void vorndsp_ClampStereo(float* a, float* b, float lo, float hi, size_t n) {
    vorndsp_Clamp(a, lo, hi, n);
    vorndsp_Clamp(b, lo, hi, n);
}

void vorndsp_ClipByMode(int mode, float* buffer, size_t n) {
    static constexpr float kLevels[] = {1, 1.2f, 1.5f, 2, 3, 5};
    // Modes 1 to 6 pick a level, so mode 3 clamps to -1.5 and 1.5; any other, 0 included, leaves
    // the buffer alone.
    if (mode < 1 || mode > std::ssize(kLevels)) return;
    vorndsp_Clamp(buffer, -kLevels[mode - 1], kLevels[mode - 1], n);
}
