/*
 * Reads language files from the archive and installs the selected one as JUCE's current mappings,
 * with English behind it. The first kivLangInit loads the base language, then kivLangSelect looks
 * up the stored code, builds its table through tableOf and hands it to JUCE. Translations go
 * through those mappings and, for script roles, on through the selected script table. The state
 * sits in `languages`, whose full list is read only when a count, an index or an unresolved lookup
 * needs it.
 */
#include "kiv_language.h"

#include <atomic>
#include <optional>

#include "kiv_prefs.h"
#include "kiv_resources.h"
#include "kiv_scripts.h"
#include "kiv_strings.h"

using namespace KivLang;

// JUCE builds a table only from its own text format: "key" = "text", one to a line, with quotes and line breaks
// escaped.
std::unique_ptr<juce::LocalisedStrings> KivLang::tableOf(juce::PropertySet& file) {
    const auto& keys = file.getAllProperties().getAllKeys();
    const auto& texts = file.getAllProperties().getAllValues();
    std::string lines;
    const auto addQuoted = [&lines](const juce::String& text) {
        lines += '"';
        // Going byte by byte is sound, because no byte of a longer UTF-8 character equals a quote
        // or a newline.
        for (const char* c = text.toRawUTF8(); *c != 0; ++c) {
            if (*c == '"')
                lines += "\\\"";
            else if (*c == '\n')
                lines += "\\n";
            else
                lines += *c;
        }
        lines += '"';
    };
    for (int i = 0; i < keys.size(); ++i) {
        // An empty text is left out so that the lookup goes on to the English fallback instead of
        // showing nothing.
        if (texts[i].isEmpty() || keys[i].startsWith("INF_")) continue;
        addQuoted(keys[i]);
        lines += " = ";
        addQuoted(kivScriptVisualOrder(texts[i]));
        lines += '\n';
    }
    // The `true` makes JUCE match keys whatever their case.
    return std::make_unique<juce::LocalisedStrings>(juce::String::fromUTF8(lines.data(), int(lines.size())), true);
}

