// Display texts that several block types share. Any thread may call these.
#pragma once

#include <cstddef>
#include <span>

// Row `index` of a name table, or "?" outside it.
constexpr const char* vorn_TableName(std::span<const char* const> names, int index) {
    return size_t(index) < names.size() ? names[size_t(index)] : "?";
}

inline constexpr const char* kPolarityPairNames[] = {"L-/R-", "L+/R-", "L-/R+", "L+/R+"};
inline constexpr const char* kClipModeNames[] = {"OFF",       "HARD(1.0)",  "MED(1.2)",  "SOFT(1.5)",
                                                 "NERF(2.0)", "OUTER(3.0)", "ORBIT(5.0)"};
inline constexpr const char* kRoutingModeNames[] = {"serial", "parallel", "pre AB", "AB post"};
inline constexpr const char* kControlSourceNames[] = {"none",       "mod wheel", "pitch wheel",
                                                      "aftertouch", "sus.pedal", "velocity"};

constexpr const char* vorndsp_PolarityPairName(int index) { return vorn_TableName(kPolarityPairNames, index); }
constexpr const char* vorndsp_ClipModeName(int index) { return vorn_TableName(kClipModeNames, index); }
constexpr const char* vorndsp_RoutingModeName(int index) { return vorn_TableName(kRoutingModeNames, index); }
constexpr const char* vornctl_SourceName(int index) { return vorn_TableName(kControlSourceNames, index); }

// "IN:" and the name of math operation 0..33.
void vorndsp_MathOpName(int index, std::span<char> text);

// Note 61 is "C# 3 (061)".
void vorn_NoteNameText(float note, std::span<char> text);
