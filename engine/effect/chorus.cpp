// Flanger, chorus and delarys: on each channel an oscillator sweeps a short delay between two bounds. The delay gets a
// new target once for each sub-block, and bends there smoothly across the render.
#include <functional>

#include "core/common_rows.h"
#include "dsp/mod_osc.h"
#include "effect/delay_effect.h"
#include "params/effects.h"

using namespace fxchorus;

namespace {

// The sweep type row shows these names and counts from 0, so their order has to agree with the ids
// that SweepRange::at switches on.
constexpr std::array kSweepNames{"centered", "center lo", "center hi", "full lo", "full hi"};

// In samples.
struct SweepRange {
    // Kept as lower <= centre <= upper by updateRanges. They are already multiplied by the sample
    // rate, so a new rate makes them stale until RateChanged fills them again.
    float lower = 0, centre = 0, upper = 0;

    // `swing` is -1..1.
    float at(int sweep, float swing) const {
        // Sweeps other than the centered one use just the size of the swing, so both halves of a
        // bipolar LFO push the same way. With bounds of 960, 1440 and 1920 and a swing of -0.25,
        // centered and center lo give 1320, center hi 1560, full lo 1200 and full hi 1680.
        const float size = std::abs(swing);
        switch (sweep) {
            case kCenterLo: return std::lerp(centre, lower, size);
            case kCenterHi: return std::lerp(centre, upper, size);
            case kFullLo: return std::lerp(lower, upper, size);
            case kFullHi: return std::lerp(upper, lower, size);
            default: return std::lerp(centre, swing < 0 ? lower : upper, size);
        }
    }
};

}  // namespace

// BeginPass steps the oscillators and gives both lines their targets, then ShredChannel runs one
// line through Kernel, a member function of VornDelayLine. LongestMs scales the two delay rows and
// sizes the lines, so the same knob position means a longer time in a block with a larger one.
template <class Block, int LongestMs, auto Kernel>
struct VornSweptDelay : VornTriggeredBlock<Block, kParamCount> {
    using Frame = VornTriggeredBlock<Block, kParamCount>;
    using Frame::intParam, Frame::isOn, Frame::param, Frame::sampleRate;

    // clang-format off
    static constexpr auto kParams = withLevelRows({
        //        name           min   max    def     step  text
                 {"dry level",   -1,   1,     0,      0.02, showPercent},
                 {"wet level",   -1,   1,     0.89,   0.02, showPercent},
                 {"rate",        0.01, 25,    0.23,   0.01},
        VornParam("rate fine",   -1,   1,     0,      0.01, show<"%+0.2fHz">).refreshes(),
                 shapeRow("shape"),
                 {"depth",       -1,   1,     0.085,  0.02, showPercent},
                 {"width",       -1,   1,     0,      0.02, showPercent},
                 {"sweep type",  0,    4.9,   0,      0.5,  showName<kSweepNames>},
                 {"center bias", -0.9, 0.9,   0,      0.02, showPercent},
                 {"feedback",    -1,   1,     -0.007, 0.02, showPercent},
                 {"delay min",   0,    1,     0.2,    0.02, show<"%0.1fms", LongestMs>},
                 {"delay max",   0,    1,     0.4,    0.02, show<"%0.1fms", LongestMs>},
        VornParam("time smooth", -1,   1,     -0.55,  0.02, showPercent).refreshes(),
        kSpare, kSpare,
                 {"lfo AB lock", 0,    1,     0,      0.5,  showSwitch<>},
                 phaseRow("lfo A phase"), phaseRow("lfo B phase"),
        triggerRow("rst trig"), triggerRow("rst trig A"), triggerRow("rst trig B"),
        triggerRow("frz gate"), triggerRow("frz gate A"), triggerRow("frz gate B"),
        kSpare, kSpare, kSpare,
        VornParam("lfo A out",   -1,   1,     0,      0.01).output(),
        VornParam("lfo B out",   -1,   1,     0,      0.01).output(),
        VornParam("lfo A gate",  0,    1,     0,      1,    showSwitch<>).output(),
        VornParam("lfo B gate",  0,    1,     0,      1,    showSwitch<>).output(),
    });
    // clang-format on

