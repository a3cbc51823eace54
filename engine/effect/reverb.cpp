// The reverbs: one with a row for every part of the network and six presets, and one fixed at the first preset.
#include "dsp/one_pole.h"
#include "effect/delay_effect.h"
#include "effect/reverb_network.h"
#include "params/effects.h"

using namespace fxreverb;

namespace {

using Network = VornReverbNetwork;

constexpr int kLineLength = 20001;      // 100 ms at 200 kHz
constexpr double kOpeningRate = 48000;  // the fixed reverb's opening sweep is reckoned at this rate
constexpr double kTuningRate = 48000;   // the lines' delays are whole samples at this rate
constexpr double kLongestLineSeconds = 0.1, kLongestPreDelaySeconds = 0.5;  // the rows' ranges
constexpr float kLongestDecaySeconds = 30;

// The rows of the network's lines and all-passes, in its order.
constexpr std::array<int, Network::kLines> kDelayRows{kPreDelay,   kApf1Delay,  kApf2Delay,  kApf3Delay,  kApf4Delay,
                                                      kComb1Delay, kComb2Delay, kComb3Delay, kComb4Delay, kComb5Delay,
                                                      kComb6Delay, kComb7Delay, kComb8Delay};
constexpr std::array<int, Network::kAllpasses> kShiftRows{kApf1Shift, kApf2Shift, kApf3Shift, kApf4Shift};

constexpr std::array kPresetNames{"default", "small", "medium", "large", "tunnel", "cavern"};

struct PresetRow {
    int index;
    double values[kPresetCount];
};

// A preset also sets every comb's feedback scale and polarity to 1.
// clang-format off
constexpr PresetRow kPresets[]{
    //             default  small   medium  large   tunnel  cavern
    {kPreDelay,    {40,     2.86,   25.07,  49.71,  97,     73.04}},
    {kPreLevel,    {1,      1,      1,      1,      0.88,   0.93}},
    {kTone,        {0,      0.5,    0,      0,      0,      -0.3}},
    {kInputLpf,    {0.5,    0.5,    0.32,   0.71,   0.64,   0.74}},
    {kApf1Delay,   {13.28,  13.28,  8.28,   13.28,  5.2,    81.79}},
    {kApf1Shift,   {0.7,    0.7,    0.7,    0.7,    0.19,   0.7}},
    {kApf2Delay,   {28.129, 28.129, 17.57,  28.129, 8.58,   40.01}},
    {kApf2Shift,   {-0.7,   -0.7,   -0.7,   -0.7,   -0.37,  -0.7}},
    {kDecay,       {0.28,   0.14,   0.3,    0.41,   0.51,   0.58}},
    {kComb1Delay,  {31.71,  31.71,  21.89,  31.71,  31.71,  31.71}},
    {kComb2Delay,  {37.11,  23.84,  26.04,  37.11,  57.41,  40.94}},
    {kComb3Delay,  {40.23,  25.54,  40.23,  40.23,  21.57,  62.89}},
    {kComb4Delay,  {44.14,  25.72,  32.23,  44.14,  63.7,   48.32}},
    {kLpfOutLeft,  {0.4,    0.57,   0.45,   0.18,   0.51,   0.24}},
    {kApf3Delay,   {9.38,   6.11,   9.38,   9.38,   9.38,   9.38}},
    {kApf3Shift,   {-0.6,   -0.6,   -0.6,   -0.73,  -0.6,   -0.6}},
    {kComb5Delay,  {30.47,  16.19,  24.13,  55.72,  30.47,  30.47}},
    {kComb6Delay,  {33.98,  25.53,  25.69,  56.03,  33.98,  33.98}},
    {kComb7Delay,  {41.41,  41.41,  32.86,  41.41,  41.41,  41.41}},
    {kComb8Delay,  {42.58,  42.58,  31.39,  42.58,  70.94,  60.03}},
    {kApf4Delay,   {11,     6.76,   11,     45.4,   54.35,  55.87}},
    {kApf4Shift,   {0.6,    0.6,    0.6,    0.7,    0.6,    0.6}},
    {kLpfOutRight, {0.4,    0.52,   0.45,   0.18,   0.51,   0.24}},
};
// clang-format on

constexpr float defaultOf(int index) {
    return float(std::ranges::find(kPresets, index, &PresetRow::index)->values[kDefault]);
}

constexpr VornParam delayRow(const char* name, int index, double longest = 100) {
    return {name, 0, longest, defaultOf(index), 0.02, show<"%0.1f mSec">};
}
constexpr VornParam shiftRow(const char* name, int index) { return {name, -1, 1, defaultOf(index), 0.02}; }
constexpr VornParam unitRow(const char* name, int index) { return {name, 0, 1, defaultOf(index), 0.02}; }
constexpr VornParam stereoOnly(VornParam row) { return row.kind(kVornParmKind_StereoOut); }

float decaySeconds(float value) { return vorn_TaperPow6(value) * kLongestDecaySeconds; }
VornText showDecay(float value) { return show<"%0.1f sec">(decaySeconds(value)); }
VornText showPreset(float value) { return toInt(value) < 0 ? "-" : showName<kPresetNames>(value); }

template <VornLiteral... Comb>
constexpr auto kFeedbackRows = rows({stereoOnly({joinedName<Comb, " fb scale">, 0, 8, 1, 0.02, showTenthPercent})...,
                                     stereoOnly({joinedName<Comb, " fb pol">, 0, 1, 1, 0.02,
                                                 showSwitch<"-", "+">})...});

// The network with its storage and its tuning in real units.
struct Reverberator : Network {
    // In Init or RateChanged. The lines start empty, so that where they stood in the old storage cannot lie beyond
    // the new one's end.
    void allocate(int preDelayLength, int length) {
        lineLength = length;
        pool.allocate(preDelayLength + (kLines - 1) * lineLength);
        clear();
    }

