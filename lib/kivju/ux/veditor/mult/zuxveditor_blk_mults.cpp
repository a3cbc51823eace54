/*
 * Shows a container's sub-blocks as buttons in a wired diagram and turns clicks and menu commands
 * into engine edits. ve_PreRebuild first fetches the addable types and the children; the layout
 * then hands a plan to ve_buildPlan, which matches children to boxes by position and keeps the
 * wires for paint. Controls and menu items carry their index, position or type as an offset from a
 * first id, and the handlers subtract it again. The selection is kept by the owner under
 * selectionKey: edits store it there, and the constructor reads it.
 */
#include "mult/zuxveditor_blk_mults.h"

#include "ctl/zuxi_menupop.h"
#include "kiv_language.h"
#include "params/audio_block.h"
#include "ved_names.h"

using namespace ved;

namespace {

constexpr float kWireWidth = 2;

juce::String translated(const zuxi_menupop& menu, const char* key, const char* fallback) {
    return kivLangTranslateOr(key, menu.getFontRole(), fallback);
}

// How far `id` lies into the `count` ids from `first` on.
std::optional<int> offsetIn(FourCC id, FourCC first, size_t count = zuxveditor_blk_mults::kMaxPositions) {
    // An id below `first` wraps to a huge number, so one comparison checks both ends: first + 3
    // gives 3, first - 1 gives nothing.
    return id - first < count ? std::optional(int(id - first)) : std::nullopt;
}

}  // namespace

zuxveditor_blk_mults::zuxveditor_blk_mults(const vedBlockSetup& setup)
    : zuxveditor_blk(setup), selectionKey(ved_SubBlockPrefKey(setup.block, setup.sub, setup.context)) {
    using enum Host;
    // clang-format off
    constexpr struct { FourCC slot; Host host; int number; bool stereo; } kHosts[] = {
        {kVornSlot_KitInputEffect, kTopEffect, 0, true},
        {kVornSlot_KitEffect1, kTopEffect,  0, true},  {kVornSlot_KitEffect2, kTopEffect,  1, true},
        {kVornSlot_KitEffect3, kTopEffect,  2, true},
        {kVornSlot_Filter1,    kFilter,     0, false}, {kVornSlot_Filter2,    kFilter,     1, false},
        {kVornSlot_Filter3,    kFilter,     2, true},
        {kVornSlot_Osc1,       kOscillator, 0, false}, {kVornSlot_Osc2,       kOscillator, 1, false},
        {kVornSlot_Osc3,       kOscillator, 2, true},
    };
    // clang-format on
    for (const auto& row : kHosts) {
        if (row.slot != setup.block) continue;
        // Only the outermost block counts as a top effect. A block nested in the third effect slot
        // gets the filter host but keeps the slot's number, 2.
        host = row.host == kTopEffect && setup.sub != 0 ? kFilter : row.host;
        slotNumber = row.number;
        // In one channel's branch of a stereo container, an inner one is mono.
        stereoHost = row.stereo && (setup.sub == 0 || ve_getParamInt(audioblock::kIoMode) == audioblock::kABToAB);
    }
    flags |= kHasBlockMenu | kOwnParamsOnly;
    if (selectionKey.isNotEmpty()) selected = owner.mxve_GetUIInt(selectionKey, kNone);
}

// --- The lists.

void zuxveditor_blk_mults::ve_PreRebuild() {
    // The menus and ve_doBlockMenuCmd both rely on the order of this list, so it is fetched once
    // for each rebuild and not again for a command.
    addableTypes = ve_Engine().addableTypes(ve_getBlock(), ve_getSub());
    ve_BuildSubBlockList();
}

void zuxveditor_blk_mults::ve_BuildSubBlockList() {
    const vedEngine engine = ve_Engine();
    subBlocks.clear();
    for (const VornPath path : engine.childPaths(ve_getBlock(), ve_getSub())) {
        const FourCC type = engine.blockType(ve_getBlock(), path);
        const auto name = engine.blockName(ve_getBlock(), path);
        // The engine numbers children from 1, the editor from 0. A child without a type or a name
        // is skipped, so a place in this list is not always the sub-block's index.
        if (type != kFourCCNone && name) subBlocks.push_back({vornLastChild(path) - 1, type, *name});
    }
}

// Searches by the stored index, since skipped children can leave gaps. The pointer is valid until
// the list is built again.
const zuxveditor_blk_mults::BLKEDMULT_SUBBLOCK* zuxveditor_blk_mults::ve_FindSubBlock(int index) const {
    const auto found = std::ranges::find(subBlocks, index, &BLKEDMULT_SUBBLOCK::index);
    return found == subBlocks.end() ? nullptr : &*found;
}

// --- Boxes and wires.

