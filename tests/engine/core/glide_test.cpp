// Modulation is continuous: a target that the ear follows glides across each sub-block. A staircase, one step a
// sub-block, leaves lines beside every partial, a sub-block's rate away from it.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>

#include "dsp/rails.h"
#include "engine/support/engine_rig.h"
#include "engine/support/routing.h"
#include "params/audio_block.h"
#include "params/containers.h"
#include "params/effects.h"
#include "params/filters.h"
#include "params/mixers.h"
#include "params/modulators.h"
#include "params/oscillators.h"
#include "params/routes.h"
#include "params/system.h"
#include "params/waves.h"

namespace {

constexpr double kRate = 48000;
constexpr VornBlockAddress kSystem{kVornSlot_System};

// The staircase's lines against the fundamental, up to `reach` hertz from each partial (see ::staircaseDb).
double staircaseDb(const Signal& signal, double fundamental, double modulation, int subBlock, double reach = 0) {
    const double reference = spreadAmplitudeAt(signal, fundamental, modulation, kRate);
    return ::staircaseDb(signal, fundamental, modulation, subBlock, kRate, reference, reach);
}

constexpr double kLfoSpeed = 5;  // hertz

// A sine LFO in the scope of the block (the voice's, the patch's or the kit's), routed to a row.
VornBlockAddress lfoOn(EngineRig& engine, VornBlockAddress block, int row, double level,
                       std::optional<std::pair<float, float>> range = {}, double speed = kLfoSpeed) {
    const VornScope scope = vornScopeOf(block.slot);
    const FourCC mods = scope == VornScope::Voice   ? kVornSlot_VoiceMods
                        : scope == VornScope::Patch ? kVornSlot_PatchMods
                                                    : kVornSlot_KitMods;
    const auto lfo = engine.add({mods}, kVornType_Lfo);
    engine.set(lfo, modlfo::kSpeedF, speed);
    engine.set(lfo, modlfo::kShape, shapes::kSine);
    const auto dest = route(engine, lfo, modcommon::kOutput, block, row, level);
    if (range) {
        engine.set(dest, moddest::kSetMin, range->first);
        engine.set(dest, moddest::kSetMax, range->second);
    }
    return dest;
}

// A route sums below its value within the room below it and above within the room above, so that a value off the
// middle of its range bends where the LFO crosses zero, at a moment between two sub-blocks that no glide can know.
// These rows sit in the middle of the range that their route is given.
constexpr std::pair<float, float> kAroundHalf{0, 1};
// A level of 0.8, where its law bends well across a tremolo, with as much room above as below and the tremolo clear of
// both ends: within the row's own range, -1..1 or 0..1, a tremolo at 0.8 swings nine or four times as far down as up,
// and at the row's top only down.
constexpr float kTremoloLevel = 0.8;
constexpr std::pair<float, float> kAroundTremoloLevel{0.6, 1};
// Through the route's knob law, 0.0146 of the row either way.
constexpr double kTremoloDepth = 0.45;

constexpr VornBlockAddress kAmp{kVornSlot_Amp}, kKitEffect{kVornSlot_KitEffect1};

// The voice reaches the kit only through its first effect, a delay that gives back what it delays and, at first,
// nothing else. Its time follows quickly where a route moves it.
// The first kit effect, of this type, with the voices heard through it alone.
void onlyThroughEffect1(EngineRig& engine, FourCC type) {
    ASSERT_GE(engine.setType(kKitEffect.slot, type), 0);
    engine.sendVoicesToEffect1();
    engine.set(kAmp, ampblock::kMasterLevel, 0);
}

void delayOnTheVoice(EngineRig& engine, double seconds) {
    onlyThroughEffect1(engine, kVornType_Delay);
    engine.set(kKitEffect, fxdelay::kTimeFast, seconds);
    engine.set(kKitEffect, fxdelay::kTime, seconds);
    engine.set(kKitEffect, fxdelay::kTimeSmooth, -1);
}

// A vibrato of 40 cents each way on a row of cents, through the route's knob law.
VornBlockAddress vibratoOn(EngineRig& engine, VornBlockAddress block, int row) {
    constexpr double kFortyCents = 0.785;  // ((0.785 + 1)^8 - 1) / 255 is 0.4 of the row's 100 cents
    return lfoOn(engine, block, row, kFortyCents);
}

constexpr VornBlockAddress kOsc1{kVornSlot_Osc1};

// Osc 1 as a type with a saw in its shape row.
void sawOf(EngineRig& engine, FourCC type, int shapeRow) {
    ASSERT_GE(engine.setType(kVornSlot_Osc1, type), 0);
    engine.set(kOsc1, shapeRow, shapes::kSawUp);
}

struct Case {
    const char* name;
    std::function<void(EngineRig&)> build;
    int note = 84;
    int step = 0;  // of a kernel that glides in steps of this many samples, whose lines lie that much further out
};

// A filter in the first slot, with `settings` and the LFO on `row`, within `range` where given.
Case filterCase(const char* name, FourCC type, std::vector<std::pair<int, double>> settings, int row, double depth,
                int step = 0, std::optional<std::pair<float, float>> range = {}) {
    return {name,
            [=](EngineRig& engine) {
                ASSERT_GE(engine.setType(kVornSlot_Filter1, type), 0);
                for (const auto& [index, value] : settings) ASSERT_GE(engine.set({kVornSlot_Filter1}, index, value), 0);
                ASSERT_TRUE(lfoOn(engine, {kVornSlot_Filter1}, row, depth, range).slot);
            },
            84, step};
}

// The same for a tremolo on a level row at kTremoloLevel.
Case tremoloCase(const char* name, FourCC type, std::vector<std::pair<int, double>> settings, int row) {
    settings.emplace_back(row, kTremoloLevel);
    return filterCase(name, type, std::move(settings), row, kTremoloDepth, 0, kAroundTremoloLevel);
}

// A tremolo on `row` of `block`, at kTremoloLevel.
void tremoloOn(EngineRig& engine, VornBlockAddress block, int row) {
    ASSERT_GE(engine.set(block, row, kTremoloLevel), 0);
    ASSERT_TRUE(lfoOn(engine, block, row, kTremoloDepth, kAroundTremoloLevel).slot);
}

const std::vector<std::pair<int, double>> kLadder{{xladder::kCutoffS, 0.5}, {xladder::kResonance, 0.5}};
const std::vector<std::pair<int, double>> kSvf{{svf2pole::kCutoffS, 0.5}, {svf2pole::kResonance, 0.5}};
const std::vector<std::pair<int, double>> kBiquad{{biquadblock::kCutoffS, 0.5}, {biquadblock::kQ, 0.3}};

// One row for each kind of target. The sound is the default voice's, with the block and its modulation added.
const Case kCases[] = {
    filterCase("LFO on a ladder's cutoff", kVornType_Ladder, kLadder, xladder::kCutoffS, 0.05, 8),
    filterCase("LFO on a ladder's resonance", kVornType_Ladder, kLadder, xladder::kResonance, 0.4, 8),
    tremoloCase("tremolo on a ladder's out level", kVornType_Ladder, kLadder, audioblock::kOutLevel),
    filterCase("LFO on a state-variable filter's cutoff", kVornType_Svf, kSvf, svf2pole::kCutoffS, 0.05),
    filterCase("LFO on a state-variable filter's resonance", kVornType_Svf, kSvf, svf2pole::kResonance, 0.4),
    filterCase("LFO on a bi-quad's cutoff", kVornType_Biquad, kBiquad, biquadblock::kCutoffS, 0.05),
    filterCase("LFO on a bi-quad's q", kVornType_Biquad, kBiquad, biquadblock::kQ, 0.15),
    tremoloCase("tremolo on a bi-quad's in level", kVornType_Biquad, kBiquad, audioblock::kInLevel),
    filterCase("LFO on a one-pole's cutoff", kVornType_OnePole, {{onepole::kCutoffS, 0.5}}, onepole::kCutoffS, 0.2),
    // Its peak lies far below the partials, and its gain towards it is high: at its full out level the sound met the
    // output's ceiling, whose clipping folded a partial above half the rate back between the others.
    filterCase("LFO on a resonator's cutoff", kVornType_Resonator,
               {{resonator::kCutoffS, 0.6}, {audioblock::kOutLevel, 0.15}}, resonator::kCutoffS, 0.1),
    // At its default of 0.3, with as much room either way.
    filterCase("LFO on a comb's feedback", kVornType_Comb, {}, combblock::kFeedback, 0.4, 0, {{-0.4, 1}}),
    filterCase("LFO on a diode ladder's cutoff", kVornType_DiodeLadder, {{diodeladder::kCutoffS, 0.5}},
               diodeladder::kCutoffS, 0.05, 64),
    filterCase("LFO on a resonant diode ladder's cutoff", kVornType_DiodeLadder,
               {{diodeladder::kCutoffS, 0.5}, {diodeladder::kResonance, 0.8}}, diodeladder::kCutoffS, 0.05, 64),
    filterCase("LFO on a resonant sk35 low pass's cutoff", kVornType_Sk35,
               {{sk35::kCutoffS, 0.5}, {sk35::kResonance, 1.6}}, sk35::kCutoffS, 0.05, 64),
    filterCase("LFO on a resonant sk35 high pass's cutoff", kVornType_Sk35,
               {{sk35::kCutoffS, 0.4}, {sk35::kMode, sk35::kHighPass}, {sk35::kResonance, 1.6}}, sk35::kCutoffS, 0.05,
               64),
    filterCase("tremolo on a tap line's tap level", kVornType_TapLine8,
               {{tapline::kDryLevel, 1}, {tapline8::tapParam(0, tapline8::kLevel), 0}},
               tapline8::tapParam(0, tapline8::kLevel), 0.45),
    {"an LFO on a short tap line's tap time, on a sine",
     [](EngineRig& engine) {
         using namespace tapline5;
         // About 1.6 samples each way around 5 ms, a vibrato of 2 cents: its first sidebands stand 13 dB below
         // the sine. The time sits in the middle of its row, where the route bends nowhere.
         ASSERT_GE(engine.setType(kVornSlot_Osc1, kVornType_OscShape), 0);
         engine.set(kOsc1, shapewaves::kShape, shapes::kSine);
         ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_TapLine5), 0);
         const VornBlockAddress taps{kVornSlot_Filter1};
         engine.set(taps, tapline::kDryLevel, 0);
         engine.set(taps, tapParam(0, kLevel), 1);
         engine.set(taps, tapParam(0, kTime), 0.00517);
         ASSERT_TRUE(lfoOn(engine, taps, tapParam(0, kTime), 0.2).slot);
     }},
    {"tremolo on a gain's level",
     [](EngineRig& engine) {
         ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_Gain), 0);
         tremoloOn(engine, {kVornSlot_Filter1}, audioblock::kOutLevel);
     }},
    {"tremolo on the amp's level",
     [](EngineRig& engine) { tremoloOn(engine, kAmp, ampblock::groupParam(0, ampblock::kOutLevel)); }},
    {"tremolo on an amp input's level",
     [](EngineRig& engine) { tremoloOn(engine, kAmp, ampblock::groupParam(0, ampblock::kInLevel + 3)); }},
    {"an LFO on an amp input's pan",
     [](EngineRig& engine) {
         const int pan = ampblock::groupParam(0, ampblock::kPanFilter1);
         engine.set(kAmp, pan, 0.5);
         ASSERT_TRUE(lfoOn(engine, kAmp, pan, 0.25, kAroundHalf).slot);
     }},
    {"tremolo on the oscillator mixer's level",
     [](EngineRig& engine) {
         const VornBlockAddress mixer{kVornSlot_OscMixer};
         const int level = oscmixer::level(oscmixer::kOsc1, oscmixer::kFilter1);
         engine.set(mixer, level, 0.5);
         ASSERT_TRUE(lfoOn(engine, mixer, level, 0.25, kAroundHalf).slot);
     }},
    {"tremolo on the kit mixer's bus level",
     [](EngineRig& engine) {
         const VornBlockAddress mixer{kVornSlot_KitMixer};
         engine.set(mixer, kitmixer::kBusLevel, 0.5);
         ASSERT_TRUE(lfoOn(engine, mixer, kitmixer::kBusLevel, 0.25, kAroundHalf).slot);
     }},
    {"tremolo on a delay's wet level",
     [](EngineRig& engine) {
         delayOnTheVoice(engine, 0.01);
         // At the middle of its row the LFO swings as far either way, with no bend where it crosses.
         engine.set(kKitEffect, fxdelay::kDryLevel, 1);
         engine.set(kKitEffect, fxdelay::kWetLevel, 0);
         ASSERT_TRUE(lfoOn(engine, kKitEffect, fxdelay::kWetLevel, 0.45).slot);
     }},
    {"tremolo on a delay's in level",
     [](EngineRig& engine) {
         delayOnTheVoice(engine, 0.01);
         // Only the dry path is heard, so that the input gain alone shapes it.
         engine.set(kKitEffect, fxdelay::kDryLevel, 1);
         engine.set(kKitEffect, fxdelay::kWetLevel, 0);
         tremoloOn(engine, kKitEffect, audioblock::kInLevel);
     }},
    {"tremolo on a chorus's in level",
     [](EngineRig& engine) {
         onlyThroughEffect1(engine, kVornType_Chorus);
         engine.set(kKitEffect, fxchorus::kDryLevel, 1);
         engine.set(kKitEffect, fxchorus::kWetLevel, 0);
         tremoloOn(engine, kKitEffect, audioblock::kInLevel);
     }},
    {"tremolo on a dual delay's in level",
     [](EngineRig& engine) {
         onlyThroughEffect1(engine, kVornType_DelayDual);
         // Each stage passes its input straight on, so that only the input gain shapes what is heard.
         for (const int dryMix : {fxdual::kAPreDryMix, fxdual::kADryMix, fxdual::kBPreDryMix, fxdual::kBDryMix})
             engine.set(kKitEffect, dryMix, 1);
         tremoloOn(engine, kKitEffect, audioblock::kInLevel);
     }},
    {"tremolo on a reverb's wet level",
     [](EngineRig& engine) {
         onlyThroughEffect1(engine, kVornType_Reverb);
         engine.set(kKitEffect, fxreverb::kDryLevel, 1);
         engine.set(kKitEffect, fxreverb::kWetLevel, 0);
         ASSERT_TRUE(lfoOn(engine, kKitEffect, fxreverb::kWetLevel, 0.45).slot);
     }},
    {"tremolo on an effect bank's out level",
     [](EngineRig& engine) {
         ASSERT_GE(engine.setType(kKitEffect.slot, kVornType_EffectBank), 0);
         const auto gain = engine.add(kKitEffect, kVornType_Gain);
         ASSERT_GE(engine.set(kKitEffect, efxbank::kFirstPosition + vornLastChild(gain.path) - 1, 1), 0);
         engine.sendVoicesToEffect1();
         engine.set(kAmp, ampblock::kMasterLevel, 0);
         engine.set(kKitEffect, bank::kOutLevel, 0.5);
         ASSERT_TRUE(lfoOn(engine, kKitEffect, bank::kOutLevel, 0.2, kAroundHalf).slot);
     }},
    {"an LFO on a delay's time, on a sine",
     [](EngineRig& engine) {
         // A saw's upper partials would swing too far for a line at a sub-block's rate to stand out.
         ASSERT_GE(engine.setType(kVornSlot_Osc1, kVornType_OscShape), 0);
         engine.set({kVornSlot_Osc1}, shapewaves::kShape, shapes::kSine);
         // The adjustment's row is centred, so the LFO swings as far either way: about 190 us, a vibrato of 10 cents.
         delayOnTheVoice(engine, 0.01);
         ASSERT_TRUE(lfoOn(engine, kKitEffect, fxdelay::kTimeAdjust, 0.05).slot);
     }},
    {"a chorus's own sweep, on a sine",
     [](EngineRig& engine) {
         ASSERT_GE(engine.setType(kVornSlot_Osc1, kVornType_OscShape), 0);
         engine.set({kVornSlot_Osc1}, shapewaves::kShape, shapes::kSine);
         onlyThroughEffect1(engine, kVornType_Chorus);
         engine.set(kKitEffect, fxchorus::kShape, shapes::kSine);
         engine.set(kKitEffect, fxchorus::kRate, kLfoSpeed);
     }},
    {"vibrato on the wave-set oscillator",
     [](EngineRig& engine) { ASSERT_TRUE(vibratoOn(engine, kOsc1, shapetresk::kTuneCents).slot); }},
    {"vibrato on the shape oscillator",
     [](EngineRig& engine) {
         sawOf(engine, kVornType_OscShape, shapewaves::kShape);
         ASSERT_TRUE(vibratoOn(engine, kOsc1, shapewaves::kTuneCents).slot);
     }},
    {"vibrato on the oversampled shape oscillator",
     [](EngineRig& engine) {
         sawOf(engine, kVornType_OscShape2, shapewaves::kShape);
         engine.set(kOsc1, shapewaves2::kOversample, 4);
         ASSERT_TRUE(vibratoOn(engine, kOsc1, shapewaves::kTuneCents).slot);
     }},
    {"vibrato on a phase-modulated amoeba operator",
     [](EngineRig& engine) {
         using namespace amoeba;
         ASSERT_GE(engine.setType(kVornSlot_Osc1, kVornType_OscAmoeba), 0);
         engine.set(kOsc1, operatorParam(0, kOutEnable), 0);
         engine.set(kOsc1, operatorParam(1, kEnable), 1);
         engine.set(kOsc1, operatorParam(1, kPrevMode), kPrevPhase);
         engine.set(kOsc1, operatorParam(1, kModDepth), 0.2);
         for (const int op : {0, 1}) ASSERT_TRUE(vibratoOn(engine, kOsc1, operatorParam(op, kTuneCents)).slot);
     }},
    {"vibrato on an amoeba operator that only joins the output",
     [](EngineRig& engine) {
         using namespace amoeba;
         ASSERT_GE(engine.setType(kVornSlot_Osc1, kVornType_OscAmoeba), 0);
         engine.set(kOsc1, operatorParam(0, kShape), shapes::kSawUp);
         ASSERT_TRUE(vibratoOn(engine, kOsc1, operatorParam(0, kTuneCents)).slot);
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
    // Clipped at the output's ceiling, a row would fold lines of its own between the partials.
    ASSERT_LT(peak(sound), kVornOutputCeiling);
    const double db = staircaseDb(sound, fundamental, kLfoSpeed, 256);
    RecordProperty("lines_dB", std::to_string(db));
    EXPECT_LT(db, -90);
    if (const int step = GetParam().step) {
        // A kernel's steps lie further out than half the fundamental, among the higher partials.
        const double steps = staircaseDb(sound, fundamental, kLfoSpeed, step, 8 * fundamental);
        RecordProperty("step_lines_dB", std::to_string(steps));
        EXPECT_LT(steps, -90);
    }
}

// How a host may cut the render: buffers of these lengths by turns, each with a controller that drives nothing at
// this sample of it.
struct Cut {
    std::vector<size_t> buffers;
    int controllerAt;

    int period() const { return int(std::accumulate(buffers.begin(), buffers.end(), size_t(0))); }
};

// The sound from half a second to a second and a half, cut so.
StereoSignal renderCut(EngineRig& engine, const Cut& cut) {
    constexpr size_t kStart = 24000, kEnd = 72000;
    StereoSignal sound;
    for (size_t turn = 0, done = 0; done < kEnd; ++turn) {
        const size_t frames = std::min(cut.buffers[turn % cut.buffers.size()], kEnd - done);
        std::vector<kivMediaEvent> events;
        if (size_t(cut.controllerAt) < frames) {
            kivMediaEvent inert = kivMakeMidiEvent(kMidi_Controller, 3, int(turn % 128));
            kivMediaEventConvert(inert);
            inert.sampleOffset = cut.controllerAt;
            events.push_back(inert);
        }
        const StereoSignal part = engine.render(frames, std::move(events));
        if (done >= kStart) {
            sound.left.insert(sound.left.end(), part.left.begin(), part.left.end());
            sound.right.insert(sound.right.end(), part.right.begin(), part.right.end());
        }
        done += frames;
    }
    return sound;
}

// Modulation keeps its own time: however the host's buffers and their events cut the render, no glide steps. A line
// that the sound has of its own, rendered in whole sub-blocks, may stand where a cut's lines would.
TEST_P(Glide, LeavesNoLineHoweverTheRenderIsCut) {
    const double fundamental = 440 * std::exp2((GetParam().note - 69) / 12.0);
    const auto rendered = [&](const Cut& cut) {
        EngineRig engine{float(kRate)};
        GetParam().build(engine);
        engine.noteOn(GetParam().note);
        return renderCut(engine, cut).left;
    };
    const Signal whole = rendered({{256}, 256});
    double worst = -600;
    for (const int at : {1, 8, 64}) {
        for (const Cut& cut : {Cut{{333}, at}, Cut{{441}, at}, Cut{{1, 255}, at}}) {
            const double own = staircaseDb(whole, fundamental, kLfoSpeed, cut.period());
            const double db = staircaseDb(rendered(cut), fundamental, kLfoSpeed, cut.period());
            EXPECT_LT(db, std::max(-90.0, own + 2))
                << "buffers of " << cut.buffers.back() << ", a controller at " << at;
            worst = std::max(worst, db);
        }
    }
    RecordProperty("worst_cut_lines_dB", std::to_string(worst));
}

// Fast modulation: a route that a fast source sweeps reckons often enough that the straight lines between its
// reckonings leave no line within 80 dB of the fundamental, however the render is cut. A resonant cutoff is swept over
// a few cents of its range, so that a straight line's stray is small against the range and large against the sweep.
TEST(FastModulation, AResonantCutoffLeavesNoLineHoweverTheRenderIsCut) {
    constexpr double kRate12 = 12;  // hertz
    const double fundamental = 440 * std::exp2((84 - 69) / 12.0);
    for (const Cut& cut : {Cut{{256}, 256}, Cut{{333}, 8}, Cut{{441}, 8}, Cut{{1, 255}, 8}}) {
        EngineRig engine{float(kRate)};
        ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_Ladder), 0);
        engine.set({kVornSlot_Filter1}, xladder::kCutoffS, 0.5);
        engine.set({kVornSlot_Filter1}, xladder::kResonance, 0.8);
        ASSERT_TRUE(lfoOn(engine, {kVornSlot_Filter1}, xladder::kCutoffS, 0.05, {}, kRate12).slot);
        engine.noteOn(84);
        const Signal sound = renderCut(engine, cut).left;
        const double reference = spreadAmplitudeAt(sound, fundamental, kRate12, kRate);
        const double db = ::staircaseDb(sound, fundamental, kRate12, cut.period(), kRate, reference);
        RecordProperty("lines_dB_" + std::to_string(cut.buffers.back()), std::to_string(db));
        EXPECT_LT(db, -80) << "buffers of " << cut.buffers.back();
    }
}

