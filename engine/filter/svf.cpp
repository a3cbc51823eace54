// The state-variable filters: "2 pole sv" with its mixes and morphs, and the cascade "X pole sv".
#include "dsp/svf.h"

#include "core/ramp.h"
#include "filter/tuned_filter.h"

using enum svf2pole::Mode;

namespace {

// Indexed by mode. The plain modes come first, then "mixed", then the morphs; Mix and ParamInfo
// depend on that order.
constexpr std::array kModeNames{"low pass", "hi pass", "band pass", "notch", "mixed", "morph-LBH", "morph-LNH"};
constexpr std::array kCascadeModeNames{kModeNames[kLowPass], kModeNames[kHighPass], kModeNames[kBandPass],
                                       kModeNames[kNotch]};
// Indexed by mode in both filters, so it must keep the order of the first four names.
constexpr std::array kPlainMixes{kSvfLow, kSvfHigh, kSvfBand, kSvfNotch};
constexpr std::array kFreqCalcNames{"simple", "ideal"};

// The row counts steps beyond the first: 0 shows "1x" and 3.9 shows "4x".
VornText showOversampling(float extraSteps) { return showInt<"%dx">(std::trunc(extraSteps) + 1); }
// The row counts sections of two poles each, so 16 shows "32 pole".
VornText showPoles(float sections) { return showInt<"%d pole">(std::trunc(sections) * 2); }

// The two tables differ only in their middle.
template <size_t N>
constexpr auto svfRows(const VornParam (&own)[N]) {
    return join(withLevelRows({cutoffSliderRow(),
                               cutoffHertzRow(5000),
                               {"resonance", 0, 1, 0, 0.02},
                               {"res2level", 0, 1, 0.9, 0.02, showWholePercent}}),
                rows(own),
                rows({{"freq calc", 0, 1.9, 0, 1, showName<kFreqCalcNames>},
                      VornParam("over-samp", 0, 3.9, 0, 1, showOversampling).refreshes(),
                      kKeyTrackRow}),
                kTuneRows);
}

}  // namespace

// `Param` is the block's parameter enum.
template <class Block, class Param>
struct VornSvfFilter : VornTunedFilter<Block, Param::kParamCount> {
    static constexpr VornCutoffRows kCutoffRows[]{{Param::kCutoffS, Param::kKeyTrack, Param::kTuneNote}};
    static constexpr bool kRefitsToRate = true;

    VornSvfFilter() {
        vorndsp_SvfInit(svf);
        svf.keepsReference = true;
    }

    // The limit depends on the oversampling, so UpdateRange has to run again whenever that
    // changes.
    float MaxCutoff(float rate) const { return vorndsp_SvfMaxCutoff(rate, svf.oversampling); }
    // The level drops as resonance rises: resonance 0.5 with res2level 0.9 leaves 1 - 0.45 = 0.55.
    auto InputLevel() const { return this->InLevelUnder(Param::kResonance, Param::kRes2Level); }

    // At another rate than 48 kHz the cutoff moves q as well, and the resonance f.
    void SetCutoff(int, float hertz) {
        vorndsp_SvfSetCutoff(svf, hertz);
        setCoefficients();
    }

    // Sets targets only. The coefficients glide there unless jumpCoefficients follows.
    void setCoefficients() {
        frequency.set(svf.frequency, *this);
        damping.set(svf.damping, *this);
    }

    void PrepareRate() {
        vorndsp_SvfSetSampleRate(svf, this->sampleRate);
        // Samples remembered at the old rate do not fit the new one, so the derived block's state
        // is cleared too.
        this->Reset();
    }

    void ParamChanged(int index) override {
        switch (index) {
            case Param::kResonance: vorndsp_SvfSetResonance(svf, this->param(index)); return setCoefficients();
            case Param::kFreqCalc:  // a choice, which jumps
                svf.ideal = this->intParam(index) > 0;
                // The hertz stay the same; setting them again makes the kernel work out its
                // frequency by the newly chosen calculation.
                SetCutoff(0, svf.cutoff);
                return jumpCoefficients();
            case Param::kOversampling: return SetOversampling(this->intParam(index));
            default: VornSvfFilter::Tuned::ParamChanged(index);
        }
    }

    // f is reckoned for each step, so a change of their number jumps to the new f.
    void SetOversampling(int extraSteps) {
        // An unchanged number must not go on, as the jump below would cut off a glide in progress.
        if (extraSteps == svf.oversampling) return;
        // The kernel comes first, because UpdateRange asks MaxCutoff, which reads the new
        // oversampling; Refit then needs the new range.
        vorndsp_SvfSetOversampling(svf, extraSteps);
        this->UpdateRange();
        this->Refit();
        setCoefficients();
        jumpCoefficients();
    }

    void Arrive() { jumpCoefficients(); }

    // Where the cutoff moves q as well, q jumps with f.
    void jumpCoefficients() {
        frequency.jump();
        // Otherwise the damping did not change with the cutoff, and a glide that a resonance
        // change began may finish.
        if (svf.remixed) damping.jump();
    }

    // Walks the ramps once per pass, so all channels hear the same glide. It must run before Glide
    // is called.
    void BeginPass(const VornPass& pass) {
        glide.frequency = frequency.walk(pass);
        glide.damping = damping.walk(pass);
    }

    // This render's glides, with the levels' glides.
    VornSvfGlide Glide(VornGlide<> drive, VornGlide<> level) const {
        return {glide.frequency, glide.damping, drive, level};
    }

    VornSvf svf;
    VornRamp<> frequency, damping;
    // Holds only this pass's frequency and damping; Glide adds the levels, which differ by call.
    VornSvfGlide glide;
};

