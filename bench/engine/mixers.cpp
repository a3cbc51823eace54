// What the oscillator mixer and the amp, with its envelope in the sustain, add to each voice.
#include <cstdio>

#include "bench.h"
#include "core/registry.h"
#include "params/mixers.h"

namespace {

constexpr int kSubBlocks = 20000;

// Nanoseconds per sample of one block run by itself, with the parameters in `fullLevels` set to 1
// and the others left as they are in a new block. An empty list therefore measures the block as
// created.
double measure(FourCC type, FourCC slot, std::initializer_list<int> fullLevels) {
    // The block is given the addresses of these two, so they are declared first and outlive it.
    VornContext engine;
    VornVoice voice{.stage = kStageStarted};
    const auto block = FIG::Create(type, {.engine = &engine, .slotID = slot});
    if (type == kVornType_Amp) block->AddChild(kVornType_EnvAdsr);
    for (const int index : fullLevels) block->ParamSet(index, 1);
    block->Bind({.engine = &engine, .voice = &voice, .slotID = slot, .figLoca = VornCopy::Running});
    block->Event(kivMakeNoteEvent(kEvent_NoteOn, 60, 100));

    // One zeroed buffer for each port. `ports` holds bare pointers into them, so the vector must
    // keep its size while the block runs.
    std::vector<std::array<float, kVornMaxSubBlock>> buffers(kPortCount);
    VornBufTable ports;
    std::ranges::transform(buffers, ports.begin(), [](auto& buffer) { return buffer.data(); });
    // The note is never released, and the median of seven runs keeps an attack in the first from
    // setting the figure.
    const double time = bench::medianNanoseconds([&] {
        for (int i = 0; i < kSubBlocks; ++i) block->Shred({ports, kVornMaxSubBlock, kRunVoice});
    });
    return time / (kSubBlocks * kVornMaxSubBlock);
}

void measureMixers() {
    using namespace ampblock;
    vornwav_InitTables();
    const int secondOsc = oscmixer::level(oscmixer::kOsc2, oscmixer::kFilter1);
    std::printf("oscillator mixer, two sources %.2f ns/sample\n",
                measure(kVornType_OscMixer, kVornSlot_OscMixer, {secondOsc}));
    std::printf("amp, one input and one output %.2f ns/sample\n", measure(kVornType_Amp, kVornSlot_Amp, {}));
    std::printf("amp, three inputs and two outputs %.2f ns/sample\n",
                measure(kVornType_Amp, kVornSlot_Amp,
                        {groupParam(0, kFilter3), groupParam(0, kOutLevel + 1), kMasterLevel + 1}));
}

const bench::Command command("mixers", measureMixers);

}  // namespace
