// Knob laws, decibels and tuning. Pure functions: any thread may call them.
#pragma once

#include <algorithm>
#include <cmath>

namespace taper_detail {

template <int Power>
constexpr float raise(float x) {
    if constexpr (Power == 1) {
        return x;
    } else {
        const float half = raise<Power / 2>(x);
        return Power % 2 ? half * half * x : half * half;
    }
}

}  // namespace taper_detail

// sign(x) * (((|x| + 1)^P - 1) / (2^P - 1) * (hi - lo) + lo): 0 gives lo and 1 gives hi, steeper with a higher P.
template <int Power>
constexpr float vorn_TaperPow(float x, float lo = 0, float hi = 1) {
    const float rise = (taper_detail::raise<Power>((x < 0 ? -x : x) + 1) - 1) / float((1 << Power) - 1);
    const float y = rise * (hi - lo) + lo;
    return x < 0 ? -y : y;
}

constexpr float vorn_TaperPow6(float x) { return vorn_TaperPow<6>(x); }
constexpr float vorn_TaperPow6Range(float x, float lo, float hi) { return vorn_TaperPow<6>(x, lo, hi); }
constexpr float vorn_TaperPow8(float x) { return vorn_TaperPow<8>(x); }
constexpr float vorn_TaperPow8Range(float x, float lo, float hi) { return vorn_TaperPow<8>(x, lo, hi); }
constexpr float vorn_TaperPow10Range(float x, float lo, float hi) { return vorn_TaperPow<10>(x, lo, hi); }

// The knob position that vorn_TaperPow6Range maps to `y`.
inline float vorn_TaperPow6Inverse(float y, float lo = 0, float hi = 1) {
    const float x = std::pow(std::max((std::abs(y) - lo) / (hi - lo) * 63 + 1, 0.0f), 1.0f / 6) - 1;
    return y < 0 ? -x : x;
}

// Forward for a `direction` of 0 or less, else inverse.
inline float vorn_TaperPow6Map(int direction, float x, float lo, float hi) {
    return direction > 0 ? vorn_TaperPow6Inverse(x, lo, hi) : vorn_TaperPow6Range(x, lo, hi);
}

// The gain of a level knob and its boost knob.
constexpr float vorn_LevelTaper(float level, float boost) { return vorn_TaperPow6(level * boost); }

inline constexpr float kSilenceDb = -100;
inline constexpr float kDbPerOctave = 6.0205999f;  // 20 log10(2)

inline float dbToGain(float db) { return std::exp2(db * (1 / kDbPerOctave)); }
inline float gainToDb(float gain) { return gain > 0 ? std::log2(gain) * kDbPerOctave : kSilenceDb; }

struct VornGainPair {
    float left = 1, right = 1;
};

// A balance (-1..1) turns the far side down by the eighth-power law and leaves the near side as it is.
constexpr VornGainPair vorndsp_BalanceGains(float gain, float balance) {
    return {balance > 0 ? gain * vorn_TaperPow8(1 - balance) : gain,
            balance < 0 ? gain * vorn_TaperPow8(1 + balance) : gain};
}

// A polarity code has a bit for each side that keeps its sign.
enum VornPolarityPair { kPolarityLeftKept = 1, kPolarityRightKept = 2, kPolarityBothKept = 3 };

// Level, balance and polarity (a parameter value, 0..3.9) of a mixer's channel.
constexpr VornGainPair vorndsp_GainPair(float gain, float balance, float polarity = kPolarityBothKept) {
    const auto [left, right] = vorndsp_BalanceGains(gain, balance);
    const int kept = int(std::clamp(polarity, 0.0f, float(kPolarityBothKept)));
    return {kept & kPolarityLeftKept ? left : -left, kept & kPolarityRightKept ? right : -right};
}

inline constexpr int kTrackingCentreNote = 60;  // key tracking leaves this note as it is
inline constexpr int kTuneReferenceNote = 69;
inline constexpr int kCentsPerSemi = 100, kCentsPerOctave = 1200;

inline float vorn_SemitoneRatio(float semitones) { return std::exp2(semitones * (1.0f / 12)); }

// The frequency ratio of `note` under key tracking; at 100 percent an octave doubles it.
inline float vorn_KeyTrackRatio(int note, float percent) {
    return percent == 0 ? 1 : vorn_SemitoneRatio(float(note - kTrackingCentreNote) * percent / 100);
}

// `reference` is the frequency of note 69.
inline float vorn_TuneToFreq(int note, float cents, float reference) {
    return reference * vorn_SemitoneRatio(float(note - kTuneReferenceNote) + cents / 100);
}

struct VornTune {
    int note;     // 0..127
    float cents;  // -50..50
};

// The note nearest to a positive frequency. Beyond the keyboard it is the end note, with no cents.
inline VornTune vorn_FreqToTune(float frequency, float reference) {
    const double pitch = 12 * (std::log2(double(frequency) / reference) + 5e-8) + kTuneReferenceNote;
    const double note = std::ceil(pitch - 0.5);
    if (!(note >= 0)) return {0, 0};
    if (note > 127) return {127, 0};
    return {int(note), float((pitch - note) * 100)};
}
