#include "effect/twinsweep_filters.h"

#include <algorithm>
#include <cmath>

#include "dsp/denormal.h"

void vorndsp_SvfMorphMod(VornSvf& svf, int channel, VornSvfMix mix, std::span<const float> in, std::span<float> out,
                         std::span<const float> sweep, float depth, float inGain) {
    constexpr float kLowest = 0.0001f, kHighest = 0.9f;
    // The loop diverges once f^2 + 2 f q reaches 4.
    const float q = svf.damping;
    const float highest = std::min(kHighest, 0.98f * (std::sqrt(q * q + 4) - q));
    VornSvfStage stage = svf.channels[channel];
    for (size_t i = 0; i < in.size(); ++i) {
        const float f = std::clamp(svf.frequency + kHighest * depth * sweep[i], kLowest, highest);
        out[i] = stage.Process((in[i] + kDenormalGuard) * inGain, f, q, svf.oversampling, mix);
    }
    svf.channels[channel] = stage;
}

void VornSwitchedFilter::setUp(int type, float sampleRate) {
    static constexpr VornBiquadShape kShapes[] = {kBiquadLowPass, kBiquadBandPass, kBiquadHighPass, kBiquadNotch};
    type_ = type;
    if (isLadder()) {
        vorndsp_LadderCoreInit(ladder_);
        vorndsp_LadderSetSampleRate(ladder_, sampleRate);
        vorndsp_LadderSetWarp(ladder_, kLadderWarpSine);
        ladder_.highPass = type == fxtwinsweep::kLadderHighPass;
    } else {
        biquad_ = {.sampleRate = sampleRate, .shape = kShapes[type - fxtwinsweep::kQuadLowPass]};
    }
}

void VornSwitchedFilter::tune(float cutoff, float resonance) {
    constexpr float kLowestQ = 0.02f;
    cutoff = std::min(cutoff, (isLadder() ? ladder_.sampleRate : biquad_.sampleRate) / kRateOverHighestCutoff);
    if (isLadder()) {
        vorndsp_LadderSetCutoff(ladder_, cutoff);
        vorndsp_LadderSetResonance(ladder_, resonance);
    } else {
        biquad_.q = std::max(resonance, kLowestQ);
        vorndsp_BiquadSetCutoff(biquad_, cutoff);
    }
}

void VornSwitchedFilter::process(int channel, std::span<float> signal) {
    if (isLadder())
        vorndsp_LadderRender(ladder_, signal.data(), signal.data(), 1, 1, signal.size(), channel);
    else
        vorndsp_BiquadRender(biquad_, channel, signal.data(), signal.data(), 1, 1, signal.size());
}
