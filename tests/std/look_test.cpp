// Languages, fonts and themes, as they are shipped.
#include <gtest/gtest.h>

#include <ranges>
#include <set>

#include "kiv_fonts.h"
#include "kiv_language.h"
#include "kiv_prefs.h"
#include "kiv_resources.h"
#include "kiv_scripts.h"
#include "kiv_theme.h"

namespace {

juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

// Starts the services before each test and stops them in reverse order afterwards. Both steps are
// static functions, so a test can also run them midway to imitate a second session on the same
// stored preferences. The destructor stops everything once more, so a test that calls stop() must
// call start() again before it ends.
struct Look : testing::Test {
    Look() { start(); }
    ~Look() override { stop(); }

    static void start() {
        kivPrefsInit();
        kivLangInit();
        kivFontInit();
        kivThemeInit();
    }

    static void stop() {
        kivThemeExit();
        kivFontExit();
        kivLangExit();
        kivPrefsExit();
    }

    static void restart() {
        stop();
        start();
    }

    static void speak(const juce::String& code) {
        // A failed ASSERT leaves only this function, and the test goes on with the previous
        // language. The fonts are installed after the selection because languages redirect font
        // roles.
        ASSERT_TRUE(kivLangSelect(code));
        kivFontInstallAll();
    }
};

TEST_F(Look, ChoicesSurviveARestartAndUnknownOnesFallBack) {
    restart();  // with English selected, which is also the base of the other languages
    kivLangSelect("de");
    EXPECT_EQ(kivLangTranslate("keybtn_yes"), "JA");
    EXPECT_EQ(kivLangTranslate("KEY_UI_BPMLabel"), "BPM");
    EXPECT_EQ(kivLangTranslateOr("KEY_Missing", kFontRoleText, "other"), "other");
    EXPECT_TRUE(kivThemeSelect("Frost"));
    // Theme names are matched with their case, and the failed call leaves Frost selected, as the
    // colour after the restart confirms.
    EXPECT_FALSE(kivThemeSelect("frost"));
    const auto frost = kivThemeGetAppBGColor();

    restart();
    EXPECT_EQ(kivLangCurrentCode(), "de");
    EXPECT_EQ(kivThemeGetAppBGColor(), frost);

    stop();
    // Only the preferences run while the two unknown names are stored, so the following start
    // meets them as choices left by an earlier session.
    kivPrefsInit();
    kivPrefsSetString(kPrefLanguage, "xx");
    kivPrefsSetString(kPrefTheme, "Gone");
    kivPrefsExit();
    start();
    EXPECT_EQ(kivLangCurrentCode(), "en");
    EXPECT_EQ(kivThemeCurrentName(), "Quorvelin");
    EXPECT_NE(kivThemeGetAppBGColor(), frost);
}

// The failures that a full disk, a large file and a factory preset bring.
TEST_F(Look, EveryReleasedLanguageSaysWhatAFailureMeans) {
    // The last code is one that kivResultText does not know either, so the words for an unknown
    // failure must be translated as well.
    constexpr KivResultCode kCodes[] = {KIV_ERR_DB_ADD_ITEM_FAILED, KIV_ERR_FILE_UNKNOWNTYPE,
                                        KIV_ERR_DB_CANNOT_UPDATE_FACT, KIV_ERR_SAMP_NULLSAMPLEMEMORY, -9999};
    // The alerts of the patch menus and the preset list, and the titles of their dialogs.
    constexpr const char* kShownKeys[] = {"KEYMSG_SaveFailed",           "KEYMSG_RenameFailed",
                                          "KEYMSG_DeleteFailed",         "KEYMSG_DeleteFailedText",
                                          "KEYMSG_ImportFailed",         "KEYMSG_ExportFailed",
                                          "KEYMSG_WriteFailed",          "KEYMSG_LoadFailed",
                                          "KEYMSG_LoadFailedText",       "KEYMSG_DocumentMissing",
                                          "KEYMSG_DocumentMissingText",  "KEYMSG_DocumentHowTo",
                                          "KEYMSG_DocumentHowToWindows", "KEYDLG_SaveAsTitle",
                                          "KEYDLG_RenameTitle",          "KEYDLG_PatchName",
                                          "KEYDLG_ImportTitle",          "KEYDLG_ExportTitle"};
    speak("en");
    std::vector<juce::String> english, englishShown;
    for (const KivResultCode code : kCodes) english.push_back(kivLangResultWords(code));
    for (const char* key : kShownKeys) englishShown.push_back(kivLangTranslate(key));
    EXPECT_EQ(english[0], "The change could not be stored: the disk may be full, or the folder read-only.");
    // Entry 4 belongs to KEYMSG_ImportFailed. Inserting a key before it in the list would shift
    // this index.
    EXPECT_EQ(englishShown[4], "Failed to Import Patch ") << "the heading ends with a blank";
    // A key without a text comes back as the key itself, so a difference proves that English has
    // words for it. Without this check, a key missing everywhere would show up only as a failure
    // of each translation below.
    for (size_t row = 0; row < std::size(kShownKeys); ++row) EXPECT_NE(englishShown[row], kShownKeys[row]);
    for (int i = 0; i < kivLangCount(); ++i) {
        const auto& language = *kivLangAt(i);
        // Languages of the beta and theme groups are not held to this, and English is the
        // yardstick that the others must differ from.
        if (language.group != KivLang::kGroupReleased || language.code == "en") continue;
        speak(language.code);
        for (size_t row = 0; row < std::size(kCodes); ++row) {
            // Words equal to the English ones count as untranslated, and a code's own name, which
            // starts with KIV_, must not appear in them.
            const juce::String words = kivLangResultWords(kCodes[row]);
            EXPECT_NE(words, english[row]) << language.code << " " << kCodes[row];
            EXPECT_FALSE(words.contains("KIV_")) << language.code;
        }
        EXPECT_NE(kivLangTranslate("KEYMSG_LibraryRebuilt"), "KEYMSG_LibraryRebuilt") << language.code;
        for (size_t row = 0; row < std::size(kShownKeys); ++row)
            EXPECT_NE(kivLangTranslate(kShownKeys[row]), englishShown[row]) << language.code << " " << kShownKeys[row];
        // The names in braces are part of the text's contract: each translation must keep both
        // exactly as written, braces included.
        EXPECT_TRUE(kivLangTranslate("KEYMSG_DocumentMissingText").contains("{document}")) << language.code;
        EXPECT_TRUE(kivLangTranslate("KEYMSG_DocumentMissingText").contains("{folder}")) << language.code;
    }
}

TEST_F(Look, LanguagesAreListedByGroupUnderTheirOwnCodes) {
    std::vector<int> groups;
    for (int i = 0; i < kivLangCount(); ++i) {
        groups.push_back(kivLangAt(i)->group);
        // Looking a language up by its four-character code must lead back to the same entry. Two
        // languages sharing a code would fail here, since the lookup can return just one of them.
        EXPECT_EQ(kivLangByFourCC(kivLangAt(i)->fourCC), kivLangAt(i));
    }
    // English has to stay first: entry 0 is what the next test expects when a stored code is not
    // in the list.
    EXPECT_EQ(kivLangAt(0)->code, "en");
    EXPECT_TRUE(std::ranges::is_sorted(groups));
    // The groups add up to 12 + 15 + 7 = 34 languages. Adding a language, or moving one from beta
    // to released, means changing these numbers.
    EXPECT_EQ(std::ranges::count(groups, KivLang::kGroupReleased), 12);
    EXPECT_EQ(std::ranges::count(groups, KivLang::kGroupBeta), 15);
    EXPECT_EQ(std::ranges::count(groups, KivLang::kGroupTheme), 7);
}

// A start reads only the stored language's file, not the list: what it selects so must be what the list would.
TEST_F(Look, AStoredLanguageStartsAsTheListHasIt) {
    // The entries are copied, because the loop below stops and restarts the service that hands
    // them out.
    std::vector<KivLang::LangType> listed;
    for (int i = 0; i < kivLangCount(); ++i) listed.push_back(*kivLangAt(i));
    for (const char* unlisted : {"ar", "he", "xx", ""}) {
        // Each unlisted code is put on a copy of the English entry. The lookup by four-character
        // code below then finds English, sees that its code differs from "ar", for example, and
        // falls back to entry 0.
        auto row = listed.front();
        row.code = unlisted;
        listed.push_back(row);
    }
    for (const auto& language : listed) {
        stop();
        kivPrefsInit();
        kivPrefsSetString(kPrefLanguage, language.code);
        kivPrefsExit();
        start();
        // This has to be read before the calls that load the list, or it would no longer show what
        // the start alone had selected. The letter "a" reveals which script table is in use.
        const auto text = kivLangTranslate("a", kFontRoleText);
        const auto* expected = kivLangByFourCC(language.fourCC);  // the list is read from here on
        if (!expected || expected->code != language.code) expected = kivLangAt(0);
        EXPECT_EQ(kivLangCurrentCode(), expected->code) << language.code;
        EXPECT_EQ(text, kivLangTransliterate("a", expected->scriptTable)) << language.code;
    }
}

// Nor the list of themes: a stored theme is found by its own name, and each colour is as the list's theme gives it.
TEST_F(Look, AStoredThemeStartsAsTheListHasIt) {
    // The first two names match no theme and cover the fallback, for an unknown name and for an
    // empty one.
    std::vector<juce::String> names{"Gone", ""};
    for (int i = 0; i < kivThemeCount(); ++i) names.push_back(kivThemeAt(i)->name);
    for (const auto& name : names) {
        stop();
        kivPrefsInit();
        kivPrefsSetString(kPrefTheme, name);
        kivPrefsExit();
        start();
        // The name and the colours are both taken before kivThemeCount and kivThemeAt are called
        // again, so they come from the start alone.
        const juce::String started = kivThemeCurrentName();
        const auto palette = [] {
            std::vector<std::array<float, 4>> colours;
            for (int id = 0; id < kNumThemeColours; ++id) {
                const auto colour = kivThemeGetColor(KivThemeColourId(id));
                // The channels are kept as floats and compared exactly, so even a difference too
                // small to see on the screen fails the test.
                colours.push_back({colour.r, colour.g, colour.b, colour.a});
            }
            return colours;
        };
        const auto colours = palette();
        const bool listed = std::ranges::any_of(std::views::iota(0, kivThemeCount()),
                                                [&](int i) { return kivThemeAt(i)->name == name; });
        EXPECT_EQ(started, listed ? name : juce::String("Quorvelin")) << name;
        // Going through Frost makes the next call really change the theme, except when Frost is
        // itself the one under test. Selecting the current theme again could otherwise leave the
        // started colours in place and compare them with themselves.
        ASSERT_TRUE(kivThemeSelect("Frost"));
        ASSERT_TRUE(kivThemeSelect(started));  // from the list
        EXPECT_EQ(palette(), colours) << name;
    }
}

TEST_F(Look, ScriptsApplyToTextRolesAndKeepWholeCodePoints) {
    speak("tlh");
    // Upper and lower case give letters of the same table: "a" becomes U+F8D0 and "B" U+F8D1,
    // while 3 becomes U+F8F3. The blank and the full stop have no counterpart and stay.
    EXPECT_EQ(kivLangTranslate("aB 3.", kFontRoleText), utf8("\uF8D0\uF8D1 \uF8F3."));
    EXPECT_EQ(kivLangTranslate("aB 3.", kFontRoleDigits), "aB 3.");
    EXPECT_EQ(kivLangTransliterate("a0", 2), utf8("\u0904\u0966"));
    // U+13000 does not fit in 16 bits and takes four bytes in UTF-8. It has to pass through as one
    // character, not as separate bytes or halves.
    EXPECT_EQ(kivLangTransliterate(utf8("a\U00013000"), 4), utf8("\U0001313F\U00013000"));
    // With table 0 the accented á is reduced to "a", U+0100 turns into a blank and "z" is kept.
    EXPECT_EQ(kivLangTransliterate(utf8("\u00E1\u0100z"), 0), "a z");
    // Some vowel signs are stored after their consonant but drawn before it, so U+0939 U+093F
    // swaps places. U+0BCA is drawn on both sides of its consonant and is split into U+0BC6 before
    // and U+0BBE after it.
    EXPECT_EQ(kivScriptVisualOrder(utf8("\u0939\u093F \u0BAE\u0BCA")), utf8("\u093F\u0939 \u0BC6\u0BAE\u0BBE"));
}

TEST_F(Look, LanguagesRedirectFontRoles) {
    // clang-format off
    const struct { const char* language; int role, font; float scale; } cases[] = {
        {"en",  kFontRoleDisplay, kFontDisplay,  0}, {"en",  kFontRoleLogo,    kFontLogo,    0},
        {"en",  500,              kFontDefault,  0}, {"ja",  kFontRoleMenu,    kFontDefault, 0},
        {"ja",  kFontRoleDisplay, kFontDisplay,  0}, {"sjn", kFontRoleMenu,    kFontDefault, 0},
        {"sjn", kFontRoleDisplay, kFontSindarin, 1}, {"qya", kFontRoleLogo,    kFontQuenya,  4},
        {"en",  kFontRoleText,    kFontDefault,  0}};
    // clang-format on
    for (const auto& c : cases) {
        speak(c.language);
        // No row expects -1, so a call that leaves the scale unwritten fails.
        float scale = -1;
        EXPECT_EQ(kivFontGetTypeface(c.role, &scale, c.role == kFontRoleLogo), kivFontGetTypeface(c.font))
            << c.language << " " << c.role;
        EXPECT_EQ(scale, c.scale) << c.language << " " << c.role;
    }
    EXPECT_TRUE(kivFontLoadFromZip("FONTAWESOME5KIV.TTF"));
    EXPECT_FALSE(kivFontRegister("absent.ttf", 99));
}

// The characters of `text` that the font would draw as its empty box.
juce::String boxesIn(const juce::String& text, int role) {
    // Each character is laid out alone at the same origin, so two characters have equal outlines
    // exactly when the font draws them alike.
    const auto outline = [font = kivFontGet(role, 20)](juce::juce_wchar c) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, juce::String::charToString(c), 0, 0);
        juce::Path path;
        glyphs.createPath(path);
        return path;
    };
    // U+10FFF0 is a private-use character that fonts normally leave out, so its outline serves as
    // the sample of the empty box.
    const auto box = outline(0x10FFF0);
    juce::String boxes;
    for (const auto c : text)
        if (outline(c) == box) boxes += c;
    return boxes;
}

