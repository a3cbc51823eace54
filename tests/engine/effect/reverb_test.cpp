#include "dsp/wide.h"
#include "engine/effect/effect_rig.h"

using namespace fxreverb;

namespace {

// The time for 60 dB, from the slope of the remaining energy between 10 and 30 dB down.
double decayTime(const Signal& response, double sampleRate) {
    const double total = std::pow(rms(response), 2) * double(response.size());
    const auto timeAt = [&](double share) {
        size_t i = 0;
        for (double left = total; left > share * total; ++i) left -= double(response[i]) * response[i];
        return double(i) / sampleRate;
    };
    return 3 * (timeAt(0.001) - timeAt(0.1));
}

TEST(Reverb, EachPresetDecaysInAboutItsStatedTimeAtAnyRate) {
    for (int preset = 0; preset < kPresetCount; ++preset) {
        FilterRig rig(kVornType_Reverb, {{kPreset, preset}, {kDryLevel, 0}});
        const float rate = preset % 2 ? 96000 : 44100;
        rig->SetSampleRate(rate);
        const double stated = std::stod(rig.text(kDecay));
        const auto out = impulseResponse(rig, size_t((stated + 0.3) * rate));
        EXPECT_NEAR(decayTime(out.left, rate) / stated, 1, 0.12) << rig.text(kPreset);
        EXPECT_NEAR(decayTime(out.right, rate) / stated, 1, 0.12) << rig.text(kPreset);
    }
}

// The low passes in its input and its tanks keep their corners: what rings on of a 6 kHz tone, against what rings on
// of a 300 Hz one, is the same share at every rate as at 48 kHz, within 2 dB: the tanks take their low pass on every
// round trip, where a one-pole's small differences near half the rate add up (unmatched, 96 kHz rang 6 dB brighter).
TEST(Reverb, DarkensItsTailAsMuchAtEveryRate) {
    const auto tailOf = [](float rate, double hertz) {
        FilterRig rig(kVornType_Reverb, {{kDryLevel, 0}, {kInputLpf, 0.4}, {kLpfOutLeft, 0.4}}, rate);
        Signal in = sine(size_t(rate / 2), hertz, rate, 0.3f);
        in.resize(size_t(rate));
        const Signal out = rig.process(in, in).left;
        return rms(std::span(out).last(size_t(rate / 4)));
    };
    const auto darkening = [&](float rate) { return decibels(tailOf(rate, 6000) / tailOf(rate, 300)); };
    const double reference = darkening(48000);
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) EXPECT_NEAR(darkening(rate), reference, 2) << rate;
}

// A held tone rings in a long room as loudly at 96 and 192 kHz as at 48 kHz. The tanks' combs ring for seconds in
// peaks a fraction of a hertz wide, so that where a rate rounded the delays apart from 48 kHz's, a sample more or
// less, the peaks moved onto or off the tone (2901 Hz rang 4.9 dB quieter at 96 and 192 kHz).
TEST(Reverb, AHeldToneRingsAsLoudlyAtTheRatesThatHold48kHzsSamples) {
    const auto ringing = [](float rate, double hertz) {
        FilterRig rig(kVornType_Reverb, {{kPreset, kLarge}, {kDryLevel, 0}, {kDecay, 0.6}}, rate);
        const Signal in = sine(size_t(3 * rate), hertz, rate, 0.3f);
        const Signal out = rig.process(in, in).left;
        return decibels(rms(std::span(out).last(size_t(rate))));
    };
    for (const double hertz : {197.0, 440.0, 1234.5, 2901.0}) {
        const double reference = ringing(48000, hertz);
        for (const float rate : {96000.0f, 192000.0f})
            EXPECT_NEAR(ringing(rate, hertz), reference, 0.3) << hertz << " Hz at " << rate;
    }
}

TEST(Reverb, TheFixedOneDiesAwayToo) {
    FilterRig rig(kVornType_ReverbB);
    rig.process(Signal(400000));
    EXPECT_NEAR(decayTime(rig.process(impulse(120000)), 44100), 1.8, 0.15);
}

// The fixed one opens with a sweep of its lines from long to their delays, which is heard as a late and rising
// entry: it comes as late, and as loud, at every rate as at 48 kHz. Reckoned in samples, the sweep let 192 kHz in
// 0.27 s early and 8.6 dB louder over the second half second.
TEST(Reverb, TheFixedOneOpensAlikeAtEveryRate) {
    struct Opening {
        double entry;       // seconds to the first sound of a tone that starts at once
        double loudnessDb;  // of the second half second
    };
    const auto openingAt = [](float rate) {
        FilterRig rig(kVornType_ReverbB, {}, rate);
        const Signal out = rig.process(sine(size_t(rate), 220, rate, 0.3f));
        const auto first = std::ranges::find_if(out, [](float x) { return std::abs(x) > 1e-4f; });
        const auto half = size_t(rate / 2);
        return Opening{double(first - out.begin()) / rate, decibels(rms(std::span(out).subspan(half, half)))};
    };
    const Opening reference = openingAt(48000);
    EXPECT_GT(reference.entry, 0.1);
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        const Opening opening = openingAt(rate);
        EXPECT_NEAR(opening.entry, reference.entry, 0.002) << rate;
        EXPECT_NEAR(opening.loudnessDb, reference.loudnessDb, 0.5) << rate;
    }
}

