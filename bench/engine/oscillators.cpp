// The cost of the oscillators for each voice, and of building the tables that they share.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "bench.h"
#include "core/registry.h"
#include "osc/wave_tables.h"

namespace {

struct Case {
    const char* name;
    FourCC type;
    std::vector<std::pair<int, float>> settings;
    int vibratoRow = -1;  // of cents, which a vibrato of 40 cents at 5.4 Hz sets each sub-block, as a route does
};

double nanosecondsPerSample(const Case& measured, int note) {
    constexpr int kBuffers = 1000;
    std::vector<float> memory(kPortCount * kVornMaxSubBlock);
    VornBufTable ports;
    for (size_t i = 0; i < ports.size(); ++i) ports[i] = &memory[i * kVornMaxSubBlock];
    VornContext engine;
    const auto block =
        FIG::Create(measured.type, {.engine = &engine, .sampleRate = 48000}, {{kPortOsc1}, kSlotMonoOut});
    for (const auto& [index, value] : measured.settings) block->ParamSet(index, value);
    block->Event(kivMakeNoteEvent(kEvent_NoteOn, note, 100));
    // The vibrato's values are worked out beforehand, so that only the oscillator and the set are timed.
    std::vector<float> vibrato(kBuffers);
    for (int i = 0; i < kBuffers; ++i)
        vibrato[size_t(i)] = float(40 * std::sin(2 * std::numbers::pi * 5.4 * i * kVornMaxSubBlock / 48000));
    const double time = bench::medianNanoseconds([&] {
        for (int i = 0; i < kBuffers; ++i) {
            if (measured.vibratoRow >= 0) block->ParamSet(measured.vibratoRow, vibrato[size_t(i)]);
            block->Shred({ports, kVornMaxSubBlock, kRunVoice});
        }
    });
    return time / (kBuffers * kVornMaxSubBlock);
}

void measureOscillators() {
    std::printf("tables %.1f ms\n", bench::medianNanoseconds(vornosc_InitTables, 1) / 1e6);
    const Case cases[] = {
        {"quorvelin saw", kVornType_OscQuorvelin, {}},
        {"quorvelin 4 steps", kVornType_OscQuorvelin, {{shapetresk::kNumSteps, 3}}},
        {"quorvelin 16 steps", kVornType_OscQuorvelin, {{shapetresk::kNumSteps, 15}}},
        {"quorvelin vibrato", kVornType_OscQuorvelin, {}, shapetresk::kTuneCents},
        {"shape saw", kVornType_OscShape, {{shapewaves::kShape, shapes::kSawUp}}},
        {"shape sine", kVornType_OscShape, {}},
        {"shape exp saw", kVornType_OscShape, {{shapewaves::kShape, shapes::kExpSawUp1}}},
        {"shape saw vibrato", kVornType_OscShape, {{shapewaves::kShape, shapes::kSawUp}}, shapewaves::kTuneCents},
        {"shape 2 fold x4", kVornType_OscShape2, {{shapewaves2::kWavefold, 0.5f}, {shapewaves2::kOversample, 4}}},
        {"amoeba sine", kVornType_OscAmoeba, {}},
        {"amoeba 2-op phase",
         kVornType_OscAmoeba,
         {{amoeba::operatorParam(1, amoeba::kEnable), 1},
          {amoeba::operatorParam(1, amoeba::kPrevMode), amoeba::kPrevPhase}}},
    };
    // QUORVELIN_OSCILLATORS, if set, picks the cases whose names hold it, and QUORVELIN_NOTE one note of the three.
    const char* only = std::getenv("QUORVELIN_OSCILLATORS");
    const char* oneNote = std::getenv("QUORVELIN_NOTE");
    for (const Case& measured : cases) {
        if (only && !std::strstr(measured.name, only)) continue;
        std::printf("%-20s", measured.name);
        for (const int note : {36, 60, 84})
            if (!oneNote || std::atoi(oneNote) == note) std::printf(" note %d %5.2f", note, nanosecondsPerSample(measured, note));
        std::printf(" ns/sample\n");
    }
}

const bench::Command command("oscillators", measureOscillators);

}  // namespace