    void Init() override {
        // Sizing for the highest rate lets RateChanged leave the memory alone. For 100 ms the
        // lines get 20001 and 30001 samples.
        constexpr int kSamplesPerMs = 200;  // at the highest rate
        lines[0].allocate(LongestMs * kSamplesPerMs + 1);
        lines[1].allocate(LongestMs * kSamplesPerMs * 3 / 2 + 1);  // "width" stretches this channel by up to a half
        lfos[0].seed = 1;
        lfos[1].seed = 1 << 16;
        // Puts the oscillators, ranges and smoothing on the current rate before the base's Init
        // runs.
        RateChanged();
        FIG::Init();
    }

    void RateChanged() override {
        for (VornModOsc& lfo : lfos) vorndsp_ModOscSetRate(lfo, sampleRate);
        // The ranges are held in samples, so the same milliseconds need new numbers at a new rate.
        updateRanges();
        ParamChanged(kTimeSmooth);
    }

    void Triggered(int index) {
        // The common row matches both tests and restarts both oscillators; the A and B rows match
        // one each.
        if (index == kResetTrig || index == kResetTrigA) vorndsp_ModOscRestart(lfos[0]);
        if (index == kResetTrig || index == kResetTrigB) vorndsp_ModOscRestart(lfos[1]);
    }

    void ParamChanged(int index) override {
        // Depth, sweep type, feedback, the LFO lock and the freeze gates have no case here,
        // because the render reads those rows afresh.
        switch (index) {
            case kRate:
            case kRateFine:
                // The two rate rows add up to one frequency, so a change of either one sets the
                // sum again on both oscillators.
                for (VornModOsc& lfo : lfos) vorndsp_ModOscSetFreq(lfo, param(kRate) + param(kRateFine));
                return;
            case kShape: lfos[0].shape = lfos[1].shape = intParam(index); return;
            case kWidth:
            case kCenterBias:
            case kDelayMin:
            case kDelayMax: return updateRanges();
            case kTimeSmooth:
                for (VornDelayLine& line : lines) line.SetSmoothing(param(index), sampleRate);
                return;
            case kDryLevel: return levels.setDry(param(index), *this);
            case kWetLevel: return levels.setWet(param(index), *this);
            case kPhaseA:
            // The subtraction picks the oscillator, so the phase B row has to follow phase A
            // directly.
            case kPhaseB: return vorndsp_ModOscSetPhase(lfos[size_t(index - kPhaseA)], param(index));
            default: return Frame::ParamChanged(index);
        }
    }

    float ParamValue(int index) const override {
        // The gate rows come after the LFO value rows, which come after the settings, so the
        // highest range must be tested first.
        if (index >= kLfoGateA) return lfos[size_t(index - kLfoGateA)].inFirstHalf();
        return index >= kLfoOutA ? lfoValues[size_t(index - kLfoOutA)] : param(index);
    }

    VornText ParamText(int index, float value) const override {
        // Shows the sum that the oscillators get, with a floor of zero: a rate of 0.23 with a fine
        // rate of -0.5 reads 0.00Hz.
        if (index == kRate) return show<"%0.2fHz">(std::max(value + param(kRateFine), 0.f));
        return Frame::ParamText(index, value);
    }

    // The sweep's target for this render is where its LFO stands at the render's last sample.
    void BeginPass(const VornPass& pass) {
        for (size_t side = 0; side < lines.size(); ++side) {
            // Side 0 must go first, since a locked side 1 copies the value just stored for it.
            // While locked, the second oscillator is not stepped and stays where it was.
            lfoValues[side] = side == 1 && isOn(kLfoLock) ? lfoValues[0] : stepLfo(int(side), pass.count);
            const float swing = lfoValues[side] * vorn_TaperPow6(param(kDepth));
            // The target has to be set before beginRender, which starts the glide over this
            // render's samples.
            lines[side].delay.glideTo(ranges[side].at(intParam(kSweepType), swing));
            lines[side].delay.beginRender(pass.count);
        }
        // Both channels read the level walks started here, so this is done once for the pass and
        // not in ShredChannel.
        levels.begin(pass);
    }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        VornPooledDelay& line = lines[size_t(channel)];
        this->WithLevels(in, out, [&](auto in, auto out, float inGain, float outGain) {
            // Of the mix read from the rows, just the feedback lasts: the gains are replaced by
            // those of WithLevels, and dry and wet by the gliding levels in levels.render.
            VornDelayMix mix = this->mixOf(kDryLevel, kWetLevel, kFeedback);
            mix.inGain = inGain;
            mix.outGain = outGain;
            levels.render(in, out, mix, [&](auto in, auto out, const VornDelayMix& mix) {
                // While a level moves, this runs once for each stretch of the render, so the line
                // itself has to carry its state from call to call.
                std::invoke(Kernel, static_cast<VornDelayLine&>(line), line.samples(*this), in, out, mix);
            });
        });
    }

