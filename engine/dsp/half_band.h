// Doubles or halves a rate with two chains of all-passes: an elliptic half-band filter, flat to 0.23 of the higher
// rate and 99 dB down from 0.27 of it. Its phase is not linear. A filter belongs to one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <span>

class VornHalfBand {
public:
    // These answer the number of samples written. Halving may work in place, and keeps an odd sample for the next call.
    size_t doubleRate(std::span<const float> in, float* out);
    size_t halveRate(std::span<const float> in, float* out);

private:
    static constexpr size_t kSections = 4;

    // The last input of each section, then the last output.
    using Chain = std::array<float, kSections + 1>;

    static float run(Chain& last, size_t chain, float sample);

    std::array<Chain, 2> chains{};
    float heldSample = 0;
    bool holdsSample = false;
};
