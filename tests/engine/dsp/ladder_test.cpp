#include "dsp/ladder.h"

#include <complex>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

VornLadder makeLadder(int poles, int warp, float cutoff, float rate = 48000) {
    VornLadder ladder;
    vorndsp_LadderCoreInit(ladder);
    vorndsp_LadderSetSampleRate(ladder, rate);
    vorndsp_LadderSetPoles(ladder, poles);
    vorndsp_LadderSetWarp(ladder, warp);
    vorndsp_LadderSetCutoff(ladder, cutoff);
    return ladder;
}

// The ladder as one would draw it: feedback, stage after stage, clip.
double plainStep(const VornLadder& ladder, VornLadder::Memory& s, double u) {
    const int n = ladder.poles;
    if (n == 3 || n == 4) u = std::clamp(u, -1.0, 1.0);
    VornLadder::Memory y{u - ladder.coefs.k * s[n]};
    for (int i = 1; i <= n; ++i) y[i] = ladder.coefs.g * (s[i - 1] + y[i - 1]) - ladder.coefs.c * s[i];
    y[n] = std::clamp(y[n] - std::pow(y[n], 3) / 6, -1.0, 1.0);
    s = y;
    return ladder.highPass ? y[0] - y[n] : y[n];
}

TEST(Ladder, AgreesWithThePlainRecursionWhileTheCutoffMoves) {
    constexpr int kLength = 100;
    for (const int poles : {1, 2, 3, 4, 5, 32}) {
        for (const bool highPass : {false, true}) {
            for (const float impulse : {0.5f, 40.0f}) {
                VornLadder ladder = makeLadder(poles, kLadderWarpPower, 2000);
                vorndsp_LadderSetResonance(ladder, 0.6f);
                ladder.highPass = highPass;
                VornLadder::Memory memory{};
                for (const float cutoff : {2000.0f, 700.0f, 9000.0f}) {
                    vorndsp_LadderSetCutoff(ladder, cutoff);
                    std::vector<float> samples(kLength);
                    samples[0] = impulse;
                    vorndsp_LadderRender(ladder, samples.data(), samples.data(), 0.5f, 2, kLength, 1);
                    for (int i = 0; i < kLength; ++i)
                        ASSERT_NEAR(samples[i], 2 * plainStep(ladder, memory, i == 0 ? impulse / 2 : 0), 1e-5)
                            << poles << " poles, sample " << i;
                }
            }
        }
    }
}

