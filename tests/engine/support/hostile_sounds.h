// Sound files whose chunks lie about their size and their counts: a reader that believed them would take gigabytes
// and minutes over a few bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace hostile {

// Lowest byte first, as RIFF wants it: 44100, which is 0xAC44, becomes 44 AC 00 00.
inline std::string word(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// Writes the claimed size unchecked and adds no padding, which is what lets a chunk lie.
inline std::string chunk(const std::string& id, const std::string& body, uint32_t claimed) {
    return id + word(claimed) + body;
}

// The honest form. An odd body gets a padding byte that its size leaves out: 5 bytes of body claim
// 5 and take 14 with the header.
inline std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, uint32_t(body.size())) + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The RIFF size covers the form name and the chunks, but not the 8 bytes before them, hence the 4.
inline std::string wave(const std::string& chunks) {
    return "RIFF" + word(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

// Mono, 16 bits at 44.1 kHz.
inline std::string format() {
    // The lengths are given because the literals contain zero bytes, at which a plain conversion
    // to a string would stop.
    return chunk("fmt ", std::string("\1\0\1\0", 4) + word(44100) + word(88200) + std::string("\2\0\x10\0", 4));
}

inline std::string samples(size_t count) {
    std::string data;
    // A square wave that alternates between -16384 and 16384, starting with the negative one.
    for (size_t i = 0; i < count; ++i) data += std::string(i % 2 ? "\x00\x40" : "\x00\xC0", 2);
    return chunk("data", data);
}

constexpr uint32_t kClaimedBytes = 64 << 20, kClaimedCount = 0x7FFFFFFF;

// 270 bytes: 100 samples, then a cue chunk that claims 64 MiB and 0x7FFFFFFF points.
inline std::string cueFile() {
    // The 14 bytes after the count are fewer than the 24 of a single cue point, so even the first
    // point is cut short.
    return wave(format() + samples(100) + chunk("cue ", word(kClaimedCount) + std::string(14, '\1'), kClaimedBytes));
}

// 48 bytes: the same cue chunk with one point, and nothing else.
inline std::string bareCueFile() {
    return wave(chunk("cue ", word(kClaimedCount) + std::string(24, '\1'), kClaimedBytes));
}

// 270 bytes: 79 samples, then a sampler chunk that claims 64 MiB and 0x7FFFFFFF loops, of which it holds one.
inline std::string samplerFile() {
    // The 36 bytes that come before a sampler chunk's loops: the loop count is at offset 28, and
    // the last word says that no extra data follows.
    const std::string head = std::string(28, '\0') + word(kClaimedCount) + word(0);
    return wave(format() + samples(79) + chunk("smpl", head + std::string(24, '\1'), kClaimedBytes));
}

// Honest sizes, but more cue points than any reader should spend its time on: about 1 MB of them, after the sound.
inline std::string crowdedCueFile() {
    constexpr uint32_t kPoints = 43'000;
    std::string points = word(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i) {
        // A point takes 24 bytes: its number, its position, the name of the data chunk, two zeros
        // and the sample offset. i % 100 keeps every offset within the 100 samples.
        for (const uint32_t field : {i, i}) points += word(field);
        points += "data";
        for (const uint32_t field : {0u, 0u, i % 100}) points += word(field);
    }
    return wave(format() + samples(100) + chunk("cue ", points));
}

inline std::vector<std::string> all() { return {cueFile(), bareCueFile(), samplerFile(), crowdedCueFile()}; }

// --- Formats that no reader should be handed: frames wider than a reader's scratch room, channels and sample sizes
// beyond any that sound, rates that mean nothing, and chunks that are missing, doubled or cut.

inline std::string half(uint16_t value) { return {char(value), char(value >> 8)}; }
// AIFF stores its numbers highest byte first, so its builders use these and not half and word.
inline std::string bigHalf(uint16_t value) { return {char(value >> 8), char(value)}; }
inline std::string bigWord(uint32_t value) { return bigHalf(uint16_t(value >> 16)) + bigHalf(uint16_t(value)); }

// An AIFF's rate: sign, 15 bits of exponent biased by 16383, 64 bits of mantissa with its leading one.
inline std::string extended(double value) {
    uint16_t top = std::signbit(value) ? 0x8000 : 0;
    uint64_t mantissa = 0;
    if (std::isnan(value)) {
        // Infinity and NaN share the largest exponent. A second mantissa bit under the leading one
        // makes it a NaN.
        top |= 0x7FFF, mantissa = 0xC000'0000'0000'0000;
    } else if (std::isinf(value)) {
        top |= 0x7FFF, mantissa = 0x8000'0000'0000'0000;
    } else if (value != 0) {
        int exponent = 0;
        // For 44100 this gives 44100 / 65536 with an exponent of 16. The stored exponent is then
        // 16 - 1 + 16383 = 0x400E, and the mantissa is 0xAC44 followed by zeros. A fraction of at
        // least 0.5 is what puts the leading one in the top bit.
        const double fraction = std::frexp(std::abs(value), &exponent);  // in [0.5, 1)
        top |= uint16_t(exponent - 1 + 16383);
        mantissa = uint64_t(std::ldexp(fraction, 64));
    }
    return bigHalf(top) + bigWord(uint32_t(mantissa >> 32)) + bigWord(uint32_t(mantissa));
}

// `count` bytes that are not all alike.
inline std::string pattern(size_t count) {
    std::string bytes(count, '\0');
    // Starts 11, 48, 85. As 37 is odd, the bytes repeat only after 256 of them.
    for (size_t i = 0; i < count; ++i) bytes[i] = char(i * 37 + 11);
    return bytes;
}

inline std::string waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align) {
    // Nothing is checked against anything else, so callers can make fields that disagree. The byte
    // rate wraps at 32 bits when the rate is huge.
    return chunk("fmt ", half(tag) + half(channels) + word(rate) + word(rate * align) + half(align) + half(bits));
}

// A WAVE file of `frames` frames, as its format says a frame is.
inline std::string waveOf(uint16_t channels, uint16_t bits, size_t frames = 1, uint32_t rate = 44100,
                          uint16_t tag = 1) {
    // Bits are rounded up to whole bytes, so 12 bits take 2. The cast keeps 16 bits: 65535
    // channels of 16 bits need 131070 bytes but give 65534. The data is sized by this same value,
    // so it agrees with the header.
    const auto align = uint16_t(channels * ((bits + 7) / 8));
    return wave(waveFormat(tag, channels, rate, bits, align) + chunk("data", pattern(frames * align)));
}

inline std::string bigChunk(const std::string& id, const std::string& body, uint32_t claimed) {
    return id + bigWord(claimed) + body;
}

inline std::string bigChunk(const std::string& id, const std::string& body) {
    return bigChunk(id, body, uint32_t(body.size())) + (body.size() % 2 ? std::string(1, '\0') : "");
}

inline std::string aiff(const std::string& chunks, const std::string& form = "AIFF") {
    return "FORM" + bigWord(uint32_t(chunks.size() + 4)) + form + chunks;
}

// Without a compression the body is 18 bytes: 2 for the channels, 4 for the frames, 2 for the bits
// and 10 for the rate.
inline std::string common(int16_t channels, uint32_t frames, int16_t bits, double rate,
                          const std::string& compression = "") {
    return bigChunk(
        "COMM", bigHalf(uint16_t(channels)) + bigWord(frames) + bigHalf(uint16_t(bits)) + extended(rate) + compression);
}

inline std::string soundData(size_t bytes, uint32_t offset = 0) {
    // Two words precede the samples and count towards the size, so 200 bytes of sound claim 208.
    // The offset is only written down; the samples are not moved by it.
    return bigChunk("SSND", bigWord(offset) + bigWord(0) + pattern(bytes));
}

inline std::string aiffOf(int16_t channels, int16_t bits, uint32_t frames = 1, double rate = 44100) {
    // Negative channels or bits count as 0 here. Converted to size_t as they are, they would ask
    // for an enormous pattern.
    const size_t frameBytes = size_t(std::max<int>(channels, 0)) * size_t((std::max<int>(bits, 0) + 7) / 8);
    return aiff(common(channels, frames, bits, rate) + soundData(frames * frameBytes));
}

struct NamedSound {
    std::string name, bytes;
};

// About 150 such files, each named for what is wrong with it; a few of them are sound that plays.
inline std::vector<NamedSound> many() {
    std::vector<NamedSound> sounds;
    const auto add = [&](std::string name, std::string bytes) {
        sounds.push_back({std::move(name), std::move(bytes)});
    };
    const auto n = [](auto value) { return std::to_string(value); };

    // Around the widest frame that a reader takes at once, 5,760 bytes, and far beyond it.
    const std::pair<uint16_t, std::vector<uint16_t>> kWidths[] = {{8, {2, 64, 65, 5760, 5761, 65535}},
                                                                  {16, {2, 64, 65, 2880, 2881, 65535}},
                                                                  {24, {2, 64, 65, 1920, 1921, 65535}},
                                                                  {32, {2, 64, 65, 1440, 1441, 65535}}};
    // The last three widths of each row sit at 5,760 bytes a frame, just above it and far above:
    // 2880 channels of 16 bits fit exactly and 2881 do not. As an int16_t, 65535 becomes -1, so
    // the AIFF twin has a negative channel count and no samples.
    for (const auto& [bits, widths] : kWidths)
        for (const uint16_t channels : widths) {
            const uint32_t frames = channels == 2 ? 100 : 1;
            add("wave " + n(channels) + "x" + n(bits), waveOf(channels, bits, frames));
            add("aiff " + n(channels) + "x" + n(bits), aiffOf(int16_t(channels), int16_t(bits), frames));
        }
    // Tag 3 is floating point. 1441 channels of 4 bytes make 5,764 a frame, and below, 721 of 8
    // bytes make 5,768.
    for (const uint16_t channels : {2, 1441}) add("float " + n(channels) + "x32", waveOf(channels, 32, 3, 44100, 3));
    for (const uint16_t channels : {2, 64, 65, 720, 721})
        add("double " + n(channels), waveOf(channels, 64, 3, 44100, 3));
    const auto extensible = [](uint16_t channels, uint32_t length) {
        // The head is the plain 16 bytes and the tail the 24 of the extension. A length of 16
        // therefore leaves a format that calls itself extensible but has no extension.
        const std::string head = half(0xFFFE) + half(channels) + word(44100) + word(44100 * 2u * channels) +
                                 half(uint16_t(2 * channels)) + half(16);
        const std::string tail = half(22) + half(16) + word(3) + half(1) + std::string(14, '\x10');
        return wave(chunk("fmt ", (head + tail).substr(0, length)) + chunk("data", pattern(2u * channels * 4)));
    };
    add("extensible 2", extensible(2, 40));
    add("extensible 2881", extensible(2881, 40));
    add("extensible short", extensible(2, 16));

    // 0 bits give frames of 0 bytes and an empty data chunk. 0xFFFF becomes -1 in the AIFF, which
    // empties its data too.
    for (const uint16_t bits : {0, 1, 4, 12, 20, 40, 48, 64, 65, 128, 0xFFFF}) {
        add("wave bits " + n(bits), waveOf(1, bits, 10));
        add("aiff bits " + n(bits), aiffOf(1, int16_t(bits), 10));
    }
    for (const uint32_t rate : {0u, 1u, 7u, 10'000'000u, 10'000'001u, 0x7FFF'FFFFu, 0xFFFF'FFFFu})
        add("wave rate " + n(rate), waveOf(1, 16, 10, rate));
    for (const double rate : {0.0, 1.0, 1e7, 1e7 + 1, -44100.0, 1e-300, 1e300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()})
        add("aiff rate " + n(rate), aiffOf(1, 16, 10, rate));
    // The rate starts at offset 16: 8 bytes of chunk header, then channels, frames and bits.
    // 0x7FFE is the exponent just below the one kept for infinity and NaN; the mantissa stays
    // zero.
    add("aiff rate at the largest exponent", aiff(common(1, 10, 16, 0).replace(16, 2, "\x7F\xFE") + soundData(20)));
    // Built by hand because waveOf would derive the matching alignment, which is 2 here.
    for (const uint16_t align : {0, 1, 5761, 0xFFFF})
        add("wave align " + n(align), wave(waveFormat(1, 1, 44100, 16, align) + chunk("data", pattern(20))));
    add("wave channels 0", wave(waveFormat(1, 0, 44100, 16, 0) + chunk("data", pattern(20))));
    for (const int16_t channels : {0, -1, -32768}) add("aiff channels " + n(channels), aiffOf(channels, 16, 10));

    // The chunks around the format.
    const std::string fmt = waveFormat(1, 1, 44100, 16, 2), data = chunk("data", pattern(200));
    const std::string wide = waveFormat(1, 2881, 44100, 16, 5762);
    add("wave fmt of 2 bytes", wave(chunk("fmt ", half(1)) + data));
    add("wave fmt of 0 bytes", wave(chunk("fmt ", "") + data));
    add("wave fmt alone", wave(fmt));
    add("wave data alone", wave(data));
    add("wave data first", wave(data + fmt));
    // 5762 bytes are one frame of the wide format or 2881 of the good one, so the data is whole
    // whichever format a reader keeps.
    add("wave wide fmt after a good one", wave(fmt + wide + chunk("data", pattern(5762))));
    add("wave good fmt after a wide one", wave(wide + fmt + chunk("data", pattern(5762))));
    add("wave data of 0 bytes", wave(fmt + chunk("data", "")));
    add("wave data of 1 byte", wave(fmt + chunk("data", "\1")));
    add("wave data claims more", wave(fmt + chunk("data", pattern(20), 1 << 30)));
    add("wave wide data claims more", wave(wide + chunk("data", pattern(20), 0xFFFF'FFF0)));
    // The RIFF size is the 4 bytes at offset 4. Replacing it with as many bytes leaves everything
    // after it in place.
    add("wave riff of 0", wave(fmt + data).replace(4, 4, word(0)));
    add("wave riff of 4G", wave(fmt + data).replace(4, 4, word(0xFFFF'FFFF)));
    add("wave riff of 8", wave(fmt + data).replace(4, 4, word(8)));
    // 12 bytes of file header and 8 of chunk header, so the file ends just before the format's
    // body.
    add("wave cut in the fmt", wave(fmt + data).substr(0, 20));
    // substr(8) drops the honest id and size, and the same 16 bytes are wrapped again under a
    // false size.
    add("wave fmt claims 4G", wave(chunk("fmt ", fmt.substr(8), 0xFFFF'FFF0) + data));
    std::string junk;
    for (int i = 0; i < 1100; ++i) junk += chunk("junk", "");
    add("wave 1100 chunks before", wave(junk + fmt + data));
    add("wave 1100 chunks after", wave(fmt + data + junk));
    add("wave list claims more", wave(fmt + data + chunk("LIST", "INFO", 1 << 30)));
    add("wave chunk of 4G after", wave(fmt + data + chunk("smpl", "", 0xFFFF'FFFF)));
    add("wave header alone", wave(""));
    add("wave fmt of zeros", wave(chunk("fmt ", std::string(16, '\0')) + data));
    add("wave one frame", waveOf(2, 16, 1));
    add("wave one byte", waveOf(1, 8, 1));
    add("wave one frame of 4 KB", waveOf(2048, 16, 1));

    // 100 frames of 2 bytes fill the 200 exactly, so in the cases below only the altered part is
    // at odds.
    const std::string comm = common(1, 100, 16, 44100), ssnd = soundData(200);
    add("aiff comm of 2 bytes", aiff(bigChunk("COMM", bigHalf(1)) + ssnd));
    add("aiff comm alone", aiff(comm));
    add("aiff ssnd alone", aiff(ssnd));
    add("aiff ssnd offset 4G", aiff(comm + soundData(200, 0xFFFF'FFFF)));
    add("aiff ssnd block 4G", aiff(comm + bigChunk("SSND", bigWord(0) + bigWord(0xFFFF'FFFF) + pattern(200))));
    add("aiff frames 4G", aiff(common(1, 0xFFFF'FFFF, 16, 44100) + ssnd));
    add("aiff frames 0", aiff(common(1, 0, 16, 44100) + ssnd));
    add("aiff form of 4G", aiff(comm + ssnd).replace(4, 4, bigWord(0xFFFF'FFFF)));
    add("aiff wide comm after a good one", aiff(comm + common(2881, 1, 16, 44100) + soundData(5762)));
    add("aiff fver claims more", aiff(bigChunk("FVER", bigWord(0xA2805140), 1 << 30) + comm + ssnd));
    for (const char* compression : {"NONE", "sowt", "fl32", "fl64", "ulaw", "alaw", "ABCD"})
        add(std::string("aifc ") + compression,
            aiff(common(2, 50, 16, 44100, std::string(compression) + "\0\0") + ssnd, "AIFC"));
    add("aifc wide sowt", aiff(common(2881, 1, 16, 44100, "sowt\0\0") + soundData(5762), "AIFC"));
    add("aifc without its compression", aiff(comm + ssnd, "AIFC"));
    add("aiff header alone", aiff(""));

    for (const std::string& liar : all()) add("liar of " + n(liar.size()) + " bytes", liar);
    return sounds;
}

}  // namespace hostile
