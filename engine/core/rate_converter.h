// Runs the engine at 2, 4, 8 or 16 times, or at that fraction of, a device rate outside its own range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/half_band.h"

class VornRateConverter {
public:
    static constexpr size_t kMaxFrames = 256;  // of the device, in one step

    explicit VornRateConverter(float deviceRate);

    float deviceRate() const { return rate; }
    float engineRate() const { return float(rate * ratio()); }
    double ratio() const { return octaves >= 0 ? 1 << octaves : 1.0 / (1 << -octaves); }
    bool isNeeded() const { return octaves != 0; }
    // The engine's frame at or before a device frame: the ratio is a power of two, so this is floor(frame * ratio).
    int64_t engineFrame(uint32_t deviceFrame) const {
        return octaves >= 0 ? int64_t(deviceFrame) << octaves : int64_t(deviceFrame >> -octaves);
    }
    // The first device frame whose engine frame is `frame` or later, for a frame of 0 or more.
    int64_t firstDeviceFrameFrom(int64_t frame) const {
        return octaves >= 0 ? (frame + (int64_t(1) << octaves) - 1) >> octaves : frame << -octaves;
    }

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
