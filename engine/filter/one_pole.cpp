// The filters without resonance: "1 pole", "1 pole va", "2 pole" and "1 pole dual".
#include "dsp/one_pole.h"

#include "filter/tuned_filter.h"

using namespace onepole;

namespace {

constexpr std::array kModeNames{"low pass", "hi pass", "band pass"};

VornText showLowOrHigh(float mode) { return kModeNames[mode >= float(kHighPass)]; }

constexpr VornParam kModeRow{"mode", 0, 1.9, 0, 0.5, showLowOrHigh};

constexpr auto singleGroupRows(VornParam mode) {
    return join(withLevelRows({cutoffSliderRow(), cutoffHertzRow(), kKeyTrackRow, mode}), kTuneRows);
}

constexpr VornCutoffRows kSingleGroup{kCutoffS, kKeyTrack, kTuneNote};

}  // namespace

// One or two exponential sections in series. The block says through IsHighPass(section) which output each gives.
template <class Block, size_t ParamCount_, size_t Sections, size_t Groups = 1>
struct VornOnePoleChain : VornTunedFilter<Block, ParamCount_, Groups> {
    void PrepareRate() {
        for (VornOnePole& section : sections) vorndsp_OnePoleSetSampleRate(section, this->sampleRate);
    }

    void Reset() override {
        for (VornOnePole& section : sections) section.Clear();
    }

    void SetCutoff(int group, float hertz) {
        for (size_t s = 0; s < Sections; ++s)
            if (Groups == 1 || int(s) == group) vorndsp_OnePoleCoef(sections[s], hertz);
    }

    // The input gain enters before the last section.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        for (size_t s = 0; s < Sections; ++s, in = out) {
            const bool last = s + 1 == Sections, highPass = static_cast<Block&>(*this).IsHighPass(int(s));
            const float drive = last ? this->inGain() : 1, level = last ? this->outGain() : 1;
            const float coef = sections[s].coef, pole = -sections[s].negPole;
            float y = sections[s].y[channel];
            for (size_t i = 0; i < in.size(); ++i) {
                const float x = (in[i] + kDenormalGuard) * drive;
                y = coef * x + pole * y;
                out[i] = (highPass ? x - y : y) * level;
            }
            sections[s].y[channel] = y;
        }
    }

    std::array<VornOnePole, Sections> sections;
};

struct vornfflt_onepole : VornOnePoleChain<vornfflt_onepole, kParamCount, 1> {
    static constexpr auto kType = processorType(kVornType_OnePole, "1 pole", kFigSource, 0x01000001);
    static constexpr auto kParams = singleGroupRows(kModeRow);
    static constexpr VornCutoffRows kCutoffRows[]{kSingleGroup};

    bool IsHighPass(int) const { return intParam(kMode) == kHighPass; }
};

struct vornfflt_twopole : VornOnePoleChain<vornfflt_twopole, kParamCount, 2> {
    static constexpr auto kType = processorType(kVornType_TwoPole, "2 pole", kFigSource, 0x01000001);
    static constexpr auto kParams = singleGroupRows({"mode", 0, 2.9, 0, 0.5, showName<kModeNames>});
    static constexpr VornCutoffRows kCutoffRows[]{kSingleGroup};
    static constexpr bool kRefitsToRate = true;

    bool IsHighPass(int section) const {
        return intParam(kMode) == kHighPass || (intParam(kMode) == kBandPass && section == 1);
    }
};

struct vornfflt_onepoledual : VornOnePoleChain<vornfflt_onepoledual, onepoledual::kParamCount, 2, 2> {
    using enum onepoledual::Param;

    static constexpr auto kType = processorType(kVornType_OnePoleDual, "1 pole dual", kFigSource, 0x01000001);
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        renamed(cutoffSliderRow(), "1 cutoff(s)"), renamed(cutoffHertzRow(), "1 cutoff(f)"), renamed(kModeRow, "1 mode"),
        renamed(cutoffSliderRow(), "2 cutoff(s)"), renamed(cutoffHertzRow(200), "2 cutoff(f)"),
        VornParam("2 mode", 0, 1.9, 1.9, 0.5, showLowOrHigh), kSpare, kSpare,
        renamed(kKeyTrackRow, "1 keytrack"),    renamed(kKeyTrackRow, "2 keytrack"),
        renamed(kTuneRows[0], "1 tune note"),   renamed(kTuneRows[0], "2 tune note"),
        renamed(kTuneRows[1], "1 tune octave"), renamed(kTuneRows[1], "2 tune octave"),
        renamed(kTuneRows[2], "1 tune semi"),   renamed(kTuneRows[2], "2 tune semi"),
        renamed(kTuneRows[3], "1 tune cents"),  renamed(kTuneRows[3], "2 tune cents"),
    });
    // clang-format on
    static constexpr VornCutoffRows kCutoffRows[]{{kCutoffS1, kKeyTrack1, kTuneNote1, 2},
                                                  {kCutoffS2, kKeyTrack2, kTuneNote2, 2}};

    bool IsHighPass(int section) const { return intParam(section == 0 ? kMode1 : kMode2) == kHighPass; }
};

// A zero-delay-feedback section: unlike the exponential one, it is 3 dB down at its cutoff however high that is.
struct vornfflt_onepoleva : VornTunedFilter<vornfflt_onepoleva, kParamCount> {
    static constexpr auto kType = processorType(kVornType_OnePoleVa, "1 pole va", kFigSource);
    static constexpr auto kParams = singleGroupRows(kModeRow);
    static constexpr VornCutoffRows kCutoffRows[]{kSingleGroup};

    float MaxCutoff() const { return sampleRate * kHighestZdfCutoffShare; }
    void SetCutoff(int, float hertz) { vorndsp_ZdfOnePoleCoef(section, hertz); }
    void Reset() override { memory = {}; }

    void PrepareRate() {
        section.sampleRate = sampleRate;
        Reset();
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        const bool highPass = intParam(kMode) == kHighPass;
        const float drive = inGain(), level = outGain();
        double z = memory[channel];
        for (size_t i = 0; i < in.size(); ++i) {
            const double x = (in[i] + kDenormalGuard) * drive;
            const double low = vorndsp_ZdfStep(section.coef, z, x);
            out[i] = float(highPass ? x - low : low) * level;
        }
        memory[channel] = z;
    }

    VornZdfOnePole section;
    std::array<double, 2> memory{};
};

template struct VornRegistered<vornfflt_onepole>;
template struct VornRegistered<vornfflt_twopole>;
template struct VornRegistered<vornfflt_onepoledual>;
template struct VornRegistered<vornfflt_onepoleva>;
