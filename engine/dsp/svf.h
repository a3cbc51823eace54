// The state-variable filter: two integrators in a loop. It holds only up to about a seventh of the rate at which it
// steps, so it can take up to four steps for each sample. A record belongs to one thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "dsp/glide.h"
#include "dsp/rails.h"

// Every output mode is a weighted sum of the three taps.
struct VornSvfMix {
    float low = 0, high = 0, band = 0;
};

inline constexpr VornSvfMix kSvfLow{.low = 1}, kSvfHigh{.high = 1}, kSvfBand{.band = 1}, kSvfNotch{.low = 1, .high = 1};

constexpr VornSvfMix vorndsp_SvfMixed(float low, float high, float band, float notch) {
    return {low + notch, high + notch, band};
}

// From low pass at 0 through `middle` at 0.5 to high pass, which it snaps to above 0.99.
constexpr VornSvfMix vorndsp_SvfMorph(float morph, VornSvfMix middle) {
    if (morph <= 0) return kSvfLow;
    if (morph > 0.99f) return kSvfHigh;
    const float low = morph < 0.5f ? (0.5f - morph) * 2 : 0, high = morph > 0.5f ? (morph - 0.5f) * 2 : 0;
    const float centre = 1 - low - high;
    return {low + centre * middle.low, high + centre * middle.high, centre * middle.band};
}

constexpr VornSvfMix vorndsp_SvfMorphLBH(float morph) { return vorndsp_SvfMorph(morph, kSvfBand); }
constexpr VornSvfMix vorndsp_SvfMorphLNH(float morph) { return vorndsp_SvfMorph(morph, kSvfNotch); }

// The memories of one section on one channel.
struct VornSvfStage {
    float band = 0, low = 0;

    // One sample: `extraSteps` + 1 steps with the input held, frequency coefficient `f` and damping `q`. At full
    // resonance a section gains 60 dB at its cutoff, so its integrators stay within the rails; sections in a row rail
    // what each hands on instead, which bounds them as well and costs less. A lone section's rails lie further out:
    // kits drive one to +22 dBFS inside, with noise through a narrow band.
    static constexpr float kRailScale = 3;

    template <bool RailsMemories = true>
    float Process(float x, float f, float q, int extraSteps, VornSvfMix mix) {
        float high;
        do {
            low += f * band;
            high = (x - q * band) - low;
            band += f * high;
        } while (extraSteps-- > 0);
        if (RailsMemories) RailMemories();
        return mix.low * low + mix.high * high + mix.band * band;
    }

    void RailMemories() {
        if (std::max(std::abs(low), std::abs(band)) > kRailScale * kVornRailKnee) [[unlikely]] {
            low = vorndsp_Rail(low, kRailScale);
            band = vorndsp_Rail(band, kRailScale);
        }
    }
};

struct VornSvfFits;  // 48 kHz's response at another rate

// Where the record's cutoff last fell among its rate's fits: each value's start and slope across that cell, at the
// record's q and steps.
struct VornSvfCell {
    int column = -1, oversampling = 0;
    float damping = 0;
    bool checks = true;  // whether some f in it lacks matched poles, so that each set asks
    std::array<float, 5> start{}, slope{};
};

// Set up by vorndsp_SvfInit. After changing `ideal`, set the cutoff again.
struct VornSvf {
    static constexpr int kMaxOversampling = 3;

    float sampleRate = 44100;
    float maxCutoff = 0;   // Hz; follows the rate and the oversampling
    float cutoff = 1000;   // Hz, as in force
    float frequency = 0;   // the coefficient f
    float damping = 0;     // the coefficient q
    int oversampling = 0;  // extra steps for each sample
    bool ideal = false;    // f = 2 sin(pi w) in place of 2 pi w
    // At another rate than 48 kHz, f and q give the poles of 48 kHz's loop at the same hertz, and a notch is mixed
    // of the taps in the shares of `notchAtRate`, which put its zeros where 48 kHz's stand: the same corner, the same
    // notch and the same depth. Set it before the rate, which finds them in that rate's fits, made when a record
    // first takes the rate: off the audio thread, as any rate is set. Cutoff and resonance then cost a lookup.
    bool keepsReference = false;
    const VornSvfFits* fits = nullptr;  // the rate's, where the record keeps 48 kHz's response there
    VornSvfCell cell;
    bool remixed = false;   // `notchAtRate` is not a plain notch
    float baseDamping = 0;  // q as the resonance gives it, at 48 kHz
    VornSvfMix notchAtRate = kSvfNotch;
    std::array<VornSvfStage, 2> channels{};

    void Clear() { channels = {}; }
};

void vorndsp_SvfInit(VornSvf& svf);
// Clears the memories; the other setters keep them.
void vorndsp_SvfSetSampleRate(VornSvf& svf, float sampleRate);
// Ignores anything outside 0..3.
void vorndsp_SvfSetOversampling(VornSvf& svf, int extraSteps);
// The highest cutoff at that rate and oversampling.
float vorndsp_SvfMaxCutoff(float sampleRate, int extraSteps);
void vorndsp_SvfSetCutoff(VornSvf& svf, float cutoff);
void vorndsp_SvfSetResonance(VornSvf& svf, float resonance);  // 0..1

// `mix` at the record's rate: its notch, the share that low and high have in common, mixed of `notchAtRate`.
inline VornSvfMix vorndsp_SvfMixAtRate(const VornSvf& svf, VornSvfMix mix) {
    const float notch = std::min(mix.low, mix.high);
    if (!svf.remixed || notch <= 0) return mix;
    const VornSvfMix& made = svf.notchAtRate;
    return {mix.low - notch + notch * made.low, mix.high - notch + notch * made.high, mix.band + notch * made.band};
}

// What one render glides: f and q, and the gains. Each point on a straight line between two settings is stable too,
// since neither coefficient passes the larger of its ends, and the bound on f^2 + 2 f q holds at the largest of both.
struct VornSvfGlide {
    VornGlide<> frequency, damping, inGain = 1, outGain = 1;
};

// The record's coefficients, standing still.
inline VornSvfGlide vorndsp_SvfSteady(const VornSvf& svf, float inGain, float outGain) {
    return {svf.frequency, svf.damping, inGain, outGain};
}

// One section, on the record's own memories. May work in place.
void vorndsp_SvfRender(VornSvf& svf, int channel, VornSvfMix mix, const float* in, float* out,
                       const VornSvfGlide& glide, size_t n);
// Sections in series, all with the same coefficients, as `glide` moves them.
void vorndsp_SvfChain(const VornSvf& svf, std::span<VornSvfStage> stages, VornSvfMix mix, const float* in, float* out,
                      const VornSvfGlide& glide, size_t n);

// One voice's single section for vorndsp_SvfRenderTogether: its memories, mix, samples and glides.
struct VornSvfJob {
    VornSvfStage* stage;
    VornSvfMix mix;
    const float* in;
    float* out;
    VornSvfGlide glide;
};

inline constexpr size_t kVornSvfLanes = 4;
// Single sections of several voices, all with `extraSteps`, side by side in one vector: a section mostly waits on its
// own loop, and four such waits overlap. Each lane gives the samples that vorndsp_SvfRender gives it, to the bit.
void vorndsp_SvfRenderTogether(std::span<const VornSvfJob, kVornSvfLanes> jobs, int extraSteps, size_t n);
