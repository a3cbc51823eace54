// A block's parameter table: one constant row for each parameter, with its range and the way its value is shown.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "kiv_text.h"
#include "vorn_props.h"

// printf in the C locale, whatever the host has set. What does not fit is cut at a character boundary.
[[gnu::format(gnu_printf, 2, 3)]] void vorn_StrFormat(std::span<char> buffer, const char* format, ...);

// A name or a display text. It needs no allocation, so a block may hold one.
struct VornText {
    constexpr VornText() = default;
    constexpr VornText(std::string_view text) { vorn_StrCopy(chars, text); }
    constexpr VornText(const char* text) : VornText(std::string_view(text)) {}

    template <class... Values>
    static VornText format(const char* format, Values... values) {
        VornText text;
        vorn_StrFormat(text.chars, format, values...);
        return text;
    }

    constexpr const char* c_str() const { return chars; }
    constexpr std::string_view view() const { return chars; }

    char chars[kVornTextSize]{};
};

// The integer part of a value, for any value: NaN gives 0 and huge ones saturate.
constexpr int toInt(float value) { return value == value ? int(std::clamp(value, -2e9f, 2e9f)) : 0; }

// Row `index` of a table of names, or `outside`.
template <class Names>
constexpr std::string_view nameAt(const Names& names, int index, std::string_view outside = "?") {
    return index >= 0 && size_t(index) < std::size(names) ? std::string_view(names[size_t(index)]) : outside;
}

// ---- Ways to show a value. A text that depends on more than the value comes from FIG::ParamText.

using VornShow = VornText (*)(float value);

template <size_t N>
struct VornLiteral {
    constexpr VornLiteral(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

template <VornLiteral... Pieces>
inline constexpr VornText kJoinedText = [] {
    VornText text;
    char* next = text.chars;
    ((next = std::copy_n(Pieces.chars, sizeof Pieces.chars - 1, next)), ...);
    return text;
}();

// A name for a row of a repeated group: joinedName<Prefix, " level">.
template <VornLiteral... Pieces>
inline constexpr const char* joinedName = kJoinedText<Pieces...>.chars;

// show<"%0.2fHz">, show<"%3.2f%%", 100>
template <VornLiteral Format, int Scale = 1>
VornText show(float value) {
    return VornText::format(Format.chars, double(value * Scale));
}

template <VornLiteral Format = "%d">
VornText showInt(float value) {
    return VornText::format(Format.chars, toInt(value));
}

// showName<kModeNames>: the row of the value's integer part, or "?".
template <const auto& Names>
VornText showName(float value) {
    return nameAt(Names, toInt(value));
}

// The same, but the first or the last row for a value outside the table.
template <const auto& Names>
VornText showNearestName(float value) {
    return nameAt(Names, std::clamp(toInt(value), 0, int(std::size(Names)) - 1));
}

// showBy<vornwav_CurveName>: what a function makes of the value's integer part.
template <auto Name>
VornText showBy(float value) {
    return Name(toInt(value));
}

// Where a row that is a switch or a trigger goes on.
constexpr bool switchedOn(float value) { return value >= 0.5f; }

// Whether such a row goes on as it changes from `before` to `after`: the rising edge that fires a trigger.
constexpr bool risingEdge(float before, float after) { return switchedOn(after) && !switchedOn(before); }

template <VornLiteral Off = "OFF", VornLiteral On = "ON">
VornText showSwitch(float value) {
    return switchedOn(value) ? On.chars : Off.chars;
}

inline constexpr VornShow showPlain = show<"%0.2f">;
inline constexpr VornShow showPercent = show<"%3.2f%%", 100>;
inline constexpr VornShow showTenthPercent = show<"%0.1f%%", 100>;

enum VornRetrigMode { kRetrigReset, kRetrigFree, kRetrigLegato, kRetrigRandom };

constexpr std::string_view vornfig_RetrigModeName(int mode) {
    return nameAt(std::array{"reset", "free", "legato", "random"}, mode, "???");
}

// ---- Rows

struct VornParam {
    // The limits are doubles only so that a table needs no suffixes.
    constexpr VornParam(const char* name, double min, double max, double def, double step, VornShow show = showPlain,
                        uint32_t rw = kParmReadWrite, uint32_t rt = 0, FourCC xflag = kVornParmKind_Plain)
        : name(name),
          show(show),
          min(float(min)),
          max(float(max)),
          def(float(def)),
          step(float(step)),
          rw(rw),
          rt(rt),
          xflag(xflag) {}

    // A spare row.
    constexpr VornParam() : VornParam("spare", 0, 0, 0, 0, showPlain, 0, kParmNoDest) {}

    constexpr VornParam noDest() const { return with(&VornParam::rt, rt | kParmNoDest); }
    constexpr VornParam source() const { return with(&VornParam::rt, rt | kParmSource); }
    constexpr VornParam refreshes() const { return with(&VornParam::rt, rt | kParmRefreshes); }
    constexpr VornParam readOnly() const { return with(&VornParam::rw, kParmRead); }
    constexpr VornParam output() const { return readOnly().source(); }
    constexpr VornParam time() const { return with(&VornParam::vflag, 1); }
    constexpr VornParam kind(FourCC code) const { return with(&VornParam::xflag, code); }
    constexpr VornParam disabled() const { return with(&VornParam::ena, 0); }

    // False for NaN.
    constexpr bool accepts(float value) const { return value >= min && value <= max; }

    const char* name;
    VornShow show;
    float min, max, def, step;
    uint32_t rw, rt;
    FourCC xflag;
    uint32_t vflag = 0, ena = 1;

private:
    constexpr VornParam with(uint32_t VornParam::*field, uint32_t value) const {
        VornParam row = *this;
        row.*field = value;
        return row;
    }
};

inline constexpr VornParam kSpare;
inline constexpr VornParam kIdleSpare = VornParam("spare", 0, 0, 0, 0).readOnly().disabled();  // listed, but greyed out

template <size_t N>
using VornParams = std::array<VornParam, N>;

// rows({{"drive", 0, 24, 0, 0.1}, kSpare})
template <size_t N>
constexpr VornParams<N> rows(const VornParam (&list)[N]) {
    return std::to_array(list);
}

// Tables one after the other. VornParams<4>{} is four spares.
template <size_t... N>
constexpr auto join(const VornParams<N>&... tables) {
    VornParams<(N + ...)> all;
    auto next = all.begin();
    ((next = std::ranges::copy(tables, next).out), ...);
    return all;
}

template <size_t Times, size_t N>
constexpr auto repeat(const VornParams<N>& table) {
    VornParams<Times * N> all;
    for (size_t i = 0; i < all.size(); ++i) all[i] = table[i % N];
    return all;
}
