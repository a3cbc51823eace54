/*
 * Lays out the editors of the effects from constant tables, with one namespace of tables for each
 * kind of effect. Row 0 belongs to the level controls, which each editor places first, and its own
 * controls follow from row 1 on. Side columns get a short selection or the levels alone. The delay
 * editor serves two layouts, chosen by the block's type, and the larger one builds two like chains
 * from one table by shifting the parameter indices.
 */
#include "efx/zuxveditor_blk_efx.h"

#include "params/audio_block.h"
#include "params/effects.h"

using namespace ved;

// clang-format off
namespace levels {
namespace {

using namespace audioblock;
using fxdelay::kDryLevel, fxdelay::kWetLevel;  // the same in every effect

// Six cells fit in the centre of G3 when at least 6 * 70 = 420 pixels remain after the margin.
constexpr Cell kCentre[] = {
    {0, 0, knob(kInLevel).fromCentre()},  {0, 1, knob(kInBoost).fromCentre()},  {0, 2, knob(kDryLevel).fromCentre()},
    {0, 3, knob(kWetLevel).fromCentre()}, {0, 4, knob(kOutBoost).fromCentre()}, {0, 5, knob(kOutLevel).fromCentre()},
};
constexpr Cell kSide[] = {{0, 0, knob(kDryLevel)}, {0, 1, knob(kWetLevel)}, {0, 2, knob(kOutLevel)}};

}  // namespace
}  // namespace levels

namespace fxreverb {
namespace {

// A rule or heading can share its cell with the menu, because ve_Place uses just its height on the
// page.
constexpr Cell kMain[] = {
    {1, 0, rule().up(3)},
    {1, 0, menu(kPreset, Menu::ReverbPreset).named("param setup").narrowed(3)}, {1, 1, knob(kPreDelay)},
    {1, 2, knob(kDecay).named("decay")}, {1, 3, knob(kTone).fromCentre()}, {1, 5, knob(kDelaySmooth).fromCentre()},
    {2, 0, rule()},
    {2, 0, heading("ADVANCED PARAMETERS").down(3)},
};
// Starts again at row 2, where the heading of the table above stands. It is placed 30 down instead
// of 3, which leaves 27 pixels for that heading.
constexpr Cell kAdvanced[] = {
    {2, 0, knob(kPreLevel)},  {2, 1, knob(kInputLpf)},    {2, 2, knob(kApf1Delay)},
    {2, 3, knob(kApf2Delay)}, {2, 4, knob(kApf3Delay)},   {2, 5, knob(kApf4Delay)},
    {3, 0, knob(kLpfOutLeft)}, {3, 1, knob(kLpfOutRight)}, {3, 2, knob(kApf1Shift)},
    {3, 3, knob(kApf2Shift)}, {3, 4, knob(kApf3Shift)},   {3, 5, knob(kApf4Shift)},
    {4, 0, heading("COMB FILTERS").down(1)},
};
// The position here is also the comb's number in ve_buildCombs, where it selects the feedback
// scale and polarity, so the order must match those parameters.
constexpr Control kCombDelays[] = {
    knob(kComb1Delay).named("1L"), knob(kComb2Delay).named("2L"), knob(kComb3Delay).named("3L"),
    knob(kComb4Delay).named("4L"), knob(kComb5Delay).named("5R"), knob(kComb6Delay).named("6R"),
    knob(kComb7Delay).named("7R"), knob(kComb8Delay).named("8R"),
};

}  // namespace
}  // namespace fxreverb

namespace fxchorus {
namespace {

constexpr Cell kSweep[] = {
    {1, 0, menu(kShape, Menu::Waves)},  {1, 1, knob(kRate)},               {1, 2, knob(kRateFine).fromCentre()},
    {1, 3, knob(kDepth).fromCentre()},  {1, 4, knob(kWidth).fromCentre()}, {1, 5, menu(kSweepType, Menu::Sweep)},
};
// Placed on G2 while the sweep is on G3. In the centre both have rows 86 high, so row 2 here falls
// directly below row 1 there.
constexpr Cell kLine[] = {
    {2, 0, knob(kFeedback).fromCentre()}, {2, 1, knob(kCenterBias).fromCentre()}, {2, 2, knob(kDelayMin)},
    {2, 3, knob(kDelayMax)},              {2, 4, knob(kTimeSmooth).fromCentre()},
};
constexpr Cell kSide[] = {{1, 0, menu(kShape, Menu::Waves)}, {1, 1, knob(kRate)}, {1, 2, knob(kFeedback).fromCentre()}};

}  // namespace
}  // namespace fxchorus

namespace fxdelay {
namespace {

constexpr Cell kCentre[] = {
    {1, 0, menu(kClock, Menu::Clock)},  {1, 1, knob(kTime)}, {1, 2, knob(kFeedback).fromCentre()},
    {1, 3, knob(kSpread).fromCentre()}, {1, 4, knob(kTimeSmooth).fromCentre()},
};
constexpr Cell kSide[] = {
    {1, 0, knob(kTimePercent).fromCentre()}, {1, 1, knob(kTime)}, {1, 2, knob(kFeedback).fromCentre()},
};

}  // namespace
}  // namespace fxdelay

