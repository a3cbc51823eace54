/*
 * Checks that text is well-formed XML with a small parser that builds nothing, and hands what
 * passes to juce::parseXML. Files and raw data become a string first and then take the same route.
 * The check moves one view, `rest`, forward through the text, and a malformed element makes the
 * whole recursion return false.
 */
#include "kiv_xml.h"

#include <charconv>
#include <string_view>

namespace {

// Bounds the stack, as every level of nesting costs a call of element and one of content. Level 64
// passes, level 65 fails.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxBytes = 16 << 20;

// Recursive descent over XML without DTDs. Each step consumes what it accepts.
class WellFormedCheck {
public:
    explicit WellFormedCheck(std::string_view text) : rest(text) {}

    bool document() {
        skipSpace();
        if (take("<?xml") && !skipPast("?>")) return false;
        do skipSpace();
        while (comment());
        // A DTD fails here: after the "<" of "<!DOCTYPE" comes "!", which cannot begin a name.
        return take("<") && element(1);
    }

private:
    bool take(std::string_view token) {
        if (!rest.starts_with(token)) return false;
        rest.remove_prefix(token.size());
        return true;
    }

    // Without the token everything is consumed, so that whatever is asked for next fails too.
    bool skipPast(std::string_view token) {
        rest.remove_prefix(std::min(rest.find(token), rest.size()));
        return take(token);
    }

    std::string_view takeAnyOf(std::string_view characters) {
        const auto run = rest.substr(0, rest.find_first_not_of(characters));
        rest.remove_prefix(run.size());
        return run;
    }

    void skipSpace() { takeAnyOf(" \t\r\n"); }
    // ASCII alone: any other character ends the name, and the check then fails because no "=", ">"
    // or space follows.
    std::string_view name() { return takeAnyOf("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:."); }
    bool comment() { return take("<!--") && skipPast("-->"); }

    // After "&".
    bool reference() {
        if (!take("#")) return take("amp;") || take("lt;") || take("gt;") || take("quot;") || take("apos;");
        const int base = take("x") ? 16 : 10;
        const auto digits = takeAnyOf(base == 16 ? "0123456789abcdefABCDEF" : "0123456789");
        uint32_t code = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
        // Eight digits fit into 32 bits in either base, so the range test sees the true value.
        // "&#x41;" gives 65; "&#0;" and "&#;" both leave 0 and fail.
        return digits.size() <= 8 && code > 0 && code <= 0x10FFFF && take(";");
    }

    // Stops in front of `end`.
    bool textUpTo(char end) {
        // Fails when the text ends before `end`, which catches unclosed quotes and elements.
        while (!rest.empty() && rest.front() != end) {
            const bool isReference = rest.front() == '&';
            rest.remove_prefix(1);
            if (isReference && !reference()) return false;
        }
        return !rest.empty();
    }

    bool attribute() {
        if (name().empty()) return false;
        skipSpace();
        if (!take("=")) return false;
        skipSpace();
        const std::string_view quote = rest.starts_with('\'') ? "'" : "\"";
        return take(quote) && textUpTo(quote[0]) && take(quote);
    }

    // After "<".
    bool element(int depth) {
        const auto tag = name();
        if (tag.empty() || depth > kMaxDepth) return false;
        // Each round either ends the tag or must consume an attribute, so the loop cannot stand
        // still.
        do {
            skipSpace();
            if (take("/>")) return true;
            if (take(">")) return content(tag, depth);
        } while (attribute());
        return false;
    }

    bool content(std::string_view tag, int depth) {
        while (textUpTo('<')) {
            if (take("</")) {
                const bool matches = name() == tag;
                skipSpace();
                return matches && take(">");
            }
            // Comments and CDATA are tried before the plain "<", which would match their first
            // character. An unclosed one consumes everything, so the next line fails.
            if (comment() || (take("<![CDATA[") && skipPast("]]>"))) continue;
            if (!take("<") || !element(depth + 1)) return false;
        }
        return false;
    }

    std::string_view rest;
};

}  // namespace

bool kivIsReadableXml(std::string_view text) { return text.size() <= kMaxBytes && WellFormedCheck(text).document(); }

std::unique_ptr<juce::XmlElement> kivParseXml(const juce::String& text) {
    return kivIsReadableXml(text.toRawUTF8()) ? juce::parseXML(text) : nullptr;
}

std::unique_ptr<juce::XmlElement> kivParseXml(const void* data, size_t size) {
    // JUCE reads a byte past the data that a byte-order mark leaves empty. Empty data is no document either way.
    const bool marked = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(data);
    // A lone byte-order mark, 3 bytes, is rejected, and so are 0 bytes without one. The upper
    // limit also keeps the cast to int below from overflowing.
    if (size > kMaxBytes || size <= (marked ? 3u : 0u)) return nullptr;
    return kivParseXml(juce::String::createStringFromData(data, int(size)));
}

std::unique_ptr<juce::XmlElement> kivReadXmlFile(const juce::File& file) {
    juce::MemoryBlock data;
    // The size is tested first so that a huge file is never loaded into memory.
    if (file.getSize() > juce::int64(kMaxBytes) || !file.loadFileAsData(data)) return nullptr;
    return kivParseXml(data);
}
