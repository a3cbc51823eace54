// The operation list of one of the amp's envelope groups: the inputs and outputs that are heard, with their gains.
#pragma once

#include "mixer/mixer.h"

class VornAmpGroup {
public:
    // From the amp's values.
    void compile(std::span<const float> values, int group);

    // Mixes the inputs, multiplies them by `shape` and adds them to the outputs. Overwrites the first two scratch
    // ports.
    void render(const VornPass& pass, const float* shape) const;

private:
    struct Tap {
        int port;
        VornGainPair gains;
    };

    template <size_t Capacity>
    struct TapList {
        void addIfHeard(int port, VornGainPair gains) {
            constexpr float kQuietest = 1e-6f;
            if (exceeds(gains, kQuietest)) taps[count++] = {port, gains};
        }

        std::span<const Tap> heard() const { return {taps.data(), count}; }

        size_t count = 0;
        std::array<Tap, Capacity> taps{};
    };

    void compileInputs(std::span<const float> rows);
    void compileOutputs(std::span<const float> masters, std::span<const float> rows);
    void send(const VornPass& pass, const float* left, const float* right, VornGainPair gains,
              const float* shape) const;

    TapList<ampblock::kOutputCount> outputs;
    TapList<kMaxMixInputs> inputs;
};
