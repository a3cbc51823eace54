// The life of a block editor, its rows of parameters, and what becomes of a gesture.
#include "blk/zuxveditor_blk.h"

#include "ctl/zuxi_valuecontrol.h"

namespace {

constexpr uint32_t kParmHidden = 3;  // of VornParmExtra::flags

// A path with its first level in the highest byte, so that a block sorts before its children and they before its
// next sibling.
uint32_t treeOrder(VornPath path) { return juce::ByteOrder::swap(path); }

auto displayOrder(const zuxveditor_blk::PARAMIDXCTRLS& row) {
    return std::tuple(row.block, treeOrder(row.sub), row.extra.group, row.extra.order, row.index);
}

}  // namespace

zuxveditor_blk::zuxveditor_blk(const vedBlockSetup& setup)
    : zux_view(&setup.owner),
      owner(setup.owner),
      blockType(setup.type),
      context(setup.context),
      fixedTitle(zuxBoundedText<kVornTextSize - 1>(setup.name).toString()) {
    title = fixedTitle;
    setTarget(&owner);
    setEngineObject(owner.getEngineObject());
    setAuxInt(owner.getAuxInt());
    setEngineBlockId(setup.block);
    setEngineParamId(int(setup.sub));
    setFlagsA(ve_isCentre() ? kZuxFamilyA : kZuxFamilyB);
}

void zuxveditor_blk::createWithBounds(zuxRect rect) {
    if (!isCreated()) ve_BuildTitle();
    zux_view::createWithBounds(rect);
    ve_RebuildNow();
    activate();
}

void zuxveditor_blk::destroyNode() {
    cancelPendingUpdate();
    zux_view::destroyNode();
}

void zuxveditor_blk::paint(juce::Graphics& g) {
    g.setColour(ve_isSide() ? getColourDim2() : isOn() ? getColourControlOn() : getColourControl());
    g.drawRect(getLocalBounds());
}

void zuxveditor_blk::handleAsyncUpdate() {
    const int height = getDesignBounds().h;
    ve_RebuildNow();
    // The editors below must move.
    if (getDesignBounds().h != height) ve_NotifyColumn();
}

void zuxveditor_blk::ve_RebuildNow() {
    removeAllChildren(true);
    ve_PreRebuild();
    ve_RebuildParamList();
    ve_BuildTitleBar();
    ve_buildLayout();
    ve_PostRebuild();
    fitToChildren(false, true, 0, kMargin);
    repaint();
}

// --- The engine.

float zuxveditor_blk::ve_getParamValue(FourCC block, VornPath sub, int index) const {
    return ve_Engine().readParam(block, sub, index).value;
}

juce::String zuxveditor_blk::ve_GetPropText(VornPath sub, FourCC property, const juce::String& fallback) const {
    if (!ve_Engine().exists()) return fallback;
    char text[kVornFilePathSize] = "";
    int32_t capacity = kVornTextSize;
    const KivResultCode result = ve_Engine().propGet(ve_getBlock(), sub, property, capacity, text);
    if (result < 0) return vedEngine::errorText(result);
    return text[0] ? zuxUtf8(text) : fallback;
}

KivResultCode zuxveditor_blk::ve_SetParam(FourCC block, VornPath sub, int index, float value, Recording recording) {
    return recording == kDirect ? ve_Engine().paramSet(block, sub, index, value)
                                : owner.mxveur_SetParam(block, sub, index, value);
}

zuxveditor_blk::Refresh zuxveditor_blk::ve_ResetTrigger(const PARAMIDXCTRLS& row) {
    if (!ve_Engine().exists()) return Refresh::kNothing;
    ve_SetParam(row.block, row.sub, row.index, 0, kDirect);
    return Refresh::kRebuild;
}

// --- The rows.

void zuxveditor_blk::ve_RebuildParamList() {
    rows.clear();
    groups.clear();
    rowPositions.clear();
    ve_BuildParamList(ve_getBlock(), ve_getSub());
    ve_AddExtraParams();
    std::ranges::sort(rows, {}, displayOrder);
    for (size_t i = 0; i < rows.size(); ++i)
        rowPositions.emplace(std::tuple(rows[i].block, rows[i].sub, rows[i].index), i);
}

