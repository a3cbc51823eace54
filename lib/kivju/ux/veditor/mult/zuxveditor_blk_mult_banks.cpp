/*
 * Lays out the containers whose sub-blocks have an order: their controls, a box for each position
 * and the routing between the boxes. In the centre column the order parameter goes through
 * ve_PlanOf, which returns boxes and a routing for ve_buildPlan to show; a side column gets a
 * plain grid instead. The banks store a position for each sub-block and must keep those parameters
 * in step with the sub-block indices when one is removed. The configurations reuse the filter
 * block's plans but take the index itself as the position.
 */
#include "mult/zuxveditor_blk_mult_banks.h"

#include "params/containers.h"
#include "params/mixers.h"
#include "ved_names.h"

using namespace ved;

namespace {

// The sends belong to a mixer's slot and not to the bank, so ve_AddExtraParams adds their
// parameters one by one.
constexpr Control effectSend(int param) { return knob(param).fromCentre().of(kVornSlot_KitInputMixer); }
constexpr Control filterSend(int param) { return knob(param).fromCentre().of(kVornSlot_OscMixer); }
constexpr Control sendLevel(int send) { return effectSend(kitinputmixer::kEffectSendLevel + send); }
constexpr Control sendBalance(int send) { return effectSend(kitinputmixer::kEffectSendBalance + send); }

// clang-format off
constexpr Cell kToEffect2[] = {
    {0, 0, sendLevel(kitinputmixer::kEffect1To2)}, {0, 1, sendBalance(kitinputmixer::kEffect1To2)},
};
// Sends may fill columns 0 to 3 at most: the order menu and the output level take columns 4 and 5
// of the same row.
constexpr Cell kToEffect3[] = {
    {0, 0, sendLevel(kitinputmixer::kEffect1To3)}, {0, 1, sendBalance(kitinputmixer::kEffect1To3)},
    {0, 2, sendLevel(kitinputmixer::kEffect2To3)}, {0, 3, sendBalance(kitinputmixer::kEffect2To3)},
};
constexpr Cell kToFilter2[] = {{0, 0, filterSend(oscmixer::kFilter1To2)}};
constexpr Cell kToFilter3[] = {
    {0, 0, filterSend(oscmixer::kFilter1To3L)}, {0, 1, filterSend(oscmixer::kFilter1To3R)},
    {0, 2, filterSend(oscmixer::kFilter2To3L)}, {0, 3, filterSend(oscmixer::kFilter2To3R)},
};
// By the number of the slot.
constexpr Layout kEffectSends[] = {{}, kToEffect2, kToEffect3}, kFilterSends[] = {{}, kToFilter2, kToFilter3};

// The condition of the configurations' tables: the form with the longer list.
constexpr uint32_t kLumo = 1;
constexpr Control configMenu(int param, Menu table) { return menu(param, table).span(2).narrowed(6); }

}  // namespace

namespace filtconfig {
namespace {

// Two menus for the same parameter share the first cell. Their conditions are opposites, so one of
// them is shown, with the list that suits the block's type.
constexpr Cell kTop[] = {
    {0, 0, configMenu(kConfig, Menu::FilterLumo).when(kLumo)}, {0, 0, configMenu(kConfig, Menu::FilterConfig).unless(kLumo)},
    {0, 2, button(kEnable)}, {0, 3, button(kKeyTrack)}, {0, 4, knob(kWetDry).fromCentre()}, {0, 5, knob(kOutLevel).fromCentre()},
};
// The editor keeps a reference to this table, so it needs static storage.
constexpr zuxveditor_blk_mult_config::Tables kTables{kConfig, kOrder, kFirstKnob, kTop};

}  // namespace
}  // namespace filtconfig

namespace efxconfig {
namespace {

// Column 3 stays empty, which leaves the two knobs in the same columns as in the filter's table.
constexpr Cell kTop[] = {
    {0, 0, configMenu(kConfig, Menu::EffectLumo).when(kLumo)}, {0, 0, configMenu(kConfig, Menu::EffectConfig).unless(kLumo)},
    {0, 2, button(kEnable)}, {0, 4, knob(kWetDry).fromCentre()}, {0, 5, knob(kOutLevel).fromCentre()},
};
constexpr zuxveditor_blk_mult_config::Tables kTables{kConfig, kOrder, kFirstKnob, kTop};

}  // namespace
}  // namespace efxconfig
// clang-format on

