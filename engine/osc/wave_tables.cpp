#include "osc/wave_tables.h"

#include <algorithm>
#include <numbers>

#include "dsp/wave.h"
#include "osc/pen.h"

namespace {

constexpr int kCells = VornCycleTable::kCells;
constexpr int kFixedShapes = shapes::kRandS0;

struct Preset {
    const char* name;
    float levels[28];  // of harmonics 1, 2, ..., in percent
};

// The organs draw octaves and fifths. The bell's hum, prime, tierce, quint and nominal stand as 2:4:5:6:8, a tubular
// chime's modes as 9:25:49:81:121, both rounded to harmonics. The voices carry a vowel and the singer's formant.
// clang-format off
constexpr Preset kPresets[oscmodes::kPresetCount] = {
    {"E.Bass",   {100, 75, 42, 18, 4, 9, 10, 6, 2, 0, 2, 2, 1}},
    {"Organ 1",  {100, 80, 80}},
    {"Organ 2",  {100, 70, 55, 60, 0, 40, 0, 45, 0, 20, 0, 25, 0, 0, 0, 30}},
    {"Cluster",  {50, 0, 0, 0, 0, 0, 40, 70, 100, 100, 90, 70, 40}},
    {"Pipe Org", {100, 80, 30, 55, 10, 30, 4, 35, 3, 4, 2, 20, 1, 1, 1, 16, 0, 0, 0, 0, 0, 0, 0, 8}},
    {"Bell",     {0, 60, 0, 80, 90, 25, 0, 100, 0, 20, 0, 55, 0, 0, 0, 0, 30, 0, 0, 0, 0, 18, 0, 0, 0, 0, 10}},
    {"Chime",    {20, 0, 45, 0, 70, 0, 0, 0, 100, 0, 0, 0, 0, 85, 0, 0, 0, 0, 60, 0, 0, 0, 0, 0, 35}},
    {"Tenor",    {45, 70, 100, 75, 25, 7, 5, 7, 18, 38, 42, 24, 9, 3, 1}},
    {"Bari",     {60, 65, 80, 100, 60, 55, 45, 14, 6, 4, 3, 3, 4, 6, 12, 22, 28, 22, 20, 14, 6, 3, 1}},
    {"Hybrid",   {100, 0, 33, 0, 20, 0, 14, 30, 27, 24, 22, 20, 18, 17, 16, 15, 12, 10, 8, 6, 4, 2}},
};
// clang-format on

// A radix-2 Fourier transform of one cycle, in place and not scaled.
class Fourier {
public:
    Fourier() {
        for (int half = 1; half < kCells; half *= 2) {
            for (int i = 0; i < half; ++i) {
                cosines[half + i] = float(std::cos(std::numbers::pi * i / half));
                sines[half + i] = float(-std::sin(std::numbers::pi * i / half));
                reversed[half + i] = reversed[i] + kCells / 2 / half;
            }
        }
    }

    struct Signal {
        std::array<float, kCells> real{}, imag{};
    };

