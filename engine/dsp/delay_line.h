// A circular delay line whose delay glides, and the kernels that run one over a buffer.
//
// The line holds positions only. Its samples are lent to each call, so they may be an array beside it or a pool line,
// and a copy of the line needs no fixing up. It also knows how far the storage has been written and hears silence
// beyond that: clearing takes constant time, and a fresh line never plays what another left in the same storage.
//
// Nothing here allocates or locks; any one thread at a time may use a line.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

// A delay in samples that follows its target through a one-pole. It runs in double and snaps at the end, because a
// slow single-precision glide stalls short of its target.
//
// The target itself glides, across each render whose owner says how long it is (beginRender). Its speed is the pitch
// of what the line plays, so a straight line from one sub-block's target to the next would leave a staircase in the
// pitch: it follows a curve instead that ends each render midway between the last two targets, moving as fast as
// they move apart, which keeps both the place and the speed continuous (a quadratic spline through the targets, half
// a render late). A target that stands still a while settles on its whole samples, where the line reads without
// interpolation, as a loaded time does.
class VornDelayGlide {
public:
    // Glide speeds are stated at this rate unless their owner says otherwise.
    static constexpr float kNominalRate = 44100;

    explicit VornDelayGlide(float hz) { setCutoff(hz); }

    void setCutoff(float hz, float rate = kNominalRate);
    // The margin keeps a time that is a whole number of samples from rounding one short.
    void glideTo(double samples) {
        goal_ = std::max(samples, 1.0);
        whole_ = std::max(int(samples * (1 + 2e-7)), 1);
    }
    void arrive() {
        value_ = aim_ = last_ = end_ = whole_;
        lastGoal_ = goal_;
        still_ = kSettleRenders;
        speed_ = 0;
        left_ = 0;
    }

    void jumpTo(double samples) {
        glideTo(samples);
        arrive();
    }

    // The target's whole samples.
    int target() const { return whole_; }
    // Whether it stands on them, where next() gives them until the target moves or a render begins: a kernel may then
    // read there without stepping it.
    bool standing() const { return left_ == 0 && value_ == whole_; }

    // The target moves towards where glideTo set it across the next `count` samples. Without this it is at its whole
    // samples at once.
    void beginRender(int count) {
        if (left_ > 0) {  // the last render stopped short of its end
            aim_ = end_;
            speed_ = endSpeed_;
        }
        still_ = goal_ == lastGoal_ ? std::min(still_ + 1, kSettleRenders) : 0;
        lastGoal_ = goal_;
        const double to = still_ == kSettleRenders ? whole_ : goal_;
        if (to == last_ && aim_ == to && speed_ == 0) {  // it stands: no curve to follow
            end_ = to, endSpeed_ = 0, left_ = 0;
            return;
        }
        const double n = std::max(count, 1);
        end_ = (last_ + to) / 2;
        endSpeed_ = (to - last_) / n;
        last_ = to;
        // The cubic from (aim, speed) to (end, endSpeed), stepped by its differences.
        const double rise = end_ - aim_, m0 = speed_ * n, m1 = endSpeed_ * n;
        const double c = (3 * rise - 2 * m0 - m1) / (n * n), d = (m0 + m1 - 2 * rise) / (n * n * n);
        step_ = speed_ + c + d;
        curve_ = 2 * c + 6 * d;
        jerk_ = 6 * d;
        left_ = int(n);
    }

    // Advances by one sample.
    double next() {
        if (left_ > 0) {
            aim_ = --left_ == 0 ? end_ : aim_ + step_;
            step_ += curve_;
            curve_ += jerk_;
            speed_ = left_ == 0 ? endSpeed_ : speed_;
        } else {
            aim_ = whole_;
        }
        const double distance = aim_ - value_;
        if (distance != 0) value_ = std::abs(distance) < kSnap ? aim_ : value_ + coefficient_ * distance;
        return value_;
    }

private:
    static constexpr double kSnap = 0.001;
    // A target settles on its whole samples once it has stood this many renders, and not at the crest of a slow sweep.
    static constexpr int kSettleRenders = 64;

    double value_ = 0;
    double coefficient_ = 1;
    double goal_ = 1, lastGoal_ = 1, last_ = 1;  // where glideTo set it, then and before; the last render's target
    double aim_ = 1, speed_ = 0, end_ = 1, endSpeed_ = 0, step_ = 0, curve_ = 0, jerk_ = 0;
    int whole_ = 1;
    int left_ = 0;
    int still_ = kSettleRenders;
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
    void SetSmoothing(float amount);
    void SetSmoothingWide(float amount);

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
        if (writePos_ == int(samples.size())) writePos_ = 0;
    }

    // The kernels. `out` may be `in`; without samples they write nothing.
    // Linear interpolation: dulls the top octave a little while the delay lies between two samples.
    void RenderInterp(Samples samples, std::span<const float> in, std::span<float> out, const VornDelayMix& mix);
    // Whole samples: a moving delay crackles, which is its charm.
    void RenderWhole(Samples samples, std::span<const float> in, std::span<float> out, const VornDelayMix& mix);
    // Backwards or frozen as the line is set, else as RenderInterp.
    void RenderModes(Samples samples, std::span<const float> in, std::span<float> out, const VornDelayMix& mix);

private:
    // The sample written `age` samples ago.
    float at(Samples samples, int age) const {
        int index = writePos_ - age;
        while (index < 0) index += int(samples.size());
        return index < written_ ? samples[size_t(index)] : 0.f;
    }

    template <float (VornDelayLine::*kRead)(Samples), bool kRecord = true>
    void render(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);
    template <bool kRecord>
    void renderStanding(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix);

    float readBetween(Samples samples);
    float readFrozen(Samples samples);
    float readReversed(Samples samples);
    void setFadeCutoff(float hz);

    int writePos_ = 0;
    int written_ = 0;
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