TEST_F(Look, EveryLanguageShowsItsOwnLetters) {
    // The English file supplies the keys of the interface texts, and each is then translated into
    // the language under test.
    auto english = *KivArchive(kivGetLanguageArchive()).readProperties("en.lang");
    for (int i = 0; i < kivLangCount(); ++i) {
        const auto& language = *kivLangAt(i);
        // A language's name must be readable with the English fonts too, so English is selected
        // again before each name is checked.
        speak("en");
        EXPECT_EQ(boxesIn(language.name, kFontRoleText), "");
        speak(language.code);
        for (const int role : {kFontRoleText, kFontRoleDisplay, kFontRoleDisplayItalic, kFontRoleMenu}) {
            // The whole alphabet and the digits go through the translation first. A language with
            // its own script is thus checked for each letter it can produce, not only for those
            // that its texts happen to use.
            auto text = kivLangTranslate("abcdefghijklmnopqrstuvwxyz 0123456789", role);
            for (const auto& key : english.getAllProperties().getAllKeys())
                if (key.startsWith("KEY")) text += kivLangTranslate(key, role);
            EXPECT_EQ(boxesIn(text, role), "") << language.code << " " << role;
        }
        EXPECT_EQ(boxesIn(kivLangTranslate("APPX_LOGO_Name", kFontRoleLogo), kFontRoleLogo), "") << language.code;
    }
    EXPECT_EQ(boxesIn(utf8("\uF00D\uF013\uF0C7\uF1E3\uF2E2\uF3F0"), kFontIcons), "");
}

