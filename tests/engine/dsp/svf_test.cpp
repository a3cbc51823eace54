#include "dsp/svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;
using std::numbers::pi;

// A section's transfer function: its loop, `steps` steps with the input held, mapped over one sample for each of
// the memories and the input, and solved for the steady state by Cramer's rule.
Complex transfer(double f, double q, VornSvfMix mix, int steps, Complex z) {
    const auto sample = [=](Complex low, Complex band, Complex x) {
        Complex high;
        for (int step = 0; step < steps; ++step) low += f * band, high = x - low - q * band, band += f * high;
        return std::array{low, band, double(mix.low) * low + double(mix.high) * high + double(mix.band) * band};
    };
    const auto fromLow = sample(1, 0, 0), fromBand = sample(0, 1, 0), fromInput = sample(0, 0, 1);
    const Complex det = (z - fromLow[0]) * (z - fromBand[1]) - fromBand[0] * fromLow[1];
    const Complex low = (fromInput[0] * (z - fromBand[1]) + fromBand[0] * fromInput[1]) / det;
    const Complex band = (fromInput[1] * (z - fromLow[0]) + fromLow[1] * fromInput[0]) / det;
    return sample(low, band, 1)[2];
}

VornSvf madeAt(float rate, int extraSteps, bool ideal, float resonance, float cutoff) {
    VornSvf svf;
    vorndsp_SvfInit(svf);
    svf.keepsReference = true;
    svf.ideal = ideal;
    vorndsp_SvfSetSampleRate(svf, rate);
    vorndsp_SvfSetOversampling(svf, extraSteps);
    vorndsp_SvfSetResonance(svf, resonance);
    vorndsp_SvfSetCutoff(svf, cutoff);
    return svf;
}

// At every rate a section's low pass and notch sound as at 48 kHz in hertz, for any cutoff and resonance: 48 kHz's
// f = 2 pi cutoff / (steps 48000) (or twice its sine) and q = 1 / (1000 ((1 + r)^12 - 1) / 4095 + 0.5). The cutoffs
// step by an odd ratio, so that they fall anywhere between the points at which the rate's fits were made. Depths
// below -20 dB count as -20 dB: there a notch is as deep.
TEST(Svf, SoundsAsAt48kHzForAnyCutoffAndResonance) {
    for (const float rate : {44100.0f, 96000.0f, 192000.0f})
        for (const int steps : {1, 2, 4})
            for (const bool ideal : {false, true})
                for (const float resonance : {0.0f, 0.3f, 0.6f, 0.85f})
                    for (double cutoff = 37; cutoff < 1500; cutoff *= 1.17) {
                        const VornSvf svf = madeAt(rate, steps - 1, ideal, resonance, float(cutoff));
                        const double angle = pi * cutoff / (steps * 48000.0);
                        const double f = 2 * (ideal ? std::sin(angle) : angle);
                        const double q = std::min(1.9, 1 / (1000 * (std::pow(1 + resonance, 12) - 1) / 4095 + 0.5));
                        for (const VornSvfMix mix : {kSvfLow, kSvfNotch})
                            for (double hertz = 20; hertz < 16000; hertz *= 1.09) {
                                const auto level = [](Complex gain) {
                                    return std::max(20 * std::log10(std::abs(gain)), -20.0);
                                };
                                const double expected =
                                    level(transfer(f, q, mix, steps, std::polar(1.0, 2 * pi * hertz / 48000)));
                                const double measured =
                                    level(transfer(svf.frequency, svf.damping, vorndsp_SvfMixAtRate(svf, mix), steps,
                                                   std::polar(1.0, 2 * pi * hertz / rate)));
                                ASSERT_NEAR(measured, expected, 0.5)
                                    << (mix.high > 0 ? "notch, " : "low pass, ") << cutoff << " Hz, resonance "
                                    << resonance << ", " << steps << " steps" << (ideal ? " (ideal)" : "") << ", at "
                                    << hertz << " Hz, rate " << rate;
                            }
                    }
}

