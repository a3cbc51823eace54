// Some recursions blow up when their coefficients jump, and some resonances run away at the ends of their ranges. The
// engine's output must stay finite and play on, and a filter's own level within its rails.
#include <gtest/gtest.h>

#include "dsp/rails.h"
#include "engine/filter/filter_rig.h"
#include "engine/support/engine_rig.h"

namespace {

struct Resonant {
    FourCC type;
    int resonance;
    float least, most;
};

constexpr Resonant kResonant[] = {
    {kVornType_Ladder, xladder::kResonance, 0, 1},     {kVornType_DiodeLadder, diodeladder::kResonance, 0, 1},
    {kVornType_Sk35, sk35::kResonance, 0.1f, 2},       {kVornType_Biquad, biquadblock::kQ, -1, 1},
    {kVornType_Resonator, resonator::kDamping, -1, 1}, {kVornType_Svf, svf2pole::kResonance, 0, 1},
    {kVornType_XPoleSvf, svfxpole::kResonance, 0, 1},
};

TEST(FilterDivergence, LeavesTheOutputFiniteAndTheNextNoteSounding) {
    constexpr int kCutoff = xladder::kCutoffS;
    for (const Resonant& filter : kResonant) {
        for (const float rate : {40000.0f, 200000.0f}) {
            SCOPED_TRACE(fourCCText(filter.type) + " at " + std::to_string(rate));
            const VornBlockAddress slot{kVornSlot_Filter1};
            EngineRig rig(rate);
            ASSERT_EQ(rig.setType(slot.slot, filter.type), KIV_OK);
            rig.noteOn(48);
            for (uint32_t jump = 0, random = 1; jump < 3000; ++jump) {
                random = random * 1664525 + 1013904223;
                rig.set(slot, kCutoff, random >> 31);
                rig.set(slot, filter.resonance, random >> 30 & 1 ? filter.most : filter.least);
                ASSERT_TRUE(isFinite(rig.render(1 + (random >> 24 & 7)).left));
            }

            rig.set(slot, kCutoff, 0.7);
            rig.set(slot, filter.resonance, (filter.least + filter.most) / 2);
            rig.post(kivMakeNoteKillEvent());
            rig.render(256);
            rig.noteOn(60);
            const Signal next = rig.render(8192).left;
            EXPECT_TRUE(isFinite(next));
            EXPECT_GT(peak(next), 1e-3);
        }
    }
}

Signal saw(size_t length, double hertz, double sampleRate) {
    Signal signal(length);
    for (size_t i = 0; i < length; ++i) {
        const double phase = hertz * double(i) / sampleRate;
        signal[i] = float(2 * (phase - std::floor(phase)) - 1);
    }
    return signal;
}

Settings plus(Settings settings, const Settings& more) {
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

constexpr float kPlus18Db = 8;  // where the engine clips its output

struct Edge {
    const char* what;
    FourCC type;
    Settings settings;
    int note;
    bool swept;  // the cutoff slider swings over its whole range 200 times a second
    float most = kPlus18Db;
};

// A full-scale saw for two seconds, with the cutoff moving between sub-blocks of 16 samples.
TEST(FilterDivergence, ResonancesAtTheEndsOfTheirRangesStayUnderEighteenDecibels) {
    using namespace std::numbers;
    constexpr double kRate = 48000;
    constexpr int kCutoff = xladder::kCutoffS;
    const Settings sk35Top{{sk35::kResonance, 2}, {sk35::kKeyTrack, 100}};
    const Settings diodeTop{{diodeladder::kResonance, 1}, {diodeladder::kGainComp, 2}};
    const Settings sixteen{{svfxpole::kResonance, 1}, {svfxpole::kPoles, 16}};
    const Settings undamped{{resonator::kDamping, 1}, {resonator::kDampFine, 0.1}, {resonator::kCutoffF, 4 * 440}};
    const Edge edges[] = {
        {"sk35 low pass tracking a high note", kVornType_Sk35, sk35Top, 108, false},
        {"sk35 swept", kVornType_Sk35, {{sk35::kResonance, 2}}, 60, true},
        {"diode ladder swept", kVornType_DiodeLadder, diodeTop, 60, true},
        {"16 low-pass sv sections", kVornType_XPoleSvf, sixteen, 60, false},
        {"16 high-pass sv sections", kVornType_XPoleSvf, plus(sixteen, {{svfxpole::kMode, 1}}), 60, false},
        // Its peak lies at a quarter of the cutoff, on the saw's fourth harmonic. The "Resonator" configuration drives
        // this block to +30 dBFS into its saturator, so its rails lie further out.
        {"resonator undamped", kVornType_Resonator, undamped, 60, false, 12 * kVornRailCeiling},
    };
    const Signal input = saw(2 * size_t(kRate), 110, kRate);
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.what);
        FilterRig rig(edge.type, edge.settings, kRate);
        rig.noteOn(edge.note);
        rig.subBlock = 16;
        Signal out;
        for (size_t done = 0; done < input.size(); done += size_t(rig.subBlock)) {
            if (edge.swept) rig.set(kCutoff, 0.5 + 0.5 * std::sin(2 * pi * 200 * double(done) / kRate));
            const Signal part(input.begin() + long(done), input.begin() + long(done) + rig.subBlock);
            const Signal rendered = rig.process(part, part).left;
            out.insert(out.end(), rendered.begin(), rendered.end());
        }
        EXPECT_TRUE(isFinite(out));
        EXPECT_LT(peak(out), edge.most);
        EXPECT_GT(peak(std::span(out).last(out.size() / 4)), 0.1) << "it still sounds";
    }
}

}  // namespace
