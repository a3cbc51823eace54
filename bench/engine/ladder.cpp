// The cost of the ladder, which is the hottest loop of most sounds.
#include "dsp/ladder.h"

#include <cstdio>

#include "bench.h"

namespace {

void measureLadder() {
    constexpr int kLength = 256, kBuffers = 2000;
    std::array<float, kLength> in, out;
    for (int i = 0; i < kLength; ++i) in[i] = float(i % 64) / 32 - 1;

    for (const int poles : {1, 2, 4, 8, 32}) {
        VornLadder ladder;
        vorndsp_LadderCoreInit(ladder);
        vorndsp_LadderSetPoles(ladder, poles);
        vorndsp_LadderSetResonance(ladder, 0.7f);
        const double time = bench::medianNanoseconds([&] {
            for (int buffer = 0; buffer < kBuffers; ++buffer) {
                vorndsp_LadderSetCutoff(ladder, float(500 + buffer));
                vorndsp_LadderRender(ladder, in.data(), out.data(), 1, 1, kLength);
            }
        });
        std::printf("%d poles %.2f ns/sample\n", poles, time / (kLength * kBuffers));
    }
}

const bench::Command command("ladder", measureLadder);

}  // namespace
