// A circular delay line whose delay glides, and the kernels that run one over a buffer.
//
// The line holds positions only. Its samples are lent to each call, so they may be an array beside it or a pool line,
// and a copy of the line needs no fixing up. It also knows how far the storage has been written and hears silence
// beyond that: clearing takes constant time, and a fresh line never plays what another left in the same storage.
//
// Nothing here allocates or locks; any one thread at a time may use a line.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

// The cubic through four samples a step apart, at `fraction` between the second and the third (a third-order
// Lagrange interpolator). Its error falls as the fourth power of the frequency: halfway between two samples a partial
// at a 45th of the rate loses 0.0001 dB, where a straight line between two samples takes 0.021 dB off it. A delay that
// sweeps moves the fraction, so that loss becomes a tremolo, and lines beside every partial.
// The same for each lane of a vector.
template <class T>
inline T vorn_Cubic4(T before, T first, T second, T after, T fraction) {
    const T f = fraction;
    // Farrow's form: the polynomial in the fraction, its coefficients from the samples.
    const T c1 = second - before / 3 - first / 2 - after / 6;
    const T c2 = (before + second) / 2 - first;
    const T c3 = (after - before) / 6 + (first - second) / 2;
    return first + f * (c1 + f * (c2 + f * c3));
}

// A delay in samples that follows its target through a one-pole. It runs in double and snaps at the end, because a
// slow single-precision glide stalls short of its target.
//
// The target itself glides, where its owner says how long each render is (beginRender): the target set before a
// render is where it stands at that render's last sample. Its speed is the pitch of what the line plays, so a straight
// line from one render's target to the next would leave a staircase in the pitch; the line follows instead a cubic
// through those moments, kLag samples late so that the moments on both sides of each are known. The curve is then
// continuous in place and in speed, and its shape is the same however the renders are cut.
//
// Its slope at each moment is the slope there of the cubic through that moment, the two before and the one after, so
// that a smooth sweep is followed to a few millionths of a sample (a vibrato's lines stand more than 110 dB down
// where a harmonic mean of the neighbouring slopes left them at 66). Where the targets are not smooth the slope is
// held as a monotone spline holds it: zero beside a target that stands and at a turn, at most three times the
// gentler neighbouring slope elsewhere. So a short render followed by long ones cannot fling the curve past its
// targets, and a step stays between its two. Only a smooth turn is followed past the target nearest it, as far as
// its curvature takes it. A target that stands still a while settles on its whole samples, where the line reads
// without interpolation, as a loaded time does.
class VornDelayGlide {
    // fillSide() steps this many glides in each vector.
    static constexpr size_t kSideLanes = 4;
    using SideDoubles = double __attribute__((vector_size(kSideLanes * sizeof(double))));
    using SideMask = int64_t __attribute__((vector_size(kSideLanes * sizeof(int64_t))));

public:
    // Glide speeds are stated at this rate unless their owner says otherwise.
    static constexpr float kNominalRate = 44100;
    // Renders are at most 256 samples long; the curve runs two of them behind its newest target.
    static constexpr int kLag = 512;

    explicit VornDelayGlide(float hz) { setCutoff(hz); }

    void setCutoff(float hz, float rate = kNominalRate);
    // A delay's smoothing knob, -1..1: 0 glides at the centre's speed, 1 at the slowest, -1 at the fastest. Its speeds
    // are those that the nominal rate's coefficients give at 48 kHz, in seconds at every `rate`: a flanger's sweep then
    // lags its LFO alike at each, where the same coefficient at every rate moved the notches of a sweeping tone.
    void setSmoothing(float amount, float rate, float centreHz = 0.5f, float fastestHz = 10);
    // A glide that settles exactly rests on its target itself, fraction and all, rather than on its whole samples: for
    // a line whose short times tune what it plays, where a time rounded to whole samples would tune it otherwise at
    // each rate. A reader of such a line interpolates where it rests.
    void settleExactly() { exact_ = true; }
    // The margin keeps a time that is a whole number of samples from rounding one short.
    void glideTo(double samples) {
        goal_ = std::max(samples, 1.0);
        const int whole = std::max(int(samples * (1 + 2e-7)), 1);
        // Exactly, a time within the margin of its whole samples rests on them, where the line reads them plainly.
        rest_ = exact_ && goal_ - whole > goal_ * 2e-7 ? goal_ : double(whole);
    }
    void arrive() {
        value_ = rest_;
        lastGoal_ = goal_;
        still_ = kSettleSamples;
        knots_[0] = {now_ - 1, rest_};
        first_ = 0;
        count_ = 1;
        segment_ = -1;
        carried_ = false;
        curveAt_ = kNowhere;
    }

