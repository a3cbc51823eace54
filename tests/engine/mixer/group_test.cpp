// The voices of a group render the oscillator mixer and the amp side by side, each in its own lane; each must sound
// as it would alone, whether its gains stand or glide and however many inputs its amp mixes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/support/engine_rig.h"
#include "engine/support/routing.h"
#include "params/mixers.h"
#include "params/modulators.h"
#include "params/oscillators.h"
#include "params/waves.h"

namespace {

constexpr VornBlockAddress kOscMixer{kVornSlot_OscMixer}, kAmp{kVornSlot_Amp};
constexpr int kKeys[]{45, 52, 59, 66}, kVelocities[]{30, 70, 100, 127};
constexpr size_t kApart = 1500, kAfter = 6000;  // frames between the strikes, and after the last

int ampRow(int row, int offset = 0) { return ampblock::groupParam(0, row + offset); }

// Each voice's own gains: its velocity scales its way into filter 1 and its main send, and it sends to an effect too.
void byVelocity(EngineRig& engine) {
    const auto state = engine.add({kVornSlot_VoiceMods}, kVornType_VoiceState);
    ASSERT_GE(engine.set(kOscMixer, oscmixer::level(0, oscmixer::kFilter1), 0.2), 0);
    ASSERT_GE(engine.set(kAmp, ampRow(ampblock::kOutLevel, ampblock::kMain), 0.3), 0);
    ASSERT_TRUE(route(engine, state, vctlstate::kOnVelocity, kOscMixer, oscmixer::level(0, oscmixer::kFilter1)).slot);
    ASSERT_TRUE(route(engine, state, vctlstate::kOnVelocity, kAmp, ampRow(ampblock::kOutLevel, ampblock::kMain)).slot);
    ASSERT_GE(engine.set(kAmp, ampRow(ampblock::kOutLevel, ampblock::kEffect1), 0.7), 0);
}

// A decay to silence on a row: a voice's gain glides while its envelope falls, and stands once it has fallen.
void decaying(EngineRig& engine, VornBlockAddress block, int row) {
    const auto envelope = engine.add({kVornSlot_VoiceMods}, kVornType_EnvAdsr);
    engine.set(envelope, envadsr::kAttackTime, 0);
    engine.set(envelope, envadsr::kDecayTime, 0.02);
    engine.set(envelope, envadsr::kSustainLevel, 0);
    ASSERT_GE(engine.set(block, row, 0), 0);
    ASSERT_TRUE(route(engine, envelope, modcommon::kOutput, block, row).slot);
}

TEST(Group, EachVoiceSoundsAsItWouldAlone) {
    const std::vector<std::pair<const char*, std::function<void(EngineRig&)>>> cases{
        {"gains that stand, each voice's its own", byVelocity},
        {"one voice's gains gliding beside others that stand",
         [](EngineRig& engine) {
             byVelocity(engine);
             decaying(engine, kOscMixer, oscmixer::level(1, oscmixer::kFilter1));
             decaying(engine, kAmp, ampRow(ampblock::kOutLevel, ampblock::kEffect2));
         }},
        {"an amp of two inputs beside amps of one",
         [](EngineRig& engine) {
             byVelocity(engine);
             decaying(engine, kAmp, ampRow(ampblock::kInLevel, ampblock::kOsc2));
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        const auto prepared = [&] {
            auto engine = std::make_unique<EngineRig>(48000.0f);
            for (const FourCC slot : {kVornSlot_Osc1, kVornSlot_Osc2}) {
                EXPECT_GE(engine->setType(slot, kVornType_OscQuorvelin), 0);
                engine->set({slot}, shapetresk::waveParam(1, shapetresk::kWaveShape), shapes::kSawUp);
            }
            build(*engine);
            engine->bufferSize = 333;  // so that the strikes fall within sub-blocks
            return engine;
        };
        // Struck one after another, so that the voices stand in different places when they render together. Each
        // voice alone is struck at its sample, and every render cut as the group's is.
        const auto play = [&](const std::function<bool(size_t)>& strikes) {
            const auto engine = prepared();
            Signal sound;
            for (size_t voice = 0; voice < std::size(kKeys); ++voice) {
                if (strikes(voice)) engine->noteOn(kKeys[voice], kVelocities[voice]);
                const Signal part = engine->render(voice + 1 < std::size(kKeys) ? kApart : kApart + kAfter).left;
                sound.insert(sound.end(), part.begin(), part.end());
            }
            EXPECT_GT(engine->voices(), 0);
            return sound;
        };
        const Signal all = play([](size_t) { return true; });
        Signal sum(all.size());
        for (size_t voice = 0; voice < std::size(kKeys); ++voice) {
            const Signal one = play([&](size_t strike) { return strike == voice; });
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += one[i];
        }

        double worst = 0;
        for (size_t i = 0; i < all.size(); ++i) worst = std::max(worst, double(std::abs(all[i] - sum[i])));
        ASSERT_GT(peak(sum), 0.01);
        EXPECT_LT(worst, 1e-5 * peak(sum));
    }
}

}  // namespace
