// What all oscillator editors share, and the editors of the shape-wave oscillators and the amoeba.
#include "osc/zuxveditor_blk_osc.h"

#include "params/oscillators.h"

using namespace ved;

namespace {

// The conditions of the tables. A shape menu lists what fits the kind of its wave.
// clang-format off
enum Condition : uint32_t {
    kStereo      = 1 << 0,
    // The bits of a group must stay adjacent and in the order of the type numbers, because
    // kindConditions finds a bit by shifting the first of its group.
    kShapes      = 1 << 1, kPresets      = 1 << 2, kNoises      = 1 << 3,
    // The morph group is one longer than the shape group: morph type 0 means no morph, so the
    // kinds begin at 1.
    kNoMorph     = 1 << 4,
    kMorphShapes = 1 << 5, kMorphPresets = 1 << 6, kMorphNoises = 1 << 7,
};
// clang-format on

uint32_t kindConditions(int shapeType, int morphType) {
    // Sets one bit in the shape group and one in the morph group. Shape type 1 and morph type 2
    // give 2 << 1 | 16 << 2 = 4 | 64, that is kPresets and kMorphPresets. The clamps keep an
    // out-of-range parameter value from shifting into a neighbouring group or by a negative count.
    return kShapes << std::clamp<int>(shapeType, 0, oscmodes::kNoise) |
           kNoMorph << std::clamp<int>(morphType, 0, oscmodes::kNoise + 1);
}

}  // namespace

// clang-format off
namespace shapewaves {
namespace {

// Goes into side and centre columns alike, so it keeps to the first three cells of the row.
constexpr Cell kTop[] = {
    {0, 0, menu(kShape, Menu::Waves)}, {0, 1, knob(kLevel).fromCentre()}, {0, 2, knob(kPan).fromCentre().when(kStereo)},
};
// Fills the cells that the other tables leave free in a centre column: the end of row 0, both ends
// of the tuning row, and the last cell of the timing row. Moving one of those rows means checking
// this table too.
constexpr Cell kCentre[] = {
    {0, 3, button(kResetTrig).noValue()}, {0, 4, button(kFreezeTrig).noValue()},
    {1, 0, knob(kTrigger)},               {1, 4, knob(kTracking).fromCentre()},
    {2, 4, button(kPolarity)},
};

// Rows that both oscillators have.
constexpr Cell kTuningRow[] = {
    {0, 0, knob(kTuneOctave).fromCentre()}, {0, 1, knob(kTuneSemi).fromCentre()}, {0, 2, knob(kTuneCents).fromCentre()},
};
// The row numbers in these shared tables are 0 because the caller gives the real row in its
// placement.
constexpr Cell kTimingRow[] = {{0, 0, knob(kStartPhase)}, {0, 1, knob(kDuty).fromCentre()}, {0, 2, knob(kQuantize)}};
constexpr Cell kPlayingRow[] = {
    {0, 0, knob(kBendRange).fromCentre()}, {0, 1, knob(kBendAddUp).fromCentre()}, {0, 2, knob(kBendAddDown).fromCentre()},
    {0, 3, knob(kVelScale).fromCentre()},  {0, 4, menu(kVelCurve, Menu::Curves)},
};

}  // namespace
}  // namespace shapewaves

namespace shapewaves2 {
namespace {

using enum shapewaves::Param;

// The three entries for cell 0, 1 edit the same parameter with different lists. Their conditions
// exclude one another, so one menu appears there.
constexpr Cell kTop[] = {
    {0, 0, menu(kShapeType, Menu::ShapeType)},
    {0, 1, menu(kShape, Menu::Waves).when(kShapes)},
    {0, 1, menu(kShape, Menu::Harmonics).when(kPresets)},
    {0, 1, menu(kShape, Menu::Noises).when(kNoises)},
    {0, 2, knob(kLevel).fromCentre()},
};
// Row 4 has no entry because kPlayingRow goes there, and rows 2 and 3 start at column 3 to leave
// room for tuning and timing. Without a morph, cell 1, 1 stays empty too, as none of the three
// morph bits is set.
constexpr Cell kCentre[] = {
    {0, 3, knob(kPan).fromCentre().when(kStereo)}, {0, 4, knob(kTrigger)},
    {1, 0, menu(kMorphType, Menu::MorphType)},
    {1, 1, menu(kMorphShape, Menu::Waves).when(kMorphShapes)},
    {1, 1, menu(kMorphShape, Menu::Harmonics).when(kMorphPresets)},
    {1, 1, menu(kMorphShape, Menu::Noises).when(kMorphNoises)},
    {1, 2, knob(kMorph).unless(kNoMorph)}, {1, 3, button(kRootMorph).noValue().unless(kNoMorph)},
    {1, 4, knob(kRootWave).fromCentre()},
    {2, 3, knob(kTracking).fromCentre()},  {2, 4, button(kPolarity)},
    {3, 3, button(kFreezeTrig).noValue()}, {3, 4, button(kResetTrig).noValue()},
    {5, 0, knob(kOversample)},             {5, 1, knob(kFilter)},
};

}  // namespace
}  // namespace shapewaves2

