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
class VornDelayGlide {
public:
    // Glide speeds are stated at this rate unless their owner says otherwise.
    static constexpr float kNominalRate = 44100;

    explicit VornDelayGlide(float hz) { setCutoff(hz); }

    void setCutoff(float hz, float rate = kNominalRate);
    void glideTo(int samples) { target_ = std::max(samples, 1); }
    void arrive() { value_ = target_; }

    void jumpTo(int samples) {
        glideTo(samples);
        arrive();
    }

    int target() const { return target_; }

    // Advances by one sample.
    double next() {
        const double distance = target_ - value_;
        if (distance != 0) value_ = std::abs(distance) < kSnap ? target_ : value_ + coefficient_ * distance;
        return value_;
    }

private:
    static constexpr double kSnap = 0.001;

    double value_ = 0;
    double coefficient_ = 1;
    int target_ = 1;
};

// out = (x * dry + delayed * wet) * outGain, and the line takes x + delayed * feedback, where x = in * inGain.
struct VornDelayMix {
    float inGain = 1;
    float outGain = 1;
    float dry = 0;
    float wet = 1;
    float feedback = 0;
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
