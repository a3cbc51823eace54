#include "dsp/zdf_filters.h"

#include <cmath>
#include <numbers>

#include "dsp/denormal.h"
#include "dsp/one_pole.h"

namespace {

double prewarp(float cutoff, float sampleRate) { return std::tan(std::numbers::pi * cutoff / sampleRate); }

}  // namespace

void VornDiodeLadder::SetCutoff(float cutoff, float sampleRate) {
    g_ = prewarp(cutoff, sampleRate);
    double next = 0;
    for (int stage = 3; stage >= 0; --stage) {
        const double coupling = stage == 0 ? g_ : g_ / 2;
        beta_[stage] = 1 / (1 + g_ - coupling * next);
        gain_[stage] = next = coupling * beta_[stage];
    }
}

void VornDiodeLadder::SetResonance(float resonance, float compensation) {
    k_ = resonance * kFullFeedback;
    makeUp_ = 1 + compensation * k_;
}

// A stage's output is G times its input plus s, the share of its own memory and of all later stages. So the last
// output is gamma u + sigma, which solves the loop for u.
void VornDiodeLadder::Render(int channel, const float* in, float* out, float inGain, float outGain, size_t n) {
    const auto [g1, g2, g3, g4] = gain_;
    const auto [beta1, beta2, beta3, beta4] = beta_;
    const double gamma = g1 * g2 * g3 * g4, loop = 1 / (1 + k_ * gamma);
    const double drive = makeUp_ * inGain * loop, feedback = k_ * loop;
    auto [z1, z2, z3, z4] = z_[channel];
    for (size_t i = 0; i < n; ++i) {
        const double s4 = beta4 * z4;
        const double s3 = beta3 * z3 + g3 * s4;
        const double s2 = beta2 * z2 + g2 * s3;
        const double s1 = beta1 * z1 + g1 * s2;
        const double sigma = (s4 + g4 * s3 + (g4 * g3) * s2) + (g4 * g3 * g2) * s1;
        const double u = drive * (in[i] + kDenormalGuard) - feedback * sigma;
        const double y1 = g1 * u + s1;
        const double y2 = (g2 * g1) * u + (g2 * s1 + s2);
        const double y3 = (g3 * g2 * g1) * u + (g3 * (g2 * s1 + s2) + s3);
        const double y4 = gamma * u + sigma;
        z1 = 2 * y1 - z1;
        z2 = 2 * y2 - z2;
        z3 = 2 * y3 - z3;
        z4 = 2 * y4 - z4;
        out[i] = float(y4) * outGain;
    }
    z_[channel] = {z1, z2, z3, z4};
}

void VornSallenKey::SetCutoff(float cutoff, float sampleRate) {
    const double g = prewarp(cutoff, sampleRate);
    alpha_ = g / (1 + g);
}

void VornSallenKey::Render(int channel, const float* in, float* out, float inGain, float outGain, size_t n) {
    const double alpha = alpha_, beta = 1 - alpha, k = k_, loop = 1 / (1 - k * alpha * beta);
    Memory z = z_[channel];
    const auto low = [alpha](double& memory, double x) { return vorndsp_ZdfStep(alpha, memory, x); };
    const auto run = [&](auto step) {
        for (size_t i = 0; i < n; ++i) out[i] = float(step((in[i] + kDenormalGuard) * inGain)) * outGain;
    };

    if (highPass_) {
        // The loop gain scales the input alone here, not the memories' share: that is this filter's voice.
        run([&, unscale = 1 / k](double x) {
            const double first = x - low(z.high1, x);
            const double u = k * loop * first + (k * beta * z.low1 - k * alpha * beta * z.high2);
            const double y = u - low(z.high2, u);
            low(z.low1, y);
            return y * unscale;
        });
    } else {
        run([&](double x) {
            const double u = loop * low(z.low1, x) + (loop * k * beta * beta * z.low2 - loop * beta * z.high1);
            const double y = low(z.low2, u);
            low(z.high1, k * y);
            return y;
        });
    }
    z_[channel] = z;
}
