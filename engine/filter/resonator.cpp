// "resonator": a pair of poles and no zeros, so its gain grows steeply towards low frequencies and full damping. At
// full damping the poles lie on the unit circle, where only the rails hold the level. They lie far out: the "Resonator"
// configuration drives this block to +30 dBFS into its saturator. The damping gives the radius at 48 kHz; elsewhere the
// poles decay as fast in a second, and the input is scaled by the DC gain of 48 kHz's poles over that of the rate's,
// which takes away the gain that a higher rate's narrower angle and radius add.
#include <numbers>
#include <utility>

#include "core/ramp.h"
#include "dsp/denormal.h"
#include "dsp/glide.h"
#include "dsp/one_pole.h"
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
    void SetCutoff(int, float hertz) {
        twiceCosine = 2 * std::cos(std::numbers::pi / 2 * (hertz / sampleRate));
        twiceCosineAtReference = 2 * std::cos(std::numbers::pi / 2 * (hertz / kReferenceRate));
        UpdatePoles();
    }

    void ParamChanged(int index) override {
        if (index != kDamping && index != kDampFine) return Tuned::ParamChanged(index);
        radius = std::clamp(vorn_TaperPow6Inverse(param(kDamping) + param(kDampFine)), -1.0f, 1.0f);
        UpdatePoles();
    }

    void Arrive() {
        for (auto& pole : poles) pole.jump();
        inputScale.jump();
    }

    void BeginPass(const VornPass& pass) { glides = {poles[0].walk(pass), poles[1].walk(pass), inputScale.walk(pass)}; }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        constexpr float kRailScale = 12;  // +36 dBFS
        auto [a1, a2, scale] = glides;
        VornGlide<> drive = InLevel(), level = OutLevel();
        float last = y1[channel], beforeLast = y2[channel];
        for (size_t i = 0; i < in.size(); ++i) {
            const float x = (in[i] + kDenormalGuard) * drive.next() * scale.next();
            const float y = vorndsp_Rail(last * a1.next() + (x + beforeLast * a2.next()), kRailScale);
            beforeLast = std::exchange(last, y);
            out[i] = y * level.next();
        }
        y1[channel] = last;
        y2[channel] = beforeLast;
    }

private:
    // The feedback coefficients glide in a straight line, within the triangle of stable pairs that holds both ends.
    void UpdatePoles() {
        const float r = std::copysign(vorndsp_PoleAtRate(std::abs(radius), sampleRate), radius);
        poles[0].set(float(twiceCosine * r), *this);
        poles[1].set(-r * r, *this);
        // 1 / (1 - a1 - a2) at DC, at 48 kHz and here; the same expression, so exactly 1 at 48 kHz.
        const double here = 1 - twiceCosine * r + double(r) * r;
        const double there = 1 - twiceCosineAtReference * radius + double(radius) * radius;
        inputScale.set(here > 0 && there > 0 ? float(here / there) : 1, *this);
    }

    static constexpr float kReferenceRate = kPoleReferenceRate;

    double twiceCosine = 0, twiceCosineAtReference = 0;
    float radius = 0;                 // at 48 kHz
    std::array<VornRamp<>, 2> poles;  // a1 and a2
    VornRamp<> inputScale;
    std::array<VornGlide<>, 3> glides;
    std::array<float, 2> y1{}, y2{};
};

template struct VornRegistered<vornfflt_resonator>;
