/*
 * Supplies folders, theme values, version texts and small string helpers. The theme getters at the
 * end of the chain go through themeValue, which opens the theme archive on each call and keeps
 * nothing for the next one; themeColour adds the conversion and a fallback colour. The text
 * functions work in the caller's buffer and share no state.
 */
#include "kiv_std_debug.h"

#include <bit>

#include "kiv_prefs.h"
#include "kiv_resources.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace {

// Empty when neither the current theme nor the base theme has the key.
juce::String themeValue(const char* key) {
    KivArchive archive(kivGetThemeArchive());
    // The current theme comes first, so its value wins over the base theme's. If the base theme is
    // itself the current one, a missing key is merely looked up twice.
    for (const juce::String& name : {kivThemeCurrentName(), juce::String("Quorvelin")})
        for (int index = 0; index < kivThemeCount(); ++index) {
            if (kivThemeAt(index)->name != name) continue;
            const auto theme = archive.readProperties(kivThemeAt(index)->archiveEntry);
            // A key that is present ends the search even if its value is empty; themeColour then
            // uses its fallback.
            if (theme && theme->containsKey(key)) return theme->getValue(key);
        }
    return {};
}

KivColour themeColour(const char* key, KivColour fallback) {
    const auto text = themeValue(key);
    if (text.isEmpty()) return fallback;
    // Rotating right by 8 moves the alpha byte from the bottom to the top: FF8000C0 becomes
    // C0FF8000, which is alpha C0, red FF, green 80, blue 00. The text needs all eight digits, or
    // the bytes land in the wrong channels.
    const juce::Colour colour(std::rotr(uint32_t(text.getHexValue32()), 8));  // RRGGBBAA to AARRGGBB
    return {colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha()};
}

}  // namespace

juce::File kivPrefsSettingsFolder() { return kivPrefsFolder(); }

juce::File kivGetMakerDocumentsDir() {
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile("KIV");
}

KivColour kivThemeGetAppBGContrastColor() { return kivColourContrast(kivThemeGetAppBGColor()); }
KivColour kivThemeGetModuleWavesBGColor() { return themeColour("ZUCLR_ModuleWavesBGColor", kivThemeGetAppBGColor()); }
KivColour kivThemeGetDrawColorF() { return themeColour("ZUCLR_DrawColor_F", kivThemeGetDrawColor_E()); }
KivColour kivThemeGetScopeFrameColor() { return themeColour("ZUCLR_ScopeColor_Frame", kivThemeGetScopeColor_Trace()); }
// A key found in neither theme gives 0, since getFloatValue reads an empty text as 0.
float kivThemeGetCornerSize() { return themeValue("ZUCLR_CornerSize").getFloatValue(); }
float kivThemeGetCornerSizeCtls() { return themeValue("ZUCLR_CornerSizeCtls").getFloatValue(); }

void kivVersionText(std::span<char> buffer, uint32_t version, bool letter) {
    const auto byte = [version](int shift) { return int(version >> shift & 0xFF); };
    // With `letter`, a low byte of 0x61 is shown as "a", but 0x0A is not alphanumeric and is shown
    // as 10. The test against 0x80 keeps bytes outside ASCII as numbers in any locale.
    const bool asLetter = letter && byte(0) < 0x80 && std::isalnum(byte(0));
    kivStrPrintf(buffer, asLetter ? "%d.%d.%d.%c" : "%d.%d.%d.%d", byte(24), byte(16), byte(8), byte(0));
}

void kivBuildNumberText(std::span<char> buffer, int number) {
    const auto above = [number](int unit) { return number < unit ? 0 : number / unit; };
    // Division drops the lower digits and % 10 keeps one of the rest: 2501 gives 2, 25 % 10 = 5,
    // 250 % 10 = 0 and 1.
    kivStrPrintf(buffer, "%d.%d.%d.%d", int8_t(above(1000)), above(100) % 10, above(10) % 10, number % 10);
}

const char* kivStrFindLastChar(const char* text, char character, int limit) {
    return text && int8_t(character) <= limit ? std::strrchr(text, character) : nullptr;
}

KivResultCode kivStrStripTrailingSlash(char* text) {
    if (!text) return KIV_ERR_INVALID_PARAM;
    // An empty text has no last character; the index below would be -1.
    if (*text == '\0') return KIV_ERR_BUFFER_TOO_SMALL;
    char& last = text[kivStrLen(text) - 1];
    if (last == '/' || last == '\\') last = '\0';
    return KIV_OK;
}

int kivStrFromWide(std::span<char> buffer, const char16_t* text) {
    if (buffer.empty()) return 0;
    int written = 0;
    if (text) {
#if JUCE_WINDOWS
        written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), -1, buffer.data(),
                                      int(buffer.size()), nullptr, nullptr);
#else
        const juce::String converted(juce::CharPointer_UTF16(reinterpret_cast<const int16_t*>(text)));
        // The comparison is strict to leave room for the terminator: 7 bytes of text need a buffer
        // of 8. Without it copyToUTF8 would cut the text short instead of reporting that it does
        // not fit.
        if (converted.getNumBytesAsUTF8() < buffer.size())
            written = int(converted.copyToUTF8(buffer.data(), buffer.size()));
#endif
    }
    // Null text and a failed conversion both end as an empty string. An empty text that was
    // converted returns 1, for its terminator.
    if (written == 0) buffer[0] = '\0';
    return written;
}
