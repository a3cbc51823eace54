/*
 * Keeps the palette that every colour query here reads and fills it from property files in the
 * theme archive. A palette is built in layers: the built-in defaults, then the base theme, then
 * the selected theme, so a key that a file leaves out shows the colour of the layer below. The
 * first kivThemeInit loads the layers, and the last kivThemeExit stores the selected name and
 * drops the list of themes. All of this state sits in the one object `themes` without a lock, so
 * the calls belong on one thread.
 */
#include "kiv_theme.h"

#include <optional>

#include "kiv_prefs.h"
#include "kiv_resources.h"

using KivTheme::ThemeType;

namespace {

constexpr const char* kBaseThemeName = "Quorvelin";
constexpr int kDefaultSortValue = 10000;

// Indexed by KivThemeColourId, so both must keep the same order: entry 6, "ModuleCtlsBGColor", is
// ZUCLR_ModuleCtlsBGColor.
constexpr const char* kColourKeys[kNumThemeColours] = {
    "AppBGColor",         "AppPopUpMenuBGColor", "AppDlgContentBGColor", "AppDlgShadeBGColor", "ModuleBGColor",
    "ModuleOutlineColor", "ModuleCtlsBGColor",   "DrawColor_A",          "DrawColor_B",        "DrawColor_C",
    "DrawColor_D",        "DrawColor_E",         "ScopeColor_Trace",     "ScopeColor_Wav1D",   "ScopeColor_Wav1H",
    "ScopeColor_Wav1L",   "ScopeColor_Wav2D",    "ScopeColor_Wav2H",     "ScopeColor_Wav2L"};
// In the order of KivColourKind, whose value kivThemeGetSetColor uses as the index into a set.
constexpr const char* kKindKeys[] = {"Control", "ControlOn", "Pressed", "Dim", "Dim2", "Disabled"};
constexpr int kNumKinds = std::size(kKindKeys);

struct Palette {
    KivColour single[kNumThemeColours];
    KivColour sets[kNumColourSets][kNumKinds];
};

// clang-format off
constexpr KivColour kNight  {0.04f, 0, 0.01f};
constexpr KivColour kBlue   {0, 0.431f, 0.7f},       kBlueOn    {0, 0.731f, 0.98f},        kBlueOff {0, 0.176f, 0.267f};
constexpr KivColour kRed    {0.67f, 0.094f, 0.09f},  kRedOn     {0.727f, 0.098f, 0.094f},  kRedOff  {0.157f, 0, 0};
constexpr KivColour kRedDim {0.559f, 0.069f, 0.065f}, kRedDim2  {0.399f, 0.039f, 0.035f},  kRedDown {1, 0.2f, 0.1f};

// What the base theme's file leaves out.
constexpr Palette kDefaults{
    {kNight, {0.05f, 0, 0.1f}, {0.016f, 0.012f, 0.1f, 0.8f}, {0.097f, 0.015f, 0.265f, 0.5f},  // application
     {0.015f, 0.015f, 0.295f}, {0.7f, 0.7f, 0.7f}, kNight,                                    // modules
     kBlue, kBlue, kBlue, kBlue, kBlue,                                                       // drawing
     kBlue, kBlue, kBlueOn, kBlueOff, kBlue, kBlueOn, kBlueOff},                              // scopes
    // control on       pressed              dim                  dim 2                disabled
    {{kBlue,   kBlueOn, {0.468f, 0.725f, 1}, {0, 0.361f, 0.522f}, {0, 0.271f, 0.372f}, kBlueOff},
     {kRed,    kRedOn,  kRedDown,            kRedDim,             kRedDim2,            kBlueOff},
     {kRed,    kRedOn,  kRedDown,            kRedDim,             kRedDim2,            kRedOff},
     {kRed,    kBlue,   kRedDown,            kRedDim,             kRedDim2,            kRedOff}}};
// clang-format on

// Values are RRGGBBAA.
void readColour(const juce::PropertySet& theme, const juce::String& key, KivColour& colour) {
    const auto text = theme.getValue("ZUCLR_" + key);
    // A missing or empty entry keeps the colour of the layer below.
    if (text.isEmpty()) return;
    // "FF800040" gives r = 255/255 = 1, g = 128/255 = 0.502, b = 0 and a = 64/255 = 0.251. All
    // eight digits are needed: "FF8000" is read as 00FF8000, which has an alpha of 0.
    const auto component = [rgba = uint32_t(text.getHexValue32())](int shift) { return (rgba >> shift & 255) / 255.f; };
    colour = {component(24), component(16), component(8), component(0)};
}

// `palette` comes in by value as the layer below and goes out with the theme's own colours written
// over it.
Palette readPalette(const juce::PropertySet& theme, Palette palette) {
    for (int id = 0; id < kNumThemeColours; ++id) {
        // Without a key of its own, this colour follows the theme's application background and not
        // the layer below. That works because ZUCLR_AppBGColor has the lower id and has been read
        // by now.
        if (id == ZUCLR_ModuleCtlsBGColor) palette.single[id] = palette.single[ZUCLR_AppBGColor];
        readColour(theme, kColourKeys[id], palette.single[id]);
    }
    // The keys run from "ZUCLR_A_Control" to "ZUCLR_D_Disabled".
    for (int set = 0; set < kNumColourSets; ++set)
        for (int kind = 0; kind < kNumKinds; ++kind)
            readColour(theme, juce::String::charToString('A' + set) + "_" + kKindKeys[kind], palette.sets[set][kind]);
    return palette;
}

// A start reads only the base theme and the stored one, each from the file named after it; the list of all waits until
// a menu asks for it.
struct KIVTHEMEOBJ {
    const std::vector<ThemeType>& listed() {
        static const std::vector<ThemeType> none;
        // Without users the archive stays unopened and the caller gets the shared empty list.
        if (list || users == 0) return list ? *list : none;
        // The list counts as read from here on, so an archive that yields no themes is not read
        // again until the last exit resets it.
        auto& all = list.emplace();
        KivArchive archive(kivGetThemeArchive());
        for (const auto& entry : archive.entryNames()) {
            const auto theme = archive.readProperties(entry, "ZU_");
            const auto name = theme ? theme->getValue(kNameKey) : juce::String();
            // Of several entries with the same name the first in the archive wins. An unreadable
            // entry has an empty name and drops out here too.
            if (name.length() >= 2 && std::ranges::find(all, name, &ThemeType::name) == all.end())
                all.push_back({name, theme->getIntValue("ZU_SortValue", kDefaultSortValue), entry});
        }
        // Stable, so themes with equal sort values, such as those that fall back to 10000, stay in
        // archive order.
        std::ranges::stable_sort(all, {}, &ThemeType::sortValue);
        return all;
    }

