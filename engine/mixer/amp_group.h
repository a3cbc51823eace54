// The operation list of one of the amp's envelope groups: the inputs and outputs that are heard, with their gains.
// The gains glide across each render, so that a level, balance or pan that a route moves climbs no staircase.
#pragma once

#include "core/ramp.h"
#include "mixer/mixer.h"

class VornAmpGroup {
public:
    // From the amp's values. Sets where the gains go; `amp` tells whether they glide there or stand there at once.
    void compile(std::span<const float> values, int group, const FIGOBJ& amp);

    // Mixes the inputs, multiplies them by `shape` and adds them to the outputs. Overwrites the first two scratch
    // ports.
    void render(const VornPass& pass, const float* shape);

private:
    static constexpr size_t kInputChannels = 2 * ampblock::kInputCount;  // a place for each side of each input

    struct Gains {
        VornRamp<> left, right;
    };

    // The places whose gains are heard now or where they go: a gain that falls silent stays until it gets there.
    // Each has the gains where it goes.
    struct Tap {
        int port, place;
        VornGainPair gains;
    };

    template <size_t Capacity>
    struct TapList {
        // Whether the place is listed, and glides.
        bool addIfHeard(int port, int place, const Gains& gains) {
            constexpr float kQuietest = 1e-6f;
            const VornGainPair goal{gains.left.goal(), gains.right.goal()};
            if (!exceeds(goal, kQuietest) && !exceeds({gains.left.now(), gains.right.now()}, kQuietest)) return false;
            taps[count++] = {port, place, goal};
            return gains.left.moves() || gains.right.moves();
        }

        size_t count = 0;
        std::array<Tap, Capacity> taps{};
    };

    void compileInputs(std::span<const float> rows, const FIGOBJ& amp);
    void compileOutputs(std::span<const float> masters, std::span<const float> rows, const FIGOBJ& amp);
    // One render's gains of a listed place, and its port.
    struct Walked {
        int port;
        VornRamp<>::Walk left, right;

        bool moves() const { return left.step != 0 || right.step != 0; }
    };

    template <class List, class Places, size_t Capacity>
    static size_t walkList(List& list, Places& places, std::array<Walked, Capacity>& walked, const VornPass& pass);

    void send(const VornPass& pass, const float* left, const float* right, VornGainPair gains,
              const float* shape) const;
    void glide(const VornPass& pass, const float* shape);

    // What every render reads comes first.
    TapList<kMaxMixInputs> inputs;
    TapList<ampblock::kOutputCount> outputs;
    bool glides = false;  // whether a listed gain moves in the coming render
    std::array<Gains, kInputChannels> inputGains;
    std::array<Gains, ampblock::kOutputCount> outputGains;
};