    Storage storage(const FIGOBJ& block) const {
        Storage slices;
        auto rest = pool.samples(block);
        if (rest.empty()) return slices;
        for (int line = kLines - 1; line > kPreDelay; --line) {
            slices[size_t(line)] = rest.first(size_t(lineLength));
            rest = rest.subspan(size_t(lineLength));
        }
        slices[kPreDelay] = rest;
        return slices;
    }

    // In the whole samples of 48 kHz, as nearly as the rate's own samples come to them: the tanks' combs ring for
    // seconds in peaks a fraction of a hertz wide, which a sample more or less moves onto or off a held partial, so
    // that delays rounded anew at each rate would make another room of each. At 96 and 192 kHz they are the same.
    void setDelay(size_t line, float milliseconds, float sampleRate) {
        const double samples = wholeSamples(milliseconds / 1000.0, float(kTuningRate)) * (sampleRate / kTuningRate);
        lines[line].delay.glideTo(std::round(samples));
    }

    void setDecay(size_t comb, float seconds, float sign, float sampleRate) {
        VornCombFeedback loop{.sampleRate = sampleRate};
        if (seconds > 0) vorndsp_FeedbackForDecayClamped(loop, lines[kFirstComb + comb].delay.target(), seconds, sign);
        feedbacks[comb] = loop.feedback;
    }

    // `tone` (-1..1) pushes a brightness (0..1) towards one of its ends. A brightness gives the low pass's pole at
    // 48 kHz; at another rate the pole of the same corner.
    void setBrightness(float input, float left, float right, float tone, float sampleRate) {
        const auto pole = [tone, sampleRate](float bright) {
            return vorndsp_PoleAtRate(1 - std::lerp(bright, tone > 0 ? 1.f : 0.f, std::abs(tone)), sampleRate);
        };
        inputFilter.pole = pole(input);
        tankFilters[kLeft].pole = pole(left);
        tankFilters[kRight].pole = pole(right);
    }

    VornPoolLine pool;
    int lineLength = 0;  // of each line but the pre-delay, which takes the rest
};

using Buffer = std::array<float, kVornMaxSubBlock>;

// Gives the part of `buffer` that it has filled with (a + b) / 2 x gain, as the gain walks. Each sample's gain is
// worked out from its place, as VornGlide::at() does, so that neither loop waits on the one before and both vectorise;
// a steady gain takes no multiply for it.
std::span<float> monoSum(std::span<const float> a, std::span<const float> b, VornRamp<>::Walk gain, Buffer& buffer) {
    const float half = 0.5f * gain.value, halfStep = 0.5f * gain.step;
    if (halfStep == 0)
        for (size_t i = 0; i < a.size(); ++i) buffer[i] = (a[i] + b[i]) * half;
    else
        for (size_t i = 0; i < a.size(); ++i) buffer[i] = (a[i] + b[i]) * (half + halfStep * float(i + 1));
    return {buffer.data(), a.size()};
}

}  // namespace

