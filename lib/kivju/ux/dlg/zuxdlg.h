// The base of every dialog. Message thread only.
//
// A dialog is opened (given kind, id, target, bounds and frame), shown above the main view, and closed. Its target
// hears of that through onDialogEvent, as long as the target lives. Five seconds after the close the dialog manager
// deletes the dialog, so whoever keeps hold of one does it by a zuxWeak.
#pragma once

#include "zux_view.h"

// clang-format off
enum zuxdlgKind : FourCC {
    kZuxDlgAlert   = ":Yal"_cc,
    kZuxDlgFile    = ":Yfi"_cc,
    kZuxDlgText    = ":Ydi"_cc,
    kZuxDlgView    = ":Yyz"_cc,
    kZuxDlgOverlay = 6,
};

enum zuxdlgEvent : FourCC {
    kZuxDlgWillShow      = "@dws"_cc,
    kZuxDlgWillClose     = "@dwc"_cc,
    kZuxDlgDidClose      = "@dwd"_cc,
    kZuxDlgTextAccepted  = "@dso"_cc,
    kZuxDlgTextCancelled = "@dsc"_cc,
    kZuxDlgOpenChosen    = "@dfo"_cc,
    kZuxDlgOpenCancelled = "@dfp"_cc,
    kZuxDlgSaveChosen    = "@dfs"_cc,
    kZuxDlgSaveCancelled = "@dft"_cc,
};

// A click on any child whose id begins with ":@o" or ":@c" closes the dialog.
enum zuxdlgChildId : FourCC {
    kZuxDlgOk       = ":@ok"_cc,
    kZuxDlgYes      = ":@oy"_cc,
    kZuxDlgSave     = ":@os"_cc,
    kZuxDlgDone     = ":@od"_cc,
    kZuxDlgNo       = ":@cn"_cc,
    kZuxDlgCancel   = ":@ca"_cc,
    kZuxDlgCloseBox = ":@cb"_cc,
    kZuxDlgEscape   = ":@ce"_cc,
    kZuxDlgClose    = ":@cl"_cc,
    kZuxDlgTitle    = ":@dt"_cc,
    kZuxDlgMessage  = ":@dm"_cc,
};

enum zuxdlgButtonSet { kZuxButtonsNone, kZuxButtonsOk, kZuxButtonsDone, kZuxButtonsNoYes, kZuxButtonsCancelOk, kZuxButtonsCancelSave };

enum zuxdlgPlacement {
    kZuxPlaceSmall    = 0,
    kZuxPlaceMedium   = 2,
    kZuxPlaceLarge    = 3,  // the main view less a wide margin
    kZuxPlaceTall     = 4,
    kZuxPlaceFull     = 5,  // the main view less a thin margin
    kZuxPlacePlatform = 7,  // no bounds and no frame: the platform shows a window
};
// clang-format on

// The measures of a dialog's frame for one UI kind, in design pixels.
struct zuxdlg_metrics {
    int titleHeight;
    float closeTextAdjust, titleTextAdjust, buttonTextAdjust;
    int buttonHeight, buttonWidth, bottomMargin;
    int marginAll, marginWidth, marginHeight;
    int smallWidth, smallHeight, mediumWidth, mediumHeight;
};

struct zuxdlgFrame {
    juce::String title;  // empty for none
    zuxdlgButtonSet buttonSet = kZuxButtonsNone;
    bool opaque = false;
    bool closeButton = true;
    zuxViewLayoutTable layout;  // further children
};

class zuxdlg : public zux_view {
public:
    explicit zuxdlg(zuxParent parent, bool deletedAfterClose = true);
    // Leaves the manager's list, and tells the target nothing.
    ~zuxdlg() override;

    // A framed dialog is centred in the main view, so openAt uses only the size of `rect`.
    void openAt(zuxRect rect, FourCC dialogKind, FourCC dialogId, zux* listener, const zuxdlgFrame& frame);
    void openPlaced(zuxdlgPlacement placement, FourCC dialogKind, FourCC dialogId, zux* listener,
                    const zuxdlgFrame& frame);
    // Exactly at `rect`, without a frame.
    void openSimple(zuxRect rect, FourCC dialogKind, FourCC dialogId, zux* listener, bool opaque);

    virtual void show();
    // Acts once for each show.
    void close();
    void closeFromManager() { close(); }
    bool isOpen() const;
    virtual bool wantsShade() const { return true; }

    // Shows an opened dialog and leaves it to the manager. Null when there is nowhere to show it, or it is gone
    // already.
    template <std::derived_from<zuxdlg> Dialog>
    static Dialog* present(std::unique_ptr<Dialog> dialog) {
        return static_cast<Dialog*>(showAndRelease(std::move(dialog)));
    }

    // KIV_OK after an accepting button, KIV_OK_USER_CANCEL after a cancelling one.
    KivResultCode getResult() const { return result; }
    FourCC getButtonId() const { return buttonId; }

    void onChildGestureEnd(zux& child, bool committed) override;
    void onChildEvent(zux& child) override;
    void onChildValueSet(zux& child, int32_t value) override;
    void paint(juce::Graphics& g) override;

protected:
    virtual void onBoundsSet() {}
    // Adds the content, which lies under the close button, the title and the button row.
    virtual void buildBody() {}
    // Runs once for each close, before the target hears of it.
    virtual void onClosing() {}

    const zuxdlg_metrics& getMetrics() const;
    // False when the target has deleted the dialog.
    bool sendEvent(zuxdlgEvent event);
    // Closes as a click on that frame button would.
    void closeWith(FourCC frameButtonId);

    KivResultCode result = KIV_OK;

private:
    friend class zuxdlgman;

    static zuxdlg* showAndRelease(std::unique_ptr<zuxdlg> dialog);
    void identify(FourCC dialogKind, FourCC dialogId, zux* listener);
    void place(zuxRect rect, bool opaque);
    zuxRect getMainDesignBounds() const;
    zuxRect sizeOf(zuxdlgPlacement placement) const;
    void buildFrame(const zuxdlgFrame& frame);
    void addButtonRow(zuxdlgButtonSet buttonSet);

    const bool deleteAfterClose;
    bool shown = false;
    FourCC buttonId = kZuxDlgOk;
    zuxdlgman* manager = nullptr;  // while it has an entry there
};
