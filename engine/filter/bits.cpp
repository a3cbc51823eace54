// The digital distortions: "bit offen" masks single bits; "decimator" holds samples and keeps a band of bits.
#include <utility>

#include "dsp/buffer.h"
#include "dsp/shaping.h"
#include "filter/processor.h"
#include "params/shapers.h"

namespace {

constexpr uint32_t lowBits(int count) { return (1u << count) - 1; }

// Masks `in` times `drive` into `out` and applies the output level. A full mask leaves the samples unrounded.
void shredMasked(std::span<const float> in, std::span<float> out, float drive, uint32_t mask, float level) {
    vorndsp_BufCopyScaled(in.data(), out.data(), drive, in.size());
    if (mask != kAllMaskBits) vorndsp_BitMask(out.data(), mask, out.size());
    vorndsp_BufCopyScaled(out.data(), out.data(), level, out.size());
}

constexpr std::array kSwitchNames{"OFF", "enabled", "ON"};
constexpr std::array kPatternNames{"normal", "evens", "odds", "thirds", "fourths"};
constexpr uint32_t kPatterns[]{kAllMaskBits, 0x0AAAAAAB, 0x05555555, 0x09249249, 0x01111111};

constexpr VornParams<kMaskBits> switchRows() {
    constexpr const char* kNames[kMaskBits]{"bit 1",  "bit 2",  "bit 3",  "bit 4",  "bit 5",  "bit 6",
                                            "bit 7",  "bit 8",  "bit 9",  "bit 10", "bit 11", "bit 12",
                                            "bit 13", "bit 14", "bit 15", "bit 16", "bit 17", "bit 18",
                                            "bit 19", "bit 20", "bit 21", "bit 22", "bit 23", "bit 24"};
    VornParams<kMaskBits> all;
    for (int bit = 0; bit < kMaskBits; ++bit) all[bit] = {kNames[bit], 0, 2.9, 1.5, 0.5, showName<kSwitchNames>};
    return all;
}

VornText showOffset(float value) { return value >= 1 ? showInt(value) : "none"; }
VornText showWidth(float value) { return showInt(std::trunc(value) + 1); }

constexpr auto generatorRows(const char* offset, const char* width, const char* pattern, const char* invert) {
    return rows({{offset, 0, 24.9, 0, 1, showOffset},
                 {width, 0, 11.9, 0.5, 1, showWidth},
                 {pattern, 0, 4.9, 0, 1, showName<kPatternNames>},
                 {invert, 0, 1, 0, 0.5, showSwitch<"normal", "inverted">},
                 kSpare,
                 kSpare});
}

constexpr VornParam triggerRow(const char* name) { return VornParam(name, 0, 1, 0, 0.5).refreshes(); }

}  // namespace

struct vornfflt_bitmask : VornAudioBlock<vornfflt_bitmask, bitmask::kParamCount> {
    using enum bitmask::Param;

    static constexpr auto kType = processorType(kVornType_BitMask, "bit offen", kFigSource, 0x00900000);
    static constexpr auto kParams =
        join(withLevelRows({triggerRow("all ena trig"), triggerRow("all off trig"), triggerRow("all on  trig")}),
             switchRows(), VornParams<4>{}, generatorRows("bit offen A", "bit width A", "bit modus A", "bit invrt A"),
             generatorRows("bit offen B", "bit width B", "bit modus B", "bit invrt B"),
             generatorRows("bit offen C", "bit width C", "bit modus C", "bit invrt C"),
             generatorRows("bit offen D", "bit width D", "bit modus D", "bit invrt D"));

    // A trigger throws all the switches as it rises.
    int ParamSet(int index, float value) override {
        constexpr float kPositions[]{1.5f, 0, 2.5f};
        const bool isTrigger = index >= kAllEnabledTrig && index <= kAllOnTrig;
        const float before = isTrigger ? param(index) : 0;
        const int result = Frame::ParamSet(index, value);
        if (isTrigger && risingEdge(before, param(index)))
            std::ranges::fill(Values().subspan(kFirstBit, kMaskBits), kPositions[index - kAllEnabledTrig]);
        maskStale = true;
        return result;
    }

    // The bits that a generator takes away from the enabled switches.
    uint32_t GeneratorMask(int generator) const {
        using namespace bitmask;
        const int offset = intParam(generatorParam(generator, kOffset));
        if (offset < 1) return 0;
        const uint32_t run = lowBits(intParam(generatorParam(generator, kWidth)) + 1);
        const uint32_t bits = (run & kPatterns[intParam(generatorParam(generator, kPattern))]) << (offset - 1);
        return isOn(generatorParam(generator, kInvert)) ? ~bits : bits;
    }

