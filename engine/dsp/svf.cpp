#include "dsp/svf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "dsp/denormal.h"
#include "dsp/taper.h"

namespace {

constexpr float kMaxDamping = 1.9f;
constexpr double kReferenceRate = 48000;

using Complex = std::complex<double>;

// In single precision up to the angle, as f has always been reckoned.
double stepCoefficient(float cutoff, float stepRate, bool ideal) {
    const double angle = std::numbers::pi * (cutoff / stepRate);
    return 2 * (ideal ? std::sin(angle) : angle);
}

// One sample of the loop, `steps` steps with the input held, as a map of the memories (low, band) and the input:
// after the sample, s' = P s + g x; before its last step, P1 s + g1 x.
struct SampleMap {
    double p[2][2]{{1, 0}, {0, 1}}, g[2]{};
    double p1[2][2]{{1, 0}, {0, 1}}, g1[2]{};
    double f, q;

    SampleMap(double f, double q, int steps) : f(f), q(q) {
        const double m[2][2]{{1, f}, {-f, 1 - f * (q + f)}};
        for (int step = 0; step < steps; ++step) {
            if (step == steps - 1) std::ranges::copy(&p[0][0], &p[0][0] + 4, &p1[0][0]), g1[0] = g[0], g1[1] = g[1];
            const double was[2][2]{{p[0][0], p[0][1]}, {p[1][0], p[1][1]}}, in[2]{g[0], g[1]};
            for (int row = 0; row < 2; ++row) {
                for (int column = 0; column < 2; ++column)
                    p[row][column] = m[row][0] * was[0][column] + m[row][1] * was[1][column];
                g[row] = m[row][0] * in[0] + m[row][1] * in[1] + (row == 1 ? f : 0);
            }
        }
    }

    // The low, high and band taps' response at `z`.
    std::array<Complex, 3> taps(Complex z) const {
        const Complex a = z - p[0][0], b = -p[0][1], c = -p[1][0], d = z - p[1][1], det = a * d - b * c;
        const Complex s0 = (d * g[0] - b * g[1]) / det, s1 = (a * g[1] - c * g[0]) / det;
        const Complex before0 = p1[0][0] * s0 + p1[0][1] * s1 + g1[0], before1 = p1[1][0] * s0 + p1[1][1] * s1 + g1[1];
        return {z * s0, 1.0 - before0 - (q + f) * before1, z * s1};
    }
};

// The f and q at this rate whose step has the poles of 48 kHz's step raised to 48000 / rate, each at the same
// hertz and with the same decay in seconds; false where a pole has no such image (one on the negative axis).
bool matchPoles(double f, double q, double exponent, double& fAt, double& qAt) {
    const double trace = 2 - f * (q + f), det = 1 - f * q, disc = trace * trace / 4 - det;
    double product, sum;
    if (disc >= 0) {
        const double first = trace / 2 + std::sqrt(disc), second = trace / 2 - std::sqrt(disc);
        if (second <= 0) return false;
        product = std::pow(first * second, exponent);
        sum = std::pow(first, exponent) + std::pow(second, exponent);
    } else {
        const double angle = std::atan2(std::sqrt(-disc), trace / 2) * exponent;
        if (det <= 0 || angle >= std::numbers::pi) return false;
        const double radius = std::pow(det, exponent / 2);
        product = radius * radius;
        sum = 2 * radius * std::cos(angle);
    }
    const double square = 1 + product - sum;
    if (!(square > 0)) return false;
    fAt = std::sqrt(square);
    qAt = (1 - product) / fAt;
    return qAt >= 0;
}

// The shares of the three taps at this rate that come nearest 48 kHz's notch, low plus high, across the audible
// band: least squares on the complex responses at frequencies spread evenly in octaves.
VornSvfMix fitNotch(const SampleMap& reference, const SampleMap& here, double rate) {
    constexpr int kPoints = 12;
    constexpr double kLowest = 20, kHighest = 20000;
    double normal[3][4]{};  // the normal equations, with their right-hand side
    for (int point = 0; point < kPoints; ++point) {
        const double hertz = kLowest * std::pow(kHighest / kLowest, double(point) / (kPoints - 1));
        const auto at = [&](double r) { return std::polar(1.0, 2 * std::numbers::pi * hertz / r); };
        const auto heard = reference.taps(at(kReferenceRate));
        const Complex wanted = heard[0] + heard[1];
        const auto taps = here.taps(at(rate));
        for (const bool real : {true, false}) {
            const auto part = [real](Complex value) { return real ? value.real() : value.imag(); };
            const double row[4]{part(taps[0]), part(taps[1]), part(taps[2]), part(wanted)};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j) normal[i][j] += row[i] * row[j];
        }
    }
    for (int pivot = 0; pivot < 3; ++pivot)
        for (int below = pivot + 1; below < 3; ++below) {
            const double factor = normal[below][pivot] / normal[pivot][pivot];
            for (int j = pivot; j < 4; ++j) normal[below][j] -= factor * normal[pivot][j];
        }
    double share[3];
    for (int i = 2; i >= 0; --i) {
        share[i] = normal[i][3];
        for (int j = i + 1; j < 3; ++j) share[i] -= normal[i][j] * share[j];
        share[i] /= normal[i][i];
    }
    return {float(share[0]), float(share[1]), float(share[2])};
}

}  // namespace