zuxveditor_blk_mults::Plan zuxveditor_blk_mults::ve_SidePlan(int row, int count, int across, int dy) const {
    constexpr int kGap = 6, kRowPitch = 29;
    Plan plan{.boxes = {}, .namer = ved_BlockTypeName7};
    BoxPen pen{plan.boxes, ve_Span(G2, row, 0, 3, dy)};
    // In a cell 194 wide, four boxes share what three gaps of 6 leave: (194 - 18) / 4 = 44.
    pen.width = (pen.cell.w - kGap * (across - 1)) / across;
    // The division drops a remainder, so `count` has to be a multiple of `across` for every
    // position to get a box.
    for (int line = 0; line < count / across; ++line) pen.row(0, line * kRowPitch, across, kGap);
    return plan;
}

void zuxveditor_blk_mults::ve_buildPlan(const Plan& plan) {
    // A sub-block whose position is outside the plan, such as -1, gets no button. If two have the
    // same position, the later one in the list is shown.
    std::map<int, const BLKEDMULT_SUBBLOCK*> occupants;
    for (const auto& subBlock : subBlocks) occupants[ve_PositionOf(subBlock.index)] = &subBlock;

    for (int position = 0; position < std::ssize(plan.boxes); ++position) {
        const zuxRect rect = plan.boxes[size_t(position)];
        // For a position without an entry, operator[] inserts a null pointer, which leads to the
        // empty box.
        if (const auto* occupant = occupants[position]) {
            const auto& [index, type, name] = *occupant;
            // The id holds the sub-block's index and not its position, because selecting and
            // removing work by index. The menu of an empty box holds the position instead.
            ve_newButton(kFirstButtonId + FourCC(index), rect, plan.namer ? plan.namer(type, name) : name)
                .setOn(index == selected);
        } else {
            ve_buildEmptyBox(position, rect);
        }
    }

    if (ve_isSide()) return;
    const zuxRect strip = ve_RowG3(0);
    wires = wiresOf(plan.routing, plan.boxes, strip.x + 1, strip.right() - 6, stereoHost);
    // The editor must reach below the output bus.
    if (plan.routing.flow == Routing::kBuses)
        ve_newBox({strip.x, plan.boxes.back().bottom() + kBusDistance, strip.w - 10, 5});
}

void zuxveditor_blk_mults::ve_buildEmptyBox(int position, zuxRect rect) {
    ve_newTextMenu(kFirstAddMenuId + FourCC(position), rect, "", addableTypes);
}

void zuxveditor_blk_mults::ve_buildDisabledBox(int position, zuxRect rect) {
    ve_newButton(kFirstButtonId + FourCC(position), rect, "").setEnabled(false);
}

void zuxveditor_blk_mults::paint(juce::Graphics& g) {
    juce::Path path;
    for (const Wire& wire : wires) {
        // front() needs a point in each wire; wiresOf makes none with fewer than two.
        path.startNewSubPath(wire.points.front().toFloat());
        for (const auto point : std::span(wire.points).subspan(1)) path.lineTo(point.toFloat());
    }
    const auto [scaleX, scaleY] = getUIScale();
    // Scaling the points before the stroke fits the wires to the interface but leaves their width
    // at kWireWidth.
    path.applyTransform(juce::AffineTransform::scale(scaleX, scaleY));
    g.setColour(getColourCurrent());
    g.strokePath(path, juce::PathStrokeType(kWireWidth, juce::PathStrokeType::curved));
    zuxveditor_blk::paint(g);
}

// --- The block menu.

void zuxveditor_blk_mults::ve_AddTypeSubmenu(zuxi_menupop& menu, const juce::String& what) const {
    zux_listitem& submenu = menu.addItemRecord(zuxItem(kAddItem, translated(menu, "KEYMNU_Add", "Add") + " " + what));
    // Works on copies, as the id is replaced by one for the menu: the third type gets kAddItem +
    // 3, which ve_doBlockMenuCmd turns back into entry 2. The type's own id stays in addableTypes
    // for ve_AddFromMenu.
    for (zuxListItemRecord type : addableTypes) {
        type.id = int32_t(kAddItem) + 1 + submenu.getChildCount();
        submenu.addChildRecord(type);
    }
}

void zuxveditor_blk_mults::ve_AddRemoveItem(zuxi_menupop& menu, const juce::String& what,
                                            const BLKEDMULT_SUBBLOCK& subBlock) {
    menu.addItemRecord(zuxItem(int32_t(kFirstRemoveItem) + subBlock.index,
                               translated(menu, "KEYMNU_Remove", "Remove") + " " + what + " : " + subBlock.name));
}

void zuxveditor_blk_mults::ve_AddRemoveAllItem(zuxi_menupop& menu, const juce::String& what, bool enabled) {
    menu.addItem(kRemoveAllItem, 0, enabled, translated(menu, "KEYMNU_Remove", "Remove") + " all " + what + " slots");
}

