// What the parameters of the synthetic oscillators do.
#include <bit>
#include <functional>
#include <numeric>
#include <set>

#include "dsp/taper.h"
#include "dsp/wide.h"
#include "osc/math_ops.h"
#include "osc/osc_wave.h"
#include "osc/pen.h"
#include "osc/wave_sequence.h"
#include "osc_rig.h"

namespace {

using amoeba::operatorParam;
using shapetresk::waveParam;

const double kMiddle = frequencyOf(60);

const Settings kTwoOperators{{operatorParam(1, amoeba::kEnable), 1}, {operatorParam(0, amoeba::kOutEnable), 0}};

Settings rowsNamed(FourCC type, std::string_view name, double value) {
    const OscRig rig(type);
    Settings settings;
    for (int i = 0; i < rig->ParamCount(); ++i)
        if (rig->row(i).name == name) settings.emplace_back(i, value);
    return settings;
}

// Settings under which every row of a type has something to act on.
Settings richSettings(FourCC type) {
    Settings rich;
    // clang-format off
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, double>>{
             {"vel scale", 0.5}, {"velscale", 0.5}, {"num steps", type == kVornType_OscQuorvelin ? 15 : 7},
             {"step size", 1}, {"semi", 3}, {"track mode", 1}, {"key trk mode", 1}, {"key tracking", 50},
             {"mph.type", 1}, {"mph.shape", shapes::kTriangle}, {"morph", 0.4}, {"rootwave", 0.3}, {"op.enable", 1},
             {"prev.mode", amoeba::kPrevMath}, {"mod depth", 0.5}, {"osf.freq", 0.5}})
        rich = rich + rowsNamed(type, name, value);
    // clang-format on
    if (type == kVornType_OscQuorvelin) rich.emplace_back(waveParam(1, shapetresk::kWaveTrackMode), 0);
    if (type == kVornType_OscAmoeba)
        rich = rich + Settings{{operatorParam(1, amoeba::kTuneSemi), 5}, {operatorParam(3, amoeba::kTuneSemi), 2}};
    return rich;
}

// A note with a bend either way, a legato note, and a second turn of all the levels.
StereoSignal perform(FourCC type, const Settings& settings, const Settings& midway = {}) {
    OscRig rig(type, settings, OscRig::kStereoOut);
    StereoSignal all;
    const auto listen = [&](float bend) {
        rig.voice.pitchBend = bend;
        const StereoSignal part = rig.render(512, sine(512, 1000, kRate));
        all.left.insert(all.left.end(), part.left.begin(), part.left.end());
        all.right.insert(all.right.end(), part.right.begin(), part.right.end());
    };
    rig.noteOn(72, 70);
    listen(0.5f);
    rig.apply(midway);
    if (type == kVornType_OscAmoeba)
        rig.set(operatorParam(0, amoeba::kMixLevel), rig.get(operatorParam(0, amoeba::kMixLevel)) / 2);
    listen(-0.5f);
    rig.send(kivMakeNoteEvent(kEvent_NoteUpdate, 74, 70));
    listen(0);
    return all;
}

class SyntheticOsc : public testing::TestWithParam<FourCC> {};

INSTANTIATE_TEST_SUITE_P(, SyntheticOsc,
                         testing::Values(kVornType_OscQuorvelin, kVornType_OscQuorvelinEU, kVornType_OscShape,
                                         kVornType_OscShape2, kVornType_OscAmoeba),
                         [](const auto& info) { return fourCCText(info.param); });

TEST_P(SyntheticOsc, EveryNamedRowIsHeardAndStaysBoundedAtItsEnds) {
    const FourCC type = GetParam();
    const OscRig rig(type);
    const Settings rich = richSettings(type);
    for (int i = 0; i < rig->ParamCount(); ++i) {
        const VornParam& row = rig->row(i);
        const std::string_view name = row.name;
        if (!row.rw || !row.ena || name == "num waves") continue;
        Settings base = rich;
        if (name == "ext clk div") base.emplace_back(quorvelin_eu::kStepClockExt, 1);
        if (name == "step cycle" || name == "constpol") base = base + rowsNamed(type, "step frac", 0.7);
        if (name == "key track" && i > shapetresk::kFirstWave) base.emplace_back(i + 1, oscmodes::kTrackSelf);

        const StereoSignal usual = perform(type, base);
        float change = 0;
        for (const float value :
             {row.min, std::min(row.min + 1, row.max), std::lerp(row.min, row.max, 0.3f), row.max}) {
            const Settings tried{{i, value}};
            const StereoSignal out =
                name.starts_with("reset") ? perform(type, base, tried) : perform(type, base + tried);
            EXPECT_TRUE(isFinite(out.left) && peak(out.left) < 16) << i << " " << name;
            change += peak(difference(out.left, usual.left)) + peak(difference(out.right, usual.right));
        }
        EXPECT_GT(change, 0.01) << i << " " << name;
    }
}

