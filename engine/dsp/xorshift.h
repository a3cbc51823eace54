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

    // The n-th of several generators that start from this one's seed: the 0th is this one, and each further one
    // draws a sequence of its own. The seed's words are mixed with n by the finaliser of MurmurHash3, which keeps 0.
    constexpr VornXorShift branch(uint32_t n) const {
        const auto mixed = [](uint32_t h) {
            h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
            h = (h ^ (h >> 13)) * 0xC2B2AE35u;
            return h ^ (h >> 16);
        };
        const VornXorShift other{x ^ mixed(n * 0x9E3779B9u), y ^ mixed(n * 0x7F4A7C15u), z ^ mixed(n * 0x2545F491u)};
        return other.x | other.y | other.z ? other : *this;  // all zero, it would draw nothing but 0
    }

    uint32_t x = 123456789, y = 362436069, z = 521288629;
};
