/*
 * Scales samples to heights, passes audio through a lock-free ring and picks the position at which
 * a trace of a periodic wave should begin. The writer stores samples first and publishes its index
 * afterwards; findStart then scans the ring just before the position it is given. The trigger
 * remembers its last hit in plain members, so one trigger must serve one trace on one thread.
 */
#include "ctl/zuxi_trace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <span>

namespace {

constexpr float kFloorDecibels = -100;
constexpr float kBrokenSample = 100;
constexpr float kFarOffPixels = 10000;
constexpr int kAnyChange = std::numeric_limits<int>::max();

// Keeps 0 and 1 in place and bends what lies between: with power 4, 0.5 gives (1.5^4 - 1) / 15,
// about 0.27.
float taper(float x, float power) { return (std::pow(x + 1, power) - 1) / (std::exp2(power) - 1); }
// Undoes taper, so small values are raised: with power 4, 0.5 gives 8.5^(1/4) - 1, about 0.71.
float inverseTaper(float x, float power) { return std::pow(x * (std::exp2(power) - 1) + 1, 1 / power) - 1; }

float scaledMagnitude(float magnitude, int scaleMode) {
    switch (scaleMode) {
        // Magnitude 0.1 is -20 dB and gives 0.8. For 0 the logarithm is minus infinity, which the
        // floor turns into height 0.
        case kDrawScaleDecibels: return 1 - std::max(20 * std::log10(magnitude), kFloorDecibels) / kFloorDecibels;
        case kDrawScaleRoot2_5: return inverseTaper(magnitude, 2.5f);
        case kDrawScaleRoot4: return inverseTaper(magnitude, 4);
        case kDrawScaleRoot6: return inverseTaper(magnitude, 6);
        case kDrawScalePower2_5: return taper(magnitude, 2.5f);
        case kDrawScalePower4: return taper(magnitude, 4);
        case kDrawScalePower6: return taper(magnitude, 6);
        default: return magnitude;
    }
}

struct TriggerRules {
    float polarity = 1;  // -1 turns falling edges into rising ones
    float hysteresis = 0.5f;
    bool prefersShortest = false;
    int periodChangeLimit = kAnyChange;
    int missLimit = 200;
};

TriggerRules rulesFor(int triggerMode) {
    switch (triggerMode) {
        case kDrawTriggerSteady: return {.hysteresis = 0.65f, .periodChangeLimit = 380, .missLimit = 30};
        case kDrawTriggerFalling: return {.polarity = -1};
        case kDrawTriggerShortest: return {.prefersShortest = true};
        default: return {};
    }
}

struct Period {
    int length = 0, end = 0;
};

// A period runs from a dip below the lower threshold, over the upper one, to the next dip.
Period findPeriod(std::span<const float> scan, const TriggerRules& rules, int lastPeriod) {
    const auto [lowest, highest] = std::ranges::minmax(scan);
    // Zero always belongs to the range. A wave from -1 to 1 with hysteresis 0.5 gets thresholds at
    // -0.5 and 0.5; silence crosses neither, so no period is found.
    const float low = std::min(lowest, 0.0f), high = std::max(highest, 0.0f);
    const float middle = (high + low) / 2, reach = (high - low) / 2 * rules.hysteresis;

    enum { kSeekingStart, kSeekingPeak, kSeekingEnd } state = kSeekingStart;
    Period best;
    for (int i = 0, start = 0; i < int(scan.size()); ++i) {
        const bool isLow = scan[size_t(i)] < middle - reach;
        if (state == kSeekingStart && isLow) {
            start = i;
            state = kSeekingPeak;
        } else if (state == kSeekingPeak && scan[size_t(i)] > middle + reach) {
            state = kSeekingEnd;
        } else if (state == kSeekingEnd && isLow) {
            const int length = i - start;
            const bool better =
                best.length == 0 || (rules.prefersShortest ? length < best.length : length > best.length);
            // The limit is measured from the last accepted period. With none remembered, the
            // steady mode takes only lengths up to 380.
            if (better && std::abs(length - lastPeriod) <= rules.periodChangeLimit) best = {length, i};
            state = kSeekingStart;
        }
    }
    return best;
}

}  // namespace

float zuxDrawScaled(float sample, int scaleMode) {
    // Only the magnitude is scaled, since the logarithm of a negative sample would be NaN; the
    // sign is put back afterwards.
    return std::copysign(scaledMagnitude(std::abs(sample), scaleMode), sample);
}

float zuxDrawHeight(float value, float centreY, float unitPixels) {
    const float rise = value * unitPixels;
    // NaN is tested first because std::clamp would pass it through.
    return centreY - (std::isnan(rise) ? kFarOffPixels : std::clamp(rise, -kFarOffPixels, kFarOffPixels));
}

void zuxDrawRing::write(const float* source, int count) {
    // With length 0 the loop would still write to index 0 before wrapping.
    if (length <= 0) return;
    int index = getWriteIndex();
    for (int i = 0; i < count; ++i) {
        std::atomic_ref(samples[index]).store(source[i], std::memory_order_relaxed);
        if (++index >= length) index = 0;
    }
    // Stored after the samples and with release order, so a reader that acquires this index also
    // sees what was written before it.
    std::atomic_ref(writeIndex).store(index, std::memory_order_release);
}

int zuxDrawRing::getWriteIndex() const {
    // The cast only serves atomic_ref, which wants a non-const object; the load changes nothing.
    return std::atomic_ref(const_cast<int32_t&>(writeIndex)).load(std::memory_order_acquire);
}

float zuxDrawRing::read(int64_t position) const {
    const float sample =
        std::atomic_ref(samples[(position % length + length) % length]).load(std::memory_order_relaxed);
    // NaN is not below 0, so it reads as the positive limit.
    return std::isfinite(sample) ? sample : sample < 0 ? -kBrokenSample : kBrokenSample;
}

int64_t zuxDrawTrigger::findStart(const zuxDrawRing& ring, int64_t freeStart, int triggerMode) {
    if (triggerMode <= kDrawTriggerOff) return freeStart;
    const TriggerRules rules = rulesFor(triggerMode);
    std::array<float, kScanLength> scan;
    // Copies the samples before freeStart, oldest first. Falling edges are found by flipping the
    // sign, so findPeriod need only know rising ones.
    for (int i = 0; i < kScanLength; ++i) scan[size_t(i)] = rules.polarity * ring.read(freeStart - kScanLength + i);

    if (const Period period = findPeriod(scan, rules, lastPeriod); period.length > 0) {
        lastPeriod = period.length;
        // A period that ends at scan index 2900 puts the trace 100 samples before freeStart.
        lastOffset = kScanLength - period.end;
        missCount = 0;
    } else if (++missCount >= rules.missLimit) {
        // Until this many misses in a row, the old period still counts. The offset is kept even
        // then, so the trace does not jump.
        missCount = lastPeriod = 0;
    }
    return freeStart - lastOffset;
}
