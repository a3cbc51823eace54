// Marsaglia's three-word xorshift generator.
#pragma once

#include <cstdint>

struct VornXorShift {
    // From 0 to just short of 1, in steps of 1/65536.
    constexpr float next() {
        x ^= x << 16;
        x ^= x >> 5;
        x ^= x << 1;
        const uint32_t mixed = x;
        x = y;
        y = z;
        z = mixed ^ x ^ y;
        return float(z & 0xFFFF) / 65536;
    }

    constexpr int below(int count) { return int(next() * float(count)); }

    uint32_t x = 123456789, y = 362436069, z = 521288629;
};