void zuxveditor_blk::ve_BuildParamList(FourCC block, VornPath sub) {
    const vedEngine engine = ve_Engine();
    const auto name = engine.blockName(block, sub);
    const auto count = engine.number(block, sub, kVornPropID_ParmCount);
    if (!name || !count) return;

    const auto role = engine.text(block, sub, kVornPropID_ObjRole, kVornLongTextSize).value_or("");
    groups[{block, sub}] = {role.isEmpty() ? *name : *name + " : " + role, *count};
    for (int index = 0; index < *count; ++index) ve_AddParam(block, sub, index);

    if (flags & kOwnParamsOnly) return;
    const int children = engine.childCount(block, sub);
    for (int child = 1; child <= children; ++child) ve_BuildParamList(block, vornChildPath(sub, child));
}

void zuxveditor_blk::ve_AddParam(FourCC block, VornPath sub, int index) {
    const vedEngine engine = ve_Engine();
    const auto info = engine.paramInfo(block, sub, index);
    if (!info || !(info->rw & kParmWrite) || info->xflag == kVornParmKind_IoMode) return;
    const auto extra = engine.record<VornParmExtra>(block, sub, kVornPropID_ParmExtra, index);
    if (extra && !(extra->flags & kParmHidden)) rows.push_back({block, sub, index, *info, *extra});
}

zuxveditor_blk::PARAMIDXCTRLS* zuxveditor_blk::ve_FindRow(FourCC block, VornPath sub, int index) {
    const auto found = rowPositions.find({block, sub, index});
    return found == rowPositions.end() ? nullptr : &rows[found->second];
}

zuxveditor_blk::PARAMIDXCTRLS* zuxveditor_blk::ve_RowOfControl(const zux& child) {
    const size_t position = child.getId() - kFirstParamId;
    return position < rows.size() && rows[position].control == &child ? &rows[position] : nullptr;
}

zuxveditor_blk::Refresh zuxveditor_blk::ve_RefreshParam(PARAMIDXCTRLS& row, bool setValue, bool rereadInfo) {
    const vedEngine engine = ve_Engine();
    const auto reading = engine.readParam(row.block, row.sub, row.index);
    row.value = reading.value;
    if (row.valueLabel) row.valueLabel->setText(reading.text);

    auto refresh = Refresh::kNothing;
    if (const auto info = rereadInfo ? engine.paramInfo(row.block, row.sub, row.index) : std::nullopt) {
        row.info = *info;
        if (row.control) {
            row.control->setRange(info->min, info->max);
            row.control->setEnabled(info->ena > 0);
        }
        if (row.nameLabel && row.nameFromEngine) row.nameLabel->setText(zuxUtf8(info->name));
        if (row.textLabel) row.textLabel->setText(ve_GetParamText(row));
        refresh = std::max(info->rt & kParmRefreshes ? Refresh::kOtherRows : refresh, ve_paramSpecialAction(row));
    }
    if (setValue && row.control) row.control->setParamValue(row.valueInRange());
    return refresh;
}

// The control has set the parameter itself; this brings the rest of the editor up to date. Once the gesture ends, the
// control too shows what the engine keeps, which for a stepped or limited parameter may differ from where it was left.
void zuxveditor_blk::ve_SendParam(PARAMIDXCTRLS& row, bool committed) {
    const Refresh refresh = ve_RefreshParam(row, committed, committed);
    if (refresh == Refresh::kNothing) return;
    if (refresh == Refresh::kRebuild || ve_ParamCountChanged(row)) return ve_RequestRebuild();
    for (auto& other : rows)
        if (&other != &row) ve_RefreshParam(other, true, true);
}

bool zuxveditor_blk::ve_ParamCountChanged(const PARAMIDXCTRLS& row) {
    const auto count = ve_Engine().number(row.block, row.sub, kVornPropID_ParmCount);
    return count && *count != groups[{row.block, row.sub}].paramCount;
}

// --- Gestures.

// When the engine already has the edit, the value before it is the one that the editor shows.
void zuxveditor_blk::ve_BeginControlEdit(const PARAMIDXCTRLS& row, float before, bool engineHasIt) {
    openEdit = {row.block, row.sub, row.index, before};
    if (row.info.rt & kParmRefreshes) ve_AddOtherParams(*openEdit, ve_getSub(), engineHasIt);
    owner.mxveur_BeginUndoPoint(*openEdit);
}

