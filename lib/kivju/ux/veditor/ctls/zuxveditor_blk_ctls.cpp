/*
 * Builds two editors from constant tables of controls, each with one arrangement for the centre
 * and one for the side columns. The first walks a list of control ids, asks the engine for the
 * record of each, and places a knob or a button where a record exists. The second places fixed
 * parameters of a single control, row by row, and computes its last row by hand because the cells
 * there differ in width. Both rely on the base class for the grids and for building the widgets.
 */
#include "ctls/zuxveditor_blk_ctls.h"

#include "params/controls.h"

using namespace ved;
using namespace stdcontrol;

namespace {

enum class Look { kButton, kKnob, kPlainKnob };  // the first two are filled as their control says

struct Place {
    int row, column;
};

// clang-format off
constexpr struct {
    int id;
    Look look;
    // The centre uses five columns, with the effect controls in column 2 between the macro groups.
    // The side has four, so macros C and the right vector move one column left and the effect mix
    // goes down to row 2.
    Place centre, side;
} kMembers[] = {
    {panelcontrol::kMacroA1,      Look::kKnob,      {0, 0}, {0, 0}},  // macros A
    {panelcontrol::kMacroA2,      Look::kKnob,      {0, 1}, {0, 1}},
    {panelcontrol::kMacroA3,      Look::kKnob,      {1, 0}, {1, 0}},
    {panelcontrol::kMacroA4,      Look::kKnob,      {1, 1}, {1, 1}},
    {panelcontrol::kMacroB1,      Look::kButton,    {2, 0}, {2, 0}},  // macros B
    {panelcontrol::kMacroB2,      Look::kButton,    {2, 1}, {2, 1}},
    {panelcontrol::kMacroC1,      Look::kKnob,      {0, 3}, {0, 2}},  // macros C
    {panelcontrol::kMacroC2,      Look::kKnob,      {0, 4}, {0, 3}},
    {panelcontrol::kMacroC3,      Look::kKnob,      {1, 3}, {1, 2}},
    {panelcontrol::kMacroC4,      Look::kKnob,      {1, 4}, {1, 3}},
    {panelcontrol::kEffectMix,    Look::kKnob,      {1, 2}, {2, 3}},  // effect mix
    {panelcontrol::kEffectBypass, Look::kButton,    {2, 2}, {2, 2}},  // effect bypass
    {panelcontrol::kVectorLeftX,  Look::kPlainKnob, {3, 0}, {3, 0}},  // left vector
    {panelcontrol::kVectorLeftY,  Look::kPlainKnob, {3, 1}, {3, 1}},
    {panelcontrol::kVectorRightX, Look::kPlainKnob, {3, 3}, {3, 2}},  // right vector
    {panelcontrol::kVectorRightY, Look::kPlainKnob, {3, 4}, {3, 3}},
};

constexpr Cell kRanges[] = {
    {0, 0, knob(kValue)}, {0, 2, menu(kType, Menu::ControlType)}, {0, 3, knob(kMin)}, {0, 4, knob(kMax)}, {0, 5, knob(kRange)},
};
// This table and the next go on with rows 1 and 2 of the same grid, so each can be shifted by its
// own dy when placed.
constexpr Cell kMenus[] = {
    {1, 0, menu(kTextSource, Menu::ControlDisplay)},     {1, 1, menu(kTextType, Menu::NumberFormat)},
    {1, 2, menu(kTextFormat, Menu::UnitOrder)},          {1, 3, menu(kRangePolarity, Menu::ControlPolarity)},
    {1, 4, menu(kCurve, Menu::Curves)},                  {1, 5, menu(kCurvePolarity, Menu::ControlPolarity)},
};
constexpr Cell kScaling[] = {
    {2, 0, centred(kTextMult)}, {2, 1, knob(kTextMultX)}, {2, 2, centred(kTextOffset)},
    {2, 3, knob(kDefault)},     {2, 4, knob(kStep)},      {2, 5, knob(kZeroDetent)},
};
// These have no cells, since ve_buildLastRow works out their rectangles.
constexpr Control kPrefixMenus[] = {
    menu(kBaseMetric, Menu::Prefix), menu(kMacroMetric, Menu::PrefixUp), menu(kMicroMetric, Menu::PrefixDown),
};
constexpr Cell kSide[] = {{0, 0, knob(kValue)}, {0, 1, knob(kMin)}, {0, 2, knob(kMax)}};
// clang-format on

Control controlOf(const VornControlInfo& member, Look look) {
    // Both kinds of knob are built alike here. They differ later, when the fill type is applied.
    if (look != Look::kButton) return knob(member.paramIndex).named(member.info.name);
    const Control toggle = labelledButton(member.paramIndex, member.info.name);
    return member.type == kMomentary ? toggle.momentary() : toggle;
}

}  // namespace