// A head is what the whole file says under the prefix, however the file is laid out.
// JUCE reads a table from its own quoted text, which the language's texts must survive whatever they hold.
TEST(Language, ATableGivesEachTextAsItsFileHoldsIt) {
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"KEY_Plain", "Save"},
        {"KEY_EndsInAQuote", "Press \"Save\""},
        {"KEY_QuoteOnly", "\""},
        {"KEY_TwoLines", "first\nsecond"},
        {"KEY_Quote\"InKey", "in the key"},
        {"KEY_Accents", "\u00c9t\u00e9 \u00e0 l'\u00e9cole"},
    };
    juce::PropertySet file;
    for (const auto& [key, text] : texts) file.setValue(utf8(key), utf8(text));
    // An empty text counts as missing: the lookup below returns the fallback "?" instead of a
    // blank label. The INF_ entry is left out of the table in the same way.
    file.setValue("KEY_Empty", "");
    file.setValue("INF_Description", "not a text of the interface");

    const auto table = KivLang::tableOf(file);
    for (const auto& [key, text] : texts) EXPECT_EQ(table->translate(utf8(key), "?"), utf8(text)) << key;
    EXPECT_EQ(table->translate("KEY_Empty", "?"), "?");
    EXPECT_EQ(table->translate("INF_Description", "?"), "?");
}

