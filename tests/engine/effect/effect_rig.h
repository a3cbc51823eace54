// What the tests of the effects and containers share.
#pragma once

#include <map>

#include "engine/filter/filter_rig.h"
#include "params/containers.h"
#include "params/effects.h"

// The samples of an impulse response that are not silent, by their place.
using Echoes = std::map<int, float>;

inline Echoes echoesOf(const Signal& signal) {
    Echoes echoes;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::abs(signal[i]) > 1e-4f) echoes[int(i)] = std::round(signal[i] * 1000) / 1000;
    }
    return echoes;
}

inline StereoSignal impulseResponse(BlockRig& rig, size_t length) {
    return rig.process(impulse(length), impulse(length));
}

inline Signal noise(size_t length, float amplitude = 0.5f, uint32_t seed = 1) {
    Signal signal(length);
    for (size_t i = 0; i < length; ++i)
        signal[i] = amplitude * (float(vornwav_Hash(uint32_t(i) + (seed << 24)) >> 8) * 0x1p-23f - 1);
    return signal;
}

// The knob position at which the sixth-power law gives `gain`.
inline double levelFor(double gain) { return std::copysign(std::pow(63 * std::abs(gain) + 1, 1 / 6.0) - 1, gain); }

// A new block with the saved values of `rig` shows the same and answers the same to a burst of noise.
inline void expectToSurviveALoad(FilterRig& rig) {
    FilterRig loaded(rig->figID());
    ASSERT_EQ(loaded.load(rig.save()), KIV_OK);
    EXPECT_EQ(loaded.values(), rig.values());
    EXPECT_TRUE(loaded.process(noise(40000), noise(40000, 0.5f, 2)) ==
                rig.process(noise(40000), noise(40000, 0.5f, 2)));
}
