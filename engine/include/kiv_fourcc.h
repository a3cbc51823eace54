// Four-character codes: they name block types, slots, properties, events, messages and file chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The first character is the most significant byte: "FF1P"_cc is 0x46463150.
using FourCC = uint32_t;

consteval FourCC operator""_cc(const char* text, size_t length) {
    if (length != 4) throw "a four-character code has four characters";
    FourCC code = 0;
    for (size_t i = 0; i < 4; ++i) code = code << 8 | uint8_t(text[i]);
    return code;
}

inline constexpr FourCC kFourCCNone = "____"_cc;

inline std::string fourCCText(FourCC code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }
