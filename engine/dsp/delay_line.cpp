// The vectors of eight samples pass between functions that are inlined into one body, and into the wide build's with
// it; the compiler's warning that such calls would change the ABI concerns no call that remains.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "dsp/delay_line.h"

#include <cstring>
#include <numbers>

#include "dsp/taper.h"
#include "dsp/wide.h"

namespace {

constexpr float kSlowestGlideHz = 0.007f;

double onePoleCoefficient(float hz, float rate) { return -std::expm1(-2 * std::numbers::pi * hz / rate); }

}  // namespace

void VornDelayGlide::setCutoff(float hz, float rate) { coefficient_ = onePoleCoefficient(hz, rate); }

void VornDelayGlide::setSmoothing(float amount, float rate, float centreHz, float fastestHz) {
    constexpr double kStatedRate = 48000;
    setCutoff(std::lerp(centreHz, amount >= 0 ? kSlowestGlideHz : fastestHz, vorn_TaperPow6(std::abs(amount))),
              float(double(kNominalRate) * rate / kStatedRate));
}

void VornDelayLine::Restart() {
    writePos_ = lapPos_ = quiet_ = 0;
    reverseCount_ = 0;
    fadeTarget_ = 1;
    fade_ = 0;
}

void VornDelayLine::Reset() {
    Restart();
    written_ = quiet_ = 0;
}

void VornDelayLine::SetSmoothing(float amount, float rate) { delay.setSmoothing(amount, rate); }

void VornDelayLine::SetSmoothingWide(float amount, float rate) { delay.setSmoothing(amount, rate, 1, 100); }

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

inline float VornDelayLine::between(Samples samples, int position, int written, double age) const {
    const int whole = int(age);
    const float fraction = float(age - whole);
    int index = position - whole;
    if (index < 0) index += int(samples.size());
    // The usual case: four written samples side by side, the youngest older than the one that comes next.
    if (fraction != 0 && whole >= 2 && index >= 2 && index + 1 < written) {
        const float* newest = &samples[size_t(index) + 1];
        return vorn_Cubic4(newest[0], newest[-1], newest[-2], newest[-3], fraction);
    }
    const auto held = [&](int age) { return heldAt(samples, position, written, age); };
    const float newer = held(whole);
    if (fraction == 0) return newer;
    // A sample younger than one is not written yet: at ages below two the read falls back to a straight line.
    if (whole < 2) return newer + fraction * (held(whole + 1) - newer);
    return vorn_Cubic4(held(whole - 1), newer, held(whole + 1), held(whole + 2), fraction);
}

float VornDelayLine::readBetween(Samples samples) { return between(samples, writePos_, written_, delay.next()); }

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
    if (kReadsBetween && holdsSilence() && std::ranges::all_of(in, [](float x) { return x == 0; }))
        return passSilence(samples, out);
    if (kReadsBetween && line.delay.standing()) return renderStanding<kRecord>(samples, in, out, mix);
    if constexpr (kRead == &VornDelayLine::readBetween) return renderBetween(samples, in, out, mix);
    bool loud = false;
    for (size_t i = 0; i < in.size(); ++i) {
        const float x = in[i] * mix.inGain;
        const float delayed = (line.*kRead)(samples);
        if constexpr (kRecord) {
            const float kept = x + delayed * mix.feedback;
            loud |= kept != 0;
            line.write(samples, kept);
        }
        mix.dry += mix.dryStep;
        mix.wet += mix.wetStep;
        out[i] = (x * mix.dry + delayed * mix.wet) * mix.outGain;
    }
    const int quiet = quiet_;
    *this = line;
    if constexpr (kRecord) counted(quiet, int(in.size()), loud);
}

// Silence into a line that holds only silence gives silence. The line moves on as if it wrote it, zeroing only the
// storage that it had not written yet, and only a glide that moves takes its steps, so that the sound that comes next
// finds both where they would be.
void VornDelayLine::passSilence(Samples samples, std::span<float> out) {
    std::ranges::fill(out, 0.f);
    const int size = int(samples.size()), count = int(out.size());
    if (written_ < size) {
        const int end = writePos_ + count;
        std::fill(samples.begin() + writePos_, samples.begin() + std::min(end, size), 0.f);
        std::fill(samples.begin(), samples.begin() + std::max(end - size, 0), 0.f);
        written_ = end >= size ? size : std::max(written_, end);
    }
    writePos_ = (writePos_ + count) % size;
    quiet_ = std::min(quiet_ + count, written_);
    std::array<double, 64> delays;
    for (size_t done = 0; done < out.size() && !delay.standing(); done += delays.size())
        delay.fill(std::span(delays).first(std::min(delays.size(), out.size() - done)));
}

