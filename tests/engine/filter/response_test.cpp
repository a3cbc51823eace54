// Each filter's gain and phase at a few frequencies, against its transfer function.
#include <functional>

#include "engine/filter/filter_rig.h"

namespace {

using Complex = std::complex<double>;
using Transfer = std::function<Complex(Complex z)>;
using std::numbers::pi;

constexpr double kRate = 48000, kCutoff = 1500;

// The analogue frequency variable, in units of the cutoff, under the bilinear transform.
Complex sOf(Complex z) { return (z - 1.0) / (z + 1.0) / std::tan(pi * kCutoff / kRate); }

Transfer analogue(std::function<Complex(Complex s)> h) {
    return [h](Complex z) { return h(sOf(z)); };
}

// A comb's line as long as `samples` at low frequencies: whole samples, then the all-pass (a + 1/z) / (1 + a/z) with
// a = (1 - d) / (1 + d) for the rest d, from a half to one and a half samples.
Complex combLine(Complex z, double samples) {
    const double whole = std::floor(samples - 0.5), d = samples - whole, a = (1 - d) / (1 + d);
    return std::pow(z, -whole) * (a + 1.0 / z) / (1.0 + a / z);
}

Complex exponential(Complex z, double cutoff = kCutoff) {
    const double pole = std::exp(-2 * pi * cutoff / kRate);
    return (1 - pole) / (1.0 - pole / z);
}

double pow6(double x) { return (std::pow(x + 1, 6) - 1) / 63; }

// A state-variable section at a resonance of 0.25, its input held for `steps` steps. The memories that a sample hands
// on are linear in those that it found and in its input; the steady state follows by Cramer's rule.
Transfer svf(double low, double high, double band, int steps = 1, bool ideal = false, int sections = 1) {
    const double angle = pi * kCutoff / kRate / steps, f = 2 * (ideal ? std::sin(angle) : angle);
    const double q = 1 / (1000 * (std::pow(1.25, 12) - 1) / 4095 + 0.5);
    const auto sample = [=](Complex l, Complex b, Complex x) {
        Complex h;
        for (int step = 0; step < steps; ++step) l += f * b, h = x - l - q * b, b += f * h;
        return std::array{l, b, low * l + high * h + band * b};
    };
    return [=](Complex z) {
        const auto fromLow = sample(1, 0, 0), fromBand = sample(0, 1, 0), fromInput = sample(0, 0, 1);
        const Complex det = (z - fromLow[0]) * (z - fromBand[1]) - fromBand[0] * fromLow[1];
        const Complex l = (fromInput[0] * (z - fromBand[1]) + fromBand[0] * fromInput[1]) / det;
        const Complex b = (fromInput[1] * (z - fromLow[0]) + fromLow[1] * fromInput[0]) / det;
        return (1 - 0.9 * 0.25) * std::pow(sample(l, b, 1)[2], sections);
    };
}

Transfer ladder(int poles, bool highPass) {
    const double g = 1 - std::pow(1 - 2 * kCutoff / kRate, 0.4 * poles), c = 2 * g - 1;
    const double k = std::exp((2.7 - std::pow(poles, 0.22)) * (1 - g)) * 0.5;
    return [=](Complex z) {
        const Complex stages = std::pow(g * (z + 1.0) / (z + c), poles);
        return (1 - 0.3 * 0.5) * (highPass ? 1.0 - stages : stages) / (1.0 + k * stages / z);
    };
}

// The loop of the sk35's high pass, whose memories are fed back without the loop gain.
Complex sk35HighPass(Complex z) {
    const double g = std::tan(pi * kCutoff / kRate), alpha = g / (1 + g), k = 1.2;
    const Complex low = 1.0 / (1.0 + sOf(z)), high = 1.0 - low, memory = low - alpha;
    return high * high / (1 - k * alpha * (1 - alpha)) / (1.0 - k * memory * (high - alpha));
}

struct Case {
    FourCC type;
    Settings settings;
    Transfer expected;
};

std::vector<Case> cases() {
    const double v = std::pow(10, 9 / 20.0), root = std::sqrt(2 * v), q = pow6(0.2) * 99 + 1, sqrt2 = std::sqrt(2);
    // The resonator's radius and the DC blocker's pole are given at 48 kHz: here those that decay as fast in a
    // second, and the resonator's input is scaled by (48000 / rate)^2.
    const double toRate = 48000 / kRate, lowQ = pow6(0.5) * 0.979 + 0.02;
    const double radius = std::pow(std::pow(63 * 0.55 + 1, 1 / 6.0) - 1, toRate), blockerPole = std::pow(0.9, toRate);
    const double a = 0.92 * (std::pow(63 * 0.3 + 1, 1 / 6.0) - 1) + 0.01;
    const double time = double(0.004088f) * kRate;
    const auto poles = [q](Complex s) { return s * s + s / q + 1.0; };
    const auto biquad = [](int mode, double knob = 0.2) {
        return Settings{{biquadblock::kMode, mode}, {biquadblock::kQ, knob}, {biquadblock::kPeakGain, 9}};
    };
    const auto sv = [](int mode, Settings more = {}) {
        more.insert(more.end(), {{svf2pole::kResonance, 0.25}, {svf2pole::kMode, mode}});
        return more;
    };
    // clang-format off
    return {
        {kVornType_OnePole, {}, [](Complex z) { return exponential(z); }},
        {kVornType_OnePole, {{onepole::kMode, 1}}, [](Complex z) { return 1.0 - exponential(z); }},
        {kVornType_OnePoleVa, {}, analogue([](Complex s) { return 1.0 / (s + 1.0); })},
        {kVornType_OnePoleVa, {{onepole::kMode, 1.9}}, analogue([](Complex s) { return s / (s + 1.0); })},
        {kVornType_TwoPole, {}, [](Complex z) { return std::pow(exponential(z), 2); }},
        {kVornType_TwoPole, {{onepole::kMode, 1}}, [](Complex z) { return std::pow(1.0 - exponential(z), 2); }},
        {kVornType_TwoPole, {{onepole::kMode, 2}}, [](Complex z) { return exponential(z) * (1.0 - exponential(z)); }},
        {kVornType_OnePoleDual, {}, [](Complex z) { return exponential(z) * (1.0 - exponential(z, 200)); }},

        {kVornType_Biquad, biquad(0), analogue([=](Complex s) { return 1.0 / poles(s); })},
        {kVornType_Biquad, biquad(0, -0.5), analogue([=](Complex s) { return 1.0 / (s * s + s / lowQ + 1.0); })},
        {kVornType_Biquad, biquad(1), analogue([=](Complex s) { return s * s / poles(s); })},
        {kVornType_Biquad, biquad(2), analogue([=](Complex s) { return s / q / poles(s); })},
        {kVornType_Biquad, biquad(3), analogue([=](Complex s) { return (s * s + 1.0) / poles(s); })},
        {kVornType_Biquad, biquad(4), analogue([=](Complex s) { return 1.0 + (v - 1) * s / q / poles(s); })},
        {kVornType_Biquad, biquad(5), analogue([=](Complex s) { return (s * s + root * s + v) / (s * s + sqrt2 * s + 1.0); })},
        {kVornType_Biquad, biquad(6), analogue([=](Complex s) { return (v * s * s + root * s + 1.0) / (s * s + sqrt2 * s + 1.0); })},

        {kVornType_Svf, sv(0), svf(1, 0, 0)},
        {kVornType_Svf, sv(1, {{svf2pole::kFreqCalc, 1}}), svf(0, 1, 0, 1, true)},
        {kVornType_Svf, sv(2, {{svf2pole::kOversampling, 3}}), svf(0, 0, 1, 4)},
        {kVornType_Svf, sv(3), svf(1, 1, 0)},
        {kVornType_Svf, sv(4, {{svf2pole::kMixBand, 0.5}, {svf2pole::kMixNotch, 0.8}}), svf(1 + pow6(0.8), pow6(0.8), pow6(0.5))},
        {kVornType_Svf, sv(5, {{svf2pole::kMorph, 0.1}}), svf(0.8, 0, 0.2)},
        {kVornType_Svf, sv(5, {{svf2pole::kMorph, 0.995}}), svf(0, 1, 0)},
        {kVornType_Svf, sv(6, {{svf2pole::kMorph, 0.8}}), svf(0.4, 1, 0)},
        {kVornType_XPoleSvf, {{svfxpole::kResonance, 0.25}}, svf(1, 0, 0)},
        {kVornType_XPoleSvf, {{svfxpole::kResonance, 0.25}, {svfxpole::kPoles, 3}, {svfxpole::kMode, 3}, {svfxpole::kOversampling, 1}},
         svf(1, 1, 0, 2, false, 3)},

        {kVornType_Ladder, {{xladder::kResonance, 0.5}}, ladder(4, false)},
        {kVornType_Ladder, {{xladder::kResonance, 0.5}, {xladder::kPoles, 7}, {xladder::kMode, 1}}, ladder(7, true)},
        {kVornType_DiodeLadder, {{diodeladder::kResonance, 0.6}, {diodeladder::kGainComp, 0.5}}, analogue([](Complex s) {
             const Complex x = s + 1.0;  // the fourth Chebyshev polynomial of this is the open ladder
             return (1 + 0.5 * 10.2) / (8.0 * std::pow(x, 4) - 8.0 * x * x + 1.0 + 10.2);
         })},
        {kVornType_Sk35, {{sk35::kResonance, 1.7}}, analogue([](Complex s) { return 1.0 / (s * s + 0.3 * s + 1.0); })},
        {kVornType_Sk35, {{sk35::kResonance, 1.2}, {sk35::kMode, 0.5}}, sk35HighPass},

        {kVornType_Resonator, {{resonator::kDamping, 0.5}, {resonator::kDampFine, 0.05}}, [=](Complex z) {
             return toRate * toRate /
                    (1.0 - 2 * radius * std::cos(pi / 2 * kCutoff / kRate) / z + radius * radius / (z * z));
         }},
        {kVornType_AllPass, {{allpass::kShift, 0.3}}, [=](Complex z) { return (1.0 - a * z) / (z - a); }},
        {kVornType_AllPass, {{allpass::kShift, 0.3}, {allpass::kOrder, 2}}, [=](Complex z) {
             return (-a * z * z + (a * a - a) * z + 1.0) / (z * z + (a * a - a) * z - a);
         }},
        {kVornType_DcBlocker, {{dcblocker::kPole, 0.9}}, [=](Complex z) { return (z - 1.0) / (z - blockerPole); }},

        // The default delay is 196 samples at this rate.
        // The default time, 4.088 ms, is 196.224 samples at this rate; in the first the damping's low pass delays the
        // low frequencies by 0.2 / 0.8 samples of them.
        {kVornType_Comb, {}, [=](Complex z) { return 1.0 / (1.0 / combLine(z, time - 0.25) - 0.3 * 0.8 / (1.0 - 0.2 / z)); }},
        {kVornType_Comb, {{combblock::kMode, 1}}, [=](Complex z) { return 0.8 / (1.0 / combLine(z, time) - 0.3) + 0.2; }},
        {kVornType_Comb, {{combblock::kMode, 2}}, [=](Complex z) { return 0.8 / (1.0 - 0.3 * combLine(z, time)); }},
        {kVornType_Comb, {{combblock::kMode, 3}}, [=](Complex z) { return 0.8 + 0.3 * combLine(z, time); }},
        {kVornType_CombLpf, {{comblpf::kFeedback, 0.5}}, [=](Complex z) { return 1.0 / (1.0 / combLine(z, time) - 0.35); }},
        {kVornType_CombLpf, {{comblpf::kFeedback, -0.5}}, [=](Complex z) { return 1.0 / (1.0 / combLine(z, time) + 0.5); }},
    };
    // clang-format on
}

Complex transformAt(const Signal& response, Complex z) {
    Complex sum;
    for (auto sample = response.rbegin(); sample != response.rend(); ++sample) sum = sum / z + double(*sample);
    return sum;
}

// A filter's response at unity levels to an impulse of 0.01, `length` samples of it, and its gain at a frequency.
Signal unityResponse(FilterRig& rig, int cutoffRow, size_t length) {
    rig.set(cutoffRow, kCutoff);
    rig.set(audioblock::kInLevel, 1);
    rig.set(audioblock::kOutLevel, 1);
    return rig.process(impulse(length, 0.01f));
}
double gainAt(const Signal& response, double hertz, double rate) {
    return std::abs(transformAt(response, std::polar(1.0, 2 * pi * hertz / rate))) / 0.01;
}

TEST(FilterResponse, FollowsTheTransferFunctionOnBothChannels) {
    constexpr size_t kLength = 8192;
    constexpr float kQuiet = 0.01f;  // far below any clipper
    const double gain = pow6(0.9) * -pow6(0.8 * 1.5);
    int number = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(fourCCText(c.type) + ", case " + std::to_string(number++));
        FilterRig rig(c.type, c.settings, kRate);
        if (std::string_view(rig->row(onepole::kCutoffS).name).ends_with("cutoff(s)"))
            rig.set(onepole::kCutoffF, kCutoff);
        rig.set(audioblock::kInLevel, 0.9);
        rig.set(audioblock::kOutLevel, -0.8);
        rig.set(audioblock::kOutBoost, 1.5);
        rig.noteOn(60);
        rig.subBlock = 100;
        const StereoSignal out = rig.process(impulse(kLength, kQuiet), impulse(kLength, -kQuiet));
        for (const double hertz : {100.0, 1000.0, kCutoff, 3000.0, 15000.0}) {
            const Complex z = std::polar(1.0, 2 * pi * hertz / kRate), expected = c.expected(z) * gain * double(kQuiet);
            const double tolerance = 1e-3 * std::abs(expected) + 1e-6;
            EXPECT_LT(std::abs(transformAt(out.left, z) - expected), tolerance) << hertz;
            EXPECT_LT(std::abs(transformAt(out.right, z) + expected), tolerance) << hertz;
        }
    }
}

