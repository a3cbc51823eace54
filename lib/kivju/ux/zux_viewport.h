// A scrolling window onto one view, with scroll bars in the theme's colours. Message thread only.
#pragma once

#include "zux_view.h"

class zuxiViewScrollLookAndFeel : public juce::LookAndFeel_V4 {
public:
    zuxiViewScrollLookAndFeel();

    int getThickness() const { return thickness; }
    void setThickness(int pixels) { thickness = pixels; }
    void setColours(juce::Colour outline, juce::Colour down, juce::Colour fill);

    int getDefaultScrollbarWidth() override { return thickness; }
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    void drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int direction,
                             bool vertical, bool mouseOver, bool mouseDown) override;

private:
    int thickness = 8;
    juce::Colour thumbOutline, buttonDown, thumbFill;
};

class zux_viewport : public zux_paired<juce::Viewport> {
public:
    // A viewport lays itself out unscaled until it is activated.
    explicit zux_viewport(zuxParent parent);
    ~zux_viewport() override;

    // Creates the node.
    virtual void configure(bool showVertical, bool showHorizontal, zuxRect rect, int thickness, uint32_t newFlagsA = 0,
                           uint32_t newFlagsB = 0);

    // Shows a view that the viewport destroys and deletes in the end, or one that stays the caller's.
    template <std::derived_from<zux_view> View>
    View& setContent(std::unique_ptr<View> view) {
        View& shown = *view;
        setContent(shown);
        ownedContent = std::move(view);
        return shown;
    }
    void setContent(zux_view& view);
    zux_view* getContent() const { return static_cast<zux_view*>(content.get()); }
    void clearContent();

    int getScrollBarThickness() const { return scrollLook.getThickness(); }
    void setScrollBarThickness(int thickness);
    int getScrollY() const { return getViewPositionY(); }
    void scrollToY(int y) { setViewPosition(0, y); }
    void scrollToBottom();

    bool isViewport() const override { return true; }
    void activate() override;
    void destroyNode() override;
    void applyBounds() override;
    void setAutoScale(bool scaled) override;
    void onFlagsChanged() override;
    void onValueChanged() override;
    void onLanguageChanged() override;

private:
    zuxiViewScrollLookAndFeel scrollLook;
    zuxWeak content;
    std::unique_ptr<zux_view> ownedContent;
};
