// Twinsweep: a swept state-variable filter, and a ladder or biquad that takes a mix of it and the input.
// The key tracking, the drive, the second oscillator and all of the first but its rate and "f.frq" are stored and
// shown, but do not act.
#include "core/audio_block.h"
#include "core/common_rows.h"
#include "dsp/buffer.h"
#include "effect/twinsweep_filters.h"

using namespace fxtwinsweep;

namespace {

// The second filter may be tuned up to 16000 Hz and the first only to 12000; `filter2.tune` lowers
// its own cutoff further when the sample rate demands it.
constexpr float kLowestCutoff = 20, kHighestCutoff1 = 12000, kHighestCutoff2 = 16000;  // Hz
constexpr float kSlowestSweep = 0.001f, kFastestSweep = 500;                           // Hz

constexpr std::array kMorphNames{"LP-BP-HP", "LP-NO-HP"};
// The position of a name is the filter type that `VornSwitchedFilter` gets: ladders come first,
// and the biquads follow in the order of `kShapes` in twinsweep_filters.cpp.
constexpr std::array kFilt2Names{"Ladder LPF", "Ladder HPF", "BiQuad LPF", "BiQuad BPF", "BiQuad HPF", "BiQuad Notch"};
constexpr std::array kOscModeNames{"LFO", "OSC", "BEAT"};

constexpr VornParam amountRow(const char* name, double def) { return {name, 0, 1, def, 0.01, showPercent}; }
constexpr VornParam bipolarRow(const char* name) { return {name, -1, 1, 0, 0.01, showPercent}; }
constexpr VornParam polarityRow(const char* name) { return {name, 0, 1, 0, 0.01, showSwitch<"+", "-">}; }
constexpr VornParam switchRow(const char* name) { return {name, 0, 1, 0, 0.5, showSwitch<>}; }

// clang-format off
template <VornLiteral Osc>
constexpr auto kOscRows = join(rows({
             {joinedName<Osc, " mode">,  0,   2.9,   0,   0.01, showName<kOscModeNames>},
    shapeRow(joinedName<Osc, " shape">).time(),
             {joinedName<Osc, " rate">,  0,   1,     0.5, 0.01},
             {joinedName<Osc, " tune">,  -12, 12,    0,   0.01},
             {joinedName<Osc, " oct">,   0,   5,     2.1, 0.01},
             {joinedName<Osc, " phase">, 0,   1,     0,   0.01},
    switchRow(joinedName<Osc, " keytrk">),
    bipolarRow(joinedName<Osc, " f.frq">), bipolarRow(joinedName<Osc, " f.amp">), bipolarRow(joinedName<Osc, " f.pan">),
}), VornParams<9>{});
// clang-format on

}  // namespace

// Parameter changes only set targets and coefficients. `Shred` walks the ramps once for each pass
// and leaves the results in `glide1` and `walks`, from which both sides are rendered.
struct vornfefx_twinsweep : VornPortBlock<vornfefx_twinsweep, kParamCount> {
    static constexpr VornBlockType kType{
        kVornType_Twinsweep, "twinsweep [u]",
        kMaskEffect,         kFigSource,
        0x00010000,          {KIV_ERR_OBJ_NOT_INITIALIZED, KIV_ERR_OBJ_NOT_INITIALIZED, KIV_ERR_OBJ_NOT_INITIALIZED}};
    // clang-format off
    static constexpr auto kParams = join(withLevelRows({
        kSpare, kSpare, kSpare,
        VornParam("trig note", 0, 127, 60, 0.01).readOnly().noDest(),
        kSpare, kSpare, kSpare,
        amountRow("filt1 cutoff", 0.9), amountRow("filt1 res", 0.1), amountRow("filt1 morph", 0),
        {"filt1 type", 0, 1.9, 0, 0.01, showName<kMorphNames>},
        polarityRow("filt1 polar"), amountRow("filt1 level", 0.8), bipolarRow("filt1 pan"), switchRow("filt1 keytrk"),
        kSpare, kSpare, kSpare,
        amountRow("filt2 cutoff", 0.9), amountRow("filt2 res", 0.1), amountRow("filt2 drive", 0),
        {"filt2 type", 0, 5.9, 0, 0.01, showName<kFilt2Names>},
        polarityRow("filt2 in polar"), amountRow("filt2 in level", 1),
        polarityRow("filt2 insv pol"), amountRow("filt2 insv lev", 0),
        amountRow("filt2 level", 0.2), bipolarRow("filt2 pan"), switchRow("filt2 keytrk"),
        kSpare, kSpare, kSpare,
    }), kOscRows<"osc1">, kOscRows<"osc2">);
    // clang-format on

