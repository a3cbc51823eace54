// The filter configurations, and the two types of container that offer them.
#include "filter/config.h"
#include "params/effects.h"
#include "params/filters.h"
#include "params/shapers.h"

using namespace filtconfig;

namespace {

using Children = VornConfigChildren;
using audioblock::kInBoost, audioblock::kOutBoost;

// ---- Macros. Those that add drive or take away lows make up for it in level.

void highPass(Children c, float cutoff, float v) {
    // An address is {child, row}, where the child is a place in the configuration's own child
    // list. Here 1 is the one-pole that stands second in both "Diode LPF + HPF" and "Bi-Quad LPF +
    // HPF"; in another child order this macro would turn the wrong block.
    c.set({1, onepole::kCutoffS}, cutoff);
    // The make-up runs from 1 at v = 0 to 1.4 at v = 1, and sits on the same child whose rising
    // cutoff removes the lows.
    c.set({1, kOutBoost}, 0.4f * v + 1);
}

// The share of v that reaches the slider sets how far up the high pass can go: 0.8 at v = 1 here,
// 0.7 for the bi-quad. The make-up follows the whole v in both.
void diodeHighPass(Children c, float v) { highPass(c, 0.8f * v, v); }
void biquadHighPass(Children c, float v) { highPass(c, 0.7f * v, v); }

// Child 0 must be the saturator. Its drive runs from 1 at v = 0 to 3 at v = 1, and the caller
// passes the output boost that offsets it.
void drive(Children c, float v, float boost) {
    c.set({0, saturator::kDrive}, 2 * v + 1);
    c.set({0, kOutBoost}, boost);
}

// The boost falls with v until it meets its floor: with 1 - 0.7 v and a floor of 0.8, that is at
// about v = 0.29. Above that only the drive still moves.
void ladderDrive(Children c, float v) { drive(c, v, std::max(0.8f, 1 - 0.7f * v)); }
// A gentler slope than the ladder's: the floor of 0.83 is met at about v = 0.57.
void destroyerDrive(Children c, float v) { drive(c, v, std::max(0.83f, 1 - 0.3f * v)); }

// The steepest of the three, at its floor of 0.8 from about v = 0.22, because this macro also
// moves the rail.
void sk35Drive(Children c, float v) {
    drive(c, v, std::max(0.8f, 1 - 0.9f * v));
    // From -0.01 at v = 0 to -8.01 at v = 1, so the rail row stays below zero over the whole turn.
    c.set({0, saturator::kRail}, -0.01f - 8 * v);
}

// All four lines give a gain of 1 at v = 0.5, which is the knob's preset, so the wavefolder starts
// with even stages. Towards 0 they fall to 0.75, 0.5, 0.75 and 0, and towards 1 they rise to 1.25,
// 1.5, 1.25 and 2. A change to one line should keep the crossing at 0.5.
void stager(Children c, float v) {
    c.set({0, wavefolder::kStageGain1}, 0.5f * v + 0.75f);
    c.set({0, wavefolder::kStageGain2}, v + 0.5f);
    c.set({0, wavefolder::kStageGain3}, 0.5f * v + 0.75f);
    c.set({0, wavefolder::kStageGain4}, 2 * v);
}

// Maps the knob to 0.3 to 1. The top end is full damping, where the resonator's poles reach the
// unit circle and its rails hold the level.
void damping(Children c, float v) { c.set({0, resonator::kDamping}, 0.7f * v + 0.3f); }
// Child 1 is the wavefolder behind the resonator in "Refold"; it gets half the knob's travel, so
// 0.5 at most.
void refoldDrive(Children c, float v) { c.set({1, wavefolder::kDrive}, 0.5f * v); }
// The line ends at 1.01, so the clamp makes the row reach exactly 1 a little before the end of the
// knob, at about v = 0.99. At v = 0 it is 0.18.
void sampleRate(Children c, float v) { c.set({1, decimator::kSampleRate}, std::min(1.f, 0.83f * v + 0.18f)); }
// Runs backwards: v = 1, the preset, gives 12, and v = 0 gives 24.7.
void bitDepth(Children c, float v) { c.set({1, decimator::kHighPassBits}, 12.7 * (1.0 - v) + 12); }

void shaper(Children c, float v) {
    // Drives child 2, the shaper of "Destroyer", from 0.6 up to 1.95, while the output boost below
    // drops from 1 to its floor of 0.83 at v = 0.85.
    c.set({2, kInBoost}, 1.35f * v + 0.6f);
    c.set({2, kOutBoost}, std::max(0.83f, 1 - 0.2f * v));
}

// The second comb stays an octave above the first.
void combTime(Children c, float v) {
    // The range comes from the first comb alone and serves both, which holds because the
    // configurations with this macro put the same comb type in places 0 and 1.
    const VornParam* range = c.row({0, combblock::kDelayTime});
    // Without the row there is no range to map the knob to, so both combs keep their times.
    if (!range) return;
    // The floor is twice the minimum because the second comb gets half of this time and must not
    // fall below the row's minimum. With a row from 0.001 to 0.05, v = 0 gives 0.001, which is
    // raised to 0.002, and the second comb then gets 0.001.
    const float seconds = std::max(2 * range->min, std::lerp(range->min, range->max, v));
    c.set({0, combblock::kDelayTime}, seconds);
    c.set({1, combblock::kDelayTime}, seconds / 2);
}

// SecondSign is the polarity of the second comb's feedback: 1 for "Ultracomb" and "Splitcomb", -1
// for "Ultracomb2".
template <int SecondSign>
void combFeedback(Children c, float v) {
    // The damping grows with the feedback, from 0.2 to 0.59, and is the same for both combs
    // whatever the sign; the preset of 0.2 gives 0.278.
    for (const int comb : {0, 1}) c.set({comb, combblock::kDamping}, 0.39f * v + 0.2f);
    c.set({0, combblock::kFeedback}, v);
    c.set({1, combblock::kFeedback}, SecondSign * v);
}

// A crossfade with a full centre: at v = 0.5 the levels are 1 and -1. Below that the first comb
// stays at 1 while the second fades, so v = 0.25 gives 1 and -0.5; above it the first fades and
// the second stays at -1. The second comb's level is negative throughout, so it is subtracted from
// the first.
void combMix(Children c, float v) {
    c.set({0, audioblock::kOutLevel}, std::min(1.f, 2 * (1 - v)));
    c.set({1, audioblock::kOutLevel}, -std::min(1.f, 2 * v));
}

// ---- Presets of the children

// The value of a choice, a little way into its step.
constexpr double choice(int number, double into = 0.2) { return number + into; }

// clang-format off
constexpr VornChildPreset kDiodePresets[]{{{1, onepole::kMode}, choice(onepole::kHighPass, 0.5)}};
// Presets use the same {child, row} addresses as the macros. The second child has to be a high
// pass here, since the "HPF" knob turns its cutoff.
constexpr VornChildPreset kBiQuadPresets[]{
    {{0, biquadblock::kMode}, biquadblock::kLowPass}, {{1, onepole::kMode}, choice(onepole::kHighPass, 0.5)}};

// The two SVF configurations differ in this mode alone.
template <svf2pole::Mode Mode>
constexpr VornChildPreset kSvfPresets[]{{{0, svf2pole::kOversampling}, choice(1)}, {{0, svf2pole::kMode}, choice(Mode)}};

template <int Poles>
constexpr VornChildPreset kLadderPresets[]{
    {{1, xladder::kMode}, xladder::kLowPass}, {{1, xladder::kPoles}, choice(Poles)}};
constexpr VornChildPreset kLadderHighPassPresets[]{
    {{1, xladder::kMode}, choice(xladder::kHighPass)}, {{1, xladder::kPoles}, choice(4)}};
// Besides the pole count, this one sets the resonance scale, which the other ladder presets leave
// alone.
constexpr VornChildPreset kLadder32Presets[]{
    {{1, xladder::kMode}, xladder::kLowPass}, {{1, xladder::kResScale}, 0.8}, {{1, xladder::kPoles}, choice(32)}};

constexpr VornChildPreset kSk35Presets[]{{{1, sk35::kMode}, sk35::kLowPass}};
// Both children are the same type, so the modes are what tell them apart: the "CUTOFF" knob turns
// the low pass and the "HPF" knob the high pass.
constexpr VornChildPreset kSk35DualPresets[]{{{0, sk35::kMode}, sk35::kLowPass}, {{1, sk35::kMode}, sk35::kHighPass}};
// Shared by "Resonator" and "Refold", both of which have the resonator as child 0.
constexpr VornChildPreset kResonatorPresets[]{{{0, kOutBoost}, 0.69}};

constexpr VornChildPreset kDestroyerPresets[]{
    {{0, saturator::kWidth}, 1},
    {{2, shaperblock::kShape}, 16}, {{2, shaperblock::kClipMode}, choice(shaperblock::kWrap, 0.5)}};
// No knob of "Digitize" reaches the saturator, so its rail and drive are fixed here. The ladder is
// child 2 in this configuration, not 1 as in the ladder ones.
constexpr VornChildPreset kDigitizePresets[]{
    {{0, saturator::kWidth}, 1}, {{0, saturator::kRail}, -5.67}, {{0, saturator::kDrive}, 1.1},
    {{2, xladder::kMode}, xladder::kLowPass}, {{2, xladder::kPoles}, choice(4)}, {{2, xladder::kResonance}, 0.2}};
// "Splitcomb" has no "MIX" knob, so the two levels are set here to what combMix gives at its
// centre: 1 and -1.
constexpr VornChildPreset kSplitcombPresets[]{
    {{2, onepole::kMode}, onepole::kLowPass}, {{0, audioblock::kOutLevel}, 1}, {{1, audioblock::kOutLevel}, -1}};

// One field of the first taps.
template <size_t N>
constexpr auto taps(tapline8::TapField field, const double (&values)[N], int first = 0) {
    // The result has one preset for each value, all for child 0, and value i goes to tap first + i
    // counted from 0. Four values with first = 4 therefore fill taps 4 to 7.
    std::array<VornChildPreset, N> presets{};
    for (size_t i = 0; i < N; ++i) presets[i] = {{0, tapline8::tapParam(first + int(i), field)}, values[i]};
    return presets;
}

// Joins the tap count, the dry level and any number of lists into one array whose size is known at
// compile time.
template <size_t... N>
constexpr auto tapPresets(int count, double dry, const std::array<VornChildPreset, N>&... lists) {
    // The fold adds the lengths of the lists to the two leading entries: "MultiTap" has 2 + 4 + 4
    // + 4 + 1 = 15.
    std::array<VornChildPreset, (2 + ... + N)> all{{{{0, tapline::kNumTaps}, choice(count)}, {{0, tapline::kDryLevel}, dry}}};
    // Starts behind the two leading entries. Each copy returns where it stopped, which is where
    // the next list begins, so the lists keep their order and fill the array exactly.
    auto next = all.begin() + 2;
    ((next = std::ranges::copy(lists, next).out), ...);
    return all;
}

constexpr auto kSingleTapPresets = tapPresets(1, 0.84,
    taps(tapline8::kLevel, {0.93}), taps(tapline8::kTime, {0.022}), taps(tapline8::kFeedback, {0.49}),
    std::to_array<VornChildPreset>({{{1, svf2pole::kOversampling}, choice(1)},
                                    {{1, svf2pole::kMode}, choice(svf2pole::kMorphLNH)}}));

// For child 1, so it belongs only in configurations with a one-pole there. "UltraTap" has no
// second child and goes without it.
constexpr std::array<VornChildPreset, 1> kThenLowPass{{{{1, onepole::kMode}, onepole::kLowPass}}};
// "MegaTap" has no "SPREAD" knob, so its spread is fixed at 0 here; "UltraTap" sets it by knob
// instead.
constexpr std::array<VornChildPreset, 1> kNoSpread{{{{0, tapline8::kTimeSpread}, 0}}};

constexpr auto kMultiTapPresets = tapPresets(4, 0.66,
    taps(tapline8::kLevel,    {0.7,   -0.6,  -0.6,    0.7}),
    taps(tapline8::kTime,     {0.021, 0.015, 0.00751, 0.0109}),
    taps(tapline8::kFeedback, {0.377, -0.36, 0.306,   0.25}),
    kThenLowPass);

// What the two eight-tap configurations share; they differ in the feedbacks and in the lists that
// follow. The feedback track is cleared for taps 4 to 7 only.
constexpr auto eightTaps(const double (&feedbacks)[8], const auto&... more) {
    return tapPresets(8, 0.5,
        taps(tapline8::kLevel, {0.6,   -0.6,  -0.6,    0.6,    -0.5,   0.6,   -0.6,    0.6}),
        taps(tapline8::kPan,   {0.3,   -0.3,  1,       -1,     1,      -1,    1,       -1}),
        taps(tapline8::kTime,  {0.021, 0.015, 0.00751, 0.0109, 0.0117, 0.015, 0.00375, 0.00503}),
        taps(tapline8::kFeedback, feedbacks),
        taps(tapline8::kFeedbackTrack, {0, 0, 0, 0}, 4),
        more...);
}

constexpr auto kMegaTapPresets  = eightTaps({-0.42, 0.33, -0.23, 0.34, -0.39, 0.43, 0.55, -0.42}, kNoSpread, kThenLowPass);
constexpr auto kUltraTapPresets = eightTaps({-0.27, 0.33, -0.29, 0.32, -0.57, 0.43, 0.55, -0.42});

// ---- Configurations

// The children, with the rows that "key track" switches.
constexpr VornConfigChild
    kOnePoleChild{kVornType_OnePole, onepole::kKeyTrack},     kSvfChild{kVornType_Svf, svf2pole::kKeyTrack},
    kLadderChild{kVornType_Ladder, xladder::kKeyTrack},       kSk35Child{kVornType_Sk35, sk35::kKeyTrack},
    kResonatorChild{kVornType_Resonator, resonator::kKeyTrack}, kCombChild{kVornType_Comb, combblock::kKeyTrack},
    kDecimatorChild{kVornType_Decimator, decimator::kKeyTrack}, kSaturatorChild{kVornType_Saturator},
    kTapChild{kVornType_TapLine8F, tapline::kFeedKeyTrack, tapline8::kTapsKeyTrack};

// Every filter keeps its cutoff in the same row.
constexpr VornConfigKnob cutoff(int child, double preset, const char* name = "CUTOFF") {
    // Takes the one-pole's row number for whichever filter stands at that place, so a filter type
    // with its cutoff slider in another row could not use this helper.
    return {name, {child, onepole::kCutoffS}, preset};
}

constexpr VornConfigKnob kTapTimes{"TAPTIMES", {0, tapline8::kTimeScale}, 1};
constexpr VornConfigKnob kTapFeedback{"FEEDBACK", {0, tapline8::kFeedbackScale}, 1};
// A macro stands where the other knobs have an address, since this knob has to move both combs.
constexpr VornConfigKnob kCombTime{"COMBTIME", combTime, 0.2};

constexpr VornConfig svf(const char* name, std::span<const VornChildPreset> presets) {
    return {name, {kSvfChild},
            {cutoff(0, 0.7), {"RESONANCE", {0, svf2pole::kResonance}, 0}, {"MORPH", {0, svf2pole::kMorph}, 0}}, presets};
}

// The "DRIVE" preset of 0 leaves the saturator at a drive of 1 and a boost of 1.
constexpr VornConfig ladder(const char* name, std::span<const VornChildPreset> presets) {
    return {name, {kSaturatorChild, kLadderChild},
            {cutoff(1, 0.7), {"RESONANCE", {1, xladder::kResonance}, 0.1}, {"DRIVE", ladderDrive, 0}}, presets};
}

// Needs no presets, because the macros of its knobs set the rows of both combs. The combs run in
// parallel, which gives "MIX" two signals to balance.
constexpr VornConfig ultracomb(const char* name, VornConfigKnob::Macro feedback) {
    return {name, {kCombChild, kCombChild},
            {kCombTime, {"FEEDBACK", feedback, 0.2}, {"MIX", combMix, 0.5}}, {}, fltblock::kParallel};
}

// The order must follow the enumerators that index this array below, such as kDiode and kSk35Dual.
// The child numbers in knobs and presets are places in the child list of the same entry, so
// reordering children means renumbering both.
constexpr VornConfig kConfigs[kConfigCount]{
    {"None"},
    {"Diode LPF + HPF", {{kVornType_DiodeLadder, diodeladder::kKeyTrack}, {kVornType_OnePoleVa, onepole::kKeyTrack}},
     {cutoff(0, 0.5), {"RESONANCE", {0, diodeladder::kResonance}, 0}, {"HPF", diodeHighPass, 0}}, kDiodePresets},
    {"Bi-Quad LPF + HPF", {{kVornType_Biquad, biquadblock::kKeyTrack}, kOnePoleChild},
     {cutoff(0, 0.5), {"RESONANCE", {0, biquadblock::kQ}, -0.5}, {"HPF", biquadHighPass, 0}}, kBiQuadPresets},
    svf("SVF Classic", kSvfPresets<svf2pole::kMorphLNH>),
    svf("SVF Modern", kSvfPresets<svf2pole::kMorphLBH>),
    ladder("4-Pole Ladder LPF", kLadderPresets<4>),
    ladder("4-Pole Ladder HPF", kLadderHighPassPresets),
    ladder("6-Pole Ladder LPF", kLadderPresets<6>),
    ladder("32-Pole Ladder LPF", kLadder32Presets),
    {"SK35 LPF", {kSaturatorChild, kSk35Child},
     {cutoff(1, 0.7), {"RESONANCE", {1, sk35::kResonance}, 0.1}, {"DRIVE", sk35Drive, 0}}, kSk35Presets},
    {"SK35 Dual", {kSk35Child, kSk35Child},
     {cutoff(0, 0.7), {"RESONANCE", {0, sk35::kResonance}, 0.1}, cutoff(1, 0, "HPF")}, kSk35DualPresets},
    {"Wavefolder", {{kVornType_Wavefolder}},
     {{"DRIVE", {0, wavefolder::kDrive}, 0}, {"BIAS", {0, wavefolder::kBias}, 0.5}, {"STAGER", stager, 0.5}}},
    {"Resonator", {kResonatorChild, kSaturatorChild},
     {cutoff(0, 0.5), {"DAMPING", damping, 0}, {"DRIVE", {1, saturator::kDrive}, 1}}, kResonatorPresets},
    {"Refold", {kResonatorChild, {kVornType_Wavefolder}},
     {cutoff(0, 0.5), {"DAMPING", damping, 0}, {"DRIVE", refoldDrive, 0}}, kResonatorPresets},
    {"Destroyer", {kSaturatorChild, kDecimatorChild, {kVornType_Shaper}},
     {{"DRIVE", destroyerDrive, 0}, {"SAMP-RATE", sampleRate, 1}, {"SHAPER", shaper, 0}}, kDestroyerPresets},
    {"Digitize", {kSaturatorChild, kDecimatorChild, kLadderChild},
     {{"SAMP-RATE", sampleRate, 1}, {"BIT DEPTH", bitDepth, 1}, cutoff(2, 1, "LPF")}, kDigitizePresets},
    ultracomb("Ultracomb", combFeedback<1>),
    ultracomb("Ultracomb2", combFeedback<-1>),
    {"Splitcomb", {kCombChild, kCombChild, kOnePoleChild},
     {kCombTime, {"FEEDBACK", combFeedback<1>, 0.2}, cutoff(2, 1, "LPF")}, kSplitcombPresets, fltblock::kAbPost},
    {"SingleTap", {kTapChild, kSvfChild},
     {{"TAPTIME", {0, tapline8::kTimeScale}, 1}, kTapFeedback, cutoff(1, 1, "SVF"),
      {"RESONANCE", {1, svf2pole::kResonance}, 0.11}, {"MORPH", {1, svf2pole::kMorph}, 0}}, kSingleTapPresets},
    {"MultiTap", {kTapChild, kOnePoleChild}, {kTapTimes, kTapFeedback, cutoff(1, 1, "LPF")}, kMultiTapPresets},
    {"MegaTap", {kTapChild, kOnePoleChild}, {kTapTimes, kTapFeedback, cutoff(1, 1, "LPF")}, kMegaTapPresets},
    {"UltraTap", {kTapChild}, {kTapTimes, kTapFeedback, {"SPREAD", {0, tapline8::kTimeSpread}, 0}}, kUltraTapPresets},
};

// Leaves out the 6-pole and 32-pole ladders, so positions differ from kConfigs after "4-Pole
// Ladder HPF": "SK35 LPF" is at 7 here and at 9 there.
constexpr VornConfig kBasicConfigs[]{
    kConfigs[kNone], kConfigs[kDiode], kConfigs[kBiQuad], kConfigs[kSvfClassic], kConfigs[kSvfModern],
    kConfigs[kLadder4LowPass], kConfigs[kLadder4HighPass], kConfigs[kSk35LowPass], kConfigs[kSk35Dual],
};

// A depth limit of 1 allows children only while the container fills a slot itself.
constexpr VornFigTypeRule kTypes[]{
    {kVornType_OnePole, 1, 1}, {kVornType_TwoPole, 1, 1}, {kVornType_OnePoleDual, 1, 1}, {kVornType_OnePoleVa, 1, 1},
    {kVornType_Svf, 1, 1}, {kVornType_Ladder, 1, 1}, {kVornType_Biquad, 1, 1}, {kVornType_DiodeLadder, 1, 1},
    {kVornType_Sk35, 2, 1}, {kVornType_Resonator, 1, 1}, {kVornType_Decimator, 1, 1}, {kVornType_Saturator, 1, 1},
    {kVornType_Shaper, 1, 1}, {kVornType_Wavefolder, 1, 1},
    {kVornType_TapLine8F, 1, 1}, {kVornType_Comb, 2, 1},
};
// clang-format on

constexpr auto kBasicTypes = std::span(kTypes).first(std::size(kTypes) - 2);  // without the delays
constexpr VornConfigRows kRows{kOutLevel, kConfig, kFirstKnob, kOrder, kEnable, kWetDry, kKeyTrack};

}  // namespace