    void BeginPass(const VornPass&) {
        if (!std::exchange(maskStale, false)) return;
        uint32_t enabled = 0, forced = 0;
        for (int bit = 0; bit < kMaskBits; ++bit) {
            enabled |= uint32_t(intParam(kFirstBit + bit) >= bitmask::kEnabled) << bit;
            forced |= uint32_t(intParam(kFirstBit + bit) >= bitmask::kOn) << bit;
        }
        for (int generator = 0; generator < bitmask::kGenerators; ++generator) enabled &= ~GeneratorMask(generator);
        mask = enabled | forced;
    }

    void ShredChannel(int, std::span<const float> in, std::span<float> out) const {
        WithLevels(in, out, [&](std::span<const float> from, std::span<float> to, float drive, float level) {
            shredMasked(from, to, drive, mask, level);
        });
    }

    uint32_t mask = kAllMaskBits;
    bool maskStale = true;
};

struct vornfflt_decimator : VornAudioBlock<vornfflt_decimator, decimator::kParamCount> {
    using enum decimator::Param;

    static constexpr auto kType = processorType(kVornType_Decimator, "decimator", 0);
    // clang-format off
    static constexpr auto kParams = withLevelRows({
        {"sample rate",  0.01, 1,    1,    0.02},
        {"sr key track", -200, 200,  0,    0.02},
        kSpare,
        kSpare,
        {"hi pass bits", 1,    24.9, 1,    1,    showInt<>},
        {"lo pass bits", 1,    24.9, 24.9, 1,    showInt<>},
    });
    // clang-format on
    static constexpr float kReferenceRate = 48000;

    // The share of 48 kHz's samples that are taken at that note: at every rate it holds for as long, and its steps
    // fold as much into the band. (As a share of the rate's own samples, a voice through it at 9 % was 27 % darker at
    // 192 kHz.)
    float RateFor(float knob, int heard) const {
        return std::clamp(vorn_KeyTrackRatio(heard, param(kKeyTrack)) * vorn_TaperPow8(knob), 0.01f, 1.0f);
    }

    void UpdatePeriod() {
        period = sampleRate / kReferenceRate * (1 / RateFor(param(kSampleRate), note));
        // Left alone, a count far past a period close to 1 would take seconds to come round.
        if (counter >= period) counter = std::fmod(counter, period);
    }

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        note = event.dataA;
        UpdatePeriod();
        return KIV_OK;
    }

    bool HearsKeys() const override { return !bypassed && param(kKeyTrack) != 0; }

    // A note takes its first sample at once, as in a fresh copy, and never holds one of the note before.
    void Reset() override {
        held = {};
        counter = 0;
    }

    void RateChanged() override { UpdatePeriod(); }

    void ParamChanged(int index) override {
        Frame::ParamChanged(index);
        if (index == kSampleRate || index == kKeyTrack) UpdatePeriod();
    }

    // What is heard: the edit copy, which hears no notes, takes the one that was played last.
    VornText ParamText(int index, float value) const override {
        if (index != kSampleRate) return Frame::ParamText(index, value);
        return showPercent(RateFor(value, isEdit() ? part().rememberedNote : note));
    }

    // The bits from "hi pass" up to "lo pass"; with the two crossed, those outside them.
    uint32_t Mask() const {
        const int lowest = intParam(kHighPassBits), highest = intParam(kLowPassBits);
        const uint32_t between = lowBits(lowest - 1) ^ lowBits(highest);
        return lowest <= highest ? between : between ^ kAllMaskBits;
    }

    // Both channels count from the same place, so they take their samples together.
    void BeginPass(const VornPass&) { counterAtStart = period > 1 ? counter : counter = 0; }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        if (period > 1) {
            Hold(held[channel], in, out);
            in = out;
        }
        WithLevels(in, out, [&](std::span<const float> from, std::span<float> to, float drive, float level) {
            shredMasked(from, to, drive, Mask(), level);
        });
    }

    void Hold(float& memory, std::span<const float> in, std::span<float> out) {
        const float length = period;
        float count = counterAtStart, sample = memory;
        for (size_t i = 0; i < in.size(); ++i) {
            if (count < 1) sample = in[i];
            out[i] = sample;
            if (++count >= length) count -= length;
        }
        counter = count;
        memory = sample;
    }

    int note = kTrackingCentreNote;
    float period = 1;  // samples for each held value
    float counter = 0, counterAtStart = 0;
    std::array<float, 2> held{};
};

template struct VornRegistered<vornfflt_bitmask>;
template struct VornRegistered<vornfflt_decimator>;
