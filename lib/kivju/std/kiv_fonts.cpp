/*
 * Keeps typefaces under numeric ids and turns a font id or a role into one of them. Installation
 * loads the font files, fills the role table and then applies the language's settings, which may
 * override roles. A request goes through the overrides first, then the roles, and ends at the
 * default font. All of this state lives in `fonts`, which the last exit empties.
 */
#include "kiv_fonts.h"

#include <map>

#include "kiv_language.h"
#include "kiv_resources.h"

namespace {

constexpr std::pair<int, const char*> kFontFiles[] = {
    {kFontIcons, "fontawesome5kiv.ttf"}, {kFontDisplayItalic, "digital_play_italic_st.ttf"},
    {kFontDisplay, "wwdigital.ttf"},     {kFontLogo, "xeros_theorem.ttf"},
    {kFontQuenya, "tengwar_quenya.ttf"}, {kFontSindarin, "tengwar_sindarin.ttf"},
};

constexpr std::pair<int, int> kRoleFonts[] = {
    {kFontRoleDigits, kFontDisplayItalic},
    {kFontRoleDigits2, kFontDisplayItalic},
    {kFontRoleReadout, kFontDisplay},
    {kFontRoleText, kFontDefault},
    {kFontRoleLogo, kFontLogo},
    {kFontRoleDisplay, kFontDisplay},
    {kFontRoleDisplayItalic, kFontDisplayItalic},
    {kFontRoleDisplay2, kFontDisplay},
    {kFontRoleMenu, kFontDisplay},
};

// What a language file's font keys may hold. Values up to kLastPlain ask for nothing.
enum FontRequest {
    kLastPlain = 1100,
    kWide = 1101,
    kPictograms = 1201,
    kFirstScript = 1701,
    kSindarin = 1702,
    kQuenya = 1703,
    kLastScript = 1715,
};

// Script requests without a font of their own share the default one: 1702 gives kFontSindarin,
// 1705 gives kFontDefault, and 1100 or 1716 gives kFontNone.
int fontFor(int request) {
    if (request == kPictograms) return kFontPictograms;
    if (request == kSindarin) return kFontSindarin;
    if (request == kQuenya) return kFontQuenya;
    return request == kWide || (request >= kFirstScript && request <= kLastScript) ? kFontDefault : kFontNone;
}

// A missing key reads as "0", which asks for nothing. Passing kFontNone (-1) as the role keeps the
// value out of the range that is transliterated, so its digits stay readable as a number.
juce::String languageSetting(const char* key) { return kivLangTranslateOr(key, kFontNone, "0"); }

struct ScaledFont {
    int id = kFontNone;
    float scale = 0;
};

struct KIVFONTOBJ {
    // An override is followed once, and its target may be a font or another role. With 1003
    // overridden to 1001, the id becomes 1001, no typeface has that number, and the role table
    // leads on to font 0. An override to a font that is not registered, such as 71, ends at the
    // default.
    int resolve(int id) const {
        if (const auto entry = overrides.find(id); entry != overrides.end()) id = entry->second;
        if (typefaces.contains(id)) return id;
        if (const auto role = roles.find(id); role != roles.end() && typefaces.contains(role->second))
            return role->second;
        return typefaces.contains(kFontDefault) ? kFontDefault : kFontNone;
    }

    // A null typeface is not stored, so a failed load keeps what the id had before and the map
    // holds no null entries.
    bool add(int id, juce::Typeface::Ptr typeface) {
        if (typeface) typefaces[id] = typeface;
        return typeface != nullptr;
    }

    void overrideDisplayRoles(int target) {
        for (const int role : {kFontRoleDisplay, kFontRoleDisplayItalic, kFontRoleDisplay2}) overrides[role] = target;
    }

    std::map<int, juce::Typeface::Ptr> typefaces;
    std::map<int, int> roles, overrides;
    ScaledFont application, logo;
    int users = 0;
} fonts;

}  // namespace

void kivFontInit() { ++fonts.users; }

void kivFontExit() {
    if (fonts.users > 0 && --fonts.users == 0) fonts = {};
}

void kivFontInstallAll() {
    if (!fonts.typefaces.contains(kFontDefault)) kivFontSetDefault();
    for (const auto& [id, file] : kFontFiles)
        if (!fonts.typefaces.contains(id)) kivFontRegister(file, id);
    // The roles are written on each call, so one changed by kivFontSetRole returns to this table,
    // while typefaces already present are not loaded again.
    for (const auto& [role, id] : kRoleFonts) kivFontSetRole(id, role);
    kivLangApplyFontSettings();
}

bool kivFontSetDefault() {
    const juce::Font system("Code2003", 17, juce::Font::plain);
    // JUCE quietly substitutes another font for a name it lacks, so the installed names are
    // checked first.
    if (juce::Font::findAllTypefaceNames().contains(system.getTypefaceName()))
        return fonts.add(kFontDefault, juce::Typeface::createSystemTypefaceFor(system));
    return kivFontRegister("quorvelin_text.ttf", kFontDefault);
}

bool kivFontRegister(const juce::String& fileName, int fontId) {
    return fonts.add(fontId, kivFontLoadFromZip(fileName));
}

juce::Typeface::Ptr kivFontLoadFromZip(const juce::String& fileName) {
    const auto data = KivArchive(kivGetFontArchive()).read(fileName);
    return data.isEmpty() ? nullptr : juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

bool kivFontSetRole(int fontId, int role) {
    fonts.roles[role] = fontId;
    return true;
}

void kivLangApplyFontSettings() {
    // Everything is rebuilt from nothing, so no override or scale of the previous language
    // lingers.
    fonts.overrides.clear();
    fonts.application = fonts.logo = {};

    const int request = languageSetting("ASET_FONT_FontApp").getIntValue();
    if (const int font = fontFor(request); font != kFontNone) {
        fonts.application = {font, languageSetting("ASET_FONT_FontScale").getFloatValue()};
        // The menu role is sent to the default font because its usual one, kFontDisplay, is a
        // display font that the language's text font does not replace here.
        fonts.overrides = {{kFontRoleText, font}, {kFontRoleMenu, kFontDefault}};
        if (request != kWide) fonts.overrideDisplayRoles(font);
    } else if (request <= kLastPlain && languageSetting("ASET_FONT_RequiresWide").getIntValue() > 0) {
        fonts.overrides = {{kFontRoleMenu, kFontDefault}};
        // The target is a role, not a font, so the display roles follow whatever font the text
        // role has.
        fonts.overrideDisplayRoles(kFontRoleText);
    }

    if (const int font = fontFor(languageSetting("APPX_LOGO_Font").getIntValue()); font != kFontNone) {
        fonts.logo = {font, languageSetting("APPX_LOGO_Scale").getFloatValue()};
        fonts.overrides[kFontRoleLogo] = font;
    }
}

juce::Typeface::Ptr kivFontGetTypeface(int id, float* scale, bool isLogo) {
    const int font = fonts.resolve(id);
    const auto& scaled = isLogo ? fonts.logo : fonts.application;
    // The scale belongs to the language's own font. If the id resolves to another one, for
    // instance because the requested font is missing, the caller gets 0.
    if (scale) *scale = font == scaled.id ? scaled.scale : 0;
    return font == kFontNone ? juce::Font().getTypefacePtr() : fonts.typefaces.at(font);
}