// 48 kHz's response at one rate: for each number of steps, f and q of matched poles and the notch's shares, over a
// grid of 48 kHz's f and q. The grid steps evenly in a float's bits, its points a quarter of an octave apart in f
// and half an octave in q, so that a point's place is its bits, and between points the fit is linear in f and q.
struct VornSvfFits {
    // This rate's f over 48 kHz's, its q, and the notch's shares of low, high and band.
    enum Value { kFrequency, kDamping, kNotchLow, kNotchHigh, kNotchBand, kValues };
    using Fit = std::array<float, kValues>;
    static_assert(kValues == std::tuple_size_v<decltype(VornSvfCell::start)>);

    struct Axis {
        float lowest;
        int shift;  // of the bits, to a grid point's number
        int points;

        float at(int point) const {
            return std::bit_cast<float>(std::bit_cast<uint32_t>(lowest) + (uint32_t(point) << shift));
        }
        // The point below `x` and the way from it to the next; `x` held within the axis.
        std::pair<int, float> place(float x) const {
            const uint32_t most = (uint32_t(points - 1) << shift) - 1;
            const uint32_t bits = x > lowest ? std::bit_cast<uint32_t>(x) - std::bit_cast<uint32_t>(lowest) : 0;
            const uint32_t held = std::min(bits, most);
            return {int(held >> shift), float(held & ((1u << shift) - 1)) * (1.0f / float(1u << shift))};
        }
    };

    // f from 2^-15 (below 1 Hz at four steps a sample) to 1 (past the highest cutoff), 8 points an octave; q from
    // 2^-10 to 2 (past the resonance's whole range), 4 an octave. Between points the fits lie within 0.3 dB of a
    // fit made at the point itself, but where that fit misses 48 kHz's response by more itself: near the edge where
    // 48 kHz's poles leave the positive axis.
    static constexpr Axis kFrequencyAxis{1.0f / 32768, 20, 15 * 8 + 1}, kDampingAxis{1.0f / 1024, 21, 11 * 4 + 1};
    static constexpr int kRow = kFrequencyAxis.points;

    float rate, exponent, widestCosine;
    std::array<float, VornSvf::kMaxOversampling + 1> topCutoff, anglePerHertz;  // 48 kHz's
    std::array<std::array<Fit, size_t(kRow* kDampingAxis.points)>, VornSvf::kMaxOversampling + 1> steps;

