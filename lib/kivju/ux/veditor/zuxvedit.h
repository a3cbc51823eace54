// The patch editor: three boxes along the top, and below them three columns of block editors. Every edit that it makes
// is an undo step, which also records the view. Message thread only.
#pragma once

#include "frame/zuxvedit_cfg.h"
#include "zuxvedit_owner.h"

class zux_viewport;
class zuxi_drawvect_audioscope;
class zuxz_selector;

// The block editors know this class as their zuxvedit_owner: they ask for refills through the
// mxve_Notify functions and make their edits through the mxveur_ functions. The editors in a
// column are thrown away and made anew at each fill, so a pointer to one must not be kept across
// an update.
class zuxvedit : public zuxvedit_owner, private juce::AsyncUpdater {
public:
    // The viewport of a column has the column's context for its id.
    // clang-format off
    enum ChildId : FourCC {
        // Children are found and removed by these ids, and gestures are told apart by them, so
        // each has to be unique among the children of this view.
        kLeftTabs     = "~.e3"_cc, kRightTabs    = "~.e4"_cc, kCentreTabs    = "~.e5"_cc,
        kLeftAddMenu  = "~.e6"_cc, kRightAddMenu = "~.e7"_cc, kCentreAddMenu = "~.e8"_cc,
        kSettings     = "~.f1"_cc, kSaveMenu     = "~.f2"_cc, kHelpMenu      = "~.f6"_cc, kAllVoicesOff = "~.f7"_cc,
        kUndo         = "~.f3"_cc, kRedo         = "~.f4"_cc, kHistoryMenu   = "~.f5"_cc,
        kCpuCaption   = "~.f8"_cc, kCpuLoad      = "~.f9"_cc, kVoiceCaption  = "~.fA"_cc, kVoiceCount   = "~.fB"_cc,
        kChannelMenu  = "~.fC"_cc, kChannelName  = "~.fD"_cc,
    };
    // clang-format on

    explicit zuxvedit(zuxParent parent);

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    void onChildGestureEnd(zux& child, bool committed) override;
    KivResultCode onChildQuery(zux& child, FourCC query, int32_t* answer) override;
    void onFastTick() override;
    void onCancel() override;
    void onPresetsChanged() override;
    void onFlagsChanged() override { repaint(); }
    void onLanguageChanged() override { mxve_NotifyAll(kVedFillKeepScroll); }  // for the add menus
    void paint(juce::Graphics& g) override;

    // Valid only between createWithBounds and destroyNode, because it dereferences a pointer that
    // is null outside that time.
    const zuxvedit_cfg_velto& mxve_GetConfig() const { return *config; }
    int mxve_GetEditStyle() const { return editStyle; }
    // For use after the config has another page. Unlike the requests below, it has rebuilt
    // everything when it returns.
    void mxve_PageChanged();

    void mxve_NotifyColumn(FourCC context, int fillFlags) override;
    void mxve_NotifyAll(int fillFlags) override;
    void mxve_NotifyFocus(FourCC block, VornPath sub) override;
    // Does now what those have asked for.
    void mxve_FlushUpdates() { handleUpdateNowIfNeeded(); }

    void mxve_SetUIInt(const juce::String& key, int value) override;
    int mxve_GetUIInt(const juce::String& key, int fallback) override;

    void mxveur_BeginUndoPoint(const kiv_unredo_control& control) override;
    void mxveur_AddUndoPoint(const kiv_unredo_control& control, const juce::String& label) override;
    void mxveur_CancelUndoPoint(const kiv_unredo_control& control) override;
    KivResultCode mxveur_SetParam(FourCC block, VornPath sub, int index, float value) override;
    KivResultCode mxveur_ChangeBlockType(FourCC block, VornPath sub, FourCC type, const juce::String& label) override;
    KivResultCode mxveur_SetBlockProp(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data,
                                      const juce::String& label) override;
    KivResultCode mxveur_SetBlockBypass(FourCC block, VornPath sub, bool on, const juce::String& label) override;
    KivResultCode mxveur_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label) override;
    KivResultCode mxveur_DelSubBlock(FourCC block, VornPath sub, int child, const juce::String& label) override;

