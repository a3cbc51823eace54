// 'FOA4' "amoeba": a chain of four operators, each of which can modulate the next and join the output.
#include "dsp/buffer.h"
#include "dsp/names.h"
#include "dsp/one_pole.h"
#include "dsp/wide.h"
#include "osc/math_ops.h"
#include "osc/operator_block.h"

using namespace oscrows;
using namespace amoeba;

namespace {

constexpr float kPhaseDepth = 2;      // cycles, at full depth
constexpr float kFrequencyDepth = 8;  // times the operator's own frequency
constexpr float kDcBlockHz = 5;

constexpr std::array kPrevModeNames{"off", "phase", "frequency", "amplitude", "math"};

VornText showMathOp(float operation) {
    VornText text;
    vorndsp_MathOpName(toInt(operation), text.chars);
    return text;
}

constexpr VornParam mathRow(const char* name) { return {name, 0, kMathOpCount - 0.1, 0, 1, showMathOp}; }

constexpr auto amoebaRows() {
    VornParams<kFirstOperator> main;
    put(main, kOversample, {kOversampleRow});
    put(main, kFilter, {renamed(kFilterRow, "osf.freq"), toggle("dc block", false)});
    put(main, kSmoothAmount,
        {share("cs:coef", 1), {"cs:rate", 0.5, 200, 100, 0.1, show<"%0.1fHz">}, renamed(kVelCurveRow, "cs:curve")});

    VornParams<kOperatorFieldCount> op;
    put(op, kResetTrig, {gateRow("reset trig"), gateRow("freeze trig"), kShapeRow, bipolar("mix level", 1)});
    put(op, kTuneCents,
        {kCentsRow, kSemiRow, kOctaveRow, kDutyRow, kPhaseRow, share("quantizor"), toggle("tracking", true),
         kBendRangeRow, kBendAddUpRow, kBendAddDownRow, kVelScaleRow, kVelCurveRow});
    put(op, kDcOffset,
        {bipolar("dc offset"), VornParam("polar mode", 0, 4.9, 0, 1, showBy<vornwav_PolarityName>), bipolar("mix pan"),
         kMorphTypeRow, kMorphShapeRow, share("morph"), renamed(kTriggerRow, "trigtype"), mathRow("buss.mode"),
         choice<kPrevModeNames>("prev.mode"), kShapeTypeRow});
    put(op, kModMath, {mathRow("mod math")});
    put(op, kModDepth, {bipolar("mod depth")});
    put(op, kSyncPrev, {toggle("sync prev", false)});
    put(op, kDryFilterMix,
        {share("dry-flt mix", 1), toggle("op.enable", false), toggle("out.enable", true), share("wavefold"),
         bipolar("rootwave"), toggle("rootmorph", false)});

    auto table = join(main, repeat<kOperatorCount>(op));
    table[operatorParam(0, kEnable)].def = 1;
    for (const int field : {kPrevMode, kSyncPrev}) table[operatorParam(0, field)].ena = 0;
    return table;
}

// Lets a control trail its target: `amount` of each change is held back, and made up along a curve.
struct Smoothing {
    struct Law {
        float amount;
        float rate;  // whole curves a sample
        int curve;
    };

    float follow(float newTarget, const Law& law, int samples) {
        const float change = (target - newTarget) * law.amount;
        if (std::abs(change) > std::abs(lag)) progress = 0;  // a small change joins the glide under way
        lag += change;
        target = newTarget;
        if (lag == 0) return target;
        const float before = progress > 0 ? 1 - vornwav_ShapeValue(progress, law.curve) : 1;
        progress += law.rate * float(samples);
        const float after = progress < 1 ? 1 - vornwav_ShapeValue(progress, law.curve) : 0;
        lag = before > 0 ? lag * std::min(after / before, 1.f) : 0;
        return target + lag;
    }

    float target = 0, lag = 0, progress = 0;
};

using Samples = std::array<float, VornPen::kMaxCount>;

// An operator with what stands between it and the output.
struct Stage {
    VornOperator op;
    VornTrigger reset;
    float gain = 0, level = 0;  // the velocity response, 0 while disabled; the mix level, 0 while not on the output
    Smoothing smoothLevel, smoothDepth;
    VornChunkRamp gainRamp, offsetRamp, depthRamp;
    std::array<VornChunkRamp, 2> sendRamps, dryRamps;
};

// One side of the output. `dry` is the part of the sum that goes around the low pass.
struct Bus {
    Samples sum, dry;
};

}  // namespace

