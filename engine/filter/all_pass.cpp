// "all pass": up to eight nested first-order all-passes with one coefficient. The shift gives the coefficient at 48
// kHz; elsewhere a single all-pass takes the one that turns its phase by 90 degrees at the same frequency. A nest
// keeps the coefficient as it is: matched stage by stage, its phase at low frequencies turned over at 192 kHz.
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
        coef.set(Coefficient(), *this);  // a coefficient of the old rate means nothing at the new one
        coef.jump();
        memory = {};
    }

    // The shift's glide is no memory of the signal: it stays where it stands.
    void Reset() override { memory = {}; }

    void ParamChanged(int index) override {
        if (index == kOrder) {  // a choice, which jumps
            Frame::ParamChanged(index);
            coef.set(Coefficient(), *this);
            return coef.jump();
        }
        if (index != kShift) return Frame::ParamChanged(index);
        shift.target = vorn_TaperPow6Inverse(param(kShift));
        if (!isRunning()) shift.jump();  // so that new copies start at the target
        coef.set(Coefficient(), *this);
    }

    // The shift's follower moves as far as the pass is long; the coefficient glides from where it stood to there.
    void BeginPass(const VornPass& pass) {
        shift.advance(pass.count);
        coef.set(Coefficient(), *this);
        coefWalk = coef.walk(pass);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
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
    float Coefficient() const {
        constexpr float kLowest = 0.01f, kSpan = 0.92f, kHighest = 0.93f;
        return AtRate(std::clamp(kSpan * shift.value + kLowest, kLowest, kHighest));
    }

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
    std::array<std::array<float, kMaxOrder>, 2> memory{};
};

template struct VornRegistered<vornfflt_allpass>;
