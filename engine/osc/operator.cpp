#include "osc/operator.h"

#include <cmath>
#include <numbers>
#include <optional>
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

void VornNoiseBand::set(float sampleRate, int oversampling) {
    density = sampleRate / kReferenceRate;
    filters = sampleRate > kReferenceRate;
    if (!filters) return;
    constexpr double kCutoff = 23400, kQ[] = {0.5411961, 1.3065630};  // Butterworth's, fourth order
    const double k = std::tan(std::numbers::pi * kCutoff / (double(sampleRate) * oversampling));
    for (size_t s = 0; s < sections.size(); ++s) {
        const double norm = 1 / (1 + k / kQ[s] + k * k), b0 = k * k * norm;
        sections[s] = {float(b0), float(2 * b0), float(b0), float(2 * (k * k - 1) * norm),
                       float((1 - k / kQ[s] + k * k) * norm)};
    }
}

void VornOperator::silence() {
    pens = {};
    ahead = false;
    noiseMemory = {};
    noiseCounter = vornwav_Hash(uint32_t(phases.own));
}

void VornOperator::settle() {
    heard = {settings.increment, settings.syncIncrement};
    lastCount = 0;
    waves = settings.waves;
    for (int layer = 0; layer < kLayerCount; ++layer) levels[layer].value = settings.levels[layer];
    folding.value = settings.fold;
}

// The curve is the chord and c t (t - count), c = (slope ahead - slope behind) / (behind + ahead), whose mean across
// the render is -c count^2 / 6. Where the last render bent the other way or not at all (a jump, the corner where a move
// starts or stops) the line stays on its chord; a bend more than twice the last one's is taken as the last one's.
void VornOperator::followGlide(int count) {
    const Pitch target{settings.increment, settings.syncIncrement};
    const int behindCount = std::exchange(lastCount, count);
    curving = true;
    targets = target;
    if (behindCount == 0) {
        before = heard, curves = {};
        return;
    }
    const double behind = behindCount, ahead = count;
    const double toCurve = 1 / (behind * ahead * (behind + ahead)), toMean = -ahead * ahead / 6;
    const auto shift = [&](double& was, double& from, double& to, double& last) {
        const double curve = ((to - from) * behind - (from - was) * ahead) * toCurve;
        const double taken = curve * last > 0 ? (std::abs(curve) <= 2 * std::abs(last) ? curve : last) : 0;
        was = from, last = curve;
        from += taken * toMean, to += taken * toMean;
    };
    shift(before.own, heard.own, settings.increment, curves.own);
    shift(before.master, heard.master, settings.syncIncrement, curves.master);
}

// Where the render has taken the pitch to the line's end, it stands at the curve's own.
void VornOperator::endCurve() {
    if (!std::exchange(curving, false)) return;
    if (heard == Pitch{settings.increment, settings.syncIncrement}) heard = targets;
    settings.increment = targets.own, settings.syncIncrement = targets.master;
}

VornOperator::Glide VornOperator::glideOf(const VornChunkOfTime& chunk) const {
    const Pitch target{settings.increment, settings.syncIncrement};
    if (chunk.share >= 1) return {heard, target};
    const auto part = [&](double from, double to) { return from + double(chunk.share) * (to - from); };
    return {heard, {part(heard.own, target.own), part(heard.master, target.master)}};
}

// A pitch that moves glides in slices, each at one speed, since a trace finds its corners from a steady speed.
template <class Play>
void VornOperator::forSlices(const VornChunkOfTime& chunk, const Glide& glide, double time, double end, bool moving,
                             Play&& play) const {
    const auto stepOf = [&](double increment) { return std::min(increment, kMaxIncrement) / chunk.oversampling; };
    int slices = moving ? movingSlices(time, end) : 1;
    if (glide.moves()) {
        const double change =
            std::max(std::abs(glide.to.own - glide.from.own), std::abs(glide.to.master - glide.from.master));
        slices = std::max(slices, glidingSlices(change / chunk.oversampling, time, end));
    }
    Pitch now = glide.from;
    drawInSlices(time, end, slices, [&](double until, float share, float middle) {
        const auto part = [middle](double from, double to) { return from + middle * (to - from); };
        now = {part(now.own, glide.to.own), part(now.master, glide.to.master)};
        play(until, share, settings.frozen ? 0 : stepOf(now.own), stepOf(now.master));
    });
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
            // Oversampling spreads the noise over a wider band, most of which is filtered away again; so does a rate
            // above 48 kHz, which the noise's own low pass takes back to 48 kHz's band.
            const VornNoiseBand& band = settings.noise;
            const float scale = std::sqrt(float(chunk.oversampling) * band.density) * 0x1p-31f;
            for (int i = 0; i < chunk.count; ++i) samples[i] = float(int32_t(vornwav_Hash(++noiseCounter))) * scale;
            for (size_t s = 0; band.filters && s < band.sections.size(); ++s) {
                const auto [b0, b1, b2, a1, a2] = band.sections[s];
                auto [z1, z2] = noiseMemory[s];
                for (int i = 0; i < chunk.count; ++i) {  // transposed direct form II
                    const float x = samples[i], y = b0 * x + z1;
                    z1 = b1 * x - a1 * y + z2;
                    z2 = b2 * x - a2 * y;
                    samples[i] = y;
                }
                noiseMemory[s] = {z1, z2};
            }
        } else {
            play(layer, samples);
        }
        for (int i = 0; i < chunk.count; ++i) out[i] += samples[i] * level[i];
    }
    fold(chunk, out);
}

