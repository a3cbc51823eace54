// The running part of a play slot: which bars, beats and divisions begin in the present sub-block.
#pragma once

#include <cmath>
#include <optional>
#include <utility>

#include "core/transport.h"

// Positions are in 64th notes. Each sub-block's window begins where the last one ended, so no tick is lost or doubled.
// A clock of its own counts from its rewind; one that follows the host takes the host's position at the start of
// every sub-block, and so never drifts from it, however long the song.
//
// Every unit's ticks fall on the multiples of its length counted from the origin: 0 for a clock of its own, and for
// one that follows the host, where the host's bars begin.
class VornBeatClock {
public:
    void rewind(double to = 0) {
        position = to;
        from = until = to - kLag;
        origin = 0;
    }

    void stand() {
        from = until;
        runs = false;
    }

    void runFree(double length) {
        runs = true;
        lag = 0;
        position += length;
        from = std::exchange(until, position - kLag);
        start = position - length;
    }

    // `master` is where the sub-block begins, `barOrigin` where the host's bars begin modulo a bar's length.
    //
    // A host's positions are rounded, so a tick that the last sub-block was meant to end at may seem to lie in its last
    // sample, where it would sound a sub-block early. The window trails by one sample, so that such a tick falls into
    // the next sub-block, which begins there.
    void follow(double master, double length, double barOrigin, double oneSample) {
        runs = true;
        lag = oneSample;
        from = std::abs(master - position) > kJump ? master - oneSample : until;
        start = master;
        position = master + length;
        until = std::max(from, position - oneSample);
        origin = barOrigin;
    }

    // How many samples lie between the end of this sub-block and `tick`, for the sub-block that is to begin there.
    // Behind a window that trails by a sample, a tick may fall up to half a sample before its sub-block: so a tick
    // sounds at its nearest sample, rather than the one at or before it.
    double samplesUntil(double tick, double samplesPer64th) const {
        return (tick - position) * samplesPer64th + (lag > 0 ? 0.5 : 0);
    }

    // How far into the sub-block a multiple of `period` lies, if one does.
    std::optional<double> tick(double period) const {
        const double next = firstFrom(from, period);
        return next < until ? std::optional(next - start) : std::nullopt;
    }

    // The first multiple of `period` that the next sub-block may hold, and where that sub-block begins.
    double nextTick(double period) const { return firstFrom(until, period); }
    bool isRunning() const { return runs; }

    // The number of the period in which the sub-block ends.
    double count(double period) const { return std::max(0.0, std::floor((until - origin) / period)); }

private:
    // A window trails the true position by a hair, so that a tick that sums of lengths put on the border between two
    // sub-blocks falls into the second, wherever rounding put it.
    static constexpr double kLag = 1e-6;
    // A host that is further from where its last position and tempo led has moved the song: a loop, or a jump.
    static constexpr double kJump = 1;

    double firstFrom(double at, double period) const { return origin + std::ceil((at - origin) / period) * period; }

    double start = 0, position = 0;
    double from = -kLag, until = -kLag;
    double origin = 0;
    double lag = 0;  // of a window that follows the host, one sample
    bool runs = false;
};
