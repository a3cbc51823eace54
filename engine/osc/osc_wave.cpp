#include "osc/osc_wave.h"

#include <bit>
#include <optional>

#include "dsp/wave.h"

namespace {

constexpr int kCells = VornCycleTable::kCells;
constexpr double kBelowOne = 1 - 1e-12;
constexpr double kSlowest = 1e-30;  // forms a sample, so that a period stays finite

struct Place {
    uint32_t cycle;
    double x;  // in the form: 0..1, short of 1
};

// The duty gives the first half of the form that share of the cycle's time.
Place placeOf(const VornOscWave& wave, double phase) {
    phase += wave.offset;
    int64_t cycle = int64_t(phase);
    cycle -= double(cycle) > phase;
    const double time = phase - double(cycle), duty = wave.duty;
    const double x = duty == 0.5 ? time : time < duty ? time * 0.5 / duty : 0.5 + (time - duty) * 0.5 / (1 - duty);
    return {uint32_t(cycle), std::min(x, kBelowOne)};
}

double quantized(double x, int steps) { return steps ? double(int(x * steps)) / steps : x; }

// Whether the wave's held steps are heard at `period` samples a form: steps much shorter than a sample are not.
bool stepsHeard(const VornOscWave& wave, double period) {
    return wave.quantizeSteps && wave.quantizeSteps <= 2 * period;
}

struct Ends {
    float start, end;
};

// Piece k of a table cut into `pieces`, a power of two, as a straight line from its start to its end.
Ends chordOf(const VornCycleTable& table, int pieces, int k) {
    const int width = kCells >> std::countr_zero(unsigned(pieces));  // a division would take longer than the rest
    const auto& last = table.cells[(k + 1) * width - 1];
    return {table.cells[k * width].start, last.start + last.rise};
}

// Piece k of `pieces` drawn straight between `ends`, from place x in the form at `speed` forms a sample.
using Line = VornPen::Tangent;
Line lineOf(const VornOscWave& wave, Ends ends, int pieces, int k, double x, double speed) {
    const float rise = (ends.end - ends.start) * wave.gain;
    return {ends.start * wave.gain + wave.dc + rise * float(x * pieces - k), rise * float(pieces * speed)};
}

// Where piece k of `pieces` ends, in the form, for a place x in it or before it.
double pieceEnd(int pieces, int k, double x, double stop) {
    const double width = pieces == 1 ? 1.0 : 1.0 / pieces;
    return k + 1 == pieces ? stop : std::clamp((k + 1) * width, x, stop);
}

float formValue(int form, const VornCycleTable* table, Place place) {
    if (!table) return form < 0 ? 0 : vornwav_WaveValue(form, place.x * kVornCycleSteps, 0, place.cycle);
    const double position = place.x * kCells;
    const auto [start, rise] = table->cells[int(position)];
    return start + float(position - int(position)) * rise;
}

// Places in a table, in fixed point, for vectors of `Width` samples.
template <int Width>
using PlacesOf [[gnu::vector_size(Width * sizeof(int))]] = int;

// Draws a wave piece by piece, over a stretch in which its speed does not change, in the pen's vectors of `Width`.
template <int Width>
class Tracer {
public:
    Tracer(const VornOscWave& traced, const VornCycleTable* cycle, VornPen& with, float forcedSign, Place start,
           double from, double to)
        : wave(traced), table(cycle), pen(with), sign(forcedSign), place(start), time(from), until(to) {}

    void run(double increment, double knownPeriod) {
        if (knownPeriod != 0 && increment >= kSlowest) speed = increment, period = knownPeriod;
        while (time < until) {
            const bool firstHalf = place.x < 0.5;
            stop = firstHalf && wave.duty != 0.5f ? 0.5 : 1;
            // Even shares are the usual case, and they give the increment itself without a division.
            const double share = firstHalf ? wave.duty : 1.0 - wave.duty;
            const double newSpeed = std::max(share == 0.5 ? increment : increment * 0.5 / share, kSlowest);
            if (newSpeed != speed) speed = newSpeed, period = 1 / speed;
            drawStretch();
            if (place.x >= 1) place = {place.cycle + 1, 0};
        }
    }

private:
    void drawStretch() {
        if (const int steps = wave.quantizeSteps; stepsHeard(wave, period)) {
            drawStraight(steps, [&](int k) {
                const float held = formValue(wave.form, table, {place.cycle, double(k) / steps});
                return Ends{held, held};
            });
        } else if (!table) {
            drawRandom();
        } else if (table->gentleFrom && table->gentleFrom <= period && sign == 0) {
            forPieces(table->pieces, [&](int, double x, double end) { drawCurved(x, end); });
        } else {
            const int pieces = table->gentleFrom ? chordCount() : table->pieces;
            drawStraight(pieces, [&](int k) { return chordOf(*table, pieces, k); });
        }
    }