struct vornfosc_amoeba : VornBlock<vornfosc_amoeba, kCount, VornOperatorBlock> {
    static constexpr VornBlockType kType{kVornType_OscAmoeba, "amoeba", kMaskOsc};
    static constexpr auto kParams = amoebaRows();

    // Below 0 for the rows before the operators.
    static int fieldOf(int index) { return (index - kFirstOperator) % kOperatorFieldCount; }
    const float* rowsOf(int k) { return &param(operatorParam(k, 0)); }

    int KindOf(int index) const override {
        if (index < 0 || index >= kCount) return kNoKind;
        if (fieldOf(index) == kShape) return intParam(index - kShape + kShapeType);
        return fieldOf(index) == kMorphShape ? intParam(index - kMorphShape + kMorphType) - 1 : kNoKind;
    }

    VornParmInfo ParamInfo(int index) const override {
        VornParmInfo info = VornOperatorBlock::ParamInfo(index);
        if (fieldOf(index) == kDryFilterMix) info.ena = IsStereo();
        return info;
    }

    // The pitch of an operator that moves the next one's phase or speed: its stray is spread by the depth. One that
    // only joins the output (a partial, a voice of a unison) is heard as an oscillator's pitch is, by its range.
    float ParamStrayGain(int index) const override {
        const int field = fieldOf(index), k = (index - kFirstOperator) / kOperatorFieldCount;
        if (index < kFirstOperator || field < kTuneCents || field > kTuneOctave || k + 1 >= kOperatorCount) return 0;
        const int mode = toInt(param(operatorParam(k + 1, kPrevMode)));
        return mode == kPrevPhase || mode == kPrevFrequency ? 1 : 0;
    }

    void ParamChanged(int index) override {
        const int k = (index - kFirstOperator) / kOperatorFieldCount;
        if (fieldOf(index) == kResetTrig) stages[k].reset.set(param(index));
        // A route on a mix level, as a tremolo of one partial is, moves that operator's level alone.
        if (index >= kFirstOperator && fieldOf(index) == kMixLevel) return ConfigureLevel(k);
        VornOperatorBlock::ParamChanged(index);
    }

    void Configure() override {
        oversampling = oversamplingOf(param(kOversample));  // which the stages' noise needs
        for (int k = 0; k < kOperatorCount; ++k) ConfigureStage(k);
        for (VornOscLowPass& lowPass : lowPasses) lowPass.set(param(kFilter), sampleRate * float(oversampling));
        dcBlocker.pole = 1 - 2 * std::numbers::pi_v<float> * kDcBlockHz / sampleRate;
    }

    // A route on an operator's cents, semitones or octave, as a vibrato's or a detuning LFO's is, moves its pitch
    // alone; the pitches are then all that Retune() works out again.
    bool RetunesOnly(int index) const override {
        const int field = fieldOf(index);
        return index >= kFirstOperator && field >= kTuneCents && field <= kTuneOctave;
    }

    void Retune() override {
        for (int k = 0; k < kOperatorCount; ++k) TuneStage(k);
    }

    // What Configure() gives the operator's pitch and its master's.
    void TuneStage(int k) {
        const float* row = rowsOf(k);
        auto& settings = stages[k].op.settings;
        settings.increment =
            Increment(switchedOn(row[kTracking]) ? 100 : 0, TuneCents(&row[kTuneCents]) + BendCents(&row[kBendRange]));
        const bool syncs = k > 0 && switchedOn(row[kSyncPrev]) && !stages[k - 1].op.settings.frozen;
        settings.syncIncrement = syncs ? stages[k - 1].op.settings.increment : 0;
    }

    void ConfigureStage(int k) {
        const float* row = rowsOf(k);
        const int shape = operatorParam(k, kShape), morphShape = operatorParam(k, kMorphShape);
        Stage& stage = stages[k];
        auto& settings = stage.op.settings;
        settings.setWaves(FormOf(shape), FormOf(morphShape), row[kDuty], row[kStartPhase], row[kQuantize]);
        settings.setMix(KindOf(morphShape) == kNoKind ? 0 : row[kMorph], row[kRootWave], switchedOn(row[kRootMorph]));
        settings.fold = row[kWavefold];
        settings.frozen = switchedOn(row[kFreezeTrig]);
        settings.noise.set(sampleRate, oversampling);
        TuneStage(k);
        stage.gain = switchedOn(row[kEnable]) ? VelocityGain(row[kVelScale], row[kVelCurve]) : 0;
        ConfigureLevel(k);
    }