TEST_P(SyntheticOsc, DrawingMatchesWhatItPlays) {
    for (const Settings& settings : {Settings{}, richSettings(GetParam())}) {
        OscRig rig(GetParam(), settings);
        rig->tuneRef = float(440 * 24 / kMiddle);  // note 60 has 2000 samples a cycle
        if (GetParam() == kVornType_OscAmoeba) rig.set(amoeba::kFilter, 1);
        const auto drawn = rig.draw(0, 500);
        const Signal played = rig.play(60, size_t(2000 * drawn.cycles));
        int apart = 0;  // a point on a jump may lie on either side of it
        for (size_t i = 0; i < 500; ++i)
            apart += std::abs(drawn.points[i] - played[i * size_t(4 * drawn.cycles)]) > 0.03 * peak(played);
        EXPECT_LT(apart, 25);
        EXPECT_GT(peak(drawn.points), 0.5);
    }
}

TEST_P(SyntheticOsc, ASavedBlockSoundsTheSame) {
    OscRig saved(GetParam(), richSettings(GetParam())), loaded(GetParam());
    if (GetParam() == kVornType_OscQuorvelinEU) saved.set(quorvelin_eu::waveParam(2, quorvelin_eu::kWaveSemi), -5);
    ASSERT_EQ(loaded.load(saved.save()), KIV_OK);
    EXPECT_EQ(loaded.save(), saved.save());
    EXPECT_EQ(loaded.play(50, 2000), saved.play(50, 2000));
}

// A pitch glides across a render, but a new note starts at its own. A legato note glides there in one render.
TEST_P(SyntheticOsc, ANewNoteStartsAtItsPitchAndALegatoNoteGlidesThere) {
    const auto firstRender = [](OscRig& rig) { return centsOff(pitchOf(rig.render(256).left), 84); };
    OscRig rig(GetParam());
    rig.play(48, 2048);
    rig.noteOn(84);
    EXPECT_NEAR(firstRender(rig), 0, 10);

    rig.play(48, 2048);
    rig.send(kivMakeNoteEvent(kEvent_NoteUpdate, 84, 127));
    EXPECT_LT(firstRender(rig), -300);  // a jump would be there at once
    EXPECT_NEAR(firstRender(rig), 0, 10);
}

// The wide build, which processors with AVX2 take, rounds as the baseline does: the same performance plays the same
// samples to the bit, with plain settings, rich ones and (for the operators) each way of modulating.
TEST_P(SyntheticOsc, TheWideBuildPlaysTheSameSamples) {
    if (!vorndsp_WideVectors()) GTEST_SKIP() << "this processor has no wide vectors";
    using namespace amoeba;
    std::vector<Settings> cases{{}, richSettings(GetParam())};
    if (GetParam() == kVornType_OscAmoeba) {
        for (const int mode : {kPrevPhase, kPrevFrequency, kPrevAmplitude})
            cases.push_back(kTwoOperators + Settings{{operatorParam(1, kPrevMode), mode},
                                                     {operatorParam(1, kModDepth), 0.3},
                                                     {operatorParam(1, kWavefold), 0.4},
                                                     {operatorParam(1, kMixPan), 0.6},
                                                     {kOversample, 4}});
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "case " << k);
        vorndsp_AllowWideVectors(false);
        const StereoSignal baseline = perform(GetParam(), cases[k], rowsNamed(GetParam(), "semi", -2));
        vorndsp_AllowWideVectors(true);
        const StereoSignal wide = perform(GetParam(), cases[k], rowsNamed(GetParam(), "semi", -2));
        ASSERT_EQ(baseline.left.size(), wide.left.size());
        for (size_t i = 0; i < baseline.left.size(); ++i) {
            ASSERT_EQ(std::bit_cast<uint32_t>(baseline.left[i]), std::bit_cast<uint32_t>(wide.left[i])) << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(baseline.right[i]), std::bit_cast<uint32_t>(wide.right[i])) << i;
        }
    }
}

TEST(OscBlocks, LevelChangesAreRampedAndBypassIsSilent) {
    OscRig rig(kVornType_OscQuorvelin,
               {{waveParam(1, shapetresk::kWaveShape), -1}, {waveParam(1, shapetresk::kWaveDc), 1}});
    rig.play(60, 256);
    EXPECT_EQ(rig.voice.activeSources, 1);
    rig.set(shapetresk::kLevel, 0);
    const Signal fade = rig.render(256).left;
    for (size_t i = 0; i < 256; ++i) ASSERT_NEAR(fade[i], 1 - double(i) / 256, 1e-4);

    rig.set(shapetresk::kLevel, 1);
    rig->PropSet(kVornPropID_Bypass, 1, nullptr);
    EXPECT_EQ(peak(rig.render(256).left), 0);
    EXPECT_EQ(rig.voice.activeSources, 2);
}