    void Init() override {
        // The filter has to be initialised before `RateChanged`, which sets its sample rate and
        // cutoff and reads its frequency coefficient back.
        vorndsp_SvfInit(filter1);
        vorndsp_SvfSetOversampling(filter1, 1);
        RateChanged();
        FIG::Init();
    }

    void RateChanged() override {
        vorndsp_SvfSetSampleRate(filter1, sampleRate);
        // Setting up comes before the loop below, so that the second filter is tuned at the new
        // rate. As `setUp` also clears `placed_`, that tuning is taken at once instead of gliding.
        filter2.setUp(intParam(kFilt2Type), sampleRate);
        // These settings are in hertz, so what is derived from them depends on the rate.
        // `kFilt2Cutoff` passes the resonance along too, so `kFilt2Res` needs no call of its own.
        for (const int index : {kFilt1Cutoff, kFilt2Cutoff, kOsc1Rate}) ParamChanged(index);
        frequency1.jump();  // f of the old rate means nothing at the new one
    }

    void Reset() override { filter1.Clear(); }

    void ParamChanged(int index) override {
        switch (index) {
            case kFilt1Cutoff:
                // The cutoff is converted inside `filter1`, and the resulting coefficient becomes
                // the ramp's target. The render takes f from the ramp, so writing
                // `filter1.frequency` alone would change nothing audible.
                vorndsp_SvfSetCutoff(filter1, vorn_TaperPow6Range(param(index), kLowestCutoff, kHighestCutoff1));
                return frequency1.set(filter1.frequency, *this);
            case kFilt1Res: vorndsp_SvfSetResonance(filter1, param(index)); return damping1.set(filter1.damping, *this);
            case kFilt2Type:
                // `setUp` starts the filter from silence, so it runs only when the type really
                // differs. It leaves the filter untuned, hence the fall through to `tune`.
                if (intParam(index) != filter2.type()) filter2.setUp(intParam(index), sampleRate);
                [[fallthrough]];
            case kFilt2Cutoff:
            case kFilt2Res:
                return filter2.tune(vorn_TaperPow6Range(param(kFilt2Cutoff), kLowestCutoff, kHighestCutoff2),
                                    param(kFilt2Res), *this);
            case kOsc1Rate:
                // The increment is oscillator steps per sample: at 500 Hz and a rate of 48000 it
                // is 1/96 of `kVornCycleSteps`. It has no ramp, so a new rate applies from the
                // next render.
                osc.inc1 =
                    vorn_TaperPow6Range(param(index), kSlowestSweep, kFastestSweep) * kVornCycleSteps / sampleRate;
                return;
            default: return VornPortBlock::ParamChanged(index);
        }
    }

    void Shred(const VornPass& pass) override {
        if (bypassed) return;
        // The sweep is rendered before the ports are checked, so it is still rendered while no
        // input or output is assigned. A bypassed block skips it, along with the ramps.
        vornwav_Render(osc, pass.port(kSweepPort));
        if (portAssign.inputCount < 1 || portAssign.outputCount < 1) return;
        // The ramps are walked here and not in `shredSide`, so that left and right start from the
        // same values and follow the same glide.
        glide1 = {frequency1.walk(pass), damping1.walk(pass)};
        filter2.begin(pass);
        walkGains(pass);
        // Both sides use the same two scratch ports, so one side must be finished before the other
        // begins. The sweep port is only read, and serves both.
        shredSide(pass, 0, portAssign.inA, portAssign.outA);
        if (portAssign.isStereo()) shredSide(pass, 1, portAssign.inB, portAssign.outB);
    }

private:
    enum { kSweepPort = kPortScratch, kFirstPort, kSecondPort };

    float sign(int polarity) const { return isOn(polarity) ? -1 : 1; }

