// Sarel mixer: the first two oscillators to an output each and together to a third; the third oscillator as it is.
#include "core/ramp.h"
#include "dsp/one_pole.h"
#include "mixer/mixer.h"

using namespace sarelmixer;

namespace {

// Scales and sums two oscillators into three outputs and copies a third oscillator to the fourth.
// Any row change recomputes four send gains, each a tapered send times the tapered level and boost
// of its output. A render first walks all four gains, then mixes each connected output and passes
// the result through its DC blocker and clipper. The fourth output has no send, so its level,
// boost, DC blocker and clip rows do not touch the copy.
constexpr VornParam outLevelRow(const char* name) { return VornParam(name, -1, 1, 1, 0.02, showPercent).noDest(); }
constexpr VornParam outBoostRow(const char* name) { return {name, 0, 2, 1, 0.02, showPercent}; }
constexpr VornParam sendRow(const char* name, double def) { return bipolarRow(name, def).noDest(); }

}  // namespace

struct vornfmix_sarel final : VornBlock<vornfmix_sarel, kParamCount, VornMixer> {
    static constexpr uint32_t kVersionWithOut3 = 0x01000200;

    static constexpr VornBlockType kType{kVornType_SarelMixer, "sarel mixer",    kMaskKitMixer,
                                         kFigNoBypass,         kVersionWithOut3, kKitMixerErrors};
    // clang-format off
    static constexpr auto kParams = join(
        rows({outLevelRow("bus1 OutLevel"),  outLevelRow("bus2 OutLevel"),
              outLevelRow("bus3 OutLevel"),  outLevelRow("bus4 OutLevel"),
              outBoostRow("bus1 OutBoost"),  outBoostRow("bus2 OutBoost"),
              outBoostRow("bus3 OutBoost"),  outBoostRow("bus4 OutBoost"),
              clipModeRow("bus1 OutClip"),   clipModeRow("bus2 OutClip"),
              clipModeRow("bus3 OutClip"),   clipModeRow("bus4 OutClip"),
              dcBlockerRow("bus1 OutDCblk"), dcBlockerRow("bus2 OutDCblk"),
              dcBlockerRow("bus3 OutDCblk"), dcBlockerRow("bus4 OutDCblk", 0)}), kMixerSpares<4>,
        rows({sendRow("osc1 -> out1", 1)}),                                      kMixerSpares<1>,
        rows({sendRow("osc1 -> out3", 0.85)}),                                   kMixerSpares<2>,
        rows({sendRow("osc2 -> out2", 1), sendRow("osc2 -> out3", 0.85)}),       kMixerSpares<10>);
    // clang-format on

    void Init() override {
        // The blockers get their sample rate here as well, not only when the rate changes later.
        RateChanged();
        FIG::Init();
    }

    void RateChanged() override {
        for (VornDcBlocker& blocker : dcBlockers) vorndsp_DcBlockerSetSampleRate(blocker, sampleRate);
    }

    // The sends to out3 are handed to DefaultIfOlder only after a load that succeeded, and only if
    // the chunk's first word reaches kFirstVersion.
    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadUnlessTooOld(chunk);
        if (result >= 0 && chunk.peekWord() >= kFirstVersion)
            for (const int index : {kOsc1ToOut3, kOsc2ToOut3}) DefaultIfOlder(chunk, kVersionWithOut3, index);
        return result;
    }

    void ParamChanged(int) override {
        // The index is ignored because one output row can feed several gains: the level of out3 is
        // a factor in both of its sends.
        for (const Send& send : kSends)
            gains[send.ramp].set(vorn_TaperPow8(param(send.row)) * outputGain(send.output), *this);
    }

    void Shred(const VornPass& pass) override {
        std::array<VornRamp<>::Walk, std::size(kSends)> walks;
        bool glides = false;
        for (size_t k = 0; k < walks.size(); ++k) {
            // All gains are walked before any port is looked at, so the gain of an unconnected
            // output takes its walk too.
            walks[k] = gains[k].walk(pass);
            // One moving gain sends all three outputs down the gliding path; a gain that stands
            // has a step of 0 there.
            glides = glides || walks[k].step != 0;
        }
        const auto osc = [&](int number) { return pass.port(kPortSarelOsc + number).data(); };
        const auto input = [&](size_t k) { return VornGlideInput{osc(kSends[k].osc), walks[k].value, walks[k].step}; };
        shredOutput(pass, kOut1, glides, {{input(0)}});
        shredOutput(pass, kOut2, glides, {{input(1)}});
        shredOutput(pass, kOut3, glides, {{input(2), input(3)}});
        if (float* const out = outputPort(pass, kOut4)) vorndsp_BufCopy(osc(2), out, size_t(pass.count));
    }

private:
    // An oscillator's send to an output, whose gain glides.
    struct Send {
        int osc, row, output;
        size_t ramp;
    };
    // `ramp` has to equal the entry's own position: ParamChanged sets gains by `ramp`, while Shred
    // pairs gain k with entry k.
    static constexpr Send kSends[]{
        {0, kOsc1ToOut1, kOut1, 0}, {1, kOsc2ToOut2, kOut2, 1}, {0, kOsc1ToOut3, kOut3, 2}, {1, kOsc2ToOut3, kOut3, 3}};

    static float* outputPort(const VornPass& pass, int output) { return pass.ports[size_t(kPortOutput + output)]; }

    // Level and boost are multiplied before the taper, so level 0.5 with boost 2 gives the same
    // gain as 1 with 1.
    float outputGain(int output) const { return vorn_TaperPow8(param(kOutLevel + output) * param(kOutBoost + output)); }

    // Unlike the kit mixer it clips last, so the clip level holds.
    void shredOutput(const VornPass& pass, int output, bool glides, std::span<const VornGlideInput> inputs) {
        float* const out = outputPort(pass, output);
        // An output without a port is skipped whole, and its DC blocker is not run.
        if (!out) return;
        const auto count = size_t(pass.count);
        if (glides) {
            vorndsp_BufMixGlide(inputs, out, count);
        } else {
            // Room for two inputs, which is what out3 needs; an output with a third send would
            // need a larger array.
            std::array<VornMixInput, 2> steady;
            std::ranges::transform(inputs, steady.begin(), [](const VornGlideInput& in) {
                return VornMixInput{in.samples, in.gain};
            });
            // Cut to the inputs given: for out1 and out2 the second entry is never filled.
            vorndsp_BufMix({steady.data(), inputs.size()}, out, count);
        }
        // Taking out an offset moves the peaks, so the blocker has to run before the clipper.
        if (isOn(kOutDcBlocker + output)) vorndsp_DcBlock(dcBlockers[size_t(output)], out, count);
        vorndsp_ClipByMode(intParam(kOutClip + output), out, count);
    }

    std::array<VornRamp<>, std::size(kSends)> gains;
    // One for each output before out4, which is copied without passing through shredOutput.
    std::array<VornDcBlocker, kOut4> dcBlockers;
};

template struct VornRegistered<vornfmix_sarel>;