// The ear follows an operator's pitch more closely than its range tells only where that pitch moves the next
// operator's phase or speed; a partial or a voice of a unison that only joins the output is heard as an oscillator's
// pitch is, and its routes keep the range's rule alone.
TEST(Amoeba, AnOperatorsPitchIsFollowedCloselyOnlyWhereItModulatesTheNext) {
    using namespace amoeba;
    const struct {
        int nextMode;
        float gain;
    } cases[] = {{kPrevOff, 0}, {kPrevPhase, 1}, {kPrevFrequency, 1}, {kPrevAmplitude, 0}, {kPrevMath, 0}};
    for (const auto& c : cases) {
        OscRig rig(kVornType_OscAmoeba);
        for (int k = 0; k < kOperatorCount; ++k) rig.apply({{operatorParam(k, kEnable), 1}});
        rig.apply({{operatorParam(2, kPrevMode), c.nextMode}, {operatorParam(2, kModDepth), 0.5}});
        for (const int field : {kTuneCents, kTuneSemi, kTuneOctave}) {
            EXPECT_EQ(rig->ParamStrayGain(operatorParam(1, field)), c.gain) << c.nextMode << ", row " << field;
            for (const int k : {0, 2, 3}) EXPECT_EQ(rig->ParamStrayGain(operatorParam(k, field)), 0) << k;
        }
        EXPECT_EQ(rig->ParamStrayGain(operatorParam(1, kMixLevel)), 0);
    }
}

TEST(OscBlocks, TriggerModesDecideWhereANoteStarts) {
    const struct {
        int mode;
        bool restartsOnNote, restartsOnLegato;
    } cases[] = {{oscmodes::kReset, true, true},
                 {oscmodes::kFree, false, false},
                 {oscmodes::kLegato, true, false},
                 {oscmodes::kRandom, false, false}};
    for (const auto& c : cases) {
        OscRig rig(kVornType_OscShape, {{shapewaves::kTrigger, c.mode}});
        const Signal first = rig.play(60, 100);
        EXPECT_EQ(std::abs(rig.play(60, 100)[40] - first[40]) < 1e-4, c.restartsOnNote) << c.mode;
        rig.send(kivMakeNoteEvent(kEvent_NoteUpdate, 60, 127));
        // A running pen draws ahead of its output, so a legato restart is heard that much later than a note's.
        EXPECT_EQ(std::abs(rig.render(100).left[40 + VornPen::kLead] - first[40]) < 1e-4, c.restartsOnLegato) << c.mode;
    }
}

// While the gains stand still the wave goes straight into the ports; a restart must still reach it there.
TEST(WaveSequence, AStereoSlotGetsThePannedWaveAndAResetRestartsIt) {
    OscRig panned(
        kVornType_OscQuorvelin,
        {{waveParam(1, shapetresk::kWaveShape), -1}, {waveParam(1, shapetresk::kWaveDc), 1}, {shapetresk::kPan, 0.5}},
        OscRig::kStereoOut);
    panned.noteOn(60);
    panned.render(64);
    const StereoSignal steady = panned.render(64);
    const VornGainPair gains = vorndsp_BalanceGains(1, 0.5);
    EXPECT_FLOAT_EQ(steady.left[32], gains.left);
    EXPECT_FLOAT_EQ(steady.right[32], gains.right);

    OscRig rig(kVornType_OscQuorvelinEU);
    const Signal first = rig.play(60, 100);
    rig.render(100);
    rig.set(quorvelin_eu::kResetPhases, 1);
    // A running pen draws ahead of its output, so the restart is heard that much later than a note's.
    EXPECT_NEAR(rig.render(100).left[40], first[40 - VornPen::kLead], 1e-4);
}

// With a memo, a stretch that is one straight piece is drawn without the tracer; without one, always with it. Either
// way the samples must be the same.
TEST(WaveSequence, AStraightLineIsDrawnAsTheTracerDrawsIt) {
    vornosc_InitTables();
    const VornOscWave waves[] = {
        {.form = shapes::kSawUp},
        {.form = shapes::kSquare, .offset = 0.3f, .gain = -0.7f, .dc = 0.2f},
        {.form = shapes::kTriangle, .quantizeSteps = 4},  // held steps, but not at the highest pitch
        {.form = shapes::kPulse, .quantizeSteps = 100},   // steps too short to hear
        {.form = shapes::kSawDown, .duty = 0.3f},         // two speeds
        {.form = shapes::kSine},                          // curved
    };
    for (const VornOscWave& wave : waves) {
        // Most of these lie inside one piece; the others end it, once or many times.
        for (const double phase : {0.0, 0.2, 0.49, 0.93, 4000.6}) {
            for (const double increment : {3e-4, 0.005, 0.04}) {
                VornPen::Memory lineMemory{.value = 0.3f, .started = true}, tracedMemory = lineMemory;
                VornOscWave::Memo memo;
                VornPen line(lineMemory, 48), traced(tracedMemory, 48);
                wave.trace(line, phase, increment, VornPen::kLead, line.end(), 0, &memo);
                wave.trace(traced, phase, increment, VornPen::kLead, traced.end());
                std::array<float, 48> lineOut, tracedOut;
                line.finish(lineOut.data());
                traced.finish(tracedOut.data());
                EXPECT_EQ(lineOut, tracedOut) << wave.form << " " << phase << " " << increment;
                EXPECT_EQ(lineMemory.tail, tracedMemory.tail);
            }
        }
    }
}