// A pan that a 6 Hz LFO sweeps through the centre at full depth. The balance law turns the far side down and leaves the
// near side as it is, with a corner at the centre, so that a staircase measure reads the law's own lines; what the
// glides add shows against the same pan worked out at every sample. For a pan that follows the law at every sample,
// the left times the right's gain less the right times the left's gain is silence; the LFO's lag, constant and
// unheard, is fitted first.
TEST(FastModulation, APanThroughTheCentreFollowsTheLawAtEverySample) {
    constexpr double kPanRate = 6;          // hertz
    constexpr size_t kFirstSample = 24000;  // of the cut's render
    const double fundamental = 440 * std::exp2((84 - 69) / 12.0);
    // The far side's gain, at a balance of -1..1.
    const auto farGain = [](double balance) { return (std::pow(2 - std::abs(balance), 8) - 1) / 255; };
    for (const Cut& cut : {Cut{{256}, 256}, Cut{{333}, 8}, Cut{{441}, 8}, Cut{{1, 255}, 8}}) {
        EngineRig engine{float(kRate)};
        const int pan = ampblock::groupParam(0, ampblock::kPanFilter1);
        engine.set(kAmp, pan, 0);
        ASSERT_TRUE(lfoOn(engine, kAmp, pan, 1, {}, kPanRate).slot);
        engine.noteOn(84);
        const StereoSignal sound = renderCut(engine, cut);

        const auto residual = [&](double lag) {
            Signal left(sound.left.size());
            for (size_t i = 0; i < left.size(); ++i) {
                const double time = double(kFirstSample + i) - lag;
                const double balance = std::sin(2 * std::numbers::pi * kPanRate * time / kRate);
                const double gainLeft = balance > 0 ? farGain(balance) : 1,
                             gainRight = balance < 0 ? farGain(balance) : 1;
                left[i] = float(sound.left[i] * gainRight - sound.right[i] * gainLeft);
            }
            return left;
        };
        double lag = 0, least = rms(residual(0));
        for (double step = 256; step > 1e-4; step /= 2)
            for (const double tried : {lag - step, lag + step})
                if (const double left = rms(residual(tried)); left < least) least = left, lag = tried;
        const std::vector<double> lines = lineAmplitudes(residual(lag));
        const double db =
            decibels(*std::ranges::max_element(lines) / spreadAmplitudeAt(sound.left, fundamental, kPanRate, kRate));
        RecordProperty("lines_dB_" + std::to_string(cut.buffers.back()), std::to_string(db));
        EXPECT_LT(db, -80) << "buffers of " << cut.buffers.back() << ", the LFO " << lag << " samples late";
    }
}

