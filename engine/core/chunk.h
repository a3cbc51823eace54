// Reading and writing the 32-bit words of which all saved data is made.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kiv_text.h"

// Always little-endian.
class VornChunkWriter {
public:
    void word(uint32_t value) {
        bytes.resize(size() + 4);
        setWord(size() - 4, value);
    }

    void setWord(size_t offset, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) bytes[offset + i] = std::byte(value >> 8 * i);
    }

    // The count, then the values.
    void values(std::span<const float> list) {
        word(uint32_t(list.size()));
        for (const float value : list) word(std::bit_cast<uint32_t>(value));
    }

    // Terminated and padded to `fieldSize` bytes.
    void text(std::string_view text, size_t fieldSize) {
        const auto field = std::as_bytes(std::span(utf8Prefix(text, fieldSize - 1)));
        bytes.insert(bytes.end(), field.begin(), field.end());
        zeros(fieldSize - field.size());
    }

    void zeros(size_t count) { bytes.resize(size() + count); }
    size_t size() const { return bytes.size(); }

    std::vector<std::byte> bytes;
};

// Reads untrusted bytes. Beyond their end it gives zeros.
class VornChunkReader {
public:
    explicit VornChunkReader(std::span<const std::byte> bytes, bool bigEndian = false)
        : bytes(bytes), bigEndian(bigEndian) {}

    size_t remaining() const { return bytes.size(); }

    // The next `size` bytes, or as many as there are.
    VornChunkReader take(size_t size) {
        const auto taken = bytes.first(std::min(size, remaining()));
        bytes = bytes.subspan(taken.size());
        return VornChunkReader(taken, bigEndian);
    }

    void skip(size_t size) { take(size); }

    uint32_t word() {
        const auto field = take(4).bytes;
        uint32_t value = 0;
        if (field.size() < 4) return value;
        for (size_t i = 0; i < 4; ++i) value |= uint32_t(field[bigEndian ? 3 - i : i]) << 8 * i;
        return value;
    }

    uint32_t peekWord() const { return VornChunkReader(*this).word(); }
    float value() { return std::bit_cast<float>(word()); }

    // A stored count of values, limited to those that follow it.
    int count() {
        const auto stored = int32_t(word());
        return int(std::clamp<int64_t>(stored, 0, int64_t(remaining() / 4)));
    }

    std::string text(size_t fieldSize) {
        const auto field = take(fieldSize).bytes;
        const std::string_view chars(reinterpret_cast<const char*>(field.data()), field.size());
        return std::string(utf8Prefix(chars.substr(0, chars.find('\0')), fieldSize - 1));
    }

private:
    std::span<const std::byte> bytes;
    bool bigEndian;
};