// A render in which nothing happens, one piece of a lone wave, straight at a steady pitch or a parabola under a
// vibrato, is drawn without the pen's buffers. A buffer for pulses makes every render take the pen, and with the
// trigger off it marks none, so two machines that differ only in it must play the same samples to the bit through a
// vibrato, a restart, renders too short for the shorter way and renders of every length, in both builds.
TEST(WaveSequence, ARenderInWhichNothingHappensSoundsAsTheFullDrawing) {
    vornosc_InitTables();
    struct Case {
        VornOscWave wave;
        double increment;
    };
    const Case cases[] = {
        {{.form = shapes::kSawUp}, 1 / 730.0},  // most renders of 32 hold no corner
        {{.form = shapes::kSawUp}, 1 / 117.0},
        {{.form = shapes::kSquare, .offset = 0.3f, .gain = -0.7f, .dc = 0.2f}, 0.003},
        {{.form = shapes::kTriangle, .gain = 1e-3f}, 0.002},    // corners smaller than the pen's threshold of a bend
        {{.form = shapes::kSawUp, .offset = 0.5f}, 1 / 301.0},  // the main cycle restarts it half-way through a piece
    };
    constexpr int kCounts[] = {32, 32, 32, 37, 16, 8, 256, 20, 32, 64};
    const std::array<float, VornPen::kMaxCount> silence{};
    for (const bool wide : {false, true}) {
        vorndsp_AllowWideVectors(wide);
        for (const Case& test : cases) {
            VornWaveSequence straight, drawn;
            for (VornWaveSequence* sequence : {&straight, &drawn}) {
                sequence->settings.increment = test.increment;
                sequence->settings.steps[0] = {.wave = test.wave, .increment = test.increment};
                sequence->settle();
                sequence->restart(0.1);
            }
            for (int render = 0; render < 400; ++render) {
                // A vibrato from render 100 to 160, and a restart at 200.
                for (VornWaveSequence* sequence : {&straight, &drawn}) {
                    auto& settings = sequence->settings;
                    if (render >= 100 && render < 160) {
                        settings.increment = settings.steps[0].increment =
                            test.increment * (1 + 0.01 * std::sin(render * 0.7));
                        sequence->retune();
                    }
                    if (render == 200) sequence->restart(0.6);
                }
                const int count = kCounts[render % std::size(kCounts)];
                std::array<float, VornPen::kMaxCount> out{}, second{}, drawnOut{}, drawnSecond{}, pulses{};
                straight.render(silence.data(), silence.data(), out.data(), nullptr, count, 0.8f, second.data(), -0.5f);
                drawn.render(silence.data(), silence.data(), drawnOut.data(), pulses.data(), count, 0.8f,
                             drawnSecond.data(), -0.5f);
                using Bits = std::array<uint32_t, VornPen::kMaxCount>;
                ASSERT_EQ(std::bit_cast<Bits>(out), std::bit_cast<Bits>(drawnOut))
                    << wide << " " << &test - cases << " " << render;
                ASSERT_EQ(std::bit_cast<Bits>(second), std::bit_cast<Bits>(drawnSecond))
                    << wide << " " << &test - cases << " " << render;
            }
        }
    }
    vorndsp_AllowWideVectors(true);
}

TEST(WaveSequence, StepsShareThePassByTheWindowDuty) {
    using namespace shapetresk;
    Settings settings{{kNumSteps, 2}, {kStepSize, 2}, {kStepFrac, -0.5}, {kWindowDuty, 0.25}};
    for (int wave = 1; wave <= 3; ++wave)
        settings = settings + Settings{{waveParam(wave, kWaveShape), -1}, {waveParam(wave, kWaveDc), wave / 4.0}};
    OscRig rig(kVornType_OscQuorvelin, settings);
    EXPECT_EQ(rig.get(kNumWaves), 3);

    const auto drawn = rig.draw(oscmodes::kDrawPass, 60);
    EXPECT_EQ(drawn.cycles, 3);
    for (const auto& [mask, points] : {std::pair{1, 10}, {2, 30}, {4, 20}})
        EXPECT_EQ(std::ranges::count(drawn.masks, mask), points);
    EXPECT_EQ(rig.draw(oscmodes::kDrawNoDuty + 2, 2).points[0], 0.5f);

    const Signal out = rig.play(60, 2000);
    for (const auto& [cycles, value] : {std::pair{0.4, 0.25}, {0.6, 0.5}, {1.9, 0.5}, {2.1, 0.75}, {3.1, 0.25}})
        EXPECT_NEAR(out[size_t(cycles * kRate / kMiddle)], value, 1e-4) << cycles;
}

TEST(WaveSequence, SyncPinsAWaveToTheMainPitch) {
    using namespace shapetresk;
    const Settings fifth{{waveParam(1, kWaveShape), shapes::kSine}, {waveParam(1, kWaveSemi), 7}};
    const Signal free = OscRig(kVornType_OscQuorvelin, fifth + Settings{{waveParam(1, kWaveSync), 0}}).play(60, 8192);
    EXPECT_NEAR(levelAt(free, frequencyOf(67)), 1, 1e-3);
    const Signal synced = OscRig(kVornType_OscQuorvelin, fifth).play(60, 8192);
    EXPECT_LT(levelAt(synced, frequencyOf(67)), 1e-3);
    EXPECT_GT(levelAt(synced, kMiddle), 0.5);
}

