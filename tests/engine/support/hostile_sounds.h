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

// 48 bytes: the same cue chunk with one point, and nothing else.
inline std::string bareCueFile() {
    return wave(chunk("cue ", word(kClaimedCount) + std::string(24, '\1'), kClaimedBytes));
}

// 270 bytes: 79 samples, then a sampler chunk that claims 64 MiB and 0x7FFFFFFF loops, of which it holds one.
inline std::string samplerFile() {
    const std::string head = std::string(28, '\0') + word(kClaimedCount) + word(0);
    return wave(format() + samples(79) + chunk("smpl", head + std::string(24, '\1'), kClaimedBytes));
}

// Honest sizes, but more cue points than any reader should spend its time on: about 1 MB of them, after the sound.
inline std::string crowdedCueFile() {
    constexpr uint32_t kPoints = 43'000;
    std::string points = word(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i) {
        for (const uint32_t field : {i, i}) points += word(field);
        points += "data";
        for (const uint32_t field : {0u, 0u, i % 100}) points += word(field);
    }
    return wave(format() + samples(100) + chunk("cue ", points));
}

inline std::vector<std::string> all() { return {cueFile(), bareCueFile(), samplerFile(), crowdedCueFile()}; }

}  // namespace hostile