// The resonator's poles at 48 kHz, 1 / (1 - 2 r cos(pi f / 2 / 48000) / z + r^2 / z^2), give its gain below a quarter
// of the rate; every rate gives that gain within 0.3 dB, its peak two octaves below the cutoff included.
TEST(FilterResponse, ResonatorRingsAsHighAtEveryRate) {
    const double radius = std::pow(63 * 0.55 + 1, 1 / 6.0) - 1;
    const auto expected = [&](double hertz) {
        const Complex z = std::polar(1.0, 2 * pi * hertz / 48000);
        return std::abs(1.0 / (1.0 - 2 * radius * std::cos(pi / 2 * kCutoff / 48000) / z + radius * radius / (z * z)));
    };
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        FilterRig rig(kVornType_Resonator, {{resonator::kDamping, 0.5}, {resonator::kDampFine, 0.05}}, rate);
        rig.set(resonator::kCutoffF, kCutoff);
        rig.set(audioblock::kInLevel, 1);
        rig.set(audioblock::kOutLevel, 1);
        const Signal out = rig.process(impulse(size_t(rate / 4), 0.01f));
        for (const double hertz : {100.0, kCutoff / 4, 1000.0}) {
            const double measured = std::abs(transformAt(out, std::polar(1.0, 2 * pi * hertz / rate))) / 0.01;
            EXPECT_NEAR(20 * std::log10(measured / expected(hertz)), 0, 0.3) << hertz << " Hz at " << rate << " Hz";
        }
    }
}