// Events inside a sub-block keep their own times, here the restart of a lone wave by a pass longer than the cycle.
TEST(WaveSequence, ALoneWaveRestartsWithItsPassWhateverTheSubBlock) {
    using namespace shapetresk;
    const Settings synced{{kNumSteps, 0}, {kStepFrac, 0.5}, {waveParam(1, kWaveSync), oscmodes::kSyncWave}};
    OscRig whole(kVornType_OscQuorvelin, synced), split(kVornType_OscQuorvelin, synced);
    split.subBlock = 24;
    EXPECT_LT(peak(difference(whole.play(57, 3000), split.play(57, 3000))), 1e-4);
}

// A row that moves only the pitch, as a vibrato's route does, takes a shorter way than the rest: it sounds as a change
// that derives everything anew does, for a lone wave that glides as parabolas and for two steps that glide in slices.
// Note 57 under `start`, then each of the `changes` in turn: set alone, and set with the row `other` written again as
// it stands, which makes the block read all its rows. Both sounds, one after the other.
std::pair<Signal, Signal> retunedAndReread(FourCC type, const Settings& start, int other, const Settings& changes) {
    OscRig pitchOnly(type, start), everything(type, start);
    Signal a = pitchOnly.play(57, 700), b = everything.play(57, 700);
    for (const auto& [row, value] : changes) {
        pitchOnly.apply({{row, value}});
        everything.apply({{row, value}, {other, everything.get(other)}});
        const Signal more = pitchOnly.render(701).left, same = everything.render(701).left;
        a.insert(a.end(), more.begin(), more.end());
        b.insert(b.end(), same.begin(), same.end());
    }
    return {a, b};
}

TEST(WaveSequence, AChangeOfPitchAloneSoundsAsAChangeOfAnyRow) {
    using namespace shapetresk;
    for (const int steps : {0, 1}) {
        SCOPED_TRACE(testing::Message() << steps + 1 << " steps");
        const Settings start{{kNumSteps, steps}, {waveParam(2, kWaveShape), shapes::kSquare}};
        const auto [a, b] = retunedAndReread(kVornType_OscQuorvelin, start, kLevel,
                                             {{kTuneCents, 35},
                                              {kTuneSemi, -2},
                                              {waveParam(1, kWaveCents), -20},
                                              {waveParam(2, kWaveOctave), 1},
                                              {kTuneOctave, 1}});
        EXPECT_EQ(a, b);
        EXPECT_GT(peak(difference(a, OscRig(kVornType_OscQuorvelin, start).play(57, a.size()))), 0.1);
    }
}

// A vibrato's route sets the pitch at each render's end, and renders come in the lengths that a host's cuts and a fast
// route's asks leave: 128, 128 and 77 samples by turns, as buffers of 333 frames cut renders of 128, or 96 and 32.
// Whatever the lengths, the phase of an oscillator that glides as parabolas follows the vibrato's curve, so that no
// line stands beside the partials at the rate at which the lengths repeat. Lines between the renders' ends on the
// chord of each render left -105 and -111 dB. `makeRig` gives a saw at note 84; `cents` its tuning's parameter.
namespace {
void expectNoLineAtTheRendersRate(const std::function<OscRig()>& makeRig, int cents) {
    constexpr int kNote = 84;
    constexpr double kVibrato = 5.4, kCents = 40;  // hertz, and cents each way
    const struct {
        std::vector<int> lengths;
        double bound;  // dB
    } kCases[] = {{{128, 128, 77}, -109}, {{96, 32}, -115}};
    for (const auto& [lengths, bound] : kCases) {
        const int period = std::accumulate(lengths.begin(), lengths.end(), 0);
        SCOPED_TRACE(testing::Message() << "renders of " << lengths[0] << " first, repeating every " << period);
        OscRig rig = makeRig();
        rig.noteOn(kNote);
        Signal sound;
        for (int done = 0, turn = 0; done < 2 * int(kRate); ++turn) {
            rig.subBlock = lengths[size_t(turn) % lengths.size()];
            done += rig.subBlock;
            rig.set(cents, kCents * std::sin(2 * std::numbers::pi * kVibrato * done / kRate));
            const Signal part = rig.render(size_t(rig.subBlock)).left;
            if (done > kRate) sound.insert(sound.end(), part.begin(), part.end());
        }
        const double fundamental = frequencyOf(kNote);
        const double strength = spreadAmplitudeAt(sound, fundamental, kVibrato, kRate);
        ASSERT_GT(strength, 0.1);
        const double lines = staircaseDb(sound, fundamental, kVibrato, period, kRate, strength);
        testing::Test::RecordProperty("lines_dB_" + std::to_string(period), std::to_string(lines));
        EXPECT_LT(lines, bound);
    }
}
}  // namespace