// The edit of a row that refreshes the others may move any parameter of the block and its sub-blocks, so its step
// holds them all; the commit keeps those that moved.
void zuxveditor_blk::ve_AddOtherParams(kiv_unredo_control& edit, VornPath sub, bool engineHasIt) {
    const vedEngine engine = ve_Engine();
    const FourCC block = edit.engineBlockId;
    const int count = engine.number(block, sub, kVornPropID_ParmCount).value_or(0);
    for (int index = 0; index < count; ++index) {
        if (sub == edit.engineParamId && index == edit.assignIndex) continue;
        const auto info = engine.paramInfo(block, sub, index);
        if (!info || !(info->rw & kParmWrite)) continue;
        const auto* row = engineHasIt ? ve_FindRow(block, sub, index) : nullptr;
        edit.others.push_back({sub, index, row && row->control ? row->value : ve_getParamValue(block, sub, index)});
    }
    for (const VornPath child : engine.childPaths(block, sub)) ve_AddOtherParams(edit, child, engineHasIt);
}

void zuxveditor_blk::ve_CommitControlEdit(PARAMIDXCTRLS& row) {
    ve_SendParam(row, true);
    const juce::String name = row.nameLabel ? row.nameLabel->getText() : juce::String();
    auto edit = std::exchange(openEdit, std::nullopt);
    if (!edit) return;
    std::erase_if(edit->others, [&](const kiv_unredo_param& other) {
        const auto now = ve_Engine().readParam(edit->engineBlockId, other.subIndex, other.paramIndex);
        return now.result >= 0 && now.value == other.value;
    });
    owner.mxveur_AddUndoPoint(*edit, name.isEmpty() ? "parameter change" : name);
}

void zuxveditor_blk::onChildGestureBegin(zux& child) {
    // Not getValue, which for a menu is the position of its item.
    if (const auto* row = ve_RowOfControl(child)) ve_BeginControlEdit(*row, child.getParamValue());
}

void zuxveditor_blk::onChildValueChanged(zux& child) {
    auto* row = ve_RowOfControl(child);
    if (!row) {
        if (!ve_OnControlValueChanged(child)) zux_view::onChildValueChanged(child);
        return;
    }
    // A knob or slider returns to its default without a gesture begin, and on a double click without an end either.
    const bool toDefault = !openEdit && dynamic_cast<zuxi_valuecontrol*>(&child);
    if (toDefault) ve_BeginControlEdit(*row, row->valueInRange(), true);
    if (toDefault && child.getInteractionState() == kZuxIdle)
        ve_CommitControlEdit(*row);
    else
        ve_SendParam(*row, false);
}

void zuxveditor_blk::onChildGestureEnd(zux& child, bool committed) {
    if (auto* row = ve_RowOfControl(child)) {
        if (committed) return ve_CommitControlEdit(*row);
        if (const auto edit = std::exchange(openEdit, std::nullopt)) owner.mxveur_CancelUndoPoint(*edit);
    } else if ((committed && ve_OnOwnChildCommitted(child)) || ve_OnControlGestureEnd(child, committed)) {
        return;
    }
    zux_view::onChildGestureEnd(child, committed);
}

bool zuxveditor_blk::ve_OnOwnChildCommitted(zux& child) {
    switch (child.getId()) {
        case kTypeMenuId: ve_ChangeType(FourCC(child.getItemId())); return true;
        case kBlockMenuId: return ve_doBlockMenuCmd(FourCC(child.getItemId()));
        case kBypassId: ve_SetBypass(child.getValue() < 0.5f); return true;
        case kFocusId: owner.mxve_NotifyFocus(ve_getBlock(), ve_getSub()); return true;
        case kTabBarId: ve_SelectTab(int(child.getValue())); return true;
        default: return false;
    }
}

// --- Tabs.

int zuxveditor_blk::ve_buildTabBar(zuxRect rect, const juce::StringArray& labels, const juce::String& key) {
    tabKey = key;
    selectedTab = std::clamp(selectedTab ? *selectedTab : owner.mxve_GetUIInt(key, 0), 0, labels.size() - 1);
    std::vector<zuxListItemRecord> tabs;
    for (int i = 0; i < labels.size(); ++i) tabs.push_back(zuxItem(i, labels[i], float(i)));
    ve_newButtonArray(kTabBarId, rect, tabs, *selectedTab);
    return *selectedTab;
}

void zuxveditor_blk::ve_SelectTab(int tab) {
    if (std::exchange(selectedTab, tab) == tab) return;
    owner.mxve_SetUIInt(tabKey, tab);
    ve_RequestRebuild();
}
