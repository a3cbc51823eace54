// What the ear follows glides: a pitch's increment, a level, a gain, a pan or a mix, a filter's cutoff and resonance,
// a delay's time. Modulators publish their value at the last sample of each sub-block, and routes reckon from it, so
// a target is where the modulation stands when the render ends. A glide then carries a block's rows from where the
// last render left them to their targets, in a straight line across the render: the line runs between two moments of
// the modulation itself, so its slope is the change over the time in which it built up, however the host's buffers
// and events cut the renders. Choices, switches and triggers jump.
//
// A block takes its glide by naming the rows that glide and the law from their values to what it uses:
//
//     VornRowGlide<VornLevelLaw> out;                            // a member
//     out.set({param(kOutLevel) * param(kOutBoost), 1}, *this);  // where it reads the rows
//     out.walk(pass).forEachStretch(pass.count, [&](int start, int length, VornGlide<> gain) { ... });
//
// Where the law is straight along the rows that move (a value that glides as it is, a gain that is linear in its
// level), the render is one stretch, and its glide costs an add a sample. Where it bends (a knob's power law, a
// balance), the walk derives it again every kVornLawStretch samples and goes straight between those points: one
// straight line across a long render would leave the bend's lines 80 dB down (a pow-6 level swept by an LFO across
// 256 samples), and the stretches leave them 48 dB lower still. A glide whose rows stand is one stretch with no
// division and no derivation beyond one. A kernel takes each stretch as a plain `VornGlide`.
//
// A new voice starts at its values (its first render is one sample long, so they are the note's first values), and
// so does every copy that does not render.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "core/fig.h"
#include "dsp/glide.h"
#include "dsp/taper.h"

inline constexpr int kVornLawStretch = 16;

// The stretches of a render of `count` samples: the whole of it, or kVornLawStretch samples each where it is `cut`
// (a law bends along a row that moves). Walks that render together take the same stretches, each its own glide
// across them:
//
//     for (const auto [start, length] : VornStretches(pass.count, a.bends() || b.bends())) {
//         const auto gainA = a.stretch(start, length), gainB = b.stretch(start, length);
//         ...
//     }
class VornStretches {
public:
    struct Stretch {
        int start, length;
    };

    class Iterator {
    public:
        Iterator(int length_, int count_) : length(length_), count(count_) {}
        Stretch operator*() const { return {start, length}; }
        Iterator& operator++() {
            start += length;
            length = std::min(kVornLawStretch, count - start);
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return start >= count; }

    private:
        int start = 0, length, count;
    };

    // A render has 1 sample or more.
    VornStretches(int count_, bool cut) : count(count_), first(cut ? std::min(kVornLawStretch, count_) : count_) {}
    Iterator begin() const { return {first, count}; }
    std::default_sentinel_t end() const { return {}; }

private:
    int count, first;
};

// Two gains that glide together, the sides of a pair.
struct VornPairGlide {
    VornGlide<> left, right;

    bool moves() const { return left.moves() || right.moves(); }
};

// ---- Laws
//
// A law is a struct with
//     using Row = float;                                    // or double
//     static constexpr std::array<bool, N> kStraight;       // the rows along which it is linear
//     static Value derive(const std::array<Row, N>& rows);  // what the block uses: a number, or a VornGainPair
// It goes straight along one straight row that moves; where rows that move at once do not multiply each other (the
// two sides of a pair), it may say so:
//     static bool bends(const std::array<bool, N>& moving);

// A value that glides as it is: a coefficient, a mix, a gain that is its row.
template <class T = float>
struct VornSame {
    using Row = T;
    static constexpr std::array kStraight{true};
    static constexpr T derive(const std::array<T, 1>& rows) { return rows[0]; }
};

// One row through a knob's law.
template <float (*Law)(float)>
struct VornKnobLaw {
    using Row = float;
    static constexpr std::array kStraight{false};
    static float derive(const std::array<float, 1>& rows) { return Law(rows[0]); }
};

// The gain of a level knob: its position (the level times its boost, for some input gains times a drive) through the
// sixth-power law, times a factor that goes straight (a filter's room for its resonance; 1 for most).
struct VornLevelLaw {
    using Row = float;
    static constexpr std::array kStraight{false, true};
    static float derive(const std::array<float, 2>& rows) { return vorn_TaperPow6(rows[0]) * rows[1]; }
};

// A gain and a balance (-1..1): the pair of gains, the far side turned down by the eighth-power law.
struct VornBalanceLaw {
    using Row = float;
    static constexpr std::array kStraight{true, false};
    static VornGainPair derive(const std::array<float, 2>& rows) { return vorndsp_BalanceGains(rows[0], rows[1]); }
};

namespace ramp_detail {

template <class T>
VornGlide<T> still(T value) {
    return {value, T{}};
}
inline VornPairGlide still(VornGainPair value) { return {{value.left, 0}, {value.right, 0}}; }

// From `from` before the first sample to `to` at the last of `length`.
template <class T>
VornGlide<T> line(T from, T to, int length) {
    return {from, (to - from) / T(float(length))};
}
inline VornPairGlide line(VornGainPair from, VornGainPair to, int length) {
    return {line(from.left, to.left, length), line(from.right, to.right, length)};
}

}  // namespace ramp_detail