// A shift of 30 % is the coefficient a = 0.92 ((63 0.3 + 1)^(1/6) - 1) + 0.01 at 48 kHz, whose all-pass turns its
// phase by 90 degrees at atan((1 - a) / (1 + a)) 48000 / pi; at every rate it turns there.
TEST(AllPass, TurnsAtTheSameFrequencyAtEveryRate) {
    const double a = 0.92 * (std::pow(63 * 0.3 + 1, 1 / 6.0) - 1) + 0.01;
    const double turning = std::atan((1 - a) / (1 + a)) * 48000 / pi;
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        FilterRig rig(kVornType_AllPass, {{allpass::kShift, 0.3}}, rate);
        const Signal response = rig.process(impulse(size_t(rate / 10)));
        const double phase = std::arg(transformAt(response, std::polar(1.0, 2 * pi * turning / rate)));
        EXPECT_NEAR(phase, -pi / 2, 0.01) << rate << " Hz";
    }
}

// A nest of eight at 30 % is 48 kHz's lattice A_m = (A_m-1 / z - a) / (1 - a A_m-1 / z), A_0 = 1, the bilinear image
// of an analogue all-pass; every rate gives that all-pass's image, in which its f stands where 48 kHz's stands at
// (48000 / pi) atan(rate / 48000 tan(pi f / rate)), to 0.04 radians at 15 kHz at 192 kHz, where the stages' poles
// crowd near 1. (With 48 kHz's coefficient in every stage, 44.1 kHz's phase was 0.56 radians off at 15 kHz and
// 192 kHz's 0.17 at 5 kHz.)
TEST(AllPass, NestIsTheSameAnalogueAllPassAtEveryRate) {
    constexpr int kOrder = 8;
    const double a = 0.92 * (std::pow(63 * 0.3 + 1, 1 / 6.0) - 1) + 0.01;
    const auto nest = [&](double hertz) {
        const Complex z = std::polar(1.0, 2 * pi * hertz / 48000);
        Complex all = 1;
        for (int m = 0; m < kOrder; ++m) all = (all / z - a) / (1.0 - a * all / z);
        return all;
    };
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        FilterRig rig(kVornType_AllPass, {{allpass::kShift, 0.3}, {allpass::kOrder, kOrder}}, rate);
        const Signal response = rig.process(impulse(size_t(rate / 10)));
        for (const double hertz : {200.0, 1000.0, 5000.0, 15000.0}) {
            const double at48 = 48000 / pi * std::atan(rate / 48000 * std::tan(pi * hertz / rate));
            const Complex measured = transformAt(response, std::polar(1.0, 2 * pi * hertz / rate));
            EXPECT_NEAR(std::abs(measured), 1, 1e-3) << hertz << " Hz at " << rate << " Hz";
            EXPECT_NEAR(std::arg(measured / nest(at48)), 0, 0.05) << hertz << " Hz at " << rate << " Hz";
        }
    }
}

