// The filters without resonance: "1 pole", "1 pole va", "2 pole" and "1 pole dual".
#include "dsp/one_pole.h"

#include "core/ramp.h"
#include "dsp/glide.h"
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
// A section's high pass, x - y = p (1 - 1/z) / (1 - p/z), gains x / (e^x - 1) times what the analogue one gains, with
// x = 2 pi cutoff / rate, below its cutoff and within 0.1 dB of that across the band to a cutoff of 10 kHz; that share
// nears 1 as the rate rises. Scaled by 48 kHz's share over this rate's, it passes as much at every rate as at 48 kHz.
template <class Block, size_t ParamCount_, size_t Sections, size_t Groups = 1>
struct VornOnePoleChain : VornTunedFilter<Block, ParamCount_, Groups> {
    void PrepareRate() {
        for (VornOnePole& section : sections) vorndsp_OnePoleSetSampleRate(section, this->sampleRate);
    }

    void Reset() override {
        for (VornOnePole& section : sections) section.Clear();
    }

    void SetCutoff(int group, float hertz) {
        for (size_t s = 0; s < Sections; ++s) {
            if (Groups > 1 && int(s) != group) continue;
            poles[s].set(-vorndsp_OnePoleCoef(sections[s], hertz), *this);
            highGains[s].set(HighPassGain(sections[s].cutoff), *this);
        }
    }

    void Arrive() {
        for (VornRamp<>& pole : poles) pole.jump();
        for (VornRamp<>& gain : highGains) gain.jump();
    }

    // The pole glides, and 1 - pole with it: every point on the way is a one-pole of unity gain at DC.
    void BeginPass(const VornPass& pass) {
        for (size_t s = 0; s < Sections; ++s) {
            glides[s] = poles[s].walk(pass);
            highGlides[s] = highGains[s].walk(pass);
        }
    }

    // The input gain enters before the last section.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        for (size_t s = 0; s < Sections; ++s, in = out) {
            const bool last = s + 1 == Sections, highPass = static_cast<Block&>(*this).IsHighPass(int(s));
            VornGlide<> drive = last ? this->InLevel() : 1;
            VornGlide<> level = last ? this->OutLevel() : 1;
            VornGlide<> pole = glides[s], highGain = highGlides[s];
            float y = sections[s].y[channel];
            for (size_t i = 0; i < in.size(); ++i) {
                const float x = (in[i] + kDenormalGuard) * drive.next(), p = pole.next();
                y = (1 - p) * x + p * y;
                out[i] = (highPass ? (x - y) * highGain.next() : y) * level.next();
            }
            sections[s].y[channel] = y;
        }
    }

    std::array<VornOnePole, Sections> sections;
    std::array<VornRamp<>, Sections> poles, highGains;
    std::array<VornGlide<>, Sections> glides, highGlides;

private:
    float HighPassGain(float cutoff) const {
        if (this->sampleRate == kPoleReferenceRate) return 1;
        const auto share = [cutoff](double rate) {
            const double x = 2 * std::numbers::pi * cutoff / rate;
            return x / std::expm1(x);
        };
        return float(share(kPoleReferenceRate) / share(this->sampleRate));
    }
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

    static float MaxCutoff(float rate) { return rate * kHighestZdfCutoffShare; }
    void SetCutoff(int, float hertz) { coef.set(vorndsp_ZdfOnePoleCoef(section, hertz), *this); }
    void Reset() override { memory = {}; }
    void Arrive() { coef.jump(); }
    void BeginPass(const VornPass& pass) { glide = coef.walk(pass); }

    void PrepareRate() {
        section.sampleRate = sampleRate;
        Reset();
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        const bool highPass = intParam(kMode) == kHighPass;
        VornGlide<> drive = InLevel(), level = OutLevel();
        VornGlide<double> g = glide;
        double z = memory[channel];
        for (size_t i = 0; i < in.size(); ++i) {
            const double x = (in[i] + kDenormalGuard) * drive.next();
            const double low = vorndsp_ZdfStep(g.next(), z, x);
            out[i] = float(highPass ? x - low : low) * level.next();
        }
        memory[channel] = z;
    }

    VornZdfOnePole section;
    VornRamp<double> coef;  // G / (G + 1), which runs from 0 to 1 and is stable everywhere between
    VornGlide<double> glide;
    std::array<double, 2> memory{};
};

template struct VornRegistered<vornfflt_onepole>;
template struct VornRegistered<vornfflt_twopole>;
template struct VornRegistered<vornfflt_onepoledual>;
template struct VornRegistered<vornfflt_onepoleva>;
