// What holds for every block type. A type is covered by being registered.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/support/allocation_guard.h"
#include "engine/support/placement.h"
#include "params/modulators.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the type's own
// namespace; inside the unnamed one below it would be missed and failures would print raw bytes.
void PrintTo(const VornTypeInfo& type, std::ostream* out) { *out << type.name; }

namespace {

// GoogleTest builds a new fixture for each test and type, so no test sees another's edits. The
// members initialise in the order they are declared: block is placed into engine and so must come
// after it. The draws are seeded with the type, which makes a failure repeat from run to run.
class EveryBlock : public testing::TestWithParam<VornTypeInfo> {
protected:
    void SetUp() override {
        // The block is placed in a member initialiser, where a fatal assertion can't be used.
        // Failing here keeps the test body from running.
        ASSERT_NE(block.slot, kFourCCNone) << "nothing takes this type";
        engine.sendVoicesToEffect1();
    }

    int paramCount() { return engine.getProp(block, kVornPropID_ParmCount); }

    VornParmInfo info(int index) {
        VornParmInfo row;
        EXPECT_GE(engine.getProp(block, kVornPropID_ParmInfo, index, &row), 0);
        return row;
    }

    // A note, and noise on the audio input and in the effect sends.
    static StereoSignal play(EngineRig& rig, float inputLevel = 0.25f) {
        Signal input(2048);
        // Seeded alike on every call, so two rigs hear the very same noise and their outputs can
        // be compared.
        std::minstd_rand random;
        for (float& sample : input) sample = inputLevel * std::uniform_real_distribution(-1.0f, 1.0f)(random);
        rig.noteOn(57);
        return rig.render(input.size(), {}, input);
    }

    // Moves each writable row but the routing to a place in its range.
    template <class Place>
    void setAll(Place place) {
        // place gives a fraction of the range, drawn anew for each row that is set: 0 is the
        // minimum, 1 the maximum, and 0.25 in a row from -1 to 3 sets 0.
        for (int index = 0; index < paramCount(); ++index) {
            const VornParmInfo row = info(index);
            if (row.rw & kParmWrite && row.xflag != kVornParmKind_IoMode)
                engine.set(block, index, std::lerp(row.min, row.max, place()));
        }
    }

