#include "route/mod_path.h"

#include <limits>
#include <utility>

#include "dsp/taper.h"
#include "params/modulators.h"

using namespace routing;

namespace {

// The corner of a lag of `amount`.
float lagCorner(float amount) {
    constexpr float kSlowest = 0.00001f, kFastest = 200;  // Hz
    constexpr int kExp3 = curves::kExp1 + 2;
    return amount > 0 ? vorn_TaperPow<4>(vornwav_ShapeValue(1.01f - std::min(amount, 1.0f), kExp3), kSlowest, kFastest)
                      : kFastest;
}

// The shortest render that a route asks for, of the engine's sub-blocks or of its voice's group past the note's lead-in
// (where renders double from one sample). At 64 samples a 12 Hz sweep of a resonant cutoff and a 6 Hz pan through
// the centre still hold their 80 dB, and a kit whose envelopes sweep a filter on every note costs half what it did at
// 16.
constexpr int kShortest = 64;

// Asks that the next render be no longer than `own` samples. A voice's route asks of its voice, whose renders cut
// each step in pieces of their own; a route of the patch or the kit asks of the engine's sub-blocks, and so does one
// that reads a shared block that keeps its value at the step's end alone (VornModSource::followsStep), since every
// piece of the step would read that value.
void askToReckonWithin(const FIG& route, bool ofStep, int own) {
    if (ofStep || !route.voice)
        route.engine->reckonWithin = std::min(route.engine->reckonWithin, std::max(own, kShortest));
    if (!route.voice) return;
    const int within = route.voice->sounded < kVornLeadIn ? own : std::max(own, kShortest);
    route.voice->reckonWithin = std::min(route.voice->reckonWithin, within);
}

float combined(int mode, float base, float value, float raw, VornModRange full, VornModRange set) {
    const auto room = [&](VornModRange range) { return std::abs(value >= 0 ? range.high - base : base - range.low); };
    const auto within = [&](VornModRange range) { return range.low + std::abs(value * (range.high - range.low)); };
    // clang-format off
    switch (mode) {
        case kSumScaled:      return base + value * room(full);
        case kSumRanged:      return base + value * room(set);
        case kMulDirect:      return base * raw;
        case kMulScaled:      return value * base * room(full);
        case kMulRanged:      return value * base * room(set);
        case kSumMinusScaled: return base - std::min(value, 0.0f) * room(full);
        case kSumPlusScaled:  return base + std::max(value, 0.0f) * room(full);
        case kSumMinusRanged: return base - std::min(value, 0.0f) * room(set);
        case kSumPlusRanged:  return base + std::max(value, 0.0f) * room(set);
        case kSetDirect:      return raw;
        case kSetScaled:      return within(full);
        case kSetRanged:      return within(set);
        default:              return base + raw;
    }
    // clang-format on
}

}  // namespace

float vornfmod_rte_LevelTaper(float level) { return vorn_TaperPow8(std::clamp(level, -1.0f, 1.0f)); }

float vornfmod_rte_Combine(int mode, float base, float value, float raw, VornModRange full, VornModRange set) {
    // Not std::clamp: the ends may be crossed, and a NaN is to give the low one.
    const float result = combined(mode, base, value, raw, full, set);
    return result > set.high ? set.high : std::max(set.low, result);
}

void VornModLag::set(float up, float down, float sampleRate) {
    on = up > 0 || down > 0;
    rise = vorndsp_FollowerPole<double>(lagCorner(up), sampleRate, kStep);
    fall = vorndsp_FollowerPole<double>(lagCorner(down), sampleRate, kStep);
}

// ---- Source

void VornModSource::resolve(const FIG& route) {
    block = endpoint.running(route);
    const bool shared = block && !block->voice;
    traced = route.voice && shared && block->TraceSource(endpoint.index);
    stepClocked = !route.voice || (shared && !traced);
    const float min = endpoint.min, max = endpoint.max;
    reading.range = (min < 0) == (max < 0) ? std::abs(max - min) : std::max(std::abs(min), std::abs(max));
    scale = reading.range > 1e-15f ? 1 / reading.range : 0;
    // A unipolar source counts from its low end, a bipolar one from 0, and one below 0 from its low end to -1.
    from = min >= 0 || max < 0 ? min : 0;
    below = max < 0 ? 1 : 0;
}

