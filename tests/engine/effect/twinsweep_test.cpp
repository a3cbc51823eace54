/*
 * Runs the effect on tones and noise and judges the output by the amplitude at single frequencies
 * or by its peak. gainAt measures how far a tone is let through, which tells the filter shapes
 * apart, while the oscillator is found by the sideband its sweep lays beside a steady tone. The
 * last test drives cutoff and sweep to their ends and asks only that the output stays bounded.
 */
#include "engine/effect/effect_rig.h"

using namespace fxtwinsweep;

namespace {

double gainAt(FilterRig& rig, double frequency) {
    const Signal out = rig.process(sine(16384, frequency, 44100, 0.1f));
    return decibels(amplitudeAt(std::span(out).last(8192), frequency, 44100) / 0.1);
}

TEST(Twinsweep, EachFilterShapePassesItsOwnBand) {
    const double kilohertz1 = levelFor(980.0 / 11980), kilohertz2 = levelFor(980.0 / 15980);
    // With type 0 the morph runs from low pass at 0 through band pass at 0.5 to high pass at 1;
    // type 1 at 0.5 is a notch.
    const auto first = [=](double morph, int type) {
        return Settings{
            {kFilt1Level, 1}, {kFilt2Level, 0}, {kFilt1Cutoff, kilohertz1}, {kFilt1Type, type}, {kFilt1Morph, morph}};
    };
    const auto second = [=](int type, double resonance = 0.7) {
        return Settings{
            {kFilt1Level, 0}, {kFilt2Level, 1}, {kFilt2Cutoff, kilohertz2}, {kFilt2Type, type}, {kFilt2Res, resonance}};
    };
    const struct {
        Settings settings;
        double passed, stopped;
    } kCases[]{
        {first(0, 0), 100, 8000},
        {first(0.5, 0), 1000, 50},
        {first(0.5, 1), 100, 1000},
        {first(1, 0), 8000, 100},
        {second(kLadderLowPass, 0), 100, 8000},
        {second(kQuadLowPass), 100, 8000},
        {second(kQuadBandPass), 1000, 50},
        {second(kQuadHighPass), 8000, 100},
        {second(kQuadNotch), 100, 1000},
    };
    for (const auto& [settings, passed, stopped] : kCases) {
        FilterRig rig(kVornType_Twinsweep, settings);
        EXPECT_NEAR(gainAt(rig, passed), 0, 1.5);
        EXPECT_LT(gainAt(rig, stopped), -18);
    }
}

TEST(Twinsweep, TheOscillatorSweepsTheFirstFilterAtItsRate) {
    FilterRig rig(kVornType_Twinsweep, {{kFilt1Cutoff, 0.5}, {kOsc1ToFreq, 0.1}});
    EXPECT_GT(amplitudeAt(rig.process(sine(16384, 3000, 44100)), 3000 + 82.466, 44100), 0.05);
}

// The sweep moves the filter as many hertz at every rate: the sideband that it lays beside a tone, 82.466 Hz away, is
// as strong as at 48 kHz, within 0.5 dB.
TEST(Twinsweep, TheOscillatorSweepsAsFarAtEveryRate) {
    const auto sidebandAt = [](double rate) {
        FilterRig rig(kVornType_Twinsweep, {{kFilt1Cutoff, 0.5}, {kOsc1ToFreq, 0.1}}, float(rate));
        // The measured half lasts a sixth of a second at each rate, about 13.7 turns of the
        // oscillator, so the window blurs the sideband alike.
        const size_t length = size_t(rate / 3);
        const Signal out = rig.process(sine(length, 3000, rate));
        return amplitudeAt(std::span(out).last(length / 2), 3000 + 82.466, rate);
    };
    const double reference = sidebandAt(48000);
    for (const double rate : {44100.0, 96000.0, 192000.0})
        EXPECT_NEAR(decibels(sidebandAt(rate) / reference), 0, 0.5) << rate;
}

TEST(Twinsweep, StaysBoundedAtFullSweepWithoutResonanceAndAtALowRate) {
    for (const float rate : {44100.f, 22050.f}) {
        FilterRig rig(
            kVornType_Twinsweep,
            {{kFilt1Res, 0}, {kFilt1Cutoff, 1}, {kOsc1ToFreq, 1}, {kOsc1Rate, 0.01}, {kFilt2Res, 0}, {kFilt2Cutoff, 1}},
            rate);
        rig.set(kFilt2Type, kQuadLowPass);
        const Signal out = rig.process(noise(50000));
        EXPECT_TRUE(isFinite(out));
        EXPECT_LT(peak(out), 4);
    }
}

}  // namespace
