#include "dsp/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "dsp/denormal.h"
#include "dsp/rails.h"

namespace {

constexpr float kLowestCutoff = 20;
constexpr double kHighestCutoffShare = 0.499;  // of the rate; beyond one half the poles leave the unit circle
constexpr float kLowestQ = 0.001f;

// The analogue polynomial s2 s^2 + s1 s + s0.
struct Quadratic {
    double s2, s1, s0;

    // Its coefficients of 1, 1/z and 1/z^2 under s = (1 - 1/z) / (k (1 + 1/z)).
    std::array<double, 3> Bilinear(double k) const {
        const double linear = s1 * k, constant = s0 * k * k;
        return {s2 + linear + constant, 2 * (constant - s2), s2 - linear + constant};
    }
};

struct Response {
    Quadratic numerator, denominator;
};

Response analogueResponse(int shape, double q, double gain) {
    const Quadratic resonant{1, 1 / q, 1}, flat{1, std::numbers::sqrt2, 1};
    switch (shape) {
        case kBiquadHighPass: return {{1, 0, 0}, resonant};
        case kBiquadBandPass: return {{0, 1 / q, 0}, resonant};
        case kBiquadNotch: return {{1, 0, 1}, resonant};
        case kBiquadPeak: return {{1, gain / q, 1}, resonant};
        case kBiquadLowShelf: return {{1, std::sqrt(2 * gain), gain}, flat};
        case kBiquadHighShelf: return {{gain, std::sqrt(2 * gain), 1}, flat};
        default: return {{0, 0, 1}, resonant};
    }
}

}  // namespace

void vorndsp_BiquadCoefs(VornBiquad& biquad) {
    const double share = std::min(double(biquad.cutoff) / biquad.sampleRate, kHighestCutoffShare);
    const double k = std::tan(std::numbers::pi * share);
    const Response response = analogueResponse(biquad.shape, std::max(biquad.q, kLowestQ), biquad.gain);
    const auto b = response.numerator.Bilinear(k), a = response.denominator.Bilinear(k);
    const double scale = 1 / a[0];
    biquad.coefs = {float(b[0] * scale), float(b[1] * scale), float(b[2] * scale), float(a[1] * scale),
                    float(a[2] * scale)};
}

void vorndsp_BiquadSetCutoff(VornBiquad& biquad, float cutoff) {
    biquad.cutoff = std::max(cutoff, kLowestCutoff);
    vorndsp_BiquadCoefs(biquad);
}

void vorndsp_BiquadSetSampleRate(VornBiquad& biquad, float sampleRate) {
    biquad.sampleRate = sampleRate;
    biquad.Clear();
    vorndsp_BiquadSetCutoff(biquad, biquad.cutoff);
}

void vorndsp_BiquadRender(VornBiquad& biquad, int channel, const float* in, float* out, VornGlide<> inGain,
                          VornGlide<> outGain, size_t n, const VornBiquad::Coefs* from) {
    // A steady response peaks near the larger of q and the gain, and the rails lie four times further out: only a loop
    // that a jump has set running away reaches them.
    const float railScale = std::max({1.0f, biquad.q, biquad.gain});
    float z1 = biquad.z1[channel], z2 = biquad.z2[channel];
    // A response and gains that stand, as most do, are run without stepping them: five adds and two of every
    // sample's twenty or so.
    const auto run = [&]<bool Glides>(VornBiquad::Coefs coefs, VornBiquad::Coefs step, std::bool_constant<Glides>,
                                      auto gainIn, auto gainOut) {
        for (size_t i = 0; i < n; ++i) {
            if constexpr (Glides) coefs += step;
            const auto [b0, b1, b2, a1, a2] = coefs;
            const float x = (in[i] + kDenormalGuard) * gainIn();
            const float y = vorndsp_Rail(x * b0 + z1, railScale);
            z1 = x * b1 + z2 - y * a1;
            z2 = x * b2 - y * a2;
            out[i] = y * gainOut();
        }
    };
    const auto withGains = [&](VornBiquad::Coefs coefs, VornBiquad::Coefs step, auto glides) {
        if (inGain.moves() || outGain.moves()) {
            const auto gliding = [](VornGlide<>& gain) { return [&gain] { return gain.next(); }; };
            run(coefs, step, glides, gliding(inGain), gliding(outGain));
        } else {
            const auto standing = [](float gain) { return [gain] { return gain; }; };
            run(coefs, step, glides, standing(inGain.value), standing(outGain.value));
        }
    };
    if (from && *from != biquad.coefs && n > 0)
        withGains(*from, (biquad.coefs - *from) / VornBiquad::Coefs(float(n)), std::true_type{});
    else
        withGains(biquad.coefs, VornBiquad::Coefs(0.0f), std::false_type{});
    biquad.z1[channel] = z1;
    biquad.z2[channel] = z2;
}