    static constexpr VornInstConfig kFewVoices{.maxVoices = 4};
    EngineRig engine{48000, kFewVoices};
    VornBlockAddress block = placeBlock(engine, GetParam().type);
    std::minstd_rand random{GetParam().type};
};

TEST_P(EveryBlock, DefaultsLieInRangeAndNanChangesNothing) {
    // The NaN sets below are judged by this chunk: whatever they return, it must come out the same
    // byte for byte.
    const auto before = engine.save(kVornPropID_BlockBuffer, block);
    for (int index = 0; index < paramCount(); ++index) {
        const VornParmInfo row = info(index);
        // A route's selectors and limits start outside their rows, to say "not chosen yet".
        const bool meansUnset = row.def < 0 && fourCCText(GetParam().type).starts_with("FR");
        const bool isFoldMode = std::string_view(row.name).starts_with("fold mode");  // 0, just below its minimum
        if (!meansUnset && !isFoldMode) {
            EXPECT_TRUE(row.def >= row.min && row.def <= row.max) << row.name;
        }
        EXPECT_TRUE(std::isfinite(engine.get(block, index))) << row.name;
        engine.set(block, index, NAN);
    }
    for (const int outside : {-1, 100000}) {
        EXPECT_LT(engine.set(block, outside, 0), 0);
        // NaN marks the missing parameter, as any finite number could be taken for a value.
        EXPECT_TRUE(std::isnan(engine.get(block, outside)));
    }
    EXPECT_EQ(engine.save(kVornPropID_BlockBuffer, block), before);
}

// Some tables are longer than the count of parameters in use.
TEST_P(EveryBlock, QuestionsBeyondItsParametersAreHarmless) {
    // The answers are ignored up to 999, since a longer table may still hold rows there; the calls
    // just have to return. From 1000 on an error is required.
    for (int index = paramCount(); index < 1000; ++index) {
        VornParmInfo row;
        VornParmString shown;
        engine.getProp(block, kVornPropID_ParmInfo, index, &row);
        engine.getProp(block, kVornPropID_ParmString, index, &shown);
        engine.getProp(block, kVornPropID_ParmExtra, index);
        engine.text(block, index);
    }
    EXPECT_EQ(engine.getProp(block, kVornPropID_ParmInfo, 1000), KIV_ERR_INVALID_PARAM);
}

TEST_P(EveryBlock, ExtremesLeaveTheOutputFiniteAndTheHeapAlone) {
    std::array<float, 256> left, right, input;
    const KIVAX_AUDIO_BLOCK buffer{256, 2, 2, {input.data(), input.data()}, {left.data(), right.data()}};
    for (int round = 0; round < 8; ++round) {
        // Round 0 puts the rows at their minimum, round 1 at their maximum, and the later six send
        // each row to one end or the other at random.
        setAll([&] { return float(round < 2 ? round : int(random() % 2)); });
        for (int index = 0; index < paramCount(); ++index) engine.text(block, index);
        engine.setProp(block, kVornPropID_Reset, 0);
        // Mixes huge, subnormal, infinite and NaN samples in with ordinary ones.
        for (float& sample : input) sample = std::array{1e9f, -1.0f, 0.0f, 1e-38f, INFINITY, NAN}[random() % 6];
        engine.noteOn(round % 2 ? 127 : 0, 127);
        engine.midi(kMidi_PitchBend, 127, round % 3 ? 127 : 0);
        for (int i = 0; i < 4; ++i) {
            // Calls the engine directly on arrays made beforehand, so that the count doesn't take
            // in buffers allocated by the test.
            ASSERT_EQ(heapCallsIn([&] { VornSyn_Shred(engine.id, buffer); }), 0);
            ASSERT_TRUE(isFinite(left) && isFinite(right));
        }
        engine.noteOff(round % 2 ? 127 : 0);
    }
}

TEST_P(EveryBlock, LoadsToTheSameValuesAndSound) {
    const FourCC property = vornScopeOf(block.slot) == VornScope::Trak ? kVornPropID_TrakBuffer : kVornPropID_KitBuffer;
    if (vornScopeOf(block.slot) == VornScope::System) return;  // no buffer holds it
    // Stays inside each range and off its middle: a row from 0 to 10 lands between 1 and 4.5.
    setAll([&] { return std::uniform_real_distribution(0.1f, 0.45f)(random); });

    EngineRig loaded(48000, kFewVoices);
    ASSERT_EQ(loaded.load(engine.save()), KIV_OK);
    // Loads the narrower buffer, part or kit, over the whole state, so the values compared below
    // have been through both.
    ASSERT_EQ(loaded.load(engine.save(property), property), KIV_OK);
    for (int index = 0; index < paramCount(); ++index) {
        const VornParmInfo row = info(index);
        const float value = engine.get(block, index);
        // The clock folds its fine rows into the coarse ones.
        const bool isDerived =
            GetParam().type == kVornType_Clock && index >= modclock::kFrequency && index <= modclock::kTempoFine;
        if (row.rw & kParmWrite && !isDerived) {
            // The tolerance grows with the value: 1e-4 at 0, about 0.1 at 1000.
            EXPECT_NEAR(loaded.get(block, index), value, 1e-4 * (1 + std::abs(value))) << index << " " << row.name;
        }
    }

    // Edits glide in the copies that take them. A rate change gives both instances new ones.
    for (EngineRig* rig : {&engine, &loaded}) rig->setRate(50000);
    const Signal first = play(engine).left, second = play(loaded).left;
    // Relative to the peak, with a floor for blocks that are silent: a peak of 0.5 allows about
    // 5e-4, silence 1e-6.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(second[i], first[i], 1e-3 * (1e-3 + peak(first))) << i;
}

TEST_P(EveryBlock, DamagedValuesInItsChunkAreHarmless) {
    if (block.slot == kVornSlot_System) return;
    constexpr size_t kHead = 24;
    const auto saved = engine.save(kVornPropID_BlockBuffer, block);
    // 3e38 is still finite but close to the largest float, so merely doubling it overflows.
    for (const float poison : {NAN, -INFINITY, 3e38f, -1e9f}) {
        auto damaged = saved;
        // Leaves the first 32 bytes as saved, then overwrites about one in four of the 4-byte
        // words after them.
        for (size_t at = kHead + 8; at + 4 <= damaged.size(); at += 4)
            if (random() % 4 == 0) std::memcpy(&damaged[at], &poison, 4);
        // The result is not checked, as the load may refuse the chunk or accept it. Either way the
        // texts must return and the sound stay finite.
        engine.load(damaged, kVornPropID_BlockBuffer, block);
        for (int index = 0; index < paramCount(); ++index) engine.text(block, index);
        ASSERT_TRUE(isFinite(play(engine).left));
    }
}

// The code becomes part of the test's name, so each type's text must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Registry, EveryBlock, testing::ValuesIn(VornSyn_BlockTypes()),
                         [](const auto& type) { return fourCCText(type.param.type); });

}  // namespace
