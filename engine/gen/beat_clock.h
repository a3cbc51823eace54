// The running part of a play slot: which bars, beats and divisions begin in the present sub-block.
#pragma once

#include <cmath>
#include <optional>
#include <utility>

#include "core/transport.h"

// Positions are in 64th notes. Each sub-block's window begins where the last one ended, so no tick is lost or doubled,
// and the error of a tick is never more than one sub-block, however long the clock runs.
class VornBeatClock {
public:
    void rewind(double to = 0) {
        position = to;
        from = until = to - kOwnLag;
    }

    void stand() {
        from = until;
        runs = false;
    }

    void runFree(double length) {
        runs = true;
        position += length;
        from = std::exchange(until, position - kOwnLag);
        start = position - length;
    }

    void follow(double master, double length) {
        runs = true;
        const bool jumped = std::abs(master - position) > kJump;
        from = jumped ? master - kHostLag : until;
        start = master;
        position = master + length;
        until = std::max(from, position - kHostLag);
    }

    // How far into the sub-block a multiple of `period` lies, if one does.
    std::optional<double> tick(double period) const {
        const double next = std::ceil(from / period) * period;
        return next < until ? std::optional(next - start) : std::nullopt;
    }

    // The first multiple of `period` that the next sub-block may hold, and where that sub-block begins.
    double nextTick(double period) const { return std::ceil(until / period) * period; }
    double now() const { return position; }
    bool isRunning() const { return runs; }

    // The number of the period in which the sub-block ends.
    double count(double period) const { return std::max(0.0, std::floor(until / period)); }

private:
    // A window trails the true position a little, so that a tick on the border between two sub-blocks falls into the
    // second whichever way the position was rounded. A host's position is only a float.
    static constexpr double kOwnLag = 1e-6, kHostLag = 0.01;
    static constexpr double kJump = 1;

    double start = 0, position = 0;
    double from = -kOwnLag, until = -kOwnLag;
    bool runs = false;
};
