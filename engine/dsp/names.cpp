/*
 * Formats a math operation's index or a note number as display text in the caller's buffer. A text
 * too long for it is cut and still ends in a zero, provided the buffer is not empty.
 */
#include "dsp/names.h"

#include <algorithm>
#include <cstdio>

void vorndsp_MathOpName(int index, std::span<char> text) {
    // clang-format off
    static constexpr const char* kNames[] = {
        "sum", "diff", "mult", "max", "min", "mag max", "mag max abs", "mag min", "mag min abs",
        "sum: EXCL[+]", "sum: EXCL[-]",
        "sum : AND", "sum : NAND", "sum : OR[+]", "sum : OR[-]", "sum : BOOL[m]", "sum : BOOL[+]", "sum : BOOL[-]",
        "mult: EXCL[+]", "mult: EXCL[-]",
        "mult : AND", "mult : NAND", "mult : OR[+]", "mult : OR[-]", "mult : BOOL[m]", "mult : BOOL[+]", "mult : BOOL[-]",
        "gate : AND", "gate : NAND", "gate : OR[+]", "gate : OR[-]", "gate : BOOL[m]", "gate : BOOL[+]", "gate : BOOL[-]",
    };
    // clang-format on
    std::snprintf(text.data(), text.size(), "IN:%s", vorn_TableName(kNames, index));
}

void vorn_NoteNameText(float note, std::span<char> text) {
    static constexpr const char* kNames[] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
    // Drops the fraction, and counts a negative note or a NaN as 0: 46.8 becomes 46, row 10 and
    // octave 3 - 2, so "A# 1 (046)".
    const int number = note > 0 ? int(std::min(note, 143.0f)) : 0;  // as far as one digit names the octave
    std::snprintf(text.data(), text.size(), "%s%2d (%03d)", kNames[number % 12], number / 12 - 2, number);
}
