// Bounded UTF-8 text.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

// The longest start of `text` that has at most `maxBytes` bytes and ends on a character boundary.
constexpr std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    while (maxBytes > 0 && (text[maxBytes] & 0xC0) == 0x80) --maxBytes;
    return text.substr(0, maxBytes);
}

// Copies as much of `text` as fits and terminates it.
constexpr void vorn_StrCopy(std::span<char> buffer, std::string_view text) {
    if (buffer.empty()) return;
    *std::ranges::copy(utf8Prefix(text, buffer.size() - 1), buffer.begin()).out = '\0';
}