namespace amoeba {
namespace {

// Describes a single operator. ve_PlaceForOperators repeats it with another row and another first
// parameter.
constexpr Cell kSide[] = {
    {0, 0, knob(kMixLevel).fromCentre()}, {0, 1, knob(kTuneSemi).fromCentre()}, {0, 2, knob(kTuneCents).fromCentre()},
};

// One operator's column of the mixer. The four operators take columns 0 to 3, which is why the
// tables of globals begin at column 4.
constexpr Cell kStereoStrip[] = {
    {0, 0, knob(kMixLevel)}, {1, 0, knob(kMixPan).fromCentre()}, {2, 0, knob(kDryFilterMix)},
    {3, 0, button(kOutEnable).bare().up(26)},
};
constexpr Cell kStereoGlobals[] = {
    {0, 4, knob(kOversample)}, {0, 5, knob(kFilter)},
    {1, 4, knob(kDcBlock)},    {1, 5, knob(kSmoothAmount)},
    {2, 4, knob(kSmoothRate)}, {2, 5, knob(kSmoothCurve)},
};
constexpr Cell kMonoStrip[] = {{0, 0, knob(kMixLevel).fromCentre()}, {1, 0, button(kOutEnable).bare().down(1)}};
constexpr Cell kMonoGlobals[] = {
    {0, 4, knob(kOversample)}, {0, 5, knob(kFilter)},       {0, 6, knob(kSmoothRate)},
    {1, 4, knob(kDcBlock)},    {1, 5, knob(kSmoothAmount)}, {1, 6, knob(kSmoothCurve)},
};

// Parameters here are fields counted from the start of an operator, not full parameter numbers;
// the placement adds the operator's first parameter. Cells 1 and 2 of row 4 are left for
// kFromPrevious, and stay empty for the first operator.
constexpr Cell kPage[] = {
    {0, 0, button(kEnable).noValue()}, {0, 1, menu(kShapeType, Menu::ShapeType)},
    {0, 2, menu(kShape, Menu::Waves).when(kShapes)},
    {0, 2, menu(kShape, Menu::Harmonics).when(kPresets)},
    {0, 2, menu(kShape, Menu::Noises).when(kNoises)},
    {0, 3, button(kResetTrig).noValue()}, {0, 4, button(kFreezeTrig).noValue()},

    {1, 0, knob(kStartPhase).on(G3)}, {1, 1, menu(kMorphType, Menu::MorphType)},
    {1, 2, menu(kMorphShape, Menu::Waves).when(kMorphShapes)},
    {1, 2, menu(kMorphShape, Menu::Harmonics).when(kMorphPresets)},
    {1, 2, menu(kMorphShape, Menu::Noises).when(kMorphNoises)},
    {1, 3, knob(kMorph).unless(kNoMorph)}, {1, 4, button(kRootMorph).noValue().unless(kNoMorph)},

    {2, 0, knob(kDuty).fromCentre().on(G3)}, {2, 1, knob(kQuantize).on(G3)}, {2, 2, knob(kWavefold).on(G3)},
    {2, 3, knob(kPolarMode).on(G3)}, {2, 4, knob(kDcOffset).fromCentre().on(G3)}, {2, 5, knob(kRootWave).fromCentre().on(G3)},

    {3, 0, knob(kTrigger)}, {3, 1, button(kTracking).noValue()}, {3, 2, knob(kTuneOctave).fromCentre()},
    {3, 3, knob(kTuneSemi).fromCentre()}, {3, 4, knob(kTuneCents).fromCentre()},

    {4, 0, knob(kBusMode)}, {4, 3, knob(kModMath)}, {4, 4, knob(kModDepth).fromCentre()},

    {5, 0, knob(kBendRange).fromCentre()}, {5, 1, knob(kBendAddUp).fromCentre()}, {5, 2, knob(kBendAddDown).fromCentre()},
    {5, 3, menu(kVelCurve, Menu::Curves)}, {5, 4, knob(kVelScale).fromCentre()},
};
// What the second and the later operators take from the one before.
constexpr Cell kFromPrevious[kOperatorCount - 1][2] = {
    {{4, 1, knob(kPrevMode).named("mod 1->2")}, {4, 2, button(kSyncPrev).named("sync 1->2").noValue()}},
    {{4, 1, knob(kPrevMode).named("mod 2->3")}, {4, 2, button(kSyncPrev).named("sync 2->3").noValue()}},
    {{4, 1, knob(kPrevMode).named("mod 3->4")}, {4, 2, button(kSyncPrev).named("sync 3->4").noValue()}},
};

}  // namespace
}  // namespace amoeba
// clang-format on

