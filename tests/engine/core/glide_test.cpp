// Modulation is continuous: a target that the ear follows glides across each sub-block. A staircase, one step a
// sub-block, leaves lines beside every partial, a sub-block's rate away from it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/support/engine_rig.h"
#include "engine/support/routing.h"
#include "params/audio_block.h"
#include "params/modulators.h"
#include "params/system.h"
#include "params/waves.h"

namespace {

constexpr double kRate = 48000;
constexpr VornBlockAddress kSystem{kVornSlot_System};

// A sub-block's staircase moves each partial's sidebands, `modulation` hertz from it, a sub-block's rate further away.
// Gives the strongest of those lines beside the first partials, against the fundamental.
double staircaseDb(const Signal& signal, double fundamental, double modulation, int subBlock) {
    const double rate = kRate / subBlock, reference = amplitudeAt(signal, fundamental, kRate);
    double worst = 0;
    for (int partial = 1; partial <= 4; ++partial)
        for (const double side : {-rate, rate})
            for (const double sideband : {-modulation, 0.0, modulation})
                worst = std::max(worst, amplitudeAt(signal, partial * fundamental + side + sideband, kRate));
    return decibels(worst / reference);
}

constexpr double kLfoSpeed = 5;  // hertz

// A sine LFO in the voice, routed to a row.
VornBlockAddress lfoOn(EngineRig& engine, VornBlockAddress block, int row, double level) {
    const auto lfo = engine.add({kVornSlot_VoiceMods}, kVornType_Lfo);
    engine.set(lfo, modlfo::kSpeedF, kLfoSpeed);
    engine.set(lfo, modlfo::kShape, shapes::kSine);
    return route(engine, lfo, modcommon::kOutput, block, row, level);
}

struct Case {
    const char* name;
    std::function<void(EngineRig&)> build;
    int note = 84;
};

// One row for each kind of target. The sound is the default voice's, with the block and its modulation added.
const Case kCases[] = {
    {"tremolo on a gain's level",
     [](EngineRig& engine) {
         ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_Gain), 0);
         ASSERT_TRUE(lfoOn(engine, {kVornSlot_Filter1}, audioblock::kOutLevel, 0.45).slot);
     }},
};

class Glide : public testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(Targets, Glide, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(uint8_t(c)); }, '_');
    return name;
});

TEST_P(Glide, LeavesNoLineWithin90DecibelsOfTheFundamental) {
    EngineRig engine{float(kRate)};
    GetParam().build(engine);
    engine.noteOn(GetParam().note);
    engine.render(24000);
    const Signal sound = engine.render(48000).left;
    const double fundamental = 440 * std::exp2((GetParam().note - 69) / 12.0);
    ASSERT_GT(amplitudeAt(sound, fundamental, kRate), 0.01);
    EXPECT_LT(staircaseDb(sound, fundamental, kLfoSpeed, 256), -90);
}

}  // namespace