bool VornModSource::readsKeys() const {
    return block && block->type->figID == kVornType_CtlState && endpoint.index >= ctlstate::kFirstNote;
}

void VornModSource::read(const FIG& route) {
    if (!block) return;
    if (pendingWrites) VornModDestCache::flush(pendingWrites);
    const int end = traced ? route.voice->pieceEnd : 0;
    const float x = end > 0 ? block->ReadSourceWithin(endpoint.index, end) : block->ReadSource(endpoint.index);
    const float min = endpoint.min, max = endpoint.max;
    const float raw = x > max ? max : x >= min ? x * level : min;
    const float value = (raw - from) * scale - below;

    const float factor = modifier.factor(route.part());
    reading.raw = raw * factor;
    reading.value = value * factor;
}

// ---- Destination

void VornModDest::reckon(const FIG& route, const VornModValue& reading, int count) {
    const float x = vornwav_ApplyPolarity(reading.value, polarity);
    const uint32_t draw = curve >= curves::kRandR0 ? route.engine->noise.nextDraw() : 0;
    const float shaped = curve == 0 ? std::clamp(x, -1.0f, 1.0f) : vornwav_ShapeValue(x, curve, draw);
    output = lag.follow(level * shaped + offset, count);
    if (!chain) return;

    // The direct modes get neither polarity, curve nor lag.
    const float raw = level * reading.raw + offset * reading.range;
    const float base = chain->written ? chain->value : chain->atRest();
    const float factor = scaled ? modifier.factor(route.part()) : 1;
    const float result =
        vornfmod_rte_Combine(mode, base, output * factor, raw * factor, {endpoint.min, endpoint.max}, set);
    // A random curve draws anew at each reckoning, so that what it sets jumps by design, and shorter renders would
    // only draw more often; a lag smooths it into a curve to follow.
    if (result != lastResult || lastSlope != 0) {
        if (curve < curves::kRandR0 || lag.active()) followCurve(route, result, count);
        recalled = false;
    } else {
        // It stands, as most do. A lag moves on while its target stands, and a random curve draws anew.
        recalled = !lag.active() && curve < curves::kRandR0;
        lastReading = reading;
        lastBase = base;
        lastFactor = factor;
    }
    chain->write(result);
}

// A straight line of L samples strays from a curve by at most its second derivative times L squared over 8. The
// derivative comes from the slopes of the last two renders; a jump (a controller, a new note) asks for a few short
// renders after it, down to kShortest samples.
[[gnu::always_inline]] inline void VornModDest::followCurve(const FIG& route, float result, int count) {
    constexpr float kLongest = float(kVornMaxSubBlock) * kVornMaxSubBlock / 8;
    // A render of a few samples after another, as in host buffers of 1 and 255 frames by turns, is not measured: the
    // change across the two is hardly more than the rounding of their results, and a slope from it would be noise. The
    // next render's slope starts from its end, and meanwhile the last ask holds. A note's first renders are measured:
    // its values jump, and the jump asks for the short renders that follow it.
    const bool tooShort = count + lastCount < 2 * kMeasured && started;
    if (tooShort && !(route.voice && route.voice->sounded < kVornLeadIn)) [[unlikely]] {
        lastResult = result;
        if (asked != std::numeric_limits<int>::max()) askToReckonWithin(route, stepClocked, asked);
        return;
    }
    const float slope = (result - lastResult) / float(count);
    // The curve times the longest render's square over 8, against the room.
    const float stray = kLongest * 2 * std::abs(slope - lastSlope) / float(count + lastCount);
    const float range = std::abs(endpoint.max - endpoint.min);
    float room = kStray * range;
    // Only a row that the ear follows closely keeps the span of its sweeps.
    if (chain->heard > 0) {
        followSpan(route, result, stray, count);
        if (fastSpan > 0)
            room =
                std::max(std::min(room, kStrayOfSpan * std::max(fastSpan, high - low) / chain->heard), kFloor * range);
    }
    asked = std::numeric_limits<int>::max();
    if (stray > room && started) {
        asked = std::max(int(float(kVornMaxSubBlock) * std::sqrt(room / stray)), 1);
        askToReckonWithin(route, stepClocked, asked);
    }
    started = lastCount > 0;
    lastResult = result;
    lastSlope = slope;
    lastCount = count;
}