struct vornfefx_reverb : VornAudioBlock<vornfefx_reverb, kParamCount> {
    static constexpr VornBlockType kType{kVornType_Reverb, "reverb", kMaskEffect, 0, 0x01000100, kFilterErrors};
    // clang-format off
    static constexpr auto kParams = join(
        rows({
            kIoModeRow,
            //        name          min max  def   step  text
                     {"in level",   -1, 1,   1,    0.02},
                     {"out level",  -1, 1,   1,    0.02},
                     {"in boost",   0,  2,   1,    0.02},
                     {"out boost",  0,  2,   1,    0.02},
                     {"dry level",  -1, 1,   0.87, 0.02},
                     {"wet level",  -1, 1,   0.87, 0.02},
            VornParam("preset sel", -1, 5.9, -1,   1,    showPreset).refreshes(),
            kSpare, kSpare,
                     {"dly smooth", -1, 1,   0,    0.02},
            kSpare, kSpare, kSpare, kSpare,
            delayRow("pre-delay", kPreDelay, 500),
                     {"pre-level",  0,  1,   1,    0.02, showTenthPercent},
                     {"tone",       -1, 1,   0,    0.02, showTenthPercent},
        }),
        VornParams<kInputLpf - kTone - 1>{},
        rows({
            unitRow("input lpf", kInputLpf),
            delayRow("apf 1 delay", kApf1Delay),   shiftRow("apf 1 shift", kApf1Shift),
            delayRow("apf 2 delay", kApf2Delay),   shiftRow("apf 2 shift", kApf2Shift),
            {"combs rt60", 0, 1, defaultOf(kDecay), 0.02, showDecay},
            delayRow("comb 1 delay", kComb1Delay), delayRow("comb 2 delay", kComb2Delay),
            delayRow("comb 3 delay", kComb3Delay), delayRow("comb 4 delay", kComb4Delay),
            unitRow("lpf out L", kLpfOutLeft),
            delayRow("apf 3 delay", kApf3Delay),   shiftRow("apf 3 shift", kApf3Shift),
            stereoOnly(delayRow("comb 5 delay", kComb5Delay)), stereoOnly(delayRow("comb 6 delay", kComb6Delay)),
            stereoOnly(delayRow("comb 7 delay", kComb7Delay)), stereoOnly(delayRow("comb 8 delay", kComb8Delay)),
            stereoOnly(delayRow("apf 4 delay", kApf4Delay)),   stereoOnly(shiftRow("apf 4 shift", kApf4Shift)),
            stereoOnly(unitRow("lpf out R", kLpfOutRight)),
            kSpare, kSpare,
        }),
        kFeedbackRows<"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8">);
    // clang-format on

    void Init() override {
        RateChanged();
        FIG::Init();
    }

    // The lines are as long as this rate needs, not the highest: they are most of a kit's memory.
    void RateChanged() override {
        if (!rateToCome())
            network.allocate(wholeSamples(kLongestPreDelaySeconds, sampleRate) + 1,
                             wholeSamples(kLongestLineSeconds, sampleRate) + 1);
        constexpr float kShiftGlideHz = 164.0f / 256;  // a time constant of a quarter of a second
        for (Shift& shift : shifts) shift.setCutoff(kShiftGlideHz, sampleRate);
        for (const int index : kShiftRows) ParamChanged(index);
        for (const int index : kDelayRows) ParamChanged(index);
        ParamChanged(kTone);
        ParamChanged(kDelaySmooth);
        // The lines are empty: nothing is heard that the shifts would glide over.
        for (Shift& shift : shifts) shift.jump();
    }

    void Reset() override {
        for (Shift& shift : shifts) shift.value = 0;
    }

    // The rows that a preset has set are saved themselves, and may have been edited since.
    int LoadChunk(VornChunkReader chunk) override {
        loading = true;
        const int result = LoadParams(chunk);
        loading = false;
        return result;
    }