    // Chords stand in for a steep curve. Shorter than a sample, they add nothing inside the pass band. Enough of them
    // to keep the curve's tone are used for as long as the work allows.
    int chordCount() const {
        const double forTone = table->gentleFrom > 40 ? 64 : 32;
        return powerOfTwo(std::clamp(forTone, 1.25 * period, 6 * period), 8, 128);
    }

    // Where there are more levels than samples, only every second or fourth or so is played.
    void drawRandom() {
        const VornRandomShape random(wave.form);
        const int pieces = powerOfTwo(period, 2, int(random.levels)), stride = int(random.levels) / pieces;
        drawStraight(pieces, [&](int k) {
            const float level = random.level(k * stride, place.cycle);
            return Ends{level, random.ramped ? random.level((k + 1) * stride, place.cycle) : level};
        });
    }

    static int powerOfTwo(double atLeast, int lowest, int highest) {
        return int(std::bit_ceil(unsigned(std::clamp<double>(atLeast, lowest, highest))));
    }

    // Calls draw(piece, where it ends, when it ends), then moves there.
    template <class Draw>
    void forPieces(int pieces, Draw&& draw) {
        for (int k = std::min(int(place.x * pieces), pieces - 1); time < until && place.x < stop; ++k) {
            double x = pieceEnd(pieces, k, place.x, stop);
            double end = time + (x - place.x) * period;
            if (end > until) end = until, x = place.x + (until - time) * speed;
            draw(k, x, end);
            place.x = x, time = end;
        }
    }

    template <class EndsOf>
    void drawStraight(int pieces, EndsOf&& endsOf) {
        forPieces(pieces, [&](int k, double, double end) {
            const auto [value, slope] = lineOf(wave, endsOf(k), pieces, k, place.x, speed);
            sign == 0 ? pen.template line<Width>(end, value, slope) : drawWithSign(end, value, slope);
        });
    }

    void drawWithSign(double end, float value, float slope) {
        const float endValue = value + float(end - time) * slope;
        const float flip = value + endValue < 0 ? -sign : sign;
        if (value * endValue >= 0) return pen.template line<Width>(end, flip * value, flip * slope);
        const float away = sign * std::abs(slope);
        pen.template line<Width>(std::min(time - value / slope, end), sign * std::abs(value), -away);
        pen.template line<Width>(end, 0, away);
    }

    void drawCurved(double x, double end) {
        // Places in fixed point. They are rounded down, so that no sample strays over the end of the piece.
        constexpr int kFractionBits = 20;
        constexpr double kScale = kCells << kFractionBits;
        const int first = int(place.x * kScale), last = std::max(int(x * kScale) - 1, first);
        const auto* cells = table->cells.data();
        const auto valueAt = [cells, gain = wave.gain, dc = wave.dc](int at) {
            const auto [start, rise] = cells[at >> kFractionBits];
            return (start + float(at & ((1 << kFractionBits) - 1)) * (1.f / (1 << kFractionBits)) * rise) * gain + dc;
        };
        const auto tangentAt = [&](int at) {
            return VornPen::Tangent{valueAt(at), cells[at >> kFractionBits].rise * float(kCells * speed) * wave.gain};
        };
        pen.template curve<Width>(end, tangentAt(first), tangentAt(last), [&](double offset, std::span<float> out) {
            const int stride = int(speed * kScale);
            int at = first + int(offset * speed * kScale);
            size_t i = 0;
            if constexpr (Width > kLanes) i = sampleCurve(cells, at, stride, last, out);
            for (; i < out.size(); ++i) out[i] = valueAt(std::min(at, last)), at += stride;
        });
    }

    // The samples of drawCurved() in whole vectors of `Width`, by the same steps; gives how many, and moves `at` on.
    size_t sampleCurve(const VornCycleTable::Cell* cells, int& at, int stride, int last, std::span<float> out) const {
        constexpr int kFractionBits = 20;
        using Places = PlacesOf<Width>;
        Places places, lanes;
        for (int k = 0; k < Width; ++k) lanes[k] = k;
        places = at + lanes * stride;
        size_t i = 0;
        for (; i + Width <= out.size(); i += Width, places += Width * stride) {
            const Places clamped = places < last ? places : last, cell = clamped >> kFractionBits;
            LanesOf<Width> start, rise;
            for (int k = 0; k < Width; ++k) start[k] = cells[cell[k]].start, rise[k] = cells[cell[k]].rise;
            const LanesOf<Width> fraction =
                __builtin_convertvector(clamped & ((1 << kFractionBits) - 1), LanesOf<Width>) *
                (1.f / (1 << kFractionBits));
            lanesAt<Width>(&out[i]) = (start + fraction * rise) * wave.gain + wave.dc;
        }
        at += int(i) * stride;
        return i;
    }

