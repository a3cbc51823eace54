// "all pass": up to eight nested first-order all-passes with one coefficient. The shift gives the coefficient at 48
// kHz; elsewhere a single all-pass takes the one that turns its phase by 90 degrees at the same frequency. A nest is
// a lattice, and a coefficient matched stage by stage turned its phase over at low frequencies at 192 kHz. At another
// rate it takes a coefficient for each stage instead: 48 kHz's nest is the bilinear image of an analogue all-pass,
// and this rate's nest is that analogue all-pass's image at this rate. Only the top of 48 kHz's band, which the
// transform squeezes towards its Nyquist frequency, is not the same.
#include <cmath>

#include "core/ramp.h"
#include "dsp/one_pole.h"
#include "filter/processor.h"
#include "params/filters.h"

using namespace allpass;

struct vornfflt_allpass : VornAudioBlock<vornfflt_allpass, kParamCount> {
    static constexpr int kMaxOrder = 8;
    // A shift glides with a time constant of a quarter of a second, counted in samples.
    static constexpr float kGlideHz = 164.0f / 256;
    static constexpr auto kType =
        processorType(kVornType_AllPass, "all pass", 0, kFirstChunkVersion, KIV_ERR_OBJ_NOT_INITIALIZED);
    static constexpr auto kParams = withLevelRows({
        {"filt shift", 0, 1, 0, 0.02, showPercent},
        {"order", 1, kMaxOrder + 0.9, 1, 1, showInt<>},
    });

    void Init() override {
        shift = {};
        shift.setCutoff(kGlideHz, sampleRate);
        Frame::Init();
    }

    void RateChanged() override {
        shift.setCutoff(kGlideHz, sampleRate);
        shift.jump();
        SetCoefficients();  // a coefficient of the old rate means nothing at the new one
        JumpCoefficients();
        memory = {};
    }

    // The shift's glide is no memory of the signal: it stays where it stands.
    void Reset() override { memory = {}; }

    void ParamChanged(int index) override {
        if (index == kOrder) {  // a choice, which jumps
            Frame::ParamChanged(index);
            SetCoefficients();
            return JumpCoefficients();
        }
        if (index != kShift) return Frame::ParamChanged(index);
        shift.target = vorn_TaperPow6Inverse(param(kShift));
        if (!isRunning()) shift.jump();  // so that new copies start at the target
        SetCoefficients();
    }

    // The shift's follower moves as far as the pass is long; the coefficient glides from where it stood to there.
    void BeginPass(const VornPass& pass) {
        shift.advance(pass.count);
        SetCoefficients();
        coefWalk = coef.walk(pass);
        if (Warped())
            for (int k = 0; k < Order(); ++k) stageWalks[k] = stages[k].walk(pass);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            if (Warped()) return ShredWarped(in, out, drive, level, memory[channel]);
            Walk a = coefWalk;
            const int order = intParam(kOrder);
            auto s = memory[channel];
            for (size_t i = 0; i < in.size(); ++i) {
                const float coefficient = a.next();
                float w = (in[i] * drive.next() + kDenormalGuard) + coefficient * s[0];
                out[i] = (s[0] - coefficient * w) * level.next();
                for (int k = 1; k < order; ++k) {
                    w += coefficient * s[k];
                    s[k - 1] = s[k] - coefficient * w;
                }
                s[order - 1] = w;
            }
            memory[channel] = s;
        });
    }