namespace {

constexpr size_t kGroup = 8;
using Floats = float __attribute__((vector_size(kGroup * sizeof(float))));
using Doubles = double __attribute__((vector_size(kGroup * sizeof(double))));
using Ints = int32_t __attribute__((vector_size(kGroup * sizeof(int32_t))));

[[gnu::always_inline]] inline Floats loadFloats(const float* from) {
    Floats lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

}  // namespace

// The glide's delays come a stretch at a time, which keeps its steps in registers, and the line's places are locals.
// Where eight samples in a row read at the same whole samples, only from samples written before them, and the gains
// stand, the eight go side by side: a chorus's or a flanger's delay moves by a few hundredths of a sample each sample,
// so most of its reads do. Each lane takes the steps of the sample on its own, so both ways give the same samples.
[[gnu::always_inline]] inline void VornDelayLine::renderBetweenBody(Samples samples, std::span<const float> in,
                                                                    std::span<float> out, VornDelayMix mix) {
    constexpr size_t kStretch = 64;
    std::array<double, kStretch> delays;
    const int quiet = quiet_, size = int(samples.size());
    int position = writePos_, written = written_;
    bool loud = false;
    const bool gainsStand = mix.dryStep == 0 && mix.wetStep == 0;
    if (gainsStand) {
        // The first of a scalar sample's steps of nothing may turn a zero's sign; later ones change nothing.
        mix.dry += mix.dryStep;
        mix.wet += mix.wetStep;
    }
    for (size_t start = 0; start < in.size(); start += kStretch) {
        const size_t count = std::min(kStretch, in.size() - start);
        delay.fill(std::span(delays).first(count));
        for (size_t i = 0; i < count;) {
            if (gainsStand && i + kGroup <= count && position + int(kGroup) <= size) {
                Doubles ages;
                std::memcpy(&ages, &delays[i], sizeof ages);
                const int whole = int(ages[0]);
                const Ints wholes = __builtin_convertvector(ages, Ints);
                bool same = true;
                for (size_t k = 1; k < kGroup; ++k) same &= wholes[k] == whole;
                // The newest sample that the last lane reads is older than the first that the group writes.
                const int index = position - whole;
                if (same && whole > int(kGroup) && index >= 2) {
                    const Floats fractions = __builtin_convertvector(ages - double(whole), Floats);
                    const float* newest = &samples[size_t(index) + 1];
                    const Floats first = loadFloats(newest - 1);
                    const Floats cubic = vorn_Cubic4(loadFloats(newest), first, loadFloats(newest - 2),
                                                     loadFloats(newest - 3), fractions);
                    const Floats delayed = fractions == 0 ? first : cubic;
                    const Floats x = loadFloats(&in[start + i]) * mix.inGain;
                    const Floats kept = x + delayed * mix.feedback;
                    const Floats heard = (x * mix.dry + delayed * mix.wet) * mix.outGain;
                    std::memcpy(&samples[size_t(position)], &kept, sizeof kept);
                    std::memcpy(&out[start + i], &heard, sizeof heard);
                    for (size_t k = 0; k < kGroup; ++k) loud |= kept[k] != 0;
                    position += int(kGroup);
                    written = std::max(written, position);
                    if (position == size) position = 0;
                    i += kGroup;
                    continue;
                }
            }
            const float x = in[start + i] * mix.inGain;
            const float delayed = between(samples, position, written, delays[i]);
            const float kept = x + delayed * mix.feedback;
            loud |= kept != 0;
            samples[size_t(position)] = kept;
            written = std::max(written, ++position);
            if (position == size) position = 0;
            mix.dry += mix.dryStep;
            mix.wet += mix.wetStep;
            out[start + i] = (x * mix.dry + delayed * mix.wet) * mix.outGain;
            ++i;
        }
    }
    writePos_ = position;
    written_ = written;
    counted(quiet, int(in.size()), loud);
}

#if VORN_HAS_WIDE_BUILD
// AVX2 without the fused multiply-add: the same roundings as the baseline's.
VORN_WIDE_EXACT_TARGET void VornDelayLine::renderBetweenWide(Samples samples, std::span<const float> in,
                                                             std::span<float> out, VornDelayMix mix) {
    renderBetweenBody(samples, in, out, mix);
}
#endif

void VornDelayLine::renderBetween(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix) {
#if VORN_HAS_WIDE_BUILD
    if (vorndsp_WideVectors()) return renderBetweenWide(samples, in, out, mix);
#endif
    renderBetweenBody(samples, in, out, mix);
}

// A time that stands, read at its whole samples; the line's places are locals.
template <bool kRecord>
void VornDelayLine::renderStanding(Samples samples, std::span<const float> in, std::span<float> out, VornDelayMix mix) {
    const int size = int(samples.size()), age = delay.target();
    int position = writePos_, written = written_;
    bool loud = false;
    size_t i = 0;
    // Gains that stand, the usual case, over stretches that read only what was written before them, neither reads
    // nor writes across the storage's end, and reads only written samples or only unwritten ones: no sample of a
    // stretch waits on another, so it goes in vectors.
    if (kRecord && mix.dryStep == 0 && mix.wetStep == 0 && age <= size) {
        while (i < in.size()) {
            const int read = position >= age ? position - age : position - age + size;
            const bool silent = read >= written;
            const size_t stretch = std::min({in.size() - i, size_t(age), size_t(size - position), size_t(size - read),
                                             size_t(silent ? size - read : written - read)});
            const float *from = samples.data() + read, *x = in.data() + i;
            float *to = samples.data() + position, *heard = out.data() + i;
            int sounds = 0;
#pragma GCC ivdep
            for (size_t k = 0; k < stretch; ++k) {
                const float taken = x[k] * mix.inGain, delayed = silent ? 0.f : from[k];
                const float kept = taken + delayed * mix.feedback;
                sounds |= kept != 0;
                to[k] = kept;
                heard[k] = (taken * mix.dry + delayed * mix.wet) * mix.outGain;
            }
            loud |= sounds != 0;
            position += int(stretch);
            written = std::max(written, position);
            if (position == size) position = 0;
            i += stretch;
        }
    }
    for (; i < in.size(); ++i) {
        const float x = in[i] * mix.inGain;
        const float delayed = heldAt(samples, position, written, age);
        if constexpr (kRecord) {
            const float kept = x + delayed * mix.feedback;
            loud |= kept != 0;
            samples[size_t(position)] = kept;
            written = std::max(written, ++position);
            if (position == size) position = 0;
        }
        mix.dry += mix.dryStep;
        mix.wet += mix.wetStep;
        out[i] = (x * mix.dry + delayed * mix.wet) * mix.outGain;
    }
    if constexpr (kRecord) {
        writePos_ = position;
        written_ = written;
        counted(quiet_, int(in.size()), loud);
    }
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