// The rows of a block that glide, through their law.
template <class Law>
class VornRowGlide {
public:
    using Row = typename Law::Row;
    static constexpr size_t kRows = Law::kStraight.size();
    using Rows = std::array<Row, kRows>;
    using Value = decltype(Law::derive(Rows{}));
    using Glide = decltype(ramp_detail::still(Value{}));

    // One render's walk of the rows, from where the last render left them to their targets.
    class Walk {
    public:
        Walk() = default;
        // Standing at `value` for `length` samples.
        explicit Walk(Value value) : first(value), last(value) {}
        // From the rows `start` to the rows `end`, whose value is `goal`.
        Walk(const Rows& start, const Rows& end, Value goal, int length)
            : from(start), first(Law::derive(start)), last(goal), count(length), moves_(true) {
            std::array<bool, kRows> moving{};
            size_t movingRows = 0, straight = 0;
            for (size_t k = 0; k < kRows; ++k) {
                step[k] = (end[k] - start[k]) / Row(float(length));
                moving[k] = start[k] != end[k];
                movingRows += moving[k];
                straight += moving[k] && Law::kStraight[k];
            }
            if constexpr (requires { Law::bends(moving); }) {
                bends_ = Law::bends(moving);
            } else {  // a product of two rows that move is no longer straight
                bends_ = movingRows > 1 || straight < movingRows;
            }
        }

        bool moves() const { return moves_; }
        // Whether a straight line across the render would miss the law.
        bool bends() const { return bends_; }

        // What the law gives `i` samples in: 0 is where the last render left it, the render's count its target.
        Value at(int i) const {
            if (i <= 0) return first;
            if (i >= count) return last;
            Rows rows = from;
            for (size_t k = 0; k < kRows; ++k) rows[k] += step[k] * Row(float(i));
            return Law::derive(rows);
        }

        // The glide across the samples [start, start + length), straight between the law's values at its ends.
        Glide stretch(int start, int length) const {
            if (!moves_) return ramp_detail::still(first);
            return ramp_detail::line(at(start), at(start + length), length);
        }

        // Calls `visit(start, length, glide)` for each stretch of the render: the whole of it where the law goes
        // straight or stands, else every kVornLawStretch samples, deriving the law once at each point.
        template <class Visit>
        void forEachStretch(int count, Visit visit) const {
            if (!bends_) return visit(0, count, stretch(0, count));
            Value before = first;
            for (const auto [start, length] : VornStretches(count, true)) {
                const Value after = at(start + length);
                visit(start, length, ramp_detail::line(before, after, length));
                before = after;
            }
        }

    private:
        Rows from, step;  // read only while it moves
        Value first{}, last{};
        int count = 1;  // while it moves
        bool moves_ = false, bends_ = false;
    };

    VornRowGlide() = default;
    explicit VornRowGlide(const Rows& start) : rows(start), targets(start), target(Law::derive(start)) {}

    // Where the next render goes. A copy that never renders stands there at once. The law is derived here, once
    // for each change, so that a glide that stands costs none.
    void set(const Rows& to, const FIGOBJ& block) { retarget(to, block); }
    void set(Row to, const FIGOBJ& block) requires(kRows == 1) { retarget(Rows{to}, block); }
    // The same, and gives whether the targets changed.
    bool retarget(const Rows& to, const FIGOBJ& block) {
        const bool changed = to != targets;
        if (changed) {
            targets = to;
            target = Law::derive(to);
        }
        if (!block.isRunning()) {
            rows = to;
            moving = false;
        } else if (changed) {
            moving = rows != targets;
        }
        return changed;
    }
    void jump() {
        rows = targets;
        moving = false;
    }

    // Begins a render of `pass.count` samples, and ends it at the targets. A new voice starts at them.
    Walk walk(const VornPass& pass) {
        if (!std::exchange(moving, false)) return Walk(target);
        if (pass.flags & kRunNewVoice) {
            rows = targets;
            return Walk(target);
        }
        return {std::exchange(rows, targets), targets, target, pass.count};
    }

    // Whether the coming render moves it.
    bool moves() const { return moving; }
    const Rows& goalRows() const { return targets; }
    Value goal() const { return target; }
    Value now() const { return Law::derive(rows); }

private:
    Rows rows{}, targets{};
    Value target = Law::derive(Rows{});
    bool moving = false;  // whether the rows stand short of their targets
};

// A single value that glides as it is: its walk is the glide a kernel takes, with no law between.
template <class T>
class VornRowGlide<VornSame<T>> {
public:
    using Walk = VornGlide<T>;

    VornRowGlide() = default;
    explicit VornRowGlide(T start) : value(start), target(start) {}

    void set(T to, const FIGOBJ& block) {
        target = to;
        if (!block.isRunning()) value = to;
    }
    void jump() { value = target; }

    // Begins a render of `pass.count` samples, and ends it at the target; one division, and none when it stands.
    Walk walk(const VornPass& pass) {
        if (pass.flags & kRunNewVoice) value = target;
        if (value == target) return {target, T{}};
        return ramp_detail::line(std::exchange(value, target), target, pass.count);
    }

    bool moves() const { return value != target; }
    T goal() const { return target; }
    T now() const { return value; }

private:
    T value{}, target{};
};

// The usual names: a value that glides as it is, and one row through a knob's law.
template <class T = float>
using VornRamp = VornRowGlide<VornSame<T>>;
template <float (*Law)(float)>
using VornLawRamp = VornRowGlide<VornKnobLaw<Law>>;