// Four voices render side by side, bit for bit as each would alone; a voice whose note has just begun stands at its
// coefficients while the others glide. The renders end on a step and off one, and shorter than a step or than the
// four samples that the lanes cross in; one input gain glides, and the loud input reaches the limit of three and four
// poles. At 176.4 kHz the feedback waits, whole samples and an all-pass. Two glides bow through the last render's
// start: one gently, one further than a quarter of its move, where it is held.
TEST(Ladder, GlidesEachOfFourLanesOnItsOwn) {
    const float cutoffs[] = {300, 2000, 5000, 800};
    for (const float rate : {48000.0f, 176400.0f})
        for (const int poles : {1, 2, 3, 4, 5}) {
            for (const bool highPass : {false, true}) {
                for (const size_t length : {1, 3, 6, 8, 33, 203}) {
                    SCOPED_TRACE(testing::Message()
                                 << rate << " Hz, " << poles << " poles, high pass " << highPass << ", " << length);
                    std::array<VornLadder, kVornLadderLanes> together, alone, steady;
                    std::array<VornLadderCoefs, kVornLadderLanes> from, before;
                    std::array<std::vector<float>, kVornLadderLanes> inputs, outputs;
                    std::array<VornLadderJob, kVornLadderLanes> jobs;
                    for (size_t lane = 0; lane < kVornLadderLanes; ++lane) {
                        together[lane] = makeLadder(poles, kLadderWarpPower, cutoffs[lane], rate);
                        vorndsp_LadderSetResonance(together[lane], 0.8f);
                        together[lane].highPass = highPass;
                        from[lane] = together[lane].coefs;
                        vorndsp_LadderSetCutoff(together[lane], 3 * cutoffs[lane]);
                        const VornLadderCoefs& to = together[lane].coefs;
                        before[lane] = lane == 0 ? VornLadderCoefs{from[lane].c - 0.3 * (to.c - from[lane].c), 0,
                                                                   from[lane].k - 0.3 * (to.k - from[lane].k)}
                                                 : VornLadderCoefs{1.5, 0.75, 0.5};
                        alone[lane] = steady[lane] = together[lane];
                        inputs[lane].resize(length);
                        for (size_t i = 0; i < length; ++i)
                            inputs[lane][i] = 3 * float(std::sin(0.05 * double(i + 1) * double(lane + 1)));
                        outputs[lane].resize(length);
                        const bool newVoice = lane % 2 == 1;
                        const VornGlide<> inGain = lane == 2 ? VornGlide<>(0.5f, 0.01f) : VornGlide<>(0.5f);
                        jobs[lane] = {&together[lane],
                                      inputs[lane].data(),
                                      outputs[lane].data(),
                                      inGain,
                                      {lane == 3 ? 2.0f : 1},
                                      0,
                                      newVoice ? nullptr : &from[lane],
                                      lane % 2 == 0 ? &before[lane] : nullptr,
                                      lane == 0   ? 16
                                      : lane == 2 ? 64
                                                  : 0};
                    }
                    vorndsp_LadderRenderTogether(jobs, length);

                    for (size_t lane = 0; lane < kVornLadderLanes; ++lane) {
                        const bool newVoice = lane % 2 == 1;
                        std::vector<float> single(length), plain(length);
                        VornLadderJob job = jobs[lane];
                        job.ladder = &alone[lane], job.out = single.data();
                        vorndsp_LadderRender(job, length);
                        job.ladder = &steady[lane], job.out = plain.data(), job.from = nullptr;
                        vorndsp_LadderRender(job, length);
                        EXPECT_EQ(outputs[lane], single) << "lane " << lane;
                        if (newVoice) {
                            EXPECT_EQ(outputs[lane], plain) << "lane " << lane;
                        } else if (length > 8) {
                            EXPECT_NE(outputs[lane], plain) << "lane " << lane;  // it starts from the lower cutoff
                        }
                        EXPECT_EQ(together[lane].state, alone[lane].state) << "lane " << lane;
                        EXPECT_EQ(together[lane].loop, alone[lane].loop) << "lane " << lane;
                    }
                }
            }
        }
}

// The warps as they stand at 48 kHz, where w is the cutoff over 24 kHz.
TEST(Ladder, WarpsItsCutoffAndStopsAtHalfTheRate) {
    const double sinePower = 2 * std::sin(std::pow(2000 / 48000.0, 2 / 3.0) * std::numbers::pi / 2) - 1;
    const struct {
        int warp, poles;
        double c;
    } cases[] = {{0, 4, -0.852778}, {1, 4, -0.869194}, {2, 1, -0.966240}, {2, 8, -0.745352}, {3, 9, sinePower}};
    for (const auto& c : cases) {
        EXPECT_NEAR(makeLadder(c.poles, c.warp, 1000).coefs.c, c.c, 2e-6);
        EXPECT_NEAR(makeLadder(c.poles, c.warp, 30000).coefs.c, 1, 1e-6);
    }
    EXPECT_NEAR(makeLadder(4, 0, 1000).coefs.k, 0.347122, 1e-6);
}

