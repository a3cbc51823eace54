// Sound files whose chunks lie about their size and their counts: a reader that believed them would take gigabytes
// and minutes over a few bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

inline std::string word(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

inline std::string chunk(const std::string& id, const std::string& body, uint32_t claimed) {
    return id + word(claimed) + body;
}

inline std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, uint32_t(body.size())) + (body.size() % 2 ? std::string(1, '\0') : "");
}

inline std::string wave(const std::string& chunks) {
    return "RIFF" + word(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

// Mono, 16 bits at 44.1 kHz.
inline std::string format() {
    return chunk("fmt ", std::string("\1\0\1\0", 4) + word(44100) + word(88200) + std::string("\2\0\x10\0", 4));
}

inline std::string samples(size_t count) {
    std::string data;
    for (size_t i = 0; i < count; ++i) data += std::string(i % 2 ? "\x00\x40" : "\x00\xC0", 2);
    return chunk("data", data);
}

constexpr uint32_t kClaimedBytes = 64 << 20, kClaimedCount = 0x7FFFFFFF;

// 270 bytes: 100 samples, then a cue chunk that claims 64 MiB and 0x7FFFFFFF points.
inline std::string cueFile() {
    return wave(format() + samples(100) + chunk("cue ", word(kClaimedCount) + std::string(14, '\1'), kClaimedBytes));
}

// 48 bytes: a format, and a sampler chunk that claims 64 MiB and 0x7FFFFFFF loops.
inline std::string samplerFile() { return wave(format() + chunk("smpl", word(kClaimedCount), kClaimedBytes)); }

// Honest sizes, but more cue points than any reader should spend its time on: about 1 MB of them, after the sound.
inline std::string crowdedCueFile() {
    constexpr uint32_t kPoints = 43'000;
    std::string points = word(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i) points += word(i) + word(i) + "data" + word(0) + word(0) + word(i % 100);
    return wave(format() + samples(100) + chunk("cue ", points));
}

inline std::vector<std::string> all() { return {cueFile(), samplerFile(), crowdedCueFile()}; }

}  // namespace hostile