    void ConfigureLevel(int k) {
        const float* row = rowsOf(k);
        stages[k].level = switchedOn(row[kOutEnable]) ? vorn_TaperPow8(row[kMixLevel]) : 0;
    }

    void Restart(int k, double phase) {
        stages[k].op.restart(phase);
        if (k + 1 < kOperatorCount) stages[k + 1].op.restartMaster(phase);
    }

    void Start(Onset why) override {
        for (int k = 0; k < kOperatorCount; ++k) {
            const auto phase = StartPhase(toInt(rowsOf(k)[kTrigger]), why);
            if (phase) Restart(k, *phase), stages[k].reset.take();
            if (why != Onset::Update) Settle(k, phase.has_value());
        }
        if (why == Onset::Update) return;
        for (VornOscLowPass& lowPass : lowPasses) lowPass.clear();
        downsamplers = {};
        dcBlocker.Clear();
    }

    void Settle(int k, bool restarted) {
        const float* row = rowsOf(k);
        Stage& stage = stages[k];
        stage.op.settle();
        if (restarted) stage.op.silence();
        stage.smoothLevel = {stage.level};
        stage.smoothDepth = {row[kModDepth]};
        stage.gainRamp = {stage.gain};
        stage.offsetRamp = {OffsetOf(k)};
        stage.depthRamp = {row[kModDepth]};
        for (int side = 0; side < 2; ++side) {
            stage.sendRamps[side] = {stage.level * PanOf(k, side)};
            stage.dryRamps[side] = {1 - row[kDryFilterMix]};
        }
    }

    bool IsEnabled(int k) const { return isOn(operatorParam(k, kEnable)); }
    float OffsetOf(int k) const { return IsEnabled(k) ? param(operatorParam(k, kDcOffset)) : 0; }

    float PanOf(int k, int side) const {
        const VornGainPair pan = vorndsp_BalanceGains(1, IsStereo() ? param(operatorParam(k, kMixPan)) : 0);
        return side ? pan.right : pan.left;
    }

    Second Render(const Buffers& buffers) override {
        return vorndsp_WideVectors() ? RenderWide(buffers) : RenderIn(buffers);
    }

    // Its loops in the wide vectors, with the baseline's roundings; what it calls in other files stays baseline code.
    [[gnu::flatten]] VORN_WIDE_EXACT_TARGET Second RenderWide(const Buffers& buffers) { return RenderIn(buffers); }

    Second RenderIn(const Buffers& buffers) {
        float* outs[]{buffers.left, buffers.right};
        const int sides = buffers.right ? 2 : 1;
        for (int k = 0; k < kOperatorCount; ++k)
            if (IsEnabled(k) || stages[k].gainRamp.value != 0 || stages[k].offsetRamp.value != 0)
                stages[k].op.followCurve(buffers.count);
        forChunks(buffers.count, oversampling, [&](const VornChunkOfTime& chunk, int first) {
            std::array<Bus, 2>& buses = room.buses;
            RenderOperators(chunk, std::span(buses).first(size_t(sides)));
            for (int side = 0; side < sides; ++side) {
                auto& [sum, dry] = buses[side];
                vorndsp_BufAddScaled(dry.data(), sum.data(), -1, size_t(chunk.count));
                lowPasses[side].process(sum.data(), chunk.count);
                vorndsp_BufAdd(dry.data(), sum.data(), size_t(chunk.count));
                downsamplers[side].process(chunk, sum.data(), outs[side] + first);
            }
        });
        for (Stage& stage : stages) stage.op.endCurve();
        if (isOn(kDcBlock) && buffers.right)
            vorndsp_DcBlockStereo(dcBlocker, buffers.left, buffers.right, size_t(buffers.count));
        else if (isOn(kDcBlock))
            vorndsp_DcBlock(dcBlocker, buffers.left, size_t(buffers.count));
        return Second::Right;
    }

    void RenderOperators(const VornChunkOfTime& chunk, std::span<Bus> buses) {
        for (Bus& bus : buses) {
            vorndsp_BufClear(bus.sum.data(), size_t(chunk.count));
            vorndsp_BufClear(bus.dry.data(), size_t(chunk.count));
        }
        const Smoothing::Law law{param(kSmoothAmount), param(kSmoothRate) / sampleRate, intParam(kSmoothCurve)};
        const int samples = chunk.count / chunk.oversampling;
        std::array<Samples, 2>& signals = room.signals;
        const float* previous = nullptr;
        for (int k = 0; k < kOperatorCount; ++k) {
            Stage& stage = stages[k];
            if (stage.reset.take()) Restart(k, 0);
            const float depth = stage.smoothDepth.follow(rowsOf(k)[kModDepth], law, samples);
            const float level = stage.smoothLevel.follow(stage.level, law, samples);
            float* own = signals[k % 2].data();
            if (!IsEnabled(k) && stage.gainRamp.value == 0 && stage.offsetRamp.value == 0) {
                previous = nullptr;
                continue;
            }
            RenderOperator(k, chunk, stage.depthRamp.toward(depth, chunk), previous, own);
            for (size_t side = 0; side < buses.size(); ++side) Send(k, int(side), chunk, level, own, buses[side]);
            previous = own;
        }
    }

