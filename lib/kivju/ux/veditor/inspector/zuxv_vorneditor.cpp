/*
 * Shows one block of the selected patch as a title, a header of menus and a grid of parameter
 * rows, and writes the user's changes back to the engine. The selection is the engine object,
 * scopeId and subBlockPath; selectPatch and selectObject change it, then go through
 * showScopeControls to refreshAll, which reads everything afresh from the engine and stores the
 * selection in the preferences. Committed gestures arrive in onChildGestureEnd and are sorted out
 * by onControl. Row edits take a lighter path that tries to keep the grid in place.
 */
#include "inspector/zuxv_vorneditor.h"

#include "ctl/zuxi_buttonarray.h"
#include "ctl/zuxi_drawvect.h"
#include "ctl/zuxi_keyboard.h"
#include "ctl/zuxi_menupop.h"
#include "dlg/zuxdlg_view.h"
#include "kiv_prefs.h"
#include "kiv_strings.h"
#include "vorn.h"
#include "zux_viewport.h"

namespace {

constexpr int kHeaderHeight = 25, kObjectStripHeight = 60;
// The pitch of 39 places the square buttons of both control rows, so a change of size or gap also
// calls for new offsets in buildControls.
constexpr int kRowHeight = 30, kSquare = 30, kGap = 9, kPitch = kSquare + kGap;
constexpr int kScrollBarThickness = 8;
constexpr FourCC kFirstPatchButton = "Uds0"_cc;

// One family of engine slots: how many there are, how to ask about each by index, and the row of
// the object strip that they go to.
struct SlotFamily {
    FourCC countProperty, infoProperty;
    int stripRow;
};

// clang-format off
constexpr SlotFamily kSlotFamilies[] = {
    {kFourCCNone,                kVornPropID_SystemSlotInfo, 0},  // there is always one
    {kVornPropID_PoolSlotCount,  kVornPropID_PoolSlotInfo,   0},
    {kVornPropID_TrakSlotCount,  kVornPropID_TrakSlotInfo,   0},
    {kVornPropID_KitSlotCount,   kVornPropID_KitSlotInfo,    0},
    {kVornPropID_PatchSlotCount, kVornPropID_PatchSlotInfo,  1},
    {kVornPropID_VoiceSlotCount, kVornPropID_VoiceSlotInfo,  1},
};
// clang-format on

// The previous sibling; for a first child, the parent.
constexpr VornPath previousPath(VornPath path) {
    // Path 0 has nothing before it and stays 0, which gives repeated calls an end point.
    return path ? vornChildPath(vornParentPath(path), vornLastChild(path) - 1) : 0;
}

// No block answers there, or the slot holds none.
bool isEmptyType(FourCC type) { return type == kFourCCNone || type == kVornType_Null; }

// The empty choice is said in words alone.
juce::String typeLabel(FourCC type, const juce::String& name) {
    return isEmptyType(type) ? name : juce::String(fourCCText(type)) + " " + name;
}

// Works on its own copy of the list, so the ids stay as they were and just the shown texts gain
// the type code.
std::vector<zuxListItemRecord> withTypeCodes(std::vector<zuxListItemRecord> types) {
    for (auto& type : types) type.text = typeLabel(FourCC(type.id), type.text.toString());
    return types;
}

constexpr zuxViewLayoutRec filledWhenOn(const zuxViewLayoutRec& record) {
    return record.withFlagsA(kZuxStyleFillOn).withFlagsB(kZuxTextCentred | kZuxCutOutText);
}

constexpr zuxViewLayoutRec centredButton(FourCC id, zuxRect rect, std::string_view text) {
    return filledWhenOn(zuxButton(id, rect, text));
}

constexpr zuxViewLayoutRec wideMenu(FourCC id, zuxRect rect) {
    return zuxRec(kZuxMenu, id, rect).withFlagsB(kZuxTextCentred).frame(2);
}

// The caption is given through setText: buildControls sets the fixed signs, and rebuildGrid sets
// the label of the current row style.
constexpr zuxViewLayoutRec captionedMenu(FourCC id, zuxRect rect) {
    return wideMenu(id, rect).withFlagsB(kZuxFixedCaption);
}

// One drawing of a block, as it was when the view was made.
class zuxv_vorneditordraw : public zux_view {
public:
    static constexpr zuxRect kBounds{0, 0, 500, 400};

