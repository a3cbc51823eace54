// Layout records: a view describes its widgets as a table, one line for each.
//
//     constexpr zuxViewLayoutRec kLayout[] = {
//         zuxLabel(kTitle, {0, 0, 200, 24}, "KEY_UI_Input").font(kZuxFontText, -3).withFlagsB(kZuxTextCentred),
//         zuxRec(kZuxKnob, kLevel, {10, 30, 48, 48}).range(0, 1, 0.5f).hostParam(3),
//         zuxButton(kMute, {70, 40, 60, 24}, "Mute").withFlagsA(kZuxModeToggle | kZuxStyleFillOn).inPlugin({}),
//     };
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>
#include <string_view>

#include "kiv_fonts.h"
#include "kiv_text.h"
#include "zux_codes.h"

inline constexpr int kZuxFontIcons = kFontIcons;
inline constexpr int kZuxFontText = kFontRoleText;

// juce::String takes a plain literal for ASCII; anything else, such as an icon glyph, goes through here.
inline juce::String zuxUtf8(std::string_view text) { return juce::String::fromUTF8(text.data(), int(text.size())); }

// A rectangle in design pixels. Unlike JUCE's, it can stand in a constant table.
struct zuxRect {
    int x = 0, y = 0, w = 0, h = 0;

    static zuxRect from(juce::Rectangle<int> r) { return {r.getX(), r.getY(), r.getWidth(), r.getHeight()}; }
    juce::Rectangle<int> toJuce() const { return {x, y, w, h}; }

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr bool isEmpty() const { return w <= 0 || h <= 0; }
    constexpr zuxRect atOrigin() const { return {0, 0, w, h}; }
    bool operator==(const zuxRect&) const = default;
};

// Where something lies for each UI kind. An empty rectangle leaves it out.
struct zuxRectTable {
    zuxRect standard;
    zuxRect plugin = standard;

    constexpr zuxRect operator[](int uiKind) const {
        if (uiKind < 0 || uiKind >= kZuxUIKindCount) return {};
        return uiKind == kZuxUIPlugin ? plugin : standard;
    }
};

// UTF-8 text of at most `MaxBytes` bytes; a longer one is cut between two characters.
template <size_t MaxBytes>
class zuxBoundedText {
public:
    constexpr zuxBoundedText() = default;
    constexpr zuxBoundedText(std::string_view text) : length(utf8Prefix(text, MaxBytes).size()) {
        text.copy(bytes, length);
    }
    constexpr zuxBoundedText(const char* text) : zuxBoundedText(std::string_view(text)) {}
    zuxBoundedText(const std::string& text) : zuxBoundedText(std::string_view(text)) {}
    zuxBoundedText(const juce::String& text) : zuxBoundedText(text.toRawUTF8()) {}

    constexpr std::string_view view() const { return {bytes, length}; }
    juce::String toString() const { return zuxUtf8(view()); }

private:
    char bytes[MaxBytes] = {};
    size_t length = 0;
};

using zuxItemText = zuxBoundedText<127>;

inline constexpr int32_t kZuxSeparatorId = "@::1"_cc;
inline constexpr int32_t kZuxHeaderId = "@::2"_cc;

// One row of a menu, a list box or a button array.
struct zuxListItemRecord {
    int32_t id = 0;
    float value = 0;    // what a bound parameter becomes when the item is chosen
    bool flag = false;  // menus and list boxes: the row is enabled
    int32_t extra = 0;  // free for the list's owner; in a button array, the row
    zuxItemText text;
};

// An enabled item.
constexpr zuxListItemRecord zuxItem(int32_t id, zuxItemText text, float value = 0, int32_t extra = 0) {
    return {id, value, true, extra, text};
}

struct zuxViewItemTable {
    std::span<const zuxListItemRecord> items;
    int selectedIndex = -1;
    int32_t selectedId = 0;  // counts when there is no index; 0 selects nothing
};

// One step of a value button.
struct zuxValueEntry {
    float value = 0;      // set when the button steps here
    float threshold = 0;  // shown for values from here up
    zuxBoundedText<15> label;
    bool on = false;
    int fontRole = kZuxFontText;
    float fontAdjust = 0;
};

