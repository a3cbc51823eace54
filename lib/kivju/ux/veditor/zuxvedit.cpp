/*
 * Builds the patch editor's child views and refills its three columns when something changes. Most
 * changes arrive as requests that only mark a column's pendingFill and the shared pendingTabBars;
 * one asynchronous update then rebuilds the tab bars and after them the marked columns. What a
 * column shows follows from the config's page, the centre's selected tab and the column's own tab,
 * in that order. A click on a tab skips the queue and refills at once.
 */
#include "zuxvedit.h"

#include "axio.h"
#include "ctl/zuxi_audioscope.h"
#include "ctl/zuxi_buttonarray.h"
#include "kiv_log.h"
#include "kiv_prefs.h"
#include "params/system.h"
#include "zuxv_prefs.h"
#include "zuxvedit_factory.h"
#include "zuxz_menus.h"
#include "zuxz_selector.h"

namespace {

constexpr int kTabHeight = 28, kScrollBarThickness = 16;
constexpr int kEditorGap = 3, kColumnFoot = 12;
constexpr FourCC kSettingsDialog = "~.g1"_cc;

constexpr auto kIconChevron = "\uF107", kIconCog = "\uF013", kIconUndo = "\uF0E2", kIconRedo = "\uF01E",
               kIconHistory = "\uF1DA";

// mxve_SetScopeChannel takes its upper bound from the size of this table, so the two cannot drift
// apart.
constexpr zuxListItemRecord kChannels[] = {zuxItem("TS01"_cc, "Channel 1", 0), zuxItem("TS02"_cc, "Channel 2", 1)};

constexpr zuxViewLayoutRec iconButton(FourCC id, zuxRect rect, std::string_view icon) {
    return zuxRec(kZuxButton, id, rect).withText(icon).font(kZuxFontIcons, 1).withFlagsB(kZuxTextCentred);
}

constexpr zuxViewLayoutRec iconMenu(FourCC id, zuxRect rect, std::string_view icon) {
    return zuxRec(kZuxIconMenu, id, rect).withText(icon).icon(kZuxFontIcons, 1).withFlagsB(kZuxTextCentred);
}

}  // namespace

// The clamp keeps a stray preference in range: a stored 7 counts as 1 and a stored -2 as 0.
zuxvedit::zuxvedit(zuxParent parent)
    : zuxvedit_owner(parent), editStyle(std::clamp(kivPrefsGetInt(kPrefEditorStyle), 0, 1)) {}

// --- Building.

void zuxvedit::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    const auto geometry = zuxvedit_cfg_velto::geometryFor(rect.w, rect.h);
    // The config has to exist before any tab bar or column is filled, since the tabs, the trays
    // and the add menus come from it.
    config = &addAt<zuxvedit_cfg_velto>(rect, *this);
    mxve_BuildTopLeft(geometry.topLeft);
    mxve_BuildTopRight(geometry.topRight);
    mxve_BuildColumns(geometry);
    mxve_RestoreUIState();
    mxve_UpdateUndoControls();
    // This only queues the first fill, which runs in a later message, when the whole view has been
    // built. The flag sends each column to its savedScroll.
    mxve_RequestRebuild(kVedFillSavedScroll);
    activate();
    getApp().zuxaAddTickFast(*this);
}

void zuxvedit::destroyNode() {
    // A refill that is still queued would use the config and the viewports, so it has to go before
    // they do.
    cancelPendingUpdate();
    // The editors first: one that is in the middle of a gesture still calls back.
    for (Column& column : columns)
        if (column.viewport) column.viewport->clearContent();
    zux_view::destroyNode();
    // paint tests this pointer and draws no frame once it is null.
    config = nullptr;
}

void zuxvedit::mxve_BuildColumns(const zuxvedit_geometry& geometry) {
    const auto build = [this](Column& column, zuxRect rect, zuxRect barRect, uint32_t family) {
        column.barRect = barRect;
        column.viewport = &addChild(std::make_unique<zux_viewport>(this));
        column.viewport->setId(column.context);
        column.viewport->configure(true, false, rect, kScrollBarThickness, family);
    };
    // Puts a tab bar at the foot of a box with one unit to spare: in a box from 0 to 100 the bar
    // runs from 71 to 99.
    const auto atFootOf = [](zuxRect box, int indent) {
        return zuxRect{box.x + indent, box.bottom() - kTabHeight - 1, box.w - 4, kTabHeight};
    };
    // The names follow the order of the array, which is centre, left, right, and not the order on
    // the screen.
    auto& [middle, left, right] = columns;
    const auto [x, y, w, h] = geometry.centre;
    build(right, geometry.right, atFootOf(geometry.topRight, 3), kZuxFamilyB);
    build(left, geometry.left, atFootOf(geometry.topLeft, 2), kZuxFamilyB);
    // The centre's bar takes its height from the column itself: of a height of 500 the viewport
    // keeps 472 and starts 28 lower.
    build(middle, {x, y + kTabHeight, w, h - kTabHeight}, {x + 2, y - 2, w - 4, kTabHeight}, kZuxFamilyA);
}

