// `generator`: what a buffer of 256 frames costs while the trak's metronome clicks every 16th note at 137.3 bpm, on its
// own clock and on the host's beat. The host's transport goes with every buffer, its position in full beside the list,
// as a plug-in's does.
#include <cstdio>

#include "bench.h"
#include "engine/support/engine_rig.h"
#include "params/generators.h"
#include "params/system.h"

namespace {

constexpr int kFrames = 256, kBuffers = 375;  // two seconds
constexpr double kRate = 48000, kTempo = 137.3, kSixteenth = 4;

double bufferNanoseconds(bool followsHost) {
    EngineRig engine(static_cast<float>(kRate));
    const VornBlockAddress generator{kVornSlot_Generator}, system{kVornSlot_System};
    engine.setType(generator.slot, kVornType_Metronome);
    engine.set(generator, metronome::kBeatSource, metronome::kEveryBeatX);
    engine.set(generator, gencommon::kBeatXDiv, kSixteenth);
    engine.set(generator, gencommon::kTempo, kTempo);
    engine.set(generator, gencommon::kClockSource, followsHost);
    engine.set(generator, gencommon::kClockSync, followsHost);
    engine.set(system, sysblock::kClockSource, followsHost);
    engine.set(system, sysblock::kSyncMode, followsHost);
    engine.noteOn(60);

    std::array<float, kFrames> left, right;
    const KIVAX_AUDIO_BLOCK block{.frames = kFrames, .numOutputs = 2, .outputs = {left.data(), right.data()}};
    // A long way into a song, where a float's step is coarse.
    kivTransportDetail detail{.quarterNotes = 10000.37, .barStartQuarters = 10000};
    const auto renderOne = [&] {
        kivMediaEvent transport{.code = kEvent_Transport,
                                .sourceTag = kSource_Transport,
                                .dataA = kivPackTimeSignature(4, 4),
                                .dataB = kTransport_Playing,
                                .valueA = float(kTempo),
                                .valueB = float(detail.quarterNotes)};
        kivMediaEventList list{1, &transport};
        VornSyn_HostTransport(engine.id, detail);
        VornSyn_Shred(engine.id, block, &list);
        detail.quarterNotes += kFrames / kRate * kTempo / 60;
        detail.barStartQuarters = std::floor(detail.quarterNotes / 4) * 4;
    };
    for (int buffer = 0; buffer < kBuffers; ++buffer) renderOne();
    const double time = bench::medianNanoseconds([&] {
        for (int buffer = 0; buffer < kBuffers; ++buffer) renderOne();
    });
    if (peak(left) == 0 && peak(right) == 0 && engine.voices() == 0) {
        std::fprintf(stderr, "The metronome does not sound.\n");
        std::exit(EXIT_FAILURE);
    }
    return time / kBuffers;
}

void run() {
    std::printf("metronome-own-clock %.0f ns a buffer\n", bufferNanoseconds(false));
    std::printf("metronome-host-beat %.0f ns a buffer\n", bufferNanoseconds(true));
}

const bench::Command command("generator", run);

}  // namespace
