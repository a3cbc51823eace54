// The panel that edits one block: a title bar, and controls for the parameters that the engine lists.
// Message thread only.
//
// The base shows every parameter as a slider. A dedicated editor overrides ve_buildLayout, mostly to hand tables to
// ve_Place. A rebuild deletes all widgets and rows and makes them anew, so pointers to them last until the next one.
#pragma once

#include <map>

#include "blk/ved_layout.h"
#include "ved_engine.h"
#include "zuxvedit_owner.h"

class zuxi_menupop;

// What every block editor is constructed from.
struct vedBlockSetup {
    zuxvedit_owner& owner;
    FourCC block;
    VornPath sub;
    FourCC context;
    juce::String name;  // the fixed title
    FourCC type = kFourCCNone;

    // For an editor that is always about one slot, or that has a name of its own.
    vedBlockSetup at(FourCC slot) const { return {owner, slot, 0, context, name, type}; }
    vedBlockSetup named(const juce::String& other) const { return {owner, block, sub, context, other, type}; }
};

class zuxveditor_blk : public zux_view, private juce::AsyncUpdater {
public:
    static constexpr int kTitleHeight = 22, kLabelHeight = 22, kBoxHeight = 26;

    // clang-format off
    enum ChildId : FourCC {
        kFirstParamId = "Us00"_cc,  // plus the row's position
        kHandleId     = "~.b1"_cc,
        kTypeMenuId   = "~.b2"_cc,
        kTitleId      = "~.b3"_cc,
        kBlockMenuId  = "~.b4"_cc,
        kBypassId     = "~.b5"_cc,
        kFocusId      = "~.b6"_cc,
        kLoadBankId   = "~.aW"_cc,
        kLoadSoundId  = "~.aX"_cc,
        kNameId       = "~.aY"_cc,
        kTagId        = "~.aZ"_cc,
        kRenameDlgId  = "~.g2"_cc,
        kTabBarId     = "__t0"_cc,
    };
    enum BlockMenuItem : FourCC { kRenameItem = "oo01"_cc, kDeleteItem = "oo02"_cc };

    static constexpr uint32_t
        kHasBlockMenu   = 0x1,
        kHasTypeMenu    = 0x100,     // where the slot takes several types
        kTitleFromBlock = 0x200,     // the title is the name that the user gave the block
        kCanRename      = 0x400,
        kFocusInCentre  = 0x800,     // the side columns show the focus button anyway
        kTitleNumbered  = 0x1000,
        kTitleStarred   = 0x2000,
        kCanDelete      = 0x10000,
        kNoBypass       = 0x20000,
        kNoFocus        = 0x40000,
        kOwnParamsOnly  = 0x1000000; // the parameters of sub-blocks get no rows
    // clang-format on

    // One listed parameter. The widgets are the editor's children, and null until a layout makes them.
    struct PARAMIDXCTRLS {
        FourCC block;
        VornPath sub;
        int index;
        VornParmInfo info;
        VornParmExtra extra;
        float value = 0;  // as last read from the engine
        bool nameFromEngine = true;
        zux *nameLabel = nullptr, *control = nullptr, *valueLabel = nullptr, *textLabel = nullptr;

        // Some parameters start outside their range, at a value that the engine would not take back.
        float valueInRange() const { return std::min(std::max(value, info.min), info.max); }
    };

    explicit zuxveditor_blk(const vedBlockSetup& setup);

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onChildGestureBegin(zux& child) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onChildValueChanged(zux& child) override;
    void onDialogEvent(zuxdlg& dialog, FourCC event) override;
    void onFlagsChanged() override { repaint(); }
    // Only the frame, so a subclass paints first.
    void paint(juce::Graphics& g) override;

    FourCC ve_getBlock() const { return getEngineBlockId(); }
    VornPath ve_getSub() const { return VornPath(getEngineParamId()); }
    FourCC ve_getType() const { return blockType; }
    FourCC ve_getContext() const { return context; }
    bool ve_isCentre() const { return context == kVedCentre; }
    bool ve_isSide() const { return !ve_isCentre(); }
    const juce::String& ve_getTitle() const { return title; }
    // In display order.
    std::span<const PARAMIDXCTRLS> ve_getRows() const { return rows; }

    // Later, and once however often it is asked for.
    void ve_RequestRebuild() { triggerAsyncUpdate(); }

protected:
    // What else must follow a committed edit of a parameter.
    enum class Refresh { kNothing, kOtherRows, kRebuild };

    // --- Hooks, in the order of a rebuild.

