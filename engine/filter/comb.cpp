// "comb" and "comb lpf": a short delay line for each channel, tuned by time and key.
#include "core/ramp.h"
#include "dsp/delay_line.h"
#include "dsp/denormal.h"
#include "dsp/glide.h"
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

// `Param` is the block's parameter enum. The delay jumps for a note and glides for a knob. The block has
//     float FeedbackGain() const;  // what its feedback row asks for
//     void ClearOwn();             // forgets its own memories, beside the lines
// and its feedback and damping glide across each render.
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
        note = event.dataA;
        JumpToDelay();
        this->runState = kStageStarted;
        return KIV_OK;
    }

    bool HearsKeys() const override { return !this->bypassed && this->param(Param::kKeyTrack) != 0; }

    void ParamChanged(int index) override {
        Frame::ParamChanged(index);
        if (index == Param::kDelayTime || index == Param::kKeyTrack) GlideToDelay();
        if (index == Param::kClipThresh) limit = dbToGain(this->param(index));
        if (index == Param::kFeedback) feedback.set(static_cast<const Block&>(*this).FeedbackGain(), *this);
        if constexpr (requires { Param::kDamping; })
            if (index == Param::kDamping) damping.set(this->param(index), *this);
    }

    void BeginPass(const VornPass& pass) {
        feedbackGlide = VornGlide<>::of(feedback.walk(pass));
        dampingGlide = VornGlide<>::of(damping.walk(pass));
    }

    // A new note starts from silence, as in every other filter; a legato note rings on through the lines.
    void Reset() override {
        for (VornDelayLine& line : lines) line.Reset();
        static_cast<Block&>(*this).ClearOwn();
    }

protected:
    // `step` is given the input after its gain, and the delayed sample.
    template <class Step>
    void Run(int channel, std::span<const float> in, std::span<float> out, VornGlide<> drive, Step step) {
        VornDelayLine line = lines[channel];
        for (size_t i = 0; i < in.size(); ++i) {
            const CombStep result = step(in[i] * drive.next() + kDenormalGuard, line.read(samples[channel]));
            line.write(samples[channel], result.written);
            out[i] = result.out;
        }
        lines[channel] = line;
    }

    auto Clipper() const {
        return [limit = limit](float x) { return std::min(std::max(x, -limit), limit); };
    }

    VornGlide<> feedbackGlide, dampingGlide;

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
    VornRamp<> feedback, damping;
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

    void ClearOwn() { lowPassed = {}; }
    float FeedbackGain() const { return param(kFeedback); }

    // Its output level comes last, so a level whose law bends is applied around it.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            shred(channel, in, out, drive, level);
        });
    }

private:
    void shred(int channel, std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
        VornGlide<> feedback = feedbackGlide, damping = dampingGlide;
        const auto clip = Clipper();
        float low = lowPassed[channel];
        // Each step moves the glides on by one sample: the gain of the feedback, the damping, and the rest.
        const auto next = [&] { return std::tuple{feedback.next(), damping.next(), level.next()}; };
        switch (intParam(kMode)) {
            case combblock::kJuju:  // "damping" is a low pass in the feedback
                Run(channel, in, out, drive, [&](float x, float delayed) {
                    const auto [feed, damp, after] = next();
                    low = (1 - damp) * delayed + damp * low;
                    return CombStep{clip(x + feed * low), delayed * after};
                });
                break;
            case combblock::kFloi:  // it fades from the delayed signal to the input
                Run(channel, in, out, drive, [&](float x, float delayed) {
                    const auto [feed, damp, after] = next();
                    return CombStep{clip(x + feed * delayed), ((1 - damp) * delayed + damp * x) * after};
                });
                break;
            case combblock::kWirev:  // it turns the input down
                Run(channel, in, out, drive, [&](float x, float delayed) {
                    const auto [feed, damp, after] = next();
                    const float sum = (1 - damp) * x + feed * delayed;
                    return CombStep{clip(sum), sum * after};
                });
                break;
            default:  // likewise, but feeding forward
                Run(channel, in, out, drive, [&](float x, float delayed) {
                    const auto [feed, damp, after] = next();
                    return CombStep{x, clip((1 - damp) * x + feed * delayed) * after};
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

    void ClearOwn() {}
    float FeedbackGain() const {
        constexpr float kMostPositive = 0.7f;
        const float knob = param(comblpf::kFeedback);
        return knob > 0 ? knob * kMostPositive : knob;
    }

    // The output level lies inside the limit: it glides in one line across the render.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        Run(channel, in, out, InLevel(),
            [feedback = feedbackGlide, level = VornGlide<>::of(OutLevel()), clip = Clipper()](float x,
                                                                                              float delayed) mutable {
                return CombStep{x + feedback.next() * delayed, clip(delayed * level.next())};
            });
    }
};

template struct VornRegistered<vornfflt_comb>;
template struct VornRegistered<vornfflt_comblpf>;
