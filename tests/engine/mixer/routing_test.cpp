// Where each mixer sends its signals, and how it shows and loads its values.
#include "mixer_rig.h"

namespace {

// What a tapered level, send or balance at 0.5 lets through. At 1 or -1 a level passes everything,
// and its sign only inverts.
constexpr double kHalf = kHalfTapered;

// Without flags the first pass runs, with both flags the second, and with the third-pass flag
// alone the third. The first pass overwrites the filter inputs and ignores the sends between
// filters; the later ones add to what stands there. So the second gives port 46 0.47 - 0.46 =
// 0.01, and the third gives port 47 0.48 + 0.46 + 0.0966 * 0.47 = 0.985.
TEST(OscMixer, FeedsTheFilters) {
    using namespace oscmixer;
    Settings everySource;
    // Every source goes whole into the right side of filter 3, which adds up to 2.44. The default
    // send of oscillator 1 to filter 1 is untouched, so port 45 still gets 0.42.
    for (int source = 0; source < kSourceCount; ++source) everySource.emplace_back(level(source, kFilter3R), 1);
    const double allFed = fed(41) + fed(42) + fed(43) + fed(44) + fed(0) + fed(1) + fed(32) + fed(33);
    const Settings sends{
        {kFilter1To2, -1}, {kFilter1To3L, 1}, {kFilter1To3R, 0.5}, {kFilter2To3L, 0.5}, {kFilter2To3R, -1}};

    // The first pass writes every filter's input, silent where no source is heard.
    const auto firstPass = [](double to1, double to3R = 0) {
        // The zeros must be listed: a port that is not listed is expected to keep its fed
        // constant, so an input that the pass failed to clear would show as 0.47 on port 46.
        return PortLevels{{45, to1}, {46, 0}, {47, 0}, {48, to3R}};
    };
    // clang-format off
    expectRouting(kVornType_OscMixer, kVornSlot_OscMixer, {}, {
        {"defaults",      {},                                 firstPass(fed(41))},
        {"two sources",   {{level(kOsc2, kFilter1), -0.5}},   firstPass(fed(41) - kHalf * fed(42))},
        {"a faint one",   {{level(kOsc1, kFilter1), 0.0001}}, firstPass(0)},  // the default source fades out
        {"eight sources", everySource,                        firstPass(fed(41), allFed)},
        {"first pass",    sends,                              firstPass(fed(41))},
        {"second pass",   sends, {{46, fed(46) - fed(45)}}, kRunSecondPass | kRunThirdPass},
        {"third pass",    sends, {{47, fed(47) + fed(45) + kHalf * fed(46)}, {48, fed(48) + kHalf * fed(45) - fed(46)}},
         kRunThirdPass},
    });
    // clang-format on
}

// By default nothing is heard, and once its level is up the patch effect goes to the mix bus; the
// last case closes that send, so ports 51 and 52 must stay as fed. There the patch effect is
// balanced hard right and reaches only port 58, the feedback hard left and reaches only port 57,
// and the input reaches both: port 57 gets 0.58 + 0.0966 * (0.01 + 0.33) = 0.613.
TEST(PatchMixer, AddsIntoTheBuses) {
    using namespace patchmixer;
    using namespace kitbus;
    // clang-format off
    expectRouting(kVornType_PatchMixer, kVornSlot_PatchMixer, {}, {
        {"defaults", {}, {}},
        {"polarity", {{kLevel, 1}, {kPolarity, kInvertLeft}}, {{51, fed(51) - fed(49)}, {52, fed(52) + fed(50)}}},
        {"three sources",
         {{kLevel, 1}, {kLevel + 1, 0.5}, {kLevel + 2, 1}, {kBalance + 2, -1}, {sendLevel(kPatchEffect, kMix), 0},
          {sendLevel(kPatchEffect, kEffect3), 1}, {sendBalance(kPatchEffect, kEffect3), 1},
          {sendLevel(kInput, kEffect3), 1}, {sendLevel(kFeedback, kEffect3), 0.5}},
         {{57, fed(57) + kHalf * (fed(0) + fed(32))}, {58, fed(58) + fed(50) + kHalf * fed(1)}}},
    });
    // clang-format on
}

// A sum of nothing but silence is skipped; one side that sounds is enough to be heard.
TEST(PatchMixer, HearsASourceThatSoundsOnOneSideOnly) {
    using namespace patchmixer;
    // With 0 on the right the mix bus must keep its 0.52 and 0.53; with 0.25 its right side must
    // rise to 0.78 although the left is silent.
    for (const float right : {0.0f, 0.25f}) {
        MixerRig rig(kVornType_PatchMixer, kVornSlot_PatchMixer, {{kLevel, 1}});
        // Fed before the silences below are written, since feedAndShred would fill those ports
        // again just before it renders.
        for (int number = 0; number < kPortCount; ++number) rig.fill(number, fed(number));
        // Negative zero equals 0 but has its sign bit set, so a test of the bits alone would take
        // it for sound.
        rig.fill(kPortPatchEffect, -0.0);
        rig.fill(kPortPatchEffect + 1, right);
        rig.fill(kPortInput, 0);
        rig.fill(kPortInput + 1, 0);
        rig.shred();
        EXPECT_FLOAT_EQ(rig.port(kPortMix).back(), fed(kPortMix)) << right;
        EXPECT_FLOAT_EQ(rig.port(kPortMix + 1).back(), fed(kPortMix + 1) + right) << right;
    }
}

// The sources start closed, so the first pass leaves every bus alone even with the effect sends
// up. The later passes add one effect's bus into the next: the second gives port 55 0.56 - 0.54 =
// 0.02.
TEST(KitInputMixer, AddsIntoTheBusesAndChainsTheEffects) {
    using namespace kitinputmixer;
    using namespace kitbus;
    // In order: effect 1 into 2, 1 into 3 and 2 into 3. The balance of 1 belongs to the send from
    // 1 into 3 and keeps port 53 out of port 57 in the third pass.
    const Settings sends{
        {kEffectSendLevel, -1}, {kEffectSendLevel + 1, 1}, {kEffectSendLevel + 2, 0.5}, {kEffectSendBalance + 1, 1}};
    // clang-format off
    expectRouting(kVornType_KitInputMixer, kVornSlot_KitInputMixer, {}, {
        {"first pass", sends, {}},
        {"both sources",
         {{level(kInput), 1}, {sendLevel(kInput, kMix), 1}, {level(kFeedback), 0.5}, {polarity(kFeedback), kInvertBoth},
          {sendLevel(kFeedback, kEffect2), 1}, {sendBalance(kFeedback, kEffect2), -1}},
         {{51, fed(51) + fed(0)}, {52, fed(52) + fed(1)}, {55, fed(55) - kHalf * fed(32)}}},
        {"second pass", sends, {{55, fed(55) - fed(53)}, {56, fed(56) - fed(54)}}, kRunSecondPass | kRunThirdPass},
        {"third pass", sends, {{57, fed(57) + kHalf * fed(55)}, {58, fed(58) + fed(54) + kHalf * fed(56)}}, kRunThirdPass},
    });
    // clang-format on
}

// Output and feedback are overwritten, not added to, so the feedback ports are listed as 0
// wherever nothing is sent there. Bus levels are not tapered: under a boost that doubles, a level
// of 0.5 brings port 58 in whole, inverted with the rest of the right side, while its balance
// keeps port 57 out. For the same reason 0.001 must be cut to nothing: as a plain gain it would
// leave 0.0005 on port 16, over the tolerance of 1e-5.
TEST(KitMixer, MixesTheBusesIntoOutputAndFeedback) {
    using namespace kitmixer;
    // clang-format off
    expectRouting(kVornType_KitMixer, kVornSlot_KitMixer, {{kDcBlocker, 0}}, {
        {"defaults", {},                    {{16, fed(51)}, {17, fed(52)}, {32, 0}, {33, 0}}},
        // A bus turned off on a mixer that has rendered fades out across the render, and ends silent.
        {"bus off",  {{kBusLevel, 0.001}},  {{16, 0}, {17, 0}, {32, 0}, {33, 0}}},
        {"boost",    {{kMainBoost, 1}, {kMainPolarity, kInvertRight}, {kBusLevel + 3, 0.5}, {kBusBalance + 3, 1}},
         {{16, 2 * fed(51)}, {17, -2 * fed(52) - fed(58)}, {32, 0}, {33, 0}}},
        {"feedback", {{kFeedbackLevel + 1, -0.5}, {kFeedbackSend, 0.5}, {kFeedbackBoost, 2}, {kFeedbackSend + 1, 1},
                      {kFeedbackBalance + 1, -0.5}},
         {{16, fed(51)}, {17, fed(52)}, {32, -0.5 * fed(53)}, {33, -0.5 * kHalf * fed(54)}}},
    });
    // clang-format on
}

// The DC blocker's pole is 0.995 at 48 kHz; the rig runs at 44.1 kHz.
TEST(SarelMixer, RoutesTheOscillators) {
    using namespace sarelmixer;
    // Output 3 gets both oscillators through sends that default to 0.85, about 0.534 after the
    // taper, so 0.534 * 0.71 = 0.379. It stays the same in every case, as the level, boost, clip
    // and DC blocker of outputs 1 and 2 do not reach it.
    const double both = (std::pow(1.85, 8) - 1) / 255 * (fed(34) + fed(35));
    // clang-format off
    expectRouting(kVornType_SarelMixer, kVornSlot_KitMixer,
                  {{kOutDcBlocker, 0}, {kOutDcBlocker + 1, 0}, {kOutDcBlocker + 2, 0}}, {
        {"defaults", {}, {{16, fed(34)}, {17, fed(35)}, {18, both}, {19, fed(36)}}},
        {"levels", {{kOutLevel, -0.5}, {kOutBoost + 1, 2}, {kOutClip + 1, 2}, {kOutLevel + 3, 0}},
         {{16, -kHalf * fed(34)}, {17, 1.2}, {18, both}, {19, fed(36)}}},
        {"DC blocker", {{kOutDcBlocker, 1}},
         {{16, fed(34) * std::pow(0.995, 255 * 48000 / 44100.0)}, {17, fed(35)}, {18, both}, {19, fed(36)}}},
    });
    // clang-format on
}

// The text of a row may depend on another row: the feedback time reads as milliseconds, a tuned
// ratio or a note length according to its clock, so those cases set the clock too. A threshold of
// 1 is a gain of 4, and 20 * log10(4) = 12.04 dB.
TEST(Mixers, ShowTheirValues) {
    struct Case {
        FourCC type;
        Settings settings;
        int index;
        const char* text;
    };
    constexpr FourCC kKit = kVornType_KitMixer, kAmp = kVornType_Amp;
    using namespace kitmixer;
    using namespace ampblock;
    // clang-format off
    const Case cases[]{
        {kKit, {{kMainBalance, 0.004}},                       kMainBalance,   "CENTER"},
        {kKit, {{kMainBalance, -0.5}},                        kMainBalance,   "L 50.0%"},
        {kKit, {{kMainPolarity, 2.5}},                        kMainPolarity,  "L-/R+"},
        {kKit, {},                                            kBusLevel + 1,  "OFF"},
        {kKit, {{kThreshold, 1}},                             kThreshold,     "12.04dB"},
        {kKit, {},                                            kRatio,         "[6.00039]:1.0"},
        {kKit, {{kRatio, 0}},                                 kRatio,         "1.000:1.000"},
        {kKit, {{kRatio, 10}},                                kRatio,         "1.0:[1.50000]"},
        {kKit, {},                                            kAttack,        "3.000ms"},
        {kKit, {},                                            kRelease,       "249.947ms"},
        {kKit, {},                                            kFeedbackTime,  "16 mSec"},
        {kKit, {{kFeedbackClock, 1}, {kFeedbackTime, 0.5}},   kFeedbackTime,  "1 : 06 : 00"},
        {kKit, {{kFeedbackClock, 2}, {kFeedbackTime, 0.8}},   kFeedbackTime,  "1/4"},
        {kKit, {{kFeedbackClock, 2}},                         kFeedbackClock, "master"},
        {kKit, {{kFeedbackClock, 1}},                         kFeedbackClock, "tuned"},
        {kAmp, {{kReleaseMode, 2.7}},                         kReleaseMode,   "va+oscone"},
        {kAmp, {{kOverlapReduce, 5}},                         kOverlapReduce, "50.00%"},
        {kAmp, {{kOverlapReduce, 10}},                        kOverlapReduce, "IMMEDIATE"},
    };
    // clang-format on
    for (const auto& [type, settings, index, text] : cases)
        EXPECT_EQ(MixerRig(type, kVornSlot_KitMixer, settings).text(index), text);
}

// Cases on either side of a version step show where a row came in: the last send of the oscillator
// mixer keeps its default of 0 at 0x01010000 and takes the stored 0.25 at 0x01010001. A new row
// need not be the last one, as the amp shows.
TEST(Mixers, LoadOlderChunksWithoutTheRowsThatCameLater) {
    struct Case {
        FourCC type;
        uint32_t version;
        int index;
        double loaded;  // from a chunk that stores 0.25
    };
    // clang-format off
    const Case cases[]{
        {kVornType_OscMixer,      0x01000000, 0,                                  1},
        {kVornType_OscMixer,      0x01010000, 0,                                  0.25},
        {kVornType_OscMixer,      0x01010000, oscmixer::kFilter2To3R,             0},
        {kVornType_OscMixer,      0x01010001, oscmixer::kFilter2To3R,             0.25},
        {kVornType_PatchMixer,    0x01000001, patchmixer::kLevel,                 0},
        {kVornType_KitInputMixer, 0,          0,                                  0.25},
        {kVornType_KitInputMixer, 0x01010000, kitinputmixer::kParamCount - 1,     0},
        {kVornType_KitMixer,      0x01000001, kitmixer::kDcBlocker,               1},
        {kVornType_KitMixer,      0x01020000, kitmixer::kFeedbackClock + 1,       0},
        {kVornType_KitMixer,      0x01030000, kitmixer::kFeedbackClock + 1,       0.25},
        {kVornType_KitMixer,      0x01030000, kitmixer::kThreshold,               0.833},
        {kVornType_SarelMixer,    0x01000100, sarelmixer::kOsc2ToOut3,            0.85},
        {kVornType_Amp,           0x01000001, ampblock::kOverlapReduce,           0},
        {kVornType_Amp,           0x01000001, ampblock::groupParam(7, 0),         0.25},
    };
    // clang-format on
    for (const auto& [type, version, index, loaded] : cases) {
        // A new rig for each case, so a row that the chunk does not supply shows its default and
        // not a value from an earlier load.
        MixerRig rig(type, kVornSlot_KitMixer);
        VornChunkWriter chunk;
        chunk.word(version);
        // As many values as the block has rows today, whatever the version says. The length
        // therefore gives no hint, and the version word alone must decide which rows are read; the
        // surplus must not make the load fail.
        chunk.values(Signal(rig->Values().size(), 0.25f));
        EXPECT_EQ(rig.load(chunk.bytes), KIV_OK);
        EXPECT_FLOAT_EQ(rig.get(index), float(loaded)) << fourCCText(type) << " row " << index;
    }
}

}  // namespace