    void jumpTo(double samples) {
        glideTo(samples);
        arrive();
    }

    // The target's whole samples, and where it rests: the same unless it settles exactly.
    int target() const { return int(rest_); }
    double rest() const { return rest_; }
    // Whether it stands on them, where next() gives them until the target moves or a render begins: a kernel may then
    // read there without stepping it.
    bool standing() const {
        if (value_ != rest_) return false;
        if (!timed_) return true;
        if (count_ < 2) return knot(0).value == rest_;
        // The curve is flat from the second last knot on, and before the first.
        const Knot &last = knot(count_ - 1), &before = knot(count_ - 2);
        return last.value == rest_ && before.value == rest_ && (count_ == 2 || now_ - kLag >= before.at);
    }

    // The target stands where glideTo set it at the last of the next `count` samples. Without this it is at its whole
    // samples at once.
    void beginRender(int count) {
        if (!timed_) {
            timed_ = true;
            arrive();
        }
        now_ = end_;  // a kernel may have skipped the samples of a silent line
        end_ += std::max(count, 1);
        still_ = goal_ == lastGoal_ ? std::min(still_ + count, kSettleSamples) : 0;
        lastGoal_ = goal_;
        add({end_ - 1, still_ == kSettleSamples ? rest_ : goal_});
    }

    // Advances by one sample. The smoothing snaps only onto a target that has settled: a snap onto a moving curve
    // would be a step in it.
    double next() {
        const double aim = timed_ ? along(now_ - kLag) : rest_;
        ++now_;
        if (coefficient_ == 1) return value_ = aim;
        const double distance = aim - value_;
        if (distance != 0) value_ = std::abs(distance) < kSnap && aim == rest_ ? aim : value_ + coefficient_ * distance;
        return value_;
    }

    // The delays of the next samples, as next() gives them one by one. A piece of the curve at a time, with what moves
    // in locals, so that each sample costs the curve's three additions and the smoothing's step.
    void fill(std::span<double> delays) { fill(delays.data(), delays.size(), 1); }

    // The same into every `stride`-th double from `delays` on: a kernel that reads several lines side by side takes
    // their delays so, one sample's beside each other.
    void fill(double* delays, size_t count, size_t stride) {
        if (!timed_) {
            // The one-pole alone, toward the whole samples.
            const double coefficient = coefficient_, aim = rest_;
            double value = value_;
            for (size_t i = 0; i < count; ++i) {
                const double distance = aim - value;
                if (coefficient == 1 || std::abs(distance) < kSnap)
                    value = aim;
                else
                    value += coefficient * distance;
                delays[i * stride] = value;
            }
            value_ = value;
            now_ += int64_t(count);
            return;
        }
        for (size_t done = 0; done < count;) {
            const int64_t time = now_ - kLag;
            if (time != curveAt_ || time > curveUntil_) place(time);
            const auto run = size_t(std::min(int64_t(count - done), curveUntil_ - time + 1));
            double* const piece = delays + done * stride;
            auto [at, speed, bend, jerk] = curve_;
            double value = value_;
            if (coefficient_ == 1) {
                for (size_t i = 0; i < run; ++i) {
                    piece[i * stride] = value = at;
                    at += speed;
                    speed += bend;
                    bend += jerk;
                }
            } else {
                const double coefficient = coefficient_, settled = rest_;
                for (size_t i = 0; i < run; ++i) {
                    // A step of nothing leaves the value as it is, so the step need not wait on a test.
                    const double distance = at - value, stepped = value + coefficient * distance;
                    value = (at == settled) & (std::abs(distance) < kSnap) ? at : stepped;
                    piece[i * stride] = value;
                    at += speed;
                    speed += bend;
                    bend += jerk;
                }
            }
            curve_ = {at, speed, bend, jerk};
            value_ = value;
            now_ += int64_t(run);
            curveAt_ += int64_t(run);
            done += run;
        }
    }