// The gain of a quiet sine through a ladder without resonance, once it has settled: too quiet for the clip.
double gainAt(VornLadder ladder, double frequency) {
    constexpr double kAmplitude = 1e-4;
    const auto rate = double(ladder.sampleRate);
    const size_t settle = size_t(rate / 10), length = size_t(rate / 5);
    std::vector<float> in(settle + length), out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(kAmplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    vorndsp_LadderRender(ladder, in.data(), out.data(), 1, 1, in.size());
    double power = 0;
    for (size_t i = settle; i < in.size(); ++i) power += double(out[i]) * out[i];
    return std::sqrt(2 * power / double(length)) / kAmplitude;
}

// A stage is the bilinear image of 1 / (1 + s / K) with K = (1 + c) / (1 - c): at 48 kHz its gain at f is
// 1 / sqrt(1 + (tan(pi f / 48000) / K)^2), and its corner atan(K) 48000 / pi. Every rate gives the gain that 48 kHz
// gives at that corner, and below it nearly so. Above it 48 kHz cuts more, by its warp, which a higher rate lacks.
TEST(Ladder, PassesAndCutsAsMuchAtEveryRate) {
    const auto stageGain = [](double c, double frequency) {
        const double k = (1 + c) / (1 - c), x = std::tan(std::numbers::pi * frequency / 48000) / k;
        return 1 / std::sqrt(1 + x * x);
    };
    for (const int poles : {1, 4}) {
        for (const float cutoff : {200.0f, 1000.0f, 5000.0f}) {
            const double c = makeLadder(poles, 2, cutoff).coefs.c;
            const double corner = std::atan((1 + c) / (1 - c)) * 48000 / std::numbers::pi;
            for (const double frequency : {corner / 3, corner}) {
                const double expected = std::pow(stageGain(c, frequency), poles);
                for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
                    SCOPED_TRACE(testing::Message() << poles << " poles at " << cutoff << " Hz, " << frequency
                                                    << " Hz at " << rate << " Hz");
                    VornLadder ladder = makeLadder(poles, 2, cutoff, rate);
                    vorndsp_LadderSetResonance(ladder, 0);
                    EXPECT_NEAR(20 * std::log10(gainAt(ladder, frequency) / expected), 0, 0.05 * poles);
                }
            }
        }
    }
}

// A one-pole ladder's last stage clips what it keeps: held at u, it stands where y = v - v^3 / 6 with v = (1 + c) u
// - c y at 48 kHz, which bisection finds: 9 dB under u. Every rate stands there too, though its stage remembers
// longer (unscaled, 3.4 dB lower at 192 kHz).
TEST(Ladder, SqueezesALevelAsMuchAtEveryRate) {
    constexpr float kCutoff = 300;
    constexpr double kLevel = 0.9;
    const double c = makeLadder(1, 2, kCutoff).coefs.c;
    double low = 0, high = kLevel;
    for (int round = 0; round < 60; ++round) {
        const double y = (low + high) / 2, v = (1 + c) * kLevel - c * y;
        (v - v * v * v / 6 > y ? low : high) = y;
    }
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        VornLadder ladder = makeLadder(1, 2, kCutoff, rate);
        vorndsp_LadderSetResonance(ladder, 0);
        std::vector<float> held(size_t(rate / 5), float(kLevel));
        vorndsp_LadderRender(ladder, held.data(), held.data(), 1, 1, held.size());
        EXPECT_NEAR(20 * std::log10(held.back() / low), 0, 0.15) << rate << " Hz";
    }
}

// The 48 kHz ladder's response, too quiet for its clip: G^N / (1 + k G^N / z) with G = g (1 + 1/z) / (1 + c/z).
double gainAt48(const VornLadder& ladder, double frequency) {
    const std::complex<double> z = std::polar(1.0, 2 * std::numbers::pi * frequency / 48000);
    const auto& [c, g, k] = ladder.coefs;
    const std::complex<double> stages = std::pow(g * (1.0 + 1.0 / z) / (1.0 + c / z), ladder.poles);
    return std::abs(stages / (1.0 + k * stages / z));
}