// kTitleFromBlock is not set, so ve_BuildTitle keeps this fixed title.
zuxveditor_blk_ctls::zuxveditor_blk_ctls(const vedBlockSetup& setup) : zuxveditor_blk(setup) {
    flags = kNoBypass | kOwnParamsOnly;
    title = "Controls";
}

void zuxveditor_blk_ctls::ve_buildLayout() {
    for (const auto& [id, look, centre, side] : kMembers) {
        const auto member =
            ve_Engine().record<VornControlInfo>(ve_getBlock(), ve_getSub(), kVornPropID_ControlIdInfo, id);
        if (!member) continue;
        // The row and column in the table count in different grids: G2 in the centre, the tighter
        // G3 at the side.
        const zuxRect cell =
            ve_isCentre() ? ve_Cell(G2, centre.row, centre.column) : ve_Cell(G3, side.row, side.column);
        const auto* row = ve_buildControlSet(cell, controlOf(*member, look));
        // A plain knob keeps the style it was built with, and a control set that was not built is
        // skipped.
        if (row && look != Look::kPlainKnob)
            row->control->replaceFlagsA(kivTypeIndexMap(member->fillType), kZuxStyleByte);
    }
}

zuxveditor_blk_ctl_edit::zuxveditor_blk_ctl_edit(const vedBlockSetup& setup) : zuxveditor_blk(setup.named("CONTROL")) {
    // kCanDelete is left out, so the block menu offers renaming alone.
    flags = kHasBlockMenu | kTitleFromBlock | kCanRename | kFocusInCentre;
}

void zuxveditor_blk_ctl_edit::ve_buildLayout() {
    // A side column shows three knobs and none of the rows below.
    if (ve_isSide()) return ve_Place(G2, kSide);
    ve_Place(G3, kRanges);
    ve_Place(G3, kMenus, {.dy = 5});
    ve_Place(G3, kScaling, {.dy = -15});
    ve_buildLastRow();
}

// The prefixes have long texts, so three menus share the room of five cells.
void zuxveditor_blk_ctl_edit::ve_buildLastRow() {
    constexpr int kRow = 3, kDown = -10, kGap = 6;
    zuxRect cell = ve_Cell(G3, kRow, 0, kDown);
    ve_buildControlSet(cell, menu(kFillType, Menu::ControlFill));
    // One gap is taken off before the division and one from each share. If the row ends at 606 and
    // the first cell at 100, the width is (606 - 100 - 6) / 3 - 6 = 160, and the menus start at
    // 106, 272 and 438 and end at 598.
    const int width = (ve_RowG3(kRow).right() - cell.right() - kGap) / int(std::size(kPrefixMenus)) - kGap;
    for (const Control& prefixes : kPrefixMenus) {
        // Each rectangle starts from the one before it, so the first menu's cell must be placed
        // before the loop. After the loop, cell is the last menu, which sets the height of the
        // rule.
        cell = {cell.right() + kGap, cell.y, width, cell.h};
        ve_buildControlSet(cell, prefixes);
    }
    ve_newRule(cell.bottom() - 7);
}
