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
    activate();
}

void ux_mainkeys::onChildGestureEnd(zux& child, bool committed) {
    auto* keyboard = findChild<zuxi_keyboard>(kKeyboard);
    if (!committed || !keyboard) return;
    const int firstKey = keyboard->getLowestVisibleKey();
    switch (child.getId()) {
        case kLowerKeys: return keyboard->setLowestVisibleKey(std::max(firstKey - 1, 0));
        case kHigherKeys: return keyboard->setLowestVisibleKey(std::min(firstKey + 1, kHighestFirstKey));
        case kNarrowerKeys: return keyboard->setKeyWidth(std::max(keyboard->getKeyWidth() - 1, kNarrowestKey));
        case kWiderKeys: return keyboard->setKeyWidth(std::min(keyboard->getKeyWidth() + 1, kWidestKey));
    }
}

void ux_mainkeys::onAppMessage(FourCC message, int argument) {
    if (message != kZuxMsgEditorWindow) return zux_view::onAppMessage(message, argument);
    if (auto* keyboard = findChild<zuxi_keyboard>(kKeyboard)) keyboard->setActive(argument < 1);
}
