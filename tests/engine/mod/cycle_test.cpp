// The LFO, the random generator and the step generator.
#include <gmock/gmock.h>

#include "engine/mod/mod_rig.h"

namespace {

using modcommon::kOutput;
using testing::ElementsAre;

TEST(Lfo, FollowsItsSpeedOrTheTempo) {
    using namespace modlfo;
    // The speed is 2 x 2.5 = 5 Hz, and the adjustment of -1 is added after that, giving the 4 Hz
    // measured below. The row's text leaves the adjustment out and shows 5.00Hz.
    ModRig rig(kVornType_Lfo, {{kSpeedF, 2}, {kRangeMult, 2.5}, {kSpeedAdjust, -1}}, 48000);
    EXPECT_NEAR(amplitudeAt(rig.render(96000), 4, 48000), 1, 0.01);
    EXPECT_EQ(rig.text(kSpeedF), "5.00Hz");

    rig.set(kClock, 1.5);
    rig.set(kSyncDiv, 6);  // eighths
    EXPECT_EQ(rig.text(kClock), "master");
    for (const float tempo : {90.f, 180.f}) {
        // Only the transport changes, with no row set again, so the rate must be followed live. At
        // 90 beats a minute there are 3 eighths a second, which is 90 / 30; at 180 there are 6.
        rig.engine.transport.ownMeter.tempo = tempo;
        EXPECT_NEAR(amplitudeAt(rig.render(96000), tempo / 30, 48000), 1, 0.01);
    }
}

TEST(Lfo, AOneShotRunsOneCycleForEachNote) {
    using namespace modlfo;
    // At 10 Hz and 44100 samples a second a cycle is 4410 samples: the top lies at 2205, and from
    // 4410 on the output must rest at its starting level. The second note shows that a finished
    // shot can be played again.
    ModRig rig(kVornType_Lfo, {{kLoop, 1}, {kSpeedF, 10}, {kPolarity, 0}, {kStartPhase, 90}});
    for (const int note : {60, 62}) {
        rig.noteOn(note);
        const Signal out = rig.render(9000);
        EXPECT_NEAR(out[0], -1, 1e-4);
        EXPECT_NEAR(out[2205], 1, 1e-4);
        for (const size_t i : {4420, 6615, 8999}) EXPECT_NEAR(out[i], -1, 1e-4);
    }
}

TEST(Lfo, TriggerModesPlaceANewVoice) {
    // Returns the first sample of a voice that starts while another is halfway through a rising
    // saw. A result of -1 means that it began its own cycle, and 0 that it took over the running
    // phase.
    const auto startOfSecondVoice = [](int mode, const kivMediaEvent& note) {
        ModRig rig(kVornType_Lfo, {{modlfo::kTrigMode, double(mode)}, {modlfo::kShape, shapes::kSawUp}}, 25600);
        const auto first = rig.newVoice(), second = rig.newVoice();
        first->Event(kivMakeNoteEvent(kEvent_NoteOn, 60, 100));
        rig.run({first.get()}, 25);  // half a cycle
        second->Event(note);
        return rig.run({second.get()}, 1, 1);
    };
    EXPECT_NEAR(startOfSecondVoice(kRetrigReset, midiNote(64)), -1, 1e-3);
    EXPECT_NEAR(startOfSecondVoice(kRetrigFree, midiNote(64)), 0, 1e-3);
    EXPECT_NEAR(startOfSecondVoice(kRetrigLegato, midiNote(64)), 0, 1e-3);
    EXPECT_NEAR(startOfSecondVoice(kRetrigLegato, kivMakeNoteEvent(kEvent_NoteOn, 64, 100)), -1, 1e-3);
    // A random phase has no fixed level, so the test asks only that it is not the reset's -1.
    EXPECT_GT(startOfSecondVoice(kRetrigRandom, midiNote(64)), -0.999);
}

TEST(Cycle, AnUnboundBlockReadsWhatABoundOneWrites) {
    const auto check = [](FourCC type, std::initializer_list<Setting> settings) {
        ModRig bound(type, settings), unbound(type, settings);
        bound.noteOn(50);
        unbound.noteOn(50);
        // Both rigs cover 200 sub-blocks of 256 samples, so reading 0 pairs with sample 255 and
        // reading 1 with sample 511. The rigs have separate engines and must make the same random
        // draws for this to hold.
        const Signal samples = bound.render(256 * 200), read = unbound.watch(kOutput, 200);
        EXPECT_GT(peak(read), 0.3);
        // What it publishes is its value at a render's last sample.
        for (size_t i = 0; i < read.size(); ++i) ASSERT_NEAR(read[i], samples[256 * i + 255], 1e-4) << fourCCText(type);
    };
    // At 17 and 23 Hz a cycle is about 2594 and 1917 samples, no multiple of 256, so steps change
    // at shifting places within a sub-block.
    check(kVornType_Lfo, {{modlfo::kSpeedF, 17}, {modlfo::kDutyCycle, 0.2}, {modlfo::kShape, shapes::kNoiseR0}});
    check(kVornType_Random, {{modrandom::kSpeedF, 23}, {modrandom::kSmoothing, 0.8}});
    check(kVornType_StepGen, {{modstep::kSpeedF, 23},
                              {modstep::stepParam(1, modstep::kStepLevelA), 0.8},
                              {modstep::stepParam(1, modstep::kStepSmooth), 0.9}});
}

TEST(Random, StepsOnceACycleWithinItsLevels) {
    using namespace modrandom;
    ModRig rig(kVornType_Random, {{kSpeedF, 10}, {kMinLevel, -0.2}, {kMaxLevel, 0.5}});
    rig.send({.code = kEvent_VoiceUpdate});
    // Unkeyed, its first step stands at a level from the first sample.
    const Signal first = rig.render(4000);
    // A cycle is 4410 samples, so 4000 stay inside the first step and must all be equal.
    EXPECT_THAT(first, testing::Each(testing::AllOf(testing::Eq(first[0]), testing::Ge(-0.2f), testing::Le(0.5f))));
    EXPECT_NE(first[0], 0);
    rig.noteOn(60);
    // 860 sub-blocks are 220160 samples, just under 50 cycles: one trigger at the note and 49 at
    // the later cycle starts, the last at sample 216090.
    EXPECT_EQ(countOn(rig.watch(kTrigOut, 860)), 50);
    // A hundred cycles give enough draws to come within 0.1 of both limits.
    const auto [lowest, highest] = std::ranges::minmax(rig.render(441000));
    EXPECT_THAT(lowest, testing::AllOf(testing::Ge(-0.2f), testing::Lt(-0.1f)));
    EXPECT_THAT(highest, testing::AllOf(testing::Gt(0.4f), testing::Le(0.5f)));

    rig.set(modcommon::kFreezeGate, 1);
    EXPECT_EQ(countOn(rig.watch(kTrigOut, 100)), 0);
    // The freeze stops the clocked steps but not a step asked for by hand, which shows as a
    // trigger in one sub-block. The row is left at 1, so setting 1 again makes no edge.
    rig.set(kTrigStep, 1);
    EXPECT_THAT(rig.watch(kTrigOut, 2), ElementsAre(1, 0));
    rig.set(kTrigStep, 1);
    EXPECT_THAT(rig.watch(kTrigOut, 1), ElementsAre(0)) << "only a rising edge counts";
}

TEST(Random, NeitherGlideNorPhaseRunsBackwards) {
    using namespace modrandom;
    ModRig slowGlide(kVornType_Random, {{kSpeedF, 25}, {kSmoothing, 1}, {kSmoothKeyTrack, 1}});
    slowGlide.noteOn(57);
    slowGlide.shred();
    // Freezing after the first sub-block stops new steps from restarting the glide, which itself
    // runs on. At 25 Hz a cycle is 1764 samples, and 25 of them make the 44100 expected, give or
    // take two sub-blocks.
    slowGlide.set(modcommon::kFreezeGate, 1);
    EXPECT_NEAR(countOn(slowGlide.watch(kSlopeGateBegin, 400)) * 256, 44100, 512) << "25 cycles";

    // 0.01 - 1 is below zero, and for ten seconds the phase must stand still instead of unwinding.
    // At 1.01 Hz a cycle then takes about 43660 samples, so the 51200 watched hold one trigger; a
    // phase that had run back would give none.
    ModRig stopped(kVornType_Random, {{kSpeedF, 0.01}, {kSpeedAdjust, -1}});
    stopped.noteOn(60);
    stopped.render(441000);
    stopped.set(kSpeedAdjust, 1);
    EXPECT_EQ(countOn(stopped.watch(kTrigOut, 200)), 1);
}

// The values that a signal holds for `samples` or more, in order.
Signal plateausOf(const Signal& signal, size_t samples) {
    Signal held;
    // Each pass takes the longest run of exactly equal samples. A moving glide therefore yields
    // only short runs, while neighbouring steps of the same level would merge into one.
    for (size_t start = 0, end; start < signal.size(); start = end) {
        end = start + 1;
        while (end < signal.size() && signal[end] == signal[start]) ++end;
        if (end - start >= samples) held.push_back(signal[start]);
    }
    return held;
}

// However short a step, and the glide into it, each reaches its level.
TEST(Cycle, FastStepsAndRandomsReachEachLevel) {
    for (const double hertz : {120.0, 250.0}) {
        SCOPED_TRACE(hertz);
        // Truncated to 367 samples at 120 Hz and 176 at 250 Hz. Half of that is the shortest
        // plateau counted, which leaves the glide the other half; the last step may be cut off by
        // the end of the render, hence cycles - 1.
        const size_t step = size_t(44100 / hertz), cycles = 12;
        ModRig steps(kVornType_StepGen, {{modstep::kRangeMult, 10}, {modstep::kSpeedF, hertz / 10}});
        for (int n = 0; n < 4; ++n) steps.set(modstep::stepParam(n, modstep::kStepLevelA), 0.2 * (n + 1));
        steps.noteOn(60);
        const Signal played = plateausOf(steps.render(step * cycles), step / 2);
        ASSERT_GE(played.size(), cycles - 1);
        for (size_t n = 0; n < played.size(); ++n) EXPECT_NEAR(played[n], 0.2 * double(n % 4 + 1), 1e-6) << n;

        using namespace modrandom;
        ModRig random(kVornType_Random, {{kRangeMult, 10}, {kSpeedF, hertz / 10}, {kMinLevel, -0.5}, {kMaxLevel, 1}});
        random.noteOn(60);
        // The copy must be taken before the render, which advances the engine's own generator.
        // Each draw maps to -0.5..1, so 0.4 becomes 0.1.
        VornXorShift draws = random.engine.randomLevels;
        const Signal drawn = plateausOf(random.render(step * cycles), step / 2);
        ASSERT_GE(drawn.size(), cycles - 1);
        for (size_t n = 0; n < drawn.size(); ++n) EXPECT_NEAR(drawn[n], -0.5 + 1.5 * draws.next(), 1e-6) << n;
    }
}

// A kit's modulators hear no key: their first step sounds from the first sample, and from a reset's.
TEST(Cycle, AStepGeneratorAndARandomStartOnTheirFirstStep) {
    using namespace modstep;
    ModRig steps(kVornType_StepGen, {{kSpeedF, 10}}, 44100, kVornSlot_KitMods);
    for (int n = 0; n < 4; ++n) steps.set(stepParam(n, kStepLevelA), 0.2 * (n + 1));
    EXPECT_NEAR(steps.render(256)[0], 0.2, 1e-6);
    // With the 256 samples before it, this passes two cycles of 4410 and stands in the third step,
    // at 0.6, so a return to 0.2 can only come from the reset.
    steps.render(44100 / 10 * 2);
    steps.set(modcommon::kResetTrig, 1);
    EXPECT_NEAR(steps.render(256)[0], 0.2, 1e-6) << "after a reset";

    ModRig random(kVornType_Random, {{modrandom::kMinLevel, -0.5}, {modrandom::kMaxLevel, 1}}, 44100,
                  kVornSlot_KitMods);
    VornXorShift draws = random.engine.randomLevels;
    EXPECT_NEAR(random.render(256)[0], -0.5 + 1.5 * draws.next(), 1e-6);
}

// A step lasts two sub-blocks.
struct Steps : ModRig {
    // 5120 / 10 gives 512 samples to a step. The note comes last, so that it starts with the rows
    // in place, and the B levels are multiples of 0.125, which a float holds exactly and can be
    // compared with EXPECT_EQ.
    explicit Steps(std::initializer_list<Setting> settings) : ModRig(kVornType_StepGen, settings, 5120) {
        set(modstep::kSpeedF, 10);
        for (int step = 0; step < modstep::kStepCount; ++step) {
            set(modstep::stepParam(step, modstep::kStepLevelA), 0.1 * (step + 1));
            set(modstep::stepParam(step, modstep::kStepLevelB), -0.125 * step);
        }
        noteOn(60);
    }

