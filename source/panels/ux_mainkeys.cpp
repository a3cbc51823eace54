/*
 * Lays out the keyboard and its four buttons, and keeps the user's choice of key width and first
 * key. A committed click changes one of the two within its limits, and applyKeys then hands both
 * to the keyboard, as it also does after a change of bounds.
 */
#include "panels/ux_mainkeys.h"

#include "ctl/zuxi_keyboard.h"

namespace {

constexpr int kHighestFirstKey = 96;
constexpr float kNarrowestKey = 13, kWidestKey = 70;

// The buttons stand in a column, which is shorter in a plug-in.
constexpr zuxViewLayoutRec button(FourCC id, int row, std::string_view icon) {
    return zuxRec(kZuxButton, id, {988, 25 * row, 25, 25})
        .inPlugin({988, 18 * row, 19, 19})
        .withText(icon)
        .font(kZuxFontIcons, -1);
}

constexpr zuxViewLayoutRec kLayout[] = {
    zuxRec(kZuxKeyboard, ux_mainkeys::kKeyboard, {0, 0, 975, 102}).inPlugin({0, 0, 975, 72}),
    button(ux_mainkeys::kLowerKeys, 2, "\uF0A9"),
    button(ux_mainkeys::kHigherKeys, 3, "\uF0A8"),
    button(ux_mainkeys::kWiderKeys, 0, "\uF055"),
    button(ux_mainkeys::kNarrowerKeys, 1, "\uF056").font(kZuxFontIcons, 1),
};

}  // namespace

void ux_mainkeys::applyLayoutRects(const zuxRectTable& rects) {
    zux_view::applyLayoutRects(rects);
    createChildren(kLayout);
    keyboard = findChild<zuxi_keyboard>(kKeyboard);
    activate();
}

void ux_mainkeys::applyBounds() {
    zux_view::applyBounds();
    if (keyboard) applyKeys();
}

void ux_mainkeys::applyKeys() {
    // The choice stays in design pixels: a width of 20 at a scale of 1.5 gives keys of 30.
    keyboard->setKeyWidth(keyWidth * getUIScale().x);
    keyboard->setLowestVisibleKey(firstKey);
}

void ux_mainkeys::onChildGestureEnd(zux& child, bool committed) {
    if (!committed) return;
    switch (child.getId()) {
        // Counts from the key that the keyboard really shows first, which need not be the one last
        // asked for.
        case kLowerKeys: firstKey = std::max(keyboard->getLowestVisibleKey() - 1, 0); break;
        case kHigherKeys: firstKey = std::min(keyboard->getLowestVisibleKey() + 1, kHighestFirstKey); break;
        case kNarrowerKeys: keyWidth = std::max(keyWidth - 1, kNarrowestKey); break;
        case kWiderKeys: keyWidth = std::min(keyWidth + 1, kWidestKey); break;
    }
    applyKeys();
}

void ux_mainkeys::onAppMessage(FourCC message, int argument) {
    // An argument of 1 or more switches the keyboard off, and 0 or less switches it on again.
    if (message == kZuxMsgEditorWindow)
        keyboard->setActive(argument < 1);
    else
        zux_view::onAppMessage(message, argument);
}