// Stored and packed entries come back as they went in, whatever the case of the name asked for.
TEST(Archive, AnEntryReadsAsItWasWrittenUnderAnyCaseOfItsName) {
    // The three texts cover an empty entry, one stored without compression and one of 500 times 8
    // characters that compresses well. Only the entry at index 1 gets level 0 below.
    const juce::String texts[] = {"", "Stored as it is.", juce::String::repeatedString("packed, ", 500)};
    juce::MemoryOutputStream zipped;
    juce::ZipFile::Builder builder;
    for (int i = 0; i < std::ssize(texts); ++i)
        builder.addEntry(new juce::MemoryInputStream(texts[i].toRawUTF8(), texts[i].getNumBytesAsUTF8(), true),
                         i == 1 ? 0 : 9, "Entry" + juce::String(i) + ".txt", {});
    builder.writeToStream(zipped, nullptr);
    const KivArchive archive({static_cast<const std::byte*>(zipped.getData()), zipped.getDataSize()});
    EXPECT_EQ(archive.entryNames().joinIntoString(","), "Entry0.txt,Entry1.txt,Entry2.txt");
    for (int i = 0; i < std::ssize(texts); ++i)
        for (const auto& name : {"Entry" + juce::String(i) + ".txt", "ENTRY" + juce::String(i) + ".TXT"})
            EXPECT_EQ(archive.read(name).toString(), texts[i]) << name;
    // A name that is not in the archive gives an empty block, not a failure, so the size alone
    // does not tell a missing entry from an empty one.
    EXPECT_EQ(archive.read("Entry3.txt").getSize(), 0);
    EXPECT_TRUE(KivArchive({}).entryNames().isEmpty());
}

