// What an envelope and an LFO cost in each voice: the amp's envelope writes its samples, the LFO is only read.
#include <cstdio>

#include "bench.h"
#include "core/registry.h"
#include "mod/output_binding.h"
#include "params/modulators.h"

namespace {

constexpr int kVoices = 32, kSubBlocks = 400;
constexpr float kRate = 48000;

// Each note is held for half of the run, and the envelope moves all the time.
double cost(FourCC type, bool bound, int subBlock) {
    VornContext engine;
    std::array<float, kVornMaxSubBlock> samples;
    const VornBufTable ports{};
    const auto edit = FIG::Create(type, {.engine = &engine, .slotID = kVornSlot_VoiceMods, .sampleRate = kRate});
    if (type == kVornType_EnvAdsr)
        for (const int row : {envadsr::kDecayTime, envadsr::kReleaseTime}) edit->ParamSet(row, 2);

    std::vector<std::unique_ptr<FIG>> voices;
    for (int i = 0; i < kVoices; ++i) {
        voices.push_back(edit->Clone());
        voices.back()->figLoca = VornCopy::Running;
        if (bound) voices.back()->PropSet(kVornPropID_OutputBuffer, 0, samples.data());
    }
    const auto play = [&] {
        for (const FourCC code : {kEvent_NoteOn, kEvent_NoteOff}) {
            for (const auto& voice : voices) voice->Event(kivMakeNoteEvent(code, 60, 100));
            for (int i = 0; i < kSubBlocks / 2; ++i)
                for (const auto& voice : voices) voice->Shred({ports, subBlock, kRunVoice});
        }
    };
    return bench::medianNanoseconds(play, 15) / (kVoices * kSubBlocks * subBlock);
}

const bench::Command command("modulators", [] {
    vornwav_InitTables();
    for (const int subBlock : {256, 16})
        std::printf("modulators in %3d: bound envelope %.2f, unbound envelope %.2f, lfo %.2f ns/voice-sample\n",
                    subBlock, cost(kVornType_EnvAdsr, true, subBlock), cost(kVornType_EnvAdsr, false, subBlock),
                    cost(kVornType_Lfo, false, subBlock));
});

}  // namespace
