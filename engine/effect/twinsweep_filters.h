// The two filters of the twinsweep effect. A filter belongs to one thread at a time.
#pragma once

#include <span>

#include "dsp/biquad.h"
#include "dsp/ladder.h"
#include "dsp/svf.h"
#include "params/effects.h"

// A state-variable filter whose frequency coefficient moves by 0.9 x depth x sweep at each sample. The coefficient is
// held where the loop is stable for the damping in force.
void vorndsp_SvfMorphMod(VornSvf& svf, int channel, VornSvfMix mix, std::span<const float> in, std::span<float> out,
                         std::span<const float> sweep, float depth, float inGain);

// A four-pole ladder or a biquad, by type.
class VornSwitchedFilter {
public:
    // Starts from silence. Set the cutoff and resonance afterwards.
    void setUp(int type, float sampleRate);
    void tune(float cutoff, float resonance);
    void process(int channel, std::span<float> signal);

    int type() const { return type_; }

private:
    bool isLadder() const { return type_ < fxtwinsweep::kQuadLowPass; }

    int type_ = fxtwinsweep::kLadderLowPass;
    VornLadder ladder_;
    VornBiquad biquad_;
};
