// What debug builds add to the services: preferences, paths, theme values and text.
#pragma once

#include "kiv_strings.h"
#include "kiv_theme.h"

// Message thread. Reads the settings file again; changes that are not saved yet stay on top. It is in kiv_prefs.cpp.
void kivPrefsReload();

// Any thread.
juce::File kivPrefsSettingsFolder();
juce::File kivGetMakerDocumentsDir();

// Message thread. Values of the current theme that nothing draws with. What its file lacks comes from the base theme.
KivColour kivThemeGetAppBGContrastColor();
KivColour kivThemeGetModuleWavesBGColor();
KivColour kivThemeGetDrawColorF();
KivColour kivThemeGetScopeFrameColor();
float kivThemeGetCornerSize();
float kivThemeGetCornerSizeCtls();

// Any thread.

// 0x02050061 gives "2.5.0.97", and with `letter` "2.5.0.a".
void kivVersionText(std::span<char> buffer, uint32_t version, bool letter);
// 2501 gives "2.5.0.1".
void kivBuildNumberText(std::span<char> buffer, int number);
// Null when there is none, and for a character above `limit`.
const char* kivStrFindLastChar(const char* text, char character, int limit);
// Removes one slash or backslash.
KivResultCode kivStrStripTrailingSlash(char* text);
// To Windows' ANSI code page, elsewhere to UTF-8. Answers the bytes written with the terminator; 0 if they do not fit.
int kivStrFromWide(std::span<char> buffer, const char16_t* text);