// --- What the banks share.

Layout zuxveditor_blk_mult_bank::ve_Sends() const {
    // The sub-block test is needed as well as the host: a block nested in an effect or filter slot
    // has the filter host too, but the mixer's sends lead to the slot as a whole.
    if (host != kind.sendsIn || ve_getSub() != 0) return {};
    return (host == Host::kTopEffect ? kEffectSends : kFilterSends)[slotNumber];
}

void zuxveditor_blk_mult_bank::ve_AddExtraParams() {
    for (const Cell& send : ve_Sends()) ve_AddParam(send.control.block->slot, 0, send.control.param);
}

void zuxveditor_blk_mult_bank::ve_FillBlockMenu(zuxi_menupop& menu) {
    if (const auto* subBlock = ve_FindSubBlock(selected)) ve_AddRemoveItem(menu, kind.word, *subBlock);
    // Only an empty filter block disables this item. In an empty bank it stays enabled, and the
    // removal loop then runs zero times.
    ve_AddRemoveAllItem(menu, kind.word, ve_getType() != kVornType_FilterBlock || ve_ChildCount() > 0);
}

void zuxveditor_blk_mult_bank::ve_buildLayout() {
    const Control order = menu(bank::kOrder, kind.orders), level = knob(bank::kOutLevel).fromCentre();
    if (ve_isSide()) {
        ve_Place(G2, std::array{Cell{0, 0, order.span(2)}, Cell{0, 2, level}});
        // At most four boxes to a row: eight positions make two rows of four, three positions one
        // row of three.
        return ve_buildPlan(ve_SidePlan(1, kind.positions, std::min(kind.positions, 4)));
    }
    ve_Place(G3, ve_Sends());
    ve_Place(G3, std::array{Cell{0, 4, order}, Cell{0, 5, level}});
    ve_buildPlan(ve_PlanOf(ve_getParamInt(bank::kOrder), 1));
}

zuxveditor_blk::Refresh zuxveditor_blk_mult_bank::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    // The sends of the mixer are among the rows too, and an index is only unique within its block,
    // so the block is compared first.
    if (row.block == ve_getBlock() && row.index == bank::kOrder) ve_NotifyColumn();
    return Refresh::kNothing;
}

int zuxveditor_blk_mult_bank::ve_PositionOf(int index) const {
    // Stored values count from 1, so 3 means box 2. A stored 0 becomes -1, which matches no box,
    // and a value beyond the last position lands in the last box.
    return std::clamp(ve_getParamInt(kind.firstPosition + index), 0, kind.positions) - 1;
}

// It needs no undo step: the one for the addition or removal holds the whole kit.
void zuxveditor_blk_mult_bank::ve_SetPosition(int index, int position) {
    ve_SetParam(ve_getBlock(), ve_getSub(), kind.firstPosition + index, float(position + 1), kDirect);
}

// The later sub-blocks move down one index, and the engine leaves the position parameters where they are.
KivResultCode zuxveditor_blk_mult_bank::ve_RemoveSubBlock(int index) {
    // The positions must be read before the removal changes the count and the indices. With
    // positions 4, 0, 2 and index 0 removed, 0 and 2 are kept here and then written to indices 0
    // and 1.
    std::vector<int> later;
    for (int i = index + 1, count = ve_ChildCount(); i < count; ++i) later.push_back(ve_PositionOf(i));
    const KivResultCode result = zuxveditor_blk_mults::ve_RemoveSubBlock(index);
    // After a failed removal the indices have not moved, so the parameters must stay as they are.
    if (result >= 0)
        for (const int position : later) ve_SetPosition(index++, position);
    return result;
}

// --- The effect bank.

zuxveditor_blk_mult_efx_bank16::zuxveditor_blk_mult_efx_bank16(const vedBlockSetup& setup)
    : zuxveditor_blk_mult_bank(
          setup, {efxbank::kPositions, efxbank::kFirstPosition, Menu::EffectBankOrder, Host::kTopEffect, "EFX"}) {}

