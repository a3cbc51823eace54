#include "kiv_scripts.h"

#include <algorithm>
#include <string>

#include "kiv_language.h"

namespace {

struct CodeRange {
    char32_t first = 1, last = 0;

    constexpr bool holds(char32_t c) const { return c >= first && c <= last; }
};

// Characters of the kept ranges stay. Any other is folded onto ASCII, where `letters` stands for a to z in
// either case and `digits` for 0 to 9; what the script has no sign for stays ASCII.
struct Script {
    CodeRange kept, alsoKept;
    std::u32string_view letters, digits;

    char32_t rewrite(char32_t c) const {
        if (kept.holds(c) || alsoKept.holds(c)) return c;
        const char32_t ascii = c & 0x7F;
        if (const size_t letter = (ascii | 0x20) - U'a'; letter < letters.size()) return letters[letter];
        if (const size_t digit = ascii - U'0'; digit < digits.size()) return digits[digit];
        return c != ascii && (ascii < U' ' || ascii == 0x7F) ? U' ' : ascii;
    }
};

// clang-format off
constexpr Script kScripts[] = {
    // 0: ASCII, for fonts that draw the script themselves
    {{0, 0x7F}, {}, U"", U""},
    // 1: Klingon
    {{0xF8D0, 0xF8FF}, {},
     U"\uF8D0\uF8D1\uF8D2\uF8D3\uF8D4\uF8D6\uF8D5\uF8D6\uF8D7\uF8D8\uF8DF\uF8D9\uF8DA"
     U"\uF8DB\uF8DD\uF8DE\uF8E0\uF8E1\uF8E2\uF8E3\uF8E5\uF8E6\uF8E7\uF8E4\uF8E8\uF8E2",
     U"\uF8F0\uF8F1\uF8F2\uF8F3\uF8F4\uF8F5\uF8F6\uF8F7\uF8F8\uF8F9"},
    // 2: Devanagari
    {{0x0900, 0x097F}, {}, U"ऄबचदएफगहइजकलमनओपखरसतउवऊषयझ", U"०१२३४५६७८९"},
    // 3: Cherokee
    {{0x13A0, 0x13FF}, {0xAB70, 0xABBF}, U"ᎠᏆᏣᏓᎡᏈᎦᎭᎢᏥᎧᎳᎹᎾᎣᏉᏊᎴᏍᏔᎤᎥᏩᏏᏯᏒ", U""},
    // 4: Egyptian hieroglyphs
    {{0x13000, 0x1342F}, {},
     U"\U0001313F\U000130C0\U000133A1\U000130A7\U000131CB\U00013191\U000133BC\U00013254\U000131CB"
     U"\U00013193\U000133A1\U000130ED\U00013153\U00013216\U0001336F\U000132AA\U0001320E\U0001308B"
     U"\U000132F4\U000133CF\U00013171\U00013191\U00013171\U0001340D\U000131CC\U00013283", U""},
    // 5: runes
    {{0x16A0, 0x16F7}, {}, U"ᚨᛒᚳᛞᛖᚠᚷᚺᛁᛃᚲᛚᛗᚾᛟᛈᛩᚱᛊᛏᚢᚡᚹᛪᚤᛉ", U""},
    // 6: Canadian syllabics
    {{0x1400, 0x167F}, {}, U"ᐊᐸᒐᑕᐁᕙᑲᐦᐃᒋᑭᓚᒪᓇᐅᐱᖃᕋᓴᑎᐆᕕᐗᔕᔭᓯ", U""},
    // 7: Balinese
    {{0x1B00, 0x1B7F}, {},
     U"\u1B13\u1B14\u1B15\u1B16\u1B17\u1B18\u1B19\u1B1A\u1B1B\u1B1C\u1B1D\u1B1E\u1B1F"
     U"\u1B20\u1B21\u1B22\u1B23\u1B24\u1B25\u1B26\u1B27\u1B28\u1B29\u1B2A\u1B2B\u1B2C",
     U"\u1B50\u1B51\u1B52\u1B53\u1B54\u1B55\u1B56\u1B57\u1B58\u1B59"},
    // 8: Batak
    {{0x1BC0, 0x1BFF}, {},
     U"\u1BC0\u1BC1\u1BC2\u1BC3\u1BC4\u1BC5\u1BC6\u1BC7\u1BC8\u1BC9\u1BCA\u1BCB\u1BCC"
     U"\u1BCD\u1BCE\u1BCF\u1BD0\u1BD1\u1BD2\u1BD3\u1BD4\u1BD5\u1BD6\u1BD7\u1BD8\u1BD9", U""},
    // 9: Buhid
    {{0x1740, 0x175F}, {},
     U"\u1740\u1741\u1742\u1743\u1744\u1745\u1746\u1747\u1748\u1749\u174A\u174B\u174C"
     U"\u174D\u174E\u174F\u1750\u1751\u1743\u1744\u1745\u1746\u1747\u1748\u1749\u174A", U""},
    // 10: Javanese
    {{0xA980, 0xA9DF}, {},
     U"\uA98F\uA990\uA991\uA992\uA993\uA994\uA995\uA996\uA997\uA998\uA999\uA99A\uA99B"
     U"\uA99C\uA99D\uA99E\uA99F\uA9A0\uA9A1\uA9A2\uA9A3\uA9A4\uA9A5\uA9A6\uA9A7\uA9A8",
     U"\uA9D0\uA9D1\uA9D2\uA9D3\uA9D4\uA9D5\uA9D6\uA9D7\uA9D8\uA9D9"},
    // 11: Tibetan digits
    {{0x0F20, 0x0F33}, {}, U"", U"\u0F20\u0F21\u0F22\u0F23\u0F24\u0F25\u0F26\u0F27\u0F28\u0F29"},
    // 12: geometric shapes
    {{0x25A0, 0x25FF}, {}, U"▲■◆●▼◀▶△□◇○▽◁▷◈◉◎◐◑◒◓◢◣◤◥▣", U""},
    // 13: mathematical signs
    {{0x2200, 0x22FF}, {}, U"∀∂∁∆∃∮∇∦∣∫∝∟∐∩∅∏∞√∽⊤∪∨∭⊗⋎∑", U""},
};
// clang-format on

std::u32string codePointsOf(const juce::String& text) {
    std::u32string codePoints;
    for (const auto c : text) codePoints += char32_t(c);
    return codePoints;
}

juce::String textOf(const std::u32string& codePoints) {
    juce::String text;
    for (const char32_t c : codePoints) text += juce::juce_wchar(c);
    return text;
}

}  // namespace