    const VornOscWave& wave;
    const VornCycleTable* table;
    VornPen& pen;
    float sign;
    Place place;
    double time, until;
    double stop = 1, speed = 1, period = 1;  // of the stretch: where it ends, forms a sample, samples a form
};

// The line that the tracer would draw if that is one straight piece at one speed, from `from` to `until`; nothing if it
// is not. `period` is 1 / `increment`.
[[gnu::always_inline]] inline std::optional<Line> straightPiece(const VornOscWave& wave, const VornCycleTable* table,
                                                                Place place, double increment, double period,
                                                                double from, double until) {
    if (wave.duty != 0.5f || !table || table->gentleFrom || increment < kSlowest || from >= until) return {};
    if (stepsHeard(wave, period)) return {};
    const int pieces = table->pieces, k = std::min(int(place.x * pieces), pieces - 1);
    if (from + (pieceEnd(pieces, k, place.x, 1) - place.x) * period <= until) return {};
    return lineOf(wave, chordOf(*table, pieces, k), pieces, k, place.x, increment);
}

// Draws it, and answers whether it was one.
template <int Width>
bool drawLine(const VornOscWave& wave, const VornCycleTable* table, VornPen& pen, Place place, double increment,
              double period, double from, double until) {
    const auto line = straightPiece(wave, table, place, increment, period, from, until);
    if (line) pen.template line<Width>(until, line->value, line->slope);
    return line.has_value();
}

}  // namespace

void VornOscWave::setTiming(float newDuty, float degrees) {
    duty = newDuty;
    const float x = degrees / 360;
    offset = x < 0.5f ? 2 * x * duty : duty + (2 * x - 1) * (1 - duty);
}

void VornOscWave::approach(const VornOscWave& target, float share) {
    const VornOscWave from = *this;
    *this = target;
    if (share >= 1) return;
    duty = from.duty + share * (duty - from.duty);
    offset = from.offset + share * std::remainder(offset - from.offset, 1.f);
    gain = from.gain + share * (gain - from.gain);
    dc = from.dc + share * (dc - from.dc);
}

float VornOscWave::valueAt(double phase) const {
    Place place = placeOf(*this, phase);
    place.x = quantized(place.x, quantizeSteps);
    return formValue(form, vornosc_CycleTable(form), place) * gain + dc;
}

namespace {

// The bodies of trace() and traceGliding(), in the pen's vectors of `Width`.
template <int Width>
[[gnu::always_inline]] inline void traceIn(const VornOscWave& wave, VornPen& pen, double phase, double increment,
                                           double from, double until, float sign, VornOscWave::Memo* memo) {
    if (wave.form == shapes::kSilence)
        return pen.template line<Width>(until, sign == 0 ? wave.dc : sign * std::abs(wave.dc), 0);
    const VornCycleTable* table = memo ? memo->tableOf(wave.form) : vornosc_CycleTable(wave.form);
    const double period = memo ? memo->period.of(increment) : 0;
    const Place place = placeOf(wave, phase);
    if (period != 0 && sign == 0 && drawLine<Width>(wave, table, pen, place, increment, period, from, until)) return;
    Tracer<Width>(wave, table, pen, sign, place, from, until).run(increment, period);
}

// Whether a gliding wave can be drawn as parabolas: straight pieces at an even duty, whose steps are not heard.
[[gnu::always_inline]] inline bool bendsFit(const VornOscWave& wave, const VornCycleTable* table, double increment,
                                            double glide, double from, double until) {
    const double lastIncrement = increment + glide * (until - from);
    return wave.duty == 0.5f && table && !table->gentleFrom && !wave.quantizeSteps &&
           std::min(increment, lastIncrement) >= kSlowest;
}

// The piece of a gliding wave that is drawn from `time` as a parabola: up to where it ends, or `until`.
struct Bend {
    double end, x;  // the time and the place in the form
    Line line;
    float bend;
};
[[gnu::always_inline]] inline Bend bendAt(const VornOscWave& wave, const VornCycleTable& table, Place place,
                                          double increment, double glide, double from, double time, double until) {
    const int pieces = table.pieces, k = std::min(int(place.x * pieces), pieces - 1);
    const double speed = increment + glide * (time - from), pieceX = pieceEnd(pieces, k, place.x, 1);
    // Most stretches end before their piece does, which needs no root.
    const double length = until - time, reached = place.x + length * (speed + 0.5 * length * glide);
    double end = until, x = reached;
    if (reached >= pieceX) {
        end = std::min(time + glidingTime(pieceX - place.x, speed, glide), until);
        x = pieceX;
    }
    const Ends ends = chordOf(table, pieces, k);
    return {end, x, lineOf(wave, ends, pieces, k, place.x, speed),
            lineOf(wave, ends, pieces, k, place.x, 0.5 * glide).slope};
}

template <int Width>
[[gnu::always_inline]] inline bool traceGlidingIn(const VornOscWave& wave, VornPen& pen, double phase, double increment,
                                                  double glide, double from, double until, VornOscWave::Memo& memo) {
    const VornCycleTable* table = memo.tableOf(wave.form);
    if (!bendsFit(wave, table, increment, glide, from, until)) return false;
    Place place = placeOf(wave, phase);
    for (double time = from; time < until;) {
        const Bend piece = bendAt(wave, *table, place, increment, glide, from, time, until);
        pen.template bend<Width>(piece.end, piece.line.value, piece.line.slope, piece.bend);
        place.x = piece.x, time = piece.end;
        if (place.x >= kBelowOne) place = {place.cycle + 1, 0};
    }
    return true;
}

// The same in the wide vectors, with every call they make inlined, so that none of it reaches an older processor.
[[gnu::flatten]] VORN_WIDE_EXACT_TARGET void traceWide(const VornOscWave& wave, VornPen& pen, double phase,
                                                       double increment, double from, double until, float sign,
                                                       VornOscWave::Memo* memo) {
    traceIn<kWideLanes>(wave, pen, phase, increment, from, until, sign, memo);
}

[[gnu::flatten]] VORN_WIDE_EXACT_TARGET bool traceGlidingWide(const VornOscWave& wave, VornPen& pen, double phase,
                                                              double increment, double glide, double from, double until,
                                                              VornOscWave::Memo& memo) {
    return traceGlidingIn<kWideLanes>(wave, pen, phase, increment, glide, from, until, memo);
}

// Apart from trace(), so that the wide build's call is a jump with nothing to save around it.
[[gnu::noinline]] void traceBaseline(const VornOscWave& wave, VornPen& pen, double phase, double increment, double from,
                                     double until, float sign, VornOscWave::Memo* memo) {
    traceIn<kLanes>(wave, pen, phase, increment, from, until, sign, memo);
}

}  // namespace

