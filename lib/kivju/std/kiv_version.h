// The version of the program and of its built-in content.
#pragma once

inline constexpr const char* kKivVersionText = "2.5.0";
inline constexpr int kKivVersionNumber = 0x20500;
inline constexpr int kKivBuildNumber = 9334;
// Change it whenever a factory preset is added, renamed or removed: only then do patch databases follow.
inline constexpr int kKivResourceBuildNumber = 9305;