namespace fxdual {
namespace {

constexpr Cell kCentre[] = {
    {1, 0, knob(kTimeScale).fromCentre()}, {1, 1, knob(kSpread).fromCentre()}, {1, 2, knob(kFeedbackScale).fromCentre()},
    {1, 4, knob(kTimeSmooth)},             {1, 5, knob(kReverseSmooth)},
};
// Rows count from the start of a chain, and the parameters are those of chain A. Cells 1 and 2 of
// the second row are left free for the switches.
constexpr Cell kChain[] = {
    {0, 0, rule().up(5)},
    {0, 0, menu(kAPreClock, Menu::Clock)}, {0, 1, knob(kAPreTime)}, {0, 2, knob(kAPreFeedback).fromCentre()},
    {0, 3, menu(kAClock, Menu::Clock)},    {0, 4, knob(kATime)},    {0, 5, knob(kAFeedback).fromCentre()},
    {1, 0, knob(kAPreDryMix).fromCentre()},
    {1, 3, knob(kADryMix).fromCentre()}, {1, 4, knob(kAOutLevel).fromCentre()}, {1, 5, knob(kAOutPan).fromCentre()},
};
// Two to a cell of the chain's second row: here row 0 is the upper half and row 1 the lower.
constexpr Cell kChainSwitches[] = {
    {0, 1, wideButton(kAPreReverse).named("pre-reverse")}, {0, 2, wideButton(kAReverse).named("post-reverse")},
    {1, 1, wideButton(kAPreFreeze).named("pre-freeze")},   {1, 2, wideButton(kAFreeze).named("post-freeze")},
};
constexpr Cell kSide[] = {
    {1, 0, knob(kTimeScale).fromCentre()}, {1, 1, knob(kFeedbackScale)}, {1, 2, knob(kTimeSmooth).fromCentre()},
};

}  // namespace
}  // namespace fxdual
// clang-format on

zuxveditor_blk_efx::zuxveditor_blk_efx(const vedBlockSetup& setup) : zuxveditor_blk(setup) {
    // ve_BuildTitle later puts this in front of the title, so an effect in the second slot shows
    // "2 : " first.
    titlePrefix = ve_getSubBlockSlotLabel(setup.block).prefix;
}

// sideGrid affects the side columns alone. The centre is always on G3, which its six cells are
// meant for.
void zuxveditor_blk_efx::ve_buildLevels(Grid sideGrid) {
    ve_isCentre() ? ve_Place(G3, levels::kCentre) : ve_Place(sideGrid, levels::kSide);
}

void zuxveditor_blk_efx_reverb::ve_buildLayout() {
    ve_buildLevels(G3);
    if (ve_isSide()) return;
    ve_Place(G3, fxreverb::kMain, {.dy = 3});
    ve_Place(G3, fxreverb::kAdvanced, {.dy = 30});
    ve_buildCombs();
}

void zuxveditor_blk_efx_reverb::ve_buildCombs() {
    using namespace fxreverb;
    // The third shift is 20 less, so the polarity buttons lie closer: the rows are 89 and then 69
    // pixels apart.
    const int delays = ve_Cell(G3, 4, 0, 52).y, scales = ve_Cell(G3, 5, 0, 52).y, signs = ve_Cell(G3, 6, 0, 32).y;
    for (int comb = 0; comb < std::ssize(kCombDelays); ++comb) {
        ve_buildControlSet(ve_Eighth(comb, delays), kCombDelays[comb]);
        // The scale and polarity parameters must each be eight in a row, since comb 7 uses the
        // first index plus 7.
        ve_buildControlSet(ve_Eighth(comb, scales), knob(kFirstFeedbackScale + comb).named("fdbk scale"));
        ve_buildControlSet(ve_Eighth(comb, signs), button(kFirstFeedbackPolarity + comb).noName());
    }
}

void zuxveditor_blk_efx_chorflng::ve_buildLayout() {
    ve_buildLevels(G3);
    if (ve_isSide()) return ve_Place(G2, fxchorus::kSide);
    ve_Place(G3, fxchorus::kSweep);
    ve_Place(G2, fxchorus::kLine);
}

void zuxveditor_blk_efx_delay::ve_buildLayout() {
    ve_buildLevels(G2);
    // The two tables differ in length and so in type. Converting one to Layout gives the
    // conditional a common type.
    if (ve_getType() == kVornType_Delay) return ve_Place(G2, ve_isCentre() ? Layout(fxdelay::kCentre) : fxdelay::kSide);
    if (ve_isSide()) return ve_Place(G2, fxdual::kSide);
    ve_Place(G3, fxdual::kCentre);
    ve_buildChain(2, 7, 0);
    // The offset is the distance between the same parameter in the two chains, so chain B must
    // list its parameters in the order of chain A. This chain takes rows 4 and 5, below rows 2 and
    // 3 of the first.
    ve_buildChain(4, 14, fxdual::kBPreTime - fxdual::kAPreTime);
}

void zuxveditor_blk_efx_delay::ve_buildChain(int row, int dy, int offset) {
    constexpr int kGap = 6;
    ve_Place(G3, fxdual::kChain, {.row = row, .dy = dy, .firstParam = offset});
    // Taken by value, so adding the offset does not alter the shared table.
    for (auto [half, column, control] : fxdual::kChainSwitches) {
        zuxRect rect = ve_Cell(G3, row + 1, column, dy);
        // The height is halved before y is moved, because the next line uses the new height. A
        // cell 86 high gives 43 - 6 = 37, so the lower switch starts 43 down and ends 6 above the
        // bottom of the cell.
        rect.h = rect.h / 2 - kGap;
        rect.y += half * (rect.h + kGap);
        control.param += offset;
        ve_buildControlSet(rect, control.noValue());
    }
}
