// The colours and text metrics that every widget and panel draws with. Message thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

// Each component runs from 0 to 1; arithmetic may leave that range, and drawing clamps it.
struct KivColour {
    float r = 0, g = 0, b = 0, a = 1;

    KivColour withAlpha(float alpha) const { return {r, g, b, alpha}; }
    juce::Colour toJuce() const { return juce::Colour::fromFloatRGBA(r, g, b, a); }
    operator juce::Colour() const { return toJuce(); }
    bool operator==(const KivColour&) const = default;
};

constexpr KivColour kivColourMake(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
constexpr KivColour kivColourAdd(KivColour c, float amount) { return {c.r + amount, c.g + amount, c.b + amount, c.a}; }
// Lightens a dark colour by `up` and darkens a bright one by `down`.
KivColour kivColourContrast2(KivColour colour, float up, float down);
inline KivColour kivColourContrast(KivColour colour) { return kivColourContrast2(colour, 0.2f, 0.2f); }

// The single colours, named after their keys in a theme file.
enum KivThemeColourId {
    ZUCLR_AppBGColor,
    ZUCLR_AppPopUpMenuBGColor,
    ZUCLR_AppDlgContentBGColor,
    ZUCLR_AppDlgShadeBGColor,
    ZUCLR_ModuleBGColor,
    ZUCLR_ModuleOutlineColor,
    ZUCLR_ModuleCtlsBGColor,
    ZUCLR_DrawColor_A,
    ZUCLR_DrawColor_B,
    ZUCLR_DrawColor_C,
    ZUCLR_DrawColor_D,
    ZUCLR_DrawColor_E,
    ZUCLR_ScopeColor_Trace,
    ZUCLR_ScopeColor_Wav1D,
    ZUCLR_ScopeColor_Wav1H,
    ZUCLR_ScopeColor_Wav1L,
    ZUCLR_ScopeColor_Wav2D,
    ZUCLR_ScopeColor_Wav2H,
    ZUCLR_ScopeColor_Wav2L,
    kNumThemeColours
};

// Controls draw with one of four sets, each of which has a colour of every kind.
enum KivColourSet { kColourSetA, kColourSetB, kColourSetC, kColourSetD, kNumColourSets };
enum class KivColourKind { Control, ControlOn, Pressed, Dim, Dim2, Disabled };

enum class KivTextKind { Widget, Label, Button, Menu };

namespace KivTheme {
struct ThemeType {
    juce::String name;
    int sortValue;
    juce::String archiveEntry;
};
}  // namespace KivTheme

// The first user selects the stored theme and gets true; the last exit stores the choice.
bool kivThemeInit();
void kivThemeExit();

// False, with nothing changed, if there is no such theme.
bool kivThemeSelect(const juce::String& name);
juce::String kivThemeCurrentName();
int kivThemeCount();
const KivTheme::ThemeType* kivThemeAt(int index);  // in menu order; null out of range

KivColour kivThemeGetColor(KivThemeColourId id);
KivColour kivThemeGetSetColor(KivColourKind kind, int set);  // `set` is clamped to A..D

// A widget's font height is (height + adjustment + the font's scale) * the UI scale. All themes share these.
constexpr float kivThemeGetTextHeight(KivTextKind = KivTextKind::Widget) { return 16; }
constexpr float kivThemeGetTextHeightAdjust(KivTextKind = KivTextKind::Widget) { return 0; }

inline KivColour kivThemeGetAppBGColor() { return kivThemeGetColor(ZUCLR_AppBGColor); }
inline KivColour kivThemeGetAppPopUpMenuBGColor() { return kivThemeGetColor(ZUCLR_AppPopUpMenuBGColor); }
inline KivColour kivThemeGetAppDlgContentBGColor() { return kivThemeGetColor(ZUCLR_AppDlgContentBGColor); }
inline KivColour kivThemeGetAppDlgShadeBGColor() { return kivThemeGetColor(ZUCLR_AppDlgShadeBGColor); }
inline KivColour kivThemeGetModuleBGColor() { return kivThemeGetColor(ZUCLR_ModuleBGColor); }
inline KivColour kivThemeGetModuleOutlineColor() { return kivThemeGetColor(ZUCLR_ModuleOutlineColor); }
inline KivColour kivThemeGetModuleCtlsBGColor() { return kivThemeGetColor(ZUCLR_ModuleCtlsBGColor); }
inline KivColour kivThemeGetDrawColor_A() { return kivThemeGetColor(ZUCLR_DrawColor_A); }
inline KivColour kivThemeGetDrawColor_B() { return kivThemeGetColor(ZUCLR_DrawColor_B); }
inline KivColour kivThemeGetDrawColor_C() { return kivThemeGetColor(ZUCLR_DrawColor_C); }
inline KivColour kivThemeGetDrawColor_D() { return kivThemeGetColor(ZUCLR_DrawColor_D); }
inline KivColour kivThemeGetDrawColor_E() { return kivThemeGetColor(ZUCLR_DrawColor_E); }
inline KivColour kivThemeGetScopeColor_Trace() { return kivThemeGetColor(ZUCLR_ScopeColor_Trace); }
inline KivColour kivThemeGetScopeColor_Wav1D() { return kivThemeGetColor(ZUCLR_ScopeColor_Wav1D); }
inline KivColour kivThemeGetScopeColor_Wav1H() { return kivThemeGetColor(ZUCLR_ScopeColor_Wav1H); }
inline KivColour kivThemeGetScopeColor_Wav1L() { return kivThemeGetColor(ZUCLR_ScopeColor_Wav1L); }
inline KivColour kivThemeGetScopeColor_Wav2D() { return kivThemeGetColor(ZUCLR_ScopeColor_Wav2D); }
inline KivColour kivThemeGetScopeColor_Wav2H() { return kivThemeGetColor(ZUCLR_ScopeColor_Wav2H); }
inline KivColour kivThemeGetScopeColor_Wav2L() { return kivThemeGetColor(ZUCLR_ScopeColor_Wav2L); }

inline KivColour kivThemeGetControl(int set) { return kivThemeGetSetColor(KivColourKind::Control, set); }
inline KivColour kivThemeGetControlOn(int set) { return kivThemeGetSetColor(KivColourKind::ControlOn, set); }
inline KivColour kivThemeGetPressed(int set) { return kivThemeGetSetColor(KivColourKind::Pressed, set); }
inline KivColour kivThemeGetDim(int set) { return kivThemeGetSetColor(KivColourKind::Dim, set); }
inline KivColour kivThemeGetDim2(int set) { return kivThemeGetSetColor(KivColourKind::Dim2, set); }
inline KivColour kivThemeGetDisabled(int set) { return kivThemeGetSetColor(KivColourKind::Disabled, set); }