    // "CRT Blue" is in "crtblue.kivu".
    std::optional<juce::PropertySet> load(const juce::String& name) {
        KivArchive archive(kivGetThemeArchive());
        // Once the list exists it already knows the entry, so guessing the file from the name is
        // pointless.
        if (!list && users > 0) {
            auto theme = archive.readProperties(name.toLowerCase().removeCharacters(" ") + ".kivu");
            // The name has to match exactly, because "CRT Blue" and "crtblue" both lead to the
            // same file. On a mismatch the full list decides.
            if (theme && theme->getValue(kNameKey) == name) return theme;
        }
        const auto& all = listed();
        const auto theme = std::ranges::find(all, name, &ThemeType::name);
        if (theme == all.end()) return {};
        return archive.readProperties(theme->archiveEntry);
    }

    static constexpr const char* kNameKey = "ZU_ThemeName";

    std::optional<std::vector<ThemeType>> list;  // read when first asked for
    // Empty until a theme has been selected, and again after the last exit.
    juce::String selectedName;
    Palette base = kDefaults;
    Palette current = kDefaults;
    int users = 0;
} themes;

}  // namespace

KivColour kivColourContrast2(KivColour colour, float up, float down) {
    const auto moved = kivColourAdd(colour, colour.r + colour.g + colour.b > 1.5f ? -down : up);
    return {std::min(moved.r, 1.f), std::min(moved.g, 1.f), std::min(moved.b, 1.f), moved.a};
}

bool kivThemeInit() {
    // Counted before anything is loaded, since load and listed find nothing while there are no
    // users.
    if (themes.users++ > 0) return false;
    const auto base = themes.load(kBaseThemeName);
    if (base) themes.base = readPalette(*base, kDefaults);
    const auto chosen = kivPrefsGetString(kPrefTheme);
    // The base theme, which most choose and a first start has, is read once: read again over itself, it would give
    // the same palette.
    if (base && (chosen.isEmpty() || chosen == kBaseThemeName)) {
        themes.current = themes.base;
        themes.selectedName = kBaseThemeName;
    } else if (!kivThemeSelect(chosen) && !kivThemeSelect(kBaseThemeName) && kivThemeCount() > 0) {
        // Last resort when neither the stored nor the base theme loads: the first in menu order.
        // If the list is empty too, `current` stays as it was and no name is selected.
        kivThemeSelect(kivThemeAt(0)->name);
    }
    return true;
}

void kivThemeExit() {
    if (themes.users == 0 || --themes.users > 0) return;
    // Clearing the name keeps kivThemeSelect from taking its early return at the next start.
    kivPrefsSetString(kPrefTheme, std::exchange(themes.selectedName, {}));
    // Pointers obtained from kivThemeAt end here.
    themes.list.reset();
}

bool kivThemeSelect(const juce::String& name) {
    if (name.isNotEmpty() && name == themes.selectedName) return true;
    const auto theme = themes.load(name);
    if (!theme) return false;
    // Built on the base and not on `current`, so that no colour of the previous theme shines
    // through.
    themes.current = readPalette(*theme, themes.base);
    themes.selectedName = name;
    return true;
}

juce::String kivThemeCurrentName() { return themes.selectedName; }
int kivThemeCount() { return int(themes.listed().size()); }

const ThemeType* kivThemeAt(int index) {
    return juce::isPositiveAndBelow(index, kivThemeCount()) ? &themes.listed()[size_t(index)] : nullptr;
}

KivColour kivThemeGetColor(KivThemeColourId id) { return themes.current.single[id]; }

KivColour kivThemeGetSetColor(KivColourKind kind, int set) {
    return themes.current.sets[std::clamp<int>(set, kColourSetA, kColourSetD)][int(kind)];
}