// An exponential section's high pass passes as much at every rate as at 48 kHz, where it gains a little less than the
// analogue one (at 1.5 kHz, 192 kHz's passed 1.3 dB more through two sections); its low pass is the same to 0.06 dB
// up to 3 kHz. The expected gains are 48 kHz's transfer functions.
TEST(OnePole, HighPassGainsAsMuchAtEveryRate) {
    const auto low = [](double hertz) { return exponential(std::polar(1.0, 2 * pi * hertz / 48000)); };
    struct Mode {
        FourCC type;
        int mode;
        std::function<Complex(double hertz)> expected;
        std::vector<double> frequencies;
    };
    const Mode modes[] = {
        {kVornType_OnePole, onepole::kHighPass, [&](double f) { return 1.0 - low(f); }, {100, 1500, 6000, 15000}},
        {kVornType_TwoPole,
         onepole::kHighPass,
         [&](double f) { return std::pow(1.0 - low(f), 2); },
         {100, 1500, 6000, 15000}},
        {kVornType_TwoPole, onepole::kBandPass, [&](double f) { return low(f) * (1.0 - low(f)); }, {100, 1500, 3000}},
    };
    for (const Mode& m : modes) {
        for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
            FilterRig rig(m.type, {{onepole::kMode, m.mode}}, rate);
            const Signal response = unityResponse(rig, onepole::kCutoffF, size_t(rate / 10));
            for (const double hertz : m.frequencies) {
                EXPECT_NEAR(20 * std::log10(gainAt(response, hertz, rate) / std::abs(m.expected(hertz))), 0, 0.06)
                    << fourCCText(m.type) << " mode " << m.mode << ", " << hertz << " Hz at " << rate << " Hz";
            }
        }
    }
}

