// Choosing ends, ordering and listing routes, and saving them.
#include <gmock/gmock.h>

#include <set>

#include "engine/route/route_rig.h"
#include "engine/support/block_rig.h"
#include "params/filters.h"
#include "params/modulators.h"
#include "params/system.h"

using namespace routing;

namespace {

using Blocks = std::vector<VornBlockAddress>;

class RouteEditing : public RouteTest {
protected:
    // Joins the position texts of a container's routes, in the order of the routes and not of
    // their places. Rows count from 0, while the paths of children count from 1.
    std::string order(VornBlockAddress block, int firstRow) {
        std::string shown;
        for (int child = 0; child < engine.childCount(block); ++child)
            shown += engine.text(block, firstRow + child) + ' ';
        return shown;
    }

    Blocks list(VornBlockAddress asked, FourCC property) {
        VornBlockList found;
        EXPECT_GE(engine.getProp(asked, property, 0, &found), 0);
        // The two pointers make the vector copy the range, so the result does not depend on the
        // local list.
        return {found.blocks, found.blocks + found.count};
    }

    // The record goes both ways: it carries the block that is asked about in, and the blocks that
    // were found out.
    Blocks query(FourCC property, VornBlockAddress block) {
        VornRouteQuery record{block, {}};
        EXPECT_GE(engine.getProp(kRoutes, property, 0, &record), 0);
        return {record.found.blocks, record.found.blocks + record.found.count};
    }

