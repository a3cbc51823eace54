// The settings: language, theme, devices, voices and buffer size. Message thread only.
// The voice count is stored when the dialog closes; everything else takes effect at once.
#pragma once

#include "dlg/zuxdlg_view.h"
#include "zux_viewport.h"

class zuxi_menupop;

// Serves whichever of its controls the layout has.
class zuxv_prefs : public zux_viewport {
public:
    // clang-format off
    enum Control : FourCC {
        kAudioInput = "UPf1"_cc, kAudioOutput = "UPf2"_cc, kMidiInput = "UPf4"_cc, kVoices = "UPf9"_cc,
        kLanguage   = "UPfA"_cc, kTheme       = "UPfB"_cc, kBufferSize = "UPfG"_cc,
    };
    // clang-format on

    using zux_viewport::zux_viewport;

    void createWithBounds(zuxRect rect) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onDialogEvent(zuxdlg& dialog, FourCC event) override;

protected:
    void buildContent(zuxViewLayoutTable layout);

private:
    zuxi_menupop* findMenu(Control control) const;
    void fillDevices();
    void fillLanguages();
    void fillThemes();
    void fillBufferSizes();
    void chooseDevice(Control control, int row);
    void chooseLanguage(FourCC language);
    void chooseTheme(int row);
};

class zuxv_prefsapp : public zuxv_prefs {
public:
    // Shows a new one in the settings dialog; the result is that of zuxdlg::present.
    static zuxdlg_view* openDialog(zuxParent parent, FourCC dialogId);

    using zuxv_prefs::zuxv_prefs;

    void createWithBounds(zuxRect rect) override;
};