    using zux_view::zux_view;

    // Call this before createWithBounds, which hands the results to the drawing child. A negative
    // result means that there is nothing to show.
    KivResultCode fetch(const vedEngine& engine, VornBlockAddress block, int32_t drawingId) {
        return engine.propGet(block.slot, block.path, kVornPropID_Draw_Object, drawingId, &request);
    }

    void createWithBounds(zuxRect rect) override {
        zux_view::createWithBounds(rect);
        // The count is clamped because the request went through the engine after being set up, and
        // the array holds just 500 samples.
        addAt<zuxi_drawvect>(rect.atOrigin())
            .setRecord({.sampleCount = std::clamp(request.count, 0, kBounds.w),
                        .gridDivisions = request.divisions,
                        .samples = samples.data()});
    }

private:
    std::array<float, kBounds.w> samples{};
    // Points into this object's own array, so the view must stay where it was created; it is
    // handed on by unique_ptr and not moved itself.
    VornDrawRequest request{.count = kBounds.w, .samples = samples.data()};
};

}  // namespace

// --- Building.

void zuxv_vorneditor::createWithBounds(zuxRect rect) {
    zux_view::createWithBounds(rect);
    // Restored before any child is built, since the object strip marks scopeId and the first
    // refresh starts from subBlockPath. A path that no longer exists is corrected in
    // fillSubBlockMenu.
    scopeId = FourCC(kivPrefsGetInt(kPrefInspectorScope, int(kFourCCNone)));
    subBlockPath = VornPath(kivPrefsGetInt(kPrefInspectorSubBlock));

    buildPatchStrip({kHeaderHeight + 15, 2, rect.w - kHeaderHeight - 25, kHeaderHeight - 2});
    addAt<zuxi_keyboard>({2, rect.h - 60, rect.w - 4, 58}).setId(kKeyboard);
    // The controls start at 32 and end 6 above the keyboard. In a view too low for them they are
    // left out, and refreshAll then does nothing.
    if (const int height = rect.h - kHeaderHeight - 73; height > 0)
        buildControls({5, kHeaderHeight + 7, rect.w - 10, height});
    // Comes last because it reads the strip's value and fills the controls built above.
    selectPatch(getChildValueInt(kPatchStrip));
    activate();
}

void zuxv_vorneditor::destroyNode() {
    // An update requested by onRowEdited may still be waiting, and must not reach a view that is
    // being taken down.
    cancelPendingUpdate();
    zux_view::destroyNode();
}

void zuxv_vorneditor::buildPatchStrip(zuxRect rect) {
    // An engine that gives no count is treated as having no patches, and then no strip is made.
    const int count = std::min(engine().number(kVornSlot_System, 0, kVornPropID_PartCount).value_or(0), kVornMaxParts);
    if (count < 1) return;
    // The stored index may come from an engine that had more patches.
    const int patchIndex = std::clamp(kivPrefsGetInt(kPrefInspectorPatch), 0, count - 1);

    std::vector<zuxListItemRecord> items;
    // Buttons are labelled from 1 while the strip's value counts from 0: with four patches, a
    // stored index of 9 becomes 3 and selects the button labelled 4.
    for (int i = 0; i < count; ++i) items.push_back(zuxItem(int32_t(kFirstPatchButton) + i, juce::String(i + 1)));
    const auto record = zuxRec(kZuxButtonArray, kPatchStrip, rect).items(items);
    addFromLayout<zuxi_buttonarray>(filledWhenOn(record)).setValue(float(patchIndex));
}

// Collects the slots family by family in table order and passes over an index that the engine
// gives no record for. Each item's id is the slot's own id, so onControl can use it directly as
// the new scopeId.
void zuxv_vorneditor::buildObjectStrip(zuxRect rect) {
    std::vector<zuxListItemRecord> items;
    for (const auto& family : kSlotFamilies) {
        const int count = family.countProperty == kFourCCNone
                              ? 1
                              : engine().number(kVornSlot_System, 0, family.countProperty).value_or(0);
        for (int i = 0; i < count; ++i)
            if (const auto slot = engine().record<VornSlotInfo>(kVornSlot_System, 0, family.infoProperty, i))
                items.push_back(zuxItem(int32_t(slot->id), slot->tag, 0, family.stripRow));
    }
    if (items.empty()) return;
    const auto record = zuxRec(kZuxButtonArray, kObjectStrip, rect).items(items);
    addFromLayout<zuxi_buttonarray>(filledWhenOn(record)).setItemId(int32_t(scopeId));
}

