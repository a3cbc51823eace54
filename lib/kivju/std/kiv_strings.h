// Texts of result codes, and helpers for bounded, zero-terminated text. Any thread.
#pragma once

#include <cstdarg>
#include <span>
#include <string>
#include <string_view>

#include "kiv_fourcc.h"
#include "kiv_result.h"
#include "kiv_text.h"

std::string kivResultText(KivResultCode code);

// Whatever writes to a buffer cuts what does not fit and always terminates the text.

// These return the number of bytes written, or -1 if the text was cut.
[[gnu::format(gnu_printf, 2, 3)]] int kivStrPrintf(std::span<char> buffer, const char* format, ...);
[[gnu::format(gnu_printf, 2, 0)]] int kivStrVPrintf(std::span<char> buffer, const char* format, va_list args);
int kivStr4CCToText(std::span<char> buffer, FourCC code);

inline void kivStrCopy(std::span<char> buffer, std::string_view text) { vorn_StrCopy(buffer, text); }
void kivStrAppend(std::span<char> buffer, std::string_view text);
void kivStrAppend2(std::span<char> buffer, std::string_view first, std::string_view second);
// Copies the bytes [first, end) of `text` and returns how many it copied.
int kivStrMid(std::span<char> buffer, std::string_view text, int first, int end);
// Copies what follows the last "/" of `path`, ignoring one at its end.
KivResultCode kivStrBaseName(std::span<char> buffer, const char* path);

inline int kivStrLen(const char* text) { return int(std::string_view(text).size()); }
inline int kivStrLenMax(const char* text, int limit) { return int(std::find(text, text + limit, '\0') - text); }

// The first four bytes of `text`; missing ones are 0.
FourCC kivStrTo4CC(std::string_view text);
// "2.5.0" gives 0x02050000.
uint32_t kivStrToVersion(std::string_view text);