void zuxvedit::mxve_BuildTopLeft(zuxRect box) {
    kitSelector = &addChild(std::make_unique<zuxz_selector_kit>(this));
    kitSelector->placeSelector({box.x + 26, box.y + 7, box.w - 25, 28}, {box.x + 26, box.y + 43, 338, 578});
    kitSelector->setFontAdjust(-6);

    // Spreads four buttons, 0 to 3, over the width. In a box 369 wide they stand 100 apart, and
    // the last one ends 23 short of the right edge.
    const auto tool = [=](int i) { return zuxRect{box.x + 26 + i * ((box.w - 69) / 3), box.y + 45, 20, 20}; };
    const auto step = [=](int i) { return zuxRect{box.x + 45 + i * ((box.w - 110) / 2), box.y + 73, 20, 20}; };
    addChild(std::make_unique<zuxz_savemenu>(this)).placeAt(tool(0), kSaveMenu);
    addChild(std::make_unique<zuxz_helpmenu>(this)).placeAt(tool(2), kHelpMenu);
    const zuxViewLayoutRec layout[] = {
        iconButton(kSettings, tool(1), kIconCog),
        iconButton(kAllVoicesOff, tool(3), "!").font(kZuxFontText, 3),
        iconButton(kUndo, step(0), kIconUndo),
        iconMenu(kHistoryMenu, step(1), kIconHistory).withStyle(kZuxTargetMenu),
        iconButton(kRedo, step(2), kIconRedo),
    };
    createChildren(layout);
}

void zuxvedit::mxve_BuildTopRight(zuxRect box) {
    scope = &addAt<zuxi_drawvect_audioscope>({box.x + 2, box.y + 25, box.w - 4, box.h - 56});
    // Five equal cells share what is left after 15 at the left edge and 27 for the channel menu at
    // the right. In a box 342 wide each cell gets 60, and the last ends at 315, where the menu
    // begins.
    const auto label = [=, width = (box.w - 42) / 5](FourCC labelId, int i, std::string_view text) {
        return zuxLabel(labelId, {box.x + 15 + i * width, box.y, width, 25}, text)
            .font(kZuxFontText, -5)
            .withFlagsB(kZuxTextCentred);
    };
    const zuxViewLayoutRec layout[] = {
        label(kCpuCaption, 0, "KEY_UI_CPU"),
        label(kCpuLoad, 1, "0.000"),
        label(kVoiceCaption, 2, "KEY_UI_Voice"),
        label(kVoiceCount, 3, "0.000"),
        label(kChannelName, 4, "CH 1"),
        iconMenu(kChannelMenu, {box.right() - 27, box.y + 3, 25, 22}, kIconChevron).items(kChannels),
    };
    createChildren(layout);
    // This comes after createChildren because it writes into the channel label.
    mxve_SetScopeChannel(kivPrefsGetInt(kPrefEditorScopeChannel));
}

void zuxvedit::mxve_SetScopeChannel(int channel) {
    // The cast turns a negative number into a huge one, so a single comparison catches both ends:
    // -1 and 2 both become channel 0.
    if (size_t(channel) >= std::size(kChannels)) channel = 0;
    scope->setChannel(channel);
    findChild(kChannelName)->setText("CH " + juce::String(channel + 1));
    // The corrected channel is what gets stored, so a bad preference is replaced at the first
    // call.
    kivPrefsSetInt(kPrefEditorScopeChannel, channel);
}

void zuxvedit::paint(juce::Graphics& g) {
    if (config) config->paintFrame(g, getLocalBounds().toFloat());
}

// --- Events.

void zuxvedit::onChildGestureEnd(zux& child, bool committed) {
    // The base class gets each gesture that was not committed, and the committed ones that neither
    // handler claims.
    if (!committed || !(mxve_OnColumnControl(child) || mxve_OnTopControl(child)))
        zux_view::onChildGestureEnd(child, committed);
}

bool zuxvedit::mxve_OnColumnControl(zux& control) {
    for (Column& column : columns) {
        if (control.getId() == column.addMenuId) {
            // Without a selected tab there is nothing to add to, but the gesture still counts as
            // handled.
            if (const auto* tab = mxve_SelectedTab(column))
                config->doAddCommand(control.getItemId(), *tab, column.context);
            return true;
        }
        if (control.getId() != column.barId) continue;
        // The tab has to be set before the fill, which finds its content through it.
        column.tabId = FourCC(control.getItemId());
        mxve_FillColumn(column, 0);
        // A side tab concerns its own column alone. A centre tab also decides which side tabs
        // there are, so both side columns need new bars and new content; the centre's bar depends
        // on the page only and stays.
        if (&column != &centre()) return true;
        for (Column& side : std::span(columns).subspan(1)) {
            mxve_BuildTabBar(side);
            mxve_FillColumn(side, 0);
        }
        return true;
    }
    return false;
}

