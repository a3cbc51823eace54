// What the ear follows glides: a pitch's increment, a level, a gain, a pan or a mix, a filter's cutoff and resonance,
// a delay's time. Modulators publish their value at the last sample of each sub-block, and routes reckon from it, so
// a target is where the modulation stands when the render ends. A `VornRamp` then carries what a block derives from
// a row (the increment, the gain, the coefficient) from where the last render left it to the new value, in a straight
// line across the render: the line runs between two moments of the modulation itself, so its slope is the change over
// the time in which it built up, however the host's buffers and events cut the renders. Choices, switches and
// triggers jump.
//
// A block gets its glide by keeping a ramp for each of its continuous rows: it sets the ramp where it derives the
// value, and steps it in its render. The derivation still runs once a sub-block; the glide costs an add a sample.
// A new voice starts at its values (its first render is one sample long, so they are the note's first values), and
// so does every copy that does not render.
#pragma once

#include <algorithm>
#include <utility>

#include "core/fig.h"
#include "dsp/glide.h"

template <class T = float>
class VornRamp {
public:
    // One render's walk: `next()` gives the value of each sample in turn, and the last is the target.
    using Walk = VornGlide<T>;

    VornRamp() = default;
    explicit VornRamp(T start) : value(start), target(start) {}

    // Where the next render goes. A copy that never renders stands there at once.
    void set(T to, const FIGOBJ& block) {
        target = to;
        if (!block.isRunning()) value = to;
    }
    void jump() { value = target; }

    // Begins a render of `pass.count` samples, and ends it at the target.
    Walk walk(const VornPass& pass) {
        if (pass.flags & kRunNewVoice) value = target;
        const T from = std::exchange(value, target);
        return {from, (target - from) / T(float(pass.count))};
    }

    // Whether the coming render moves it.
    bool moves() const { return value != target; }
    T goal() const { return target; }
    T now() const { return value; }

private:
    T value{}, target{};
};

// A ramp's walk, without the division when it stands still: the usual case, in every voice and every render.
inline VornRamp<>::Walk vornWalk(VornRamp<>& ramp, const VornPass& pass) {
    return ramp.moves() ? ramp.walk(pass) : VornRamp<>::Walk{ramp.goal(), 0};
}

// A row's value that glides, for a gain that a knob's law derives from it. The laws bend too much for one straight
// line across a long render (a pow-6 level swept by an LFO leaves lines 80 dB down across 256 samples), so the walk
// derives the gain again every kVornLawStretch samples and goes straight between those points, which leaves them
// 48 dB lower still. A steady row is one stretch.
inline constexpr int kVornLawStretch = 16;

template <float (*Law)(float)>
class VornLawRamp {
public:
    // One render's walk, in the row's values.
    struct Walk {
        // The gain's walk across the samples [start, start + length).
        VornRamp<>::Walk stretch(int start, int length) const {
            if (row.step == 0) return {Law(row.value), 0};
            const float from = Law(row.value + float(start) * row.step);
            const float to = Law(row.value + float(start + length) * row.step);
            return {from, (to - from) / float(length)};
        }
        bool moves() const { return row.step != 0; }

        VornRamp<>::Walk row;
    };

    void set(float value, const FIGOBJ& block) { row.set(value, block); }
    Walk walk(const VornPass& pass) { return {vornWalk(row, pass)}; }
    bool moves() const { return row.moves(); }
    float goal() const { return Law(row.goal()); }

private:
    VornRamp<> row;
};

// Calls `visit(start, length)` for each stretch of a render: the whole of it when nothing moves.
template <class Visit>
void vornForEachStretch(int count, bool moves, Visit visit) {
    if (!moves) return visit(0, count);
    for (int start = 0; start < count; start += kVornLawStretch) visit(start, std::min(kVornLawStretch, count - start));
}