    // Once, at placement.
    virtual void ve_BuildTitle();
    virtual void ve_PreRebuild() {}
    // The place for ve_AddParam, which gives a parameter of another block a row.
    virtual void ve_AddExtraParams() {}
    virtual void ve_FillBlockMenu(zuxi_menupop& menu);
    virtual void ve_buildLayout();
    virtual void ve_PostRebuild() {}

    // For children that are no parameter's control. True when handled; the rest goes on to the target.
    virtual bool ve_OnControlGestureEnd(zux& /*child*/, bool /*committed*/) { return false; }
    virtual bool ve_OnControlValueChanged(zux& /*child*/) { return false; }
    virtual bool ve_doBlockMenuCmd(FourCC item);
    // Called for a row after its edit, and for the other rows when that edit refreshes them.
    virtual Refresh ve_paramSpecialAction(const PARAMIDXCTRLS&) { return Refresh::kNothing; }

    // --- The engine. A parameter that cannot be read counts as 0.

    vedEngine ve_Engine() const { return vedEngine(*this); }
    float ve_getParamValue(FourCC block, VornPath sub, int index) const;
    // Of the editor's own block, truncated.
    int ve_getParamInt(int index) const { return int(ve_getParamValue(ve_getBlock(), ve_getSub(), index)); }
    // The error text when the read fails; `fallback` when the text is empty or there is no bridge.
    juce::String ve_GetPropText(VornPath sub, FourCC property, const juce::String& fallback) const;

    // --- Edits. Each is one undo step, unless it is direct.

    enum Recording { kUndoable, kDirect };
    KivResultCode ve_SetParam(FourCC block, VornPath sub, int index, float value, Recording recording);
    // For ve_paramSpecialAction: puts a trigger back to 0, so that it can fire again.
    Refresh ve_ResetTrigger(const PARAMIDXCTRLS& row);
    KivResultCode ve_RenameBlock(const juce::String& name, const juce::String& label);
    // An addition has the column refilled, a removal all three.
    KivResultCode ve_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label);
    KivResultCode ve_DelSubBlock(FourCC block, VornPath parent, int child, const juce::String& label);
    KivResultCode ve_DelSubBlockById(FourCC block, VornPath sub, const juce::String& label);

    // The owner later replaces this editor with a new one.
    void ve_NotifyColumn() { owner.mxve_NotifyColumn(context, kVedFillKeepScroll); }
    void ve_NotifyColumns() { owner.mxve_NotifyAll(kVedFillKeepScroll); }

    struct SlotLabel {
        const char* prefix = "";  // for titlePrefix
        bool stereo = false, effect = false;
    };
    static SlotLabel ve_getSubBlockSlotLabel(FourCC slot);

    // --- Rectangles, in design pixels. All but ve_Row and ve_Eighth count from below the title bar.

    int ve_Width() const { return getDesignBounds().w; }
    int ve_Columns(ved::Grid grid) const;
    zuxRect ve_Cell(ved::Grid grid, int row, int column, int dy = 0) const { return ve_Span(grid, row, column, 1, dy); }
    zuxRect ve_Span(ved::Grid grid, int row, int column, int columns, int dy = 0) const;
    zuxRect ve_RowG3(int row, int indent = 0, int dy = 0) const;
    zuxRect ve_Row(int height, int x, int y) const { return {x, y, ve_Width() - x - kMargin, height}; }
    zuxRect ve_Row26(int x, int y) const { return ve_Row(kBoxHeight, x, y); }
    zuxRect ve_LabelRow(int indent, int dy) const;
    zuxRect ve_ListRow(int row, int indent, int dy) const;
    struct ListRowParts {
        zuxRect name, middle, value;  // only the centre column has a middle
    };
    ListRowParts ve_ListRowParts(zuxRect row) const;
    // One of eight cells across the editor, as wide as its knob.
    zuxRect ve_Eighth(int column, int y) const;
    // From design pixels to the component's. False, with nothing changed, for a path without width or height.
    bool ve_ScalePathToUI(juce::Path& path) const;

    // --- Controls of parameters. One that is not listed leaves a line in the log and an empty cell.

    void ve_Place(ved::Grid grid, ved::Layout layout, const ved::Placement& placement = {});
    // The same in a rectangle that no grid has. Null when the parameter is not listed.
    const PARAMIDXCTRLS* ve_buildControlSet(zuxRect rect, const ved::Control& control);
    // An empty rectangle leaves its widget out.
    struct ControlRects {
        zuxRect name, control, value;
    };
    const PARAMIDXCTRLS* ve_buildControlSetIn(const ControlRects& rects, const ved::Control& control);
    void ve_AddParam(FourCC block, VornPath sub, int index);

    // A bar of tabs that rebuilds the editor when another is chosen. Answers the selected one, which the owner
    // remembers under `key`.
    int ve_buildTabBar(zuxRect rect, const juce::StringArray& labels, const juce::String& key);

    // --- Widgets of no parameter. Those that take an id report to ve_OnControlGestureEnd.

    zux& ve_newWidget(const zuxViewLayoutRec& record) { return addChild(createWidget(record)); }
    // An empty box only holds a place: it counts for the editor's height.
    zux& ve_newBox(zuxRect rect);
    zux& ve_newFramedBox(zuxRect rect);
    // A line across the editor.
    void ve_newRule(int y);
    // A line along the left edge, and one along the top.
    zux& ve_newDrawObj(zuxRect rect);
    zux& ve_newDrawObj2(zuxRect rect);
    zux& ve_newLabel(zuxRect rect, const juce::String& text, zuxAlignment alignment = kZuxAlignCentre);
    // With a value label, that has the id `valueId`.
    zux& ve_newKnob(FourCC id, zuxRect rect, const juce::String& caption, FourCC valueId = kZuxNoId);
    zux& ve_newMenu(FourCC id, zuxRect rect, ved::Menu table, const juce::String& caption);
    zux& ve_newShapeMenu(FourCC id, zuxRect rect);
    // The next four are kBoxHeight high. The shape button is a round lamp.
    zux& ve_newButton(FourCC id, zuxRect rect, const juce::String& text);
    zux& ve_newShapeButton(FourCC id, zuxRect rect, int inset);
    zux& ve_newTextMenu(FourCC id, zuxRect rect, const juce::String& text, std::span<const zuxListItemRecord> items);
    zux& ve_newBoxButtonMenu(FourCC id, zuxRect rect, const juce::String& text,
                             std::span<const zuxListItemRecord> items);
    zux& ve_newButtonArray(FourCC id, zuxRect rect, std::span<const zuxListItemRecord> items, int selected);

    zuxvedit_owner& owner;
    // A subclass sets these in its constructor.
    uint32_t flags = kHasTypeMenu;
    juce::String title, titlePrefix;

