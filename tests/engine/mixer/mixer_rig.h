// A mixer on the bench, with a different constant on every port that it could read.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "engine/support/block_rig.h"
#include "params/mixers.h"

using Settings = std::vector<std::pair<int, double>>;
using PortLevels = std::map<int, double>;

inline constexpr double kHalfTapered = 0.0965839;  // (1.5^8 - 1) / 255
inline constexpr double kInvertBoth = 0, kInvertRight = 1.5, kInvertLeft = 2.5;

class MixerRig : public BlockRig {
public:
    MixerRig(FourCC type, FourCC slot, const Settings& settings = {}, float sampleRate = 44100)
        : BlockRig(type, sampleRate, {}, slot) {
        setAll(settings);
    }

    void setAll(const Settings& settings) {
        for (const auto& [index, value] : settings) EXPECT_EQ(set(index, value), KIV_OK) << index;
    }

    static double fed(int port) { return (port + 1) / 100.0; }

    std::span<float> port(int number) { return {ports[size_t(number)], kVornMaxSubBlock}; }
    void fill(int number, double level) { std::ranges::fill(port(number), float(level)); }

    void feedAndShred(uint32_t flags = 0) {
        for (int number = 0; number < kPortCount; ++number) fill(number, fed(number));
        shred(kVornMaxSubBlock, flags);
    }

    // The ports that are not listed must be as they were, apart from those that any block may overwrite.
    void expectPorts(const PortLevels& changed) {
        for (int number = 0; number < kPortEffectBus; ++number) {
            const double level = changed.contains(number) ? changed.at(number) : fed(number);
            EXPECT_NEAR(port(number).back(), level, 1e-5) << "port " << number;
        }
    }
};

struct RoutingCase {
    const char* name;
    Settings settings;
    PortLevels changed;
    uint32_t flags = 0;
};

inline void expectRouting(FourCC type, FourCC slot, const Settings& common, const std::vector<RoutingCase>& cases) {
    for (const auto& [name, settings, changed, flags] : cases) {
        SCOPED_TRACE(name);
        MixerRig rig(type, slot, common);
        rig.feedAndShred(flags);  // The settings must also reach a block that has rendered.
        rig.setAll(settings);
        rig.feedAndShred(flags);
        rig.expectPorts(changed);
    }
}

inline constexpr auto fed = MixerRig::fed;
