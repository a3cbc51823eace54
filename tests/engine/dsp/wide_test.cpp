// The kernels' wide build, which processors with AVX2 and FMA take, gives the samples of their baseline build within
// the rounding of a fused multiply and add: 120 dB below the signal.
#include "dsp/wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <vector>

#include "dsp/buffer.h"
#include "dsp/ladder.h"
#include "dsp/wave.h"
#include "dsp/zdf_filters.h"
#include "osc/osc_wave.h"
#include "osc/pen.h"

namespace {

// Runs `render` under the baseline build and under the wide one, and gives both results.
template <class Render>
auto inBothBuilds(Render&& render) {
    vorndsp_AllowWideVectors(false);
    auto baseline = render();
    vorndsp_AllowWideVectors(true);
    return std::pair{baseline, render()};
}

std::vector<float> wave(size_t length, double rate, float scale = 1) {
    std::vector<float> samples(length);
    for (size_t i = 0; i < length; ++i)
        samples[i] = scale * float(std::sin(rate * double(i + 1)) + 0.3 * std::sin(7.1 * rate * double(i)));
    return samples;
}

void expectAlike(const std::vector<std::vector<float>>& baseline, const std::vector<std::vector<float>>& wide) {
    ASSERT_EQ(baseline.size(), wide.size());
    for (size_t k = 0; k < baseline.size(); ++k) {
        ASSERT_EQ(baseline[k].size(), wide[k].size());
        float peak = 0, most = 0;
        for (size_t i = 0; i < baseline[k].size(); ++i) {
            peak = std::max(peak, std::abs(baseline[k][i]));
            most = std::max(most, std::abs(baseline[k][i] - wide[k][i]));
        }
        EXPECT_GT(peak, 0) << "output " << k;
        EXPECT_LE(most, 1e-6f * peak) << "output " << k;
    }
}

struct WideBuild : testing::Test {
    void SetUp() override {
        if (!vorndsp_WideVectors()) GTEST_SKIP() << "this processor has no AVX2 and FMA";
    }
    void TearDown() override { vorndsp_AllowWideVectors(true); }
};

// Four voices side by side and one alone, steady and gliding, loud enough to reach the clip, at every pole count that
// has a render of its own and two that share the general one.
TEST_F(WideBuild, LaddersGiveTheSameSamples) {
    constexpr size_t kLength = 203;
    for (const int poles : {1, 2, 3, 4, 5, 32}) {
        for (const bool highPass : {false, true}) {
            for (const bool glides : {false, true}) {
                SCOPED_TRACE(testing::Message() << poles << " poles, high pass " << highPass << ", glides " << glides);
                const auto [baseline, wide] = inBothBuilds([&] {
                    std::array<VornLadder, kVornLadderLanes + 1> ladders;
                    std::array<VornLadderCoefs, kVornLadderLanes + 1> from;
                    std::vector<std::vector<float>> outs;
                    std::array<VornLadderJob, kVornLadderLanes + 1> jobs;
                    for (size_t j = 0; j < ladders.size(); ++j) {
                        vorndsp_LadderCoreInit(ladders[j]);
                        vorndsp_LadderSetSampleRate(ladders[j], 48000);
                        vorndsp_LadderSetPoles(ladders[j], poles);
                        vorndsp_LadderSetResonance(ladders[j], 0.9f);
                        ladders[j].highPass = highPass;
                        vorndsp_LadderSetCutoff(ladders[j], 300 + 900 * float(j));
                        from[j] = ladders[j].coefs;
                        if (glides) vorndsp_LadderSetCutoff(ladders[j], 2000 + 500 * float(j));
                        outs.push_back(wave(kLength, 0.03 * double(j + 1), 3));
                        jobs[j] = {&ladders[j], outs[j].data(), outs[j].data(), {0.7f}, {1.5f}, 0, &from[j]};
                    }
                    for (int render = 0; render < 3; ++render) {
                        vorndsp_LadderRenderTogether(std::span(jobs).first<kVornLadderLanes>(), kLength);
                        vorndsp_LadderRender(jobs.back(), kLength);
                    }
                    return outs;
                });
                expectAlike(baseline, wide);
            }
        }
    }
}

// The diode ladder and the Sallen-Key filter near self-oscillation, driven into their rails.
TEST_F(WideBuild, ZeroDelayFiltersGiveTheSameSamples) {
    constexpr size_t kLength = 203;
    for (const float drive : {0.5f, 8.0f}) {
        SCOPED_TRACE(testing::Message() << "drive " << drive);
        const auto [baseline, wide] = inBothBuilds([&] {
            VornDiodeLadder diode;
            VornSallenKey sallenKey;
            diode.SetCutoff(900, 48000);
            diode.SetResonance(0.95f, 0.5f);
            sallenKey.SetCutoff(1400, 48000);
            sallenKey.SetResonance(1.9f);
            std::vector<std::vector<float>> outs{wave(kLength, 0.02), wave(kLength, 0.03)};
            for (int render = 0; render < 3; ++render) {
                diode.Render(0, outs[0].data(), outs[0].data(), drive, 1, kLength);
                sallenKey.Render(0, outs[1].data(), outs[1].data(), drive, 1, kLength);
            }
            return outs;
        });
        expectAlike(baseline, wide);
    }
}

// Every count of inputs, steady, gliding and panned, adding and replacing, at odd lengths.
TEST_F(WideBuild, MixesGiveTheSameSamples) {
    for (size_t count = 1; count <= kMaxMixInputs; ++count) {
        for (const size_t length : {1, 7, 64, 203, 256}) {
            SCOPED_TRACE(testing::Message() << count << " inputs, " << length << " samples");
            std::vector<std::vector<float>> sources;
            for (size_t k = 0; k < count; ++k) sources.push_back(wave(length, 0.01 * double(k + 1)));
            const auto [baseline, wide] = inBothBuilds([&] {
                std::vector<VornMixInput> steady;
                std::vector<VornGlideInput> gliding;
                std::vector<VornGlidePanInput> panned;
                for (size_t k = 0; k < count; ++k) {
                    const float gain = 0.1f * float(k + 1);
                    steady.push_back({sources[k].data(), gain});
                    gliding.push_back({sources[k].data(), gain, 1e-3f * float(k)});
                    panned.push_back({sources[k].data(), gain, 1 - gain, -1e-3f, 2e-3f});
                }
                std::vector<std::vector<float>> outs(4, wave(length, 0.02));
                vorndsp_BufMix(steady, outs[0].data(), length);
                vorndsp_BufMixAddGlide(gliding, outs[1].data(), length);
                vorndsp_BufMixPanGlide(panned, outs[2].data(), outs[3].data(), length);
                return outs;
            });
            expectAlike(baseline, wide);
        }
    }
}

// A pen that draws corners and lines, under one gain and under two.
TEST_F(WideBuild, PensGiveTheSameSamples) {
    for (const int count : {1, 7, 64, 203, 256}) {
        SCOPED_TRACE(testing::Message() << count << " samples");
        const auto [baseline, wide] = inBothBuilds([&] {
            VornPen::initTables();
            VornPen::Memory memory;
            std::vector<std::vector<float>> outs(3, std::vector<float>(size_t(count)));
            for (int render = 0; render < 3; ++render) {
                VornPen pen(memory, count);
                const double end = pen.end();
                pen.line(memory.start() + 0.3 * (end - memory.start()), 0.5f, 0.01f);
                pen.line(memory.start() + 0.7 * (end - memory.start()), -0.4f, -0.02f);
                pen.line(end, 0.1f, 0.003f);
                pen.finish(outs[render == 2 ? 1 : 0].data(), 0.8f, render == 2 ? outs[2].data() : nullptr, 0.3f);
            }
            return outs;
        });
        expectAlike(baseline, wide);
    }
}

// The waves' tracer takes the same roundings in both builds: every kind of piece (straight, chord, sampled curve, held
// step, random level, forced sign, silence), steady and gliding, in buffers of odd lengths, to the bit.
TEST_F(WideBuild, WavesTraceTheSameSamplesToTheBit) {
    vornosc_InitTables();
    constexpr int kCounts[] = {256, 17, 203, 1, 64, 255};
    const int forms[] = {shapes::kSine,     shapes::kSawUp,      shapes::kExpSawUp1,   shapes::kSquare,
                         shapes::kChopSine, shapes::kRandS0 + 3, shapes::kNoiseR0 + 5, kFirstPresetForm + 5,
                         shapes::kSilence,  shapes::kRipSawDown};
    for (const int form : forms) {
        for (const double increment : {0.0007, 0.013, 0.09, 0.31}) {
            for (const auto& [duty, steps, sign, glide] : {std::tuple{0.5f, 0, 0.f, 0.0},
                                                           {0.3f, 0, 0.f, 0.0},
                                                           {0.5f, 24, 0.f, 0.0},
                                                           {0.5f, 0, 1.f, 0.0},
                                                           {0.7f, 0, -1.f, 0.0},
                                                           {0.5f, 0, 0.f, 3e-6},
                                                           {0.5f, 0, 0.f, -2e-5}}) {
                SCOPED_TRACE(testing::Message() << "form " << form << ", increment " << increment << ", duty " << duty
                                                << ", steps " << steps << ", sign " << sign << ", glide " << glide);
                const auto [baseline, wide] = inBothBuilds([&] {
                    VornOscWave wave{.form = form, .quantizeSteps = steps, .gain = 0.8f, .dc = 0.05f};
                    wave.setTiming(duty, 30);
                    VornOscWave::Memo memo;
                    VornPen::Memory memory;
                    std::vector<float> out;
                    double phase = 0.25, speed = increment;
                    for (const int count : kCounts) {
                        VornPen pen(memory, count);
                        const double from = memory.start(), length = pen.end() - from;
                        if (glide == 0 || !wave.traceGliding(pen, phase, speed, glide, from, pen.end(), memo))
                            wave.trace(pen, phase, speed, from, pen.end(), sign, sign == 0 ? &memo : nullptr);
                        phase += length * (speed + 0.5 * glide * length), speed += glide * length;
                        out.resize(out.size() + size_t(count));
                        pen.finish(out.data() + out.size() - size_t(count));
                    }
                    return out;
                });
                ASSERT_EQ(baseline.size(), wide.size());
                for (size_t i = 0; i < baseline.size(); ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(baseline[i]), std::bit_cast<uint32_t>(wide[i])) << "sample " << i;
            }
        }
    }
}

// An envelope's curved segments: slow and fast, in range and held at the ends, every length up to two vectors. Just
// under and over a step a sample, eight samples' steps lie within eight entries of the first or reach past them, and
// near the table's end the entries after them run out.
TEST_F(WideBuild, SegmentsGiveTheSameSamplesToTheBit) {
    for (const int curve :
         {int(curves::kLinear), int(curves::kSine), curves::kExp1 + 2, int(curves::kLog1), int(curves::kRandS0)})
        for (const float increment : {0.01f, 0.3f, 0.9f, 1.1f, 3.7f, 41.f, -2.5f})
            for (const float position : {0.f, 100.f, 4089.2f, 16000.f})
                for (int count = 1; count <= 17; ++count) {
                    SCOPED_TRACE(testing::Message() << curve << " " << increment << " " << position << " " << count);
                    const auto [baseline, wide] = inBothBuilds([&] {
                        std::vector<float> out(static_cast<size_t>(count));
                        vornwav_RenderSegment(curve, position, increment, -0.3f, 0.9f, out, 7);
                        return out;
                    });
                    for (size_t i = 0; i < baseline.size(); ++i)
                        ASSERT_EQ(std::bit_cast<uint32_t>(baseline[i]), std::bit_cast<uint32_t>(wide[i])) << i;
                }
}

}  // namespace