    // Forward. Swapping the parts before and after makes it the inverse.
    Signal operator()(const Signal& in) const {
        Signal out;
        for (int i = 0; i < kCells; ++i) out.real[i] = in.real[reversed[i]], out.imag[i] = in.imag[reversed[i]];
        for (int half = 1; half < kCells; half *= 2) {
            for (int group = 0; group < kCells; group += 2 * half) {
                for (int i = 0; i < half; ++i) {
                    const int a = group + i, b = a + half;
                    const float real = out.real[b] * cosines[half + i] - out.imag[b] * sines[half + i];
                    const float imag = out.real[b] * sines[half + i] + out.imag[b] * cosines[half + i];
                    out.real[b] = out.real[a] - real, out.imag[b] = out.imag[a] - imag;
                    out.real[a] += real, out.imag[a] += imag;
                }
            }
        }
        return out;
    }

private:
    std::array<float, kCells> cosines{}, sines{};
    std::array<int, kCells> reversed{};
};

// A curve sampled as it is aliases by its jumps in curvature, whose harmonics fall with the third power. `sharpness` is
// their size against a sine's curvature; the answer keeps those aliases about 75 dB down.
int gentleFromSharpness(double sharpness) { return int(20 * std::cbrt(std::max(sharpness, 1.5))); }

void describeShape(VornCycleTable& table, int shape) {
    using namespace shapes;
    const auto set = [&](int pieces, int gentleFrom) { table.pieces = pieces, table.gentleFrom = gentleFrom; };
    switch (shape) {
        case kSine: return set(1, gentleFromSharpness(4));  // where a sequence cuts it
        case kInvSine:
        case kExSine:
        case kLogSine:
        case kChopSine: return set(4, gentleFromSharpness(8));
        case kSawUp:
        case kSawDown: return set(1, 0);
        case kSquare:
        case kChopSaw: return set(2, 0);
        case kTriangle:
        case kSawTriUp:
        case kSawTriDown: return set(4, 0);
        case kPulse:
        case kRipSawUp:
        case kRipSawDown: return set(8, 0);
    }
    const int n = (shape - (shape < kSawUp ? kExp1 : shape < kSawDown ? kExpSawUp1 : kExpSawDown1)) % 9 + 1;
    const double squeeze = shape < kExLog1  ? 1
                           : shape < kSawUp ? 4
                                            : 1.0 / 16;  // by the share of the cycle that a curve has
    set(shape < kSawUp ? 4 : 1, gentleFromSharpness(n * (n + 1) * squeeze));
}

void fillShape(VornCycleTable& table, int shape) {
    describeShape(table, shape);
    constexpr double kWidth = double(kVornCycleSteps) / kCells, kJustBefore = 1e-8;
    for (int i = 0; i < kCells; ++i) {
        const float start = vornwav_WaveValue(shape, i * kWidth);
        table.cells[i] = {start, vornwav_WaveValue(shape, (i + 1) * kWidth - kJustBefore) - start};
    }
}

void fillPreset(VornCycleTable& table, const Preset& preset, const Fourier& fourier) {
    table.pieces = 1;
    table.gentleFrom = 80;
    Fourier::Signal spectrum;
    std::ranges::copy(preset.levels, spectrum.imag.begin() + 1);
    const auto cycle = fourier(spectrum).real;   // the sum of sines
    const float peak = std::ranges::max(cycle);  // the cycle is odd, so both peaks are alike
    for (int i = 0; i < kCells; ++i) table.cells[i] = {cycle[i] / peak, (cycle[(i + 1) % kCells] - cycle[i]) / peak};
}

void fillOctaves(VornCycleTable& table, const Fourier& fourier) {
    Fourier::Signal cycle;
    for (int i = 0; i < kCells; ++i) {
        const auto& before = table.cells[(i + kCells - 1) % kCells];
        cycle.real[i] = (before.start + before.rise + table.cells[i].start) / (2 * kCells);  // halfway up a jump
    }
    const Fourier::Signal spectrum = fourier(cycle);

    // Two real cycles come out of one inverse transform, as its two parts.
    for (int octave = 0; octave < VornCycleTable::kOctaves; octave += 2) {
        Fourier::Signal pair;
        for (int harmonic = -(2 << octave); harmonic <= 2 << octave; ++harmonic) {
            const int bin = (harmonic + kCells) % kCells;
            const float inLower = std::abs(harmonic) <= 1 << octave;
            pair.imag[bin] = inLower * spectrum.real[bin] - spectrum.imag[bin];
            pair.real[bin] = inLower * spectrum.imag[bin] + spectrum.real[bin];
        }
        pair = fourier(pair);
        std::ranges::copy(pair.imag, table.octaves[octave].begin());
        if (octave + 1 < VornCycleTable::kOctaves) std::ranges::copy(pair.real, table.octaves[octave + 1].begin());
    }
    for (auto& octave : table.octaves) octave.back() = octave.front();
}

struct Tables {
    Tables() {
        const Fourier fourier;
        for (int shape = 0; shape < kFixedShapes; ++shape) fillShape(cycles[shape], shape);
        for (int i = 0; i < oscmodes::kPresetCount; ++i) fillPreset(cycles[kFixedShapes + i], kPresets[i], fourier);
        for (VornCycleTable& table : cycles) fillOctaves(table, fourier);
    }

    VornCycleTable cycles[kFixedShapes + oscmodes::kPresetCount];
};

const Tables& tables() {
    static const Tables built;
    return built;
}

bool isPreset(int form) { return form >= kFirstPresetForm && form < kWhiteNoiseForm; }

}  // namespace

void vornosc_InitTables() {
    vornwav_InitTables();
    VornPen::initTables();
    tables();
}

const VornCycleTable* vornosc_CycleTable(int form) {
    if (isPreset(form)) return &tables().cycles[form - kFirstPresetForm + kFixedShapes];
    return form >= 0 && form < kFixedShapes ? &tables().cycles[form] : nullptr;
}

std::string_view vornosc_FormName(int form) {
    if (isPreset(form)) return kPresets[form - kFirstPresetForm].name;
    return form == kWhiteNoiseForm ? "White Noise" : form == shapes::kSilence ? "none" : vornwav_ShapeName(form);
}