    // The fill() of several glides side by side, a lane for each, four or eight: each sample's delays lie beside each
    // other from `delays` on, `Lanes` doubles a sample. One glide's steps each wait on the one before; side by side,
    // in vectors, the glides' waits overlap. Each glide takes the steps that its own fill() takes, and a lane without
    // a glide repeats what it holds at the first sample.
    template <size_t Lanes>
    [[gnu::always_inline]] static void fillSide(const std::array<VornDelayGlide*, Lanes>& glides, double* delays,
                                                size_t count) {
        static_assert(Lanes % kSideLanes == 0);
        constexpr size_t kGroups = Lanes / kSideLanes;
        for (size_t done = 0; done < count;) {
            // A run ends where any glide's piece of the curve ends.
            auto run = int64_t(count - done);
            std::array<SideDoubles, kGroups> at, speed{}, bend{}, jerk{}, value, coefficient, settled;
            for (size_t lane = 0; lane < Lanes; ++lane) {
                const size_t group = lane / kSideLanes, in = lane % kSideLanes;
                VornDelayGlide* const glide = glides[lane];
                if (!glide) {
                    at[group][in] = value[group][in] = settled[group][in] = delays[lane];
                    coefficient[group][in] = 1;
                    continue;
                }
                value[group][in] = glide->value_;
                coefficient[group][in] = glide->coefficient_;
                settled[group][in] = glide->rest_;
                // Without a curve the one-pole runs toward the whole samples, as toward a curve that stands there.
                if (!glide->timed_) {
                    at[group][in] = glide->rest_;
                    continue;
                }
                const int64_t time = glide->now_ - kLag;
                if (time != glide->curveAt_ || time > glide->curveUntil_) glide->place(time);
                run = std::min(run, glide->curveUntil_ - time + 1);
                at[group][in] = glide->curve_[0];
                speed[group][in] = glide->curve_[1];
                bend[group][in] = glide->curve_[2];
                jerk[group][in] = glide->curve_[3];
            }
            std::array<SideMask, kGroups> passes;  // the lanes whose value is the curve's
            for (size_t group = 0; group < kGroups; ++group) passes[group] = coefficient[group] == 1;
            double* const piece = delays + done * Lanes;
            for (size_t i = 0; i < size_t(run); ++i) {
#pragma GCC unroll 2
                for (size_t group = 0; group < kGroups; ++group) {
                    const SideDoubles distance = at[group] - value[group];
                    const SideDoubles stepped = value[group] + coefficient[group] * distance;
                    // |distance| < kSnap, as two comparisons
                    const SideMask snaps = (at[group] == settled[group]) & (distance < kSnap) & (distance > -kSnap);
                    const SideDoubles next = passes[group] | snaps ? at[group] : stepped;
                    __builtin_memcpy(piece + i * Lanes + group * kSideLanes, &next, sizeof next);
                    value[group] = next;
                    at[group] += speed[group];
                    speed[group] += bend[group];
                    bend[group] += jerk[group];
                }
            }
            for (size_t lane = 0; lane < Lanes; ++lane) {
                const size_t group = lane / kSideLanes, in = lane % kSideLanes;
                VornDelayGlide* const glide = glides[lane];
                if (!glide) continue;
                glide->value_ = value[group][in];
                glide->now_ += run;
                if (!glide->timed_) continue;
                glide->curve_ = {at[group][in], speed[group][in], bend[group][in], jerk[group][in]};
                glide->curveAt_ += run;
            }
            done += size_t(run);
        }
    }

private:
    static constexpr double kSnap = 0.001;
    // A target settles on its whole samples once it has stood this long, and not at the crest of a slow sweep.
    static constexpr int kSettleSamples = 2048;
    // Moments closer than this to the one before are left out, which bounds the knots that two lags hold.
    static constexpr int kClosest = 16;
    static constexpr int kKnots = 2 * (kLag + 256) / kClosest + 8;
    static constexpr int64_t kNowhere = INT64_MIN;

