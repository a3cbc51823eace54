// "comb" and "comb lpf": a short delay line for each channel, tuned by time and key.
#include "core/ramp.h"
#include "dsp/delay_line.h"
#include "dsp/denormal.h"
#include "dsp/glide.h"
#include "dsp/one_pole.h"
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
//     double LoopDelay() const;    // what its loop delays low frequencies by beside the line, in samples
//     void ClearOwn();             // forgets its own memories, beside the lines
// and its feedback and damping glide across each render.
//
// The loop is as long as the time at every rate, to a fraction of a sample, so that a string tunes to its key: the
// line holds whole samples, and an all-pass (a + 1/z) / (1 + a/z), a = (1 - d) / (1 + d), delays the low frequencies
// by the rest d, from a half to one and a half samples, where its delay is flattest. (Whole samples and a damping
// left a string at C3 1.3 cents sharp at 48 kHz and 3.7 cents flat at 192 kHz.)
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
        if constexpr (requires { Param::kDamping; }) {
            damping.set(static_cast<const Block&>(*this).DampingGain(), *this);
            damping.jump();
        }
    }

    int Event(const kivMediaEvent& event) override {
        if (!startsNote(event)) return KIV_OK;
        note = event.dataA;
        JumpToDelay();
        arriveAtFirstPass = true;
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
            if (index == Param::kDamping || index == Param::kMode) {
                damping.set(static_cast<const Block&>(*this).DampingGain(), *this);
                GlideToDelay();
            }
    }

    void BeginPass(const VornPass& pass) {
        // A note's delay is the one that its routes give at its first render, not the one that the last note's left
        // in the row when the note came: from that, a later note glided where the first did not.
        if (std::exchange(arriveAtFirstPass, false))
            for (VornDelayLine& line : lines) line.delay.arrive();
        feedbackGlide = feedback.walk(pass);
        dampingGlide = damping.walk(pass);
    }

    // A new note starts from silence, as in every other filter; a legato note rings on through the lines.
    void Reset() override {
        for (VornDelayLine& line : lines) line.Reset();
        fractions = {};
        static_cast<Block&>(*this).ClearOwn();
    }

protected:
    // `step(state, x, delayed)` is given the input after its gain and the delayed sample, and moves `state` (its glides
    // and memories) on by one sample; the state comes back as the run leaves it. Both stay in registers.
    template <class State, class Step>
    State Run(int channel, std::span<const float> in, std::span<float> out, VornGlide<> drive, State state, Step step) {
        Fraction fraction = fractions[channel];
        const float a = allPass;
        lines[channel].run(samples[channel], in.size(), [&](size_t i, float whole) {
            const float delayed = a * (whole - fraction.out) + fraction.in;
            fraction = {whole, delayed};
            const CombStep result = step(state, in[i] * drive.next() + kDenormalGuard, delayed);
            out[i] = result.out;
            return result.written;
        });
        fractions[channel] = fraction;
        return state;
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
        const double loop = double(std::clamp(time, kDelayTimeRow.min, kDelayTimeRow.max)) * this->sampleRate;
        const double rest = std::max(loop - static_cast<const Block&>(*this).LoopDelay(), 1.0);
        const int whole = std::clamp(int(std::floor(rest - 0.5)), 1, VornDelayLine::kInlineLength);
        const double fraction = std::clamp(rest - whole, 0.0, 1.5);
        allPass = float((1 - fraction) / (1 + fraction));
        for (VornDelayLine& line : lines) line.delay.glideTo(whole);
    }

    void JumpToDelay() {
        GlideToDelay();
        for (VornDelayLine& line : lines) line.delay.arrive();
    }

    // The all-pass's last input and output.
    struct Fraction {
        float in = 0, out = 0;
    };

    int note = kTrackingCentreNote;
    bool arriveAtFirstPass = false;
    float limit = 1;
    float allPass = 0;
    std::array<Fraction, 2> fractions{};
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
    // The low pass's delay at low frequencies, p / (1 - p).
    double LoopDelay() const {
        if (intParam(kMode) != combblock::kJuju) return 0;
        const double pole = std::clamp(double(DampingGain()), 0.0, 0.999);
        return pole / (1 - pole);
    }
    // As a low pass in the feedback the damping is its pole at 48 kHz, and elsewhere the pole of the same corner: a
    // string then loses as much in each of its round trips at every rate. As a blend it is the blend itself.
    float DampingGain() const {
        const float knob = param(kDamping);
        return intParam(kMode) == combblock::kJuju ? vorndsp_PoleAtRate(knob, sampleRate) : knob;
    }

    // Its output level comes last, so a level whose law bends is applied around it.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        WithLevelGlides(in, out, [&](std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
            shred(channel, in, out, drive, level);
        });
    }

