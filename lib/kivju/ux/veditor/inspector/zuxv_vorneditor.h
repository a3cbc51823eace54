// The engine inspector: one engine object at a time, with its sub-block tree and a generic grid of its parameters.
// Everything is read live, and every change goes straight to the engine, without an undo step. Message thread only.
#pragma once

#include "inspector/zuxv_vorneditorgrid.h"

class zux_listitem;
class zux_viewport;
class zuxdlg_getstrings;
class zuxi_menupop;

class zuxv_vorneditor : public zux_view, private juce::AsyncUpdater {
public:
    // clang-format off
    enum ChildId : FourCC {
        kPatchStrip   = "Uda0"_cc,
        kObjectStrip  = "Uda1"_cc,
        kTitle        = "Uda2"_cc,
        kTypeMenu     = "Uda3"_cc,
        kSubBlockMenu = "Uda4"_cc,
        kBypass       = "Uda5"_cc,
        kAddMenu      = "Uda6"_cc,
        kRemove       = "Uda7"_cc,
        kLoad         = "Uda8"_cc,
        kSave         = "Uda9"_cc,
        kName         = "UdaA"_cc,
        kStyleMenu    = "UdaB"_cc,
        kInfoToggle   = "UdaC"_cc,
        kGridViewport = "UdaD"_cc,
        kKeyboard     = "UdaE"_cc,
        kDrawMenu     = "UdaF"_cc,
        kEditMenu     = "UdaG"_cc,
    };
    // clang-format on

    explicit zuxv_vorneditor(zuxParent parent) : zux_view(parent) {}

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onDialogEvent(zuxdlg& dialog, FourCC event) override;
    void onPresetsChanged() override { requestUpdate(); }

    zuxv_vorneditorgrid* getGrid() const;

private:
    vedEngine engine() const { return vedEngine(*this); }
    // Of the selected block; 0 when it does not answer.
    int32_t selectedNumber(FourCC property) const {
        return engine().number(scopeId, subBlockPath, property).value_or(0);
    }
    zuxi_menupop& menu(FourCC menuId) const;

    void buildPatchStrip(zuxRect rect);
    void buildObjectStrip(zuxRect rect);
    void buildControls(zuxRect rect);

    void requestUpdate() { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { refreshAll(); }
    void showScopeControls();
    void refreshAll();
    void storeSelection() const;
    void buildTitle();
    void refreshHeader();
    void fillTypeMenu();
    void fillSubBlockMenu();
    void addSubBlockItems(zux_listitem& parent, VornPath path) const;
    juce::String subBlockLabel(VornPath path) const;
    void fillAddMenu();
    void refreshBypass();
    void fillDrawMenu();
    juce::String rowStyleKey() const;
    int getRowStyle() const;
    void rebuildGrid();

    bool onControl(zux& control);
    void selectPatch(int index);
    void selectObject(FourCC slot, VornPath path);
    void onRowEdited(int index);
    void removeSubBlock();
    void setRowStyle(int style);
    void openDrawing(int32_t drawingId);

    // zuxv_vorneditor_files.cpp
    bool isWholeObject() const;  // a trak, a kit or a patch
    juce::String getSystemText(FourCC property) const;
    juce::String getObjectName() const;
    bool openDialogFor(FourCC buttonId);
    void openNameDialog();
    void loadFile(FourCC dialogId, const juce::File& file);
    void saveFile(FourCC dialogId, const juce::File& file);
    void applyNames(zuxdlg_getstrings& dialog);

    // The selection. Its patch is the view's engine object.
    FourCC scopeId = kFourCCNone;
    VornPath subBlockPath = 0;
    bool infoShown = false;
};
