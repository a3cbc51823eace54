// "bi-quad": a second-order filter with seven responses.
#include "dsp/biquad.h"

#include "core/ramp.h"
#include "filter/tuned_filter.h"

using namespace biquadblock;

// Settings flow one way: a changed row or a new cutoff is written into `biquad`, its coefficients
// are worked out afresh, and `glide` carries the sound from the old set to the new one.
struct vornfflt_biquad : VornTunedFilter<vornfflt_biquad, kParamCount> {
    static constexpr auto kType = processorType(kVornType_Biquad, "bi-quad", kFigSource, 0x01000001);
    static constexpr std::array kModeNames{"low pass", "hi pass",   "band pass", "notch",
                                           "peak",     "low shelf", "hi shelf"};
    // clang-format off
    static constexpr auto kParams = join(withLevelRows({
        cutoffSliderRow(),
        cutoffHertzRow(8000, 1, 30000),
        VornParam("q",         -1,  1,   0, 0.02, showPercent),
        VornParam("peak gain", -24, 24,  0, 0.02, show<"%0.2fdB">),
        kKeyTrackRow,
        VornParam("mode",      0,   6.9, 0, 1,    showName<kModeNames>).refreshes(),
    }), kTuneRows);
    // clang-format on
    static constexpr VornCutoffRows kCutoffRows[]{{kCutoffS, kKeyTrack, kTuneNote}};

    // Q is 1 at the knob's centre, 0.02 at its left end and 100 at its right.
    static float knobToQ(float knob) {
        // The lower half is shifted up by one to give a taper position from 0 to 1: a knob at
        // -0.25 sits at 0.75 of the range from 0.02 to 0.999. Exactly 0 takes the upper branch.
        return knob >= 0 ? vorn_TaperPow6Range(knob, 1, 100) : vorn_TaperPow6Range(knob + 1, 0.02f, 0.999f);
    }

    void PrepareRate() { vorndsp_BiquadSetSampleRate(biquad, sampleRate); }
    void SetCutoff(int, float hertz) {
        vorndsp_BiquadSetCutoff(biquad, hertz);
        glide.set(biquad.coefs, *this);
    }
    void Reset() override { biquad.Clear(); }

    void ParamChanged(int index) override {
        switch (index) {
            case kQ: biquad.q = knobToQ(param(index)); break;
            case kPeakGain: biquad.gain = dbToGain(param(index)); break;
            case kMode: biquad.shape = intParam(index); break;
            default: return Tuned::ParamChanged(index);
        }
        // Only q, peak gain and mode get this far; other rows have already returned through the
        // base.
        vorndsp_BiquadCoefs(biquad);
        glide.set(biquad.coefs, *this);
        if (index == kMode) glide.jump();  // a new response, not a move within one
    }

    VornParmInfo ParamInfo(int index) const override {
        // This relies on the order of the modes: those past kPeak ignore q, those before it ignore
        // the gain, and kPeak itself uses both.
        const bool unused = (index == kQ && intParam(kMode) > kPeak) || (index == kPeakGain && intParam(kMode) < kPeak);
        return unused ? markedUnused(Tuned::ParamInfo(index)) : Tuned::ParamInfo(index);
    }

    void Arrive() { glide.jump(); }
    // Walking the glide here moves it once for each pass, and not once for each channel.
    void BeginPass(const VornPass& pass) { from = glide.walk(pass).value; }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            vorndsp_BiquadRender(biquad, channel, in.data(), out.data(), drive, level, in.size(), &from);
        });
    }

    VornBiquad biquad;
    // Whole coefficient sets glide, not the knobs behind them, so `biquad.coefs` already holds the
    // target while this is still on its way.
    VornRamp<VornBiquad::Coefs> glide;
    VornBiquad::Coefs from;  // where this render begins
};

template struct VornRegistered<vornfflt_biquad>;
