#include "dsp/delay_line.h"

#include <numbers>

#include "dsp/taper.h"

namespace {

constexpr float kSlowestGlideHz = 0.007f;

double onePoleCoefficient(float hz, float rate) { return -std::expm1(-2 * std::numbers::pi * hz / rate); }

float glideCutoff(float amount, float centreHz, float fastestHz) {
    return std::lerp(centreHz, amount >= 0 ? kSlowestGlideHz : fastestHz, vorn_TaperPow6(std::abs(amount)));
}

}  // namespace

void VornDelayGlide::setCutoff(float hz, float rate) { coefficient_ = onePoleCoefficient(hz, rate); }

void VornDelayLine::Restart() {
    writePos_ = lapPos_ = 0;
    reverseCount_ = 0;
    fadeTarget_ = 1;
    fade_ = 0;
}

void VornDelayLine::Reset() {
    Restart();
    written_ = 0;
}

void VornDelayLine::SetSmoothing(float amount) { delay.setCutoff(glideCutoff(amount, 0.5f, 10)); }

void VornDelayLine::SetSmoothingWide(float amount) { delay.setCutoff(glideCutoff(amount, 1, 100)); }

void VornDelayLine::SetReverseFade(float amount) {
    setFadeCutoff(30 - 25 * amount);
    fadeLength_ = int(3996 * amount + 4);
}

void VornDelayLine::setFadeCutoff(float hz) {
    fadeCoefficient_ = float(onePoleCoefficient(hz, VornDelayGlide::kNominalRate));
}

void VornDelayLine::SetFreeze(bool on) {
    if (on && !freeze_) holdCount_ = 0;
    freeze_ = on;
}

float VornDelayLine::readBetween(Samples samples) {
    const double age = delay.next();
    const int whole = int(age);
    const float fraction = float(age - whole);
    const float newer = at(samples, whole);
    if (fraction == 0) return newer;
    // A sample younger than one is not written yet: at ages below two the read falls back to a straight line.
    if (whole < 2) return newer + fraction * (at(samples, whole + 1) - newer);
    return vorn_Cubic4(at(samples, whole - 1), newer, at(samples, whole + 1), at(samples, whole + 2), fraction);
}

// Loops forwards over the last delay's worth of samples.
float VornDelayLine::readFrozen(Samples samples) {
    const int length = int(delay.next());
    if (--holdCount_ <= 0) holdCount_ = length;
    return at(samples, holdCount_);
}

// Plays segments of one delay's length backwards, fading out before each jump and in after it.
float VornDelayLine::readReversed(Samples samples) {
    const int target = delay.target();
    const int length = int(delay.next());
    if (reverseCount_ == (target > fadeLength_ ? target - fadeLength_ : target / 2)) fadeTarget_ = 0;
    if (++reverseCount_ > length) {
        reverseCount_ = 1;
        fadeTarget_ = 1;
    }
    fade_ += fadeCoefficient_ * (fadeTarget_ - fade_);
    // While the write position runs away, the age must grow twice as fast to move backwards.
    return fade_ * at(samples, freeze_ ? reverseCount_ : 2 * reverseCount_);
}

template <float (VornDelayLine::*kRead)(VornDelayLine::Samples), bool kRecord>
void VornDelayLine::render(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix) {
    if (samples.empty()) return;
    arriveIfEmpty();
    previousLapPos_ = lapPos_;
    if constexpr (kRecord) lapPos_ = (lapPos_ + int(in.size())) % kLapLength;
    VornDelayLine line = *this;  // a local stays in registers
    // A time that stands, the usual case, is read at its whole samples without stepping its glide.
    constexpr bool kReadsBetween = kRead == &VornDelayLine::readBetween || kRead == &VornDelayLine::read;
    if (kReadsBetween && line.delay.standing()) return renderStanding<kRecord>(samples, in, out, mix);
    for (size_t i = 0; i < in.size(); ++i) {
        const float x = in[i] * mix.inGain;
        const float delayed = (line.*kRead)(samples);
        if constexpr (kRecord) line.write(samples, x + delayed * mix.feedback);
        mix.dry += mix.dryStep;
        mix.wet += mix.wetStep;
        out[i] = (x * mix.dry + delayed * mix.wet) * mix.outGain;
    }
    *this = line;
}

template <bool kRecord>
void VornDelayLine::renderStanding(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix) {
    VornDelayLine line = *this;
    for (size_t i = 0; i < in.size(); ++i) {
        const float x = in[i] * mix.inGain;
        const float delayed = line.readStanding(samples);
        if constexpr (kRecord) line.write(samples, x + delayed * mix.feedback);
        mix.dry += mix.dryStep;
        mix.wet += mix.wetStep;
        out[i] = (x * mix.dry + delayed * mix.wet) * mix.outGain;
    }
    *this = line;
}

void VornDelayLine::RenderInterp(Samples samples, std::span<const float> in, std::span<float> out,
                                 const VornDelayMix& mix) {
    render<&VornDelayLine::readBetween>(samples, in, out, mix);
}

void VornDelayLine::RenderWhole(Samples samples, std::span<const float> in, std::span<float> out,
                                const VornDelayMix& mix) {
    render<&VornDelayLine::read>(samples, in, out, mix);
}

void VornDelayLine::RenderModes(Samples samples, std::span<const float> in, std::span<float> out,
                                const VornDelayMix& mix) {
    if (reverse_ && freeze_) return render<&VornDelayLine::readReversed, false>(samples, in, out, mix);
    if (reverse_) return render<&VornDelayLine::readReversed>(samples, in, out, mix);
    if (freeze_) return render<&VornDelayLine::readFrozen, false>(samples, in, out, mix);
    RenderInterp(samples, in, out, mix);
}