TEST(Archive, AHeadReadsAsTheWholeFileDoes) {
    // Reduces a reading to the keys under the prefix, since a partial reading need not agree with
    // the full one on other keys. An unreadable file becomes "none", so both readings must also
    // agree on failure.
    const auto prefixed = [](std::optional<juce::PropertySet> file, const juce::String& prefix) {
        juce::StringPairArray kept;
        if (!file) return juce::String("none");
        const auto& all = file->getAllProperties();
        for (const auto& key : all.getAllKeys())
            if (key.startsWith(prefix)) kept.set(key, all[key]);
        return kept.getDescription();
    };
    const auto value = [](const char* name, const char* text) {
        return juce::String("  <VALUE name=\"") + name + "\" val=\"" + text + "\"/>\n";
    };
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    // In order: a matching key after a different one, a key named only in a comment, an escaped
    // value that looks like a key followed by a repeated key, no matching key, a foreign root
    // element, a byte-order mark with an accented letter, and a missing end tag.
    const juce::String files[] = {
        head + value("A_x", "1") + value("B", "2") + value("A_y", "3") + value("C", "4") + "</PROPERTIES>\n",
        head + value("A_x", "1") + "  <!-- name=\"A_y\" -->\n" + value("C", "4") + "</PROPERTIES>\n",
        head + value("A_x", "name=&quot;A_y/&gt;") + value("A_x", "again") + "</PROPERTIES>\n",
        head + value("B", "2") + "</PROPERTIES>\n",
        "<OTHER>\n" + value("A_x", "1") + "</OTHER>\n",
        juce::String::fromUTF8("\xEF\xBB\xBF") + head + value("A_x", "\xC3\xA9") + "</PROPERTIES>\n",
        "<PROPERTIES>\n" + value("A_x", "1"),
    };
    juce::MemoryOutputStream zipped;
    juce::ZipFile::Builder builder;
    for (int i = 0; i < std::ssize(files); ++i)
        builder.addEntry(new juce::MemoryInputStream(files[i].toRawUTF8(), files[i].getNumBytesAsUTF8(), true), 0,
                         juce::String(i), {});
    builder.writeToStream(zipped, nullptr);
    KivArchive made({static_cast<const std::byte*>(zipped.getData()), zipped.getDataSize()});
    // The expected result is whatever the full reading gives, even for the damaged files, so the
    // two ways of reading are held to each other and not to a fixed answer.
    for (int i = 0; i < std::ssize(files); ++i)
        EXPECT_EQ(prefixed(made.readProperties(juce::String(i), "A_"), "A_"),
                  prefixed(made.readProperties(juce::String(i)), "A_"))
            << files[i];

    for (const auto& [bytes, prefix] :
         {std::pair{kivGetLanguageArchive(), "ASET_INFO_"}, {kivGetThemeArchive(), "ZU_"}}) {
        KivArchive shipped(bytes);
        for (const auto& entry : shipped.entryNames())
            EXPECT_EQ(prefixed(shipped.readProperties(entry, prefix), prefix),
                      prefixed(shipped.readProperties(entry), prefix))
                << entry;
    }
}

