// The settings. Numbers are stored when the dialog is accepted; a choice from a menu takes effect at once.
// Message thread only.
#pragma once

#include "dlg/zuxdlg_view.h"
#include "zux_viewport.h"

class zuxi_menupop;

// Serves whichever of these controls its layout has.
class zuxv_prefs : public zux_viewport {
public:
    // clang-format off
    enum Control : FourCC {
        kAudioSystem = "UPf0"_cc, kAudioInput = "UPf1"_cc, kAudioOutput    = "UPf2"_cc,
        kMidiSystem  = "UPf3"_cc, kMidiInput  = "UPf4"_cc, kMidiOutput     = "UPf5"_cc,
        kParts       = "UPf8"_cc, kVoices     = "UPf9"_cc, kDiagBufferSize = "UPfJ"_cc,
        kSyncMode    = "UPfE"_cc, kVoiceMode  = "UPfF"_cc, kBufferSize     = "UPfG"_cc,
        kLanguage    = "UPfA"_cc, kTheme      = "UPfB"_cc,
    };
    // clang-format on

    using zux_viewport::zux_viewport;

    void createWithBounds(zuxRect rect) override;
    void buildContent(zuxViewLayoutTable layout);
    void onChildGestureEnd(zux& child, bool committed) override;
    void onDialogEvent(zuxdlg& dialog, FourCC event) override;

private:
    // Null when the layout lacks it.
    zuxi_menupop* emptiedMenu(Control control) const;
    void fillDevices();
    void fillPreferences();
    void fillLanguages();
    void fillThemes();
    void chooseLanguage(FourCC code);
    void chooseTheme(int row);
};

// Language, theme, voices and buffer size, and in the standalone program the devices.
class zuxv_prefsapp : public zuxv_prefs {
public:
    // Shows a new one in the settings dialog; the result is that of zuxdlg::present.
    static zuxdlg_view* openDialog(zuxParent parent, FourCC dialogId);

    using zuxv_prefs::zuxv_prefs;

    void createWithBounds(zuxRect rect) override;
};
