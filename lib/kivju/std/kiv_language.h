// The texts of the user interface in the selected language. Message thread, unless said otherwise.
#pragma once

#include <juce_core/juce_core.h>

#include "kiv_fourcc.h"
#include "kiv_result.h"

namespace KivLang {
enum Group { kGroupReleased, kGroupBeta, kGroupTheme };
enum Status { kRelease, kBeta, kDevelopment, kUnknownStatus };
inline constexpr int kNoScript = -1;

struct LangType {
    FourCC fourCC;
    juce::String code;  // "en", "zh_Hans"
    juce::String name;  // in the language itself
    juce::String englishName;
    juce::String archiveEntry;
    int sortValue;
    Group group;
    bool isTheme;  // English in another script
    Status status;
    int scriptTable;
};

// The table of a language file's texts, keyed as the interface asks for them; empty texts and the file's own
// description ("INF_" keys) left out.
std::unique_ptr<juce::LocalisedStrings> tableOf(juce::PropertySet& file);
}  // namespace KivLang

// The first user selects the stored language and gets true; the last exit stores the choice.
bool kivLangInit();
void kivLangExit();

// An unknown code selects English. False, with nothing changed, if the language's file cannot be read.
bool kivLangSelect(const juce::String& code);
juce::String kivLangCurrentCode();
int kivLangCount();
const KivLang::LangType* kivLangAt(int index);  // in menu order; null out of range
const KivLang::LangType* kivLangByFourCC(FourCC fourCC);

// The key's text in the selected language, else in English, else the key (or `fallback`) itself. A font role
// from 1001 to 1099 gets it in the language's script. Any thread but the audio thread.
juce::String kivLangTranslate(const juce::String& key, int fontRole = 0);
juce::String kivLangTranslateOr(const juce::String& key, int fontRole, const juce::String& fallback);

// A shown text: its key in the language files, and its English (UTF-8) for files that lack the key.
struct KivLangText {
    const char* key;
    const char* english;
};
juce::String kivLangTranslate(const KivLangText& text, int fontRole = 0);

// What a failure's code means, in words of the selected language. Any thread but the audio thread.
juce::String kivLangResultWords(KivResultCode code);

// Rewrites `text` letter by letter with one of the script tables, 0 to 13. Any thread but the audio thread.
juce::String kivLangTransliterate(const juce::String& text, int scriptTable);
