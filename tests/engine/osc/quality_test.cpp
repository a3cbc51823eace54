// Pitch and aliasing, measured from what the oscillators render.
#include "osc_rig.h"

namespace {

using shapetresk::waveParam;

// Where a type keeps the rows of its first wave.
struct Synth {
    FourCC type;
    int shape, semi;
};

const Synth kSynths[] = {
    {kVornType_OscQuorvelin, waveParam(1, shapetresk::kWaveShape), shapetresk::kTuneSemi},
    {kVornType_OscQuorvelinEU, quorvelin_eu::waveParam(1, quorvelin_eu::kWaveShape), quorvelin_eu::kTuneSemi},
    {kVornType_OscShape, shapewaves::kShape, shapewaves::kTuneSemi},
    {kVornType_OscShape2, shapewaves::kShape, shapewaves::kTuneSemi},
    {kVornType_OscAmoeba, amoeba::operatorParam(0, amoeba::kShape), amoeba::operatorParam(0, amoeba::kTuneSemi)},
};

const double kHigh = frequencyOf(96);
constexpr size_t kLength = 16384;

TEST(OscQuality, PitchIsRightOverTheKeyboard) {
    for (const Synth& synth : kSynths) {
        for (const int note : {0, 33, 60, 97, 120}) {
            OscRig rig(synth.type, {{synth.shape, shapes::kSine}});
            EXPECT_NEAR(centsOff(pitchOf(rig.play(note, 24000)), note), 0, 0.1) << fourCCText(synth.type) << note;
        }
    }
}

TEST(OscQuality, TuningAndBendAddUpAndABrokenBendIsIgnored) {
    for (const Synth& synth : kSynths) {
        OscRig rig(synth.type,
                   {{synth.shape, shapes::kSine}, {synth.semi - 1, 25}, {synth.semi, -7.9}, {synth.semi + 1, 1}});
        rig.voice.pitchBend = -0.5f;
        EXPECT_NEAR(centsOff(pitchOf(rig.play(60, 9000)), 64.25), 0, 0.1) << fourCCText(synth.type);
        rig.voice.pitchBend = NAN;
        EXPECT_NEAR(centsOff(pitchOf(rig.render(9000).left), 64.25), 0, 0.1) << fourCCText(synth.type);
    }
}

// No image of a harmonic beyond half the rate falls back below 20 kHz. A vibrato spreads the image of harmonic k k
// times as wide as the fundamental, and so carries one from high in the band into the gaps between the harmonics
// there: C6's 28th, at 0.61 of the rate, folds to 18.7 kHz, and C7's 14th likewise.
TEST(OscQuality, ClassicShapesKeepTheirHarmonicsAndDoNotAlias) {
    constexpr double kPi = std::numbers::pi;
    const std::pair<int, double (*)(int)> spectra[] = {
        {shapes::kSawUp, [](int n) { return 2 / (kPi * n); }},
        {shapes::kSquare, [](int n) { return n % 2 * 4 / (kPi * n); }},
        {shapes::kTriangle, [](int n) { return n % 2 * 8 / (kPi * kPi * n * n); }},
    };
    for (const Synth& synth : kSynths) {
        for (const auto& [shape, ideal] : spectra) {
            for (const int note : {84, 96}) {
                SCOPED_TRACE(fourCCText(synth.type) + " shape " + std::to_string(shape) + " note " +
                             std::to_string(note));
                const double fundamental = frequencyOf(note);
                const Signal out = OscRig(synth.type, {{synth.shape, shape}}).play(note, kLength);
                EXPECT_LT(worstAlias(out, fundamental, ideal(1), 20000), -120);
                for (int n = 1; n * fundamental < 15000; ++n)
                    EXPECT_NEAR(levelAt(out, n * fundamental), ideal(n), ideal(n) * 0.02 + 1e-5) << "harmonic " << n;
            }
        }
    }
}

TEST(OscQuality, NoShapeAliasesWithAnyDuty) {
    for (int shape = 0; shape < shapes::kCount; ++shape) {
        if (shape >= shapes::kRandS0 && VornRandomShape(shape).anew) continue;          // not periodic
        if (shape > shapes::kExp1 && shape < shapes::kRipSawUp && shape % 3) continue;  // a few of each family
        for (const auto& [note, duty] : {std::pair{96, 0.5}, {96, 0.05}, {96, 0.7}, {65, 0.5}}) {
            const Signal out =
                OscRig(kVornType_OscShape, {{shapewaves::kShape, shape}, {shapewaves::kDuty, duty}}).play(note, 8192);
            EXPECT_LT(worstAlias(out, frequencyOf(note), rms(out)), -60) << shape << " " << note << " " << duty;
        }
    }
}

TEST(OscQuality, SequencesDoNotAliasWhereTheyJump) {
    using namespace shapetresk;
    const Settings cases[] = {
        {},
        {{waveParam(1, kWaveShape), shapes::kSine}, {waveParam(2, kWavePhase), 90}},
        {{waveParam(2, kWaveShape), shapes::kSquare}, {waveParam(2, kWaveSemi), 7}, {kWindowDuty, 0.3}},
        {{waveParam(2, kWaveShape), shapes::kExp1 + 8}, {waveParam(2, kWaveOctave), 2}, {waveParam(1, kWaveDc), 0.4}},
        {{waveParam(2, kWaveConstPol), 1}, {waveParam(2, kWaveOctave), 1}, {waveParam(1, kWaveDuty), 0.2}},
        {{kNumSteps, 15}, {kStepFrac, 0.37}, {kStepCycle, 1}},
    };
    for (const Settings& settings : cases) {
        const Signal out = OscRig(kVornType_OscQuorvelin, Settings{{kNumSteps, 1}} + settings).play(96, kLength);
        EXPECT_LT(worstAlias(out, kHigh, levelAt(out, kHigh)), -85) << &settings - cases;
    }
}

TEST(OscQuality, TheSoundDoesNotDependOnTheSubBlockSize) {
    for (const Synth& synth : kSynths) {
        for (const int shape : {shapes::kSquare, shapes::kExpSawUp1}) {
            OscRig whole(synth.type, {{synth.shape, shape}}), split(synth.type, {{synth.shape, shape}});
            split.subBlock = 3;
            EXPECT_LT(peak(difference(whole.play(57, 2000), split.play(57, 2000))), 2e-3) << fourCCText(synth.type);
        }
    }
}

// The mean square of a signal between 0 and `top` hertz, and in all its band, from its lines through a Hann window,
// whose mean square is 3/2: a line of amplitude a holds a^2 / 2.
std::pair<double, double> powersOf(const Signal& signal, double rate, double top) {
    constexpr size_t kPiece = 1 << 14;
    double below = 0, all = 0;
    size_t pieces = 0;
    for (size_t start = 0; start + kPiece <= signal.size(); start += kPiece, ++pieces) {
        const auto lines = lineAmplitudes(std::span(signal).subspan(start, kPiece));
        for (size_t k = 1; k < lines.size(); ++k) {
            const double square = lines[k] * lines[k] / 2 / 1.5;
            all += square;
            if (double(k) * rate / kPiece < top) below += square;
        }
    }
    return {below / double(pieces), all / double(pieces)};
}

// Noise holds as much in each hertz at every rate as at 48 kHz, and above 48 kHz no more in all: between 0 and
// 20 kHz the power of 48 kHz's noise times the mean of 1 / (1 + (f / 23.4 kHz)^8) over that band, the low pass that
// bounds it there, and in all the band 48 kHz's whole.
TEST(OscQuality, NoiseHoldsAsMuchInEachHertzAtEveryRate) {
    constexpr double kTop = 20000;
    const Settings noise{{shapewaves2::kShapeType, oscmodes::kNoise}};
    const auto powersAt = [&](float rate) {
        OscRig rig(kVornType_OscShape2, noise, OscRig::kMonoOut, rate);
        return powersOf(rig.play(60, size_t(rate)), rate, kTop);
    };
    double filtered = 0;
    for (int step = 0; step < 2000; ++step) filtered += 1 / (1 + std::pow((step + 0.5) * 10 / 23400, 8)) / 2000;
    const auto [below48, all48] = powersAt(48000);
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        const auto [below, all] = powersAt(rate);
        const double expected = rate > 48000 ? filtered : 1;
        EXPECT_NEAR(10 * std::log10(below / below48 / expected), 0, 0.2) << rate;
        if (rate > 48000) {
            EXPECT_NEAR(10 * std::log10(all / all48), 0, 0.2) << rate;
        }
    }
}

}  // namespace
