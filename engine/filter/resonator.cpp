// "resonator": a pair of poles and no zeros, so its gain grows steeply towards low frequencies and full damping. At
// full damping the poles lie on the unit circle, where only the rails hold the level. They lie far out: the "Resonator"
// configuration drives this block to +30 dBFS into its saturator.
#include <numbers>
#include <utility>

#include "dsp/denormal.h"
#include "dsp/rails.h"
#include "filter/tuned_filter.h"

using namespace resonator;

struct vornfflt_resonator : VornTunedFilter<vornfflt_resonator, kParamCount> {
    static constexpr auto kType = processorType(kVornType_Resonator, "resonator", kFigSource);
    static constexpr std::array kTypeNames{"soir"};
    // clang-format off
    static constexpr auto kParams = join(withLevelRows({
        cutoffSliderRow(),
        cutoffHertzRow(8000, 1, 30000),
        VornParam("damping",   -1,   1,   0.9, 0.02, showPercent),
        VornParam("damp fine", -0.1, 0.1, 0,   0.02, showPercent),
        kKeyTrackRow,
        VornParam("type",      0,    0.9, 0,   1,    showName<kTypeNames>).refreshes(),
    }), kTuneRows);
    // clang-format on
    static constexpr VornCutoffRows kCutoffRows[]{{kCutoffS, kKeyTrack, kTuneNote}};

    void PrepareRate() { Reset(); }
    void Reset() override { y1 = y2 = {}; }

    // The angle is a quarter of the usual one: the peak lies two octaves below the cutoff that is shown.
    void SetCutoff(int, float hertz) { twiceCosine = 2 * std::cos(std::numbers::pi / 2 * (hertz / sampleRate)); }

    void ParamChanged(int index) override {
        if (index != kDamping && index != kDampFine) return Tuned::ParamChanged(index);
        radius = std::clamp(vorn_TaperPow6Inverse(param(kDamping) + param(kDampFine)), -1.0f, 1.0f);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        constexpr float kRailScale = 12;  // +36 dBFS
        const float a1 = float(twiceCosine * radius), a2 = -radius * radius, drive = inGain(), level = outGain();
        float last = y1[channel], beforeLast = y2[channel];
        for (size_t i = 0; i < in.size(); ++i) {
            const float y = vorndsp_Rail(last * a1 + ((in[i] + kDenormalGuard) * drive + beforeLast * a2), kRailScale);
            beforeLast = std::exchange(last, y);
            out[i] = y * level;
        }
        y1[channel] = last;
        y2[channel] = beforeLast;
    }

    double twiceCosine = 0;
    float radius = 0;
    std::array<float, 2> y1{}, y2{};
};

template struct VornRegistered<vornfflt_resonator>;