TEST(WaveSequence, AVibratoInRendersOfChangingLengthsLeavesNoLineAtTheirRate) {
    using namespace shapetresk;
    expectNoLineAtTheRendersRate(
        [] {
            return OscRig(kVornType_OscQuorvelin,
                          {{waveParam(1, kWaveShape), shapes::kSawUp}, {waveParam(1, kWaveSync), oscmodes::kSyncNone}});
        },
        kTuneCents);
}

// The same for an amoeba's operator that joins the output, a partial: its pitch glides on a line whose mean is the
// curve's, so that its phase follows the vibrato's curve whatever the lengths of the renders.
TEST(Amoeba, AVibratoInRendersOfChangingLengthsLeavesNoLineAtTheirRate) {
    using namespace amoeba;
    expectNoLineAtTheRendersRate(
        [] {
            return OscRig(kVornType_OscAmoeba, {{operatorParam(0, kShape), shapes::kSawUp}});
        },
        operatorParam(0, kTuneCents));
}

// A jump of the pitch, and the corner where it goes on in a straight line, are no curve: each render glides on its
// chord, as renders of half the length do whose ends lie on the same chords (the pitch glides in increments, which
// go as the exponential of the cents).
TEST(WaveSequence, AJumpOfThePitchIsNoCurve) {
    using namespace shapetresk;
    // Cents at each 128 samples: standing, a jump of 60 across one render, then a slope of 2 each.
    const auto cents = [](int at) { return at <= 8 ? 0.0 : 60.0 + 2 * (at - 9); };
    const auto halfway = [](double a, double b) {
        return 1200 * std::log2((std::exp2(a / 1200) + std::exp2(b / 1200)) / 2);
    };
    const auto play = [&](bool halves) {
        OscRig rig(kVornType_OscQuorvelin,
                   {{waveParam(1, kWaveShape), shapes::kSawUp}, {waveParam(1, kWaveSync), oscmodes::kSyncNone}});
        rig.subBlock = halves ? 64 : 128;
        rig.noteOn(60);
        Signal sound;
        for (int at = 1; at <= 20; ++at)
            for (const double value :
                 halves ? std::vector{halfway(cents(at - 1), cents(at)), cents(at)} : std::vector{cents(at)}) {
                rig.set(kTuneCents, value);
                const Signal part = rig.render(size_t(rig.subBlock)).left;
                sound.insert(sound.end(), part.begin(), part.end());
            }
        return sound;
    };
    const Signal whole = play(false);
    EXPECT_LT(peak(difference(whole, play(true))), 1e-3 * peak(whole));
}

// A wave that tracks the key its own way keeps its own pitch when a vibrato's row moves the main one: the shorter way
// must not hand it the main pitch.
TEST(WaveSequence, AWaveOffTheMainTrackingKeepsItsPitchWhenOnlyThePitchMoves) {
    using namespace shapetresk;
    for (const auto& [mode, heard] : {std::pair{oscmodes::kTrackSelf, 66}, {oscmodes::kTrackOff, 60}}) {
        OscRig rig(kVornType_OscQuorvelin, {{waveParam(1, kWaveShape), shapes::kSine},
                                            {waveParam(1, kWaveSync), oscmodes::kSyncNone},
                                            {waveParam(1, kWaveTrackMode), mode},
                                            {waveParam(1, kWaveKeyTrack), 50}});
        rig.play(72, 512);
        rig.apply({{kTuneCents, 30}});
        rig.render(1024);
        const Signal out = rig.render(8192).left;
        EXPECT_NEAR(levelAt(out, frequencyOf(heard) * std::exp2(30 / 1200.0)), 1, 1e-3) << mode;
        EXPECT_LT(levelAt(out, frequencyOf(72) * std::exp2(30 / 1200.0)), 1e-3) << mode;
    }
}