namespace {

constexpr const char* kBaseCode = "en";
constexpr int kDefaultSortValue = 10000;
constexpr int kFirstScriptRole = 1001, kLastScriptRole = 1099;

// Builds a language's entry from its ASET_INFO_ keys alone, so a file read with only that prefix
// is enough.
LangType describe(const juce::PropertySet& file, const juce::String& archiveEntry) {
    const auto info = [&](const char* key) { return file.getValue(juce::String("ASET_INFO_") + key); };
    // The words must stay in the order of Status, as the index is cast to it: "Beta" gives 1,
    // kBeta. A missing or other word gives -1, which becomes kUnknownStatus.
    const int status = juce::StringArray{"release", "beta", "development"}.indexOf(info("ReleaseStatus"), true);
    const bool isTheme = info("LanguageType").equalsIgnoreCase("theme");
    // A file without LangFourCC has its code made from LanguageCode instead.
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

std::unique_ptr<juce::LocalisedStrings> loadTable(const LangType& language) {
    auto file = KivArchive(kivGetLanguageArchive()).readProperties(language.archiveEntry);
    return file ? tableOf(*file) : nullptr;
}

// Relies on the order of Status: kDevelopment and kUnknownStatus come after kBeta and are turned
// away, as are codes and names shorter than two characters.
bool isListed(const LangType& language) {
    return language.code.length() >= 2 && language.name.length() >= 2 && language.status <= kBeta;
}

// A start needs only the stored language and the base one, each in the file named by its code; the whole list, whose
// heads are most of a start's reading, waits until a menu or a lookup asks for it.
struct KIVLANGOBJ {
    // type_identity_t leaves Value to be deduced from the field alone, so the argument may be of a
    // type that converts to it. The pointer leads into the list and holds until the last exit
    // resets that.
    template <typename Value>
    const LangType* find(Value LangType::*field, const std::type_identity_t<Value>& value) {
        const auto& all = listed();
        const auto found = std::ranges::find(all, value, field);
        return found == all.end() ? nullptr : &*found;
    }

    // The base language and its table from one reading of the file named by its code; else as lookUp finds it.
    void loadBase() {
        const auto entry = juce::String(kBaseCode) + kFileEnding;
        if (auto file = KivArchive(kivGetLanguageArchive()).readProperties(entry)) {
            auto language = describe(*file, entry);
            // The code inside the file must agree with its name; otherwise the slower lookUp below
            // searches for English.
            if (language.code == kBaseCode && isListed(language)) {
                baseTable = tableOf(*file);
                base = std::move(language);
                return;
            }
        }
        base = lookUp(kBaseCode);
        if (base) baseTable = loadTable(*base);
    }

    // The language of that code, as the list has it.
    std::optional<LangType> lookUp(const juce::String& code) {
        if (base && base->code == code) return base;
        // While there is no list, only the head of one file is read: "zh_Hans" tries zh_Hans.lang.
        // If that file is missing, names another code or is not listed, the search below reads all
        // the heads.
        if (!list && users > 0) {
            const auto entry = code + kFileEnding;
            const auto file = KivArchive(kivGetLanguageArchive()).readProperties(entry, kHeadPrefix);
            if (file) {
                auto language = describe(*file, entry);
                if (language.code == code && isListed(language)) return language;
            }
        }
        const auto* found = find(&LangType::code, code);
        return found ? std::optional(*found) : std::nullopt;
    }

    // Empty until the first user starts.
    const std::vector<LangType>& listed() {
        static const std::vector<LangType> none;
        if (list || users == 0) return list ? *list : none;
        auto& all = list.emplace();
        KivArchive archive(kivGetLanguageArchive());
        for (const auto& entry : archive.entryNames()) {
            const auto file = archive.readProperties(entry, kHeadPrefix);
            if (!file) continue;
            auto language = describe(*file, entry);
            // Of several files with the same code, the first in the archive's order wins.
            if (isListed(language) && std::ranges::find(all, language.code, &LangType::code) == all.end())
                all.push_back(std::move(language));
        }
        // Released languages come first, then betas, then themes. Within a group a sort value of
        // 20 precedes a file without one, which has 10000, and equal values fall back on the
        // English name.
        std::ranges::sort(all, {}, [](const LangType& language) {
            return std::tuple(language.group, language.sortValue, language.englishName.toLowerCase().toStdString());
        });
        return all;
    }

    static constexpr const char* kFileEnding = ".lang";
    static constexpr const char* kHeadPrefix = "ASET_INFO_";

    std::optional<std::vector<LangType>> list;  // read when first asked for
    std::optional<LangType> base, selected;
    std::atomic<int> scriptTable = kNoScript;  // the selected language's, for other threads to read
    std::unique_ptr<juce::LocalisedStrings> baseTable;
    int users = 0;
} languages;

}  // namespace

bool kivLangInit() {
    if (languages.users++ > 0) return false;
    // The base goes first, since the selection uses it as the fallback table and may need it as
    // the language itself.
    languages.loadBase();
    kivLangSelect(kivPrefsGetString(kPrefLanguage, kBaseCode));
    return true;
}

void kivLangExit() {
    if (languages.users == 0 || --languages.users > 0) return;
    // The code must be stored before `selected` is reset below, or an empty one would be written.
    kivPrefsSetString(kPrefLanguage, kivLangCurrentCode());
    juce::LocalisedStrings::setCurrentMappings(nullptr);
    languages.base.reset();
    languages.selected.reset();
    languages.scriptTable = kNoScript;
    languages.baseTable.reset();
    languages.list.reset();
}

// Tries the code, then English, then the first language in menu order. Only an archive that offers
// none of these leaves nothing to select.
bool kivLangSelect(const juce::String& code) {
    auto language = languages.lookUp(code);
    if (!language) language = languages.lookUp(kBaseCode);
    if (!language && kivLangCount() > 0) language = *kivLangAt(0);
    if (!language) return false;
    // Choosing the current language again succeeds without building its table anew.
    if (languages.selected && languages.selected->code == language->code) return true;

    // The base table is at hand already.
    const bool isBase = language->code == kBaseCode && languages.baseTable;
    // JUCE takes ownership of the mappings and of the fallback, so both receive copies and
    // baseTable remains for later selections.
    auto table = isBase ? std::make_unique<juce::LocalisedStrings>(*languages.baseTable) : loadTable(*language);
    // This is the last step that can fail. Nothing has been changed before it, so the previous
    // language stays whole.
    if (!table) return false;
    if (languages.baseTable) table->setFallback(new juce::LocalisedStrings(*languages.baseTable));
    // JUCE deletes the previous mappings here, along with their fallback.
    juce::LocalisedStrings::setCurrentMappings(table.release());
    languages.scriptTable = language->scriptTable;
    languages.selected = std::move(language);
    return true;
}

juce::String kivLangCurrentCode() { return languages.selected ? languages.selected->code : juce::String(); }
int kivLangCount() { return int(languages.listed().size()); }

// The pointer leads into the list, so it must not be kept beyond the last kivLangExit.
const LangType* kivLangAt(int index) {
    return juce::isPositiveAndBelow(index, kivLangCount()) ? &languages.listed()[size_t(index)] : nullptr;
}

const LangType* kivLangByFourCC(FourCC fourCC) { return languages.find(&LangType::fourCC, fourCC); }

juce::String kivLangTranslate(const juce::String& key, int fontRole) { return kivLangTranslateOr(key, fontRole, key); }

juce::String kivLangTranslate(const KivLangText& text, int fontRole) {
    return kivLangTranslateOr(text.key, fontRole, juce::String::fromUTF8(text.english));
}

juce::String kivLangTranslateOr(const juce::String& key, int fontRole, const juce::String& fallback) {
    const auto text = juce::translate(key, fallback);
    // Role 1003 is in the range and gets the script; kFontRoleDigits (13) and the default 0 get
    // the plain text.
    const bool inScript = fontRole >= kFirstScriptRole && fontRole <= kLastScriptRole;
    return inScript ? kivLangTransliterate(text, languages.scriptTable) : text;
}
