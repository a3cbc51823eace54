/*
 * Checks containers whose configuration row builds a set of child blocks and whose knobs act on
 * those children's parameters. Most checks choose a configuration first, since that creates the
 * children, then turn a knob and look at the sound, at a child's parameter or at the knob's own
 * reading. The rest cover the mix of wet and dry signal, the limits of the smaller container, and
 * loading an older chunk.
 */
#include "engine/effect/effect_rig.h"

using namespace filtconfig;

namespace {

struct Form {
    FourCC type;
    int configRow, firstKnob, configs;
};

constexpr Form kFilters{kVornType_FilterLumo, kConfig, kFirstKnob, kConfigCount};
constexpr Form kEffects{kVornType_EffectConfig, efxconfig::kConfig, efxconfig::kFirstKnob, efxconfig::kConfigCount};

// Joins the four-character codes in child order, so "FFDLFF1V" stands for two children, FFDL
// before FF1V.
std::string childTypes(BlockRig& rig) {
    std::string types;
    for (const auto& child : rig->children) types += fourCCText(child->figID());
    return types;
}

TEST(Configurations, EachBuildsItsChildrenPassesSoundAndAnswersEveryKnobThatItNames) {
    // Indexed by configuration number, so a new configuration needs its entry at the same place;
    // number 0 builds no children.
    const std::vector<std::string> kFilterChildren{
        "",         "FFDLFF1V", "FFBQFF1P",     "FFSV",     "FFSV",     "FFSAFFLA", "FFSAFFLA",     "FFSAFFLA",
        "FFSAFFLA", "FFSAFFK3", "FFK3FFK3",     "FFWF",     "FFRSFFSA", "FFRSFFWF", "FFSAFFQUFFSH", "FFSAFFQUFFLA",
        "FFCOFFCO", "FFCOFFCO", "FFCOFFCOFF1P", "FFTXFFSV", "FFTXFF1P", "FFTXFF1P", "FFTX"};
    const std::vector<std::string> kEffectChildren{"", "FXDL", "FXD2", "FXCH", "FXFL", "FXRW"};
    for (const auto& [form, types] : {std::pair{kFilters, kFilterChildren}, {kEffects, kEffectChildren}}) {
        const Signal in = noise(form.type == kFilters.type ? 8000 : 70000, 1);
        for (int config = 0; config < form.configs; ++config) {
            FilterRig rig(form.type, {{form.configRow, config}});
            SCOPED_TRACE(rig.text(form.configRow));
            EXPECT_EQ(childTypes(rig), types[size_t(config)]);
            rig.noteOn(60);
            const Signal plain = rig.process(in);
            // Allows a level from 32 dB below the input to 8 dB above it.
            EXPECT_NEAR(decibels(rms(plain) / rms(in)), -12, 20);

            for (int knob = form.firstKnob; knob < form.firstKnob + kConfigKnobs; ++knob) {
                const VornParmInfo info = rig->ParamInfo(knob);
                EXPECT_EQ(info.def, rig.get(knob));
                // Moves the knob at least 0.3 from its default. The configuration comes first in
                // the list because the knob needs the children that it builds.
                FilterRig turned(form.type, {{form.configRow, config}, {knob, info.def < 0.5f ? 0.9 : 0.2}});
                turned.noteOn(60);
                Signal change = turned.process(in);
                for (size_t i = 0; i < change.size(); ++i) change[i] -= plain[i];
                // Works both ways: a named knob must change the output by more than 1% of its
                // level, and one named "." must not.
                EXPECT_EQ(rms(change) > 0.01 * rms(plain), info.name != std::string(".")) << info.name;
                for (const int end : {0, 1}) EXPECT_EQ(turned.set(knob, end), KIV_OK) << info.name;
            }
        }
    }
}

TEST(Configurations, MacrosAndKeyTrackReachTheChildren) {
    const struct {
        Config config;
        int row;
        double value;
        // Paths count children from 1. One knob can drive several: the first knob of kUltracomb at
        // 0 sets 0.0002 on child 1 and half of that on child 2.
        VornPath child;
        int index;
        float expected;
    } kCases[]{
        {kUltracomb, kFirstKnob, 0, 1, combblock::kDelayTime, 0.0002f},
        {kUltracomb, kFirstKnob, 0, 2, combblock::kDelayTime, 0.0001f},
        {kUltracomb, kFirstKnob, 1, 2, combblock::kDelayTime, 0.02044f},
        {kUltracomb, kFirstKnob + 2, 0.25, 2, audioblock::kOutLevel, -0.5f},
        {kUltracomb, kFirstKnob + 2, 0.75, 1, audioblock::kOutLevel, 0.5f},
        {kUltracomb2, kFirstKnob + 1, 0.5, 2, combblock::kFeedback, -0.5f},
        {kDigitize, kFirstKnob + 1, 0, 2, decimator::kHighPassBits, 24.7f},
        {kDigitize, kFirstKnob, 1, 2, decimator::kSampleRate, 1},
        {kMultiTap, kKeyTrack, 1, 2, onepole::kKeyTrack, 100},
        {kMultiTap, kOutLevel, 1, 1, tapline8::kTapsKeyTrack, 0},
    };
    for (const auto& [config, row, value, child, index, expected] : kCases) {
        FilterRig rig(kFilters.type, {{kConfig, config}, {row, value}});
        EXPECT_FLOAT_EQ(rig.get(index, child), expected) << rig.text(kConfig);
    }
}

TEST(Configurations, AKnobShowsItsChildsParameterUntilTheChildIsGone) {
    FilterRig rig(kFilters.type, {{kConfig, kBiQuad}, {kFirstKnob + 2, 0.5}});
    EXPECT_EQ(rig.get(kFirstKnob + 1), 0.25f);
    EXPECT_EQ(rig.text(kFirstKnob + 2), "50%");
    // Changes the child directly; the knob must follow, as it reads the child's parameter and not
    // a copy of its own.
    rig.set(biquadblock::kCutoffS, 0.8, 1);
    EXPECT_EQ(rig.get(kFirstKnob), 0.8f);
    EXPECT_EQ(rig.text(kFirstKnob), rig.text(biquadblock::kCutoffS, 1));

    rig->RemoveAllChildren();
    EXPECT_EQ(rig.set(kFirstKnob, 0.3), KIV_ERR_NO_HANDLER);
    EXPECT_EQ(rig.get(kFirstKnob), 0);
    EXPECT_EQ(rig.text(kFirstKnob), "");
}

TEST(Configurations, TheSmallContainerOffersNineAndIgnoresOtherNumbers) {
    // 7.5 selects configuration 7; 9 and -1 fall outside 0 to 8 and leave it in place.
    FilterRig rig(kVornType_FilterConfig, {{kConfig, 7.5}, {kConfig, 9}, {kConfig, -1}});
    EXPECT_EQ(rig.text(kConfig), "SK35 LPF");
    EXPECT_FLOAT_EQ(rig->ParamInfo(kConfig).max, 8.9f);
    EXPECT_EQ(rig->AddChild(kVornType_Comb), KIV_ERR_FILE_FORMATNOTSUPPORTED);
    for (int row = kOutLevel; row < kParamCount; ++row) EXPECT_EQ(rig.set(row, NAN), KIV_ERR_VALUE_OUTOFRANGE);
    // The row accepts the new mode, yet its text still shows stereo in and out.
    EXPECT_EQ(rig.set(audioblock::kIoMode, audioblock::kAToA), KIV_OK);
    EXPECT_EQ(rig.text(audioblock::kIoMode), "AB->AB (2->2)");
}

TEST(Configurations, WetAndDryMixAtEqualPowerUnlessDisabled) {
    using namespace efxconfig;
    // The dry impulse comes at sample 0 and the echo at 10672. The default mix gives each 0.707,
    // whose squares add up to 1; -1 leaves only the echo and 1 only the dry signal. Disabled, the
    // input passes at full level.
    const std::pair<Settings, Echoes> kCases[]{
        {{}, {{0, 0.707f}, {10672, 0.707f}}},
        {{{efxconfig::kWetDry, -1}}, {{10672, 1}}},
        {{{efxconfig::kWetDry, 1}, {efxconfig::kOutLevel, -0.5}}, {{0, -0.5f}}},
        {{{efxconfig::kEnable, 0}}, {{0, 1}}},
    };
    for (const auto& [settings, echoes] : kCases) {
        FilterRig rig(kVornType_EffectLumo, settings);
        // Chosen after the mix settings, which must survive the building of the children.
        rig.set(efxconfig::kConfig, kDelay);
        EXPECT_EQ(echoesOf(rig.process(impulse(11000))), echoes);
    }
}

TEST(Configurations, AChunkFromBeforeTheMixRowsLoadsEnabledAndWet) {
    auto bytes = FilterRig(kFilters.type, {{kEnable, 0}, {kWetDry, 0}}).save();
    // With these two bytes cleared the chunk loads as an older one, so the zeros saved for kEnable
    // and kWetDry give way to the defaults of a fresh rig.
    bytes[1] = bytes[2] = std::byte(0);
    FilterRig rig(kFilters.type);
    ASSERT_EQ(rig.load(bytes), KIV_OK);
    EXPECT_EQ(rig.values(), FilterRig(kFilters.type).values());
}

}  // namespace