// A wave's own rows retune it by whole semitones and octaves and by cents; rows that add up to nothing leave it at the
// main pitch, however it was reached.
TEST(WaveSequence, AWaveIsTunedByItsOwnRowsWhenOnlyThePitchMoves) {
    using namespace shapetresk;
    struct Case {
        float cents, semi, octave;
        double heard;  // cents from the main pitch
    };
    for (const Case& tuned : {Case{0, 0.6f, -0.9f, 0},
                              {0, -1, 0, -100},
                              {0, 0.9f, 1, 1200},
                              {30, 0, 0, 30},
                              {-0.f, -0.3f, 0, 0},
                              {100, -1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << tuned.cents << " cents, " << tuned.semi << " semi, " << tuned.octave);
        OscRig rig(kVornType_OscQuorvelin,
                   {{waveParam(1, kWaveShape), shapes::kSine}, {waveParam(1, kWaveSync), oscmodes::kSyncNone}});
        rig.play(60, 512);
        rig.apply({{kTuneCents, 20},
                   {waveParam(1, kWaveCents), tuned.cents},
                   {waveParam(1, kWaveSemi), tuned.semi},
                   {waveParam(1, kWaveOctave), tuned.octave}});
        rig.render(1024);
        const Signal out = rig.render(8192).left;
        EXPECT_NEAR(levelAt(out, frequencyOf(60) * std::exp2((20 + tuned.heard) / 1200)), 1, 1e-3);
    }
}

// A note after another takes its key and velocity as a fresh block takes its first note: the pitches and the levels
// that follow from them, main and wave by wave, leave nothing of the last note.
TEST(WaveSequence, ANoteAfterAnotherSoundsAsTheFirstNoteOfAFreshBlock) {
    using namespace shapetresk;
    const Settings start{{kTrigger, oscmodes::kReset},
                         {kNumSteps, 1},
                         {kVelScale, 1},
                         {kKeyTrack, 50},
                         {waveParam(2, kWaveShape), shapes::kSquare},
                         {waveParam(2, kWaveVelScale), 1},
                         {waveParam(2, kWaveVelCurve), 3}};
    for (const auto& [note, velocity] : {std::pair{48, 20}, {84, 127}, {60, 90}}) {
        SCOPED_TRACE(testing::Message() << "note " << note << ", velocity " << velocity);
        OscRig played(kVornType_OscQuorvelin, start);
        played.play(60, 700, 90);
        const Signal again = played.play(note, 700, velocity);
        EXPECT_EQ(again, OscRig(kVornType_OscQuorvelin, start).play(note, 700, velocity));
        EXPECT_GT(peak(again), 0.01);
    }
}

TEST(WaveSequence, APassFallsBackIntoStepAfterItsLengthHasMoved) {
    using namespace shapetresk;
    OscRig moved(kVornType_OscQuorvelin, {{kNumSteps, 1}, {kStepFrac, 0.3}}),
        still(kVornType_OscQuorvelin, {{kNumSteps, 1}});
    moved.play(60, 512), still.play(60, 512);
    moved.set(kStepFrac, 0);
    moved.render(512), still.render(512);
    EXPECT_LT(peak(difference(moved.render(512).left, still.render(512).left)), 1e-4);
}

TEST(WaveSequence, PlaysTheAudioInput) {
    const Signal in = sine(1000, 3000, kRate);
    for (const auto& [type, gain] :
         {std::pair{oscmodes::kInputLeft, 1}, {oscmodes::kInputRight, -1}, {oscmodes::kInputBoth, 0}}) {
        OscRig rig(kVornType_OscQuorvelin, {{waveParam(1, shapetresk::kWaveType), type}});
        rig.noteOn(60);
        const Signal out = rig.render(in.size(), in).left;
        for (size_t i = VornPen::kLead; i < in.size(); ++i)
            ASSERT_NEAR(out[i], float(gain) * in[i - VornPen::kLead], 1e-5) << type;
    }
}

TEST(WaveSequence, AnExternalClockMovesTheStepsAndThePulsesFollow) {
    using namespace quorvelin_eu;
    OscRig rig(kVornType_OscQuorvelinEU,
               {{kAllWaves + int(kWaveShape), -1},
                {quorvelin_eu::waveParam(2, kWaveDc), 1},
                {kNumSteps, 1},
                {kStepClockExt, 1},
                {kExtClockDiv, 2},
                {kTrigOutput, oscmodes::kTrigStep}},
               OscRig::kStereoOut);
    EXPECT_EQ(rig.set(quorvelin_eu::waveParam(1, kWaveType), oscmodes::kInputRight), KIV_ERR_VALUE_OUTOFRANGE);
    Signal clock(1000);
    for (size_t i = 50; i < clock.size(); i += 100) clock[i] = 1;
    rig.noteOn(60);
    const StereoSignal out = rig.render(clock.size(), clock);
    for (size_t i = 100; i < 1000; i += 200) EXPECT_NEAR(out.left[i], double(i / 200 % 2), 1e-4) << i;
    // Every second rise of the clock (150, 350 ...) moves the step, and its pulse comes the pen's lead later.
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out.right[i], i == 0 || i % 200 == 150 + VornPen::kLead) << i;
}

TEST(ShapeWaves, TuningAndItsPartsFollowEachOther) {
    OscRig rig(kVornType_OscShape, {{shapewaves::kTuning, -1250}});
    EXPECT_EQ(rig.get(shapewaves::kTuneOctave), -1);
    EXPECT_EQ(rig.get(shapewaves::kTuneCents), -50);
    rig.set(shapewaves::kTuneSemi, 3);
    EXPECT_EQ(rig.get(shapewaves::kTuning), -950);
}

TEST(ShapeWaves, TheShapeTypeSetsTheRangeAndForgetsNothing) {
    OscRig rig(kVornType_OscShape2,
               {{shapewaves::kShape, shapes::kSawUp}, {shapewaves2::kShapeType, oscmodes::kHarmonicPreset}});
    EXPECT_EQ(rig.text(shapewaves::kShape), "Hybrid");
    EXPECT_LT(rig.get(shapewaves::kShape), 10);
    EXPECT_EQ(rig.set(shapewaves::kShape, 10), KIV_ERR_VALUE_OUTOFRANGE);
    rig.set(shapewaves2::kShapeType, oscmodes::kShapeWave);
    EXPECT_EQ(rig.text(shapewaves::kShape), "saw up");
}