    explicit VornSvfFits(float rate_)
        : rate(rate_),
          exponent(float(kReferenceRate / rate_)),
          widestCosine(float(std::cos(std::numbers::pi / exponent))) {
        for (int extra = 0; extra <= VornSvf::kMaxOversampling; ++extra) {
            topCutoff[size_t(extra)] = vorndsp_SvfMaxCutoff(float(kReferenceRate), extra);
            anglePerHertz[size_t(extra)] = float(std::numbers::pi / ((extra + 1) * kReferenceRate));
            for (int row = 0; row < kDampingAxis.points; ++row) {
                Fit* fits = &steps[size_t(extra)][size_t(row * kRow)];
                // Where 48 kHz's poles have no image, the grid goes on in a straight line from the two fits below,
                // which only the last cell before that edge reads; or, with none below, holds the plain coefficients.
                for (int column = 0; column < kRow; ++column) {
                    const float q = kDampingAxis.at(row);
                    if (fitAt(kFrequencyAxis.at(column), q, extra + 1, fits[column])) continue;
                    fits[column] = {exponent, q, kSvfNotch.low, kSvfNotch.high, kSvfNotch.band};
                    if (column > 1)
                        for (int value = 0; value < kValues; ++value)
                            fits[column][value] = 2 * fits[column - 1][value] - fits[column - 2][value];
                }
            }
        }
    }

    bool fitAt(float f, float q, int steps, Fit& fit) const {
        const SampleMap reference(f, q, steps);
        double fAt, qAt;
        if (!matchPoles(f, q, exponent, fAt, qAt)) return false;
        const VornSvfMix notch = fitNotch(reference, SampleMap(fAt, qAt, steps), rate);
        if (!std::isfinite(notch.low) || !std::isfinite(notch.high) || !std::isfinite(notch.band)) return false;
        fit = {float(fAt / f), float(qAt), notch.low, notch.high, notch.band};
        return true;
    }

    // Whether 48 kHz's f and q have poles that matchPoles raises to `exponent`: not where one lies on the negative
    // axis, nor where one's angle would pass pi. In a few products, for the audio thread. Above 48 kHz only real
    // poles lack an image, and with q held, once f is too high for them every higher f is too.
    bool hasImage(float f, float q) const {
        const float trace = 2 - f * (q + f), det = 1 - f * q;
        if (trace * trace >= 4 * det) return trace > 0 && det > 0;
        // Complex poles at an angle whose cosine is trace / (2 sqrt(det)); above 48 kHz none comes near pi.
        return exponent <= 1 || trace > 2 * std::sqrt(det) * widestCosine;
    }

    // The record's f, q and notch from the cell its cutoff and resonance fall in, on the audio thread. The record
    // keeps the cell, mixed to its q, so that a cutoff that moves within it costs a product for each value.
    bool find(VornSvf& svf) const {
        const size_t extra = size_t(svf.oversampling);
        const float angle = std::min(svf.cutoff, topCutoff[extra]) * anglePerHertz[extra];
        // sin to x^7: within 2e-8 up to the highest angle, 0.42.
        const float squared = angle * angle;
        const float f = 2 * (svf.ideal ? angle * (1 - squared / 6 * (1 - squared / 20 * (1 - squared / 42))) : angle);
        const float q = svf.baseDamping;
        const auto [column, across] = kFrequencyAxis.place(f);
        VornSvfCell& cell = svf.cell;
        if (column != cell.column || q != cell.damping || svf.oversampling != cell.oversampling) {
            if (!hasImage(f, q)) return false;
            // Where the cell's highest f has an image, so has every f in it.
            cell.checks = exponent > 1 || !hasImage(kFrequencyAxis.at(column + 1), q);
            const auto [row, up] = kDampingAxis.place(q);
            const Fit* at = &steps[extra][size_t(row * kRow + column)];
            for (size_t value = 0; value < kValues; ++value) {
                const float left = at[0][value] + up * (at[kRow][value] - at[0][value]);
                const float right = at[1][value] + up * (at[kRow + 1][value] - at[1][value]);
                cell.start[value] = left;
                cell.slope[value] = right - left;
            }
            cell.column = column, cell.damping = q, cell.oversampling = svf.oversampling;
        } else if (cell.checks && !hasImage(f, q)) {
            return false;
        }
        const auto value = [&](size_t value) { return cell.start[value] + across * cell.slope[value]; };
        svf.frequency = f * value(kFrequency);
        svf.damping = value(kDamping);
        svf.notchAtRate = {value(kNotchLow), value(kNotchHigh), value(kNotchBand)};
        return true;
    }
};

