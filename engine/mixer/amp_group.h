// The operation list of one of the amp's envelope groups: the inputs and outputs that are heard, with their gains.
// The gains glide across each render, so that a level, balance or pan that a route moves climbs no staircase: their
// rows walk in straight lines, and the laws of the balances and pans are derived along them.
#pragma once

#include <bit>

#include "core/lanes.h"
#include "core/ramp.h"
#include "mixer/mixer.h"

// The sends of a group's voices whose gains stand and which have one input, gathered so that each bus takes them all
// in one pass: out += in * shape * gain, voice after voice in the group's order, as each voice alone would add them.
// A send of another kind goes after those gathered before it (flush), so that a bus always takes the voices in order.
class VornAmpSends {
public:
    explicit VornAmpSends(int count) : count(count) {}
    VornAmpSends(const VornAmpSends&) = delete;
    VornAmpSends& operator=(const VornAmpSends&) = delete;

    // A mono input through its shape to output `output`'s pair of ports.
    void add(int output, const float* samples, const float* shape, float* left, float* right, VornGainPair gains) {
        Output& to = outputs[size_t(output)];
        if (!(waiting >> output & 1)) {
            to.count = 0;
            to.left = left;
            to.right = right;
            waiting |= 1u << output;
        } else if (to.count == kVornLanes) {
            addToBuses(to);
        }
        to.sends[to.count++] = {samples, shape, gains.left, gains.right};
    }

    // Adds all that is gathered to the buses. Before the gathered inputs or shapes change, and at the end.
    void flush() {
        for (; waiting; waiting &= waiting - 1) addToBuses(outputs[size_t(std::countr_zero(waiting))]);
    }

    struct Send {
        const float *samples, *shape;
        float gainLeft, gainRight;
    };

private:
    // Set when it takes its first send.
    struct Output {
        size_t count;
        float *left, *right;
        std::array<Send, kVornLanes> sends;
    };

    void addToBuses(Output& output) const;

    int count;
    uint32_t waiting = 0;  // a bit for each output that has sends
    std::array<Output, ampblock::kOutputCount> outputs;
};

class VornAmpGroup {
public:
    // From the amp's values. Sets where the gains go; `amp` tells whether they glide there or stand there at once.
    // Where `inputsStand`, none of the group's own rows has changed since the last compile (a route moves a master
    // level, as a tremolo does): the inputs' gains go where they went, and their list keeps those that are heard.
    void compile(std::span<const float> values, int group, const FIGOBJ& amp, bool inputsStand = false);

    // Mixes the inputs, multiplies them by `shape` and adds them to the outputs. Overwrites the first two scratch
    // ports.
    void render(const VornPass& pass, const float* shape);
    // As render, for a voice of a group: its usual sends wait for the group's other voices in `waiting`, and any
    // other adds what waits first.
    void render(const VornPass& pass, const float* shape, VornAmpSends& waiting);

private:
    static constexpr size_t kInputChannels = 2 * ampblock::kInputCount;  // a place for each side of each input

    // An input's channel: its level, how far the balance of a stereo input turns this side down (0 for a mono
    // input), its pan, and the signs of its polarity.
    struct InputLaw {
        using Row = float;
        static constexpr std::array kStraight{true, false, false, true, true};
        static VornGainPair derive(const std::array<float, 5>& rows) {
            const float gain = rows[0] * vorn_TaperPow8(1 - rows[1]);
            const auto [left, right] = vorndsp_BalanceGains(gain, rows[2]);
            return {left * rows[3], right * rows[4]};
        }
        // Each side's sign reaches that side alone.
        static bool bends(const std::array<bool, 5>& moving) {
            return moving[1] || moving[2] || (moving[0] && (moving[3] || moving[4]));
        }
    };

    // An output: the master's level and balance, the group's level and balance, and the signs of both polarities.
    struct OutputLaw {
        using Row = float;
        static constexpr std::array kStraight{true, false, true, false, true, true};
        static VornGainPair derive(const std::array<float, 6>& rows) {
            const VornGainPair master = vorndsp_BalanceGains(rows[0], rows[1]);
            const VornGainPair own = vorndsp_BalanceGains(rows[2], rows[3]);
            return {master.left * own.left * rows[4], master.right * own.right * rows[5]};
        }
        // Each side's sign reaches that side alone.
        static bool bends(const std::array<bool, 6>& moving) {
            const int levels = moving[0] + moving[2];
            return moving[1] || moving[3] || levels > 1 || (levels > 0 && (moving[4] || moving[5]));
        }
    };

    using InputGains = VornRowGlide<InputLaw>;
    using OutputGains = VornRowGlide<OutputLaw>;

    // The places whose gains are heard now or where they go: a gain that falls silent stays until it gets there.
    // Each has the gains where it goes.
    struct Tap {
        int port, place;
        VornGainPair gains;
    };

    template <size_t Capacity>
    struct TapList {
        // Whether the place is listed, and glides.
        template <class Gains>
        bool addIfHeard(int port, int place, const Gains& gains) {
            constexpr float kQuietest = 1e-6f;
            const VornGainPair goal = gains.goal();
            if (!exceeds(goal, kQuietest) && !exceeds(gains.now(), kQuietest)) return false;
            taps[count++] = {port, place, goal};
            return gains.moves();
        }

        size_t count = 0;
        std::array<Tap, Capacity> taps{};
    };

    void compileInputs(std::span<const float> rows, const FIGOBJ& amp);
    void keepInputs();
    void compileOutputs(std::span<const float> masters, std::span<const float> rows, const FIGOBJ& amp);
    // One render's gains of a listed place, and its port.
    template <class Gains>
    struct Walked {
        int port;
        typename Gains::Walk gains;
    };

    template <class List, class Gains, size_t Capacity>
    static size_t walkList(List& list, std::span<Gains> places, std::array<Walked<Gains>, Capacity>& walked,
                           const VornPass& pass, bool& bends);

    void mixAndSend(const VornPass& pass, const float* shape);
    // Inline in render, whose usual path for a voice alone is this and no more.
    [[gnu::always_inline]] inline void send(const VornPass& pass, const float* left, const float* right,
                                            VornGainPair gains, const float* shape) const;
    void glide(const VornPass& pass, const float* shape);

    // What every render reads comes first, and the few outputs before the many inputs.
    bool glides = false;  // whether a listed gain moves in the coming render
    TapList<ampblock::kOutputCount> outputs;
    TapList<kMaxMixInputs> inputs;
    std::array<InputGains, kInputChannels> inputGains;
    std::array<OutputGains, ampblock::kOutputCount> outputGains;
};
