// Sarel mixer: the first two oscillators to an output each and together to a third; the third oscillator as it is.
#include "dsp/one_pole.h"
#include "mixer/mixer.h"

using namespace sarelmixer;

namespace {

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

    void RateChanged() override { dcBlockers = {}; }

    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadUnlessTooOld(chunk);
        if (result >= 0 && chunk.peekWord() >= kFirstVersion)
            for (const int index : {kOsc1ToOut3, kOsc2ToOut3}) DefaultIfOlder(chunk, kVersionWithOut3, index);
        return result;
    }

    void Shred(const VornPass& pass) override {
        const auto osc = [&](int number) { return pass.port(kPortSarelOsc + number).data(); };
        const auto send = [&](int number, int index, int output) {
            return VornMixInput{osc(number), vorn_TaperPow8(param(index)) * outputGain(output)};
        };
        shredOutput(pass, kOut1, {{send(0, kOsc1ToOut1, kOut1)}});
        shredOutput(pass, kOut2, {{send(1, kOsc2ToOut2, kOut2)}});
        shredOutput(pass, kOut3, {{send(0, kOsc1ToOut3, kOut3), send(1, kOsc2ToOut3, kOut3)}});
        if (float* const out = outputPort(pass, kOut4)) vorndsp_BufCopy(osc(2), out, size_t(pass.count));
    }

private:
    static float* outputPort(const VornPass& pass, int output) { return pass.ports[size_t(kPortOutput + output)]; }

    float outputGain(int output) const { return vorn_TaperPow8(param(kOutLevel + output) * param(kOutBoost + output)); }

    // Unlike the kit mixer it clips last, so the clip level holds.
    void shredOutput(const VornPass& pass, int output, std::span<const VornMixInput> inputs) {
        float* const out = outputPort(pass, output);
        if (!out) return;
        const auto count = size_t(pass.count);
        vorndsp_BufMix(inputs, out, count);
        if (isOn(kOutDcBlocker + output)) vorndsp_DcBlock(dcBlockers[size_t(output)], out, count);
        vorndsp_ClipByMode(intParam(kOutClip + output), out, count);
    }

    std::array<VornDcBlocker, kOut4> dcBlockers;
};

template struct VornRegistered<vornfmix_sarel>;
