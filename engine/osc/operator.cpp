#include "osc/operator.h"

#include <utility>

#include "dsp/wave.h"

namespace {

// sin(x pi/2) for |x| < 64, within 1e-6. It has no branch and no call, so it vectorises.
float quarterSine(float x) {
    const float wrapped = x + 1 - 4 * float(int(x * 0.25f + 16.75f) - 16);  // -2..2
    const float t = std::abs(wrapped) - 1, square = t * t;
    return t * (1.5707910f + square * (-0.6458928f + square * (0.0794343f - square * 0.0043331f)));
}

}  // namespace

void VornOperator::Settings::setWaves(int first, int second, float duty, float degrees, float quantize) {
    waves[kFirst] = {.form = first, .quantizeSteps = vornwav_QuantizeSteps(quantize)};
    waves[kFirst].setTiming(duty, degrees);
    waves[kSecond] = waves[kFirst];
    waves[kSecond].form = second;
    waves[kRoot].setTiming(0.5f, degrees);
}

void VornOperator::Settings::setMix(float morph, float root, bool rootMorphs) {
    levels = {1 - morph, morph, rootMorphs ? root * (1 - morph) : root};
}

void VornOperator::silence() {
    pens = {};
    ahead = false;
    noiseCounter = vornwav_Hash(uint32_t(phases.own));
}

void VornOperator::settle() {
    waves = settings.waves;
    for (int layer = 0; layer < kLayerCount; ++layer) levels[layer].value = settings.levels[layer];
    folding.value = settings.fold;
}

double VornOperator::stepOf(const VornChunkOfTime& chunk) const {
    return settings.frozen ? 0 : std::min(settings.increment, kMaxIncrement) / chunk.oversampling;
}

// Calls play(layer, samples) for each layer that is heard and is not noise.
template <class Play>
void VornOperator::mixLayers(const VornChunkOfTime& chunk, float* out, Play&& play) {
    std::fill_n(out, chunk.count, 0.f);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const auto level = levels[layer].toward(settings.levels[layer], chunk);
        const bool isNoise = settings.waves[layer].form == kWhiteNoiseForm;
        if (level.isZero() || isNoise) {
            waves[layer] = settings.waves[layer];
            pens[layer] = {.started = true};
            if (level.isZero()) continue;
        }
        float samples[VornPen::kMaxCount];
        if (isNoise) {
            // Oversampling spreads the noise over a wider band, most of which is filtered away again.
            const float scale = std::sqrt(float(chunk.oversampling)) * 0x1p-31f;
            for (int i = 0; i < chunk.count; ++i) samples[i] = float(int32_t(vornwav_Hash(++noiseCounter))) * scale;
        } else {
            play(layer, samples);
        }
        for (int i = 0; i < chunk.count; ++i) out[i] += samples[i] * level[i];
    }
    fold(chunk, out);
}

void VornOperator::render(const VornChunkOfTime& chunk, float* out) {
    if (!ahead) pens = {};
    // Should no layer be traced, the phases still move on.
    const int length = chunk.count + (ahead ? 0 : VornPen::kLead);
    Phases next{phases.own + length * stepOf(chunk), phases.master};
    mixLayers(chunk, out, [&](int layer, float* samples) { next = trace(layer, chunk, samples); });
    phases = {foldedPhase(next.own), next.master};
    ahead = true;
}

VornOperator::Phases VornOperator::trace(int layer, const VornChunkOfTime& chunk, float* out) {
    const double step = stepOf(chunk);
    const double masterStep = std::min(settings.syncIncrement, kMaxIncrement) / chunk.oversampling;
    VornOscWave& wave = waves[layer];
    VornOscWave target = wave;
    target.approach(settings.waves[layer], chunk.share);

    Phases at = phases;
    VornPen pen(pens[layer], chunk.count);
    double time = pens[layer].start();
    drawInSlices(time, pen.end(), wave != target, [&](double until, float share) {
        wave.approach(target, share);
        while (time < until) {
            const double end = masterStep > 0 ? std::min(time + (1 - at.master) / masterStep, until) : until;
            wave.trace(pen, at.own, step, time, end);
            at.own += (end - time) * step;
            at.master += (end - time) * masterStep;
            if (end < until || at.master >= 1) at = {restartedPhase(at.own), 0};
            time = end;
        }
    });
    pen.finish(out);
    return at;
}

void VornOperator::renderModulated(const VornChunkOfTime& chunk, Target target, const float* modulation, float* out) {
    const double step = stepOf(chunk);
    const double masterStep = std::min(settings.syncIncrement, kMaxIncrement) / chunk.oversampling;
    if (std::exchange(ahead, false)) phases.own -= VornPen::kLead * step;

    double path[VornPen::kMaxCount];
    Phases at = phases;
    for (int i = 0; i < chunk.count; ++i) {
        path[i] = target == Target::Phase ? at.own + modulation[i] : at.own;
        at.own += target == Target::Speed ? step + step * modulation[i] : step;
        at.master += masterStep;
        if (at.master >= 1) at = {restartedPhase(at.own) + (at.master - 1) / masterStep * step, at.master - 1};
    }
    phases = {foldedPhase(at.own), at.master};

    mixLayers(chunk, out, [&](int layer, float* samples) {
        waves[layer].approach(settings.waves[layer], chunk.share);
        waves[layer].read({path, size_t(chunk.count)}, settings.increment, samples);
    });
}

// A sine folder, whose corners are round. It fades in over the first eighth of the range and ends at a gain of 8.
void VornOperator::fold(const VornChunkOfTime& chunk, float* samples) {
    const auto amount = folding.toward(settings.fold, chunk);
    if (amount.isZero()) return;
    for (int i = 0; i < chunk.count; ++i)
        samples[i] += std::min(8 * amount[i], 1.f) * (quarterSine(samples[i] * (1 + 7 * amount[i])) - samples[i]);
}