void VornOscWave::trace(VornPen& pen, double phase, double increment, double from, double until, float sign,
                        Memo* memo) const {
    if (vorndsp_WideVectors()) return traceWide(*this, pen, phase, increment, from, until, sign, memo);
    traceBaseline(*this, pen, phase, increment, from, until, sign, memo);
}

bool VornOscWave::traceGliding(VornPen& pen, double phase, double increment, double glide, double from, double until,
                               Memo& memo) const {
    return vorndsp_WideVectors() ? traceGlidingWide(*this, pen, phase, increment, glide, from, until, memo)
                                 : traceGlidingIn<kLanes>(*this, pen, phase, increment, glide, from, until, memo);
}

bool VornOscWave::drawStraight(VornPen::Memory& memory, int count, double phase, double increment, Memo& memo,
                               const VornPen::Output& to) const {
    if (form == shapes::kSilence) return false;
    const VornCycleTable* table = memo.tableOf(form);
    const double period = memo.period.of(increment), from = memory.start(), until = from + count;
    if (period == 0) return false;
    const auto line = straightPiece(*this, table, placeOf(*this, phase), increment, period, from, until);
    return line && VornPen::drawStraight(memory, count, *line, to);
}

bool VornOscWave::drawBent(VornPen::Memory& memory, int count, double phase, double increment, double glide, Memo& memo,
                           const VornPen::Output& to) const {
    const VornCycleTable* table = memo.tableOf(form);
    const double from = memory.start(), until = from + count;
    if (!bendsFit(*this, table, increment, glide, from, until)) return false;
    const Bend piece = bendAt(*this, *table, placeOf(*this, phase), increment, glide, from, from, until);
    return piece.end == until && VornPen::drawBent(memory, count, piece.line, piece.bend, to);
}

void VornOscWave::read(std::span<const double> phases, double increment, float* out) const {
    const VornCycleTable* table = vornosc_CycleTable(form);
    if (!table) {
        for (const double phase : phases) *out++ = valueAt(phase);
        return;
    }
    // A harmonic at 0.6 of the rate folds back to 0.4 of it, where it is not heard.
    const double harmonics = std::clamp(0.6 * 2 * std::min(duty, 1 - duty) / increment, 1.0, double(kCells));
    const auto& cycle = table->octaves[std::min(std::ilogb(harmonics), VornCycleTable::kOctaves - 1)];
    for (const double phase : phases) {
        const double position = quantized(placeOf(*this, phase).x, quantizeSteps) * kCells;
        const float* at = &cycle[int(position)];
        *out++ = (at[0] + float(position - int(position)) * (at[1] - at[0])) * gain + dc;
    }
}