    // `previous` is null when the operator before is off. The first operator has none, and does its math with itself.
    void RenderOperator(int k, const VornChunkOfTime& chunk, VornChunkRamp::Line depth, const float* previous,
                        float* own) {
        const float* row = rowsOf(k);
        Stage& stage = stages[k];
        const int mode = k == 0 ? kPrevMath : previous ? toInt(row[kPrevMode]) : kPrevOff, count = chunk.count;
        Samples work;
        if (mode == kPrevPhase || mode == kPrevFrequency) {
            using enum VornOperator::Target;
            const float range = mode == kPrevPhase ? kPhaseDepth : kFrequencyDepth;
            for (int i = 0; i < count; ++i) work[i] = previous[i] * depth[i] * range;
            stage.op.renderModulated(chunk, mode == kPrevPhase ? Phase : Speed, work.data(), own);
        } else {
            stage.op.render(chunk, own);
        }

        if (const int polarity = toInt(row[kPolarMode]))
            for (int i = 0; i < count; ++i) own[i] = vornwav_ApplyPolarity(own[i], polarity);
        const auto gain = stage.gainRamp.toward(stage.gain, chunk),
                   offset = stage.offsetRamp.toward(OffsetOf(k), chunk);
        for (int i = 0; i < count; ++i) own[i] = own[i] * gain[i] + offset[i];

        // The depth fades to the result; below 0 it inverts the other signal.
        if (mode < kPrevAmplitude || depth.isZero()) return;
        Samples other;
        for (int i = 0; i < count; ++i) other[i] = (k == 0 ? own : previous)[i] * (depth[i] < 0 ? -1.f : 1.f);
        std::copy_n(own, count, work.begin());
        vornosc_MathOp(mode == kPrevMath ? toInt(row[kModMath]) : kMathOpMultiply, other.data(), work.data(), count);
        for (int i = 0; i < count; ++i) own[i] += std::abs(depth[i]) * (work[i] - own[i]);
    }

    void Send(int k, int side, const VornChunkOfTime& chunk, float level, const float* own, Bus& bus) {
        const float* row = rowsOf(k);
        const auto send = stages[k].sendRamps[side].toward(level * PanOf(k, side), chunk);
        const auto dry = stages[k].dryRamps[side].toward(1 - row[kDryFilterMix], chunk);
        if (!switchedOn(row[kOutEnable]) && send.isZero()) return;
        const auto join = [&](Samples& onto, auto gainAt) {
            Samples part;
            for (int i = 0; i < chunk.count; ++i) part[i] = own[i] * gainAt(i);
            vornosc_MathOp(toInt(row[kBusMode]), onto.data(), part.data(), chunk.count);
            std::copy_n(part.begin(), chunk.count, onto.begin());
        };
        join(bus.sum, [&](int i) { return send[i]; });
        if (IsStereo()) join(bus.dry, [&](int i) { return send[i] * dry[i]; });
    }

    // That of the slowest operator that is on.
    double CycleIncrement() const override {
        double increment = INFINITY;
        for (int k = 0; k < kOperatorCount; ++k)
            if (IsEnabled(k)) increment = std::min(increment, stages[k].op.settings.increment);
        return std::isfinite(increment) ? increment : stages[0].op.settings.increment;
    }

    // What a render works in, held here rather than on the audio thread's stack: the output's sides, and each
    // operator's signal beside the one before it. On a cache line of its own: placed where it fell, it cost the
    // render some 7 %.
    struct alignas(64) Room {
        std::array<Bus, 2> buses;
        std::array<Samples, 2> signals;
    };

    std::array<Stage, kOperatorCount> stages;
    Room room;
    std::array<VornOscLowPass, 2> lowPasses;
    std::array<VornDownsampler, 2> downsamplers;
    VornDcBlocker dcBlocker;
    int oversampling = 1;
};

template struct VornRegistered<vornfosc_amoeba>;
