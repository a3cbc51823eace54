// Dual delay: two chains, each a pre-delay and a main delay that can run backwards or freeze, panned into the output.
#include "dsp/buffer.h"
#include "effect/delay_effect.h"
#include "params/effects.h"

using namespace fxdual;

namespace {

// In the order of the output and trigger rows.
enum StageIndex { kPreA, kPreB, kMainA, kMainB, kStageCount };

// Row ids of one stage, so that the four stages can share their code. They are listed one by one
// because a stage's rows are not evenly spaced: a main delay has its chain's level and pan between
// its dry mix and its reverse switch.
struct StageRows {
    int time, timeFast, clock, feedback, dryMix, reverse, freeze;
};

// clang-format off
constexpr StageRows kStageRows[kStageCount]{
    {kAPreTime, kAPreTimeFast, kAPreClock, kAPreFeedback, kAPreDryMix, kAPreReverse, kAPreFreeze},
    {kBPreTime, kBPreTimeFast, kBPreClock, kBPreFeedback, kBPreDryMix, kBPreReverse, kBPreFreeze},
    {kATime,    kATimeFast,    kAClock,    kAFeedback,    kADryMix,    kAReverse,    kAFreeze},
    {kBTime,    kBTimeFast,    kBClock,    kBFeedback,    kBDryMix,    kBReverse,    kBFreeze},
};

// The chain and stage names are joined in front of each row's own name, so one table serves the
// pre-delays and the main delays. The time is a share of the longest delay and not seconds.
template <VornLiteral Chain, VornLiteral Stage>
constexpr auto kTimeRows = rows({
    VornParam(joinedName<Chain, Stage, "time">,      0,  1,   0.2, 0.01).refreshes(),
    VornParam(joinedName<Chain, Stage, "time fast">, 0,  1,   0.2, 0.01).refreshes(),
    VornParam(joinedName<Chain, Stage, "clock">,     0,  999, 0,   1).refreshes(),
             {joinedName<Chain, Stage, "feedback">,  -1, 1,   0,   0.02, showTenthPercent},
             {joinedName<Chain, Stage, "drymix">,    -1, 1,   0,   0.01},
});

template <VornLiteral Chain, VornLiteral Stage>
constexpr auto kModeRows = rows({
    {joinedName<Chain, Stage, "reverse">, 0, 1, 0, 0.01, showSwitch<"FWD", "REV">},
    {joinedName<Chain, Stage, "freeze">,  0, 1, 0, 0.01, showSwitch<>},
    kSpare,
});

// The order here is the order of the rows: pre-delay times and modes, main delay times, output
// level and pan, main delay modes. Pan is the default position, -1 for chain A and 1 for chain B,
// which sets the chains fully apart.
template <VornLiteral Chain, int Pan>
constexpr auto kChainRows = join(
    kTimeRows<Chain, "pre-">, kModeRows<Chain, "pre-">, kTimeRows<Chain, "">,
    rows({         {joinedName<Chain, "out level">, -1, 1, 1,   0.02},
          VornParam(joinedName<Chain, "out pan">,   -1, 1, Pan, 0.01).kind(kVornParmKind_StereoOut)}),
    kModeRows<Chain, "">);

constexpr VornParam outputRow(const char* name) { return VornParam(name, 0, 1, 0, 0.01).output(); }
// clang-format on

// A positive scale moves a feedback that is not zero towards full, a negative one towards none.
float scaledFeedback(float feedback, float scale) {
    // A feedback of 0.5 becomes 0.75 at a scale of 0.5, 0.25 at -0.5, and 0 at -1; the sign is put
    // back at the end, so -0.5 becomes -0.75. The threshold stops a positive scale from starting
    // feedback in a stage that has none.
    float size = std::abs(feedback);
    if (size > 1e-5f) size += scale * (scale > 0 ? 1 - size : size);
    return std::copysign(std::clamp(size, 0.f, 1.f), feedback);
}

}  // namespace

