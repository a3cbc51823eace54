// What the tests of the filters, shapers and dynamics share.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/support/block_rig.h"
#include "params/filters.h"
#include "params/shapers.h"

using Settings = std::vector<std::pair<int, double>>;

// A block with some parameters set.
struct FilterRig : BlockRig {
    explicit FilterRig(FourCC type, const Settings& settings = {}, float sampleRate = 44100,
                       const VornPortSlots& offered = kStereo)
        : BlockRig(type, sampleRate, offered) {
        // Applied in list order, so a repeated index ends at its last value; a refused setting
        // fails the test but the rest are still applied.
        for (const auto& [index, value] : settings) EXPECT_EQ(set(index, value), KIV_OK) << "row " << index;
    }

    // Position in the result is the parameter's index, so two blocks' values compare row by row.
    std::vector<float> values() {
        std::vector<float> all;
        for (int index = 0; index < block->ParamCount(); ++index) all.push_back(get(index));
        return all;
    }
};

inline auto isCloseTo(const Signal& expected, float tolerance = 1e-5f) {
    return testing::Pointwise(testing::FloatNear(tolerance), expected);
}