// Each voice keeps its own clock: a fast route of its own (a resonant cutoff's sweep) renders it in pieces of a step,
// and in each piece its routes read the patch's or the kit's modulators where that piece ends. A vibrato that such an
// LFO drives glides as in a voice that renders whole steps; read at the step's end in every piece, it would leave a
// staircase a step's rate from every partial, some 50 dB up.
TEST(Scopes, AVoiceInPiecesOfItsOwnReadsTheSharedModulatorsAtEachPiecesEnd) {
    const double fundamental = 440 * std::exp2((84 - 69) / 12.0);
    for (const FourCC mods : {kVornSlot_PatchMods, kVornSlot_KitMods}) {
        EngineRig engine{float(kRate)};
        ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_Ladder), 0);
        engine.set({kVornSlot_Filter1}, xladder::kCutoffS, 0.5);
        engine.set({kVornSlot_Filter1}, xladder::kResonance, 0.8);
        ASSERT_TRUE(lfoOn(engine, {kVornSlot_Filter1}, xladder::kCutoffS, 0.05, {}, 12).slot);
        const auto lfo = engine.add({mods}, kVornType_Lfo);
        engine.set(lfo, modlfo::kSpeedF, kLfoSpeed);
        engine.set(lfo, modlfo::kShape, shapes::kSine);
        ASSERT_TRUE(route(engine, lfo, modcommon::kOutput, kOsc1, shapetresk::kTuneCents, 0.785).slot);
        engine.noteOn(84);
        engine.render(24000);
        const Signal sound = engine.render(48000).left;
        const double db = staircaseDb(sound, fundamental, kLfoSpeed, 256);
        RecordProperty(mods == kVornSlot_PatchMods ? "patch_lines_dB" : "kit_lines_dB", std::to_string(db));
        EXPECT_LT(db, -90) << (mods == kVornSlot_PatchMods ? "the patch's LFO" : "the kit's LFO");
    }
}

