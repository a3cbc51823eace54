// Typefaces by number. Widgets ask for a role; the selected language may send a role to another font.
// Message thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

enum KivFontId {
    kFontNone = -1,
    kFontDefault = 0,
    kFontIcons = 1,
    kFontDisplayItalic = 11,
    kFontDisplay = 12,
    kFontLogo = 23,
    kFontPictograms = 71,  // a language may ask for it, but no such font is shipped
    kFontSindarin = 73,
    kFontQuenya = 74,
};

// Texts in the roles from 1001 to 1099 are transliterated into the selected language's script.
enum KivFontRole {
    kFontRoleDigits = 13,
    kFontRoleDigits2 = 14,
    kFontRoleReadout = 15,
    kFontRoleText = 1001,
    kFontRoleLogo = 1002,
    kFontRoleDisplay = 1003,
    kFontRoleDisplayItalic = 1004,
    kFontRoleDisplay2 = 1005,
    kFontRoleMenu = 1006,
};

// The last exit forgets the fonts and the roles.
void kivFontInit();
void kivFontExit();

// Registers all the fonts and roles above, unless that has been done, and applies the language's settings.
void kivFontInstallAll();

// Font 0 is the system's "Code2003" where that is installed, and the built-in text font elsewhere.
bool kivFontSetDefault();
bool kivFontRegister(const juce::String& fileName, int fontId);
juce::Typeface::Ptr kivFontLoadFromZip(const juce::String& fileName);
bool kivFontSetRole(int fontId, int role);

// Call after every change of language.
void kivLangApplyFontSettings();

// `id` is a role or a font id. `scale` receives what the language adds to that font's height.
juce::Typeface::Ptr kivFontGetTypeface(int id, float* scale = nullptr, bool isLogo = false);

// The typeface of `id` at exactly `height`.
inline juce::Font kivFontGet(int id, float height) { return juce::Font(kivFontGetTypeface(id)).withHeight(height); }