TEST(ShapeWaves, OversamplingCleansUpTheFold) {
    const auto aliasAt = [](int times) {
        OscRig rig(kVornType_OscShape2, {{shapewaves2::kWavefold, 1}, {shapewaves2::kOversample, times}});
        return worstAlias(rig.play(96, 8192), frequencyOf(96), 1);
    };
    EXPECT_GT(aliasAt(1), -40);
    EXPECT_LT(aliasAt(4), -80);
}

TEST(Amoeba, ModulationGivesTheSidebandsOfItsTheory) {
    using namespace amoeba;
    // A carrier three octaves above its modulator. Both depths give an index of 1.
    const Settings base = kTwoOperators + Settings{{operatorParam(1, kTuneOctave), 3}};
    const auto play = [&](int mode, double depth) {
        const Settings modulation{{operatorParam(1, kPrevMode), mode}, {operatorParam(1, kModDepth), depth}};
        return OscRig(kVornType_OscAmoeba, base + modulation).play(60, 8192);
    };
    for (const Signal& out : {play(kPrevPhase, 1 / (4 * std::numbers::pi)), play(kPrevFrequency, 1 / 64.0)})
        for (int n = 0; n < 3; ++n) EXPECT_NEAR(levelAt(out, (8 + n) * kMiddle), std::cyl_bessel_j(n, 1), 2e-3) << n;
    const Signal ring = play(kPrevAmplitude, 1);
    EXPECT_NEAR(levelAt(ring, 9 * kMiddle), 0.5, 3e-3);
    EXPECT_NEAR(levelAt(ring, 8 * kMiddle), 0, 1e-3);
}

TEST(Amoeba, AModulatedSawKeepsItsShapeAndSyncDoesNotAlias) {
    using namespace amoeba;
    const Settings saw = kTwoOperators + Settings{{operatorParam(1, kShape), shapes::kSawUp}};
    const Signal plain = OscRig(kVornType_OscAmoeba, saw).play(48, 4096);
    const Signal read =
        OscRig(kVornType_OscAmoeba, saw + Settings{{operatorParam(1, kPrevMode), kPrevPhase}}).play(48, 4096);
    EXPECT_LT(rms(difference(plain, read)), 0.06);

    const Settings sync{{operatorParam(1, kSyncPrev), 1}, {operatorParam(1, kTuneSemi), 7}};
    const Signal synced = OscRig(kVornType_OscAmoeba, saw + sync).play(96, 8192);
    EXPECT_LT(worstAlias(synced, frequencyOf(96), levelAt(synced, frequencyOf(96))), -90);
}

// A route on a tuning row retunes the operators alone; they sound as if every row had been read again, the synced
// operator's master pitch too.
TEST(Amoeba, AChangeOfPitchAloneSoundsAsAChangeOfAnyRow) {
    using namespace amoeba;
    const Settings start = kTwoOperators + Settings{{operatorParam(1, kSyncPrev), 1},
                                                    {operatorParam(1, kTuneSemi), 7},
                                                    {operatorParam(1, kShape), shapes::kSawUp},
                                                    {operatorParam(1, kPrevMode), kPrevPhase},
                                                    {operatorParam(1, kModDepth), 0.2}};
    const auto [a, b] = retunedAndReread(kVornType_OscAmoeba, start, operatorParam(1, kMixLevel),
                                         {{operatorParam(0, kTuneCents), 35},
                                          {operatorParam(1, kTuneSemi), 5},
                                          {operatorParam(0, kTuneOctave), 1},
                                          {operatorParam(1, kTuneCents), -20}});
    EXPECT_EQ(a, b);
    EXPECT_GT(peak(difference(a, OscRig(kVornType_OscAmoeba, start).play(57, a.size()))), 0.1);
}

TEST(Amoeba, AllMathOperationsDiffer) {
    const std::array other{0.5f, 0.2f, -0.5f, -0.2f, 0.6f, -0.7f};
    std::set<std::array<float, 6>> results;
    for (int operation = 0; operation < kMathOpCount; ++operation) {
        std::array own{0.3f, -0.4f, 0.3f, -0.4f, -0.1f, -0.1f};
        vornosc_MathOp(operation, other.data(), own.data(), int(own.size()));
        results.insert(own);
    }
    EXPECT_EQ(results.size(), size_t(kMathOpCount));
}

TEST(OscSplit, SendsItsChildrenLeftAndRightOrSumsThem) {
    for (const bool stereo : {true, false}) {
        OscRig rig(kVornType_OscSplit, {}, stereo ? OscRig::kStereoOut : OscRig::kMonoOut);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(rig->AddChild(kVornType_OscShape), KIV_OK);
        rig.set(shapewaves::kTuneOctave, 1, 2);
        EXPECT_NEAR(rig.draw(0, 400).points[100], 0.707, 0.02);
        rig.noteOn(60);
        const StereoSignal out = rig.render(8192);
        EXPECT_NEAR(levelAt(out.left, kMiddle), stereo ? 1 : 0.707, 1e-3);
        EXPECT_NEAR(levelAt(out.left, 2 * kMiddle), stereo ? 0 : 0.707, 1e-3);
        EXPECT_NEAR(levelAt(out.right, 2 * kMiddle), stereo, 1e-3);
    }
}

}  // namespace