    struct Knot {
        int64_t at;
        double value;
    };

    const Knot& knot(int k) const { return knots_[size_t((first_ + k) % kKnots)]; }

    void add(Knot next) {
        // Where it stands, the last knot moves on: the curve is flat between the last two either way.
        if (count_ > 1 && next.value == knot(count_ - 1).value && next.value == knot(count_ - 2).value) {
            knots_[size_t((first_ + count_ - 1) % kKnots)].at = next.at;
            return;
        }
        if (count_ > 1 && next.at - knot(count_ - 1).at < kClosest && count_ - 1 > segment_ + 2) {
            knots_[size_t((first_ + count_ - 1) % kKnots)] = next;  // the one before is not in use yet
            return;
        }
        if (count_ == kKnots) drop();
        knots_[size_t((first_ + count_++) % kKnots)] = next;
    }

    void drop() {
        first_ = (first_ + 1) % kKnots;
        --count_;
        segment_ = std::max(segment_ - 1, -1);
    }

    // The slope of the curve at knot k (see the class's comment).
    double slopeAt(int k) const {
        if (k <= 0 || k >= count_ - 1) return 0;
        const Knot &before = knot(k - 1), &at = knot(k), &after = knot(k + 1);
        const double h0 = double(at.at - before.at), h1 = double(after.at - at.at);
        const double d0 = (at.value - before.value) / h0, d1 = (after.value - at.value) / h1;
        if (d0 == 0 || d1 == 0) return 0;
        // The parabola through the three moments, and with a fourth the cubic: its slope is the parabola's less the
        // cubic's term, h0 h1 times the third divided difference.
        double slope = (h1 * d0 + h0 * d1) / (h0 + h1);
        bool smooth = false;
        if (k >= 2) {
            const Knot& first = knot(k - 2);
            const double h = double(at.at - first.at);
            const double earlier = (before.value - first.value) / double(before.at - first.at);
            const double bend0 = (d0 - earlier) / h, bend1 = (d1 - d0) / (h0 + h1);  // second divided differences
            slope -= h0 * h1 * (bend1 - bend0) / (h + h1);
            // Smooth where the curvature changes by less than half of itself from one moment to the next.
            smooth = std::abs(bend1 - bend0) <= 0.5 * std::max(std::abs(bend0), std::abs(bend1));
        }
        if (smooth) return slope;
        if (d0 * d1 < 0) return 0;
        const double steepest = 3 * std::min(std::abs(d0), std::abs(d1));
        return std::copysign(std::min(std::abs(slope) * (slope * d0 > 0), steepest), d0);
    }

    // The curve at `time`. From one sample to the next within a piece it steps by its differences, three additions;
    // `place` finds the piece anew where the time jumps or leaves it.
    double along(int64_t time) {
        if (time != curveAt_ || time > curveUntil_) place(time);
        const double value = curve_[0];
        curve_[0] += curve_[1];
        curve_[1] += curve_[2];
        curve_[2] += curve_[3];
        ++curveAt_;
        return value;
    }

    // The curve stands at the first knot before them, and at the last after them.
    void place(int64_t time) {
        curveAt_ = time;
        if (time <= knot(0).at) return stand(knot(0).value, knot(0).at);
        for (bool follows = segment_ >= 0; segment_ + 1 < count_ - 1 && time > knot(segment_ + 1).at; follows = true) {
            ++segment_;
            begin(follows);
        }
        // Past the last knot the next render's may come.
        if (segment_ < 0 || time > knot(count_ - 1).at) return stand(knot(count_ - 1).value, time);
        // The cubic's differences at t: c1 + c2 (2t + 1) + c3 (3t^2 + 3t + 1), 2 c2 + 6 c3 (t + 1) and 6 c3.
        const double t = double(time - knot(segment_).at);
        curve_ = {knot(segment_).value + t * (c1_ + t * (c2_ + t * c3_)),
                  c1_ + c2_ * (2 * t + 1) + c3_ * (3 * t * (t + 1) + 1), 2 * c2_ + 6 * c3_ * (t + 1), 6 * c3_};
        curveUntil_ = knot(segment_ + 1).at;
    }