zuxveditor_blk_mults::Plan zuxveditor_blk_mult_efx_bank16::ve_PlanOf(int order, int row) const {
    using namespace efxbank;
    constexpr int kAcross = 8, kLower = 35;
    const int across = ve_RowG3(0).w;
    Plan plan{.boxes = {}, .namer = ved_BlockTypeName5};
    BoxPen pen{plan.boxes, ve_Cell(G2, row, 0, 3)};
    // An order without a case leaves the plan without boxes, and then neither buttons nor wires
    // are made.
    switch (order) {
        case kSerial:
            // The margin of 18, eight boxes and seven gaps of 15 take 8 * width + 123, which
            // leaves at least 21 on the right for the wire that wraps to the second row.
            pen.width = (across - 144) / kAcross;
            for (const int y : {0, 47}) pen.row(18, y, kAcross, 15);
            break;
        case kParallel:
            // The lower row is offset, so that the wires of each row pass between the boxes of the other.
            pen.width = (across - 214) / kAcross;
            // The lower row starts half a pitch further right, and the gap shrinks by a sixteenth
            // of the pitch to make room for that. With a width of 39 the shift is 32 and the gap
            // 21: the lower row's first boxes cover 50 to 89 and 110 to 149, and the wire of the
            // second upper box comes down between them at 97.
            for (const int lower : {0, 1})
                pen.row(18 + lower * (pen.width + 25) / 2, 23 + lower * kLower, kAcross, 25 - (pen.width + 25) / 16);
            plan.routing = {Routing::kBuses};
            plan.namer = ved_BlockTypeName4;
            break;
        case kAbStereo:
        case kAbSplit:
            pen.width = (across - 160) / kAcross;
            for (const int y : {0, kLower}) pen.row(26, y, kAcross, 15);
            // Both orders share these boxes. They differ in whether each branch of eight carries
            // both channels or just one.
            plan.routing = {order == kAbStereo ? Routing::kAllChannels : Routing::kByChannel, 0, 2, kAcross};
            break;
        case kPreAbPost: {
            const int w = pen.width = (across - 147) / kAcross;
            // Places four boxes in signal order: top left, lower left, lower right, top right. The
            // upper boxes need exactly the x of the lower ones, because link() draws a vertical
            // wire only for equal x and would otherwise wrap around the whole diagram.
            const auto downAcrossUp = [&](int x) {
                pen.box(x, 0);
                pen.row(x, kLower, 2, 7);
                pen.box(x + w + 7, 0);
            };
            downAcrossUp(18);
            for (const int y : {0, kLower}) pen.row(2 * w + 60, y, 4, 7);
            downAcrossUp(6 * w + 116);
            plan.routing = {Routing::kAllChannels, 4, 2, 4};
            break;
        }
        case kPreAbcdPost: {
            // Seven columns: two boxes before, three in each of the four branches and two after,
            // 16 in all. The outer pairs stand at 46, about midway between the branches at 31 and
            // 62, and 27 pixels stay free for the fork and the join.
            const int w = pen.width = (across - 132) / 7;
            pen.row(18, 46, 2, 9);
            for (const int y : {0, 31, 62, 93}) pen.row(2 * w + 54, y, 3, 9);
            pen.row(5 * w + 99, 46, 2, 9);
            plan.routing = {Routing::kByChannel, 2, 4, 3};
            plan.namer = ved_BlockTypeName7;
            break;
        }
    }
    return plan;
}

// --- The filter bank.

zuxveditor_blk_mult_filt_bank8::zuxveditor_blk_mult_filt_bank8(const vedBlockSetup& setup)
    : zuxveditor_blk_mult_bank(
          setup, {fltbank::kPositions, fltbank::kFirstPosition, Menu::FilterBankOrder, Host::kFilter, "filter"}) {}

zuxveditor_blk_mults::Plan zuxveditor_blk_mult_filt_bank8::ve_PlanOf(int order, int row) const {
    using namespace fltbank;
    const int across = ve_RowG3(0).w;
    Plan plan;
    BoxPen pen{plan.boxes, ve_Cell(G2, row, 0)};
    switch (order) {
        case kSerial:
        case kParallel:
            pen.width = (across - 144) / kPositions;
            pen.row(18, order == kSerial ? 15 : 26, kPositions, 15);
            if (order == kParallel) plan.routing = {Routing::kBuses};
            plan.namer = ved_BlockTypeName5;
            break;
        case kAbBus:
            pen.width = (across - 114) / 4;
            for (const int y : {12, 47}) pen.row(25, y, 4, 15);
            plan.routing = {Routing::kByChannel, 0, 2, 4};
            break;
        case kPreAbPost: {
            const int w = pen.width = (across - 145) / 6;
            pen.row(23, 26, 2, 13);
            // The branches at 7 and 45 lie equally far from the series boxes at 26, so the arms of
            // the fork and the join are of equal height.
            for (const int y : {7, 45}) pen.row(2 * w + 60, y, 2, 11);
            pen.row(4 * w + 95, 26, 2, 13);
            plan.routing = {Routing::kByChannel, 2, 2, 2};
            plan.namer = ved_BlockTypeName7;
            break;
        }
    }
    return plan;
}