namespace {

// Each rate's fits are made once, the first time a record takes that rate, and stay for the program's life, since
// records of every copy of a block point at them.
const VornSvfFits* fitsAt(float rate) {
    static std::mutex lock;
    static std::vector<std::unique_ptr<const VornSvfFits>> made;
    const std::scoped_lock hold(lock);
    for (const auto& fits : made)
        if (fits->rate == rate) return fits.get();
    return made.emplace_back(std::make_unique<const VornSvfFits>(rate)).get();
}

// f and q from the cutoff and the resonance, and at another rate, for a record that keeps 48 kHz's response, those
// of 48 kHz's poles and the notch's shares, from its rate's fits.
void setCoefficients(VornSvf& svf) {
    svf.remixed = svf.fits != nullptr && svf.baseDamping > 0 && svf.fits->find(svf);
    if (svf.remixed) return;
    svf.frequency = float(stepCoefficient(svf.cutoff, float(svf.oversampling + 1) * svf.sampleRate, svf.ideal));
    svf.damping = svf.baseDamping;
}

void updateRange(VornSvf& svf) {
    svf.maxCutoff = vorndsp_SvfMaxCutoff(svf.sampleRate, svf.oversampling);
    vorndsp_SvfSetCutoff(svf, svf.cutoff);
}

}  // namespace

float vorndsp_SvfMaxCutoff(float sampleRate, int extraSteps) {
    // At rate / 7.47 and the greatest damping, f^2 + 2 f q is just short of 4, where the loop turns unstable.
    return std::min(sampleRate / 2.1f, float(extraSteps + 1) * sampleRate / 7.47f);
}

void vorndsp_SvfInit(VornSvf& svf) {
    svf = {};
    updateRange(svf);
    vorndsp_SvfSetResonance(svf, 0);
}

void vorndsp_SvfSetSampleRate(VornSvf& svf, float sampleRate) {
    svf.sampleRate = sampleRate;
    svf.fits = svf.keepsReference && sampleRate != kReferenceRate ? fitsAt(sampleRate) : nullptr;
    svf.cell = {};
    svf.Clear();
    updateRange(svf);
}

void vorndsp_SvfSetOversampling(VornSvf& svf, int extraSteps) {
    if (extraSteps < 0 || extraSteps > VornSvf::kMaxOversampling) return;
    svf.oversampling = extraSteps;
    updateRange(svf);
}

void vorndsp_SvfSetCutoff(VornSvf& svf, float cutoff) {
    svf.cutoff = std::min(std::max(cutoff, 1.0f), svf.maxCutoff);
    setCoefficients(svf);
}

void vorndsp_SvfSetResonance(VornSvf& svf, float resonance) {
    svf.baseDamping = std::min(kMaxDamping, 1 / (1000 * vorn_TaperPow<12>(std::clamp(resonance, 0.0f, 1.0f)) + 0.5f));
    setCoefficients(svf);
}

void vorndsp_SvfRender(VornSvf& svf, int channel, VornSvfMix mix, const float* in, float* out,
                       const VornSvfGlide& glide, size_t n) {
    vorndsp_SvfChain(svf, {&svf.channels[channel], 1}, mix, in, out, glide, n);
}