juce::String kivLangTransliterate(const juce::String& text, int scriptTable) {
    if (!juce::isPositiveAndBelow(scriptTable, std::size(kScripts))) return text;
    auto codePoints = codePointsOf(text);
    for (auto& c : codePoints) c = kScripts[scriptTable].rewrite(c);
    return textOf(codePoints);
}

juce::String kivScriptVisualOrder(const juce::String& text) {
    constexpr char32_t kDevanagariI = 0x093F;
    constexpr CodeRange kTamilLeading{0x0BC6, 0x0BC8};  // e, ee, ai
    constexpr CodeRange kTamilSplit{0x0BCA, 0x0BCB};    // o, oo: e or ee in front, and aa behind
    constexpr char32_t kTamilAa = 0x0BBE;

    // The signs that move lie far above ASCII, in which most texts are written.
    const auto* bytes = text.toRawUTF8();
    if (std::all_of(bytes, bytes + text.getNumBytesAsUTF8(),
                    [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
        return text;

    std::u32string ordered;
    for (const char32_t c : codePointsOf(text)) {
        const bool split = kTamilSplit.holds(c);
        if (ordered.empty() || !(split || c == kDevanagariI || kTamilLeading.holds(c))) {
            ordered += c;
            continue;
        }
        ordered.insert(ordered.end() - 1, split ? c - kTamilSplit.first + kTamilLeading.first : c);
        if (split) ordered += kTamilAa;
    }
    return textOf(ordered);
}
