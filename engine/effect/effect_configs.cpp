// The effect configurations, and the two types of container that offer them.
#include "filter/config.h"
#include "params/effects.h"

using namespace efxconfig;

namespace {

using Children = VornConfigChildren;

// The factor keeps a knob at 1 from giving a feedback of 1, at which repeats would not die away;
// the default 0.5 gives 0.49. The 0 is the child's place, and each configuration here has at most
// one child.
void delayFeedback(Children c, float v) { c.set({0, fxdelay::kFeedback}, 0.98f * v); }

// Chain A starts half a period late, so the two sides take turns.
void pingPongTime(Children c, float v) {
    // With v at 0.2, A waits 0.1 and both sides repeat every 0.2, so A's repeats fall midway
    // between B's. That holds only while B's own pre-time is 0, as kPingPongPresets sets it.
    c.set({0, fxdual::kAPreTime}, 0.5f * v);
    c.set({0, fxdual::kATime}, v);
    c.set({0, fxdual::kBTime}, v);
}

void pingPongFeedback(Children c, float v) {
    // Both sides take the same feedback, so that neither outlasts the other and breaks the
    // alternation.
    c.set({0, fxdual::kAFeedback}, 0.98f * v);
    c.set({0, fxdual::kBFeedback}, 0.98f * v);
}

void chorusDepth(Children c, float v) {
    c.set({0, fxchorus::kDepth}, v);
    c.set({0, fxchorus::kWidth}, 0.95f * v);
    c.set({0, fxchorus::kFeedback}, 0.89f * v);
}

// Unlike the chorus, the flanger keeps some effect at 0: depth runs from 0.25 to 1 and feedback
// from 0.5 to 0.99, while only width starts from nothing. Its rows are addressed with the chorus's
// indices.
void flangerDepth(Children c, float v) {
    c.set({0, fxchorus::kDepth}, 0.75f * v + 0.25f);
    c.set({0, fxchorus::kWidth}, v);
    c.set({0, fxchorus::kFeedback}, 0.49f * v + 0.5f);
}

// A larger room rings longer and sounds darker: decay runs from 0.09 to 0.58 while tone falls from
// 0.6 to -0.2, passing neutral at v = 0.75. The default 0.3 gives a decay of 0.237 and a tone of
// 0.36.
void reverbSize(Children c, float v) {
    c.set({0, fxreverb::kDecay}, 0.49f * v + 0.09f);
    c.set({0, fxreverb::kTone}, 0.6f - 0.8f * v);
}

// clang-format off
constexpr VornChildPreset kPingPongPresets[]{
    {{0, fxdual::kTimeScale}, 1},  {{0, fxdual::kFeedbackScale}, 0},
    {{0, fxdual::kADryMix}, 0.72}, {{0, fxdual::kBDryMix}, 0.72},
    {{0, fxdual::kBPreTime}, 0},   {{0, fxdual::kBPreFeedback}, 0}, {{0, fxdual::kAPreFeedback}, 0},
};
constexpr VornChildPreset kChorusPresets[]{{{0, fxchorus::kShape}, shapes::kSine}};
constexpr VornChildPreset kFlangerPresets[]{{{0, fxchorus::kShape}, shapes::kTriangle}};
// Selecting a preset makes the reverb rewrite its pre-delay, decay and tone rows among others, so
// this has to be set before the two knobs write theirs, or their values are lost.
constexpr VornChildPreset kReverbPresets[]{{{0, fxreverb::kPreset}, fxreverb::kDefault}};

// A knob leads either straight to one row of a child or to a function that scales its value and
// may write several rows. The last number is the knob's default, in the units of that row or
// function.
constexpr VornConfig kConfigs[kConfigCount]{
    {"None"},
    {"Delay", {{kVornType_Delay}},
     {{"TIME", {0, fxdelay::kTime}, 0.242}, {"FEEDBACK", delayFeedback, 0.5}}},
    {"Ping Pong", {{kVornType_DelayDual}},
     {{"TIME", pingPongTime, 0.2}, {"FEEDBACK", pingPongFeedback, 0.2}}, kPingPongPresets},
    {"Chorus", {{kVornType_Chorus}},
     {{"RATE", {0, fxchorus::kRate}, 2.12}, {"DEPTH", chorusDepth, 0.3}}, kChorusPresets},
    {"Flanger", {{kVornType_Flanger}},
     {{"RATE", {0, fxchorus::kRate}, 0.19}, {"DEPTH", flangerDepth, 0.5}}, kFlangerPresets},
    {"Reverb", {{kVornType_Reverb}},
     {{"PRE-DELAY", {0, fxreverb::kPreDelay}, 40}, {"SIZE", reverbSize, 0.3}}, kReverbPresets},
};
// clang-format on

constexpr VornFigTypeRule kTypes[]{
    {kVornType_Delay}, {kVornType_DelayDual}, {kVornType_Chorus}, {kVornType_Flanger}, {kVornType_Reverb, 1}};

}  // namespace

template <class Block>
struct VornEffectConfig : VornConfigBlock<Block, kParamCount> {
    static constexpr uint32_t kVersion = 0x01000000;
    // These indices have to agree with the order of the rows joined below.
    static constexpr VornConfigKind kKind{
        VornBuses::Effect, {kOutLevel, kConfig, kFirstKnob, kOrder, kEnable, kWetDry}, kTypes, kConfigs};
    // clang-format off
    static constexpr auto kParams = join(
        rows({kIoModeRow,
              {"out level", -1, 1, 1, 0.01, showTenthPercent},
              VornParam("order", 0, 1.9, 0, 0.01).readOnly().noDest(),
              kConfigRow}),
        kKnobRows,
        rows({{"enable",  0,  1, 1, 1, showSwitch<>},
              {"wet-dry", -1, 1, 0, 1}}),
        VornParams<5>{});
    // clang-format on
};

// The two types differ only in code and name; rows, configurations and version are shared, so a
// change to the template reaches both.
struct vornfefx_lumocfg : VornEffectConfig<vornfefx_lumocfg> {
    static constexpr VornBlockType kType = configType(kVornType_EffectLumo, "lumo efx config", kMaskEffect, kVersion);
};

struct vornfefx_efxcfg : VornEffectConfig<vornfefx_efxcfg> {
    static constexpr VornBlockType kType = configType(kVornType_EffectConfig, "efx config", kMaskEffect, kVersion);
};

template struct VornRegistered<vornfefx_lumocfg>;
template struct VornRegistered<vornfefx_efxcfg>;