private:
    // As ShredChannel, each stage with its own coefficient.
    [[gnu::noinline]] void ShredWarped(std::span<const float> in, std::span<float> out, Walk drive, Walk level,
                                       std::array<float, kMaxOrder>& s) const {
        const int order = Order();
        auto c = stageWalks;
        for (size_t i = 0; i < in.size(); ++i) {
            const float first = c[0].next();
            float w = (in[i] * drive.next() + kDenormalGuard) + first * s[0];
            out[i] = (s[0] - first * w) * level.next();
            for (int k = 1; k < order; ++k) {
                const float coefficient = c[k].next();
                w += coefficient * s[k];
                s[k - 1] = s[k] - coefficient * w;
            }
            s[order - 1] = w;
        }
    }

    int Order() const { return std::clamp(intParam(kOrder), 1, kMaxOrder); }
    bool Warped() const { return sampleRate != kPoleReferenceRate && intParam(kOrder) > 1; }

    void SetCoefficients() {
        coef.set(Coefficient(), *this);
        if (!Warped()) return;
        const auto warped = WarpedStages(std::clamp(kSpan * shift.value + kLowest, kLowest, kHighest));
        for (int k = 0; k < Order(); ++k) stages[k].set(warped[k], *this);
    }

    void JumpCoefficients() {
        coef.jump();
        for (VornRamp<>& stage : stages) stage.jump();
    }

    // The nest at 48 kHz, outermost stage first, is A_m = (1/z A_m-1 - a) / (1 - a/z A_m-1) with A_0 = 1: its
    // denominator D_m(v) = D_m-1(v) - a v^m D_m-1(1/v), v = 1/z. The bilinear transform s = 2 rate (1 - v) / (1 + v)
    // at 48 kHz and at this rate gives 48 kHz's v as (u + b) / (1 + b u) of this rate's u, with b = (1 - t) / (1 + t)
    // and t = rate / 48000. Put into D, that is this rate's denominator (its numerator is u^m D(1/u) still), and the
    // step down of a lattice gives its stages: k_m is the last coefficient of D_m, and
    // D_m-1(v) = (D_m(v) - k_m v^m D_m(1/v)) / (1 - k_m^2). A stage's coefficient is -k.
    std::array<float, kMaxOrder> WarpedStages(float a) const {
        const int order = Order();
        std::array<double, kMaxOrder + 1> d{1}, step{};
        for (int m = 1; m <= order; ++m) {
            step = d;
            for (int i = 1; i <= m; ++i) d[i] = step[i] - a * step[m - i];
        }
        const double t = double(sampleRate) / kPoleReferenceRate, b = (1 - t) / (1 + t);
        // Sum of d_i (u + b)^i (1 + b u)^(order - i), by powers of u.
        std::array<double, kMaxOrder + 1> warped{};
        for (int i = 0; i <= order; ++i) {
            std::array<double, kMaxOrder + 1> term{d[i]};
            for (int j = 0; j < order; ++j) {  // times (u + b) i times, then (1 + b u)
                const bool rises = j < i;
                for (int n = j + 1; n > 0; --n) term[n] = rises ? term[n - 1] + b * term[n] : b * term[n - 1] + term[n];
                term[0] *= rises ? b : 1;
            }
            for (int n = 0; n <= order; ++n) warped[n] += term[n];
        }
        for (int n = order; n >= 0; --n) warped[n] /= warped[0];
        std::array<float, kMaxOrder> stagesOut{};
        for (int m = order; m >= 1; --m) {
            const double k = std::clamp(warped[m], -0.999, 0.999);
            stagesOut[order - m] = float(-k);
            step = warped;
            for (int i = 1; i < m; ++i) warped[i] = (step[i] - k * step[m - i]) / (1 - k * k);
            warped[m] = 0;
        }
        return stagesOut;
    }

    static constexpr float kLowest = 0.01f, kSpan = 0.92f, kHighest = 0.93f;

    float Coefficient() const { return AtRate(std::clamp(kSpan * shift.value + kLowest, kLowest, kHighest)); }

    // (z^-1 - a) / (1 - a z^-1) is the bilinear image of (1 - s / K) / (1 + s / K) with a = (1 - K) / (1 + K): its
    // phase turns by 90 degrees at atan(K) rate / pi. The coefficient that keeps that frequency at this rate.
    float AtRate(float a) const {
        if (sampleRate == kPoleReferenceRate || intParam(kOrder) != 1) return a;
        const double k = std::tan(std::atan((1.0 - a) / (1.0 + a)) * kPoleReferenceRate / sampleRate);
        return float((1 - k) / (1 + k));
    }

    VornFollower<> shift;
    VornRamp<> coef;
    VornRamp<>::Walk coefWalk{};
    std::array<VornRamp<>, kMaxOrder> stages;  // each stage's coefficient, while Warped()
    std::array<VornRamp<>::Walk, kMaxOrder> stageWalks{};
    std::array<std::array<float, kMaxOrder>, 2> memory{};
};

template struct VornRegistered<vornfflt_allpass>;
