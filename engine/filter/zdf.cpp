// "diode ladder" and "sk35 filter": the two resonant zero-delay-feedback filters.
#include "core/ramp.h"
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

// The block has
//     float Resonance() const;               // the feedback that its rows ask for
//     void Derive(float hertz, float resonance);  // sets the kernel for them
// Cutoff and resonance glide in steps of kGlideStep samples. A derivation takes a tangent and probes the loop, which
// would cost many times the render itself if done for every step. Where the rows move slowly it is done only every
// few steps, and the steps between take the loop's matrix in a straight line from one probe to the next: that strays
// from the matrix that the rows would give by the square of their change from probe to probe, so the probes lie as
// far apart as keep that change within kStraight of the rows (some 115 dB below the signal, at a feedback near
// oscillation), and a fast sweep probes every step. Any cutoff and feedback between two that are stable is stable
// too, so the probes move the rows themselves in a straight line; the rails bound the loop whatever comes between.
template <class Block, class Kernel>
struct VornZdfFilter : VornTunedFilter<Block, diodeladder::kParamCount> {
    static constexpr size_t kGlideStep = 16;
    static constexpr float kStraight = 0.002f;

    using Tuned = typename VornZdfFilter::VornTunedFilter;
    static constexpr VornCutoffRows kCutoffRows[]{
        {diodeladder::kCutoffS, diodeladder::kKeyTrack, diodeladder::kTuneNote}};

    static float MaxCutoff(float rate) { return rate * kHighestZdfCutoffShare; }
    void PrepareRate() { kernel.Clear(); }
    void Reset() override { kernel.Clear(); }
    void Arrive() { cutoff.jump(); }

    void SetCutoff(int, float hertz) {
        cutoff.set(hertz, *this);
        block().Derive(hertz, resonance.goal());
    }

    void ParamChanged(int index) override {
        Tuned::ParamChanged(index);
        resonance.set(block().Resonance(), *this);
        block().Derive(cutoff.goal(), resonance.goal());
    }

    void BeginPass(const VornPass& pass) { walks = {cutoff.walk(pass), resonance.walk(pass)}; }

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
        const auto [hertz, feedback] = walks;
        this->WithLevels(in, out, [&](std::span<const float> from, std::span<float> to, float drive, float level) {
            if (hertz.step == 0 && feedback.step == 0)
                return kernel.Render(channel, from.data(), to.data(), drive, level, from.size());
            const auto probeAt = [&](size_t time) {
                const auto at = [&](Walk walk) { return walk.value + walk.step * float(time); };
                block().Derive(at(hertz), at(feedback));
                return kernel.Probed(drive, level);
            };
            const size_t span = probeSpan(from.size());
            VornZdfProbe<4> before = probeAt(0);
            for (size_t probe = 0; probe < from.size(); probe += span) {
                const size_t end = std::min(probe + span, from.size());
                const VornZdfProbe<4> after = probeAt(end);
                kernel.Render(channel, after, &from[probe], &to[probe], end - probe, {&before, kGlideStep});
                before = after;
            }
            block().Derive(cutoff.goal(), resonance.goal());
        });
    }

    Kernel kernel;

private:
    using Walk = VornRamp<>::Walk;

    Block& block() { return static_cast<Block&>(*this); }

    // The samples from one probe to the next, a whole number of steps, for a render of `count`.
    size_t probeSpan(size_t count) const {
        const auto [hertz, feedback] = walks;
        const float lowest = std::min(hertz.value, hertz.value + hertz.step * float(count));
        const float pace = std::max(std::abs(hertz.step) / std::max(lowest, 1.f),
                                    std::abs(feedback.step) / std::max(std::abs(feedback.value), 0.1f));
        size_t span = kGlideStep;
        while (span < count && pace * float(2 * span) <= kStraight) span *= 2;
        return span;
    }

    VornRamp<> cutoff, resonance;
    std::array<Walk, 2> walks{};
};

struct vornfflt_diodeladder : VornZdfFilter<vornfflt_diodeladder, VornDiodeLadder> {
    static constexpr auto kType = processorType(kVornType_DiodeLadder, "diode ladder", 0, 0x01000001);
    static constexpr auto kParams =
        zdfRows(0.75, {"resonance", 0, 1, 0.3, 0.02, showPercent}, {"gain comp", 0, 2, 1, 0.02, showPercent});

    float Resonance() const { return param(diodeladder::kResonance); }

    void Derive(float hertz, float resonance) {
        kernel.SetCutoff(hertz, sampleRate);
        kernel.SetResonance(resonance, param(diodeladder::kGainComp));
    }
};

struct vornfflt_sk35 : VornZdfFilter<vornfflt_sk35, VornSallenKey> {
    static constexpr auto kType = processorType(kVornType_Sk35, "sk35 filter", 0);
    static constexpr auto kParams = zdfRows(0.7, {"mode", 0, 1, 0, 1, showSwitch<"lo pass", "hi pass">},
                                            {"resonance", 0.1, 2, 0.6, 0.02, showPercent});

    float Resonance() const { return param(sk35::kResonance); }

    void Derive(float hertz, float resonance) {
        kernel.SetCutoff(hertz, sampleRate);
        kernel.SetResonance(resonance);
        kernel.SetHighPass(isOn(sk35::kMode));
    }
};

template struct VornRegistered<vornfflt_diodeladder>;
template struct VornRegistered<vornfflt_sk35>;
