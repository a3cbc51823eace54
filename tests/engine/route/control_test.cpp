// The standard control and its containers.
#include <gtest/gtest.h>

#include "engine/support/block_rig.h"
#include "engine/support/routing.h"

using namespace stdcontrol;

namespace {

using Settings = std::vector<std::pair<Param, double>>;

// Settings are applied in the order given, and a refused one fails the test with its index. The
// order matters: a value must fit the range that is in force when it is set.
struct Control : BlockRig {
    explicit Control(const Settings& settings = {}) : BlockRig(kVornType_Control, 44100, {}, kVornSlot_KitControls) {
        for (const auto& [index, value] : settings) EXPECT_EQ(set(index, value), 0) << index;
    }
};

TEST(Control, MapsItsValueToTheTarget) {
    // Min 1 with max 0 turns the direction round, so 0.25 gives 0.75. Floor and ceiling work on
    // the size of a number, not its sign: -2.7 gives -2 and -2.2 gives -3. The plain curve runs
    // over the whole bipolar span: 0 is its middle, and 2 * sqrt(0.5) - 1 = sqrt(2) - 1. With
    // kCurvePolarity it works outwards from zero, so -0.5 gives -sqrt(0.5). In the case that
    // changes kRange last, 8 no longer fits and the target comes down to 1.
    const std::pair<Settings, double> cases[]{
        {{{kZeroDetent, 0.35}, {kValue, 0.2}}, 0},
        {{{kZeroDetent, 0.35}, {kValue, 1.25}}, 1},
        {{{kMin, 1}, {kMax, 0}, {kValue, 0.25}}, 0.75},
        {{{kRange, 2}, {kStep, kIntRound}, {kValue, 33.4}}, 33},
        {{{kRange, 2}, {kRangePolarity, 1}, {kStep, kIntFloor}, {kValue, -2.7}}, -2},
        {{{kRange, 2}, {kRangePolarity, 1}, {kStep, kIntCeiling}, {kValue, -2.2}}, -3},
        {{{kRange, 2}, {kStep, kIntCeiling}, {kValue, 7}}, 7},
        {{{kStep, 130}, {kValue, 0.49}}, 0},
        {{{kStep, 130}, {kValue, 0.5}}, 1},
        {{{kRangePolarity, 1}, {kCurve, 1}, {kValue, 0}}, std::sqrt(2) - 1},
        {{{kRangePolarity, 1}, {kCurve, 1}, {kCurvePolarity, 1}, {kValue, -0.5}}, -std::sqrt(0.5)},
        {{{kRange, 1}, {kValue, 8}, {kRange, 0}}, 1},
        // Spans of nothing.
        {{{kMin, 0.5}, {kMax, 0.5}, {kValue, 0.5}}, 0.5},
        {{{kRangePolarity, 1}, {kMax, 0}, {kCurvePolarity, 1}, {kValue, 0}}, 0},
        {{{kZeroDetent, 1.1}, {kValue, 0.5}}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(Control(cases[i].first).get(kTarget), cases[i].second, 1e-3) << "case " << i;

    // With this same detent 1.25 was accepted above, while 1.3 is refused here. NaN is refused as
    // well, so it cannot enter through a set.
    Control control({{kZeroDetent, 0.35}});
    for (const auto& [index, value] :
         Settings{{kValue, 1.3}, {kValue, NAN}, {kDefault, 1.1}, {kMin, -1}, {kZeroDetent, NAN}})
        EXPECT_EQ(control.set(index, value), KIV_ERR_VALUE_OUTOFRANGE);
}

TEST(Control, WritesItsValueString) {
    // The metric prefix depends on the value: with the same settings 12500 is written in kHz and
    // 500 in plain Hz. In the last case 1e6 with kTextMultX at 6 is written as 2000000000, which
    // still fits a signed 32-bit integer.
    const std::pair<Settings, const char*> cases[]{
        {{{kTextSource, kShowRange}, {kTextType, kFloat1}, {kTextFormat, kVM1T}, {kValue, 0.26}}, "0.3 Hz"},
        {{{kRange, 5}, {kMacroMetric, 2}, {kValue, 12500}}, "12.500kHz"},
        {{{kRange, 5}, {kMacroMetric, 2}, {kValue, 500}}, "500.000Hz"},
        {{{kMicroMetric, 2}, {kTextFormat, kMT3V}, {kValue, 0.25}}, "mHz   250.000"},
        {{{kTextType, kInteger}, {kTextMult, 4}, {kTextMultX, 2}, {kTextOffset, -11}, {kValue, 0.5}}, "190Hz"},
        {{{kRange, 3}, {kTextType, kHex4}, {kTextFormat, kT2VM}, {kValue, 255}}, "Hz  00FF"},
        {{{kRange, 1}, {kRangePolarity, 1}, {kMax, 2}, {kTextSource, kShowRangeBipolar}, {kValue, -5}}, "-0.500Hz"},
        {{{kTextSource, kShowRangeSplit}, {kTextMult, -2}, {kValue, 0.25}}, "-0.250Hz"},
        {{{kMin, 1}, {kTextSource, kShowRange}}, "0.000Hz"},
        {{{kRange, 6}, {kTextType, kInteger}, {kTextMultX, 6}, {kValue, 1e6}}, "2000000000Hz"},
    };
    for (const auto& [settings, expected] : cases) {
        Control control(settings);
        // The unit in the expected texts comes from this tag; a new control has none of the test's
        // making.
        control->PropSet(kVornPropID_Tag, 32, "Hz");
        EXPECT_EQ(control.text(kControl), expected);
    }
}

TEST(Control, LoadsItsOwnChunkAndTamesOthers) {
    Control saved({{kId, 7}, {kOrder, 2}, {kRange, 1}, {kMin, 8}, {kMax, 2}, {kValue, 3}, {kCvEnable, 1}}), loaded;
    saved->PropSet(kVornPropID_Name, 32, "drive");
    const auto bytes = saved.save();
    ASSERT_EQ(bytes.size(), 336u);
    ASSERT_EQ(loaded.load(bytes), 0);
    // Min 8 lies above max 2, so the direction is reversed: 3 is one above the lower limit, and
    // the target is one below the upper, 7.
    EXPECT_EQ(loaded.get(kTarget), 7);
    char name[kVornLongTextSize];
    int32_t word = 0;
    loaded->PropGet(kVornPropID_ObjLongName, word, name);
    // The long name is put together from the name, the id 7, the order 2 and the CV switch, so it
    // shows that these four came through the load.
    EXPECT_STREQ(name, "ctl: drive [7][-:2][cv:1]");
    EXPECT_LT(loaded.load(std::span(bytes).first(100)), 0);

    // From before the chunk had texts, and with nothing in it that can be trusted.
    for (const float wild : {NAN, 3e38f, -3e38f, 131.0f}) {
        VornChunkWriter old;
        old.word(0x01000000);
        // Every parameter gets the same wild value, and min its opposite. With 3e38 the two lie
        // 6e38 apart, more than a float can hold, so a span worked out from unchecked limits would
        // be infinite.
        std::vector<float> values(kParamCount, wild);
        values[kMin] = -wild;
        old.values(values);
        ASSERT_EQ(loaded.load(old.bytes), 0);
        // Sets an ordinary value so that the target is worked out from whatever settings the load
        // let in.
        loaded.set(kValue, 0.5);
        for (int index = 0; index < kParamCount; ++index) {
            EXPECT_TRUE(std::isfinite(loaded.get(index))) << index;
            EXPECT_FALSE(loaded.text(index).empty());
        }
        EXPECT_EQ(loaded.get(kCvScale), 1);
        // The link is an index into the CV table, so it must not come out negative.
        EXPECT_GE(loaded.get(kCvLink), 0);
    }
}

TEST(ControlSet, FindsControlsByIdInTheKitAndThenInThePatch) {
    EngineRig engine;
    // With kVornPath_ControlId as the path, the index in a call is a control's id and not a
    // parameter's number.
    const VornBlockAddress kit{kVornSlot_KitControls}, byId{kVornSlot_Controls, kVornPath_ControlId};
    addControl(engine, 0);
    // Two controls share id 201 on purpose: a call by id reaches the first of them and leaves the
    // twin at 0.
    const auto first = addControl(engine, 201), twin = addControl(engine, 201);
    engine.setType(kVornSlot_PatchControls, kVornType_ControlsFixed);
    const VornBlockAddress inPatch{kVornSlot_PatchControls, 20};
    engine.set(inPatch, kId, 301);
    engine.setProp(first, kVornPropID_Name, 32, "tone");

    engine.set(byId, 201, 0.25);
    // No control in the kit has id 301, so the search goes on to member 20 of the patch.
    engine.set(byId, 301, 0.75);
    EXPECT_EQ(engine.get(first, kTarget), 0.25);
    EXPECT_EQ(engine.get(twin, kTarget), 0);
    EXPECT_EQ(engine.text(byId, 301), "0.750");
    // Id 0 finds nothing, although the kit has a control with that id: 0 stands for no id.
    EXPECT_TRUE(std::isnan(engine.get(byId, 0)));

    VornControlInfo control;
    ASSERT_GE(engine.getProp({kVornSlot_Controls}, kVornPropID_ControlIdInfo, 201, &control), 0);
    EXPECT_STREQ(control.info.name, "tone");
    // The info gives the row of the kit that stands for this control, and setting that row sets
    // the control's value.
    engine.set(kit, control.paramIndex, 1);
    EXPECT_EQ(engine.get(first, kValue), 1);
    VornParmInfo row;
    engine.getProp(kit, kVornPropID_ParmInfo, control.paramIndex, &row);
    EXPECT_STREQ(row.name, "[201] tone");

    EXPECT_EQ(engine.getProp(kit, kVornPropID_ControlIdInfo, 5, &control), KIV_ERR_NOT_FOUND);
    EXPECT_EQ(engine.getProp(kit, kVornPropID_ControlIndexInfo, -1, &control), KIV_ERR_INVALID_PARAM);
    // The kit has three controls in rows 0 to 2, so row 3 is the first one past the end.
    EXPECT_EQ(engine.set(kit, controlset::kFirstMember + 3, 0), KIV_ERR_INVALID_PARAM);
    engine.remove(first);
    // With the first gone, id 201 now finds the twin, whose target is still 0.
    EXPECT_EQ(engine.get(byId, 201), 0);
    EXPECT_EQ(engine.text(kit, controlset::kNumControls), "2");
}

// A member that only one of the two containers holds is set and deleted there, and the call says so.
TEST(ControlSet, TheControlsAnswerForTheMemberThatOneOfThemHolds) {
    EngineRig engine;
    for (const int id : {201, 202, 203}) addControl(engine, id);
    ASSERT_EQ(engine.load(engine.save()), KIV_OK);
    // One path in two slots: the first address goes through both containers together, the second
    // straight to the kit, which shows where the call ended up.
    const VornBlockAddress third{kVornSlot_Controls, vornChildPath(0, 3)}, inKit{kVornSlot_KitControls, third.path};
    EXPECT_EQ(engine.set(third, kValue, 0.5), KIV_OK);
    EXPECT_EQ(engine.get(inKit, kValue), 0.5);
    EXPECT_EQ(engine.remove(third), KIV_OK);
    EXPECT_EQ(engine.childCount({kVornSlot_KitControls}), 2);
    EXPECT_EQ(engine.set(third, kValue, 0.5), KIV_ERR_INVALID_INSTANCE) << "a member that neither holds";
    EXPECT_EQ(engine.remove(third), KIV_ERR_INVALID_INSTANCE) << "a member that neither holds";
}

TEST(ControlSet, ALinkedControlDrivesItsCvEntryAlsoAfterALoad) {
    // Declared before the engine and so destroyed after it, since the engine is given a pointer to
    // the table.
    std::array<VornCvTable::Entry, 2> entries;
    const VornCvTable table{int32_t(entries.size()), entries.data()};
    EngineRig engine;
    const auto control = addControl(engine, 1, 0.5);
    engine.set(control, kCvLink, 1);
    engine.set(control, kCvEnable, 1);
    // Saved while the value is 0.5, so the load further down brings back a number that differs
    // from the 0.25 set in between.
    const auto saved = engine.save();

    engine.setProp({kVornSlot_System}, kVornPropID_CvTable, 0, &table);
    engine.set(control, kValue, 0.25);
    // The set reaches the linked entry at once, with no block rendered in between. Link 1 is entry
    // 1, counted from 0.
    EXPECT_EQ(entries[1].contributions[1], 0.25);
    engine.load(saved);
    // After the load the entry is checked once a block has run. The table was given before the
    // load and has to stay connected through it.
    engine.render(8);
    EXPECT_EQ(entries[1].contributions[1], 0.5);
}

}  // namespace