bool zuxvedit::mxve_OnTopControl(zux& control) {
    switch (control.getId()) {
        case kSettings:
            kitSelector->closePopup();
            zuxv_prefsapp::openDialog(this, kSettingsDialog);
            return true;
        case kUndo:
        case kRedo:
        case kHistoryMenu: mxve_StepThroughHistory(control); return true;
        case kAllVoicesOff:
            if (axio* bridge = getApp().zuxaGetAxio()) bridge->allNotesOff();
            return true;
        case kChannelMenu: mxve_SetScopeChannel(int(control.getParamValue())); return true;
        default: return false;
    }
}

KivResultCode zuxvedit::onChildQuery(zux& child, FourCC query, int32_t*) {
    if (query != kZuxQueryMenuItems || child.getId() != kHistoryMenu) return KIV_ERR_INVALID_PARAM;
    // The id tested above belongs to the icon menu of mxve_BuildTopLeft, and the cast relies on
    // that.
    history().fillMenu(static_cast<zux_list&>(child));
    return KIV_OK;
}

void zuxvedit::onFastTick() {
    axio* bridge = getApp().zuxaGetAxio();
    if (!bridge) return;
    // The load arrives as a fraction: 0.125 is shown as "12.5%".
    findChild(kCpuLoad)->setText(juce::String(bridge->getCpuLoad() * 100, 1) + "%");
    // With a negative instance index the load is still updated, while the voice count keeps its
    // last text.
    if (bridge->getInstanceIndex() < 0) return;
    const auto voices = vedEngine(*this).readParam(kVornSlot_System, 0, sysblock::kVoices);
    kivLogIfErr("zuxvedit::onFastTick - VornSyn_ParamGet", voices.result);
    findChild(kVoiceCount)->setText(voices.result < 0 ? "?" : voices.text);
}

void zuxvedit::onCancel() {
    getApp().zuxaRemoveTicks(*this);
    kitSelector->closePopup();
    mxve_SaveUIState();
}

// The tab bars are not rebuilt here; only the content of the columns and the undo controls are
// brought up to date.
void zuxvedit::onPresetsChanged() {
    mxve_NotifyAll(kVedFillKeepScroll);
    mxve_UpdateUndoControls();
}

// --- Requests. They merge, so a burst of edits refills each column once.

void zuxvedit::mxve_NotifyColumn(FourCC context, int fillFlags) {
    // The flags replace those of an earlier request and are not combined with them:
    // kVedFillKeepScroll followed by 0 ends at the top.
    for (Column& column : columns)
        if (column.context == context) column.pendingFill = fillFlags;
    triggerAsyncUpdate();
}

void zuxvedit::mxve_NotifyAll(int fillFlags) {
    for (const Column& column : columns) mxve_NotifyColumn(column.context, fillFlags);
}

// The config takes the new focus first, so that the queued rebuild already reads its tabs from
// there.
void zuxvedit::mxve_NotifyFocus(FourCC block, VornPath sub) {
    config->focusOnBlock(block, sub);
    mxve_RequestRebuild(0);
}

void zuxvedit::mxve_RequestRebuild(int fillFlags) {
    pendingTabBars = true;
    mxve_NotifyAll(fillFlags);
}

// The flush makes the rebuild happen before this returns, so the caller finds the new page's bars
// and editors in place.
void zuxvedit::mxve_PageChanged() {
    mxve_RequestRebuild(0);
    mxve_FlushUpdates();
}

void zuxvedit::handleAsyncUpdate() {
    // The bars go first because building one settles the column's tabId, which the fill reads, and
    // the centre's goes before the sides', which depend on it. The flag is cleared before the
    // work, so a request made meanwhile is kept for the next update.
    if (std::exchange(pendingTabBars, false))
        for (Column& column : columns) mxve_BuildTabBar(column);
    for (Column& column : columns)
        if (column.pendingFill) mxve_FillColumn(column, *column.pendingFill);
}

// --- Tabs and columns.

std::vector<const zuxvedit_tab*> zuxvedit::mxve_TabsOf(const Column& column) const {
    // The pointers lead into the config's page, so they should be used at once and not kept. On a
    // page with centre tabs A and B the centre column gets both, while the left column gets the
    // left tabs of whichever is selected.
    std::vector<const zuxvedit_tab*> tabs;
    for (const auto& spread : config->getPage()) {
        if (column.context == kVedCentre)
            tabs.push_back(&spread.centre);
        else if (spread.centre.id == columns.front().tabId)
            for (const auto& tab : column.context == kVedLeft ? spread.left : spread.right) tabs.push_back(&tab);
    }
    return tabs;
}

