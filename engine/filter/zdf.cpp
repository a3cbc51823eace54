// "diode ladder" and "sk35 filter": the two resonant zero-delay-feedback filters.
#include "dsp/one_pole.h"
#include "dsp/zdf_filters.h"
#include "filter/tuned_filter.h"

namespace {

// The two tables differ in the slider's default and in the two rows after the cutoff.
constexpr auto zdfRows(double slider, VornParam first, VornParam second) {
    return join(withLevelRows({cutoffSliderRow(slider), cutoffHertzRow(12000), first, second}), VornParams<4>{},
                rows({kKeyTrackRow}), kTuneRows);
}

}  // namespace

template <class Block, class Kernel>
struct VornZdfFilter : VornTunedFilter<Block, diodeladder::kParamCount> {
    using Tuned = typename VornZdfFilter::VornTunedFilter;
    static constexpr VornCutoffRows kCutoffRows[]{
        {diodeladder::kCutoffS, diodeladder::kKeyTrack, diodeladder::kTuneNote}};

    float MaxCutoff() const { return this->sampleRate * kHighestZdfCutoffShare; }
    void PrepareRate() { kernel.Clear(); }
    void SetCutoff(int, float hertz) { kernel.SetCutoff(hertz, this->sampleRate); }
    void Reset() override { kernel.Clear(); }

    // These start at the slider's default, not at that of cutoff(f).
    void Init() override {
        Tuned::Init();
        this->ParamSet(diodeladder::kCutoffS, this->row(diodeladder::kCutoffS).def);
    }

    void RateChanged() override {
        this->groups[0].minCutoff = 1;
        Tuned::RateChanged();
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        kernel.Render(channel, in.data(), out.data(), this->inGain(), this->outGain(), in.size());
    }

    Kernel kernel;
};

struct vornfflt_diodeladder : VornZdfFilter<vornfflt_diodeladder, VornDiodeLadder> {
    static constexpr auto kType = processorType(kVornType_DiodeLadder, "diode ladder", 0, 0x01000001);
    static constexpr auto kParams =
        zdfRows(0.75, {"resonance", 0, 1, 0.3, 0.02, showPercent}, {"gain comp", 0, 2, 1, 0.02, showPercent});

    void BeginPass(const VornPass&) {
        kernel.SetResonance(param(diodeladder::kResonance), param(diodeladder::kGainComp));
    }
};

struct vornfflt_sk35 : VornZdfFilter<vornfflt_sk35, VornSallenKey> {
    static constexpr auto kType = processorType(kVornType_Sk35, "sk35 filter", 0);
    static constexpr auto kParams = zdfRows(0.7, {"mode", 0, 1, 0, 1, showSwitch<"lo pass", "hi pass">},
                                            {"resonance", 0.1, 2, 0.6, 0.02, showPercent});

    void BeginPass(const VornPass&) {
        kernel.SetResonance(param(sk35::kResonance));
        kernel.SetHighPass(isOn(sk35::kMode));
    }
};

template struct VornRegistered<vornfflt_diodeladder>;
template struct VornRegistered<vornfflt_sk35>;