    void ParamChanged(int index) override {
        switch (index) {
            case kPreset: return applyPreset(intParam(index));
            case kDelaySmooth:
                for (Network::Delay& line : network.lines) line.setSmoothing(param(index), sampleRate);
                return;
            case kDryLevel: return dry.set(param(index), *this);
            case kWetLevel: return wet.set(param(index), *this);
            case kPreLevel: return preDelayed.set(vorn_TaperPow6(param(index)), *this);
            case kTone:
            case kInputLpf:
            case kLpfOutLeft:
            case kLpfOutRight:
                return network.setBrightness(param(kInputLpf), param(kLpfOutLeft), param(kLpfOutRight), param(kTone),
                                             sampleRate);
            case kDecay:
                for (size_t comb = 0; comb < Network::kCombs; ++comb) updateFeedback(comb);
                return;
            default: Frame::ParamChanged(index);
        }
        if (index >= kFirstFeedbackScale) updateFeedback(size_t(index - kFirstFeedbackScale) % Network::kCombs);
        if (const size_t line = placeOf(index, kDelayRows); line < kDelayRows.size()) updateDelay(line);
        if (const size_t allpass = placeOf(index, kShiftRows); allpass < kShiftRows.size()) updateShift(allpass);
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        if (info.xflag == kVornParmKind_StereoOut) info.ena = portAssign.outputCount > 1;
        return info;
    }

    void BeginPass(const VornPass& pass) {
        dryWalk = dry.walk(pass);
        wetWalk = wet.walk(pass);
        network.preDelayed = preDelayed.walk(pass);
        for (size_t i = 0; i < shifts.size(); ++i) {
            const float from = shifts[i].value, to = shifts[i].advance(pass.count);
            network.shifts[i] = {from, (to - from) / float(pass.count)};
        }
        std::ranges::for_each(network.lines, &Network::Delay::arriveIfEmpty);
    }

    void ShredChannel(int, std::span<const float> in, std::span<float> out) { ShredStereo(in, in, out, {}); }

    // The dry signal is the mono sum too.
    void ShredStereo(std::span<const float> inA, std::span<const float> inB, std::span<float> outA,
                     std::span<float> outB) {
        Buffer dryInput, buffer;
        monoSum(inA, inB, InLevel(), dryInput);
        const auto diffused = monoSum(inA, inB, InLevel(), buffer);
        const auto storage = network.storage(*this);
        const bool rungOut = network.passSilence(storage, diffused);
        if (!rungOut) network.diffuse(storage, diffused);

        for (const auto& [tank, out] : {std::pair{Network::kLeft, outA}, {Network::kRight, outB}}) {
            if (out.empty()) continue;
            if (rungOut)
                std::ranges::fill(out, 0.f);
            else
                network.ring(storage, tank, diffused, out);
            mix(dryInput, out);
        }
    }

private:
    // out = wet x out + dry x input, each under the out level, in stretches while a level moves. Steady gains, the
    // usual case, are two multiplies a sample; moving ones are worked out from each sample's place, which vectorises.
    void mix(const Buffer& input, std::span<float> out) const {
        const Walk level = OutLevel();
        const bool moves = dryWalk.moves() || wetWalk.moves() || level.step != 0;
        if (!moves) {
            const float wetGain = wetWalk.stretch(0, 0).value * level.value;
            const float dryGain = dryWalk.stretch(0, 0).value * level.value;
            for (size_t i = 0; i < out.size(); ++i) out[i] = out[i] * wetGain + input[i] * dryGain;
            return;
        }
        for (const auto [start, length] : VornStretches(int(out.size()), moves)) {
            const Walk dryGain = dryWalk.stretch(start, length), wetGain = wetWalk.stretch(start, length);
            const float outStart = level.value + float(start) * level.step;
            for (int i = 0; i < length; ++i) {
                const float after = float(i + 1), gain = outStart + after * level.step;
                float& sample = out[size_t(start + i)];
                sample = (sample * (wetGain.value + after * wetGain.step) +
                          input[size_t(start + i)] * (dryGain.value + after * dryGain.step)) *
                         gain;
            }
        }
    }