// A state-variable section gives 48 kHz's response in hertz at every rate: 48 kHz's transfer function, that of its
// loop with the input held for each of its steps. Its notch stands as deep at the same frequency (where 48 kHz's
// deepest point lay, 192 kHz's stood 17 dB higher with three steps a sample and 24 dB deeper with one), and its low
// pass keeps its corner.
TEST(Svf, SoundsAsAt48kHzAtEveryRate) {
    struct Mode {
        int mode, steps;
        Transfer expected;
        std::vector<double> frequencies;
        double tolerance;  // dB
    };
    const Mode modes[] = {
        {svf2pole::kNotch, 3, svf(1, 1, 0, 3), {100, 1000, 1450, 1515, 1600, 3000, 15000}, 0.5},
        {svf2pole::kNotch, 1, svf(1, 1, 0), {100, 1000, 1450, 1500, 1600, 3000, 15000}, 0.5},
        {svf2pole::kLowPass, 2, svf(1, 0, 0, 2), {100, 1000, 1500, 3000, 6000}, 0.1},
    };
    for (const Mode& m : modes) {
        for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
            FilterRig rig(
                kVornType_Svf,
                {{svf2pole::kResonance, 0.25}, {svf2pole::kMode, m.mode}, {svf2pole::kOversampling, m.steps - 1}},
                rate);
            const Signal response = unityResponse(rig, svf2pole::kCutoffF, size_t(rate / 4));
            for (const double hertz : m.frequencies) {
                const double measured = gainAt(response, hertz, rate);
                const double expected = std::abs(m.expected(std::polar(1.0, 2 * pi * hertz / 48000)));
                EXPECT_NEAR(20 * std::log10(measured / expected), 0, m.tolerance)
                    << "mode " << m.mode << ", " << m.steps << " steps, " << hertz << " Hz at " << rate << " Hz";
            }
        }
    }
}