// A strong resonance peaks where the loop turns the phase by half a turn, its delay's share with the rest: at every
// rate at 48 kHz's frequency and height, found by the sum above (with a feedback of one sample at every rate, the
// peak at 5 kHz, 26 dB over the input, stood 24 dB lower and 10 % higher up at 192 kHz, and at 44.1 kHz the ladder
// sang on its own, 51 dB over the input at the edges). Within 1 dB of a peak so sharp is within 0.2 % of its
// frequency.
TEST(Ladder, ResonatesAtTheFrequencyAndHeightOf48kHzAtEveryRate) {
    for (const float cutoff : {1000.0f, 5000.0f}) {
        VornLadder reference = makeLadder(4, kLadderWarpPower, cutoff);
        vorndsp_LadderSetResonance(reference, 0.9f);
        double peak = cutoff / 2;
        for (double f = peak; f < 4 * cutoff; f *= 1.0005)
            if (gainAt48(reference, f) > gainAt48(reference, peak)) peak = f;
        for (const float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
            VornLadder ladder = makeLadder(4, kLadderWarpPower, cutoff, rate);
            vorndsp_LadderSetResonance(ladder, 0.9f);
            for (const double f : {peak / 1.03, peak, peak * 1.03}) {
                SCOPED_TRACE(testing::Message() << cutoff << " Hz, " << f << " Hz at " << rate << " Hz");
                EXPECT_NEAR(20 * std::log10(gainAt(ladder, f) / gainAt48(reference, f)), 0, 1);
            }
            // The loop's delay carries from one render to the next: an impulse rings alike in one render or in 7s.
            std::vector<float> whole(500), pieces(500);
            whole[0] = pieces[0] = 1;
            VornLadder other = ladder;
            vorndsp_LadderRender(ladder, whole.data(), whole.data(), 1, 1, whole.size());
            for (size_t start = 0; start < pieces.size(); start += 7)
                vorndsp_LadderRender(other, pieces.data() + start, pieces.data() + start, 1, 1,
                                     std::min<size_t>(7, pieces.size() - start));
            EXPECT_EQ(whole, pieces) << rate << " Hz";
        }
    }
}

// The highest gain between 4 and 20 kHz, and where it lies, of the ladder's response to a quiet impulse.
struct Peak {
    double frequency, gainDb;
};
Peak highPeak(VornLadder ladder) {
    constexpr double kHeight = 1e-4;
    const auto rate = double(ladder.sampleRate);
    std::vector<float> response(size_t(rate / 10));
    response[0] = float(kHeight);
    vorndsp_LadderRender(ladder, response.data(), response.data(), 1, 1, response.size());
    Peak peak{0, -1000};
    for (double f = 4000; f < 20000; f *= 1.002) {
        std::complex<double> sum;
        for (size_t i = 0; i < response.size(); ++i)
            sum += double(response[i]) * std::polar(1.0, -2 * std::numbers::pi * f * double(i) / rate);
        if (const double db = 20 * std::log10(std::abs(sum) / kHeight); db > peak.gainDb) peak = {f, db};
    }
    return peak;
}

// A strong resonance of a cutoff high in the band peaks near 48 kHz's Nyquist frequency, where 48 kHz's stages turn
// towards their zero and a higher rate's do not: matched there as near the peak as at a low cutoff, it peaks within
// 3 dB and 2 % of 48 kHz's at every rate (matched at 10 kHz, 12 and 18 kHz cutoffs peaked 5 to 10 dB higher, and up to
// 11 % higher up, at 44.1 to 192 kHz).
TEST(Ladder, ResonatesNearlyAsHighAtEveryRateHighInTheBand) {
    for (const float cutoff : {8000.0f, 12000.0f, 18000.0f}) {
        VornLadder reference = makeLadder(4, kLadderWarpPower, cutoff);
        vorndsp_LadderSetResonance(reference, 0.9f);
        const Peak expected = highPeak(reference);
        for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
            VornLadder ladder = makeLadder(4, kLadderWarpPower, cutoff, rate);
            vorndsp_LadderSetResonance(ladder, 0.9f);
            const Peak peak = highPeak(ladder);
            SCOPED_TRACE(testing::Message() << cutoff << " Hz at " << rate << " Hz");
            EXPECT_NEAR(peak.gainDb, expected.gainDb, 3);
            EXPECT_NEAR(peak.frequency / expected.frequency, 1, 0.02);
        }
    }
}

}  // namespace