    // Every text of a block and of those below it.
    static std::string shown(EngineRig& rig, VornBlockAddress block) {
        std::string texts;
        for (int index = 0; index < rig.getProp(block, kVornPropID_ParmCount); ++index)
            texts += rig.text(block, index) + '|';
        for (int child = 1; child <= rig.childCount(block); ++child)
            texts += shown(rig, {block.slot, vornChildPath(block.path, child)});
        return texts;
    }
};

TEST_F(RouteEditing, EveryListedOptionCanBeChosenByItsIdsAndByItsSelectors) {
    engine.add({kVornSlot_VoiceMods}, kVornType_Lfo);
    engine.setType(kVornSlot_Osc1, kVornType_OscShape);
    const auto source = engine.add({kVornSlot_VoiceRoutes}, kVornType_ModSource);
    const auto dest = engine.add(source, kVornType_ModDest);

    for (const bool isSource : {true, false}) {
        const auto block = isSource ? source : dest;
        const FourCC infoProperty = isSource ? kVornPropID_RouteSourceInfo : kVornPropID_RouteDestInfo;
        VornRouteOptionList all;
        engine.getProp(block, isSource ? kVornPropID_RouteSourceOptions : kVornPropID_RouteDestOptions, 0, &all);
        // Guards the loop below, which would check little or nothing if the list came back short.
        ASSERT_GT(all.options.size(), 20u);
        EXPECT_EQ(all.options.front().slot, kFourCCNone);
        EXPECT_STREQ(all.options.back().zoneName, "system");

        int lastOption = 0;
        for (const VornRouteOption& option : all.options) {
            SCOPED_TRACE(std::string(option.blockName) + " " + option.paramName);
            // Option numbers rise by one within a block and start again at 0 with the next one.
            EXPECT_TRUE(option.paramOption == 0 || option.paramOption == lastOption + 1);
            lastOption = option.paramOption;

            // Goes from the widest selector to the narrowest. The modsource indices are used for
            // the destination block too, so the two kinds of block must keep these three selectors
            // at the same places.
            engine.set(block, modsource::kZone, option.zoneIndex);
            engine.set(block, modsource::kBlock, option.blockIndex);
            engine.set(block, modsource::kParam, option.paramOption);
            const VornRouteOption selected = endOf(block, infoProperty);
            EXPECT_EQ(std::tie(selected.slot, selected.path, selected.paramIndex, selected.type),
                      std::tie(option.slot, option.path, option.paramIndex, option.type));

            // The other way round: the option goes in as a whole, and the selectors must read as
            // the option says.
            ASSERT_EQ(engine.setProp(block, isSource ? kVornPropID_RouteSource : kVornPropID_RouteDest, 0, &option), 0);
            EXPECT_EQ(int(engine.get(block, modsource::kBlock)), option.blockIndex);
            EXPECT_EQ(engine.text(block, modsource::kParam), option.paramName);
        }
    }
}

// Of the system, the settings below 67 that are the rows themselves.
TEST_F(RouteEditing, ADestinationLiesInTheRoutesScopeOrOneAroundIt) {
    using namespace sysblock;
    engine.setType(kVornSlot_PatchEffect, kVornType_Delay);
    engine.setType(kVornSlot_KitEffect1, kVornType_Delay);
    const struct {
        // The scopes nest: a voice route reaches the voice, the patch and the kit, a patch route
        // the patch and the kit, and a kit route the kit.
        FourCC routes;
        std::set<FourCC> listed, unlisted;
    } cases[]{
        {kVornSlot_VoiceRoutes, {kVornSlot_Osc1, kVornSlot_Amp, kVornSlot_PatchEffect, kVornSlot_KitEffect1}, {}},
        {kVornSlot_PatchRoutes, {kVornSlot_PatchEffect, kVornSlot_KitEffect1}, {kVornSlot_Osc1, kVornSlot_Amp}},
        {kVornSlot_KitRoutes, {kVornSlot_KitEffect1}, {kVornSlot_Osc1, kVornSlot_PatchEffect}},
    };
    for (const auto& [routes, listed, unlisted] : cases) {
        SCOPED_TRACE(fourCCText(routes));
        const auto dest = engine.add(engine.add({routes}, kVornType_ModSource), kVornType_ModDest);
        VornRouteOptionList all;
        ASSERT_GE(engine.getProp(dest, kVornPropID_RouteDestOptions, 0, &all), 0);
        std::set<FourCC> slots;
        std::vector<int> system;
        for (const VornRouteOption& option : all.options) {
            // Entries without a parameter, which have a negative index, cannot be an end and would
            // add their slots to the set.
            if (option.paramIndex < 0) continue;
            slots.insert(option.slot);
            if (option.slot == kVornSlot_System) system.push_back(option.paramIndex);
        }
        for (const FourCC slot : listed) EXPECT_TRUE(slots.contains(slot)) << fourCCText(slot);
        for (const FourCC slot : unlisted) EXPECT_FALSE(slots.contains(slot)) << fourCCText(slot);
        // Asks for exactly these settings in this order, so a system setting that becomes a
        // destination by accident fails here. The list is the same for the three scopes.
        EXPECT_THAT(system, testing::ElementsAre(kProcBufSet, kVoiceLimit, kClockSource, kSyncMode, kTrakEvents));
    }
}

TEST_F(RouteEditing, ChoosingAnEndKeepsTheSettingsAndOnlyANewDestinationResetsTheLimits) {
    const auto dest = knobToProbe(kMulDirect), source = parentOf(dest);
    EXPECT_EQ(engine.text(source, modsource::kBlock), "PKCT:1:ctl: untitled");
    engine.set(dest, moddest::kLevel, -1);
    engine.set(dest, moddest::kSetMin, -0.5);

    VornRouteOptionList dests;
    engine.getProp(kRoutes, kVornPropID_RouteDestList, 1, &dests);
    ASSERT_EQ(dests.options.size(), 1u);
    EXPECT_STREQ(dests.options[0].paramName, "ctl value");
    setRouteEnd(engine, source, kVornPropID_RouteSource, knob, stdcontrol::kControl);
    EXPECT_EQ(setRouteEnd(engine, source, kVornPropID_RouteSource, knob, stdcontrol::kValue), KIV_ERR_NOT_FOUND);
    engine.add({kVornSlot_KitControls}, kVornType_Control);
    engine.set(dest, moddest::kParam, 999);
    // The route multiplies the probe's 2 by the knob's 0.5 and the level -1, which is -1, and
    // kSetMin holds it at -0.5. Choosing the same source again, a refused source, one more control
    // in the kit and a selector far past its list have left that as it was.
    EXPECT_NEAR(probed(), -0.5, kClose);

    // Out of the route's reach, absent, or no destination.
    for (const auto& [block, index] : {std::pair{VornBlockAddress{kVornSlot_Amp}, 0},
                                       {{probe.slot, 9}, 4},
                                       {probe, 1024},
                                       {probe, stdcontrol::kTarget}})
        EXPECT_EQ(setRouteEnd(engine, dest, kVornPropID_RouteDest, block, index), KIV_ERR_NOT_FOUND);
    EXPECT_NEAR(probed(), -0.5, kClose);

    setRouteEnd(engine, dest, kVornPropID_RouteDest, probe, stdcontrol::kValue);
    // Setting the destination through its property put the limits back to the full range of the
    // probe, -10 to 10, so the -1 now gets through.
    EXPECT_NEAR(probed(), -1, kClose);
    EXPECT_EQ(engine.get(dest, moddest::kSetMin), -10);

    // A narrower range takes the limits with it.
    engine.set(probe, stdcontrol::kMax, 5);
    EXPECT_EQ(engine.get(dest, moddest::kSetMax), 5);
    EXPECT_EQ(info(dest, moddest::kSetMax).max, 5);
}

TEST_F(RouteEditing, PositionsDecideTheOrderAndFollowTheirRoutes) {
    constexpr int kFirst = routelist::kFirstPosition;
    engine.setType(kRoutes.slot, kVornType_Routes);
    // Rows belong to the routes in the order they were added: sum, multiply, set. With the probe
    // at 2 and the knob at 0.5 they give 2 + 0.5 = 2.5, then 1.25, and the last one replaces that
    // with 0.5.
    const auto sum = add1x1(kSumDirect);
    add1x1(kMulDirect);
    add1x1(kSetDirect);
    EXPECT_NEAR(probed(), 0.5, kClose);

    // Places are set from 0 and shown from 1, and -1 is off. Without the third route the result
    // stays at (2 + 0.5) * 0.5 = 1.25.
    engine.set(kRoutes, kFirst + 2, -1);
    EXPECT_NEAR(probed(), 1.25, kClose);
    // Moves the multiplication to the front, and the sum takes the place it left: 2 * 0.5 + 0.5 =
    // 1.5.
    engine.set(kRoutes, kFirst + 1, 0);
    EXPECT_EQ(order(kRoutes, kFirst), "2 1 OFF ");
    EXPECT_NEAR(probed(), 1.5, kClose);
    // A route that is off is not listed, which leaves two of the three.
    EXPECT_EQ(list(kRoutes, kVornPropID_DestBlocks).size(), 2u);

    engine.set(kRoutes, kFirst + 2, 1);  // it has no place to swap, so the one there moves aside
    EXPECT_EQ(order(kRoutes, kFirst), "3 1 2 ");
    // A place past the end means the last one, which this route already has.
    engine.set(kRoutes, kFirst, 500);
    EXPECT_EQ(order(kRoutes, kFirst), "3 1 2 ");

    engine.set(kRoutes, kFirst + 1, -1);
    engine.remove(sum);
    // Neither switching a route off nor removing one closes the gap: place 1 stays empty, the
    // remaining route keeps place 2, and the next one added gets 3.
    EXPECT_EQ(order(kRoutes, kFirst), "OFF 2 ");
    add1x1(kSumDirect);
    EXPECT_EQ(order(kRoutes, kFirst), "OFF 2 3 ");
    engine.set(kRoutes, routelist::kResetOrder, 1);
    EXPECT_EQ(order(kRoutes, kFirst), "1 2 3 ");
    // The rows go up to 128 places, however few routes there are.
    EXPECT_STREQ(info(kRoutes, kFirst + 127).name, "128: position");
}

TEST_F(RouteEditing, AKitWithAllThreeContainersComesBackTheSame) {
    const VornBlockAddress filter{kVornSlot_Filter1}, voiceRoutes{kVornSlot_VoiceRoutes};
    engine.setType(kRoutes.slot, kVornType_Routes);
    add1x1(kSumDirect);
    const auto fan = engine.add(kRoutes, kVornType_Route1xN);
    setRouteEnd(engine, fan, kVornPropID_RouteSource, knob, stdcontrol::kTarget);
    for (const SetMode mode : {kSumRanged, kSetDirect, kMulDirect}) {
        const auto dest = engine.add(fan, kVornType_ModDest);
        setRouteEnd(engine, dest, kVornPropID_RouteDest, probe, stdcontrol::kValue);
        engine.set(dest, moddest::kSetMode, mode);
        engine.set(dest, moddest::kSetMax, 6);
    }
    // Of the three destinations the second, which sets, is off, and the third, which multiplies,
    // goes first.
    engine.set(fan, route1xn::kFirstPosition + 1, -1);
    engine.set(fan, route1xn::kFirstPosition + 2, 0);
    // Puts the plain sum behind the fan, so that the order of the routes has to survive the save
    // as well.
    engine.set(kRoutes, routelist::kFirstPosition, 5);

    engine.setType(filter.slot, kVornType_Ladder);
    engine.setType(voiceRoutes.slot, kVornType_RoutesFixed);
    const VornBlockAddress sweep{voiceRoutes.slot, 20};
    setRouteEnd(engine, sweep, kVornPropID_RouteSource, probe, stdcontrol::kTarget);
    setRouteEnd(engine, sweep, kVornPropID_RouteDest, filter, xladder::kCutoffS);
    engine.set(sweep, route1x1::kSetMode, kSetRanged);
    engine.set(sweep, route1x1::kSetMin, 0.2);
    engine.set(sweep, route1x1::kLagUp, 0.1);
    // Chooses a zone and leaves the rest of the route open: a half-made choice has to come back
    // too.
    engine.set({voiceRoutes.slot, 1}, route1x1::kSourceZone, 2);

    const auto saved = engine.save();
    // The texts and the sound are compared as well as the bytes, because a setting that was lost
    // in both the save and the load would leave the bytes equal.
    EngineRig loaded{48000, {.maxVoices = 4}};
    ASSERT_EQ(loaded.load(saved), 0);
    EXPECT_EQ(loaded.save(), saved);
    for (const FourCC slot : {kVornSlot_KitRoutes, kVornSlot_PatchRoutes, kVornSlot_VoiceRoutes, kVornSlot_KitControls})
        EXPECT_EQ(shown(loaded, {slot}), shown(engine, {slot}));

    engine.noteOn(48);
    loaded.noteOn(48);
    const StereoSignal sound = engine.render(4096);
    // Two silent engines would also match, so there has to be a sound first.
    EXPECT_GT(peak(sound.left), 0.01);
    EXPECT_EQ(loaded.render(4096), sound);
    // In order: the multiplication gives 2 * 0.5 = 1, the ranged sum goes half the way from there
    // to 6, which is 3.5, and the plain sum adds 0.5 to make 4. The meter shows a tenth of that.
    EXPECT_NEAR(loaded.get(meter, modsource::kOutput) * 10, 1 + 0.5 * (6 - 1) + 0.5, kClose);
}

TEST_F(RouteEditing, ListQueriesFindRoutesAndBlocksInEveryContainer) {
    // Runs the same questions against two kinds of container; the argument is the address of the
    // route that they should find.
    const auto expectQueries = [&](VornBlockAddress found) {
        EXPECT_EQ(list(kRoutes, kVornPropID_SourceBlocks), Blocks{knob});
        EXPECT_EQ(list(kRoutes, kVornPropID_DestBlocks), Blocks{probe});
        EXPECT_EQ(list(found, kVornPropID_SourceBlocks), Blocks{knob});
        EXPECT_EQ(list(found, kVornPropID_DestBlocks), Blocks{probe});
        EXPECT_EQ(query(kVornPropID_SourcesOfBlock, probe), Blocks{knob});
        EXPECT_EQ(query(kVornPropID_DestsOfBlock, knob), Blocks{probe});
        EXPECT_EQ(query(kVornPropID_RoutesFromBlock, knob), Blocks{found});
        EXPECT_EQ(query(kVornPropID_RoutesToBlock, probe), Blocks{found});
        EXPECT_EQ(query(kVornPropID_RoutesToBlock, knob), Blocks{});
        // An empty address finds nothing, even with routes around whose ends have not been chosen.
        EXPECT_EQ(query(kVornPropID_RoutesFromBlock, {}), Blocks{});
    };
    // This source has no end chosen and comes first, so it would show up in the lists if open
    // routes were not passed over.
    engine.add(kRoutes, kVornType_ModSource);
    expectQueries(parentOf(knobToProbe(kSumDirect)));
    engine.setType(kRoutes.slot, kVornType_RoutesFixed);
    wire1x1({kRoutes.slot, 7}, kSumDirect);
    // The fixed container has its routes from the start, so the one that is wired must be found
    // among unwired ones.
    expectQueries({kRoutes.slot, 7});

    char name[kVornLongTextSize];
    engine.setProp(knob, kVornPropID_Name, 32, "depth");
    engine.getProp({kRoutes.slot, 7}, kVornPropID_ObjLongName, 0, name);
    EXPECT_STREQ(name, "r1x1: ctl: depth.target -> ctl: untitled.ctl value");
}

TEST_F(RouteEditing, TheMatrixKeepsItsLimits) {
    // Path 0 adds a source to the matrix, and a path from 1 up adds a destination to that source.
    const auto add = [&](VornPath path) { return engine.setProp({kRoutes.slot, path}, kVornPropID_GroupAdd, -1); };
    for (int i = 0; i < 20; ++i) ASSERT_EQ(add(0), 0);
    EXPECT_EQ(add(0), KIV_ERR_NOMORE_INSTANCES);
    for (VornPath number = 1; number <= 5; ++number) {
        for (int i = 0; i < 16; ++i) ASSERT_EQ(add(number), 0);
        EXPECT_EQ(add(number), KIV_ERR_NOMORE_INSTANCES);
    }
    // Source 6 has no destination yet, but 5 * 16 = 80 are in use, and that is the limit for the
    // matrix as a whole. Deleting one elsewhere makes room here.
    EXPECT_EQ(add(6), KIV_ERR_NOMORE_INSTANCES);
    EXPECT_EQ(engine.setProp({kRoutes.slot, 1}, kVornPropID_GroupDelete, 0), 0);
    EXPECT_EQ(add(6), 0);

    EXPECT_EQ(engine.setProp(kRoutes, kVornPropID_GroupDelete, 21), KIV_ERR_INVALID_PARAM);
    EXPECT_EQ(engine.set({kRoutes.slot, 0x0207}, 0, 0), KIV_ERR_INVALID_PARAM);
    engine.setProp(kRoutes, kVornPropID_GroupRemoveAll, 0);
    // After everything is removed even index 0 is out of range.
    EXPECT_EQ(engine.setProp(kRoutes, kVornPropID_GroupDelete, 0), KIV_ERR_INVALID_PARAM);
}

TEST(RouteChunk, OldShortAndBrokenOnesLoadSafely) {
    // Writes two words, then two ends of three words that name no block. These eight words take 32
    // bytes, so the word at byte 32 is the count in front of the values. It is overwritten so that
    // a chunk can claim more values than it has.
    const auto chunk = [](uint32_t version, uint32_t magic, uint32_t count, std::vector<float> values) {
        VornChunkWriter writer;
        for (const uint32_t word : {version, magic, kFourCCNone, 0u, ~0u, kFourCCNone, 0u, ~0u}) writer.word(word);
        writer.values(values);
        writer.setWord(32, count);
        return writer.bytes;
    };
    constexpr uint32_t kMagic = 0x075AA502;
    BlockRig rig(kVornType_Route1x1, 44100, {}, kVornSlot_VoiceRoutes);

    // The first version has neither mute nor freeze, fewer modes, and ends before the lags.
    ASSERT_EQ(rig.load(chunk(0x01000000, kMagic, 16, {0, 0, 0, 0.5, 0, 0, 0, 0, 2, 0, NAN, 0.25, 3, 0, 0, 0})), 0);
    EXPECT_EQ(rig.text(route1x1::kMute), "OFF");
    // The old values start two places earlier, because mute and freeze now come before them: the
    // fourth one, 0.5, is the source level.
    EXPECT_EQ(rig.get(route1x1::kSourceLevel), 0.5);
    EXPECT_EQ(rig.text(route1x1::kPolarity), "rectified");
    // The chunk has NaN here, which is replaced with 1 and not kept.
    EXPECT_EQ(rig.get(route1x1::kLevel), 1);
    EXPECT_EQ(rig.text(route1x1::kSetMode), "sum(-)ranged");
    EXPECT_EQ(rig.text(route1x1::kLagUp), "off");
    EXPECT_EQ(rig.get(route1x1::kDestModifierScale), 1);

    EXPECT_EQ(rig.load(chunk(0x01020000, 1, 1, {1})), KIV_ERR_FILE_PARSINGFAILED);
    // Twenty bytes end inside the 32 of the header. The chunk is a temporary that lives until the
    // call is over, so the span stays valid for the load.
    EXPECT_LT(rig.load(std::span<const std::byte>(chunk(0x01020000, kMagic, 1, {1})).first(20)), 0);
    // Still the value from the first load: a refused chunk changes nothing here.
    EXPECT_EQ(rig.get(route1x1::kSourceLevel), 0.5);

    // Claims 1000 values and has three. The zone of 1e9 is brought down to the last one, and the
    // source level, which the chunk does not reach, goes to 1 and does not keep the earlier 0.5.
    ASSERT_EQ(rig.load(chunk(0x01020000, kMagic, 1000, {1, 0, 1e9})), 0);
    EXPECT_EQ(rig.text(route1x1::kMute), "ON");
    EXPECT_EQ(rig.text(route1x1::kSourceZone), "system");
    EXPECT_EQ(rig.get(route1x1::kSourceLevel), 1);
}

}  // namespace
