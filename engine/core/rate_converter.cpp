/*
 * Brings audio to the engine's rate and back by chains of half-band stages, each changing the rate
 * by two. toEngine leaves its result in the channel's own buffer, where the engine overwrites it
 * and toDevice picks it up, so the two calls must alternate on a channel.
 */
#include "core/rate_converter.h"

#include <algorithm>
#include <cmath>

namespace {

// These limits settle within four octaves: 2666.6667 times 16 is about 42667, and 3000000 over 16
// is 187500, both inside the engine's range.
constexpr float kMinDeviceRate = 2666.6667f, kMaxDeviceRate = 3000000;
constexpr float kMinEngineRate = 40000, kMaxEngineRate = 200000;

}  // namespace

VornRateConverter::VornRateConverter(float deviceRate) : rate(std::clamp(deviceRate, kMinDeviceRate, kMaxDeviceRate)) {
    while (engineRate() < kMinEngineRate) ++octaves;
    while (engineRate() > kMaxEngineRate) --octaves;
    if (!isNeeded()) return;

    const auto stages = size_t(std::abs(octaves)), factor = size_t(1) << stages;
    scratch.resize(kMaxFrames * factor);
    for (Channel& channel : channels) {
        channel.inStages.resize(stages);
        channel.outStages.resize(stages);
        // As long as `scratch`, because convert swaps the two after each stage and either must
        // hold the longest result.
        channel.samples.resize(scratch.size());
        channel.pending.resize(kMaxFrames + 2 * factor);
        // A slower engine delivers in bursts of `factor` samples; this head start bridges the gaps.
        channel.pendingCount = octaves < 0 ? factor - 1 : 0;
    }
}

void VornRateConverter::convert(Channel& channel, std::vector<VornHalfBand>& stages, bool upward) {
    for (VornHalfBand& stage : stages) {
        const auto in = std::span(channel.samples).first(channel.sampleCount);
        channel.sampleCount = upward ? stage.doubleRate(in, scratch.data()) : stage.halveRate(in, scratch.data());
        channel.samples.swap(scratch);
    }
}

std::span<float> VornRateConverter::toEngine(size_t index, std::span<const float> in) {
    Channel& channel = channels[index];
    std::ranges::copy(in, channel.samples.begin());
    channel.sampleCount = in.size();
    convert(channel, channel.inStages, octaves > 0);
    return std::span(channel.samples).first(channel.sampleCount);
}

void VornRateConverter::toDevice(size_t index, std::span<float> out) {
    Channel& channel = channels[index];
    convert(channel, channel.outStages, octaves < 0);
    float* const pending = channel.pending.data();
    float* const end = std::copy_n(channel.samples.data(), channel.sampleCount, pending + channel.pendingCount);
    std::copy_n(pending, out.size(), out.data());
    // What this step did not use moves to the front and is played first in the next one.
    channel.pendingCount = size_t(std::copy(pending + out.size(), end, pending) - pending);
}
