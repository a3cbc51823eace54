// Dialogs that host another node. They own it and create it (createWithBounds); its events go straight to the dialog's
// target. Message thread only.
#pragma once

#include "dlg/zuxdlg.h"

// A framed dialog with the node between title bar and button row. The node hears onCancel when the dialog closes.
class zuxdlg_view : public zuxdlg {
public:
    static constexpr FourCC kObjectDrawId = "Udfr"_cc;

    zuxdlg_view(zuxParent parent, std::unique_ptr<zux> node, const zuxdlgFrame& frame);

    zux* getHosted() const { return hosted; }
    void activate() override;

private:
    void buildBody() override;
    void onClosing() override;

    zuxWeak hosted;
    std::unique_ptr<zux> awaitingFrame;
    bool hasTitle, hasButtons;
};

// These show the dialog and return at once; the result is that of zuxdlg::present. An empty title means none.
zuxdlg_view* zuxdlg_view_open(zuxParent parent, zuxdlgPlacement placement, FourCC id, zux* target,
                              std::unique_ptr<zux> hosted, const juce::String& title, zuxdlgButtonSet buttonSet,
                              bool opaque);
zuxdlg_view* zuxdlg_view_openObjectDraw(zuxParent parent, zuxRect rect, zux* target, std::unique_ptr<zux> hosted);

// A drop-down panel without frame or shade. It belongs to its owner, who opens it once and shows it as often as needed.
class zuxdlg_overlay : public zuxdlg {
public:
    explicit zuxdlg_overlay(zuxParent parent) : zuxdlg(parent, false) {}

    // `rect` is in the main view's design pixels.
    void open(FourCC dialogId, zuxRect rect, zux* listener, std::unique_ptr<zux> node);
    void showOverlay();
    void closeOverlay() { close(); }
    zux* getHosted() const { return hosted; }

    bool wantsShade() const override { return false; }
    void activate() override;
    void destroyNode() override;

private:
    zuxWeak hosted;
};