private:
    // The value at the last sample of the sub-block.
    float stepLfo(int channel, int samples) {
        VornModOsc& lfo = lfos[size_t(channel)];
        // Set before the oscillator is advanced, so that a gate takes effect within this
        // sub-block. Either the common gate or the channel's own one holds it.
        lfo.hold = isOn(kFreezeGate) || isOn(kFreezeGateA + channel);
        return vornwav_SkipAndReadCycle(lfo, samples);
    }

    void updateRanges() {
        constexpr float kLongest = LongestMs / 1000.f, kNarrowest = 0.001f;
        // The two delay rows may stand in either order; the smaller is taken as the start of the
        // range.
        const float from = kLongest * std::min(param(kDelayMin), param(kDelayMax));
        const float to = kLongest * std::max(param(kDelayMin), param(kDelayMax));
        // Leaves room for the narrowest range at the top. With both rows at 1 and a longest delay
        // of 100 ms, lower becomes 99 ms and upper 100 ms.
        const float lower = std::min(from, kLongest - kNarrowest) * sampleRate;
        const float upper = std::clamp(from + kNarrowest, to, kLongest) * sampleRate;
        // The bias moves the centre by a share of half the range. Between 960 and 1920, a bias of
        // 0 gives 1440 and one of 0.9 gives 1872.
        const float centre = lower + (upper - lower) / 2 * (1 + param(kCenterBias));
        ranges[0] = {lower, centre, upper};

        // Stretches the distance from the lower bound, which itself stays put, and drops fractions
        // of a sample. From 960, a width of 1 moves 1920 to 2400, and a width of -1 moves it to
        // 1440.
        const auto widened = [&](float samples) { return std::trunc(samples + (samples - lower) * param(kWidth) / 2); };
        ranges[1] = {widened(lower), widened(centre), widened(upper)};
    }

    std::array<VornModOsc, 2> lfos;
    // The raw oscillator values, before depth is applied. BeginPass writes them and ParamValue
    // reports them on the LFO output rows.
    std::array<float, 2> lfoValues{};
    std::array<SweepRange, 2> ranges;
    std::array<VornPooledDelay, 2> lines;
    VornDelayLevels levels;
};

struct vornfefx_flanger : VornSweptDelay<vornfefx_flanger, 50, &VornDelayLine::RenderInterp> {
    static constexpr VornBlockType kType{kVornType_Flanger, "flanger",  kMaskEffect,
                                         kFigSource,        0x01000100, kFilterErrors};
};

struct vornfefx_chorus : VornSweptDelay<vornfefx_chorus, 100, &VornDelayLine::RenderInterp> {
    static constexpr VornBlockType kType{kVornType_Chorus, "chorus",   kMaskEffect,
                                         kFigSource,       0x01000100, kFilterErrors};
};

// Uses RenderWhole where the flanger and chorus use RenderInterp; the sweep, rows and ranges are
// the same as the chorus has.
struct vornfefx_delarys : VornSweptDelay<vornfefx_delarys, 100, &VornDelayLine::RenderWhole> {
    static constexpr VornBlockType kType{kVornType_Delarys, "delarys [u]", kMaskEffect,
                                         kFigSource,        0x00010000,    kFilterErrors};
};

template struct VornRegistered<vornfefx_flanger>;
template struct VornRegistered<vornfefx_chorus>;
template struct VornRegistered<vornfefx_delarys>;
