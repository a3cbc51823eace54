/*
 * Turns a control's number into display text: the value is scaled and offset, a metric prefix is
 * chosen and divided out, and a format string lays out number, prefix and tag. The prefix depends
 * on the scaled number and choosing it changes that number in place, so the steps cannot be
 * swapped.
 */
#include "route/control_text.h"

#include <cmath>
#include <string>

#include "params/controls.h"

using namespace stdcontrol;

namespace {

// Rows of kPrefixes must stay in rising order of scale: prefixFor steps down them, and constants
// such as kUnity index them.
struct Prefix {
    float scale;
    const char *symbol, *label;
};

// clang-format off
constexpr Prefix kPrefixes[]{
    {1e-18f, "a",  "[a]  atto  (10^-18)"},
    {1e-15f, "f",  "[f]  femto (10^-15)"},
    {1e-12f, "p",  "[p]  pico  (10^-12)"},
    {1e-9f,  "n",  "[n]  nano  (10^-9)"},
    {1e-6f,  "u",  "[u]  micro (10^-6)"},
    {1e-3f,  "m",  "[m]  milli (10^-3)"},
    {1e-2f,  "c",  "[c]  centi (10^-2)"},
    {1e-1f,  "d",  "[d]  deci  (10^-1)"},
    {1,      "",   "[-]  unity (10^0)"},
    {1e1f,   "da", "[da] deca  (10^1)"},
    {1e2f,   "h",  "[h]  hecto (10^2)"},
    {1e3f,   "k",  "[k]  kilo  (10^3)"},
    {1e6f,   "M",  "[M]  mega  (10^6)"},
    {1e9f,   "G",  "[G]  giga  (10^9)"},
    {1e12f,  "T",  "[T]  tera  (10^12)"},
    {1e15f,  "P",  "[P]  peta  (10^15)"},
    {1e18f,  "E",  "[E]  exa   (10^18)"},
};
// clang-format on

float scaled(float number, std::span<const float> values) {
    // Multipliers between -2 and 2 do nothing; -3.7 divides by 3, and 3.7 multiplies by 3.
    const float mult = values[kTextMult], offset = values[kTextOffset];
    if (mult <= -2) number /= std::floor(-mult);
    if (mult >= 2) number *= std::floor(mult);
    number *= std::pow(10.0f, std::floor(values[kTextMultX]));
    // The offset knob rests at 0 from -1 to 1.
    return number + (offset - std::clamp(offset, -1.0f, 1.0f));
}

// The highest prefix from `highest` down whose scale the magnitude reaches.
int prefixFor(float magnitude, int highest) {
    while (highest > kAtto && kPrefixes[highest].scale > magnitude) --highest;
    return highest;
}

// Chooses a prefix, and converts the number from the base metric to it.
const Prefix& takePrefix(float& number, std::span<const float> values) {
    // A negative selector switches its direction off. With both off, the base metric is ignored
    // too.
    const float macro = values[kMacroMetric], micro = values[kMicroMetric];
    if (macro < 0 && micro < 0) return kPrefixes[kUnity];

    number *= kPrefixes[toInt(values[kBaseMetric])].scale;
    int chosen = kUnity;
    if (macro >= 0 && number >= kPrefixes[kDeca + toInt(macro)].scale) chosen = prefixFor(number, kExa);
    // Zero is kept out, as it would fall through to atto. With micro at 2 the search starts at
    // milli, so 0.05 becomes 50 m, not 5 c.
    if (micro >= 0 && number != 0 && std::abs(number) < 1) chosen = prefixFor(std::abs(number), kDeci - toInt(micro));
    number /= kPrefixes[chosen].scale;
    return kPrefixes[chosen];
}

VornText numberText(float number, int type) {
    if (type <= kFloat1) return VornText::format("%0.*f", 5 - type, double(number));
    if (type == kInteger) return showInt(number);
    const auto bits = unsigned(toInt(number));
    if (type == kHex) return VornText::format("%X", bits);
    // Types kHex + 1 to kHex + 4 keep the last 2, 4, 6 or 8 digits: 0x1A2B shows as 2B at kHex +
    // 1. Beyond that, 8 - digits would wrap.
    const auto digits = size_t(2 * (type - kHex));
    return VornText::format("%08X", bits).view().substr(8 - digits);
}

}  // namespace

const char* vornfctl_MetricLabel(int metric) {
    // The cast makes a negative metric huge, so one comparison rejects both ends.
    return size_t(metric) < std::size(kPrefixes) ? kPrefixes[metric].label : "???  ???   (10^..)";
}

VornText vornfctl_ValueString(float number, std::span<const float> values, std::string_view tag) {
    number = scaled(number, values);
    const Prefix& prefix = takePrefix(number, values);

    // A format's name is its own recipe.
    std::string text;
    // Characters without a meaning, such as the brackets, are passed over.
    for (const char part : nameAt(kControlTextFormats, toInt(values[kTextFormat]), kControlTextFormats[kVMT])) {
        if (part == 'v') text += numberText(number, toInt(values[kTextType])).view();
        if (part == 'm') text += prefix.symbol;
        if (part == 't') text += tag;
        if (part >= '1' && part <= '9') text.append(size_t(part - '0'), ' ');
    }
    return std::string_view(text);
}
