#include "core/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kMinDeviceRate = 2666.6667f, kMaxDeviceRate = 3000000;
constexpr float kMinEngineRate = 40000, kMaxEngineRate = 200000;

// The all-pass coefficient of one pole pair of an elliptic half-band filter, from the theta series of its nome.
double halfBandCoefficient(int pair, int pairCount, double transitionWidth) {
    constexpr double pi = std::numbers::pi;
    const double k = std::pow(std::tan((1 - 2 * transitionWidth) * pi / 4), 2);
    const double root = std::pow(1 - k * k, 0.25), e = (1 - root) / (1 + root) / 2;
    const double nome = e + 2 * std::pow(e, 5) + 15 * std::pow(e, 9) + 150 * std::pow(e, 13);
    const double angle = (pair + 1) * pi / (2 * pairCount + 1);

    double odd = 0, even = -0.5;
    for (int i = 0; i < 6; ++i) {
        const double sign = i % 2 ? -1 : 1;
        odd += sign * std::pow(nome, i * (i + 1) + 0.25) * std::sin((2 * i + 1) * angle);
        even += sign * std::pow(nome, i * i) * std::cos(2 * i * angle);
    }
    const double w = std::pow(odd / even, 2), x = std::sqrt((1 - w * k) * (1 - w / k)) / (1 + w);
    return (1 - x) / (1 + x);
}

}  // namespace

VornHalfBand::VornHalfBand() {
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].coefficient = float(halfBandCoefficient(int(i), int(sections.size()), 0.04));
}

float VornHalfBand::runChain(size_t chain, float sample) {
    for (size_t i = chain; i < sections.size(); i += 2) {
        AllPass& section = sections[i];
        section.lastOut = (sample - section.lastOut) * section.coefficient + section.lastIn;
        section.lastIn = sample;
        sample = section.lastOut;
    }
    return sample;
}

size_t VornHalfBand::doubleRate(std::span<const float> in, float* out) {
    for (const float sample : in) {
        *out++ = runChain(0, sample);
        *out++ = runChain(1, sample);
    }
    return 2 * in.size();
}

size_t VornHalfBand::halveRate(std::span<const float> in, float* out) {
    size_t count = 0;
    for (const float sample : in) {
        if (holdsSample) out[count++] = (runChain(0, sample) + runChain(1, heldSample)) / 2;
        heldSample = sample;
        holdsSample = !holdsSample;
    }
    return count;
}

VornRateConverter::VornRateConverter(float deviceRate) : rate(std::clamp(deviceRate, kMinDeviceRate, kMaxDeviceRate)) {
    while (engineRate() < kMinEngineRate) ++octaves;
    while (engineRate() > kMaxEngineRate) --octaves;
    if (!isNeeded()) return;

    const auto stages = size_t(std::abs(octaves)), factor = size_t(1) << stages;
    scratch.resize(kMaxFrames * factor);
    for (Channel& channel : channels) {
        channel.inStages.resize(stages);
        channel.outStages.resize(stages);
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
    channel.pendingCount = size_t(std::copy(pending + out.size(), end, pending) - pending);
}
