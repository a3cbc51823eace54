/*
 * Draws the scroll bars and keeps one view scrolling inside a juce::Viewport. The content is held
 * weakly, with a second, owning pointer when the viewport has to delete it. Changes of bounds,
 * scaling, theme, language and value are handed on to the content by the methods here. configure
 * has to run first, as it creates the node and installs the look that the scroll bars draw with.
 */
#include "zux_viewport.h"

#include <numbers>

#include "ctl/zuxi_buttonface.h"
#include "kiv_theme.h"

zuxiViewScrollLookAndFeel::zuxiViewScrollLookAndFeel() {
    setColours(kivThemeGetControl(0), kivThemeGetControlOn(0), kivThemeGetDim(0));
}

void zuxiViewScrollLookAndFeel::setColours(juce::Colour outline, juce::Colour down, juce::Colour fill) {
    thumbOutline = outline;
    buttonDown = down;
    thumbFill = fill;
}

void zuxiViewScrollLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                              bool vertical, int thumbStart, int thumbSize, bool mouseOver,
                                              bool mouseDown) {
    if (thumbSize <= 0) return;
    // A quarter of the bar's width goes off each side: a bar 8 wide leaves a thumb 4 wide with a
    // corner radius of 2, so its ends are half circles.
    const float margin = 0.25f * float(vertical ? width : height);
    const auto track =
        vertical ? juce::Rectangle(x, thumbStart, width, thumbSize) : juce::Rectangle(thumbStart, y, thumbSize, height);
    juce::Path thumb;
    thumb.addRoundedRectangle(track.toFloat().reduced(margin), margin);
    g.setColour(thumbFill);
    g.fillPath(thumb);
    zuxStroke(g, thumb, mouseOver || mouseDown ? thumbOutline.withMultipliedAlpha(2) : thumbOutline, 1);
}

void zuxiViewScrollLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                                    int direction, bool, bool, bool mouseDown) {
    // The direction counts quarter turns clockwise from "up".
    if (direction < 0 || direction > 3) return;
    auto arrow = zuxPolygon({{0.5f, 0.2f}, {0.1f, 0.7f}, {0.9f, 0.7f}});
    // The turn comes before the scaling, so a button that is not square stretches the arrow
    // without skewing it. Direction 1 takes the tip from (0.5, 0.2) to (0.8, 0.5), pointing right.
    arrow.applyTransform(juce::AffineTransform::rotation(float(direction) * std::numbers::pi_v<float> / 2, 0.5f, 0.5f)
                             .scaled(float(width), float(height)));
    g.setColour(mouseDown ? buttonDown : thumbOutline);
    g.fillPath(arrow);
    zuxStroke(g, arrow, juce::Colours::black.withAlpha(0.5f), 0.5f);
}

zux_viewport::zux_viewport(zuxParent parent) : zux_paired(parent, kZuxViewport) { zux::setAutoScale(false); }

zux_viewport::~zux_viewport() {
    cutLinks();
    clearContent();
    // The look is a member and dies before the component base, which must not be left pointing at
    // it.
    setLookAndFeel(nullptr);
}

void zux_viewport::configure(bool showVertical, bool showHorizontal, zuxRect rect, int thickness, uint32_t newFlagsA,
                             uint32_t newFlagsB) {
    // The qualified call matters: zuxv_prefs overrides createWithBounds to call configure, so a
    // virtual call here would recurse without end.
    zux::createWithBounds(rect);
    setFlagsA(newFlagsA);
    setFlagsB(newFlagsB);
    scrollLook.setThickness(thickness);
    setScrollBarsShown(showVertical, showHorizontal, showVertical, showHorizontal);
    setLookAndFeel(&scrollLook);  // the scroll bars inherit it
}

void zux_viewport::setContent(zux_view& view) {
    // Going on with the same view would make clearContent destroy it if the viewport owns it.
    if (&view == getContent()) return;
    clearContent();
    content = &view;
    setViewedComponent(&view, false);
}

void zux_viewport::clearContent() {
    setViewedComponent(nullptr, false);
    content = nullptr;
    // The pointer is moved out first, so ownedContent is already null while the view is being
    // destroyed.
    if (const auto owned = std::move(ownedContent)) owned->destroyNode();
}

void zux_viewport::setScrollBarThickness(int thickness) {
    scrollLook.setThickness(thickness);
    juce::Viewport::setScrollBarThickness(thickness);
}

void zux_viewport::scrollToBottom() {
    if (const auto* view = getContent()) scrollToY(std::max(0, view->getHeight() - getHeight()));
}

void zux_viewport::activate() {
    // This switches the content to scaling as well, so the layout that follows scales both.
    setAutoScale(true);
    applyBounds();
}

void zux_viewport::destroyNode() {
    setLookAndFeel(nullptr);
    clearContent();
    zux::destroyNode();
}

void zux_viewport::applyBounds() {
    // The content's position is the scroll position, which its design bounds would reset.
    const auto position = getViewPosition();
    zux::applyBounds();
    if (auto* view = getContent()) view->applyBounds();
    setViewPosition(position);
}

void zux_viewport::setAutoScale(bool scaled) {
    zux::setAutoScale(scaled);
    if (auto* view = getContent()) view->setAutoScale(scaled);
}

void zux_viewport::onFlagsChanged() {
    scrollLook.setColours(getColourControl(), getColourControlOn(), getColourDim2());
    repaint();
    if (auto* view = getContent()) view->restyleTree();
}

void zux_viewport::onValueChanged() {
    if (auto* view = getContent()) view->broadcastValueChanged();
}

void zux_viewport::onLanguageChanged() {
    if (auto* view = getContent()) view->broadcastLanguageChanged();
}
