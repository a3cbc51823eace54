/*
 * Cuts, compares and converts the short texts that sources are made of. cut() is the base: it
 * looks for a mark outside brackets and trims both sides, and split() calls it until nothing is
 * left. quantityOf() reads a number with its unit and brings times and frequencies to one base
 * unit, on which numberIn() relies when it checks the unit.
 */
#include "text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace kitc {

std::string trimmed(std::string_view text) {
    // The carriage return is included, so that lines ending in CR LF lose it.
    constexpr std::string_view kBlanks = " \t\r";
    const size_t first = text.find_first_not_of(kBlanks);
    return first == text.npos ? "" : std::string(text.substr(first, text.find_last_not_of(kBlanks) + 1 - first));
}

std::string inQuotes(std::string_view text) { return '"' + std::string(text) + '"'; }

std::string folded(std::string_view text) {
    std::string result;
    for (const char letter : text)
        if (letter != ' ' && letter != ':') result += char(std::tolower(uint8_t(letter)));
    return result;
}

Halves cut(std::string_view text, std::string_view mark) {
    int depth = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // The mark is tested before the bracket is counted, so "(" can be a mark itself. Cutting
        // "a(b=1)=2" at "=" gives "a(b=1)" and "2".
        if (depth == 0 && text.substr(at).starts_with(mark))
            return {trimmed(text.substr(0, at)), trimmed(text.substr(at + mark.size())), true};
        depth += (text[at] == '(' || text[at] == '{') - (text[at] == ')' || text[at] == '}');
    }
    return {trimmed(text), ""};
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    // Without a further separator cut() leaves the tail empty, which ends the loop. "a,,b(1,2)"
    // gives "a" and "b(1,2)".
    for (Halves rest{"", std::string(text)}; !rest.tail.empty();) {
        rest = cut(rest.tail, {&separator, 1});
        if (!rest.head.empty()) pieces.push_back(rest.head);
    }
    return pieces;
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
    // Goes on behind the inserted text, so `with` may contain `what`. The loop ends only if `what`
    // is not empty.
    for (size_t at = text.find(what); at != text.npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::optional<Quantity> quantityOf(std::string_view written) {
    const std::string all = folded(written);
    // from_chars() takes a minus but no plus, so that is skipped here.
    const std::string_view text = std::string_view(all).substr(all.starts_with('+'));
    Quantity result;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), result.value, std::chars_format::fixed);
    // from_chars() also reads "inf" and "nan", which are refused here.
    if (error != std::errc() || !std::isfinite(result.value)) return std::nullopt;

    const std::string_view digits(text.data(), end);
    result.unit = text.substr(digits.size());
    if (result.unit.find_first_of("0123456789") != text.npos) return std::nullopt;  // such as "1/16"
    // "3.5 kHz" has one digit after the point and so a resolution of 0.1; the table below turns it
    // into 3500 hz with a resolution of 100.
    if (const size_t point = digits.find('.'); point != digits.npos)
        result.resolution = std::pow(0.1, double(digits.size() - point - 1));

    const struct {
        std::string_view written, base;
        double scale;
    } kUnits[]{{"ms", "s", 0.001}, {"msec", "s", 0.001}, {"sec", "s", 1}, {"khz", "hz", 1000}};
    for (const auto& unit : kUnits)
        if (result.unit == unit.written)
            return Quantity{result.value * unit.scale, std::string(unit.base), result.resolution * unit.scale};
    return result;
}

double numberIn(std::string_view text, std::string_view unit) {
    // The unit is compared after the conversion, so callers have to ask for the base unit: "20 ms"
    // read as "s" gives 0.02. An empty unit accepts only a bare number.
    const auto quantity = quantityOf(text);
    if (!quantity || quantity->unit != folded(unit))
        throw Error(inQuotes(text) + " is not a number" + (unit.empty() ? "" : " in " + std::string(unit)));
    return quantity->value;
}

}  // namespace kitc
