#include "dsp/svf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "dsp/denormal.h"
#include "dsp/taper.h"

namespace {

constexpr float kMaxDamping = 1.9f;

void updateRange(VornSvf& svf) {
    svf.maxCutoff = vorndsp_SvfMaxCutoff(svf.sampleRate, svf.oversampling);
    vorndsp_SvfSetCutoff(svf, svf.cutoff);
}

}  // namespace

float vorndsp_SvfMaxCutoff(float sampleRate, int extraSteps) {
    // At rate / 7.47 and the greatest damping, f^2 + 2 f q is just short of 4, where the loop turns unstable.
    return std::min(sampleRate / 2.1f, float(extraSteps + 1) * sampleRate / 7.47f);
}

void vorndsp_SvfInit(VornSvf& svf) {
    svf = {};
    updateRange(svf);
    vorndsp_SvfSetResonance(svf, 0);
}

void vorndsp_SvfSetSampleRate(VornSvf& svf, float sampleRate) {
    svf.sampleRate = sampleRate;
    svf.Clear();
    updateRange(svf);
}

void vorndsp_SvfSetOversampling(VornSvf& svf, int extraSteps) {
    if (extraSteps < 0 || extraSteps > VornSvf::kMaxOversampling) return;
    svf.oversampling = extraSteps;
    updateRange(svf);
}

void vorndsp_SvfSetCutoff(VornSvf& svf, float cutoff) {
    svf.cutoff = std::min(std::max(cutoff, 1.0f), svf.maxCutoff);
    const double angle = std::numbers::pi * (svf.cutoff / (float(svf.oversampling + 1) * svf.sampleRate));
    svf.frequency = float(2 * (svf.ideal ? std::sin(angle) : angle));
}

void vorndsp_SvfSetResonance(VornSvf& svf, float resonance) {
    svf.damping = std::min(kMaxDamping, 1 / (1000 * vorn_TaperPow<12>(std::clamp(resonance, 0.0f, 1.0f)) + 0.5f));
}

void vorndsp_SvfRender(VornSvf& svf, int channel, VornSvfMix mix, const float* in, float* out,
                       const VornSvfGlide& glide, size_t n) {
    vorndsp_SvfChain(svf, {&svf.channels[channel], 1}, mix, in, out, glide, n);
}

void vorndsp_SvfChain(const VornSvf& svf, std::span<VornSvfStage> stages, VornSvfMix mix, const float* in, float* out,
                      const VornSvfGlide& glide, size_t n) {
    const auto run = [=, extraSteps = svf.oversampling](auto& sections) {
        constexpr bool kChained = std::is_same_v<decltype(sections), std::span<VornSvfStage>&>;
        auto [f, q, inGain, outGain] = glide;
        for (size_t i = 0; i < n; ++i) {
            float x = (in[i] + kDenormalGuard) * inGain.next();
            const float fNow = f.next(), qNow = q.next();
            for (VornSvfStage& section : sections) {
                x = section.Process<!kChained>(x, fNow, qNow, extraSteps, mix);
                if (kChained) x = vorndsp_Rail(x);
            }
            out[i] = x * outGain.next();
        }
    };
    if (stages.size() != 1) return run(stages);
    std::array single{stages[0]};  // the common case keeps its memories in registers
    run(single);
    stages[0] = single[0];
}

void vorndsp_SvfRenderTogether(std::span<const VornSvfJob, kVornSvfLanes> jobs, int extraSteps, size_t n) {
    using Lanes = float __attribute__((vector_size(kVornSvfLanes * sizeof(float))));
    using Mask = int32_t __attribute__((vector_size(kVornSvfLanes * sizeof(int32_t))));
    const auto lanes = [&](auto take) { return Lanes{take(jobs[0]), take(jobs[1]), take(jobs[2]), take(jobs[3])}; };
    Lanes low = lanes([](const VornSvfJob& job) { return job.stage->low; });
    Lanes band = lanes([](const VornSvfJob& job) { return job.stage->band; });
    Lanes f = lanes([](const VornSvfJob& job) { return job.glide.frequency.value; });
    Lanes q = lanes([](const VornSvfJob& job) { return job.glide.damping.value; });
    Lanes inGain = lanes([](const VornSvfJob& job) { return job.glide.inGain.value; });
    Lanes outGain = lanes([](const VornSvfJob& job) { return job.glide.outGain.value; });
    const Lanes fStep = lanes([](const VornSvfJob& job) { return job.glide.frequency.step; });
    const Lanes qStep = lanes([](const VornSvfJob& job) { return job.glide.damping.step; });
    const Lanes inStep = lanes([](const VornSvfJob& job) { return job.glide.inGain.step; });
    const Lanes outStep = lanes([](const VornSvfJob& job) { return job.glide.outGain.step; });
    const Lanes mixLow = lanes([](const VornSvfJob& job) { return job.mix.low; });
    const Lanes mixHigh = lanes([](const VornSvfJob& job) { return job.mix.high; });
    const Lanes mixBand = lanes([](const VornSvfJob& job) { return job.mix.band; });
    constexpr float kRailsAt = VornSvfStage::kRailScale * kVornRailKnee;
    for (size_t i = 0; i < n; ++i) {
        Lanes x{jobs[0].in[i], jobs[1].in[i], jobs[2].in[i], jobs[3].in[i]};
        x = (x + kDenormalGuard) * (inGain += inStep);
        f += fStep;
        q += qStep;
        Lanes high;
        int steps = extraSteps;
        do {
            low += f * band;
            high = (x - q * band) - low;
            band += f * high;
        } while (steps-- > 0);
        // Past either rail in some lane: each such lane as a section on its own rails it.
        const Mask beyond = (low > kRailsAt) | (low < -kRailsAt) | (band > kRailsAt) | (band < -kRailsAt);
        if ((beyond[0] | beyond[1] | beyond[2] | beyond[3]) != 0) [[unlikely]] {
            for (size_t k = 0; k < kVornSvfLanes; ++k) {
                VornSvfStage stage{band[k], low[k]};
                stage.RailMemories();
                band[k] = stage.band, low[k] = stage.low;
            }
        }
        const Lanes y = (mixLow * low + mixHigh * high + mixBand * band) * (outGain += outStep);
        for (size_t k = 0; k < kVornSvfLanes; ++k) jobs[k].out[i] = y[k];
    }
    for (size_t k = 0; k < kVornSvfLanes; ++k) jobs[k].stage->low = low[k], jobs[k].stage->band = band[k];
}