// A comb whose damping is a low pass in its feedback: 1 / (z^L - f (1 - d) / (1 - d / z)) at 48 kHz, L = 196 samples
// of its default delay. Every rate rings as high on the loop's first and fourth resonances, the peaks of that gain
// within 0.3 dB: its damping keeps its corner, and the loop loses as much on each round trip.
TEST(Comb, RingsAsHighAtEveryRate) {
    constexpr double kFeedback = 0.9, kDamping = 0.7, kLength = 196;
    const double gain = pow6(0.9) * -pow6(0.8 * 1.5);
    const auto peakNear = [](double hertz, auto&& gainAt) {
        double peak = 0;
        for (double offset = -20; offset <= 20; offset += 0.25) peak = std::max(peak, gainAt(hertz + offset));
        return peak;
    };
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        FilterRig rig(kVornType_Comb, {{combblock::kFeedback, kFeedback}, {combblock::kDamping, kDamping}}, rate);
        rig.set(audioblock::kInLevel, 0.9);
        rig.set(audioblock::kOutLevel, -0.8);
        rig.set(audioblock::kOutBoost, 1.5);
        rig.noteOn(60);
        const Signal response = rig.process(impulse(size_t(rate / 2), 0.01f));
        for (const double resonance : {1.0, 4.0}) {
            const double expected = peakNear(resonance * 48000 / kLength, [&](double hertz) {
                const Complex z = std::polar(1.0, 2 * pi * hertz / 48000);
                return std::abs(gain / (std::pow(z, kLength) - kFeedback * (1 - kDamping) / (1.0 - kDamping / z)));
            });
            const double measured =
                peakNear(resonance * 48000 / kLength, [&](double hertz) { return gainAt(response, hertz, rate); });
            EXPECT_NEAR(20 * std::log10(measured / expected), 0, 0.3) << resonance << " at " << rate << " Hz";
        }
    }
}