// A record only refers to its text and tables. They must live until the widget is created, which copies them.
struct zuxViewLayoutRec {
    static constexpr size_t kMaxTextBytes = 511;

    FourCC id = kZuxNoId;
    FourCC kind = kZuxNode;
    zuxRectTable rects;
    int fontRole = kZuxFontText;
    float fontAdjust = 0;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    std::string_view text;  // a language key, a caption or an icon glyph
    float minimum = 0;
    float maximum = 1;
    float value = 0;     // also the default
    int param1 = 0;      // button count, shape number or decimals
    float param2 = 0;    // frame or line width
    uint32_t style = 0;  // a shape button's shape code; kZuxTargetMenu for a menu that its target fills
    zuxViewItemTable itemTable;
    std::span<const zuxValueEntry> valueEntries;
    int iconRole = kZuxFontIcons;  // icon menus
    float iconAdjust = 0;
    uint32_t assignFlags = 0;
    FourCC patchParamId = kFourCCNone;
    FourCC engineBlockId = kFourCCNone;
    int engineParamId = 0;  // the block's sub index
    int assignIndex = 0;    // index of the engine, host or application parameter

    juce::String getText() const { return zuxUtf8(utf8Prefix(text, kMaxTextBytes)); }

    // Each of these returns a changed copy. Flags and bindings add to those already there.
    // clang-format off
    constexpr auto at(zuxRect rect) const                    { auto r = *this; r.rects = {rect}; return r; }
    constexpr auto inPlugin(zuxRect rect) const              { auto r = *this; r.rects.plugin = rect; return r; }
    constexpr auto withText(std::string_view t) const        { auto r = *this; r.text = t; return r; }
    constexpr auto font(int role, float adjust = 0) const    { auto r = *this; r.fontRole = role; r.fontAdjust = adjust; return r; }
    constexpr auto withFlagsA(uint32_t bits) const           { auto r = *this; r.flagsA |= bits; return r; }
    constexpr auto withFlagsB(uint32_t bits) const           { auto r = *this; r.flagsB |= bits; return r; }
    constexpr auto range(float low, float high, float start) const { auto r = *this; r.minimum = low; r.maximum = high; r.value = start; return r; }
    constexpr auto withParam1(int number) const              { auto r = *this; r.param1 = number; return r; }
    constexpr auto frame(float width) const                  { auto r = *this; r.param2 = width; return r; }
    constexpr auto withStyle(uint32_t code) const            { auto r = *this; r.style = code; return r; }
    constexpr auto items(std::span<const zuxListItemRecord> rows, int index = -1, int32_t itemId = 0) const
                                                             { auto r = *this; r.itemTable = {rows, index, itemId}; return r; }
    constexpr auto entries(std::span<const zuxValueEntry> e) const { auto r = *this; r.valueEntries = e; return r; }
    constexpr auto icon(int role, float adjust) const        { auto r = *this; r.iconRole = role; r.iconAdjust = adjust; return r; }
    constexpr auto assign(uint32_t bits, int index) const    { auto r = *this; r.assignFlags |= bits; r.assignIndex = index; return r; }
    constexpr auto hostParam(int index) const                { return assign(kZuxAssignHost, index); }
    constexpr auto appParam(int index) const                 { return assign(kZuxAssignApp, index); }
    constexpr auto engineParam(FourCC block, int sub, int index) const
                                                             { auto r = assign(kZuxAssignEngine, index); r.engineBlockId = block; r.engineParamId = sub; return r; }
    constexpr auto patchParam(FourCC key, uint32_t type = kZuxAssignPatchNumber) const
                                                             { auto r = *this; r.assignFlags |= type; r.patchParamId = key; return r; }
    // clang-format on
};

using zuxViewLayoutTable = std::span<const zuxViewLayoutRec>;

constexpr zuxViewLayoutRec zuxRec(FourCC kind, FourCC id, zuxRect rect) { return {id, kind, {rect}}; }

constexpr zuxViewLayoutRec zuxLabel(FourCC id, zuxRect rect, std::string_view text) {
    return zuxRec(kZuxLabel, id, rect).withText(text);
}

constexpr zuxViewLayoutRec zuxButton(FourCC id, zuxRect rect, std::string_view text) {
    return zuxRec(kZuxButton, id, rect).withText(text).frame(2);
}