// A record takes its coefficients at a rate from what it was last given, whatever came before: moved through
// cutoffs, resonances, steps and rates, it holds to the bit what one set straight to the same values holds.
TEST(Svf, ComesToTheSameCoefficientsByAnyPath) {
    struct Setting {
        float rate;
        int extraSteps;
        bool ideal;
        float resonance, cutoff;
    };
    const Setting path[] = {
        {96000, 0, false, 0.3f, 500},  {96000, 0, false, 0.3f, 507},  {96000, 0, false, 0.3f, 2100},
        {96000, 0, false, 0.7f, 2100}, {96000, 2, false, 0.7f, 2100}, {96000, 2, true, 0.7f, 2100},
        {96000, 2, true, 0.7f, 40},    {192000, 2, true, 0.7f, 40},   {44100, 2, true, 0.7f, 40},
        {44100, 2, true, 0.2f, 5500},  {48000, 2, true, 0.2f, 5500},  {88200, 1, false, 0.95f, 300},
    };
    VornSvf moved;
    vorndsp_SvfInit(moved);
    moved.keepsReference = true;
    for (const Setting& to : path) {
        moved.ideal = to.ideal;
        vorndsp_SvfSetSampleRate(moved, to.rate);
        vorndsp_SvfSetOversampling(moved, to.extraSteps);
        vorndsp_SvfSetResonance(moved, to.resonance);
        vorndsp_SvfSetCutoff(moved, to.cutoff);
        const VornSvf straight = madeAt(to.rate, to.extraSteps, to.ideal, to.resonance, to.cutoff);
        const auto coefficients = [](const VornSvf& svf) {
            const VornSvfMix notch = vorndsp_SvfMixAtRate(svf, kSvfNotch);
            return std::array{svf.frequency, svf.damping, notch.low, notch.high, notch.band};
        };
        EXPECT_EQ(coefficients(moved), coefficients(straight))
            << to.cutoff << " Hz, resonance " << to.resonance << " at " << to.rate;
    }
}

// Four voices side by side, each with its own cutoff, resonance, mix and glides, one of them driven past its rails,
// at one step a sample and at three: each lane plays and keeps what the section plays and keeps on its own.
TEST(Svf, RendersEachOfFourLanesAsItsSectionAlone) {
    constexpr size_t kLength = 301;
    const float cutoffs[] = {300, 2000, 9000, 800}, resonances[] = {0.2f, 0.9f, 0.5f, 1};
    const float drives[] = {0.5f, 1, 2, 40};  // the last lane's loop runs into its rails
    const VornSvfMix mixes[] = {kSvfLow, kSvfBand, vorndsp_SvfMixed(0.2f, 0.3f, 0.5f, 0.1f), kSvfNotch};
    for (const int extraSteps : {0, 2}) {
        std::array<VornSvf, kVornSvfLanes> together, alone;
        std::array<std::vector<float>, kVornSvfLanes> inputs, outputs;
        std::array<VornSvfJob, kVornSvfLanes> jobs;
        for (size_t lane = 0; lane < kVornSvfLanes; ++lane) {
            VornSvf& svf = together[lane];
            vorndsp_SvfInit(svf);
            vorndsp_SvfSetSampleRate(svf, 48000);
            vorndsp_SvfSetOversampling(svf, extraSteps);
            vorndsp_SvfSetCutoff(svf, cutoffs[lane]);
            vorndsp_SvfSetResonance(svf, resonances[lane]);
            alone[lane] = svf;
            inputs[lane].resize(kLength);
            for (size_t i = 0; i < kLength; ++i) inputs[lane][i] = std::sin(0.07f * float(i + 1) * float(lane + 1));
            outputs[lane].resize(kLength);
            const VornSvfGlide glide{{svf.frequency, svf.frequency * 1e-3f},
                                     {svf.damping, lane % 2 ? -svf.damping * 1e-3f : 0},
                                     {drives[lane], 1e-3f},
                                     {1, -1e-3f}};
            jobs[lane] = {&svf.channels[0], mixes[lane], inputs[lane].data(), outputs[lane].data(), glide};
        }
        vorndsp_SvfRenderTogether(jobs, extraSteps, kLength);

        for (size_t lane = 0; lane < kVornSvfLanes; ++lane) {
            std::vector<float> single(kLength);
            vorndsp_SvfRender(alone[lane], 0, mixes[lane], inputs[lane].data(), single.data(), jobs[lane].glide,
                              kLength);
            EXPECT_EQ(outputs[lane], single) << extraSteps << " extra steps, lane " << lane;
            EXPECT_EQ(together[lane].channels[0].low, alone[lane].channels[0].low);
            EXPECT_EQ(together[lane].channels[0].band, alone[lane].channels[0].band);
        }
    }
}

}  // namespace
