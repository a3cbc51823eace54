// What a route makes of a source's value, and what it leaves behind.
#include <functional>
#include <thread>

#include "engine/route/route_rig.h"
#include "engine/support/allocation_guard.h"
#include "params/filters.h"
#include "params/modulators.h"
#include "params/oscillators.h"
#include "params/system.h"

using namespace routing;

namespace {

using Modulation = RouteTest;

TEST_F(Modulation, EachModeGivesItsValueAndTheEditValueStays) {
    // From 2, in -10..10, with limits of -4 and 7; for a source of 0.25 and of -0.25.
    constexpr float kExpected[kSetModeCount][2]{{2.25, 1.75},  {4, -1},  {3.25, 0.5},   {0.5, -0.5}, {4, -4},
                                                {2.5, -3},     {2, 5},   {4, 2},        {2, 3.5},    {3.25, 2},
                                                {0.25, -0.25}, {-4, -4}, {-1.25, -1.25}};
    const auto dest = knobToProbe(kSumDirect);
    engine.set(dest, moddest::kSetMin, -4);
    engine.set(dest, moddest::kSetMax, 7);
    for (int mode = 0; mode < kSetModeCount; ++mode) {
        engine.set(dest, moddest::kSetMode, mode);
        for (const int side : {0, 1}) {
            turn(side ? -0.25 : 0.25);
            EXPECT_NEAR(probed(), kExpected[mode][side], kClose) << engine.text(dest, moddest::kSetMode);
        }
    }
    engine.set(dest, moddest::kSetMode, kSetScaled);
    turn(0.75);
    EXPECT_NEAR(probed(), 5, kClose);
    EXPECT_EQ(engine.get(probe, stdcontrol::kValue), 2);
}

// The kit has one copy for all voices, and the last voice to render sets it.
TEST_F(Modulation, AVoicesRoutePlaysABlockOfTheKit) {
    const auto source = engine.add({kVornSlot_VoiceRoutes}, kVornType_ModSource);
    const auto dest = engine.add(source, kVornType_ModDest);
    ASSERT_EQ(setRouteEnd(engine, source, kVornPropID_RouteSource, knob, stdcontrol::kTarget), 0);
    ASSERT_EQ(setRouteEnd(engine, dest, kVornPropID_RouteDest, probe, stdcontrol::kValue), 0);
    engine.set(dest, moddest::kSetMode, kSumDirect);
    EXPECT_NEAR(probed(), 2, kClose) << "no voice, no route";
    engine.noteOn(60);
    probed();
    EXPECT_NEAR(probed(), 2.5, kClose);
    EXPECT_EQ(engine.get(probe, stdcontrol::kValue), 2);
}

TEST_F(Modulation, RoutesOntoOneParameterChainAndStartAnewInEachPass) {
    knobToProbe(kSumDirect);
    knobToProbe(kMulDirect);
    for (int pass = 0; pass < 6; ++pass) EXPECT_NEAR(probed(), (2 + 0.5) * 0.5, kClose);
    engine.set(probe, stdcontrol::kValue, 4);
    EXPECT_NEAR(probed(), (4 + 0.5) * 0.5, kClose);
}

// The second route stands, but the first moves with a controller, which is no edit: the second starts from its value.
TEST_F(Modulation, ARouteThatStandsStartsFromWhatTheOneBeforeItWroteInThePass) {
    const auto first = knobToProbe(kSumDirect);
    knobToProbe(kMulDirect);
    engine.set(first, moddest::kModifierSelect, kAftertouch);
    for (const int pressure : {127, 0, 64}) {
        engine.midi(kMidi_ChannelPressure, pressure);
        for (int pass = 0; pass < 6; ++pass)
            EXPECT_NEAR(probed(), (2 + 0.5 * pressure / 127) * 0.5, kClose) << pressure << ", pass " << pass;
    }
}

// A chain sets its parameter once a pass, by its last route. A muted last route leaves it to the end of the pass.
TEST_F(Modulation, AChainWhoseLastRouteIsMutedStillSetsItsValue) {
    knobToProbe(kSumDirect);
    const auto last = knobToProbe(kMulDirect);
    EXPECT_NEAR(probed(), (2 + 0.5) * 0.5, kClose);
    engine.set(last, moddest::kMute, 1);
    for (int pass = 0; pass < 2; ++pass) EXPECT_NEAR(probed(), 2 + 0.5, kClose);
}

// Two rows of a ladder set each other. Whatever waits to be set, the ladder sees the sets in the order of the routes.
TEST_F(Modulation, TheSetsOntoOneBlockKeepTheOrderOfTheirRoutes) {
    const VornBlockAddress ladder{kVornSlot_KitEffect1};
    ASSERT_GE(engine.setType(ladder.slot, kVornType_Ladder), 0);
    const auto first = route(engine, knob, stdcontrol::kTarget, ladder, xladder::kCutoffS, 1, kSetScaled);
    route(engine, knob, stdcontrol::kTarget, ladder, xladder::kCutoffF, 1, kSetScaled);
    const auto last = route(engine, knob, stdcontrol::kTarget, ladder, xladder::kCutoffS, 1, kSetScaled);
    ASSERT_EQ(setRouteEnd(engine, meter, kVornPropID_RouteSource, ladder, xladder::kTuneNote), KIV_OK);
    const auto note = [&] {
        engine.render(256);
        return engine.get(meter, modsource::kOutput);
    };

    const float bySlider = note();
    engine.set(last, moddest::kMute, 1);
    const float afterHertz = note();
    engine.set(first, moddest::kMute, 1);
    const float byHertz = note();
    EXPECT_NE(bySlider, byHertz);
    EXPECT_EQ(afterHertz, byHertz);
}

// A route that reads the block between two routes of a chain finds the value of the first.
TEST_F(Modulation, ARouteReadsWhatTheRoutesBeforeItHaveWritten) {
    knobToProbe(kSumDirect);
    const auto reader = addControl(engine, 3, 0, true);
    engine.set(reader, stdcontrol::kRange, 1);
    route(engine, probe, stdcontrol::kControl, reader, stdcontrol::kValue, 1, kSetDirect);
    knobToProbe(kMulDirect);

    setRouteEnd(engine, meter, kVornPropID_RouteSource, reader, stdcontrol::kControl);
    for (int pass = 0; pass < 3; ++pass) EXPECT_NEAR(probed(), 2 + 0.5, kClose);
    setRouteEnd(engine, meter, kVornPropID_RouteSource, probe, stdcontrol::kControl);
    EXPECT_NEAR(probed(), (2 + 0.5) * 0.5, kClose);
}

TEST_F(Modulation, PolarityCurveLevelAndOffsetShapeTheValue) {
    const auto dest = knobToProbe(kSumScaled);
    const auto output = [&] { return probed(), engine.get(dest, moddest::kOutput); };
    turn(-0.25);
    for (const auto& [polarity, expected] :
         {std::pair{kUnipolar, 0.375}, {kRectified, 0.25}, {kRectichop, 0}, {kRectiflip, 0.75}, {kBipolar, -0.25}}) {
        engine.set(dest, moddest::kPolarity, polarity);
        EXPECT_NEAR(output(), expected, kClose);
    }

    const double half = (std::pow(1.5, 8) - 1) / 255;
    engine.set(dest, moddest::kCurve, 1);
    engine.set(dest, moddest::kLevel, 0.5);
    engine.set(dest, moddest::kOffset, 0.1);
    EXPECT_NEAR(output(), 0.1 - half * std::sin(0.25 * std::numbers::pi / 2), 1e-3);

    // The direct modes take level and offset alone, the offset in units of the source's range.
    engine.set(dest, moddest::kSetMode, kSetDirect);
    engine.set(knob, stdcontrol::kRange, 1);
    turn(-5);
    EXPECT_NEAR(probed(), -5 * half + 0.1 * 10, kClose);
    EXPECT_NEAR(engine.get(parentOf(dest), modsource::kOutput), -0.5, kClose);
}

TEST_F(Modulation, ModifiersFollowTheControllers) {
    const auto dest = knobToProbe(kSetDirect);
    engine.midi(kMidi_Controller, kMidiCC_ModWheel, 127);
    engine.midi(kMidi_PitchBend, 0, 0);
    engine.noteOn(60, 127);
    engine.set(dest, moddest::kModifierScale, 0.5);
    engine.set(dest, moddest::kModifierBias, 0.25);
    for (const auto& [modifier, factor] : {std::pair{kNoModifier, 1.0},
                                           {kModWheel, 0.75},
                                           {kPitchWheel, -0.75},
                                           {kAftertouch, 0.25},
                                           {kSustainPedal, 0.25},
                                           {kVelocity, 0.75}}) {
        engine.set(dest, moddest::kModifierSelect, modifier);
        EXPECT_NEAR(probed(), 0.5 * factor, 1e-3) << modifier;
    }
    engine.set(parentOf(dest), modsource::kModifierSelect, kPitchWheel);
    EXPECT_NEAR(probed(), -0.5 * 0.75, 1e-3);
}

TEST_F(Modulation, LagRisesAndFallsAtItsOwnSpeedsAtAnyRate) {
    const auto dest = knobToProbe(kSumScaled);
    const auto after = [&](double value, size_t frames) {
        turn(value);
        engine.render(frames);
        return engine.get(dest, moddest::kOutput);
    };
    engine.set(dest, moddest::kLagUp, 0.3);
    const float risen = after(1, 512);
    EXPECT_GT(risen, 0.02);
    EXPECT_LT(risen, 0.9);

    // Without a lag of its own, the way down is that of 200 Hz.
    EXPECT_NEAR(after(0, 64), risen * std::exp(-2 * std::numbers::pi * 200 * 64 / 48000), kClose);
    engine.setRate(96000);
    EXPECT_NEAR(after(1, 1024), risen, kClose);
}

// A route whose source stands sets what it set before, but only while nothing else that it follows moves.
TEST_F(Modulation, ARouteWhoseSourceStandsStillFollowsItsModifierAndItsLag) {
    const auto scaled = knobToProbe(kSetDirect);
    engine.set(scaled, moddest::kModifierSelect, kModWheel);
    engine.midi(kMidi_Controller, kMidiCC_ModWheel, 127);
    for (int pass = 0; pass < 3; ++pass) EXPECT_NEAR(probed(), 0.5, 1e-3);
    engine.midi(kMidi_Controller, kMidiCC_ModWheel, 32);
    EXPECT_NEAR(probed(), 0.5 * 32 / 127, 1e-3);

    // The lag steps every 16 samples however short the renders, and goes on while its target stands.
    engine.set(parentOf(scaled), modsource::kMute, 1);
    const auto lagged = knobToProbe(kSumScaled);
    engine.set(lagged, moddest::kLagUp, 0.3);
    turn(1);
    engine.render(512);
    const float risen = engine.get(lagged, moddest::kOutput);
    turn(0);
    for (int render = 0; render < 16; ++render) engine.render(4);
    EXPECT_NEAR(engine.get(lagged, moddest::kOutput), risen * std::exp(-2 * std::numbers::pi * 200 * 64 / 48000),
                kClose);
}

// A source's modifier moves the reading with a controller, which is no edit: a reading that leaves one at which the
// destinations stood, and stands again elsewhere, is followed there.
TEST_F(Modulation, AReadingThatMovesWithoutAnEditIsFollowedWhereverItStands) {
    const auto dest = knobToProbe(kSumDirect);
    engine.set(parentOf(dest), modsource::kModifierSelect, kAftertouch);
    for (const int pressure : {127, 0, 64, 127}) {
        engine.midi(kMidi_ChannelPressure, pressure);
        for (int pass = 0; pass < 6; ++pass)
            EXPECT_NEAR(probed(), 2 + 0.5 * pressure / 127, kClose) << pressure << ", pass " << pass;
    }
}

// Destinations that stand at one reading are not read again until something that their feed takes for granted changes:
// the rows of one of them, the value that it starts from, its bypass, a controller that scales it, or its value in
// place, which another container's route may write. A route takes a few passes to stand after a change, so each is
// followed by several.
TEST_F(Modulation, StandingDestinationsSeeWhatChangesBehindThem) {
    const auto dest = knobToProbe(kSumDirect);
    const auto spare = addControl(engine, 3, 0, true);
    const auto sibling = engine.add(parentOf(dest), kVornType_ModDest);
    ASSERT_EQ(setRouteEnd(engine, sibling, kVornPropID_RouteDest, spare, stdcontrol::kValue), KIV_OK);
    const auto settle = [&](float expected, const char* change) {
        for (int pass = 0; pass < 6; ++pass) EXPECT_NEAR(probed(), expected, kClose) << change << ", pass " << pass;
    };
    const auto writeFromThePatch = [&] {
        const auto source = engine.add({kVornSlot_PatchRoutes}, kVornType_ModSource);  // after the meter
        const auto other = engine.add(source, kVornType_ModDest);
        setRouteEnd(engine, source, kVornPropID_RouteSource, knob, stdcontrol::kTarget);
        setRouteEnd(engine, other, kVornPropID_RouteDest, probe, stdcontrol::kValue);
        engine.set(other, moddest::kSetMode, kSetDirect);
    };
    const struct {
        const char* change;
        std::function<void()> make;
        float expected;
    } kCases[]{
        {"an edit of its rows", [&] { engine.set(dest, moddest::kOffset, 0.1); }, 2.6f},
        // The running copy takes the edit too, and then holds what the route set before.
        {"an edit of its base to its result", [&] { engine.set(probe, stdcontrol::kValue, 2.6); }, 3.2f},
        {"bypassed and back",
         [&] {
             engine.setProp(dest, kVornPropID_Bypass, 1);
             settle(2.6f, "bypassed");
             engine.setProp(dest, kVornPropID_Bypass, 0);
         },
         3.2f},
        {"a controller that scales it",
         [&] {
             engine.set(dest, moddest::kModifierSelect, kAftertouch);
             engine.midi(kMidi_ChannelPressure, 127);
             settle(3.2f, "pressed");
             engine.midi(kMidi_ChannelPressure, 0);
         },
         2.6f},
        // It writes 0.5 after the meter has read; the kit's route must set its own again in every pass.
        {"another container's route onto its parameter", writeFromThePatch, 2.6f},
    };
    settle(2.5f, "at first");
    for (const auto& [change, make, expected] : kCases) {
        make();
        settle(expected, change);
    }
}

// A route that stands is left out only while nothing that it reads has changed, and another route may change its rows
// with no edit at all: here one that the mod wheel scales, which runs before it. The wheel moves while the first
// route's reading stands, and the next sub-block follows.
TEST_F(Modulation, AStandingRouteFollowsARouteOntoItsRows) {
    const struct {
        moddest::Param row;
        float atFirst, wheelUp, wheelDown;  // what the probe reads: the wheel down and the knob at 0.5, then at 0.25
    } kCases[]{
        {moddest::kLevel, 2.0f, 2.25f, 2.0f},  // the wheel gives the level 0 or 1
        {moddest::kMute, 2.5f, 2.5f, 2.25f},   // muted, it holds what it set at 0.5
    };
    for (const auto& [row, atFirst, wheelUp, wheelDown] : kCases) {
        EngineRig rig{48000, {.maxVoices = 4}};
        const auto dial = addControl(rig, 1, 0.5, true), target = addControl(rig, 2, 0, true);
        const auto reader = rig.add({kVornSlot_PatchRoutes}, kVornType_ModSource);
        rig.set(target, stdcontrol::kRange, 1);
        rig.set(target, stdcontrol::kValue, 2);
        setRouteEnd(rig, reader, kVornPropID_RouteSource, target, stdcontrol::kControl);
        // The route onto the rows comes first, so that it has set them when the other one runs.
        const auto onto = rig.add(rig.add(kRoutes, kVornType_ModSource), kVornType_ModDest);
        const auto dest = route(rig, dial, stdcontrol::kTarget, target, stdcontrol::kValue, 1, kSumDirect);
        ASSERT_EQ(setRouteEnd(rig, parentOf(onto), kVornPropID_RouteSource, addControl(rig, 3, 1), stdcontrol::kTarget),
                  KIV_OK);
        ASSERT_EQ(setRouteEnd(rig, onto, kVornPropID_RouteDest, dest, row), KIV_OK) << row;
        rig.set(onto, moddest::kSetMode, kSetDirect);
        rig.set(onto, moddest::kModifierSelect, kModWheel);
        const auto settle = [&](float expected, const char* when) {
            for (int pass = 0; pass < 6; ++pass) {
                rig.render(256);
                EXPECT_NEAR(rig.get(reader, modsource::kOutput) * 10, expected, kClose) << row << when << pass;
            }
        };

        rig.midi(kMidi_Controller, kMidiCC_ModWheel, 0);
        settle(atFirst, ", wheel down at first, pass ");
        rig.midi(kMidi_Controller, kMidiCC_ModWheel, 127);
        rig.set(dial, stdcontrol::kValue, 0.25);
        settle(wheelUp, ", wheel up, pass ");
        rig.midi(kMidi_Controller, kMidiCC_ModWheel, 0);
        settle(wheelDown, ", wheel down again, pass ");
    }
}

TEST_F(Modulation, FreezeHoldsTheReading) {
    const auto dest = knobToProbe(kSumDirect);
    for (const auto& frozen : {dest, parentOf(dest)}) {
        turn(0.5);
        probed();
        engine.set(frozen, moddest::kFreeze, 1);
        turn(1);
        EXPECT_NEAR(probed(1024), 2.5, kClose);
        engine.set(frozen, moddest::kFreeze, 0);
        EXPECT_NEAR(probed(), 3, kClose);
    }
}

TEST_F(Modulation, AMutedRouteKeepsItsValueAndOneThatGoesGivesItBack) {
    const auto dest = knobToProbe(kSumDirect);
    for (const auto& block : {dest, parentOf(dest), kRoutes}) {
        for (const bool byBypass : {false, true}) {
            for (const int stopped : {0, 1, 0}) {
                byBypass ? engine.setProp(block, kVornPropID_Bypass, stopped)
                         : engine.set(block, moddest::kMute, stopped);
                engine.add({kVornSlot_KitMods}, kVornType_Lfo);  // the ends are looked up anew before the next pass
                EXPECT_NEAR(probed(), stopped && byBypass ? 2 : 2.5, kClose);
            }
        }
    }
    setRouteEnd(engine, dest, kVornPropID_RouteDest, {}, 0);
    EXPECT_NEAR(probed(), 2, kClose);
    knobToProbe(kSumDirect);
    EXPECT_NEAR(probed(), 2.5, kClose);
    engine.add({kVornSlot_KitControls}, kVornType_Control);  // two edits between the same two passes
    engine.setType(kRoutes.slot, kVornType_Routes);
    EXPECT_NEAR(probed(), 2, kClose);
}

// "Mute all" holds every route of its container where it stands, also when it comes with a kit that is loaded.
TEST_F(Modulation, MuteAllHoldsTheRoutesOfItsContainerAlsoInALoadedKit) {
    knobToProbe(kSumDirect);
    EXPECT_NEAR(probed(), 2.5, kClose);
    engine.set(kRoutes, routelist::kMuteAll, 1);
    turn(-0.5);
    EXPECT_NEAR(probed(), 2.5, kClose);
    const auto kit = engine.save();
    engine.set(kRoutes, routelist::kMuteAll, 0);
    EXPECT_NEAR(probed(), 1.5, kClose);
    ASSERT_GE(engine.load(kit), 0);
    EXPECT_NEAR(probed(), 2, kClose) << "a loaded kit starts from its rows, and its muted routes leave them";
    engine.set(kRoutes, routelist::kMuteAll, 0);
    EXPECT_NEAR(probed(), 1.5, kClose);
}

TEST(RouteRemoval, GivesBackTheRowsThatItsDestinationOverwrites) {
    using namespace quorvelin_eu;
    const struct {
        FourCC slot, type;
        int setRow;
        double value;
        int routedRow;
    } cases[]{
        {kVornSlot_Osc1, kVornType_OscQuorvelinEU, waveParam(1, kWaveLevel), 0.25, kAllWaves + int(kWaveLevel)},
        {kVornSlot_Filter1, kVornType_Ladder, xladder::kCutoffF, 18000, xladder::kTuneNote},  // above the highest note
    };
    for (const auto& [slot, type, setRow, value, routedRow] : cases) {
        EngineRig plain(48000, {.maxVoices = 1}), routed(48000, {.maxVoices = 1});
        const auto control = addControl(routed, 1, 0.5);
        for (EngineRig* rig : {&plain, &routed}) {
            rig->setType(slot, type);
            rig->set({slot}, setRow, value);
            rig->noteOn(69);
        }
        const auto dest = route(routed, control, stdcontrol::kTarget, {slot}, routedRow, -1);
        for (EngineRig* rig : {&plain, &routed}) rig->render(4800);
        ASSERT_EQ(routed.remove(dest), KIV_OK);
        for (EngineRig* rig : {&plain, &routed}) rig->render(4800);
        const double expected = amplitudeAt(plain.render(4800).left, 11000, 48000);
        EXPECT_GT(expected, 1e-5);
        EXPECT_NEAR(amplitudeAt(routed.render(4800).left, 11000, 48000), expected, 0.02 * expected) << routedRow;
    }
}

TEST_F(Modulation, WildValuesAreRefusedOrStayFinite) {
    const auto dest = knobToProbe(kSumScaled);
    for (int index = 0; index < moddest::kParamCount; ++index)
        for (const float bad : {NAN, INFINITY}) EXPECT_EQ(engine.set(dest, index, bad), KIV_ERR_VALUE_OUTOFRANGE);
    EXPECT_EQ(engine.set(dest, -1, 0), KIV_ERR_INVALID_PARAM);

    engine.set(dest, moddest::kLevel, 1e30);
    EXPECT_NEAR(probed(), 6, kClose);
    engine.set(dest, moddest::kModifierSelect, kVelocity);
    engine.set(dest, moddest::kLagUp, 0.1);
    for (const int index : {moddest::kCurve, moddest::kOffset, moddest::kModifierScale, moddest::kModifierBias})
        engine.set(dest, index, 3e38);
    EXPECT_NEAR(probed(), 10, kClose);
    EXPECT_TRUE(std::isfinite(engine.get(dest, moddest::kOutput)));
    EXPECT_EQ(engine.text(dest, moddest::kCurve), "null");
}

TEST_F(Modulation, AutomationFromTheAudioThreadArrivesInTheNextSubBlock) {
    knobToProbe(kSumDirect);
    probed();
    std::thread([&] {
        std::array<float, 8> left, right;
        const KIVAX_AUDIO_BLOCK block{.frames = 8, .numOutputs = 2, .outputs = {left.data(), right.data()}};
        const auto turnAndRender = [&] {
            engine.set({kVornSlot_Controls, kVornPath_ControlId}, 1, -1);
            VornSyn_Shred(engine.id, block, nullptr);
        };
        EXPECT_EQ(heapCallsIn(turnAndRender), 0);
    }).join();
    EXPECT_NEAR(engine.get(meter, modsource::kOutput) * 10, 1, kClose);
    EXPECT_EQ(engine.get(knob, stdcontrol::kTarget), -1);
}

TEST_F(Modulation, EachVoiceHasItsOwnAndEditsUnderNotesLeaveNothingStuck) {
    const VornBlockAddress mods{kVornSlot_VoiceMods}, osc{kVornSlot_Osc1};
    const auto spare = engine.add(mods, kVornType_Lfo), state = engine.add(mods, kVornType_VoiceState);
    engine.set(osc, shapetresk::waveParam(1, shapetresk::kWaveShape), 1);
    const auto dest = route(engine, state, vctlstate::kOnVelocity, osc, shapetresk::kTuneOctave, 1, kSumDirect);
    ASSERT_TRUE(dest.path);
    engine.noteOn(69, 127);
    engine.noteOn(60, 1);

    const auto expectPitch = [&](double frequency) {
        engine.render(4096);
        const Signal sound = engine.render(16384).left;
        EXPECT_GT(amplitudeAt(sound, frequency, 48000), 0.3 * peak(sound)) << frequency;
    };
    expectPitch(880);

    // The source moves up, and the route follows it.
    engine.remove(spare);
    EXPECT_EQ(endOf(parentOf(dest), kVornPropID_RouteSourceInfo).path, 1u);
    expectPitch(880);

    // A block that is put back as it was saved is the same block.
    engine.load(engine.save(kVornPropID_BlockBuffer, osc), kVornPropID_BlockBuffer, osc);
    expectPitch(880);

    engine.setProp({mods.slot, 1}, kVornPropID_ObjID, kVornType_Lfo);
    EXPECT_EQ(endOf(parentOf(dest), kVornPropID_RouteSourceInfo).slot, kFourCCNone);
    expectPitch(440);

    engine.setType(osc.slot, kVornType_OscShape);
    EXPECT_EQ(endOf(dest, kVornPropID_RouteDestInfo).slot, kFourCCNone);
    EXPECT_TRUE(isFinite(engine.render(1024).left));
}

TEST_F(Modulation, RoutesModulateRoutesEvenInACircle) {
    const auto first = knobToProbe(kSumDirect);
    const auto second = route(engine, knob, stdcontrol::kTarget, first, moddest::kOffset, 1, kSetDirect);
    EXPECT_NEAR(probed(512), 3, kClose);

    setRouteEnd(engine, first, kVornPropID_RouteDest, second, moddest::kSetMin);
    setRouteEnd(engine, second, kVornPropID_RouteDest, first, moddest::kSetMin);
    char name[kVornLongTextSize];
    engine.getProp(first, kVornPropID_ObjLongName, 0, name);
    EXPECT_STREQ(name, "trg: trg: trg: mod destination.mod set min");
    EXPECT_EQ(engine.text(first, moddest::kSetMin), engine.text(second, moddest::kSetMin));
}

}  // namespace