zuxveditor_blk_osc::zuxveditor_blk_osc(const vedBlockSetup& setup) : zuxveditor_blk(setup) { flags = kOwnParamsOnly; }

// An oscillator and an effect slot can have the same number: Osc2 and KitEffect2 both answer 2.
// Callers test for 0 before they put the number in a title.
int zuxveditor_blk_osc::ve_SlotNumber() const {
    // clang-format off
    switch (ve_getBlock()) {
        case kVornSlot_Osc1: case kVornSlot_KitEffect1: return 1;
        case kVornSlot_Osc2: case kVornSlot_KitEffect2: return 2;
        case kVornSlot_Osc3: case kVornSlot_KitEffect3: return 3;
        default:                                        return 0;
    }
    // clang-format on
}

// The answer is used directly as an index: the amoeba takes it as an operator from 0, the wave
// sequences as a wave number with 0 for their common page. So the order of the labels matters.
int zuxveditor_blk_osc::ve_buildOscTabs(zuxRect rect, const juce::StringArray& labels) {
    return ve_buildTabBar(rect, labels, "VED_ShapeTskTab");
}

zuxveditor_blk_osc_numbered::zuxveditor_blk_osc_numbered(const vedBlockSetup& setup) : zuxveditor_blk_osc(setup) {
    // Slot 2 gives "2 : ", and a block outside the slots gives "? : ". The parentheses are needed,
    // since + binds tighter than the conditional.
    titlePrefix = (ve_SlotNumber() > 0 ? juce::String(ve_SlotNumber()) : "?") + " : ";
}

// --- Shape waves.

void zuxveditor_blk_osc_shapewaves::ve_buildLayout() {
    using namespace shapewaves;
    ve_Place(G2, kTop, {.conditions = ve_ShowsPan() ? kStereo : 0u});
    // In the centre the row moves right by one and covers columns 1 to 3, between the trigger at
    // column 0 and the tracking at column 4 from kCentre.
    ve_Place(G2, kTuningRow, {.row = 1, .column = ve_isCentre() ? 1 : 0});
    ve_Place(G2, kTimingRow, {.row = 2});
    // A side column ends here, with three rows of at most three controls.
    if (ve_isSide()) return;
    ve_Place(G2, kCentre);
    ve_Place(G2, kPlayingRow, {.row = 3});
}

zuxveditor_blk::Refresh zuxveditor_blk_osc_shapewaves::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    return row.index == shapewaves::kResetTrig ? ve_ResetTrigger(row) : Refresh::kNothing;
}

void zuxveditor_blk_osc_shapewaves2::ve_buildLayout() {
    using namespace shapewaves2;
    // The kinds are read once, while the layout is built. A later change of either type shows up
    // only through the rebuild that ve_paramSpecialAction asks for.
    const uint32_t conditions =
        kindConditions(ve_getParamInt(kShapeType), ve_getParamInt(kMorphType)) | (ve_ShowsPan() ? kStereo : 0u);
    // The centre has a row of morph controls at row 1, so tuning, timing and playing take rows 2,
    // 3 and 4. A side column has no such row and puts tuning and timing at 1 and 2.
    const int tuningRow = ve_isCentre() ? 2 : 1;
    ve_Place(G2, kTop, {.conditions = conditions});
    ve_Place(G2, shapewaves::kTuningRow, {.row = tuningRow});
    ve_Place(G2, shapewaves::kTimingRow, {.row = tuningRow + 1});
    if (ve_isSide()) return;
    ve_Place(G2, kCentre, {.conditions = conditions});
    ve_Place(G2, shapewaves::kPlayingRow, {.row = tuningRow + 2});
}

