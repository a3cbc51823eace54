// The cost of the oscillators for each voice, and of building the tables that they share.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// A block of one case at one note, with the ports it plays into.
class Player {
public:
    static constexpr int kBuffers = 1000;

    Player(const Case& played, int note)
        : memory(kPortCount * kVornMaxSubBlock), vibrato(kBuffers), row(played.vibratoRow) {
        for (size_t i = 0; i < ports.size(); ++i) ports[i] = &memory[i * kVornMaxSubBlock];
        block = FIG::Create(played.type, {.engine = &engine, .sampleRate = 48000}, {{kPortOsc1}, kSlotMonoOut});
        for (const auto& [index, value] : played.settings) block->ParamSet(index, value);
        block->Event(kivMakeNoteEvent(kEvent_NoteOn, note, 100));
        // The vibrato's values are worked out beforehand, so that only the oscillator and the set are timed.
        for (int i = 0; i < kBuffers; ++i)
            vibrato[size_t(i)] = float(40 * std::sin(2 * std::numbers::pi * 5.4 * i * kVornMaxSubBlock / 48000));
    }

    // Plays kBuffers sub-blocks of the most samples.
    void play() {
        for (int i = 0; i < kBuffers; ++i) {
            if (row >= 0) block->ParamSet(row, vibrato[size_t(i)]);
            block->Shred({ports, kVornMaxSubBlock, kRunVoice});
        }
    }

    static double perSample(double nanoseconds) { return nanoseconds / (kBuffers * kVornMaxSubBlock); }

private:
    std::vector<float> memory;
    VornBufTable ports;
    VornContext engine;
    std::unique_ptr<FIG> block;
    std::vector<float> vibrato;
    int row;
};

double nanosecondsPerSample(const Case& measured, int note) {
    Player player(measured, note);
    return Player::perSample(bench::medianNanoseconds([&] { player.play(); }));
}

// A vibrato's cost over the steady case's, the two played by turns, so that both see the same load.
void compareVibrato(const char* name, const Case& steady, const Case& vibrato) {
    constexpr int kTurns = 15;
    std::printf("%-20s", name);
    for (const int note : {36, 60, 84}) {
        Player steadily(steady, note), underVibrato(vibrato, note);
        std::vector<double> steadyTimes, vibratoTimes;
        for (int turn = 0; turn < kTurns; ++turn) {
            steadyTimes.push_back(bench::medianNanoseconds([&] { steadily.play(); }, 1));
            vibratoTimes.push_back(bench::medianNanoseconds([&] { underVibrato.play(); }, 1));
        }
        std::ranges::sort(steadyTimes), std::ranges::sort(vibratoTimes);
        const double steadyTime = steadyTimes[kTurns / 2], vibratoTime = vibratoTimes[kTurns / 2];
        std::printf(" note %d %5.2f / %5.2f = %4.2f x", note, Player::perSample(vibratoTime),
                    Player::perSample(steadyTime), vibratoTime / steadyTime);
    }
    std::printf("\n");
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
    // QUORVELIN_OSCILLATORS, if set, picks the cases whose names hold it, and QUORVELIN_NOTE one note of the three
    // (as a profiler wants).
    const char* only = std::getenv("QUORVELIN_OSCILLATORS");
    const char* oneNote = std::getenv("QUORVELIN_NOTE");
    for (const Case& measured : cases) {
        if (only && !std::strstr(measured.name, only)) continue;
        std::printf("%-20s", measured.name);
        for (const int note : {36, 60, 84})
            if (!oneNote || std::atoi(oneNote) == note)
                std::printf(" note %d %5.2f", note, nanosecondsPerSample(measured, note));
        std::printf(" ns/sample\n");
    }
    // QUORVELIN_OSCILLATORS=turns runs these alone.
    if (only && !std::strstr("vibrato by turns", only)) return;
    std::printf("vibrato by turns: under it / steady, ns/sample\n");
    compareVibrato("quorvelin saw", cases[0], cases[3]);
    compareVibrato("shape saw", cases[4], cases[7]);
}

const bench::Command command("oscillators", measureOscillators);

}  // namespace