void vorndsp_SvfChain(const VornSvf& svf, std::span<VornSvfStage> stages, VornSvfMix mix, const float* in, float* out,
                      const VornSvfGlide& glide, size_t n) {
    const auto run = [=, extraSteps = svf.oversampling](auto& sections) {
        constexpr bool kChained = std::is_same_v<decltype(sections), std::span<VornSvfStage>&>;
        auto [f, q, inGain, outGain] = glide;
        for (size_t i = 0; i < n; ++i) {
            float x = (in[i] + kDenormalGuard) * inGain.next();
            const float fNow = f.next(), qNow = q.next();
            for (VornSvfStage& section : sections) {
                x = section.Process<!kChained>(x, fNow, qNow, extraSteps, mix);
                if (kChained) x = vorndsp_Rail(x);
            }
            out[i] = x * outGain.next();
        }
    };
    if (stages.size() != 1) return run(stages);
    std::array single{stages[0]};  // the common case keeps its memories in registers
    run(single);
    stages[0] = single[0];
}

void vorndsp_SvfRenderTogether(std::span<const VornSvfJob, kVornSvfLanes> jobs, int extraSteps, size_t n) {
    using Lanes = float __attribute__((vector_size(kVornSvfLanes * sizeof(float))));
    using Mask = int32_t __attribute__((vector_size(kVornSvfLanes * sizeof(int32_t))));
    const auto lanes = [&](auto take) { return Lanes{take(jobs[0]), take(jobs[1]), take(jobs[2]), take(jobs[3])}; };
    Lanes low = lanes([](const VornSvfJob& job) { return job.stage->low; });
    Lanes band = lanes([](const VornSvfJob& job) { return job.stage->band; });
    Lanes f = lanes([](const VornSvfJob& job) { return job.glide.frequency.value; });
    Lanes q = lanes([](const VornSvfJob& job) { return job.glide.damping.value; });
    Lanes inGain = lanes([](const VornSvfJob& job) { return job.glide.inGain.value; });
    Lanes outGain = lanes([](const VornSvfJob& job) { return job.glide.outGain.value; });
    const Lanes fStep = lanes([](const VornSvfJob& job) { return job.glide.frequency.step; });
    const Lanes qStep = lanes([](const VornSvfJob& job) { return job.glide.damping.step; });
    const Lanes inStep = lanes([](const VornSvfJob& job) { return job.glide.inGain.step; });
    const Lanes outStep = lanes([](const VornSvfJob& job) { return job.glide.outGain.step; });
    const Lanes mixLow = lanes([](const VornSvfJob& job) { return job.mix.low; });
    const Lanes mixHigh = lanes([](const VornSvfJob& job) { return job.mix.high; });
    const Lanes mixBand = lanes([](const VornSvfJob& job) { return job.mix.band; });
    constexpr float kRailsAt = VornSvfStage::kRailScale * kVornRailKnee;
    for (size_t i = 0; i < n; ++i) {
        Lanes x{jobs[0].in[i], jobs[1].in[i], jobs[2].in[i], jobs[3].in[i]};
        x = (x + kDenormalGuard) * (inGain += inStep);
        f += fStep;
        q += qStep;
        Lanes high;
        int steps = extraSteps;
        do {
            low += f * band;
            high = (x - q * band) - low;
            band += f * high;
        } while (steps-- > 0);
        // Past either rail in some lane: each such lane as a section on its own rails it.
        const Mask beyond = (low > kRailsAt) | (low < -kRailsAt) | (band > kRailsAt) | (band < -kRailsAt);
        if ((beyond[0] | beyond[1] | beyond[2] | beyond[3]) != 0) [[unlikely]] {
            for (size_t k = 0; k < kVornSvfLanes; ++k) {
                VornSvfStage stage{band[k], low[k]};
                stage.RailMemories();
                band[k] = stage.band, low[k] = stage.low;
            }
        }
        const Lanes y = (mixLow * low + mixHigh * high + mixBand * band) * (outGain += outStep);
        for (size_t k = 0; k < kVornSvfLanes; ++k) jobs[k].out[i] = y[k];
    }
    for (size_t k = 0; k < kVornSvfLanes; ++k) jobs[k].stage->low = low[k], jobs[k].stage->band = band[k];
}