    static size_t placeOf(int index, std::span<const int> list) {
        return size_t(std::ranges::find(list, index) - list.begin());
    }

    void applyPreset(int preset) {
        if (loading || preset < 0) return;
        for (const PresetRow& row : kPresets) ParamSet(row.index, float(row.values[preset]));
        for (int index = kFirstFeedbackScale; index < kParamCount; ++index) ParamSet(index, 1);
        for (Network::Delay& line : network.lines) line.delay.arrive();
    }

    void updateDelay(size_t line) {
        network.setDelay(line, param(kDelayRows[line]), sampleRate);
        if (line >= Network::kFirstComb) updateFeedback(line - Network::kFirstComb);
    }

    void updateFeedback(size_t comb) {
        const float seconds = decaySeconds(param(kDecay)) * param(kFirstFeedbackScale + int(comb));
        network.setDecay(comb, seconds, param(kFirstFeedbackPolarity + int(comb)) > 0.5f ? 1 : -1, sampleRate);
    }

    // Only a running copy glides, so new copies start at their targets.
    void updateShift(size_t allpass) {
        Shift& shift = shifts[allpass];
        shift.target = param(kShiftRows[allpass]);
        if (!isRunning()) shift.jump();
    }

    using Level = VornLawRamp<vorn_TaperPow6>;
    using Shift = VornFollower<>;

    Reverberator network;
    std::array<Shift, Network::kAllpasses> shifts;
    Level dry, wet;
    VornRamp<> preDelayed{1};
    Level::Walk dryWalk{}, wetWalk{};
    bool loading = false;
};

// Fully wet, with no gains.
struct vornfefx_reverbfixed : VornAudioBlock<vornfefx_reverbfixed, 1> {
    static constexpr VornBlockType kType{kVornType_ReverbB, "reverb B [u]", kMaskEffect, 0, 1, kFilterErrors};
    static constexpr auto kParams = rows({kIoModeRow});

    void Init() override {
        std::ranges::transform(kShiftRows, network.shifts.begin(), defaultOf);
        RateChanged();
        FIG::Init();
    }

    // It opens with a sweep: every line starts as long as its storage at 48 kHz, 417 ms, and glides to its delay as
    // it glides there, in seconds at every rate. The lines hold that opening at this rate, and start empty.
    void RateChanged() override {
        const int opening = std::max(kLineLength, wholeSamples(kLineLength / kOpeningRate, sampleRate));
        network.allocate(opening, opening);
        const float glideRate = float(double(VornDelayGlide::kNominalRate) * sampleRate / kOpeningRate);
        for (Network::Delay& line : network.lines) {
            line.delay.setCutoff(VornDelayLine::kDefaultGlideHz, glideRate);
            line.delay.jumpTo(wholeSamples(kLineLength / kOpeningRate, sampleRate));
        }
        constexpr float kDecaySeconds = 1.8f;
        for (size_t line = 0; line < Network::kLines; ++line)
            network.setDelay(line, defaultOf(kDelayRows[line]), sampleRate);
        for (size_t comb = 0; comb < Network::kCombs; ++comb) network.setDecay(comb, kDecaySeconds, 1, sampleRate);
        network.setBrightness(defaultOf(kInputLpf), defaultOf(kLpfOutLeft), defaultOf(kLpfOutRight), 0, sampleRate);
    }

    void ShredChannel(int, std::span<const float> in, std::span<float> out) {
        Buffer unheard;
        ShredStereo(in, in, out, {unheard.data(), out.size()});
    }

    void ShredStereo(std::span<const float> inA, std::span<const float> inB, std::span<float> outA,
                     std::span<float> outB) {
        Buffer buffer;
        const auto diffused = monoSum(inA, inB, {1, 0}, buffer);
        const auto storage = network.storage(*this);
        if (network.passSilence(storage, diffused)) {
            std::ranges::fill(outA, 0.f);
            std::ranges::fill(outB, 0.f);
            return;
        }
        network.diffuse(storage, diffused);
        network.ring(storage, Network::kLeft, diffused, outA);
        network.ring(storage, Network::kRight, diffused, outB);
    }

private:
    Reverberator network;
};

template struct VornRegistered<vornfefx_reverb>;
template struct VornRegistered<vornfefx_reverbfixed>;
