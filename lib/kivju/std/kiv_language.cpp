#include "kiv_language.h"

#include <atomic>

#include "kiv_prefs.h"
#include "kiv_resources.h"
#include "kiv_scripts.h"
#include "kiv_strings.h"

using namespace KivLang;

namespace {

constexpr const char* kBaseCode = "en";
constexpr int kDefaultSortValue = 10000;
constexpr int kFirstScriptRole = 1001, kLastScriptRole = 1099;

LangType describe(const juce::PropertySet& file, const juce::String& archiveEntry) {
    const auto info = [&](const char* key) { return file.getValue(juce::String("ASET_INFO_") + key); };
    const int status = juce::StringArray{"release", "beta", "development"}.indexOf(info("ReleaseStatus"), true);
    const bool isTheme = info("LanguageType").equalsIgnoreCase("theme");
    return {.fourCC = kivStrTo4CC(info(info("LangFourCC").isEmpty() ? "LanguageCode" : "LangFourCC").toRawUTF8()),
            .code = info("LanguageCode"),
            .name = kivScriptVisualOrder(info("LanguageName")),
            .englishName = info("LanguageName_EN"),
            .archiveEntry = archiveEntry,
            .sortValue = file.getIntValue("ASET_INFO_LanguageSort", kDefaultSortValue),
            .group = isTheme              ? kGroupTheme
                     : status == kRelease ? kGroupReleased
                                          : kGroupBeta,
            .isTheme = isTheme,
            .status = status < 0 ? kUnknownStatus : Status(status),
            .scriptTable = file.getIntValue("ASET_INFO_ThemeMap", kNoScript)};
}

// JUCE builds a table only from its own text format: "key" = "text", one to a line.
std::unique_ptr<juce::LocalisedStrings> loadTable(const LangType& language) {
    auto file = KivArchive(kivGetLanguageArchive()).readProperties(language.archiveEntry);
    if (!file) return nullptr;
    const auto quoted = [](const juce::String& text) {
        return text.replace("\"", "\\\"").replace("\n", "\\n").quoted();
    };
    const auto& texts = file->getAllProperties();
    juce::String lines;
    for (const auto& key : texts.getAllKeys())
        if (texts[key].isNotEmpty() && !key.startsWith("INF_"))
            lines << quoted(key) << " = " << quoted(kivScriptVisualOrder(texts[key])) << "\n";
    return std::make_unique<juce::LocalisedStrings>(lines, true);
}

struct KIVLANGOBJ {
    template <typename Value>
    const LangType* find(Value LangType::*field, const std::type_identity_t<Value>& value) const {
        const auto found = std::ranges::find(list, value, field);
        return found == list.end() ? nullptr : &*found;
    }

    void loadList() {
        KivArchive archive(kivGetLanguageArchive());
        for (const auto& entry : archive.entryNames()) {
            const auto file = archive.readProperties(entry, "ASET_INFO_");
            if (!file) continue;
            auto language = describe(*file, entry);
            const bool named = language.code.length() >= 2 && language.name.length() >= 2;
            if (named && language.status <= kBeta && !find(&LangType::code, language.code))
                list.push_back(std::move(language));
        }
        std::ranges::sort(list, {}, [](const LangType& language) {
            return std::tuple(language.group, language.sortValue, language.englishName.toLowerCase().toStdString());
        });
    }

    std::vector<LangType> list;
    const LangType* selected = nullptr;
    std::atomic<int> scriptTable = kNoScript;  // the selected language's, for other threads to read
    std::unique_ptr<juce::LocalisedStrings> baseTable;
    int users = 0;
} languages;

}  // namespace

bool kivLangInit() {
    if (languages.users++ > 0) return false;
    languages.loadList();
    if (const auto* base = languages.find(&LangType::code, kBaseCode)) languages.baseTable = loadTable(*base);
    kivLangSelect(kivPrefsGetString(kPrefLanguage, kBaseCode));
    return true;
}

void kivLangExit() {
    if (languages.users == 0 || --languages.users > 0) return;
    kivPrefsSetString(kPrefLanguage, kivLangCurrentCode());
    juce::LocalisedStrings::setCurrentMappings(nullptr);
    languages.selected = nullptr;
    languages.scriptTable = kNoScript;
    languages.baseTable.reset();
    languages.list.clear();
}

bool kivLangSelect(const juce::String& code) {
    const auto* language = languages.find(&LangType::code, code);
    if (!language) language = languages.find(&LangType::code, kBaseCode);
    if (!language) language = kivLangAt(0);
    if (!language) return false;
    if (language == languages.selected) return true;

    // The base table is at hand already.
    const bool isBase = language->code == kBaseCode && languages.baseTable;
    auto table = isBase ? std::make_unique<juce::LocalisedStrings>(*languages.baseTable) : loadTable(*language);
    if (!table) return false;
    if (languages.baseTable) table->setFallback(new juce::LocalisedStrings(*languages.baseTable));
    juce::LocalisedStrings::setCurrentMappings(table.release());
    languages.selected = language;
    languages.scriptTable = language->scriptTable;
    return true;
}

juce::String kivLangCurrentCode() { return languages.selected ? languages.selected->code : juce::String(); }
int kivLangCount() { return int(languages.list.size()); }

const LangType* kivLangAt(int index) {
    return juce::isPositiveAndBelow(index, kivLangCount()) ? &languages.list[size_t(index)] : nullptr;
}

const LangType* kivLangByFourCC(FourCC fourCC) { return languages.find(&LangType::fourCC, fourCC); }

juce::String kivLangTranslate(const juce::String& key, int fontRole) { return kivLangTranslateOr(key, fontRole, key); }

juce::String kivLangTranslate(const KivLangText& text, int fontRole) {
    return kivLangTranslateOr(text.key, fontRole, juce::String::fromUTF8(text.english));
}

juce::String kivLangTranslateOr(const juce::String& key, int fontRole, const juce::String& fallback) {
    const auto text = juce::translate(key, fallback);
    const bool inScript = fontRole >= kFirstScriptRole && fontRole <= kLastScriptRole;
    return inScript ? kivLangTransliterate(text, languages.scriptTable) : text;
}