bool zuxveditor_blk_mults::ve_doBlockMenuCmd(FourCC item) {
    // The list's size is the limit here, so the entry exists whenever there is an offset.
    if (const auto type = offsetIn(item, kAddItem + 1, addableTypes.size()))
        ve_AddFromMenu(addableTypes[size_t(*type)]);
    else if (const auto index = offsetIn(item, kFirstRemoveItem))
        ve_RemoveSubBlock(*index);
    else if (item == kRemoveAllItem)
        ve_RemoveAllSubBlocks();
    return true;
}

// --- Edits.

bool zuxveditor_blk_mults::ve_OnControlGestureEnd(zux& child, bool committed) {
    if (!committed) return false;
    const auto index = offsetIn(child.getId(), kFirstButtonId), position = offsetIn(child.getId(), kFirstAddMenuId);
    if (index) ve_SelectSubBlock(*index);
    if (position) ve_AddAtPosition(*position, FourCC(child.getItemId()));
    // An optional is true when it holds a value, so index 0 and position 0 count as handled too.
    return index || position;
}

void zuxveditor_blk_mults::ve_StoreSelection(int index) {
    if (selectionKey.isNotEmpty()) owner.mxve_SetUIInt(selectionKey, index);
}

void zuxveditor_blk_mults::ve_SelectSubBlock(int index) {
    // A click on the selected sub-block clears the selection.
    ve_StoreSelection(index == selected ? kNone : index);
    ve_NotifyColumn();
}

void zuxveditor_blk_mults::ve_AddAtPosition(int position, FourCC type) {
    // Has to be read before the addition: with two sub-blocks present, the new one gets index 2.
    const int index = ve_ChildCount();  // the engine appends
    // After a failure neither a position nor a selection is stored, as there is no sub-block for
    // them.
    if (ve_AddSubBlock(ve_getBlock(), ve_getSub(), type, "add block") < 0) return;
    ve_SubBlockAdded(index, position);
    ve_StoreSelection(index);
}

void zuxveditor_blk_mults::ve_AddFromMenu(const zuxListItemRecord& type) {
    ve_StoreSelection(ve_ChildCount());
    ve_AddSubBlock(ve_getBlock(), ve_getSub(), FourCC(type.id), "add " + type.text.toString());
}

KivResultCode zuxveditor_blk_mults::ve_RemoveSubBlock(int index) {
    // With three sub-blocks 1 is stored, the higher of the two indices that remain; kNone is the
    // lower limit.
    ve_StoreSelection(std::max(ve_ChildCount() - 2, kNone));  // the last that remains
    // The engine counts sub-blocks from 1, hence the + 1.
    return ve_DelSubBlock(ve_getBlock(), ve_getSub(), index + 1, "remove block");
}

void zuxveditor_blk_mults::ve_RemoveAllSubBlocks() {
    // The count is taken once and limits the loop, and a negative result ends it early. The
    // selection is cleared and the columns are told in either case.
    for (int left = ve_ChildCount(); left > 0; --left)
        if (ve_Engine().propSet(ve_getBlock(), ve_getSub(), kVornPropID_GroupDelete, 1) < 0) break;
    ve_StoreSelection(kNone);
    ve_NotifyColumns();  // any of them may be showing a sub-block that has gone
}

// --- The splitter.

void zuxveditor_blk_mult_splitter::ve_FillBlockMenu(zuxi_menupop& menu) {
    const juce::String kind = host == Host::kTopEffect ? "EFX" : host == Host::kOscillator ? "OSC" : "Filter";
    const auto branch = [&](int index) { return kind + (index == 0 ? " A" : " B"); };
    for (const auto& subBlock : subBlocks) ve_AddRemoveItem(menu, branch(subBlock.index), subBlock);
    // A new sub-block is appended, so the item is named after the branch it will fill: with A
    // present it offers B. With both present there is no such item.
    if (const int count = ve_ChildCount(); count < kBranches) ve_AddTypeSubmenu(menu, branch(count));
}

void zuxveditor_blk_mult_splitter::ve_buildLayout() {
    // Only the boxes of the side plan are passed on. Without its namer the buttons show the full
    // names.
    if (ve_isSide()) return ve_buildPlan({ve_SidePlan(0, kBranches, kBranches, 4).boxes});
    // In stereo each channel runs straight through its own box, from input to output, without a
    // fork or a join.
    Plan plan{{}, {.flow = Routing::kLanes, .branches = kBranches, .branchLength = 1}};
    for (const int y : {3, 32}) BoxPen{plan.boxes, ve_Span(G2, 0, 1, 3)}.box(0, y);
    ve_buildPlan(plan);
}

void zuxveditor_blk_mult_splitter::ve_buildEmptyBox(int position, zuxRect rect) {
    // Only the next free branch can be filled, because the engine appends. While the splitter is
    // empty, the first box has the menu and the second is disabled.
    if (position != ve_ChildCount()) return ve_buildDisabledBox(position, rect);
    zuxveditor_blk_mults::ve_buildEmptyBox(position, rect);
    // The base call has just created this menu, so findChild has something to return.
    findChild(kFirstAddMenuId + FourCC(position))->setOn(position == selected);
}
