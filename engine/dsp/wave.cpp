#include "dsp/wave.h"
#include "dsp/taper.h"
#include "dsp/wide.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace {

constexpr int kFamilySize = 9;
constexpr int kRandomFamilySize = 10;
constexpr float kCurveEnd = kVornCurveSteps - 1;

// x^(n+1)
double expCurve(double x, int n) {
    double y = x;
    while (n-- > 0) y *= x;
    return y;
}

double logCurve(double x, int n) { return 1 - expCurve(1 - x, n); }

double softStep(double x, double width) {
    const double t = std::clamp((x - 0.5) / width + 0.5, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double curveFormula(int curve, double x) {
    using namespace curves;
    const double angle = x * std::numbers::pi / 2;
    switch (curve) {
        case kLinear: return x;
        case kSine: return std::sin(angle);
        case kSineInv: return 1 - std::cos(angle);
        case kSquare: return x > 0;
        case kPulse: return x > 0.9;
        case kBoolean: return x >= 0.5;
        case kBoolSoft: return softStep(x, 0.1);
        case kBoolSofter: return softStep(x, 0.3);
        case kFixed: return 1;
    }
    const int n = (curve - kExp1) % kFamilySize + 1;
    if (curve < kLog1) return expCurve(x, n);
    if (curve < kExLog1) return logCurve(x, n);
    const auto first = curve < kLogEx1 ? expCurve : logCurve;
    const auto second = curve < kLogEx1 ? logCurve : expCurve;
    return x < 0.5 ? first(2 * x, n) / 2 : 0.5 + second(2 * x - 1, n) / 2;
}

struct CurveTables {
    // Out of line, so that each read of a table costs only the check that it has been built.
    [[gnu::noinline]] CurveTables() {
        for (int curve = 0; curve < curves::kRandS0; ++curve)
            for (int i = 0; i <= kVornCurveSteps; ++i)
                rows[curve][i] = float(curveFormula(curve, std::min(i / double(kCurveEnd), 1.0)));
    }

    // The last value stands twice, for interpolation. The random curves need no table.
    float rows[curves::kRandS0][kVornCurveSteps + 1];
};

const CurveTables& curveTables() {
    static const CurveTables tables;
    return tables;
}

// Holds x to 0..limit; a NaN gives 0.
float limited(float x, float limit) { return x > 0 ? std::min(x, limit) : 0; }

bool isInterpolated(int curve) {
    return curve >= 0 && curve < curves::kRandS0 && (curve < curves::kSquare || curve > curves::kBoolean);
}

// `position` is 0..4095.
float curveAt(int curve, float position, uint32_t draw) {
    curve = std::clamp(curve, 0, curves::kCount - 1);
    const int step = int(position);
    if (curve >= curves::kRandS0) {
        const VornRandomShape random(curve - curves::kRandS0 + shapes::kRandS0);
        return 0.5f + 0.5f * random.level(step * random.levels / kVornCurveSteps, draw);
    }
    const float* at = curveTables().rows[curve] + step;
    if (!isInterpolated(curve)) return at[0];
    return at[0] + (position - float(step)) * (at[1] - at[0]);
}

// The curve as a whole cycle; t is 0..1.
float mirrored(int curve, double t) {
    const double half = t < 0.5 ? t : t - 0.5;
    const float value = curveAt(curve, float(1 - std::abs(4 * half - 1)) * kCurveEnd, 0);
    return t < 0.5 ? value : -value;
}

// Member 0 is straight; 1..18 are exp 1..9 and log 1..9.
float ramp(int member, double t) {
    return 2 * curveAt(member ? curves::kExp1 + member - 1 : curves::kLinear, float(t) * kCurveEnd, 0) - 1;
}

float ripSaw(double t) { return float(1.6 * t + 0.4 * (8 * t - int(8 * t)) - 1); }

float sawTri(double t, double peak) { return float(2 * (t < peak ? t / peak : (1 - t) / (1 - peak)) - 1); }

float randomShape(int shape, double t, uint32_t draw) {
    const VornRandomShape random(shape);
    const double position = t * random.levels;
    const uint32_t step = uint32_t(position);
    const float level = random.level(step, draw);
    return random.ramped ? level + float(position - step) * (random.level(step + 1, draw) - level) : level;
}

// t is 0..1, short of 1.
float shapeAt(int shape, double t, uint32_t draw) {
    using namespace shapes;
    switch (shape) {
        case kSine: return mirrored(curves::kSine, t);
        case kInvSine: return mirrored(curves::kSineInv, t);
        case kExSine: return vornwav_ShapeValue(mirrored(curves::kSine, t), curves::kExp1);
        case kLogSine: return vornwav_ShapeValue(mirrored(curves::kSine, t), curves::kLog1);
        case kTriangle: return mirrored(curves::kLinear, t);
        case kRipSawUp: return ripSaw(t);
        case kRipSawDown: return -ripSaw(t);
        case kChopSaw: return t < 0.5 ? float(4 * t - 1) : 0;
        case kChopSine: return t < 0.5 ? mirrored(curves::kSine, 2 * t) : 0;
        case kSawTriUp: return sawTri(t, 0.75);
        case kSawTriDown: return sawTri(t, 0.25);
        case kSquare: return t < 0.5 ? 1 : -1;
        case kPulse: return t < 0.125 ? 1 : -1;
    }
    if (shape < kSawUp) return mirrored(shape - kExp1 + curves::kExp1, t);
    if (shape < kSawDown) return ramp(shape - kSawUp, t);
    if (shape < kRipSawUp) return ramp(shape - kSawDown, 1 - t);
    return randomShape(shape, t, draw);
}

// A shape with its quantiser, set up once for many samples.
struct ShapeReader {
    ShapeReader(int number, float quantize)
        : shape(std::clamp(number, 0, shapes::kCount - 1)), steps(vornwav_QuantizeSteps(quantize)) {}

    // `position` is 0..16384, short of 16384.
    float operator()(double position, uint32_t draw) const {
        const double t = position / kVornCycleSteps;
        return shapeAt(shape, steps ? double(int(t * steps)) / steps : t, draw);
    }

    int shape, steps;
};

// Takes `count` steps and calls visit(index, position in the cycle, draw) at each.
template <class Visit>
void walk(VornWaveOsc& osc, size_t count, float inc2, bool oneShot, Visit&& visit) {
    const int offset = osc.phaseOffset & (kVornCycleSteps - 1);
    double phase = osc.phase;
    for (size_t i = 0; i < count; ++i) {
        if (!(phase >= 0 && phase < kVornCycleSteps)) {
            // By remainder: one step may span tens of thousands of cycles.
            if (phase > 0) osc.cycles += uint32_t(std::min(phase / kVornCycleSteps, 1e9));
            phase = vornwav_WrapPhase(phase);
        }
        const bool beyond = phase + offset >= kVornCycleSteps;
        const double position = phase + offset - (beyond ? kVornCycleSteps : 0);
        visit(i, position, osc.seed + osc.cycles + beyond);
        if (!osc.hold && !(oneShot && osc.cycles > 0)) phase += position < kVornHalfCycleSteps ? osc.inc1 : inc2;
    }
    osc.phase = phase;
}

}  // namespace

void vornwav_InitTables() {
    curveTables();
    VornEng_InitExpTables();
}

const std::array<float, kVornNoiseSize>& vornwav_NoiseTable() {
    static constexpr auto kTable = [] {
        std::array<float, kVornNoiseSize> table{};
        for (uint32_t i = 0; i < table.size(); ++i) table[i] = float(vornwav_Hash(~i) >> 16) / 65536;
        return table;
    }();
    return kTable;
}

const VornExpTables& VornEng_InitExpTables() {
    static const VornExpTables tables = [] {
        VornExpTables built;
        for (int i = 0; i < VornExpTables::kSize; ++i) {
            const double rising = std::exp2(5.0 * i / VornExpTables::kSize);
            built.rising[i] = float(rising);
            built.falling[i] = float(1 / rising);
        }
        return built;
    }();
    return tables;
}

float vornwav_CurveValue(int curve, float phase, uint32_t draw) {
    const double position = vornwav_WrapPhase(phase);
    const bool negative = position >= kVornHalfCycleSteps;
    const float half = float(negative ? position - kVornHalfCycleSteps : position);
    const float value = curveAt(curve, limited(std::min(half, kVornHalfCycleSteps - 1 - half), kCurveEnd), draw);
    return negative ? -value : value;
}

float vornwav_ShapeValue(float x, int curve, uint32_t draw) {
    const float value = curveAt(curve, limited(std::abs(x), 1) * kCurveEnd, draw);
    return x < 0 ? -value : value;
}

float vornwav_CurveSegment(int curve, float position, float a, float b, uint32_t draw) {
    return curveAt(curve, limited(position, kCurveEnd), draw) * (b - a) + a;
}

namespace {

// The smooth curves' part of vornwav_RenderSegment. Four samples at a time, each by the steps of limited() and
// curveAt(), so that every sample is what vornwav_CurveSegment() gives at its position. One load brings both table
// entries of a step. The positions are in order, so where the first and the last of the four are on the same step all
// are; on a slow segment that is most of them, and they share one load. `Held`: some positions need holding to
// 0..kCurveEnd.
// The places of a vector's positions in the table, held to 0..kCurveEnd where `Held`, and their steps.
template <bool Held, class Floats, class Steps>
[[gnu::always_inline]] inline void placeLanes(const Floats& positions, Floats& x, Steps& step) {
    x = positions;
    if (Held) {
        x = x > 0 ? x : 0;
        x = x < kCurveEnd ? x : kCurveEnd;
    }
    step = __builtin_convertvector(x, Steps);
}

template <bool Held>
[[gnu::always_inline]] inline int stepsInFours(const float* row, float position, float increment, float a, float b,
                                               std::span<float> out) {
    using Floats [[gnu::vector_size(4 * sizeof(float))]] = float;
    using Pair [[gnu::vector_size(2 * sizeof(float))]] = float;
    using Steps [[gnu::vector_size(4 * sizeof(int))]] = int;
    const auto pair = [row](int step) {
        Pair both;
        std::memcpy(&both, row + step, sizeof(both));
        return both;
    };
    const int count = int(out.size());
    constexpr float kSlowIncrement = 1 / 3.f;  // four positions in a row then span less than one step
    const bool slow = std::abs(increment) < kSlowIncrement;
    int i = 0;
    for (const Floats lanes{0, 1, 2, 3}; i + 4 <= count; i += 4) {
        Floats x;
        Steps step;
        placeLanes<Held>(position + (float(i) + lanes) * increment, x, step);
        Floats low, high;
        if (slow && step[0] == step[3]) {
            const Pair both = pair(step[0]);
            low = __builtin_shufflevector(both, both, 0, 0, 0, 0);
            high = __builtin_shufflevector(both, both, 1, 1, 1, 1);
        } else {
            const Floats first = __builtin_shufflevector(pair(step[0]), pair(step[1]), 0, 1, 2, 3);
            const Floats last = __builtin_shufflevector(pair(step[2]), pair(step[3]), 0, 1, 2, 3);
            low = __builtin_shufflevector(first, last, 0, 2, 4, 6);
            high = __builtin_shufflevector(first, last, 1, 3, 5, 7);
        }
        const Floats y = (low + (x - __builtin_convertvector(step, Floats)) * (high - low)) * (b - a) + a;
        std::memcpy(&out[size_t(i)], &y, sizeof(y));
    }
    return i;
}

// The same in vectors of eight, for the wide build, with the same arithmetic for each sample.
template <int Width>
using FloatsOf [[gnu::vector_size(Width * sizeof(float))]] = float;
template <int Width>
using StepsOf [[gnu::vector_size(Width * sizeof(int))]] = int;

// The table's entries at eight steps and at the steps after them. Steps that rise by less than eight from the first
// lie in the nine entries from it, which two loads and a permute bring; any others are read one by one. Both read the
// same entries, so the samples are the same either way.
[[gnu::always_inline]] inline void readEight(const float* row, const StepsOf<8>& step, FloatsOf<8>& low,
                                             FloatsOf<8>& high) {
#if VORN_HAS_WIDE_BUILD  // a shuffle by a variable is GCC's alone
    if (step[0] <= step[7] && step[7] - step[0] < 8 && step[0] + 8 <= kVornCurveSteps) {
        const StepsOf<8> offsets = step - step[0];
        FloatsOf<8> first, next;
        std::memcpy(&first, row + step[0], sizeof(first));
        std::memcpy(&next, row + step[0] + 1, sizeof(next));
        low = __builtin_shuffle(first, offsets);
        high = __builtin_shuffle(next, offsets);
        return;
    }
#endif
    for (int k = 0; k < 8; ++k) low[k] = row[step[k]], high[k] = row[step[k] + 1];
}

// A rising segment in range at less than this many steps a sample: eight samples' steps then lie within eight entries
// of the first, even with the roundings of their positions, and need no looking at.
inline constexpr float kNearIncrement = 15 / 16.f;

// The vectors of such a segment up to the last whose entries the table holds, each by two loads and a permute, as
// readEight() takes them. Answers the samples written.
[[gnu::always_inline]] inline int nearStepsInEights(const float* row, float position, float increment, float a, float b,
                                                    std::span<float> out) {
    int i = 0;
#if VORN_HAS_WIDE_BUILD
    using Floats = FloatsOf<8>;
    using Steps = StepsOf<8>;
    const int count = int(out.size());
    for (const Floats lanes{0, 1, 2, 3, 4, 5, 6, 7}; i + 8 <= count; i += 8) {
        Floats x;
        Steps step;
        placeLanes<false>(position + (float(i) + lanes) * increment, x, step);
        if (step[0] + 8 > kVornCurveSteps) break;
        const Steps offsets = step - step[0];
        Floats first, next;
        std::memcpy(&first, row + step[0], sizeof(first));
        std::memcpy(&next, row + step[0] + 1, sizeof(next));
        const Floats low = __builtin_shuffle(first, offsets), high = __builtin_shuffle(next, offsets);
        const Floats y = (low + (x - __builtin_convertvector(step, Floats)) * (high - low)) * (b - a) + a;
        std::memcpy(&out[size_t(i)], &y, sizeof(y));
    }
#else
    (void)row, (void)position, (void)increment, (void)a, (void)b, (void)out;
#endif
    return i;
}

template <bool Held>
[[gnu::always_inline]] inline int stepsInEights(const float* row, float position, float increment, float a, float b,
                                                std::span<float> out) {
    using Floats = FloatsOf<8>;
    using Steps = StepsOf<8>;
    const int count = int(out.size());
    const bool slow = std::abs(increment) < 1 / 7.f;
    int i = 0;
    if (!Held && increment >= 0 && increment < kNearIncrement)
        i = nearStepsInEights(row, position, increment, a, b, out);
    for (const Floats lanes{0, 1, 2, 3, 4, 5, 6, 7}; i + 8 <= count; i += 8) {
        Floats x;
        Steps step;
        placeLanes<Held>(position + (float(i) + lanes) * increment, x, step);
        Floats low, high;
        if (slow && step[0] == step[7]) {
            low = Floats{} + row[step[0]], high = Floats{} + row[step[0] + 1];
        } else {
            readEight(row, step, low, high);
        }
        const Floats y = (low + (x - __builtin_convertvector(step, Floats)) * (high - low)) * (b - a) + a;
        std::memcpy(&out[size_t(i)], &y, sizeof(y));
    }
    return i;
}

template <bool Held, bool Wide>
[[gnu::always_inline]] inline void renderSteps(const float* row, float position, float increment, float a, float b,
                                               std::span<float> out) {
    const int count = int(out.size());
    int i = 0;
    if constexpr (Wide)
        i = stepsInEights<Held>(row, position, increment, a, b, out);
    else
        i = stepsInFours<Held>(row, position, increment, a, b, out);
    for (; i < count; ++i) {
        const float x = limited(position + float(i) * increment, kCurveEnd);
        const int step = int(x);
        out[i] = (row[step] + (x - float(step)) * (row[step + 1] - row[step])) * (b - a) + a;
    }
}

template <bool Wide>
[[gnu::always_inline]] inline void renderSegment(int curve, float position, float increment, float a, float b,
                                                 std::span<float> out, uint32_t draw) {
    const int count = int(out.size());
    if (!isInterpolated(curve)) {
        for (int i = 0; i < count; ++i)
            out[i] = curveAt(curve, limited(position + float(i) * increment, kCurveEnd), draw) * (b - a) + a;
        return;
    }
    // The positions run from one end to the other, so when both ends are in range, all are.
    const auto inRange = [](float x) { return x >= 0 && x <= kCurveEnd; };
    const float* row = curveTables().rows[curve];
    if (inRange(position) && inRange(position + float(count - 1) * increment))
        renderSteps<false, Wide>(row, position, increment, a, b, out);
    else
        renderSteps<true, Wide>(row, position, increment, a, b, out);
}

// In the wide vectors, with the baseline's roundings.
[[gnu::flatten]] VORN_WIDE_EXACT_TARGET void renderSegmentWide(int curve, float position, float increment, float a,
                                                               float b, std::span<float> out, uint32_t draw) {
    renderSegment<true>(curve, position, increment, a, b, out, draw);
}

}  // namespace

void vornwav_RenderSegment(int curve, float position, float increment, float a, float b, std::span<float> out,
                           uint32_t draw) {
    if (vorndsp_WideVectors())
        renderSegmentWide(curve, position, increment, a, b, out, draw);
    else
        renderSegment<false>(curve, position, increment, a, b, out, draw);
}

float vornwav_ShapeMorph(int curve, float scale, float x, float level, uint32_t draw) {
    if (curve < 0) return level;
    constexpr float kSpan = kCurveEnd + 0.5f;
    const float sweep = std::clamp(scale, -2.f, 2.f) * kSpan;
    const float back = sweep > 0 ? std::min(sweep, kSpan) : std::min(sweep + kSpan, 0.f);
    float position = sweep * limited(x, 1) + (kSpan - back);
    if (position >= kVornCurveSteps) position -= kVornCurveSteps;
    return curveAt(curve, limited(position, kCurveEnd), draw) * level;
}

VornRandomShape::VornRandomShape(int shape)
    : levels(2u << (shape - shapes::kRandS0) % kRandomFamilySize),
      anew((shape - shapes::kRandS0) / kRandomFamilySize % 2),
      ramped(shape >= shapes::kNoiseS0) {}

int vornwav_QuantizeSteps(float amount) {
    // The inverse square spreads the audible counts over the knob: 400 at 0.1, 64 at 0.25, 16 at 0.5.
    return amount > 0 ? int(std::clamp(4 / (amount * amount) + 0.5f, 4.f, float(kVornCycleSteps))) : 0;
}

float vornwav_WaveValue(int shape, double phase, float quantize, uint32_t draw) {
    return ShapeReader(shape, quantize)(vornwav_WrapPhase(phase), draw);
}

double vornwav_WrapPhase(double phase) {
    if (phase >= 0 && phase < kVornCycleSteps) return phase;
    const double wrapped = phase - std::floor(phase / kVornCycleSteps) * kVornCycleSteps;
    return wrapped >= 0 && wrapped < kVornCycleSteps ? wrapped : 0;
}

void vornwav_FreqToIncrementPW(float frequency, float duty, float sampleRate, float& inc1, float& inc2) {
    inc1 = inc2 = frequency * kVornCycleSteps / sampleRate;
    if ((duty > 0.49f && duty < 0.51f) || !(inc1 > 0)) return;
    const float cycle = kVornCycleSteps / inc1;
    const float shorter = std::floor(std::max(std::min(duty, 1 - duty), 0.05f) * cycle);
    const auto increment = [](float samples) { return kVornHalfCycleSteps / (samples > 0 ? samples : 1); };
    inc1 = increment(shorter);
    inc2 = increment(cycle - shorter);
    if (duty >= 0.5f) std::swap(inc1, inc2);
}

void vornwav_NoteToIncrement(int note, float tracking, float duty, float cents, float reference, float sampleRate,
                             float& inc1, float& inc2) {
    constexpr int kCentreToReference = kTuneReferenceNote - kTrackingCentreNote;
    const double semitones = double(note - kTrackingCentreNote) * tracking / 100 + cents / 100.0 - kCentreToReference;
    const float frequency = float(reference * std::exp2(semitones / 12));
    if (frequency > 0.1f && std::isfinite(frequency) && sampleRate > 0.1f)
        vornwav_FreqToIncrementPW(frequency, duty, sampleRate, inc1, inc2);
    else
        inc1 = inc2 = 1e-5f;
}

void vornwav_RenderCycle(VornWaveOsc& osc, std::span<float> out) {
    const ShapeReader read(osc.shape, osc.morph);
    walk(osc, out.size(), osc.inc2, !osc.freeRun, [&](size_t i, double position, uint32_t draw) {
        out[i] = vornwav_ApplyPolarity(read(position, draw), osc.polarity) * osc.amplitude;
    });
}

namespace {

// Calls visitFirst(position, draw) at the first step; gives the position and draw of the last.
template <class Visit>
std::pair<double, uint32_t> skipCycle(VornWaveOsc& osc, int count, Visit&& visitFirst) {
    std::pair<double, uint32_t> last{};
    for (bool first = true; count-- > 0; first = false) {
        // One true step, then all further ones that stay in this half of the shape and in this cycle.
        double position = 0;
        walk(osc, 1, osc.inc2, !osc.freeRun, [&](size_t, double at, uint32_t draw) {
            position = at;
            last = {at, draw};
            if (first) visitFirst(at, draw);
        });
        if (osc.hold || (!osc.freeRun && osc.cycles > 0)) return last;
        const bool firstHalf = position < kVornHalfCycleSteps;
        const double increment = firstHalf ? osc.inc1 : osc.inc2;
        const double halfLeft = (firstHalf ? kVornHalfCycleSteps : kVornCycleSteps) - position - increment;
        const double room = std::min(halfLeft, kVornCycleSteps - osc.phase) / increment;
        const double steps = room >= count ? count : std::ceil(room);  // the usual case needs no rounding
        const int skipped = steps > 0 ? int(std::min(steps, double(count))) : 0;
        osc.phase += skipped * increment;
        last.first = position + skipped * increment;  // the skipped steps stay in this half
        count -= skipped;
    }
    return last;
}

}  // namespace

void vornwav_SkipCycle(VornWaveOsc& osc, int count) {
    skipCycle(osc, count, [](double, uint32_t) {});
}

float vornwav_SkipAndReadCycle(VornWaveOsc& osc, int count) {
    const ShapeReader read(osc.shape, osc.morph);
    const auto [position, draw] = skipCycle(osc, count, [](double, uint32_t) {});
    return vornwav_ApplyPolarity(read(position, draw), osc.polarity) * osc.amplitude;
}

float vornwav_ReadAndSkipCycle(VornWaveOsc& osc, int count) {
    const ShapeReader read(osc.shape, osc.morph);
    float first = 0;
    skipCycle(osc, count, [&](double position, uint32_t draw) {
        first = vornwav_ApplyPolarity(read(position, draw), osc.polarity) * osc.amplitude;
    });
    return first;
}

void vornwav_RenderWave(VornWaveOsc& osc, std::span<float> out) {
    const ShapeReader read(osc.shape, osc.morph);
    walk(osc, out.size(), osc.inc2, false,
         [&](size_t i, double position, uint32_t draw) { out[i] = read(position, draw) * osc.amplitude; });
}

void vornwav_Render(VornWaveOsc& osc, std::span<float> out) {
    const ShapeReader read(osc.shape, 0);
    walk(osc, out.size(), osc.inc1, false,
         [&](size_t i, double position, uint32_t draw) { out[i] = read(position, draw); });
}