const zuxvedit_tab* zuxvedit::mxve_SelectedTab(const Column& column) const {
    const auto tabs = mxve_TabsOf(column);
    const auto remembered = std::ranges::find(tabs, column.tabId, &zuxvedit_tab::id);
    // A remembered tab that this page lacks gives way to the first one, and the result is null
    // only for a column without tabs.
    return remembered != tabs.end() ? *remembered : tabs.empty() ? nullptr : tabs.front();
}

void zuxvedit::mxve_BuildTabBar(Column& column) {
    // The old controls go before the early return, so a column without tabs ends up with neither a
    // bar nor an add menu.
    removeChildrenById(column.barId);
    removeChildrenById(column.addMenuId);
    const zuxvedit_tab* selected = mxve_SelectedTab(column);
    if (!selected) return;
    // Writing the choice back matters after a fallback: the side columns compare against the
    // centre's tabId and would otherwise find no match.
    column.tabId = selected->id;

    std::vector<zuxListItemRecord> items;
    bool canAdd = false;
    for (const auto* tab : mxve_TabsOf(column)) {
        items.push_back(zuxItem(int32_t(tab->id), tab->title));
        // One tab that can add is enough for the menu, so the bar keeps its width whichever tab is
        // selected.
        canAdd |= tab->addsTo != kFourCCNone;
    }
    zuxRect rect = column.barRect;
    const uint32_t family = column.viewport->getFlagsA() & kZuxFamilyMask;
    if (canAdd) {
        // From a bar 200 wide at 0, 171 remain; the menu starts at 172 and ends at 200.
        rect.w -= kTabHeight + 1;
        const auto menu = iconMenu(column.addMenuId, {rect.right() + 1, rect.y, kTabHeight, kTabHeight}, kIconChevron);
        addFromLayout<zuxi_menupop_icon>(menu.withFlagsA(family).frame(2));
    }
    const auto bar = zuxRec(kZuxButtonArray, column.barId, rect).items(items).withFlagsA(family | kZuxStyleFillOn);
    addFromLayout<zuxi_buttonarray>(bar.withFlagsB(kZuxTextCentred | kZuxCutOutText | kZuxNoGapX))
        .setItemId(int32_t(column.tabId));
}

void zuxvedit::mxve_FillColumn(Column& column, int fillFlags) {
    // Cleared before the early return, so that a column without tabs does not stay marked.
    column.pendingFill.reset();
    zux_viewport& viewport = *column.viewport;
    // The position has to be read while the old content is still there.
    const int scroll = viewport.getScrollY();
    viewport.clearContent();
    const zuxvedit_tab* tab = mxve_SelectedTab(column);
    if (!tab) return;

    // The menu is missing where no tab of the column can add.
    if (auto* menu = findChild<zux_list>(column.addMenuId)) config->fillAddMenu(*menu, *tab);
    viewport.setContent(mxve_StackEditors(column, *tab));
    viewport.activate();
    // The saved position goes before the end, and the end before the current position; without any
    // of these flags the column starts at the top.
    if (fillFlags & kVedFillSavedScroll)
        viewport.scrollToY(column.savedScroll);
    else if (fillFlags & kVedFillShowEnd)
        viewport.scrollToBottom();
    else
        viewport.scrollToY(fillFlags & kVedFillKeepScroll ? scroll : 0);
}

std::unique_ptr<zux_view> zuxvedit::mxve_StackEditors(const Column& column, const zuxvedit_tab& tab) {
    const zuxRect area{0, 0, column.viewport->getDesignBounds().w - kScrollBarThickness, kColumnFoot};
    auto stack = std::make_unique<zux_view>(this);
    stack->setTarget(this);
    stack->createWithBounds(area);

    int y = kEditorGap;
    for (const auto& tray : tab.trays) {
        for (const auto [block, sub] : tray.fill(*this, column.context)) {
            auto editor = zuxvedit_CreateBlockEditor(block, sub, column.context, *this);
            // A block without an editor takes no room in the stack.
            if (!editor) continue;
            // Only the editors of the first tray are switched on. The test compares addresses, so
            // the loop has to go through the trays by reference.
            editor->setOn(&tray == &tab.trays.front());
            editor->createWithBounds({kEditorGap, y, area.w - 2 * kEditorGap, zuxveditor_blk::kTitleHeight});
            // An editor starts at title height and may be taller once it is built, so the next
            // position comes from its real bottom: one that ends at 103 puts the next at 106.
            y = stack->addChild(std::move(editor)).getDesignBounds().bottom() + kEditorGap;
        }
    }
    stack->growToChildren(false, true, 0, kColumnFoot);
    return stack;
}