// A note's first sub-block follows its modulation as renders of one sample do, however fast that moves: an envelope
// that falls within milliseconds onto a resonant cutoff (as a pluck's does) asks for short renders where it curves, one
// that falls slowly for few. A render of one sample and then one straight line to the sub-block's end, or one from the
// note's 8th sample, strays from the fine render by some 20 to 50 dB more in one case or another; the bounds stand a
// few dB clear of what the renders that the routes ask for reach.
TEST(LeadIn, ANotesFirstSubBlockFollowsItsEnvelopeAsRendersOfOneSampleDo) {
    constexpr size_t kLength = 256;
    struct Case {
        double decay;  // seconds
        double mostDb;
    };
    for (const auto [decay, mostDb] : {Case{0.003, -30}, Case{0.02, -9}, Case{0.5, -45}}) {
        const auto firstSubBlock = [&](size_t frames) {
            EngineRig engine{float(kRate)};
            EXPECT_GE(engine.setType(kVornSlot_Filter1, kVornType_Ladder), 0);
            engine.set({kVornSlot_Filter1}, xladder::kCutoffS, 0.2);
            engine.set({kVornSlot_Filter1}, xladder::kResonance, 0.6);
            const auto envelope = engine.add({kVornSlot_VoiceMods}, kVornType_EnvAdsr);
            engine.set(envelope, envadsr::kAttackTime, 0);
            engine.set(envelope, envadsr::kDecayTime, decay);
            engine.set(envelope, envadsr::kSustainLevel, 0);
            EXPECT_TRUE(route(engine, envelope, modcommon::kOutput, {kVornSlot_Filter1}, xladder::kCutoffS, 1).slot);
            engine.noteOn(60);
            Signal sound;
            while (sound.size() < kLength) {
                const Signal part = engine.render(frames).left;
                sound.insert(sound.end(), part.begin(), part.end());
            }
            return sound;
        };
        const Signal whole = firstSubBlock(kLength), fine = firstSubBlock(1);
        Signal difference(kLength);
        for (size_t i = 0; i < kLength; ++i) difference[i] = whole[i] - fine[i];
        const double db = decibels(rms(difference) / rms(fine));
        RecordProperty("difference_dB_" + std::to_string(int(decay * 1000)), std::to_string(db));
        EXPECT_LT(db, mostDb) << "a decay of " << decay << " s";
    }
}