// At 96 kHz each delay is twice its whole samples at 48 kHz: 10 ms of pre-delay are 480, 13.28 ms 637.44 of which 637
// are taken, and so on.
TEST(Reverb, WithoutDiffusionOrDecayEachCombAnswersOnce) {
    FilterRig rig(kVornType_Reverb, {{kWetLevel, 1}, {kDecay, 0}, {kTone, 1}, {kPreDelay, 10}}, 96000);
    for (const int row : {kApf1Shift, kApf2Shift, kApf3Shift, kApf4Shift, kDryLevel}) rig.set(row, 0);
    const auto out = impulseResponse(rig, 20000);
    constexpr int kLeft = 2 * (480 + 637 + 1350 + 450), kRight = 2 * (480 + 637 + 1350 + 528);
    EXPECT_EQ(echoesOf(out.left), (Echoes{{kLeft + 2 * 1522, 0.25f},
                                          {kLeft + 2 * 1781, -0.25f},
                                          {kLeft + 2 * 1931, 0.25f},
                                          {kLeft + 2 * 2118, -0.25f}}));
    EXPECT_EQ(echoesOf(out.right), (Echoes{{kRight + 2 * 1462, 0.25f},
                                           {kRight + 2 * 1631, -0.25f},
                                           {kRight + 2 * 1987, 0.25f},
                                           {kRight + 2 * 2043, -0.25f}}));
}

// The network runs as many samples at once as its lines allow: lines shorter than a render, lines that reach the end of
// their storage, and a delay that glides all sound the same however the renders fall, and in either build.
TEST(Reverb, SoundsTheSameHoweverTheRendersFall) {
    const auto play = [](int subBlock) {
        FilterRig rig(kVornType_Reverb, {{kPreDelay, 0.02},
                                         {kApf1Delay, 0.3},
                                         {kApf4Delay, 3},
                                         {kComb1Delay, 100},
                                         {kComb3Delay, 0},
                                         {kComb6Delay, 2},
                                         {kDelaySmooth, -0.5}});
        rig.subBlock = subBlock;
        Signal out = rig.process(noise(12000));
        rig.set(kComb2Delay, 60);  // the left tank glides while the right one stands
        rig.set(kPreDelay, 3);
        const Signal input = noise(30000, 0.5f, 2);
        const StereoSignal after = rig.process(input, input);
        out.insert(out.end(), after.left.begin(), after.left.end());
        out.insert(out.end(), after.right.begin(), after.right.end());
        return out;
    };
    const Signal expected = play(kVornMaxSubBlock);
    for (const int subBlock : {1, 7, 100, 255}) EXPECT_TRUE(play(subBlock) == expected) << subBlock;
    vorndsp_AllowWideVectors(false);
    const Signal baseline = play(kVornMaxSubBlock);
    vorndsp_AllowWideVectors(true);
    EXPECT_TRUE(baseline == expected);
}

// Once nothing rings the network passes silence cheaply; its lines and a delay that glides meanwhile must still be
// where they would be.
TEST(Reverb, AfterRingingOutAnswersAsItDidBefore) {
    FilterRig rig(kVornType_Reverb, {{kWetLevel, 1}, {kDecay, 0}, {kTone, 1}, {kPreDelay, 10}, {kDelaySmooth, -1}});
    for (const int row : {kApf1Shift, kApf2Shift, kApf3Shift, kApf4Shift, kDryLevel}) rig.set(row, 0);
    const Echoes first = echoesOf(impulseResponse(rig, 20000).left);
    ASSERT_EQ(first.size(), 4u);
    rig.process(Signal(30000));
    rig.set(kPreDelay, 20);
    rig.process(Signal(40000));
    Echoes later;
    for (const auto& [at, height] : first) later[at + 441] = height;
    EXPECT_EQ(echoesOf(impulseResponse(rig, 20000).left), later);
}

// A new rate brings new storage, which holds nothing: the reverb then answers as a fresh one at that rate, its lines
// at their times rather than gliding there from the old rate's.
TEST(Reverb, AtANewRateAnswersAsAFreshOne) {
    FilterRig changed(kVornType_Reverb, {{kDelaySmooth, 1}}, 96000), fresh(kVornType_Reverb, {{kDelaySmooth, 1}});
    changed.process(noise(30000));
    changed->SetSampleRate(44100);
    EXPECT_TRUE(impulseResponse(changed, 20000) == impulseResponse(fresh, 20000));
}

TEST(Reverb, ALoadAppliesTheSmoothing) {
    const auto afterAChange = [](FilterRig& rig) {
        rig.process(noise(256));
        rig.set(kPreDelay, 5);
        return rig.process(noise(9000));
    };
    FilterRig saved(kVornType_Reverb, {{kDelaySmooth, -1}}), loaded(kVornType_Reverb), plain(kVornType_Reverb);
    loaded.load(saved.save());
    const Signal expected = afterAChange(saved);
    EXPECT_TRUE(afterAChange(loaded) == expected);
    EXPECT_FALSE(afterAChange(plain) == expected);
}

}  // namespace
