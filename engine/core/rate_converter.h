// Runs the engine at 2, 4, 8 or 16 times, or at that fraction of, a device rate outside its own range.
#pragma once

#include <array>
#include <span>
#include <vector>

// Doubles or halves a rate with two chains of all-passes: an elliptic half-band filter, flat to 0.23 of the higher
// rate and 99 dB down from 0.27 of it. Its phase is not linear.
class VornHalfBand {
public:
    VornHalfBand();

    // These answer the number of samples written. Halving keeps an odd sample for the next call.
    size_t doubleRate(std::span<const float> in, float* out);
    size_t halveRate(std::span<const float> in, float* out);

private:
    struct AllPass {
        float coefficient = 0, lastIn = 0, lastOut = 0;
    };

    float runChain(size_t chain, float sample);

    std::array<AllPass, 8> sections;  // the even ones are chain 0
    float heldSample = 0;
    bool holdsSample = false;
};

class VornRateConverter {
public:
    static constexpr size_t kMaxFrames = 256;  // of the device, in one step

    explicit VornRateConverter(float deviceRate);

    float deviceRate() const { return rate; }
    float engineRate() const { return float(rate * ratio()); }
    double ratio() const { return octaves >= 0 ? 1 << octaves : 1.0 / (1 << -octaves); }
    bool isNeeded() const { return octaves != 0; }

    // A step: toEngine gives the input at the engine's rate, the engine overwrites that with its output, and toDevice
    // brings it back. Neither allocates.
    std::span<float> toEngine(size_t channel, std::span<const float> in);
    void toDevice(size_t channel, std::span<float> out);

private:
    struct Channel {
        std::vector<VornHalfBand> inStages, outStages;
        std::vector<float> samples, pending;
        size_t sampleCount = 0, pendingCount = 0;
    };

    void convert(Channel& channel, std::vector<VornHalfBand>& stages, bool upward);

    float rate;
    int octaves = 0;  // of the engine above the device
    std::array<Channel, 2> channels;
    std::vector<float> scratch;
};