struct vornfflt_svf : VornSvfFilter<vornfflt_svf, svf2pole::Param> {
    using enum svf2pole::Param;

    static constexpr auto kType =
        processorType(kVornType_Svf, "2 pole sv", kFigSource, kFirstChunkVersion, KIV_ERR_INVALID_PARAM);
    static constexpr auto kParams = svfRows({
        VornParam("mode", 0, 6.9, 0, 1, showName<kModeNames>).refreshes(),
        {"mix lp", 0, 1, 1, 0.02},
        {"mix hp", 0, 1, 0, 0.02},
        {"mix bp", 0, 1, 0, 0.02},
        {"mix notch", 0, 1, 0, 0.02},
    });

    void Reset() override { svf.Clear(); }

    VornSvfMix Mix() const {
        // The weights are tapered only in the mixed mode; the morphs take their row as it stands.
        const auto weight = [this](int index) { return vorn_TaperPow6(param(index)); };
        switch (intParam(kMode)) {
            case kMixed:
                return vorndsp_SvfMixed(weight(kMixLow), weight(kMixHigh), weight(kMixBand), weight(kMixNotch));
            case kMorphLBH: return vorndsp_SvfMorphLBH(param(kMorph));
            case kMorphLNH: return vorndsp_SvfMorphLNH(param(kMorph));
            // Only modes below kMixed get here, which keeps the index inside the four plain mixes.
            default: return kPlainMixes[intParam(kMode)];
        }
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = Tuned::ParamInfo(index);
        if (index < kMixLow || index > kMixNotch || intParam(kMode) == kMixed) return info;
        // A plain mode uses none of the mix rows. A morph mode uses one of them, kMorph, which is
        // renamed below; the rest are marked unused.
        if (index != kMorph || intParam(kMode) < kMixed) return markedUnused(info);
        vorn_StrCopy(info.name, "morph");
        return info;
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            vorndsp_SvfRender(svf, channel, vorndsp_SvfMixAtRate(svf, Mix()), in.data(), out.data(),
                              Glide(drive, level), in.size());
        });
    }

    // The copies of a block have the same ports and the same bypass; routes may give them different steps.
    void ShredTogether(std::span<const VornVoicePass> voices) override {
        // The joint render takes exactly one voice per lane, each with one input and one output.
        // Anything else goes voice by voice.
        if (voices.size() != kVornSvfLanes || bypassed || portAssign.inputCount != 1 || portAssign.outputCount != 1)
            return FIG::ShredTogether(voices);
        std::array<VornSvfJob, kVornSvfLanes> jobs;
        bool apart = false;
        std::ranges::transform(voices, jobs.begin(), [&](const VornVoicePass& voice) {
            auto& copy = static_cast<vornfflt_svf&>(*voice.block);
            // Each copy's levels and ramps are begun here, even if the voices turn out to be
            // apart, so the fallback calls ShredChannel directly and must not begin them again.
            copy.BeginLevels(*voice.pass);
            copy.BeginPass(*voice.pass);
            const auto in = voice.pass->port(portAssign.inA), out = voice.pass->port(portAssign.outA);
            // One voice with an absent port, a bending level or another oversampling sends the
            // whole group to the fallback, as all lanes run the same steps.
            apart = apart || in.empty() || out.empty() || copy.InLevelWalk().bends() || copy.OutLevelWalk().bends() ||
                    copy.svf.oversampling != svf.oversampling;
            return VornSvfJob{&copy.svf.channels[0], vorndsp_SvfMixAtRate(copy.svf, copy.Mix()), in.data(), out.data(),
                              copy.Glide(copy.InLevel(), copy.OutLevel())};
        });
        // The first voice's count stands for all of them.
        if (!apart) return vorndsp_SvfRenderTogether(jobs, svf.oversampling, size_t(voices[0].pass->count));
        for (const auto& [block, pass] : voices) {
            auto& copy = static_cast<vornfflt_svf&>(*block);
            const auto in = pass->port(portAssign.inA), out = pass->port(portAssign.outA);
            // A voice without a port is skipped; the others still render.
            if (!in.empty() && !out.empty()) copy.ShredChannel(0, in, out);
        }
    }
};

// Runs the signal through a chain of two-pole sections that share one set of coefficients, each
// with a state of its own.
struct vornfflt_xsvf : VornSvfFilter<vornfflt_xsvf, svfxpole::Param> {
    using enum svfxpole::Param;

    static constexpr int kMaxSections = 16;
    static constexpr auto kType =
        processorType(kVornType_XPoleSvf, "X pole sv", kFigSource, kFirstChunkVersion, KIV_ERR_INVALID_PARAM);
    static constexpr auto kParams = svfRows({
        VornParam("poles", 1, kMaxSections + 0.9, 1, 1, showPoles).refreshes(),
        VornParam("mode", 0, 3.9, 0, 1, showName<kCascadeModeNames>).refreshes(),
    });

    void Reset() override { sections = {}; }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            // The row ends at 16.9, so at most 16 sections are taken and the span stays inside the
            // array. Sections past the chosen number are left out of the render.
            vorndsp_SvfChain(svf, std::span(sections[channel]).first(intParam(kPoles)),
                             vorndsp_SvfMixAtRate(svf, kPlainMixes[intParam(kMode)]), in.data(), out.data(),
                             Glide(drive, level), in.size());
        });
    }

    // State by channel, then by section.
    std::array<std::array<VornSvfStage, kMaxSections>, 2> sections{};
};

template struct VornRegistered<vornfflt_svf>;
template struct VornRegistered<vornfflt_xsvf>;