zuxveditor_blk::Refresh zuxveditor_blk_osc_shapewaves2::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    // A change of either type replaces the menu in a cell and may add or remove the morph
    // controls, so new values in the existing controls would not be enough.
    switch (row.index) {
        case shapewaves::kResetTrig: return ve_ResetTrigger(row);
        case shapewaves2::kShapeType:
        case shapewaves2::kMorphType: return Refresh::kRebuild;
        default: return Refresh::kNothing;
    }
}

// --- Amoeba.

void zuxveditor_blk_osc_am4op::ve_buildLayout() {
    if (ve_isSide()) return ve_PlaceForOperators(G2, amoeba::kSide, 0);
    // The order follows the heights: the mixer says where the tab bar goes, and the bar's lower
    // edge is where the page of the selected operator starts.
    const zuxRect bar = ve_Row26(8, ve_buildMixer());
    ve_buildTabPage(ve_buildOscTabs(bar, {"Op 1", "Op 2", "Op 3", "Op 4"}), bar.bottom());
}

void zuxveditor_blk_osc_am4op::ve_PlaceForOperators(Grid grid, Layout layout, int dy) {
    for (int op = 0; op < amoeba::kOperatorCount; ++op) {
        // The table's fields are counted from this operator's first parameter. The operator number
        // then becomes the column in the centre and the row in a side column, so operator index 2
        // lands in column 2 or row 2.
        Placement placement{.dy = dy, .firstParam = amoeba::operatorParam(op, 0)};
        (ve_isCentre() ? placement.column : placement.row) = op;
        ve_Place(grid, layout, placement);
    }
}

int zuxveditor_blk_osc_am4op::ve_buildMixer() {
    using namespace amoeba;
    constexpr int kDy = 2;
    const bool stereo = ve_ShowsPan();
    const Grid grid = stereo ? G3 : G4;
    // The explicit Layout is needed because the two strips are arrays of different lengths, four
    // cells and two; a plain choice between them would decay to a pointer and lose the length.
    ve_PlaceForOperators(grid, stereo ? Layout(kStereoStrip) : kMonoStrip, kDy);
    // Both tables have six cells and therefore one type, so no conversion is needed. Adding a cell
    // to just one of them would change that.
    ve_Place(grid, stereo ? kStereoGlobals : kMonoGlobals, {.dy = kDy});
    // The strips stand on G3 or G4, but the bar's place is worked out on G2, the grid of the page
    // below it. The stereo strip has four rows against two, hence the lower place.
    return stereo ? ve_Cell(G2, 3, 0, 39).y : ve_Cell(G2, 2, 0, 9).y;
}

void zuxveditor_blk_osc_am4op::ve_buildTabPage(int op, int pageTop) {
    using namespace amoeba;
    // Both type fields are read from the selected operator, so the menus on the page match that
    // operator and not its neighbours.
    const int first = operatorParam(op, 0);
    const Placement placement{
        .dy = pageTop,
        .dyPerRow = -3,
        .firstParam = first,
        .conditions = kindConditions(ve_getParamInt(first + kShapeType), ve_getParamInt(first + kMorphType))};
    ve_Place(G2, kPage, placement);
    // The first operator has none before it. For op 1 this takes entry 0, labelled "1->2". The
    // placement is the same as for the page, so the parameters belong to the receiving operator.
    if (op > 0) ve_Place(G2, kFromPrevious[op - 1], placement);
}

zuxveditor_blk::Refresh zuxveditor_blk_osc_am4op::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    using namespace amoeba;
    // Mixer levels and other parameters below the first operator must leave here, or the remainder
    // below would be negative or could be mistaken for a field.
    if (row.index < kFirstOperator) return Refresh::kNothing;
    // Reduces a parameter to its field, whichever operator it belongs to: with n fields,
    // kFirstOperator + 2 * n + kShapeType gives kShapeType. This relies on the operators'
    // parameters following one another without gaps.
    switch ((row.index - kFirstOperator) % kOperatorFieldCount) {
        // Takes the whole row and not the reduced field, which would be the same for all four
        // operators.
        case kResetTrig: return ve_ResetTrigger(row);
        case kShapeType:
        case kMorphType: return Refresh::kRebuild;
        default: return Refresh::kNothing;
    }
}