// Four voices' ladders render side by side as one; while their out level glides along its law they part and render
// one at a time. Either way each voice sounds as it would alone.
TEST(Glide, FourLaddersSoundAsEachAloneWhileTheirLevelMoves) {
    // A deep tremolo, whose law bends well away from one line across a render.
    const auto build = [](EngineRig& engine) {
        ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_Ladder), 0);
        for (const auto& [index, value] : kLadder) ASSERT_GE(engine.set({kVornSlot_Filter1}, index, value), 0);
        ASSERT_GE(engine.set({kVornSlot_Filter1}, audioblock::kOutLevel, 0.5), 0);
        ASSERT_TRUE(lfoOn(engine, {kVornSlot_Filter1}, audioblock::kOutLevel, 0.45, kAroundHalf).slot);
    };
    constexpr int kKeys[]{48, 55, 62, 69};
    constexpr size_t kFrames = 9600;
    EngineRig together{float(kRate)};
    build(together);
    for (const int key : kKeys) together.noteOn(key);
    const Signal all = together.render(kFrames).left;
    Signal sum(kFrames);
    for (const int key : kKeys) {
        EngineRig alone{float(kRate)};
        build(alone);
        alone.noteOn(key);
        const Signal one = alone.render(kFrames).left;
        for (size_t i = 0; i < kFrames; ++i) sum[i] += one[i];
    }
    double worst = 0;
    for (size_t i = 0; i < kFrames; ++i) worst = std::max(worst, double(std::abs(all[i] - sum[i])));
    ASSERT_GT(peak(sum), 0.01);
    EXPECT_LT(worst, 1e-5 * peak(sum));
}