void zuxv_vorneditor::buildControls(zuxRect rect) {
    const int left = rect.x + 2, width = rect.w - 4, right = left + width;
    const int y1 = rect.y + kObjectStripHeight + 9, y2 = y1 + 36;
    const int quarter = width / 4, eighth = width / 8;
    const zuxRect gridArea{left, y2 + 38, width, rect.bottom() - y2 - 38};
    // The last square of either row ends 4 short of the right edge: tool(3) starts at right - 151
    // + 117 and edit(2) at right - 112 + 78, both right - 34. The title and the sub-block menu end
    // one gap of 9 before the first square of their rows.
    const auto tool = [=](int column) { return zuxRect{right - 151 + column * kPitch, y1, kSquare, kRowHeight}; };
    const auto edit = [=](int column) { return zuxRect{right - 112 + column * kPitch, y2, kSquare, kRowHeight}; };

    buildObjectStrip({left, rect.y + 2, width, kObjectStripHeight});
    // The second row has two sets of controls in the same place: see showScopeControls.
    const zuxViewLayoutRec layout[] = {
        zuxLabel(kTitle, {left, y1, width - 160, kRowHeight}, {}).withFlagsB(kZuxTextCentred).frame(1),
        centredButton(kInfoToggle, tool(0), "i").withFlagsA(kZuxModeToggle),
        captionedMenu(kDrawMenu, tool(1)),
        captionedMenu(kEditMenu, tool(2)),
        captionedMenu(kStyleMenu, tool(3)).font(kZuxFontText, -3),

        wideMenu(kTypeMenu, {left, y2, quarter, kRowHeight}),
        wideMenu(kSubBlockMenu, {left + quarter + kGap, y2, width - quarter - 130, kRowHeight}),
        centredButton(kBypass, edit(0), "o"),
        captionedMenu(kAddMenu, edit(1)),
        centredButton(kRemove, edit(2), "-"),

        centredButton(kLoad, {left, y2, eighth, kRowHeight}, "load"),
        centredButton(kSave, {left + eighth + kGap, y2, eighth, kRowHeight}, "save"),
        centredButton(kName, {left + 2 * (eighth + kGap), y2, width - 2 * (eighth + kGap), kRowHeight}, "name"),

        zuxRec(kZuxBox, kZuxNoId, gridArea).frame(1),
    };
    // The children must exist before the calls below, because menu() dereferences what it finds
    // without a check.
    createChildren(layout);
    menu(kAddMenu).setText("+");
    menu(kDrawMenu).setText("d");
    menu(kEditMenu).setText("e");
    menu(kEditMenu).setEnabled(false);
    // Item ids count from 1 and style indices from 0, so style 0 is item 1; onControl subtracts
    // the one and rebuildGrid adds it back.
    for (int id = 0; const auto& style : zuxv_vorneditorgrid::getRowStyles())
        menu(kStyleMenu).addItem(++id, 0, true, juce::String(style.name) + " " + style.label);

    // refreshAll takes this viewport as the sign that the controls were built, so it must not
    // exist without them.
    auto& viewport = addChild(std::make_unique<zux_viewport>(this));
    viewport.setId(kGridViewport);
    viewport.configure(true, false, gridArea, kScrollBarThickness);
}

zuxi_menupop& zuxv_vorneditor::menu(FourCC menuId) const { return *findChild<zuxi_menupop>(menuId); }

// Null when the controls were left out. The cast relies on rebuildGrid putting in this type of
// content.
zuxv_vorneditorgrid* zuxv_vorneditor::getGrid() const {
    const auto* viewport = findChild<zux_viewport>(kGridViewport);
    return viewport ? static_cast<zuxv_vorneditorgrid*>(viewport->getContent()) : nullptr;
}

// --- Showing the selection.

void zuxv_vorneditor::showScopeControls() {
    // Shows one set and hides the other, as they overlap. The refresh follows because
    // refreshHeader also fills just the set that applies.
    for (FourCC control : {kLoad, kSave, kName}) setChildVisible(control, isWholeObject());
    for (FourCC control : {kTypeMenu, kSubBlockMenu, kBypass, kAddMenu, kRemove})
        setChildVisible(control, !isWholeObject());
    refreshAll();
}