// --- The filter block.

zuxveditor_blk_mult_filt_block::zuxveditor_blk_mult_filt_block(const vedBlockSetup& setup)
    : zuxveditor_blk_mult_bank(
          setup, {fltblock::kPositions, fltblock::kFirstPosition, Menu::FilterBlockOrder, Host::kFilter, "filter"}) {}

zuxveditor_blk_mults::Plan zuxveditor_blk_mult_filt_block::ve_PlanOf(int order, int row) const {
    using namespace fltblock;
    Plan plan;
    BoxPen first{plan.boxes, ve_Span(G3, row, 1, 2)}, second{plan.boxes, ve_Span(G3, row, 4, 2)};
    switch (order) {
        case kSerial: {
            BoxPen pen{plan.boxes, ve_Cell(G2, row, 0), (ve_RowG3(0).w - 84) / kPositions};
            pen.row(25, 15, kPositions, 15);
            break;
        }
        case kParallel:
            // Each box is a branch of its own, forked straight from the input and joined straight
            // into the output.
            for (const int y : {12, 41, 70}) BoxPen{plan.boxes, ve_Span(G2, row, 1, 3)}.box(0, y);
            plan.routing = {Routing::kAllChannels, 0, kPositions, 1};
            break;
        case kPreAb:
            first.box(-first.width / 5, 28);
            for (const int y : {12, 44}) second.box(-second.width / 3, y);
            // Position 0 comes before the fork and 1 and 2 are the branches, so the single box has
            // to be added first. In the next case it is added last, for the same reason.
            plan.routing = {Routing::kByChannel, 1, 2, 1};
            break;
        case kAbPost:
            for (const int y : {12, 44}) first.box(-first.width / 6, y);
            second.box(-second.width / 3, 28);
            plan.routing = {Routing::kByChannel, 0, 2, 1};
            break;
    }
    return plan;
}

// --- The configurations.

zuxveditor_blk_mult_config::zuxveditor_blk_mult_config(const vedBlockSetup& setup, const Tables& layouts)
    : zuxveditor_blk_mult_filt_block(setup), tables(layouts) {
    // The base constructor has set this flag, so it can only be cleared here, after it has run.
    flags &= ~kHasBlockMenu;
}

void zuxveditor_blk_mult_config::ve_buildLayout() {
    const bool centre = ve_isCentre();
    // A side column has room for the first half of the knobs only.
    for (int i = 0; i < (centre ? kConfigKnobs : kConfigKnobs / 2); ++i)
        ve_buildControlSet(centre ? ve_Cell(G3, 1, i) : ve_Cell(G2, 0, i), knob(tables.firstKnob + i));
    if (!centre) return ve_buildPlan(ve_SidePlan(1, fltblock::kPositions, fltblock::kPositions));

    const bool lumo = ve_getType() == kVornType_FilterLumo || ve_getType() == kVornType_EffectLumo;
    ve_Place(G3, tables.top, {.conditions = lumo ? kLumo : 0});
    // The inherited ve_PlanOf reads this parameter with the filter block's order numbers. Row 0
    // holds the top controls and row 1 the knobs, so the boxes start at row 2.
    ve_buildPlan(ve_PlanOf(ve_getParamInt(tables.order), 2));
}

zuxveditor_blk::Refresh zuxveditor_blk_mult_config::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    // Unlike in the banks, the index is enough here, as no parameters of a mixer are added.
    if (row.index == tables.config) ve_NotifyColumn();
    return Refresh::kNothing;
}

zuxveditor_blk_mult_lumofilt_block::zuxveditor_blk_mult_lumofilt_block(const vedBlockSetup& setup)
    : zuxveditor_blk_mult_config(setup, filtconfig::kTables) {}

zuxveditor_blk_mult_lumoefx_block::zuxveditor_blk_mult_lumoefx_block(const vedBlockSetup& setup)
    : zuxveditor_blk_mult_config(setup, efxconfig::kTables) {}