// Holds the rows and the loading that both containers share. A container adds only its block type
// and a kind, which says what types and configurations it offers.
template <class Block>
struct VornFilterConfig : VornConfigBlock<Block, kParamCount> {
    static constexpr uint32_t kVersion = 0x01010100, kVersionWithMix = 0x01000100;
    // clang-format off
    static constexpr auto kParams = join(
        rows({kIoModeRow, {"out level", -1, 1, 1, 0.01, showTenthPercent}, kConfigRow}),
        kKnobRows,
        rows({VornParam("order", 0, 3.9, 0, 0.01).readOnly().noDest(),
              {"key track", 0,  1, 0,  1, showSwitch<>},
              {"enable",    0,  1, 1,  1, showSwitch<>},
              {"wet-dry",   -1, 1, -1, 1}}),
        VornParams<4>{});
    // clang-format on

    void ValuesLoaded(uint32_t version) override {
        // Values from before kVersionWithMix are not used for these two rows: they go back to
        // their defaults, enable 1 and wet-dry -1.
        if (version < kVersionWithMix) {
            for (const int index : {kEnable, kWetDry}) this->param(index) = kParams[size_t(index)].def;
        }
        // Comes last, so that the base works from the corrected rows.
        VornConfigContainer::ValuesLoaded(version);
    }
};

struct vornfflt_lumocfg : VornFilterConfig<vornfflt_lumocfg> {
    static constexpr VornBlockType kType = configType(kVornType_FilterLumo, "lumo config", kMaskVoiceFilter, kVersion);
    static constexpr VornConfigKind kKind{VornBuses::Filter, kRows, kTypes, kConfigs};
};

struct vornfflt_filtcfg : VornFilterConfig<vornfflt_filtcfg> {
    static constexpr VornBlockType kType =
        configType(kVornType_FilterConfig, "filt config", kMaskVoiceFilter, kVersion);
    // None of these nine configurations has a tap line or comb as a child, the two types that
    // kBasicTypes drops. A new entry must keep to the types in that list.
    static constexpr VornConfigKind kKind{VornBuses::Filter, kRows, kBasicTypes, kBasicConfigs};
};

template struct VornRegistered<vornfflt_lumocfg>;
template struct VornRegistered<vornfflt_filtcfg>;
