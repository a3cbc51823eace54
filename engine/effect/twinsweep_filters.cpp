/*
 * Renders a state-variable filter under a per-sample sweep, and a second filter that is either a
 * ladder or a biquad. The switched filter expects `setUp`, then `tune`, then `begin` once per
 * render and `process` per channel. `tune` sets the target of a coefficient ramp, `begin` notes
 * where the render starts on it, and `process` works in place from there.
 */
#include "effect/twinsweep_filters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp/denormal.h"

void vorndsp_SvfMorphMod(VornSvf& svf, int channel, VornSvfMix mix, std::span<const float> in, std::span<float> out,
                         std::span<const float> sweep, float depth, const VornSvfGlide& glide) {
    constexpr float kLowest = 0.0001f, kHighest = 0.9f;
    auto [base, q, inGain, outGain] = glide;
    // The loop diverges once f^2 + 2 f q reaches 4; the bound falls as q grows.
    const float most = std::max(q.value, q.value + q.step * float(in.size()));
    // With q at 2 the bound is 0.98 x 0.828 = 0.81; with q at 1 it would be 1.21, so 0.9 holds
    // instead.
    const float highest = std::min(kHighest, 0.98f * (std::sqrt(most * most + 4) - most));
    VornSvfStage stage = svf.channels[channel];
    for (size_t i = 0; i < in.size(); ++i) {
        const float f = std::clamp(base.next() + kHighest * depth * sweep[i], kLowest, highest);
        const float x = (in[i] + kDenormalGuard) * inGain.next();
        out[i] = stage.Process(x, f, q.next(), svf.oversampling, mix) * outGain.next();
    }
    // The loop runs on a copy of the channel's state, which must be stored for the next render to
    // continue from it.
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
    // Makes the next `tune` jump to its coefficients.
    placed_ = false;
}

void VornSwitchedFilter::tune(float cutoff, float resonance, const FIGOBJ& block) {
    constexpr float kLowestQ = 0.02f;
    // The rate comes from the filter in use, the only one `setUp` has just prepared.
    cutoff = std::min(cutoff, (isLadder() ? ladder_.sampleRate : biquad_.sampleRate) / kRateOverHighestCutoff);
    if (isLadder()) {
        vorndsp_LadderSetCutoff(ladder_, cutoff);
        vorndsp_LadderSetResonance(ladder_, resonance);
        ladderGlide_.set(ladder_.coefs, block);
    } else {
        // Keeps Q above zero: a resonance of 0 gives 0.02.
        biquad_.q = std::max(resonance, kLowestQ);
        vorndsp_BiquadSetCutoff(biquad_, cutoff);
        biquadGlide_.set(biquad_.coefs, block);
    }
    if (!std::exchange(placed_, true)) {  // a new type does not glide from the old one's coefficients
        ladderGlide_.jump();
        biquadGlide_.jump();
    }
}

void VornSwitchedFilter::begin(const VornPass& pass) {
    if (isLadder())
        ladderFrom_ = ladderGlide_.walk(pass).value;
    else
        biquadFrom_ = biquadGlide_.walk(pass).value;
}

void VornSwitchedFilter::process(int channel, std::span<float> signal) {
    if (isLadder())
        vorndsp_LadderRender({&ladder_, signal.data(), signal.data(), {1}, {1}, channel, &ladderFrom_}, signal.size());
    else
        vorndsp_BiquadRender(biquad_, channel, signal.data(), signal.data(), 1, 1, signal.size(), &biquadFrom_);
}