// A string tunes to its time at every rate: the loop's first resonance, where the line and the damping's low pass
// together turn the phase by a whole turn, lies at 1 / time. (Whole samples and the damping's own delay left it 0.5
// to 9 cents off at these times and rates.)
TEST(Comb, TunesToItsTimeAtEveryRate) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        for (const double time : {0.0052, 0.0019}) {
            FilterRig rig(kVornType_Comb,
                          {{combblock::kFeedback, 0.98}, {combblock::kDamping, 0.4}, {combblock::kDelayTime, time}},
                          rate);
            rig.noteOn(60);
            const Signal response = rig.process(impulse(size_t(rate / 2)));
            const auto gainAt = [&](double hertz) {
                return std::abs(transformAt(response, std::polar(1.0, 2 * pi * hertz / rate)));
            };
            double low = 0.97 / time, high = 1.03 / time;
            for (int round = 0; round < 60; ++round) {
                const double a = low + (high - low) / 3, b = high - (high - low) / 3;
                (gainAt(a) < gainAt(b) ? low : high) = gainAt(a) < gainAt(b) ? a : b;
            }
            EXPECT_NEAR(1200 * std::log2(low * time), 0, 0.3) << time << " s at " << rate << " Hz";
        }
    }
}

TEST(AllPass, KeepsEveryLevelAtItsHighestOrder) {
    FilterRig rig(kVornType_AllPass, {{allpass::kShift, 0.2}, {allpass::kOrder, 8.9}});
    const Signal response = rig.process(impulse(65536));
    for (const double angle : {0.01, 0.5, 2.0})
        EXPECT_NEAR(std::abs(transformAt(response, std::polar(1.0, angle))), 1, 1e-3);
}

TEST(AllPass, StartsAtItsShiftAfterARateChange) {
    FilterRig made(kVornType_AllPass, {{allpass::kShift, 1}}, 48000), moved(kVornType_AllPass, {{allpass::kShift, 1}});
    moved->SetSampleRate(48000);
    EXPECT_THAT(moved.process(impulse(64)), isCloseTo(made.process(impulse(64))));
}

// The delay of a comb without feedback, in samples.
ptrdiff_t delayOf(BlockRig& rig) {
    const Signal out = rig.process(impulse(2048));
    return std::ranges::max_element(out) - out.begin();
}

TEST(Comb, JumpsForNotesAndRatesAndGlidesAllTheWayForAKnob) {
    FilterRig rig(kVornType_Comb, {{combblock::kFeedback, 0}, {combblock::kKeyTrack, 100}});
    rig.noteOn(72);
    EXPECT_EQ(delayOf(rig), 90);
    rig.block = rig->Clone();
    EXPECT_EQ(delayOf(rig), 90);

    rig.set(combblock::kKeyTrack, 0);
    EXPECT_LT(delayOf(rig), 100);
    rig.process(Signal(6 * 44100));
    EXPECT_EQ(delayOf(rig), 180);

    rig->SetSampleRate(96000);
    EXPECT_EQ(delayOf(rig), 392);
}

TEST(Comb, ClipsItsLoopOrItsOutput) {
    FilterRig comb(kVornType_Comb, {{combblock::kClipThresh, -12}, {audioblock::kOutBoost, 2}});
    FilterRig lpf(kVornType_CombLpf, {{comblpf::kClipThresh, -12}, {audioblock::kOutBoost, 2}});
    EXPECT_NEAR(peak(comb.process(Signal(9000, 1))), 0.25119 * pow6(2), 1e-4);
    EXPECT_NEAR(peak(lpf.process(Signal(9000, 1))), 0.25119, 1e-5);
}

}  // namespace