    // Advances one step for each digit and reads the second of its two sub-blocks. Each call goes
    // on from where the last one stopped.
    std::string played(int count) {
        std::string steps;
        while (count--) steps += char('0' + int(watch(modstep::kCurrentStep, 2)[1]));
        return steps;
    }
};

TEST(StepGen, PlaysItsStepsInEachDirection) {
    using namespace modstep;
    EXPECT_EQ(Steps({}).played(10), "0123012301");
    // A count of 7.9 plays eight steps, so the reverse run begins at 7.
    EXPECT_EQ(Steps({{kPlayDirection, kReverse}, {kSteps, 7.9}}).played(10), "7654321076");
    // Both end steps sound twice at the turn: 0123, 3210, then 01.
    EXPECT_EQ(Steps({{kPlayDirection, kForwardReverse}}).played(10), "0123321001");
    EXPECT_EQ(Steps({{kLooping, 0}}).played(7), "0123333");
    // A 2 followed by 0 occurs in neither the forward nor the reverse order of four steps, so it
    // proves a real jump.
    EXPECT_THAT(Steps({{kPlayDirection, kRandom}}).played(100),
                testing::AllOf(testing::MatchesRegex("[0-3]*"), testing::HasSubstr("3"), testing::HasSubstr("20")));
}

TEST(StepGen, AnInactiveStepMovesAllButTheMainOutput) {
    using namespace modstep;
    // Step 0 has full smoothing, yet a note must not glide into it. Step 1 is inactive: the main
    // output stays at 0.1 and not 0.2, while output B and the gate take that step's values.
    Steps rig({{stepParam(1, kStepActive), 0}, {stepParam(1, kStepGateOut), 1}, {stepParam(0, kStepSmooth), 1}});
    EXPECT_FLOAT_EQ(rig.render(512)[0], 0.1f) << "a note jumps to its step";
    EXPECT_FLOAT_EQ(rig.render(512).back(), 0.1f);
    EXPECT_EQ(rig.get(kOutputB), -0.125);
    EXPECT_EQ(rig.get(kGateOutSeq), 1);
    EXPECT_FLOAT_EQ(rig.render(512).back(), 0.3f) << "a glide of two samples";
    EXPECT_STREQ(rig->ParamInfo(stepParam(7, kStepTrigOut)).name, "8: TrigOut");
}

}  // namespace
