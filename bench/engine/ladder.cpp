// The cost of the ladder, which is the hottest loop of most sounds.
#include "dsp/ladder.h"

#include <cstdio>

#include "bench.h"

namespace {

// Prints a figure for each pole count with one ladder, then one for each render length with a
// group of ladders. A timed run puts 512000 samples through each ladder in both parts.
void measureLadder() {
    constexpr int kLength = 256, kBuffers = 2000;
    std::array<float, kLength> in, out;
    // A rising saw from -1 to 0.96875, 64 samples a period. Four whole periods fill the buffer, so
    // rendering it again and again gives an unbroken wave.
    for (int i = 0; i < kLength; ++i) in[i] = float(i % 64) / 32 - 1;

    for (const int poles : {1, 2, 4, 8, 32}) {
        VornLadder ladder;
        vorndsp_LadderCoreInit(ladder);
        vorndsp_LadderSetPoles(ladder, poles);
        vorndsp_LadderSetResonance(ladder, 0.7f);
        const double time = bench::medianNanoseconds([&] {
            for (int buffer = 0; buffer < kBuffers; ++buffer) {
                // The cutoff climbs from 500 to 2499 in a run, so the figure includes one set for
                // each buffer.
                vorndsp_LadderSetCutoff(ladder, float(500 + buffer));
                vorndsp_LadderRender(ladder, in.data(), out.data(), 1, 1, kLength);
            }
        });
        std::printf("%d poles %.2f ns/sample\n", poles, time / (kLength * kBuffers));
    }

    // Four voices' ladders side by side, their cutoffs gliding, as the reference voice runs them: in renders of 256,
    // and of 32 where the set-up of each render weighs more.
    for (const size_t length : {size_t(kLength), size_t(32)}) {
        std::array<VornLadder, kVornLadderLanes> ladders;
        std::array<std::array<float, kLength>, kVornLadderLanes> outs;
        for (VornLadder& ladder : ladders) {
            vorndsp_LadderCoreInit(ladder);
            vorndsp_LadderSetSampleRate(ladder, 48000);
            vorndsp_LadderSetResonance(ladder, 0.7f);
        }
        // 2000 renders of 256 or 16000 of 32, the same number of samples.
        const int renders = int(kBuffers * kLength / length);
        const double time = bench::medianNanoseconds([&] {
            for (int render = 0; render < renders; ++render) {
                std::array<VornLadderCoefs, kVornLadderLanes> from;
                std::array<VornLadderJob, kVornLadderLanes> jobs;
                for (size_t j = 0; j < ladders.size(); ++j) {
                    // Copied before the cutoff is set, because the job takes the earlier
                    // coefficients beside the ladder itself.
                    from[j] = ladders[j].coefs;
                    // Ladder 0 runs from 500 to 599 and ladder 1 from 600 to 699, then each drops
                    // back and climbs again.
                    vorndsp_LadderSetCutoff(ladders[j], float(500 + 100 * j + render % 100));
                    jobs[j] = {&ladders[j], in.data(), outs[j].data(), {1}, {1}, 0, &from[j]};
                }
                vorndsp_LadderRenderTogether(jobs, length);
            }
        });
        std::printf("4 poles, 4 gliding side by side, renders of %zu %.2f ns/sample each\n", length,
                    time / double(size_t(renders) * length * 4));
    }
}

const bench::Command command("ladder", measureLadder);

}  // namespace