    // The gains, which glide: into the first filter; the input and the first filter into the second; each filter
    // into each side.
    enum Gain {
        kSvfIn,
        kInToSecond,
        kFirstToSecond,
        kFirstOut,
        // Each output takes two places, left then right: the first filter has 3 and 4, the second
        // 5 and 6, which makes seven gains. `shredSide` adds the channel number to reach the right
        // one.
        kSecondOut = kFirstOut + 2,
        kGainCount = kFirstOut + 4
    };

    // The first gains are where a copy starts; later ones glide.
    void walkGains(const VornPass& pass) {
        // The output gain is folded into both filters' own gains, so no output stage follows. The
        // first filter's level and pan act only here, not on what it feeds to the second filter.
        const auto [firstLeft, firstRight] = vorndsp_BalanceGains(outGain() * param(kFilt1Level), param(kFilt1Pan));
        const auto [secondLeft, secondRight] = vorndsp_BalanceGains(outGain() * param(kFilt2Level), param(kFilt2Pan));
        // The entries must stand in the order of `Gain`. Polarity is part of the target, so a
        // flipped switch glides through zero instead of jumping.
        const std::array<float, kGainCount> to{inGain() * sign(kFilt1Polarity),
                                               inGain() * param(kFilt2InLevel) * sign(kFilt2InPolarity),
                                               vorn_TaperPow6(param(kFilt2SvfLevel)) * sign(kFilt2SvfPolarity),
                                               firstLeft,
                                               firstRight,
                                               secondLeft,
                                               secondRight};
        for (size_t k = 0; k < kGainCount; ++k) gains[k].set(to[k], *this);
        // In the first pass the ramps jump to the targets set just above, before they are walked.
        // Jumping any earlier would miss those targets.
        if (!std::exchange(gainsPlaced, true)) std::ranges::for_each(gains, &VornRamp<>::jump);
        for (size_t k = 0; k < kGainCount; ++k) walks[k] = gains[k].walk(pass);
    }

    // a x `gainA` + b x `gainB`, gliding while either moves.
    static void mix2(std::span<const float> a, std::span<const float> b, std::span<float> out, VornGlide<> gainA,
                     VornGlide<> gainB) {
        // With both gains at rest a plain mix with constant gains does the job.
        if (!gainA.moves() && !gainB.moves())
            return vorndsp_BufMix2(a.data(), b.data(), out.data(), gainA.value, gainB.value, out.size());
        vorndsp_BufMixGlide({{{a.data(), gainA.value, gainA.step}, {b.data(), gainB.value, gainB.step}}}, out.data(),
                            out.size());
    }

    // The input goes through the first filter into `first`; input and `first` are mixed into
    // `second`, which is filtered in place; the output is the sum of both. It is written last, so
    // it may share the input's port.
    void shredSide(const VornPass& pass, int channel, int inPort, int outPort) {
        const auto in = pass.port(inPort), first = pass.port(kFirstPort), second = pass.port(kSecondPort);
        const VornSvfMix mix = vorndsp_SvfMorph(param(kFilt1Morph), isOn(kFilt1Type) ? kSvfNotch : kSvfBand);
        // The sweep moves f itself, 2 pi hertz / rate: its depth is that at 48 kHz, so that it sweeps as many hertz at
        // every rate. (Unscaled, it swept four times as far at 192 kHz.)
        const float depth = param(kOsc1ToFreq) * (kSweepReferenceRate / sampleRate);
        vorndsp_SvfMorphMod(filter1, channel, mix, in, first, pass.port(kSweepPort), depth,
                            {glide1.frequency, glide1.damping, walks[kSvfIn]});
        mix2(in, first, second.first(in.size()), walks[kInToSecond], walks[kFirstToSecond]);
        filter2.process(channel, second);
        mix2(first, second, pass.port(outPort).first(in.size()), walks[kFirstOut + size_t(channel)],
             walks[kSecondOut + size_t(channel)]);
    }

    static constexpr float kSweepReferenceRate = 48000;

    VornWaveOsc osc;
    VornSvf filter1;
    VornRamp<> frequency1, damping1;  // the first filter's, which glide
    VornSvfGlide glide1;
    VornSwitchedFilter filter2;
    std::array<VornRamp<>, kGainCount> gains;
    // Valid for the current pass only: `walkGains` refills it, and `shredSide` passes copies on,
    // so the second side starts where the first did.
    std::array<VornGlide<>, kGainCount> walks;
    bool gainsPlaced = false;
};

template struct VornRegistered<vornfefx_twinsweep>;