// Shred runs each chain into its own scratch buffer and then mixes both, with the dry inputs, into
// the outputs. Lines, times and kStageRows are all indexed by StageIndex, and the output and
// trigger rows are reached by subtracting their first id, so these orders have to stay alike.
struct vornfefx_delaydual
    : VornDelayBlock<vornfefx_delaydual, kParamCount, kStageCount, VornPortBlock<vornfefx_delaydual, kParamCount>> {
    static constexpr VornBlockType kType{kVornType_DelayDual, "delay dual", kMaskEffect,
                                         kFigSource,          0x01000001,   kFilterErrors};
    // At 48 kHz this makes 288001 samples for each stage. The delay time itself still ends at 3
    // seconds, where glideToSeconds clamps it.
    static constexpr double kLineSeconds = 2 * kLongestDelaySeconds;  // a reversed stage reads back twice its delay
    // clang-format off
    static constexpr auto kParams = join(
        withLevelRows({
            // name          min max def step  text
            {"dry level",    -1, 1,  0,  0.02, showTenthPercent},
            {"wet level",    -1, 1,  1,  0.02, showTenthPercent},
            kSpare, kSpare,
            {"A-B spread",   -1, 1,  0,  0.01, showTenthPercent},
            {"time scale",   0,  2,  1,  0.01, showTenthPercent},
            {"feedbk scale", -1, 1,  0,  0.01, showTenthPercent},
            kSpare, kSpare, kSpare,
        }),
        kChainRows<"A:", -1>,
        kChainRows<"B:", 1>,
        rows({
            kSpare, kSpare,
            VornParam("rev smooth",  0,  1, 0.2, 0.02, showTenthPercent).refreshes(),
            VornParam("time smooth", -1, 1, 0,   0.02, showTenthPercent).refreshes(),
            triggerRow("rst pos trig"), triggerRow("rst clr trig"),
            outputRow("dlypos preA out"),  outputRow("dlypos preB out"),
            outputRow("dlypos A out"),     outputRow("dlypos B out"),
            outputRow("dlypos preA trig"), outputRow("dlypos preB trig"),
            outputRow("dlypos A trig"),    outputRow("dlypos B trig"),
            triggerRow("rst rev all"),
            triggerRow("rst rev preA"), triggerRow("rst rev preB"), triggerRow("rst rev A"), triggerRow("rst rev B"),
        }));
    // clang-format on

    void Triggered(int index) {
        if (index == kResetPosTrig) std::ranges::for_each(lines, &VornDelayLine::Restart);
        if (index == kResetClearTrig) clearLines();
        if (index == kResetReverseAll) std::ranges::for_each(lines, &VornDelayLine::RestartReverse);
        // Needs no upper bound because the four reverse resets are the last rows of the table, in
        // stage order.
        if (index >= kResetReversePreA) lines[size_t(index - kResetReversePreA)].RestartReverse();
    }

    void RateChanged() override {
        // The base sizes and empties the lines before they get their smoothing. The call after it
        // reaches the four stages, because ParamChanged offers each index to them in turn.
        VornDelayBlock::RateChanged();
        ParamChanged(kTimeSmooth);  // the glides' coefficients follow the rate
    }

    void ParamChanged(int index) override {
        VornPortBlock::ParamChanged(index);
        if (index == kSpread || index == kTimeScale) updateDelays();
        // Each stage picks out its own rows, and the two smoothing rows apply to every stage.
        // Feedback, dry mix, levels and pans are left out, as the render reads them itself.
        for (size_t stage = 0; stage < kStageCount; ++stage) stageParamChanged(stage, index);
    }

    float ParamValue(int index) const override {
        // These ranges need an upper end, unlike the one in Triggered, because the reverse reset
        // rows come after them.
        if (index >= kPosOutPreA && index <= kPosOutB) return lines[size_t(index - kPosOutPreA)].Position();
        if (index >= kPosTrigPreA && index <= kPosTrigB) return lines[size_t(index - kPosTrigPreA)].Wrapped();
        return param(index);
    }

    VornText ParamText(int index, float value) const override {
        for (size_t stage = 0; stage < kStageCount; ++stage) {
            // Both time rows show the stored time and not `value`, since under a clock it is the
            // name of a division.
            if (index == kStageRows[stage].time || index == kStageRows[stage].timeFast) return times[stage].text();
        }
        return VornPortBlock::ParamText(index, value);
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = FIG::ParamInfo(index);
        // Matches the index against the clock ids of the four stages and replaces their table
        // maximum of 999 by one that fits the clocks there are.
        if (std::ranges::count(kStageRows, index, &StageRows::clock)) info.max = highestClockValue(*this);
        // With a single output the pan does nothing, as chainGains then uses the centre, so the
        // row is disabled.
        if (info.xflag == kVornParmKind_StereoOut) info.ena = portAssign.outputCount > 1;
        return info;
    }

    // Unlike the usual frame, this runs both chains whatever the number of inputs and outputs.
    void Shred(const VornPass& pass) override {
        const auto inA = pass.port(portAssign.inA), outA = pass.port(portAssign.outA);
        if (bypassed || inA.empty() || outA.empty()) return;
        // With one input, both chains are fed from it, and it also serves as the dry signal of
        // both sides.
        const auto inB = portAssign.inputCount > 1 ? pass.port(portAssign.inB) : inA;
        // With one output, the right side goes to a third scratch buffer, so the mix below can
        // write two sides in either case.
        const auto outB = pass.port(portAssign.outputCount > 1 ? portAssign.outB : kPortScratch + 2);
        const auto chainA = pass.port(kPortScratch), chainB = pass.port(kPortScratch + 1);

        BeginLevels(pass);
        // Both chains finish in scratch before an output is written, so an output that shares a
        // buffer with an input cannot spoil what chain B still has to read.
        shredChain(kPreA, kMainA, inA, chainA);
        shredChain(kPreB, kMainB, inB, chainB);

        const VornGainPair a = chainGains(kAOutLevel, kAOutPan), b = chainGains(kBOutLevel, kBOutPan);
        // The order must match the names that `walk` is unpacked into below.
        setOutGains({vorn_TaperPow6(param(kDryLevel)) * outGain(), a.left, a.right, b.left, b.right});
        std::array<Walk, kOutGains> walk;
        bool moves = false;
        for (size_t k = 0; k < kOutGains; ++k) {
            // Walks each gain even after one is found to move, since the glide below needs the
            // value and step of all five.
            walk[k] = outGains[k].walk(pass);
            moves = moves || walk[k].step != 0;
        }
        const auto [dry, aLeft, aRight, bLeft, bRight] = walk;
        if (!moves) {
            // Each source is given with its left and right gain; the dry inputs go straight
            // across, A to the left and B to the right.
            return vorndsp_BufMixPan({{{inA.data(), dry.value, 0},
                                       {inB.data(), 0, dry.value},
                                       {chainA.data(), aLeft.value, aRight.value},
                                       {chainB.data(), bLeft.value, bRight.value}}},
                                     outA.data(), outB.data(), outA.size());
        }
        // Taken as soon as one gain moves; those that stand still have a step of 0.
        vorndsp_BufMixPanGlide({{{inA.data(), dry.value, 0, dry.step, 0},
                                 {inB.data(), 0, dry.value, 0, dry.step},
                                 {chainA.data(), aLeft.value, aRight.value, aLeft.step, aRight.step},
                                 {chainB.data(), bLeft.value, bRight.value, bLeft.step, bRight.step}}},
                               outA.data(), outB.data(), outA.size());
    }

    void updateDelays() {
        // Also called by the base's RateChanged, which is why it is public.
        for (size_t stage = 0; stage < kStageCount; ++stage) updateDelay(stage);
    }

private:
    void stageParamChanged(size_t stage, int index) {
        const StageRows& own = kStageRows[stage];
        VornDelayLine& line = lines[stage];
        const float value = param(index);
        if (index == own.time || index == own.timeFast) {
            // Whichever row was turned, both take its value. It serves as the position for the
            // clock division and as the share of the free time: 0.2 is 0.6 seconds.
            param(own.time) = param(own.timeFast) = value;
            times[stage].set(value, value * kLongestDelaySeconds);
            updateDelay(stage);
            // Comes after updateDelay, as the line can only be put at a target it already has.
            if (index == own.timeFast) line.delay.arrive();
        } else if (index == own.clock) {
            // Row value 0 becomes -1 and means no clock; 1 becomes position 0, the master clock.
            times[stage].selectClock(*this, value - 1);
            updateDelay(stage);
        } else if (index == own.reverse) {
            line.SetReverse(isOn(index));
        } else if (index == own.freeze) {
            line.SetFreeze(isOn(index));
        } else if (index == kReverseSmooth) {
            line.SetReverseFade(value);
        } else if (index == kTimeSmooth) {
            line.SetSmoothingWide(value, sampleRate);
        }
    }

    // The spread shortens chain A or lengthens chain B.
    void updateDelay(size_t stage) {
        // Both stages of a chain are moved by the same factor. With 1 second, a spread of 0.5 and
        // a scale of 1.2, chain A gets 1.2 seconds and chain B 1.8. A spread of -1 takes chain A
        // down to no delay.
        const bool inChainA = stage == kPreA || stage == kMainA;
        const double spread = inChainA ? std::min(param(kSpread), 0.f) : std::max(param(kSpread), 0.f);
        glideToSeconds(lines[stage], times[stage].seconds(*this) * (1 + spread) * param(kTimeScale), sampleRate);
    }

    // A chain is its pre-delay into its main delay. The input gain glides as the out gains do: while it moves, the
    // input is scaled into the chain's buffer first, and the stages run in place at unity.
    void shredChain(size_t pre, size_t main, std::span<const float> in, std::span<float> chain) {
        // A copy of the walk, so that chain B starts from the same gain as chain A and not from
        // where chain A left off.
        Walk level = InLevel();
        const bool moves = level.step != 0;
        if (moves) {
            for (size_t i = 0; i < in.size(); ++i) chain[i] = in[i] * level.next();
            in = chain;
        }
        // The gain is applied once: by the loop above while it moves, otherwise by the pre-delay.
        // The main delay therefore runs at 1.
        shredStage(pre, in, chain, moves ? 1 : level.value);
        shredStage(main, chain, chain, 1);
    }

    void shredStage(size_t stage, std::span<const float> in, std::span<float> out, float gain) {
        // A clock may change its rate between passes, so the target is renewed before beginRender
        // starts the glide.
        if (times[stage].isSynced()) updateDelay(stage);
        lines[stage].delay.beginRender(int(in.size()));
        const auto samples = lines[stage].samples(*this);
        // The buffer has to be cleared and not just left, because the mix reads it whatever
        // happens here. The dry inputs are still heard.
        if (samples.empty()) return vorndsp_BufClear(out.data(), out.size());
        const float dry = vorn_TaperPow6(param(kStageRows[stage].dryMix));
        const float feedback = scaledFeedback(param(kStageRows[stage].feedback), param(kFeedbackScale));
        // Dry and delayed signal share a total of 1: a dry gain of -0.25 leaves 0.75 for the
        // delay, and a dry mix of 0 passes the delayed signal alone.
        lines[stage].RenderModes(samples, in, out, {gain, 1, dry, 1 - std::abs(dry), feedback});
    }

    VornGainPair chainGains(int level, int pan) const {
        // The wet level works as a master for both chains. It is multiplied in before the
        // sixth-power law, so two rows at 0.5 go in as 0.25.
        const float gain = vorn_TaperPow6(param(level) * param(kWetLevel)) * outGain();
        return vorndsp_BalanceGains(gain, portAssign.outputCount > 1 ? param(pan) : 0);
    }

    // The first gains are where a copy starts; later ones glide.
    void setOutGains(const std::array<float, 5>& gains) {
        for (size_t k = 0; k < kOutGains; ++k) outGains[k].set(gains[k], *this);
        // The gains are set first, as jump takes each ramp to the target it holds. Without it, a
        // new copy would fade in from the ramps' initial values.
        if (!std::exchange(outGainsPlaced, true)) std::ranges::for_each(outGains, &VornRamp<>::jump);
    }

    // The dry level, and the left and right gains of chains A and B.
    static constexpr size_t kOutGains = 5;
    std::array<VornRamp<>, kOutGains> outGains;
    // Belongs to the copy and is not cleared again in this block, so the jump happens on its first
    // rendered pass alone.
    bool outGainsPlaced = false;
    std::array<VornSyncedTime, kStageCount> times;
};

template struct VornRegistered<vornfefx_delaydual>;