void zuxv_vorneditor::refreshAll() {
    if (!findChild(kGridViewport)) return;  // there was no room for the controls
    refreshHeader();                        // first, since it settles the path
    // The title, the grid and the stored selection all use subBlockPath, which the header may just
    // have moved; an earlier call would show or save a block that is gone.
    buildTitle();
    rebuildGrid();
    storeSelection();
}

// Not left to destroyNode: a closed dialog lingers for seconds, in which the inspector may be opened again.
void zuxv_vorneditor::storeSelection() const {
    kivPrefsSetInt(kPrefInspectorScope, int(scopeId));
    kivPrefsSetInt(kPrefInspectorSubBlock, int(subBlockPath));
    kivPrefsSetInt(kPrefInspectorPatch, getEngineObject());
}

void zuxv_vorneditor::buildTitle() {
    juce::String title;
    // Whether the slot is empty is judged by its own block at path 0, while the name, parameter
    // count and version below belong to the selected sub-block.
    const FourCC type = engine().blockType(scopeId, 0);
    if (scopeId == kFourCCNone) {
        // This is the engine object's index, counted from 0, so the strip's button 3 reads as
        // patch 2 here.
        title << "patch " << getEngineObject() << ": choose an object above";
    } else if (isEmptyType(type)) {
        title << "patch:" << getEngineObject() << " : block:" << fourCCText(scopeId) << ": "
              << engine().text(scopeId, 0, kVornPropID_SlotName).value_or("") << " : empty";
    } else {
        const int paramCount = selectedNumber(kVornPropID_ParmCount);
        const auto slotName = engine().text(scopeId, 0, kVornPropID_SlotName).value_or("?");
        const auto typeName = engine().blockName(scopeId, subBlockPath).value_or("?");
        char text[1024];
        kivStrPrintf(text, "patch:%d : block:%s: %s : loaded:%s: %s : params:%d(%d) grp:%d : ver:%08X",
                     getEngineObject(), fourCCText(scopeId).c_str(), slotName.toRawUTF8(), fourCCText(type).c_str(),
                     typeName.toRawUTF8(), paramCount, paramCount, int(subBlockPath),
                     unsigned(selectedNumber(kVornPropID_ObjVersion)));
        title = zuxUtf8(text);
    }
    findChild(kTitle)->setText(title);
}

void zuxv_vorneditor::refreshHeader() {
    if (isWholeObject()) {
        findChild(kName)->setText(getObjectName());
    } else {
        // The sub-block menu must come before the add menu, the bypass button and the drawings,
        // since those ask about the path that it settles.
        fillTypeMenu();
        fillSubBlockMenu();
        fillAddMenu();
        refreshBypass();
    }
    fillDrawMenu();
}

// Offers types for the slot's own block, whichever sub-block is selected. When the engine offers
// none, a single blank item stands for the null type.
void zuxv_vorneditor::fillTypeMenu() {
    auto& types = menu(kTypeMenu);
    types.removeAllItems();
    types.addItemRecords(withTypeCodes(engine().typeChoices(scopeId)));
    if (types.getItemCount() == 0) types.addItem(kVornType_Null, 0, true, "");
    types.setItemId(int32_t(engine().blockType(scopeId, 0)));
}

void zuxv_vorneditor::fillSubBlockMenu() {
    auto& tree = menu(kSubBlockMenu);
    tree.removeAllItems();
    tree.addItem(0, 0, true, subBlockLabel(0));
    addSubBlockItems(tree.getRootItem(), 0);
    while (!tree.containsId(int32_t(subBlockPath))) subBlockPath = previousPath(subBlockPath);
    tree.setItemId(int32_t(subBlockPath));
}

// Adds the sub-blocks depth first, with the path as item id, so that a chosen item can be turned
// straight back into a path.
void zuxv_vorneditor::addSubBlockItems(zux_listitem& parent, VornPath path) const {
    for (const VornPath child : engine().childPaths(scopeId, path))
        addSubBlockItems(parent.addChild(int32_t(child), 0, true, subBlockLabel(child)), child);
}