private:
    // The glides, which each step moves on by one sample, and the damping's memory.
    struct State {
        VornGlide<> feedback, damping, level;
        float low;

        auto next() { return std::tuple{feedback.next(), damping.next(), level.next()}; }
    };

    void shred(int channel, std::span<const float> in, std::span<float> out, Walk drive, Walk level) {
        const auto clip = Clipper();
        const State start{feedbackGlide, dampingGlide, level, lowPassed[channel]};
        const auto run = [&](auto step) { lowPassed[channel] = Run(channel, in, out, drive, start, step).low; };
        switch (intParam(kMode)) {
            case combblock::kJuju:  // "damping" is a low pass in the feedback
                run([clip](State& state, float x, float delayed) {
                    const auto [feed, damp, after] = state.next();
                    state.low = (1 - damp) * delayed + damp * state.low;
                    return CombStep{clip(x + feed * state.low), delayed * after};
                });
                break;
            case combblock::kFloi:  // it fades from the delayed signal to the input
                run([clip](State& state, float x, float delayed) {
                    const auto [feed, damp, after] = state.next();
                    return CombStep{clip(x + feed * delayed), ((1 - damp) * delayed + damp * x) * after};
                });
                break;
            case combblock::kWirev:  // it turns the input down
                run([clip](State& state, float x, float delayed) {
                    const auto [feed, damp, after] = state.next();
                    const float sum = (1 - damp) * x + feed * delayed;
                    return CombStep{clip(sum), sum * after};
                });
                break;
            default:  // likewise, but feeding forward
                run([clip](State& state, float x, float delayed) {
                    const auto [feed, damp, after] = state.next();
                    return CombStep{x, clip((1 - damp) * x + feed * delayed) * after};
                });
        }
    }

    std::array<float, 2> lowPassed{};
};

// A plain feedback comb, limited after its output gain and not within the loop.
struct vornfflt_comblpf : VornComb<vornfflt_comblpf, comblpf::Param> {
    static constexpr auto kType = processorType(kVornType_CombLpf, "comb lpf", 0);
    static constexpr auto kParams = withLevelRows(
        {{"lpf feedback", -1, 1, 0, 0.02, showTenthPercent}, kDelayTimeRow, kSpare, kClipThreshRow, kKeyTrackRow});

    void ClearOwn() {}
    double LoopDelay() const { return 0; }
    float FeedbackGain() const {
        constexpr float kMostPositive = 0.7f;
        const float knob = param(comblpf::kFeedback);
        return knob > 0 ? knob * kMostPositive : knob;
    }

    // The output level lies inside the limit: it glides in one line across the render.
    void ShredChannel(int channel, std::span<const float> in, std::span<float> out) {
        Run(channel, in, out, InLevel(), std::pair{feedbackGlide, OutLevel()},
            [clip = Clipper()](auto& glides, float x, float delayed) {
                auto& [feedback, level] = glides;
                return CombStep{x + feedback.next() * delayed, clip(delayed * level.next())};
            });
    }
};

template struct VornRegistered<vornfflt_comb>;
template struct VornRegistered<vornfflt_comblpf>;
