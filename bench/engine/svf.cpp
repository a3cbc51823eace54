// `svf`: the state-variable filter of 8 and 32 voices, each voice's cutoff moved by its own LFO before every render,
// as a route does, in renders as short as a voice's routes may ask for. Four voices render side by side, as the
// block renders them. Nanoseconds per voice and sample, with the cutoff standing still beside it, and for a set of
// the cutoff alone; "plain" for a record that takes f and q straight from the cutoff and the resonance, "48 kHz's
// response" for one that keeps 48 kHz's poles and notch at another rate, as the filter blocks' records do.
#include "dsp/svf.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "bench.h"

namespace {

constexpr size_t kSamples = 1 << 14;  // for each voice

double nanosecondsPerSample(float rate, bool keepsReference, int voices, size_t length, bool moves) {
    std::vector<VornSvf> svfs(static_cast<size_t>(voices));
    for (VornSvf& svf : svfs) {
        vorndsp_SvfInit(svf);
        svf.keepsReference = keepsReference;
        vorndsp_SvfSetSampleRate(svf, rate);
        vorndsp_SvfSetResonance(svf, 0.5f);
        vorndsp_SvfSetCutoff(svf, 1000);
    }
    std::vector<float> in(length), out(length * kVornSvfLanes);
    for (size_t i = 0; i < length; ++i) in[i] = float(i % 64) / 32 - 1;
    const size_t renders = kSamples / length;
    // A 5 Hz LFO, each voice at its own phase, two octaves either side of 1 kHz; worked out beforehand, so that the
    // time is the filter's alone.
    std::vector<float> cutoffs(renders * svfs.size());
    for (size_t render = 0; render < renders; ++render)
        for (size_t voice = 0; voice < svfs.size(); ++voice) {
            const double phase = 2 * std::numbers::pi * 5 * double(render * length) / rate + double(voice);
            cutoffs[render * svfs.size() + voice] = float(1000 * std::exp2(2 * std::sin(phase)));
        }
    const double time = bench::medianNanoseconds([&] {
        for (size_t render = 0; render < renders; ++render) {
            for (size_t first = 0; first < svfs.size(); first += kVornSvfLanes) {
                std::array<VornSvfJob, kVornSvfLanes> jobs;
                for (size_t k = 0; k < kVornSvfLanes; ++k) {
                    VornSvf& svf = svfs[first + k];
                    const float f = svf.frequency, q = svf.damping;
                    if (moves) vorndsp_SvfSetCutoff(svf, cutoffs[render * svfs.size() + first + k]);
                    const float steps = float(length);
                    const VornSvfGlide glide{{f, (svf.frequency - f) / steps}, {q, (svf.damping - q) / steps}, 1, 1};
                    jobs[k] = {&svf.channels[0], vorndsp_SvfMixAtRate(svf, kSvfNotch), in.data(),
                               out.data() + k * length, glide};
                }
                vorndsp_SvfRenderTogether(jobs, 0, length);
            }
        }
    });
    return time / double(renders * length * size_t(voices));
}

// One set of the cutoff alone, moving as above, across 32 records.
double nanosecondsPerSet(float rate, bool keepsReference) {
    std::array<VornSvf, 32> svfs;
    for (VornSvf& svf : svfs) {
        vorndsp_SvfInit(svf);
        svf.keepsReference = keepsReference;
        vorndsp_SvfSetSampleRate(svf, rate);
        vorndsp_SvfSetResonance(svf, 0.5f);
    }
    constexpr size_t kSets = 1 << 12;
    std::vector<float> cutoffs(kSets);
    for (size_t set = 0; set < kSets; ++set)
        cutoffs[set] = float(1000 * std::exp2(2 * std::sin(2 * std::numbers::pi * 5 * double(set * 8) / rate)));
    float sum = 0;
    const double time = bench::medianNanoseconds([&] {
        for (const float cutoff : cutoffs)
            for (size_t voice = 0; voice < svfs.size(); ++voice) {
                vorndsp_SvfSetCutoff(svfs[voice], cutoff * (1 + float(voice) / 64));
                sum += svfs[voice].frequency;
            }
    });
    if (!(sum > 0)) std::printf("no f\n");  // and the sets stay
    return time / double(kSets * svfs.size());
}

void run() {
    // The first record at a rate makes that rate's fits, off the audio thread; later ones find them.
    for (int take = 0; take < 2; ++take) {
        VornSvf svf;
        vorndsp_SvfInit(svf);
        svf.keepsReference = true;
        const double time = bench::medianNanoseconds([&] { vorndsp_SvfSetSampleRate(svf, 88200); }, 1);
        std::printf("%s record at 88200 Hz: %.3g ms\n", take == 0 ? "first" : "second", time / 1e6);
    }
    for (const float rate : {48000.0f, 96000.0f})
        for (const bool keepsReference : {false, true})
            std::printf("a set of the cutoff, %.0f Hz, %s: %.2f ns\n", rate,
                        keepsReference ? "48 kHz's response" : "plain", nanosecondsPerSet(rate, keepsReference));
    for (const int voices : {8, 32})
        for (const size_t length : {size_t(8), size_t(64)})
            for (const float rate : {48000.0f, 96000.0f})
                for (const bool keepsReference : {false, true}) {
                    const double still = nanosecondsPerSample(rate, keepsReference, voices, length, false);
                    const double moving = nanosecondsPerSample(rate, keepsReference, voices, length, true);
                    std::printf(
                        "%d voices, renders of %zu, %.0f Hz, %s: still %.2f, moving %.2f ns/sample (+%.0f %%)\n",
                        voices, length, rate, keepsReference ? "48 kHz's response" : "plain", still, moving,
                        100 * (moving / still - 1));
                }
}

const bench::Command command("svf", run);

}  // namespace
