// Routes read the parameters that they modulate where the blocks keep them, where a block says that it does.
#include <gtest/gtest.h>

#include <random>

#include "engine/support/block_rig.h"

namespace {

// What a type gives for a row is what it keeps where it says that it keeps it, whatever its rows are, after it has
// played and while it is bypassed: a value that a type works out (a modulator's output and gates, a shown cutoff, a
// route's selector) would differ from the stored one in one of these.
TEST(EveryType, GivesWhatItKeepsWhereItSaysThatItKeepsIt) {
    int keeping = 0, deriving = 0;
    for (const VornTypeInfo& type : VornSyn_BlockTypes()) {
        SCOPED_TRACE(type.name);
        BlockRig rig(type.type);
        std::minstd_rand random(type.type);
        const int count = rig->ParamCount();
        for (int index = 0; index < count; ++index) {
            const VornParmInfo row = rig->ParamInfo(index);
            rig.set(index, std::lerp(row.min, row.max, std::uniform_real_distribution(0.0f, 1.0f)(random)));
        }
        rig.noteOn(57);
        for (int render = 0; render < 4; ++render) rig.shred(64);

        for (const bool bypassed : {false, true}) {
            rig->bypassed = bypassed;
            for (int index = 0; index < count; ++index) {
                if (const float* kept = rig->StoredValue(index)) {
                    EXPECT_EQ(*kept, rig->ParamValue(index)) << index;
                }
            }
        }
        if (count > 0) ++(rig->StoredValue(0) ? keeping : deriving);
    }
    // Both kinds are among the types, or this shows nothing.
    EXPECT_GT(keeping, 10);
    EXPECT_GT(deriving, 10);
}

}  // namespace
