// "comb" and "comb lpf": a short delay line for each channel, tuned by time and key.
#include "dsp/delay_line.h"
#include "dsp/denormal.h"
#include "filter/processor.h"
#include "params/filters.h"

namespace {

constexpr VornParam kDelayTimeRow{"delay time", 0.0001, 0.04088, 0.004088, 0.02, show<"%0.1f mSec", 1000>};
constexpr VornParam kClipThreshRow{"clip thresh", -12, 24, 6, 0.02, show<"%+3.2fdB">};
constexpr VornParam kKeyTrackRow{"key track", -200, 200, 0, 0.02};

// What one sample gives: the value for the line, and the output.
struct CombStep {
    float written, out;
};

}  // namespace

// `Param` is the block's parameter enum. The delay jumps for a note and glides for a knob.
template <class Block, class Param>
struct VornComb : VornAudioBlock<Block, Param::kParamCount> {
    using Frame = typename VornComb::VornAudioBlock;

    void Init() override {
        SetGlideRate();
        Frame::Init();
    }

    void RateChanged() override {
        SetGlideRate();
        this->Reset();
        JumpToDelay();
    }

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        if (event.code == kEvent_NoteOn || event.code == kEvent_NoteUpdate) this->Reset();
        note = event.dataA;
        JumpToDelay();
        this->runState = kStageStarted;
        return KIV_OK;
    }

    void ParamChanged(int index) override {
        Frame::ParamChanged(index);
        if (index == Param::kDelayTime || index == Param::kKeyTrack) GlideToDelay();
        if (index == Param::kClipThresh) limit = dbToGain(this->param(index));
    }

protected:
    // `step` is given the input after its gain, and the delayed sample.
    template <class Step>
    void Run(int channel, std::span<const float> in, std::span<float> out, Step step) {
        const float drive = this->inGain();
        VornDelayLine line = lines[channel];
        for (size_t i = 0; i < in.size(); ++i) {
            const CombStep result = step(in[i] * drive + kDenormalGuard, line.read(samples[channel]));
            line.write(samples[channel], result.written);
            out[i] = result.out;
        }
        lines[channel] = line;
    }

    auto Clipper() const {
        return [limit = limit](float x) { return std::min(std::max(x, -limit), limit); };
    }

private:
    void SetGlideRate() {
        for (VornDelayLine& line : lines) line.delay.setCutoff(VornDelayLine::kDefaultGlideHz, this->sampleRate);
    }

    void GlideToDelay() {
        const float time = this->param(Param::kDelayTime) / vorn_KeyTrackRatio(note, this->param(Param::kKeyTrack));
        const int length = toInt(std::clamp(time, kDelayTimeRow.min, kDelayTimeRow.max) * this->sampleRate);
        for (VornDelayLine& line : lines) line.delay.glideTo(std::min(length, VornDelayLine::kInlineLength));
    }

    void JumpToDelay() {
        GlideToDelay();
        for (VornDelayLine& line : lines) line.delay.arrive();
    }

    int note = kTrackingCentreNote;
    float limit = 1;
    std::array<VornDelayLine, 2> lines;
    std::array<std::array<float, VornDelayLine::kInlineLength>, 2> samples{};
};

struct vornfflt_comb : VornComb<vornfflt_comb, combblock::Param> {
    using enum combblock::Param;

    static constexpr auto kType = processorType(kVornType_Comb, "comb", 0, 0x00500101);
    static constexpr std::array kModeNames{"juju", "floi", "wirev", "wifwd"};
    static constexpr auto kParams = withLevelRows({
        {"damping", 0, 1, 0.2, 0.02, showTenthPercent},
        {"feedback", -1, 1, 0.3, 0.02, showTenthPercent},
        kDelayTimeRow,
        {"mode", 0, 3.9, 0, 0.5, showName<kModeNames>},
        kClipThreshRow,
        kKeyTrackRow,
    });

    void Reset() override { lowPassed = {}; }

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        const float feedback = param(kFeedback), damping = param(kDamping), rest = 1 - damping, level = outGain();
        const auto clip = Clipper();
        float low = lowPassed[channel];
        switch (intParam(kMode)) {
            case combblock::kJuju:  // "damping" is a low pass in the feedback
                Run(channel, in, out, [&](float x, float delayed) {
                    low = rest * delayed + damping * low;
                    return CombStep{clip(x + feedback * low), delayed * level};
                });
                break;
            case combblock::kFloi:  // it fades from the delayed signal to the input
                Run(channel, in, out, [&](float x, float delayed) {
                    return CombStep{clip(x + feedback * delayed), (rest * delayed + damping * x) * level};
                });
                break;
            case combblock::kWirev:  // it turns the input down
                Run(channel, in, out, [&](float x, float delayed) {
                    const float sum = rest * x + feedback * delayed;
                    return CombStep{clip(sum), sum * level};
                });
                break;
            default:  // likewise, but feeding forward
                Run(channel, in, out, [&](float x, float delayed) {
                    return CombStep{x, clip(rest * x + feedback * delayed) * level};
                });
        }
        lowPassed[channel] = low;
    }

    std::array<float, 2> lowPassed{};
};

// A plain feedback comb, limited after its output gain and not within the loop.
struct vornfflt_comblpf : VornComb<vornfflt_comblpf, comblpf::Param> {
    static constexpr auto kType = processorType(kVornType_CombLpf, "comb lpf", 0);
    static constexpr auto kParams = withLevelRows(
        {{"lpf feedback", -1, 1, 0, 0.02, showTenthPercent}, kDelayTimeRow, kSpare, kClipThreshRow, kKeyTrackRow});

    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        constexpr float kMostPositive = 0.7f;
        const float knob = param(comblpf::kFeedback), feedback = knob > 0 ? knob * kMostPositive : knob;
        Run(channel, in, out, [feedback, level = outGain(), clip = Clipper()](float x, float delayed) {
            return CombStep{x + feedback * delayed, clip(delayed * level)};
        });
    }
};

template struct VornRegistered<vornfflt_comb>;
template struct VornRegistered<vornfflt_comblpf>;