private:
    // The ids and keys are fixed by the initializer of `columns`; mxve_BuildColumns supplies the
    // rectangle and the viewport, and the rest changes as the editor is used.
    struct Column {
        FourCC context, barId, addMenuId;
        const char *tabKey, *scrollKey;  // in the application's view state

        // Kept because each rebuild of the tab bar lays it out anew from the full width, with or
        // without room for the add menu.
        zuxRect barRect;
        // Null until mxve_BuildColumns has run. The child list owns the viewport.
        zux_viewport* viewport = nullptr;
        // May name a tab that the present page does not have, so mxve_SelectedTab is the one to
        // ask for what is shown.
        FourCC tabId = 0;  // remembered from page to page
        // Where a fill with kVedFillSavedScroll goes.
        int savedScroll = 0;
        // Empty means that no refill is due. A value of 0 is a request too, for a refill that
        // starts at the top.
        std::optional<int> pendingFill;  // the flags of the latest request
    };

    void mxve_BuildColumns(const zuxvedit_geometry& geometry);
    void mxve_BuildTopLeft(zuxRect box);
    void mxve_BuildTopRight(zuxRect box);
    void mxve_SetScopeChannel(int channel);
    // This and the next return true for a control that they have dealt with; false hands the
    // gesture on.
    bool mxve_OnColumnControl(zux& control);
    bool mxve_OnTopControl(zux& control);

    // Relies on the centre being the first element of `columns`, as do the loops that visit only
    // the sides.
    Column& centre() { return columns.front(); }
    std::vector<const zuxvedit_tab*> mxve_TabsOf(const Column& column) const;
    const zuxvedit_tab* mxve_SelectedTab(const Column& column) const;
    void handleAsyncUpdate() override;
    // Asks for new tab bars as well, which the mxve_Notify functions for columns do not.
    void mxve_RequestRebuild(int fillFlags);
    void mxve_BuildTabBar(Column& column);
    // Takes effect at once and settles a pending request for the same column.
    void mxve_FillColumn(Column& column, int fillFlags);
    std::unique_ptr<zux_view> mxve_StackEditors(const Column& column, const zuxvedit_tab& tab);

    // zuxvedit_undo.cpp
    kiv_unredo& history() const { return *getApp().zuxaGetUnRedo(); }
    juce::PropertySet& viewState() const;
    void mxve_RestoreUIState();
    void mxve_SaveUIState();
    void mxve_UpdateUndoControls();
    kiv_unredo_hostinf mxve_TakeHostInfo(const juce::String& label);
    void mxve_ApplyHostInfo(const kiv_unredo_hostinf& info);
    void mxve_StepThroughHistory(const zux& control);
    template <class Commit, class Cancel>
    KivResultCode mxve_FinishEdit(KivResultCode result, const juce::String& label, Commit commit, Cancel cancel);
    KivResultCode mxve_EditKit(FourCC block, VornPath sub, FourCC property, int32_t word, const void* data,
                               const juce::String& label);

    // Read from the preferences in the constructor, so a later change of the preference does not
    // reach an editor that is already open.
    const int editStyle;
    // This and the next two point to parts that createWithBounds makes, and are null before it.
    zuxvedit_cfg_velto* config = nullptr;
    zuxz_selector* kitSelector = nullptr;
    zuxi_drawvect_audioscope* scope = nullptr;

    // In the order of an undo step's record.
    std::array<Column, kiv_unredo_hostinf::kColumns> columns{{
        {kVedCentre, kCentreTabs, kCentreAddMenu, "VED_UI_CCOL_SELID", "VED_UI_CCOL_SCRVAL"},
        {kVedLeft, kLeftTabs, kLeftAddMenu, "VED_UI_LCOL_SELID", "VED_UI_LCOL_SCRVAL"},
        {kVedRight, kRightTabs, kRightAddMenu, "VED_UI_RCOL_SELID", "VED_UI_RCOL_SCRVAL"},
    }};
    // Shared by the three columns: the next update rebuilds all their bars or none.
    bool pendingTabBars = false;
    juce::PropertySet touchedUIInts;  // since the last undo step, which the next one takes along
};
