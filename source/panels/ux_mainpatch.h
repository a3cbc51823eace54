// The playing surface of the current preset: macros, vector pads, levels, tempo, and the scope ring with its buttons.
// Message thread only.
#pragma once

#include "scope/scope_mode.h"
#include "zux_view.h"

class uxc_scopering;

class ux_mainpatch : public zux_view {
public:
    // A macro has the id of its host parameter.
    // clang-format off
    enum ChildId : FourCC {
        kOscOn1     = "UaaA"_cc, kOscOn2, kOscOn3,
        kViewOsc1   = "Uaa1"_cc, kViewOsc2, kViewOsc3, kViewOutput,
        kEditWave   = "UZ16"_cc, kEditPitchVolume = "UZ18"_cc, kEditPhaseDc,
        kArpEnable  = "UZ51"_cc, kTempo, kSyncMode,
        kOutputLevels = "UZ64"_cc, kInputLevels,
        kScopeRing  = "UZ03"_cc,
        kLeftGlob   = "UZvL"_cc, kRightGlob = "UZvR"_cc,
    };
    // clang-format on
    static constexpr FourCC labelOfMacro(FourCC macro) { return macro + 0x10000; }

    using zux_view::zux_view;

    void applyLayoutRects(const zuxRectTable& rects) override;
    void onChildGestureEnd(zux& child, bool committed) override;
    void onAppMessage(FourCC message, int argument) override;

private:
    void buildInstruments();
    void buildMacroControls();
    void refreshMacroControls();
    void refreshVectorGlobs();
    void refreshTransportControls();
    void refreshOscButtons();
    void applyScopeMode();

    ScopeMode scopeMode;
    uxc_scopering* scopeRing = nullptr;
};
