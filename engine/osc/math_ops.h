// The 34 ways in which 'FOA4' joins two signals, in the order of vorndsp_MathOpName. Any thread.
#pragma once

inline constexpr int kMathOpCount = 34;
inline constexpr int kMathOpMultiply = 2;

// own[i] = operation(other[i], own[i])
void vornosc_MathOp(int operation, const float* other, float* own, int count);