void VornOperator::render(const VornChunkOfTime& chunk, float* out) {
    vorndsp_WideVectors() ? renderWide(chunk, out) : renderIn(chunk, out);
}

[[gnu::flatten]] void VornOperator::renderWide(const VornChunkOfTime& chunk, float* out) { renderIn(chunk, out); }

[[gnu::always_inline]] inline void VornOperator::renderIn(const VornChunkOfTime& chunk, float* out) {
    if (!ahead) pens = {};
    const Glide glide = glideOf(chunk);
    std::optional<Phases> next;
    mixLayers(chunk, out, [&](int layer, float* samples) { next = trace(layer, chunk, glide, samples); });
    if (!next) {
        // No layer was traced, but the phases still move on.
        next = phases;
        double time = ahead ? VornPen::kLead : 0;
        forSlices(chunk, glide, time, chunk.count + VornPen::kLead, false,
                  [&](double until, float, double step, double) {
                      next->own += (until - time) * step;
                      time = until;
                  });
    }
    phases = {foldedPhase(next->own), next->master};
    heard = glide.to;
    ahead = true;
}

VornOperator::Phases VornOperator::trace(int layer, const VornChunkOfTime& chunk, const Glide& glide, float* out) {
    VornOscWave& wave = waves[layer];
    VornOscWave target = wave;
    target.approach(settings.waves[layer], chunk.share);

    Phases at = phases;
    VornPen pen(pens[layer], chunk.count);
    double time = pens[layer].start();
    // A wave of straight pieces that keeps its form and has no master, a saw under a vibrato, glides on its own: each
    // piece a parabola, its corners at their exact times, with no slices.
    if (glide.moves() && wave == target && glide.from.master == 0 && glide.to.master == 0 && !settings.frozen) {
        const auto stepOf = [&](double increment) { return std::min(increment, kMaxIncrement) / chunk.oversampling; };
        const double from = stepOf(glide.from.own), to = stepOf(glide.to.own), length = pen.end() - time;
        VornOscWave::Memo memo;
        if (wave.traceGliding(pen, at.own, from, (to - from) / length, time, pen.end(), memo)) {
            at.own += length * (from + to) / 2;
            pen.finish(out);
            return at;
        }
    }
    forSlices(chunk, glide, time, pen.end(), wave != target,
              [&](double until, float share, double step, double masterStep) {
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
    vorndsp_WideVectors() ? renderModulatedWide(chunk, target, modulation, out)
                          : renderModulatedIn(chunk, target, modulation, out);
}

[[gnu::flatten]] void VornOperator::renderModulatedWide(const VornChunkOfTime& chunk, Target target,
                                                        const float* modulation, float* out) {
    renderModulatedIn(chunk, target, modulation, out);
}

// The pitch glides here sample by sample.
[[gnu::always_inline]] inline void VornOperator::renderModulatedIn(const VornChunkOfTime& chunk, Target target,
                                                                   const float* modulation, float* out) {
    const auto stepOf = [&](double increment) {
        return settings.frozen ? 0 : std::min(increment, kMaxIncrement) / chunk.oversampling;
    };
    const Glide glide = glideOf(chunk);
    double step = stepOf(glide.from.own), masterStep = std::min(glide.from.master, kMaxIncrement) / chunk.oversampling;
    const double stepRise = (stepOf(glide.to.own) - step) / chunk.count,
                 masterRise =
                     (std::min(glide.to.master, kMaxIncrement) / chunk.oversampling - masterStep) / chunk.count;
    if (std::exchange(ahead, false)) phases.own -= VornPen::kLead * step;

    double path[VornPen::kMaxCount];
    Phases at = phases;
    // A steady pitch keeps its loop free of the glide's two adds.
    const auto walk = [&](auto glides) {
        for (int i = 0; i < chunk.count; ++i) {
            if constexpr (glides) step += stepRise, masterStep += masterRise;
            path[i] = target == Target::Phase ? at.own + modulation[i] : at.own;
            at.own += target == Target::Speed ? step + step * modulation[i] : step;
            at.master += masterStep;
            if (at.master >= 1) at = {restartedPhase(at.own) + (at.master - 1) / masterStep * step, at.master - 1};
        }
    };
    glide.moves() ? walk(std::true_type{}) : walk(std::false_type{});
    phases = {foldedPhase(at.own), at.master};
    heard = glide.to;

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
