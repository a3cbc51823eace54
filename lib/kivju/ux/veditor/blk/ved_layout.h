// The layout of a block editor is a table of cells, which zuxveditor_blk::ve_Place reads:
//
//     using namespace ved;
//     constexpr Cell kCentre[] = {
//         {0, 0, menu(kShape, Menu::Waves)}, {0, 1, knob(kLevel).fromCentre()}, {0, 2, knob(kPan).when(kStereo)},
//         {1, 0, heading("TUNING")},
//         {1, 0, knob(kOctave).named("oct").down(22)},
//     };
//     ve_Place(G2, kCentre, {.conditions = stereo ? kStereo : 0});
#pragma once

#include <optional>

#include "blk/ved_menus.h"
#include "vorn_props.h"

namespace ved {

// Columns in the centre and at the sides: G1 4 and 2, for sliders; G2 5 and 3; G3 6 and 4; G4 7 and 3; G5 8 and 4.
enum Grid { G1, G2, G3, G4, G5 };

// What stands in a cell: the control of a parameter with its name above and its value below, a heading or a rule.
struct Control {
    enum Kind { kKnob, kSlider, kButton, kWideButton, kMenu, kSelector, kHeading, kRule };

    Kind kind = kKnob;
    int param = 0;
    std::optional<VornBlockAddress> block;    // the editor's own, unless given
    std::optional<std::string_view> caption;  // in place of the engine's name
    bool showName = true, showValue = true;
    uint32_t flagsA = 0;  // its style and its mode replace the control's own
    Menu table = Menu::None;
    int choices = 0;  // of a selector

    // Its place in a table.
    std::optional<Grid> grid;
    int columns = 1, dx = 0, dy = 0, inset = 0;
    uint32_t required = 0, excluded = 0;

    // Each of these returns a changed copy.
    // clang-format off
    constexpr auto named(std::string_view text) const { auto c = *this; c.caption = text; return c; }
    constexpr auto noName() const                     { auto c = *this; c.showName = false; return c; }
    constexpr auto noValue() const                    { auto c = *this; c.showValue = false; return c; }
    constexpr auto bare() const                       { return noName().noValue(); }
    constexpr auto withFlagsA(uint32_t bits) const    { auto c = *this; c.flagsA |= bits; return c; }
    // The value's arc or bar starts in the middle of the range.
    constexpr auto fromCentre() const                 { return withFlagsA(kZuxStyleHalf); }
    constexpr auto momentary() const                  { return withFlagsA(kZuxModeMomentary); }
    constexpr auto of(FourCC slot, VornPath sub = 0) const { auto c = *this; c.block = VornBlockAddress{slot, sub}; return c; }

    constexpr auto on(Grid other) const               { auto c = *this; c.grid = other; return c; }
    constexpr auto span(int count) const              { auto c = *this; c.columns = count; return c; }
    constexpr auto right(int pixels) const            { auto c = *this; c.dx += pixels; return c; }
    constexpr auto down(int pixels) const             { auto c = *this; c.dy += pixels; return c; }
    constexpr auto up(int pixels) const               { return down(-pixels); }
    constexpr auto narrowed(int eachSide) const       { auto c = *this; c.inset = eachSide; return c; }
    // Placed only when all, or none, of these bits are among Placement::conditions. An editor names its own bits.
    constexpr auto when(uint32_t bits) const          { auto c = *this; c.required |= bits; return c; }
    constexpr auto unless(uint32_t bits) const        { auto c = *this; c.excluded |= bits; return c; }
    // clang-format on
};

constexpr Control knob(int param) { return {.kind = Control::kKnob, .param = param}; }
constexpr Control centred(int param) { return knob(param).fromCentre(); }
constexpr Control slider(int param) { return {.kind = Control::kSlider, .param = param}; }
// Toggles. The square one stands in the middle of a whole cell; the wide one suits half a cell.
constexpr Control button(int param) { return {.kind = Control::kButton, .param = param}; }
constexpr Control wideButton(int param) { return {.kind = Control::kWideButton, .param = param}; }
constexpr Control labelledButton(int param, std::string_view caption) { return button(param).named(caption).noValue(); }
// It shows its value itself.
constexpr Control menu(int param, Menu table) { return {.kind = Control::kMenu, .param = param, .table = table}; }
// A button that steps through 2, 3 or 4 polarity signs.
constexpr Control selector(int param, int choices = 4) {
    return {.kind = Control::kSelector, .param = param, .choices = choices};
}
// These two run across the whole editor, at the top of their row.
constexpr Control heading(std::string_view text) { return {.kind = Control::kHeading, .caption = text}; }
constexpr Control rule() { return {.kind = Control::kRule}; }

struct Cell {
    int row, column;
    Control control;
};

using Layout = std::span<const Cell>;

// What holds for a whole table.
struct Placement {
    int row = 0, column = 0;  // added to each cell's
    int dy = 0;
    int dyPerRow = 0;             // row r moves by r + 1 times this
    int firstParam = 0;           // added to each parameter: one table then serves every wave, tap or operator
    std::optional<VornPath> sub;  // the table is about this sub-block of the editor's slot
    uint32_t conditions = 0;
};

}  // namespace ved