private:
    static constexpr int kMargin = 8;

    struct PARAMGROUPINFO {
        juce::String name;
        int paramCount = 0;
    };

    void handleAsyncUpdate() override;
    void ve_RebuildNow();

    void ve_RebuildParamList();
    void ve_BuildParamList(FourCC block, VornPath sub);
    PARAMIDXCTRLS* ve_FindRow(FourCC block, VornPath sub, int index);
    PARAMIDXCTRLS* ve_RowOfControl(const zux& child);
    Refresh ve_RefreshParam(PARAMIDXCTRLS& row, bool setValue, bool rereadInfo);
    void ve_SendParam(PARAMIDXCTRLS& row, bool committed);
    bool ve_ParamCountChanged(const PARAMIDXCTRLS& row);
    void ve_BeginControlEdit(const PARAMIDXCTRLS& row, float before, bool engineHasIt = false);
    void ve_AddOtherParams(kiv_unredo_control& edit, VornPath sub, bool engineHasIt);
    void ve_CommitControlEdit(PARAMIDXCTRLS& row);
    bool ve_OnOwnChildCommitted(zux& child);
    void ve_SelectTab(int tab);

    static ControlRects ve_SplitCell(zuxRect cell, const ved::Control& control);
    zux& ve_newControl(zuxRect rect, const ved::Control& control);
    void ve_PlaceParamControls(PARAMIDXCTRLS& row, const ControlRects& rects, const ved::Control& control);
    void ve_PlaceTextParam(PARAMIDXCTRLS& row, zuxRect cell);
    juce::String ve_GetParamText(const PARAMIDXCTRLS& row) const;

    void ve_BuildTitleBar();
    std::vector<zuxListItemRecord> ve_GetTypeChoices() const;
    struct Bypass {
        bool possible = false, on = false;
    };
    Bypass ve_GetBypass() const;
    void ve_SetBypass(bool on);
    FourCC ve_CurrentType() const { return ve_Engine().blockType(ve_getBlock(), ve_getSub()); }
    void ve_ChangeType(FourCC type);

    const FourCC blockType, context;
    const juce::String fixedTitle;
    std::vector<PARAMIDXCTRLS> rows;
    std::map<std::tuple<FourCC, VornPath, int>, size_t> rowPositions;
    std::map<std::pair<FourCC, VornPath>, PARAMGROUPINFO> groups;
    std::optional<kiv_unredo_control> openEdit;  // the gesture whose undo step has been begun
    juce::String tabKey;
    std::optional<int> selectedTab;
};