juce::String zuxv_vorneditor::subBlockLabel(VornPath path) const {
    // Child 3 is shown as 003, followed by its type code and long name, or by the word empty.
    const juce::String number = juce::String(vornLastChild(path)).paddedLeft('0', 3) + ":";
    const FourCC type = engine().blockType(scopeId, path);
    if (isEmptyType(type)) return number + " empty";
    char name[kVornLongTextSize] = "";
    int32_t unused = 0;
    if (engine().propGet(scopeId, path, kVornPropID_ObjLongName, unused, name) < 0) kivStrCopy(name, "?");
    return number + typeLabel(type, zuxUtf8(name));
}

void zuxv_vorneditor::fillAddMenu() {
    const auto group = engine().record<VornGroupInfo>(scopeId, subBlockPath, kVornPropID_GroupInfo);
    menu(kAddMenu).replaceItems(withTypeCodes(engine().addableTypes(scopeId, subBlockPath)));
    // Adding depends on the selected block's own room for members, removing on whether it is
    // itself a member of a group. Without group information both are disabled.
    menu(kAddMenu).setEnabled(group && group->canAdd > 0);
    findChild(kRemove)->setEnabled(group && group->isMember > 0);
}

// The button is lit when the block is active, the reverse of the engine's bypass value. It reads o
// when active, x when bypassed and ? when the engine gives no answer; in the last case it is also
// disabled.
void zuxv_vorneditor::refreshBypass() {
    int32_t bypassed = 0, canBypass = 0;
    const bool known = engine().propGet(scopeId, subBlockPath, kVornPropID_Bypass, bypassed, &canBypass) >= 0;
    const bool active = known && !bypassed;
    zux& button = *findChild(kBypass);
    button.setEnabled(known && canBypass > 0);
    button.setValue(active ? 1.0f : 0.0f);
    button.setText(!known ? "?" : active ? "o" : "x");
}

void zuxv_vorneditor::fillDrawMenu() {
    auto& drawings = menu(kDrawMenu);
    drawings.removeAllItems();
    for (int i = 0, count = selectedNumber(kVornPropID_Draw_Count); i < count; ++i) {
        char name[kVornLongTextSize] = "?";
        // drawingId goes in as the index and is read back after the call, so the menu item carries
        // whatever the engine left there; openDrawing passes that same number on. Drawings that
        // fail to answer are left out.
        if (int32_t drawingId = i; engine().propGet(scopeId, subBlockPath, kVornPropID_Draw_Name, drawingId, name) >= 0)
            drawings.addItem(drawingId, 0, true, name);
    }
    drawings.setEnabled(drawings.getItemCount() > 0);
}

// Each block type has a row style of its own.
juce::String zuxv_vorneditor::rowStyleKey() const {
    return kPrefInspectorRowStyle + juce::String(int32_t(engine().blockType(scopeId, subBlockPath)));
}

int zuxv_vorneditor::getRowStyle() const {
    const int style = kivPrefsGetInt(rowStyleKey(), zuxv_vorneditorgrid::kDefaultRowStyle);
    // The cast also rejects negative values: with five styles, a stored -1 or 7 gives style 0. The
    // result can therefore index the style list without another check.
    return size_t(style) < zuxv_vorneditorgrid::getRowStyles().size() ? style : 0;
}

void zuxv_vorneditor::rebuildGrid() {
    const int styleIndex = getRowStyle();
    const auto& style = zuxv_vorneditorgrid::getRowStyles()[size_t(styleIndex)];
    menu(kStyleMenu).setItemId(styleIndex + 1);
    menu(kStyleMenu).setText(style.label);

    auto& viewport = *findChild<zux_viewport>(kGridViewport);
    // A new grid is made each time, because the block, the style and infoShown are fixed at
    // construction. It gets its engine object and target before its bounds, and enters the
    // viewport fully set up.
    auto grid = std::make_unique<zuxv_vorneditorgrid>(this, VornBlockAddress{scopeId, subBlockPath}, style, infoShown);
    grid->setEngineObject(getEngineObject());
    grid->setTarget(this);
    grid->createWithBounds({0, 0, viewport.getDesignBounds().w - kScrollBarThickness, viewport.getDesignBounds().h});
    viewport.setContent(std::move(grid));
    viewport.activate();
}

// --- The controls. A write's result is not looked at: the view that follows shows what the engine made of it.

void zuxv_vorneditor::onChildGestureEnd(zux& child, bool committed) {
    // Gestures that were not committed are dropped. The others go to onControl, then to
    // openDialogFor, and reach the base class when neither has taken them.
    if (committed && !onControl(child) && !openDialogFor(child.getId())) zux_view::onChildGestureEnd(child, true);
}

