// The two filters of the twinsweep effect. A filter belongs to one thread at a time.
#pragma once

#include <span>

#include "core/ramp.h"
#include "dsp/biquad.h"
#include "dsp/ladder.h"
#include "dsp/svf.h"
#include "params/effects.h"

// A state-variable filter whose frequency coefficient moves by 0.9 x depth x sweep at each sample, about the one that
// `glide` moves. The coefficient is held where the loop is stable for the greatest damping of the render.
void vorndsp_SvfMorphMod(VornSvf& svf, int channel, VornSvfMix mix, std::span<const float> in, std::span<float> out,
                         std::span<const float> sweep, float depth, const VornSvfGlide& glide);

// A four-pole ladder or a biquad, by type. Its coefficients glide from one render's tuning to the next.
class VornSwitchedFilter {
public:
    // Starts from silence. Set the cutoff and resonance afterwards; the first tuning stands at once.
    void setUp(int type, float sampleRate);
    void tune(float cutoff, float resonance, const FIGOBJ& block);
    // Once a render, before `process` for each channel.
    void begin(const VornPass& pass);
    void process(int channel, std::span<float> signal);

    int type() const { return type_; }

private:
    bool isLadder() const { return type_ < fxtwinsweep::kQuadLowPass; }

    int type_ = fxtwinsweep::kLadderLowPass;
    bool placed_ = false;
    VornLadder ladder_;
    VornBiquad biquad_;
    VornRamp<VornLadderCoefs> ladderGlide_;
    VornRamp<VornBiquad::Coefs> biquadGlide_;
    VornLadderCoefs ladderFrom_;
    VornBiquad::Coefs biquadFrom_;
};
