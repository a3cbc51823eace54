// The bar at the top of the main window: logo, selectors, menus, engine load, a word when there is no audio output,
// and the buttons that open the other windows. Message thread only.
#pragma once

#include "zux_view.h"

class axio;

class ux_maintop : public zux_view {
public:
    // clang-format off
    enum ChildId : FourCC {
        kLoadCaption = "UCaC"_cc, kLoad        = "UCaE"_cc, kVoicesCaption = "UCaF"_cc, kVoices   = "UCaH"_cc,
        kInspector   = "UCaI"_cc, kPatchEditor = "UCaJ"_cc, kSettings      = "UCaK"_cc, kSaveMenu = "UCaL"_cc,
        kLogo        = "UCaM"_cc, kHelpMenu    = "UCaP"_cc, kPanic         = "UCaQ"_cc, kNotice = "UCaR"_cc,
        kKitSelector = "UCsK"_cc, kArpSelector = "UCsA"_cc,
    };
    // clang-format on
    enum DialogId : FourCC { kInspectorDialog = "Ud.0"_cc, kPatchEditorDialog, kSettingsDialog, kAboutDialog };

    using zux_view::zux_view;

    // Shows the inspector or the patch editor over the panels, which rest until it closes and then read the preset
    // anew.
    void openEditor(DialogId dialogId, std::unique_ptr<zux> editor);

    void applyLayoutRects(const zuxRectTable& rects) override;
    void onFastTick() override;
    void onSecondTick() override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onDialogEvent(zuxdlg& dialog, FourCC event) override;
    void onAppMessage(FourCC message, int argument) override;

private:
    void showNotice(axio& bridge);

    template <class Selector>
    void addSelector(FourCC selectorId, zuxRect rect, zuxRect popupRect);
    template <class Menu>
    void addMenu(FourCC menuId, zuxRect rect, float iconSize);

    const char* shownNotice = nullptr;  // a language key
};