bool zuxv_vorneditor::onControl(zux& control) {
    // Copied before the switch, since several cases refill the very menu that the item came from.
    const int32_t item = control.getItemId();
    switch (control.getId()) {
        case kPatchStrip: selectPatch(int(control.getValue())); return true;
        case kObjectStrip: selectObject(FourCC(item), 0); return true;
        case kTypeMenu:
            // Choosing the type already loaded does nothing. After a real change the selection
            // returns to path 0, as the old path belonged to the previous block's sub-blocks.
            if (FourCC(item) != engine().blockType(scopeId, 0)) {
                engine().propSet(scopeId, 0, kVornPropID_ObjID, item);
                selectObject(scopeId, 0);
            }
            return true;
        case kSubBlockMenu:
            if (VornPath(item) != subBlockPath) selectObject(scopeId, VornPath(item));
            return true;
        case kBypass:
            // The new value is the opposite of what the engine reports now, not of what the button
            // shows, so the two cannot drift apart.
            engine().propSet(scopeId, subBlockPath, kVornPropID_Bypass, !selectedNumber(kVornPropID_Bypass));
            refreshBypass();
            return true;
        case kAddMenu:
            // The selection stays on the group that was added to, and the refresh brings the new
            // member into the tree.
            engine().propSet(scopeId, subBlockPath, kVornPropID_GroupAdd, kVornGroupAppend, &item);
            refreshAll();
            return true;
        case kRemove: removeSubBlock(); return true;
        case kStyleMenu: setRowStyle(item - 1); return true;
        case kInfoToggle:
            infoShown = control.isOn();
            rebuildGrid();
            return true;
        case kDrawMenu: openDrawing(item); return true;
        default:
            // Grid rows are recognised by the parameter index found in the control. Anything else
            // returns false, which lets the caller try the dialogs.
            const auto index = zuxv_vorneditorgrid::paramIndexOf(control);
            if (index) onRowEdited(*index);
            return index.has_value();
    }
}

void zuxv_vorneditor::selectPatch(int index) {
    // Set before the refresh, whose queries concern the chosen patch. The object and sub-block
    // stay selected across patches, and the path steps back if the new patch has fewer sub-blocks.
    setEngineObject(index);
    findChild(kKeyboard)->setEngineObject(index);
    showScopeControls();
}

// The path need not exist: the refresh moves it to one that does.
void zuxv_vorneditor::selectObject(FourCC slot, VornPath path) {
    scopeId = slot;
    subBlockPath = path;
    showScopeControls();
}

void zuxv_vorneditor::onRowEdited(int index) {
    // When the grid cannot take the change in place, an update is requested instead of rebuilding
    // here, because the edited control sits in that grid and its gesture is still being handled.
    if (!getGrid()->onRowChanged(index, true)) requestUpdate();
    // A block's long name can tell its settings.
    if (auto* item = menu(kSubBlockMenu).getItemById(int32_t(subBlockPath))) item->setText(subBlockLabel(subBlockPath));
}

void zuxv_vorneditor::removeSubBlock() {
    // A deletion is addressed to the parent, with the child's number as the value. Removing the
    // third child selects the second, and removing the first selects the parent; those paths keep
    // their meaning, as they come before the gap. After a failure the same block is simply shown
    // again.
    const bool removed = engine().propSet(scopeId, vornParentPath(subBlockPath), kVornPropID_GroupDelete,
                                          vornLastChild(subBlockPath)) >= 0;
    selectObject(scopeId, removed ? previousPath(subBlockPath) : subBlockPath);
}

void zuxv_vorneditor::setRowStyle(int style) {
    // Choosing the current style again would rebuild the grid for nothing. The key depends on the
    // selected block's type, so other blocks of that type follow when they are next shown.
    if (style == getRowStyle()) return;
    kivPrefsSetInt(rowStyleKey(), style);
    rebuildGrid();
}

void zuxv_vorneditor::openDrawing(int32_t drawingId) {
    auto view = std::make_unique<zuxv_vorneditordraw>(this);
    // The drawing is fetched before the dialog opens, so a failed fetch discards the view and
    // opens nothing.
    if (view->fetch(engine(), {scopeId, subBlockPath}, drawingId) >= 0)
        zuxdlg_view_openObjectDraw(this, zuxv_vorneditordraw::kBounds, this, std::move(view));
}
