#include "dsp/svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Four voices side by side, each with its own cutoff, resonance, mix and glides, one of them driven past its rails,
// at one step a sample and at three: each lane plays and keeps what the section plays and keeps on its own.
TEST(Svf, RendersEachOfFourLanesAsItsSectionAlone) {
    constexpr size_t kLength = 301;
    const float cutoffs[] = {300, 2000, 9000, 800}, resonances[] = {0.2f, 0.9f, 0.5f, 1};
    const float drives[] = {0.5f, 1, 2, 40};  // the last lane's loop runs into its rails
    const VornSvfMix mixes[] = {kSvfLow, kSvfBand, vorndsp_SvfMixed(0.2f, 0.3f, 0.5f, 0.1f), kSvfNotch};
    for (const int extraSteps : {0, 2}) {
        std::array<VornSvf, kVornSvfLanes> together, alone;
        std::array<std::vector<float>, kVornSvfLanes> inputs, outputs;
        std::array<VornSvfJob, kVornSvfLanes> jobs;
        for (size_t lane = 0; lane < kVornSvfLanes; ++lane) {
            VornSvf& svf = together[lane];
            vorndsp_SvfInit(svf);
            vorndsp_SvfSetSampleRate(svf, 48000);
            vorndsp_SvfSetOversampling(svf, extraSteps);
            vorndsp_SvfSetCutoff(svf, cutoffs[lane]);
            vorndsp_SvfSetResonance(svf, resonances[lane]);
            alone[lane] = svf;
            inputs[lane].resize(kLength);
            for (size_t i = 0; i < kLength; ++i) inputs[lane][i] = std::sin(0.07f * float(i + 1) * float(lane + 1));
            outputs[lane].resize(kLength);
            const VornSvfGlide glide{{svf.frequency, svf.frequency * 1e-3f},
                                     {svf.damping, lane % 2 ? -svf.damping * 1e-3f : 0},
                                     {drives[lane], 1e-3f},
                                     {1, -1e-3f}};
            jobs[lane] = {&svf.channels[0], mixes[lane], inputs[lane].data(), outputs[lane].data(), glide};
        }
        vorndsp_SvfRenderTogether(jobs, extraSteps, kLength);

        for (size_t lane = 0; lane < kVornSvfLanes; ++lane) {
            std::vector<float> single(kLength);
            vorndsp_SvfRender(alone[lane], 0, mixes[lane], inputs[lane].data(), single.data(), jobs[lane].glide,
                              kLength);
            EXPECT_EQ(outputs[lane], single) << extraSteps << " extra steps, lane " << lane;
            EXPECT_EQ(together[lane].channels[0].low, alone[lane].channels[0].low);
            EXPECT_EQ(together[lane].channels[0].band, alone[lane].channels[0].band);
        }
    }
}

}  // namespace
