// The shortcuts of the machines against the plain way, one sample after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mod/envelope_machine.h"
#include "mod/free_runner.h"

namespace {

// Runs three copies of one machine in step: one a sample at a time, one into a buffer, one with no
// buffer at all. A failed ASSERT leaves only this function, so the caller still goes on to its
// next machine.
template <class Machine>
void expectStretchesMatchSingleSamples(Machine single) {
    Machine written = single, skipped = single;
    std::vector<float> buffer(100);
    for (int block = 0; block < 60; ++block) {
        for (Machine* machine : {&single, &written, &skipped}) {
            // All three need the same stage and key before any of them renders. The restart comes
            // at sample 400, and the key goes up at sample 3,500.
            if (block == 0) machine->stage = kStageStarted;
            if (block == 4) machine->stage = kStageRestart;
            machine->keyHold = block < 35;
        }
        const float writtenLast = written.render(buffer.data(), int(buffer.size()));
        // Each comparison moves the single-step copy on by one sample, so after the loop it stands
        // where the other two do and the stages can be compared.
        for (const float sample : buffer) ASSERT_NEAR(sample, single.render(nullptr, 1), 1e-4) << "block " << block;
        EXPECT_NEAR(writtenLast, buffer.back(), 1e-6);
        EXPECT_EQ(skipped.render(nullptr, int(buffer.size())), writtenLast);
        EXPECT_EQ(skipped.stage, single.stage);
    }
}

TEST(EnvelopeMachine, WritingSkippingAndSingleStepsAgreeOnEveryCurve) {
    for (int curve = 0; curve < curves::kCount; ++curve) {
        SCOPED_TRACE(vornwav_CurveName(curve));
        AdsrMachine adsr;
        adsr.delayIncrement = 31.25f;
        adsr.attack = {7.75f, -0.25f, 1, curve};
        adsr.holdIncrement = 4093;
        adsr.decay = {9.5f, 1, 0.5f, curve};
        adsr.sustainDecay = {1.25f, 0, 0, curve};
        adsr.sustainDecays = true;
        adsr.release = {3.5f, 0, 0.125f, curve};
        adsr.loop = EnvelopeMachine::Loop::kAfterRelease;
        expectStretchesMatchSingleSamples(adsr);

        AsrMachine asr;
        // Copies the shared base part alone, so both machines run with the same settings.
        static_cast<EnvelopeMachine&>(asr) = adsr;
        expectStretchesMatchSingleSamples(asr);
    }
}

TEST(Slope, AGlideEndsOnItsLevelHoweverFewSamplesItHas) {
    // The first increment takes one step to 4093 on a curve that ends at 4095, which leaves 1 -
    // 4093/4095 = 2/4095. The second passes the whole curve in its first step.
    for (const float increment : {segmentIncrement(0, 44100), 9000.0f}) {
        Slope slope;
        slope.segment = {increment, 1, 0};
        slope.restart();
        std::array<float, 5> out;
        const float last = slope.render(out.data(), int(out.size()));  // the value of the last sample
        EXPECT_EQ(out[1], 1);
        if (increment < 4096) {
            EXPECT_NEAR(out[2], 2.0 / 4095, 1e-6) << "the curve at 4093";
        }
        EXPECT_EQ(out.back(), 0) << increment;
        EXPECT_EQ(last, 0);
        EXPECT_TRUE(slope.ended());
    }
}

TEST(SkipCycle, LandsWhereRenderingDoes) {
    std::vector<float> out(256);
    // 700 blocks of 256 samples last about 4.06 s, so even 0.3 Hz completes a cycle, while at
    // 2,500 Hz each skip covers about 14.5.
    for (const float hertz : {0.3f, 23.f, 2500.f})
        for (const float duty : {0.5f, 0.07f, 0.8f})
            for (const int offset : {0, 5000, 12000})
                for (const bool looping : {true, false}) {
                    VornWaveOsc rendered{.freeRun = looping, .phaseOffset = offset};
                    vornwav_FreqToIncrementPW(hertz, duty, 44100, rendered.inc1, rendered.inc2);
                    VornWaveOsc skipped = rendered, read = rendered;
                    for (int block = 0; block < 700; ++block) {
                        vornwav_RenderCycle(rendered, out);
                        vornwav_SkipCycle(skipped, int(out.size()));
                        ASSERT_NEAR(vornwav_ReadAndSkipCycle(read, int(out.size())), out[0], 1e-5) << hertz << " Hz";
                        ASSERT_NEAR(skipped.phase, rendered.phase, 1e-6) << hertz << " Hz, duty " << duty;
                        ASSERT_EQ(skipped.cycles, rendered.cycles);
                        ASSERT_EQ(read.phase, skipped.phase);
                    }
                }
}

TEST(FreeRunner, TheOldestOrTheNewestHeldNoteLeads) {
    VornFreeRunner runner;
    for (const int note : {60, 64, 60, 67}) runner.registerNote(note);
    runner.unregisterNote(60);
    EXPECT_EQ(runner.firstNote(), 64);
    runner.replaceNote(67, 69);
    EXPECT_EQ(runner.newestNote(), 69);
    // Unregistering 60 took out both of its entries, so 64 and 69 are left and kMaxNotes - 2
    // places are free. A repeated note takes a place each time.
    for (int i = 2; i < VornFreeRunner::kMaxNotes; ++i) EXPECT_TRUE(runner.registerNote(1));
    EXPECT_FALSE(runner.registerNote(2));
}

}  // namespace
