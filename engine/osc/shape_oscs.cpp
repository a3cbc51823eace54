// 'FOSW' "shape waves" plays one shape. 'FOSX' "shape waves 2" adds presets and noise, a morph, a fold and
// oversampling.
#include "osc/operator_block.h"

using namespace oscrows;
using namespace shapewaves;

namespace {

// Both types put these rows at the same indices, and `Count` leaves room for more behind them.
// "tuning" repeats the sum of cents, semi and octave, so a change to one side rewrites the other
// and all four refresh.
template <size_t Count>
constexpr auto shapeRows() {
    VornParams<Count> table;
    put(table, kShape,
        {kShapeRow,
         renamed(kTriggerRow, "{#}trigger"),
         kLevelRow,
         kPanRow,
         kBendRangeRow,
         kBendAddUpRow,
         kBendAddDownRow,
         VornParam("tuning", -6100, 8500, 0, 1, showCents).refreshes(),
         kCentsRow.refreshes(),
         kSemiRow.refreshes(),
         kOctaveRow.refreshes(),
         kTrackingRow,
         kVelScaleRow,
         kVelCurveRow,
         kPolarityRow,
         kDutyRow,
         kPhaseRow,
         gateRow("reset trig"),
         gateRow("freeze trig"),
         share("quantizor")});
    return table;
}

constexpr auto shape2Rows() {
    auto table = shapeRows<shapewaves2::kCount>();
    put(table, shapewaves2::kMorphType,
        {kMorphTypeRow, kMorphShapeRow, share("morph"), share("wavefold"), bipolar("rootwave"),
         toggle("rootmorph", false), kOversampleRow});
    put(table, shapewaves2::kFilter, {kFilterRow, kShapeTypeRow});
    return table;
}

}  // namespace

// The rows that both types have.
class VornShapeOsc : public VornOperatorBlock {
public:
    // Keeps "tuning" and its three parts in step, whichever of them was changed. ConfigureWith()
    // reads only the total, so the parts must be added up before the base class hears of the
    // change.
    void ParamChanged(int index) override {
        const auto values = Values();
        if (index == kResetTrig) reset.set(values[kResetTrig]);
        if (index == kTuning) {
            // 1950 cents are 19 semitones: octave 1, semi 7, and 50 cents left over.
            const int semitones = toInt(values[kTuning]) / 100, octaves = std::min(semitones / 12, 6);
            values[kTuneOctave] = float(std::max(octaves, -4));
            values[kTuneSemi] = std::clamp(float(semitones) - values[kTuneOctave] * 12, -12.f, 12.f);
            // Takes up whatever the limits above leave: 8500 gives octave 6 and semi 12, and the
            // remaining 100 go to cents.
            values[kTuneCents] = values[kTuning] - values[kTuneOctave] * 1200 - values[kTuneSemi] * 100;
        } else if (index >= kTuneCents && index <= kTuneOctave) {
            values[kTuning] = float(TuneCents(&values[kTuneCents]));
        }
        VornOperatorBlock::ParamChanged(index);
    }

protected:
    using VornOperatorBlock::VornOperatorBlock;

    int KindOf(int) const override { return kNoKind; }

    // Fills what both types share. `secondForm` is the wave to morph to, silence for the type that
    // has none.
    void ConfigureWith(int secondForm) {
        const auto values = Values();
        auto& settings = op.settings;
        settings.setWaves(FormOf(kShape), secondForm, values[kDuty], values[kStartPhase], values[kQuantize]);
        settings.increment = Increment(values[kTracking], values[kTuning] + BendCents(&values[kBendRange]));
        settings.frozen = switchedOn(values[kFreezeTrig]);
        const float level = vorn_TaperPow8(switchedOn(values[kPolarity]) ? values[kLevel] : -values[kLevel]);
        SetGains(level * VelocityGain(values[kVelScale], values[kVelCurve]), values[kPan]);
    }

    void Start(Onset why) override {
        const auto phase = StartPhase(toInt(ParamValue(kTrigger)), why);
        // A pending reset is dropped here, since the next chunk would otherwise restart at 0 and
        // undo the phase just set.
        if (phase) op.restart(*phase), reset.take();
        if (why == Onset::Update) return;
        op.settle();
        if (phase) op.silence();
    }

    void RenderChunk(const VornChunkOfTime& chunk, float* out) {
        // The reset is used up by the first chunk after it, so later chunks of the same render run
        // on.
        if (reset.take()) op.restart(0);
        op.render(chunk, out);
    }

    double CycleIncrement() const override { return op.settings.increment; }

    void Draw(int drawing, VornDrawRequest& request) override {
        VornOscBlock::Draw(drawing, request);
        request.split = ParamValue(kDuty);
    }

    VornOperator op;

private:
    VornTrigger reset;
};

struct vornfosc_shapewaves : VornBlock<vornfosc_shapewaves, kCount, VornShapeOsc> {
    static constexpr VornBlockType kType{kVornType_OscShape, "shape waves", kMaskOsc};
    static constexpr auto kParams = shapeRows<kCount>();

    void Configure() override { ConfigureWith(shapes::kSilence); }

    Second Render(const Buffers& buffers) override {
        RenderChunk({buffers.count}, buffers.left);
        return Second::Nothing;
    }
};

struct vornfosc_shapewaves2 : VornBlock<vornfosc_shapewaves2, shapewaves2::kCount, VornShapeOsc> {
    using enum shapewaves2::Param;
    static constexpr VornBlockType kType{kVornType_OscShape2, "shape waves 2", kMaskOsc};
    static constexpr auto kParams = shape2Rows();

    // The morph type stands one above the kind it selects, so type 1 is kind 0.
    int KindOf(int index) const override {
        return index == kShape ? intParam(kShapeType) : index == kMorphShape ? intParam(kMorphType) - 1 : kNoKind;
    }

    void Configure() override {
        ConfigureWith(FormOf(kMorphShape));
        // Without a kind to morph to the mix is held at 0, wherever the morph row stands.
        op.settings.setMix(KindOf(kMorphShape) == kNoKind ? 0 : param(kMorph), param(kRootWave), isOn(kRootMorph));
        op.settings.fold = param(kWavefold);
        // Has to be set before the filter and the noise, which both depend on it: at 48000 Hz and
        // a factor of 4 the filter runs at 192000.
        oversampling = oversamplingOf(param(kOversample));
        lowPass.set(param(kFilter), sampleRate * float(oversampling));
        op.settings.noise.set(sampleRate, oversampling);
    }

    // An update lets the filter and downsampler run on. Other onsets clear them, so that nothing
    // of the sound before leaks into the new one.
    void Start(Onset why) override {
        VornShapeOsc::Start(why);
        if (why == Onset::Update) return;
        lowPass.clear();
        downsampler = {};
    }

    Second Render(const Buffers& buffers) override {
        // Each chunk is made at the higher rate in a buffer of fixed size, filtered there, and
        // only then brought down. `first` is where its output belongs in the left buffer.
        forChunks(buffers.count, oversampling, [&](const VornChunkOfTime& chunk, int first) {
            float samples[VornPen::kMaxCount];
            RenderChunk(chunk, samples);
            lowPass.process(samples, chunk.count);
            downsampler.process(chunk, samples, buffers.left + first);
        });
        return Second::Nothing;
    }

    // The filter and the downsampler carry state from one chunk to the next, so chunks must go
    // through them in order.
    VornOscLowPass lowPass;
    VornDownsampler downsampler;
    int oversampling = 1;
};

template struct VornRegistered<vornfosc_shapewaves>;
template struct VornRegistered<vornfosc_shapewaves2>;
