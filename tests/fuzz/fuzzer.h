// What the fuzzers share.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/support/allocation_guard.h"
#include "engine/support/placement.h"

using FuzzInput = std::span<const std::byte>;

// Each fuzzer defines these two.
std::vector<EngineRig::Bytes> makeSeeds();
void fuzz(FuzzInput input);

inline constexpr VornInstConfig kFuzzConfig{.maxVoices = 3};

// Aborts rather than throws, so that libFuzzer reports the input as a crash; unlike assert, it
// also acts in builds with NDEBUG.
inline void require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

inline void writeFile(const std::filesystem::path& path, FuzzInput bytes) {
    std::filesystem::remove(path);  // overwriting would wait for the disk
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

// `frames` must not exceed 600, the length of the arrays. Both inputs share a sawtooth of 50
// samples from -1 to 0.96. The outputs start at zero, so samples that the render leaves unwritten
// count as finite.
inline void renderChecked(EngineRig& engine, int frames = 200) {
    std::array<float, 600> left{}, right{}, input;
    for (size_t i = 0; i < input.size(); ++i) input[i] = float(i % 50) / 25 - 1;
    const KIVAX_AUDIO_BLOCK block{frames, 2, 2, {input.data(), input.data()}, {left.data(), right.data()}};
    require(heapCallsIn([&] { VornSyn_Shred(engine.id, block); }) == 0, "the render leaves the heap alone");
    require(isFinite(left) && isFinite(right), "the output is finite");
}

inline void playChecked(EngineRig& engine, int note = 60) {
    engine.noteOn(note);
    renderChecked(engine);
    engine.noteOff(note);
    renderChecked(engine);
}

// Writes the seeds into the corpus, which is the last argument.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::filesystem::path corpus = (*argv)[*argc - 1];
    int number = 0;
    // makeSeeds runs even when the last argument is no folder, as when a single input is replayed:
    // it may also write files that fuzz needs.
    for (const auto& seed : makeSeeds())
        if (is_directory(corpus)) writeFile(corpus / ("seed-" + std::to_string(++number)), seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The span only views libFuzzer's buffer, which lasts for this call alone.
    fuzz(std::as_bytes(std::span(data, size)));
    return 0;
}