    void stand(double value, int64_t until) {
        curve_ = {value, 0, 0, 0};
        curveUntil_ = until;
    }

    // The cubic of the segment from knot `segment_` to the next. Its first slope is the last one's second, so that
    // knots that move on while they stand cannot make two.
    void begin(bool follows) {
        while (segment_ > 2) drop();  // the two before the segment still give it its first slope
        const Knot &a = knot(segment_), &b = knot(segment_ + 1);
        const double h = double(b.at - a.at), rise = b.value - a.value;
        const double m0 = follows && carried_ ? endSlope_ : slopeAt(segment_), m1 = slopeAt(segment_ + 1);
        const double secant = rise / h;
        endSlope_ = m1;
        carried_ = true;
        c1_ = m0;
        c2_ = (3 * secant - 2 * m0 - m1) / h;
        c3_ = (m0 + m1 - 2 * secant) / (h * h);
    }

    double value_ = 0;
    double coefficient_ = 1;
    double goal_ = 1, lastGoal_ = 1;  // where glideTo set it, then and before
    double rest_ = 1;                 // where a target that stands settles
    bool exact_ = false;
    int still_ = kSettleSamples;  // samples that the goal has stood
    bool timed_ = false;          // whether an owner tells its renders
    int64_t now_ = 0, end_ = 0;   // the next sample, and the end of the present render
    std::array<Knot, kKnots> knots_{};
    int first_ = 0, count_ = 0, segment_ = -1;
    double c1_ = 0, c2_ = 0, c3_ = 0;
    double endSlope_ = 0;                          // the slope at the end of the segment
    bool carried_ = false;                         // whether endSlope_ belongs to the segment before the next
    std::array<double, 4> curve_{};                // the curve at curveAt_, and its differences there
    int64_t curveAt_ = kNowhere, curveUntil_ = 0;  // the differences hold up to curveUntil_
};

// The dry and wet gains may glide: each sample adds its step first, as a ramp's walk does.
struct VornDelayMix {
    float inGain = 1;
    float outGain = 1;
    float dry = 0;
    float wet = 1;
    float feedback = 0;
    float dryStep = 0, wetStep = 0;
};

class VornDelayLine {
public:
    using Samples = std::span<float>;

    static constexpr float kDefaultGlideHz = 0.41869f;
    // The storage of a line that lives inside a block: 40.88 ms at 200 kHz.
    static constexpr int kInlineLength = 8184;
    // Routes can follow a line's position, so that goes round in this many samples however long the storage is.
    static constexpr int kLapLength = 600001;

    VornDelayGlide delay{kDefaultGlideHz};

    VornDelayLine() { setFadeCutoff(20); }

    // Goes back to the start of the storage; Reset also forgets the samples.
    void Restart();
    void Reset();

    // `amount` is -1 (fast: 10 Hz, or 100 Hz in the wide form) to 1 (slow: 0.007 Hz).
    // As VornDelayGlide::setSmoothing.
    void SetSmoothing(float amount, float rate);
    void SetSmoothingWide(float amount, float rate);

    // `amount` 0..1 lengthens the fades between reversed segments.
    void SetReverseFade(float amount);
    void SetReverse(bool on) { reverse_ = on; }
    void RestartReverse() { reverseCount_ = 0; }
    void SetFreeze(bool on);

    // Whether a new lap began during the last kernel call.
    bool Wrapped() const { return lapPos_ < previousLapPos_; }
    // How many whole delays the kernels have written in this lap.
    float Position() const { return float(lapPos_ / delay.target()); }

    // A line that holds nothing has nothing to glide over. The kernels begin with this.
    void arriveIfEmpty() {
        if (written_ == 0) delay.arrive();
    }

    // For owners with a loop of their own: read, then write, once for each sample. `samples` must not be empty.
    float read(Samples samples) { return at(samples, int(delay.next())); }
    // The same while delay.standing(), which costs no glide.
    float readStanding(Samples samples) const { return at(samples, delay.target()); }

