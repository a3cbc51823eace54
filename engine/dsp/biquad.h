// A second-order section in transposed direct form II, with bilinear-transform responses. Stable for any cutoff
// below half the rate; under violent jumps of it, the rails (dsp/rails.h) hold its level. A record belongs to one
// thread at a time.
#pragma once

#include <array>
#include <cstddef>

#include "dsp/glide.h"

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
    // A block glides these with a VornRamp, in a straight line from one setting to the next. That keeps every point on
    // the way stable: the poles lie within the unit circle wherever (a1, a2) lies within the triangle a2 < 1,
    // |a1| < 1 + a2, and a triangle holds every straight line between two of its points.
    struct Coefs {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

        Coefs() = default;
        Coefs(float b0_, float b1_, float b2_, float a1_, float a2_) : b0(b0_), b1(b1_), b2(b2_), a1(a1_), a2(a2_) {}
        explicit Coefs(float all) : b0(all), b1(all), b2(all), a1(all), a2(all) {}

        friend Coefs operator-(Coefs x, Coefs y) {
            return {x.b0 - y.b0, x.b1 - y.b1, x.b2 - y.b2, x.a1 - y.a1, x.a2 - y.a2};
        }
        friend Coefs operator/(Coefs x, Coefs y) {
            return {x.b0 / y.b0, x.b1 / y.b1, x.b2 / y.b2, x.a1 / y.a1, x.a2 / y.a2};
        }
        Coefs& operator+=(Coefs y) {
            b0 += y.b0, b1 += y.b1, b2 += y.b2, a1 += y.a1, a2 += y.a2;
            return *this;
        }
        friend bool operator==(const Coefs&, const Coefs&) = default;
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

// Glides from `*from`, where one is given, to the record's coefficients.
void vorndsp_BiquadRender(VornBiquad& biquad, int channel, const float* in, float* out, VornGlide<> inGain,
                          VornGlide<> outGain, size_t n, const VornBiquad::Coefs* from = nullptr);

inline void vorndsp_BiquadProcess(VornBiquad& biquad, float* buffer, size_t n) {
    vorndsp_BiquadRender(biquad, 0, buffer, buffer, 1, 1, n);
}

inline void vorndsp_BiquadProcessStereo(VornBiquad& biquad, float* left, float* right, size_t n) {
    vorndsp_BiquadRender(biquad, 0, left, left, 1, 1, n);
    vorndsp_BiquadRender(biquad, 1, right, right, 1, 1, n);
}