// The span of the results and the mean stray, by quarters of a second. A mean, since a corner (a triangle's, a jump's)
// strays far once and is cut alike by any render that holds it.
[[gnu::always_inline]] inline void VornModDest::followSpan(const FIG& route, float result, float stray, int count) {
    if (!started) {
        // The route begins to move: what came before its last stand says nothing of this sweep.
        high = low = result;
        strayed = fastSpan = 0;
        swept = int(route.sampleRate) / 4;
        quarters = 0;
        return;
    }
    high = std::max(high, result);
    low = std::min(low, result);
    strayed += stray * float(count);
    if ((swept -= count) <= 0) endQuarter(result, route.sampleRate);
}

// The first quarter holds the jump that began the route's moves, and is left out.
void VornModDest::endQuarter(float result, float sampleRate) {
    const float span = high - low;
    const int length = int(sampleRate) / 4;
    quarters = std::min(quarters + 1, 2);
    fastSpan = quarters > 1 && strayed / float(length - swept) > kFast * span ? span : 0;
    high = low = result;
    strayed = 0;
    swept = length;
}

// Most modulations stand still most of the time, and a set may cost a filter its coefficients.
void VornModChain::setChanged() {
    // What waits on the block's other parameters was written first.
    for (;;) {
        VornModChain* earliest = nullptr;
        for (VornModChain* other = sameBlock; other && other != this; other = other->sameBlock)
            if (other->pending && (!earliest || other->stamp < earliest->stamp)) earliest = other;
        if (!earliest) break;
        earliest->set();
    }
    running->ParamSet(index, value);
}

void VornModDestCache::add(const FIG& route, VornModDest& dest) {
    FIG* const running = dest.endpoint.running(route);
    dest.chain = nullptr;
    dest.recalled = false;
    if (!running) return;
    for (auto* chain = first; chain && !dest.chain; chain = chain->next)
        if (chain->running == running && chain->index == dest.endpoint.index) dest.chain = chain;
    if (dest.chain) {
        ++dest.chain->members;
        return;
    }

    // `modulated` stays as it is: the block may be the one that this chain has written before.
    auto& chain = dest.ownChain;
    chain.running = running;
    chain.resting = dest.endpoint.resting(route);
    chain.index = dest.endpoint.index;
    chain.runningValue = running->StoredValue(chain.index);
    chain.restingValue = chain.resting ? chain.resting->StoredValue(chain.index) : nullptr;
    chain.heard = running->ParamStrayGain(chain.index);
    chain.members = 1;
    chain.writes = 0;
    chain.written = chain.pending = false;
    chain.clock = &clock;
    chain.sameBlock = nullptr;
    for (auto* other = first; other && !chain.sameBlock; other = other->next) {
        if (other->running != running) continue;
        chain.sameBlock = other->sameBlock ? other->sameBlock : other;
        other->sameBlock = &chain;
    }
    // It goes first in the list, before the first of those onto its block.
    chain.nextOnBlock = chain.sameBlock ? writes(running) : nullptr;
    chain.next = first;
    dest.chain = first = &chain;
}

VornModChain* VornModDestCache::writes(const FIG* block) const {
    for (auto* chain = first; chain; chain = chain->next)
        if (chain->running == block) return chain;
    return nullptr;
}

// In the list's order, as the chains were once set, for a set may begin by setting the others onto the block.
void VornModDestCache::flush(VornModChain* first) {
    for (auto* chain = first; chain; chain = chain->nextOnBlock)
        if (chain->pending) chain->set();
}

void VornModDestCache::endPass() {
    for (auto* chain = first; chain; chain = chain->next) {
        if (chain->pending) chain->set();
        chain->writes = 0;
        chain->modulated |= std::exchange(chain->written, false);
    }
}

void VornModDestCache::restore() {
    for (auto* chain = first; chain; chain = chain->next)
        if (std::exchange(chain->modulated, false)) chain->running->Unmodulate(chain->index, *chain->resting);
}