    void write(Samples samples, float value) {
        samples[size_t(writePos_++)] = value;
        written_ = std::max(written_, writePos_);
        quiet_ = 0;  // the kernels count what they write; an owner's own loop does not
        if (writePos_ == int(samples.size())) writePos_ = 0;
    }

    // For owners with a loop of their own over `count` samples, each read at whole samples and then written:
    // `take(i, delayed)` gives what the line takes at the i-th. The line's places stay in registers across the run,
    // and a delay that stands is read without stepping its glide. Ages are at most the storage's length.
    template <class Take>
    void run(Samples samples, size_t count, Take take);

    // The kernels. `out` may be `in`; without samples they write nothing.
    // Linear interpolation: dulls the top octave a little while the delay lies between two samples.
    void RenderInterp(Samples samples, std::span<const float> in, std::span<float> out, const VornDelayMix& mix);
    // Whole samples: a moving delay crackles, which is its charm.
    void RenderWhole(Samples samples, std::span<const float> in, std::span<float> out, const VornDelayMix& mix);
    // Backwards or frozen as the line is set, else as RenderInterp.
    void RenderModes(Samples samples, std::span<const float> in, std::span<float> out, const VornDelayMix& mix);

private:
    // The sample written `age` samples ago.
    float at(Samples samples, int age) const { return heldAt(samples, writePos_, written_, age); }
    // The same where the write position and the written length are `position` and `written`.
    static float heldAt(Samples samples, int position, int written, int age) {
        int index = position - age;
        while (index < 0) index += int(samples.size());
        return index < written ? samples[size_t(index)] : 0.f;
    }

    template <float (VornDelayLine::*kRead)(Samples), bool kRecord = true>
    void render(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);
    template <bool kRecord>
    void renderStanding(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);

    // Whether every sample that a read can reach is silent: the writes since the start of the storage were.
    bool holdsSilence() const { return quiet_ >= written_; }
    void passSilence(Samples samples, std::span<float> out);
    void renderBetween(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);
    void renderBetweenBody(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);
    void renderBetweenWide(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);

    float readBetween(Samples samples);
    // `position` and `written` stand for writePos_ and written_, which a kernel keeps in locals.
    [[gnu::always_inline]] inline float between(Samples samples, int position, int written, double age) const;
    float readFrozen(Samples samples);
    float readReversed(Samples samples);
    void setFadeCutoff(float hz);

    int writePos_ = 0;
    int written_ = 0;
    int quiet_ = 0;  // the silent samples that the kernels wrote last since the line restarted, up to all it wrote

    // After a kernel's `count` writes, whether any was loud.
    void counted(int quietBefore, int count, bool loud) { quiet_ = loud ? 0 : std::min(quietBefore + count, written_); }
    int lapPos_ = 0;
    int previousLapPos_ = 0;

    bool freeze_ = false;
    int holdCount_ = 0;  // samples left in this pass of the frozen loop

    bool reverse_ = false;
    int reverseCount_ = 0;  // position in the reversed segment
    int fadeLength_ = 1000;
    float fadeTarget_ = 1;
    float fade_ = 0;
    float fadeCoefficient_ = 1;
};

template <class Take>
void VornDelayLine::run(Samples samples, size_t count, Take take) {
    if (samples.empty() || count == 0) return;
    const int size = int(samples.size());
    int position = writePos_, written = written_;
    const auto step = [&](size_t i, int age) {
        int index = position - age;
        if (index < 0) index += size;
        samples[size_t(position)] = take(i, index < written ? samples[size_t(index)] : 0.f);
        written = std::max(written, ++position);
        if (position == size) position = 0;
    };
    if (delay.standing()) {
        for (size_t i = 0, age = size_t(delay.target()); i < count; ++i) step(i, int(age));
    } else {
        std::array<double, 64> delays;
        for (size_t start = 0; start < count; start += delays.size()) {
            const size_t stretch = std::min(delays.size(), count - start);
            delay.fill(std::span(delays).first(stretch));
            for (size_t i = 0; i < stretch; ++i) step(start + i, int(delays[i]));
        }
    }
    writePos_ = position;
    written_ = written;
    quiet_ = 0;
}