// The contrast ratio of the Web Content Accessibility Guidelines.
double contrast(KivColour a, KivColour b) {
    // The colour channels are turned into linear light before they are weighted. White on black
    // gives (1 + 0.05) / (0 + 0.05) = 21 and equal colours give 1. Taking the larger quotient
    // makes the order of the arguments irrelevant.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto light = [&](KivColour c) {
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b) + 0.05;
    };
    return std::max(light(a) / light(b), light(b) / light(a));
}

TEST_F(Look, EveryThemeIsItsOwnAndReadable) {
    ASSERT_EQ(kivThemeCount(), 18);
    // Joining the three names fixes the positions of 1985, 1992 and Psycho with one comparison.
    EXPECT_EQ(kivThemeAt(6)->name + kivThemeAt(7)->name + kivThemeAt(8)->name, "19851992Psycho");
    std::set<uint32_t> controlColours;
    for (int i = 0; i < kivThemeCount(); ++i) {
        ASSERT_TRUE(kivThemeSelect(kivThemeAt(i)->name));
        // The set drops duplicates, so its final size of 18 proves that no two themes share this
        // colour once it is rounded to 8 bits per channel.
        controlColours.insert(kivThemeGetControl(kColourSetA).toJuce().getARGB());
        for (const auto ground : {ZUCLR_AppBGColor, ZUCLR_AppPopUpMenuBGColor, ZUCLR_ModuleBGColor})
            for (int set = 0; set < kNumColourSets; ++set)
                for (const auto text : {kivThemeGetControl(set), kivThemeGetControlOn(set), kivThemeGetPressed(set)})
                    EXPECT_GE(contrast(text, kivThemeGetColor(ground)), 4.5) << kivThemeCurrentName();
        // Two surfaces are compared here, not text on a ground, so a far lower ratio is enough.
        EXPECT_GE(contrast(kivThemeGetAppPopUpMenuBGColor(), kivThemeGetColor(ZUCLR_AppDlgContentBGColor)), 1.15)
            << "a list's selected row does not stand out in " << kivThemeCurrentName();
    }
    EXPECT_EQ(controlColours.size(), 18u);
    // A set number out of range takes the nearest end: 7 counts as set D and -2 as set A.
    EXPECT_EQ(kivThemeGetControlOn(7), kivThemeGetControlOn(kColourSetD));
    EXPECT_EQ(kivThemeGetControl(-2), kivThemeGetControl(kColourSetA));
}

TEST(Colour, ContrastMovesAwayFromTheNearerEnd) {
    // White has no room above it, so each channel drops by 0.2 to 0.8 and the alpha stays at 0.5.
    EXPECT_EQ(kivColourContrast({1, 1, 1, 0.5f}), kivColourMake(0.8f, 0.8f, 0.8f, 0.5f));
    // Strong blue alone still counts as dark, so the channels rise by 0.2: 0 becomes 0.2, and 0.9
    // would become 1.1 but is held at 1.
    EXPECT_EQ(kivColourContrast({0, 0, 0.9f}), kivColourMake(0.2f, 0.2f, 1));
}

}  // namespace