// A smoother counts samples, not renders: an LFO on a shift, rendered in whole sub-blocks and in buffers of 1 and 255
// by turns, sounds the same within what the ear cannot tell. (Stepped once a render, the cut one moved twice as fast:
// 15 to 21 dB below.)
TEST(Smoother, KeepsItsSpeedHoweverTheRenderIsCut) {
    const std::vector<std::pair<const char*, std::function<void(EngineRig&)>>> shifts{
        {"an all-pass's shift",
         [](EngineRig& engine) {
             ASSERT_GE(engine.setType(kVornSlot_Filter1, kVornType_AllPass), 0);
             ASSERT_GE(engine.set({kVornSlot_Filter1}, allpass::kOrder, 4), 0);
             ASSERT_TRUE(lfoOn(engine, {kVornSlot_Filter1}, allpass::kShift, 0.5).slot);
         }},
        {"a reverb's shifts",
         [](EngineRig& engine) {
             onlyThroughEffect1(engine, kVornType_Reverb);
             engine.set(kKitEffect, fxreverb::kDryLevel, 0);
             for (const int row : {fxreverb::kApf1Shift, fxreverb::kApf2Shift, fxreverb::kApf3Shift})
                 ASSERT_TRUE(lfoOn(engine, kKitEffect, row, 0.8).slot);
         }},
    };
    for (const auto& [name, build] : shifts) {
        const auto rendered = [&](const Cut& cut) {
            EngineRig engine{float(kRate)};
            build(engine);
            engine.noteOn(60);
            return renderCut(engine, cut).left;
        };
        const Signal whole = rendered({{256}, 256}), cut = rendered({{1, 255}, 256});
        ASSERT_EQ(whole.size(), cut.size());
        double difference = 0, level = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            difference += (whole[i] - cut[i]) * (whole[i] - cut[i]);
            level += whole[i] * whole[i];
        }
        ASSERT_GT(level, 0) << name;
        EXPECT_LT(10 * std::log10(difference / level), -55) << name;
    }
}

}  // namespace
