// `blocks`: each registered type, its parameter count when new, and nanoseconds per sample while a note is held.
#include <cstdio>

#include "bench.h"
#include "engine/support/block_rig.h"

namespace {

constexpr int kPasses = 400;

// Modulators, routes, controls and generators make no audio.
bool rendersAudio(const VornBlockType& type) {
    constexpr uint32_t kAudio =
        kMaskOsc | kMaskProcessor | kMaskOscMixer | kMaskAmp | kMaskPatchMixer | kMaskKitInputMixer | kMaskKitMixer;
    return type.mask & kAudio && type.figID != kVornType_Null;
}

// The time includes refilling the input, since most blocks work in place.
double nanosecondsPerSample(BlockRig& rig) {
    const Signal input = sine(kVornMaxSubBlock, 375, 48000, 0.5f);
    rig.noteOn(57);
    const double time = bench::medianNanoseconds([&] {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (const int port : {rig->portAssign.inA, rig->portAssign.inB})
                if (port >= 0) std::ranges::copy(input, rig.ports[size_t(port)]);
            rig.shred();
        }
    });
    return time / (kPasses * kVornMaxSubBlock);
}

void run() {
    for (const VornFigRow& row : VornFigRegistry()) {
        const VornBlockType& type = *row.type;
        const VornPortSlots ports = type.mask & kMaskOsc           ? VornPortSlots{{kPortOsc1}, kSlotMonoOut}
                                    : type.mask & kMaskVoiceFilter ? BlockRig::kMono
                                    : type.mask & kMaskEffect      ? BlockRig::kStereo
                                                                   : VornPortSlots{};
        BlockRig rig(type.figID, 48000, ports);
        const int paramCount = rig->ParamCount();
        std::printf("%s %d %.3g\n", fourCCText(type.figID).c_str(), paramCount,
                    rendersAudio(type) ? nanosecondsPerSample(rig) : 0);
    }
}

const bench::Command command("blocks", run);

}  // namespace
