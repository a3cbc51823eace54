// A second-order section in transposed direct form II, with bilinear-transform responses. Stable for any cutoff
// below half the rate; under violent jumps of it, the rails (dsp/rails.h) hold its level. A record belongs to one
// thread at a time.
#pragma once

#include <array>
#include <cstddef>

// Blocks offer cutoffs up to the rate divided by this: 20 kHz at 44.1 kHz.
inline constexpr float kRateOverHighestCutoff = 2.205f;

enum VornBiquadShape {
    kBiquadLowPass,
    kBiquadHighPass,
    kBiquadBandPass,
    kBiquadNotch,
    kBiquadPeak,
    kBiquadLowShelf,
    kBiquadHighShelf,
};

// After changing shape, q or gain, call vorndsp_BiquadCoefs. Until the first such call it passes its input.
struct VornBiquad {
    struct Coefs {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    float sampleRate = 44100;
    int shape = kBiquadLowPass;  // an unknown one is a low pass
    float cutoff = 22050;        // Hz
    float q = 0.707f;            // the shelves ignore it
    float gain = 1;              // linear; for the peak and the shelves
    Coefs coefs;
    std::array<float, 2> z1{}, z2{};

    void Clear() { z1 = z2 = {}; }
};

inline void vorndsp_BiquadInit(VornBiquad& biquad) { biquad = {}; }
void vorndsp_BiquadCoefs(VornBiquad& biquad);
// Raises the cutoff to at least 20 Hz and computes the coefficients.
void vorndsp_BiquadSetCutoff(VornBiquad& biquad, float cutoff);
// Keeps the cutoff and clears the memories.
void vorndsp_BiquadSetSampleRate(VornBiquad& biquad, float sampleRate);

void vorndsp_BiquadRender(VornBiquad& biquad, int channel, const float* in, float* out, float inGain, float outGain,
                          size_t n);

inline void vorndsp_BiquadProcess(VornBiquad& biquad, float* buffer, size_t n) {
    vorndsp_BiquadRender(biquad, 0, buffer, buffer, 1, 1, n);
}

inline void vorndsp_BiquadProcessStereo(VornBiquad& biquad, float* left, float* right, size_t n) {
    vorndsp_BiquadRender(biquad, 0, left, left, 1, 1, n);
    vorndsp_BiquadRender(biquad, 1, right, right, 1, 1, n);
}
