/*
 * Lays out and paints linear controls: a track, up to two lit bars and a thumb. computeBarRects
 * derives their rectangles from a proportion and the virtual getTravel, and the paint methods pass
 * them with their colours to shared helpers. A derived slider can thus change its geometry through
 * getTravel alone. The JUCE slider style is chosen once the create methods have set the bounds.
 */
#include "ctl/zuxi_slider.h"

#include "kiv_theme.h"

namespace {

constexpr float kBarDarkening = 0.3f;
constexpr float kThumbOutline = 2;
constexpr int kFaderThumbHeight = 9, kFaderLineHeight = 3;

juce::Colour darkened(juce::Colour colour) {
    // A channel of 0.8 becomes 0.5; JUCE clips one that falls below 0 to 0. Alpha is kept.
    return juce::Colour::fromFloatRGBA(colour.getFloatRed() - kBarDarkening, colour.getFloatGreen() - kBarDarkening,
                                       colour.getFloatBlue() - kBarDarkening, colour.getFloatAlpha());
}

}  // namespace

void zuxi_slider::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_valuecontrol::createFromLayout(record);
    // Must follow the base call, since the direction comes from comparing the width with the
    // height that it sets.
    chooseDirection();
}

void zuxi_slider::createWithBounds(zuxRect rect) {
    zuxi_valuecontrol::createWithBounds(rect);
    chooseDirection();
}

void zuxi_slider::chooseDirection() { setSliderStyle(isUpright() ? LinearVertical : LinearHorizontal); }

KivResultCode zuxi_slider::setProperty(FourCC property, zuxPropValue value) {
    if (property == kZuxPropFrameColour) return KIV_OK;  // accepted, but the frame always follows the theme
    if (property != kZuxPropBackColour) return KIV_ERR_NO_HANDLER;
    backgroundColour = value.colour;
    postRefresh();
    return KIV_OK;
}

// A change outside a press is a whole edit by itself.
bool zuxi_slider::reportChange() {
    // During a press the end of the gesture is left to mouseUp. The result turns false as soon as
    // either notification returns false, and a failed first one stops the second.
    return notifyValueChanged() && (getInteractionState() != kZuxIdle || notifyGestureEnd());
}

juce::Rectangle<int> zuxi_slider::getThumbRect() const {
    // A 120 by 24 slider has inset 4 and side 16, so its thumb rests at x 0, y 4. Upright, at 24
    // by 120, it rests at x 4, y 104.
    const int breadth = std::min(getWidth(), getHeight()), inset = breadth / 6, side = breadth - 2 * inset;
    return isUpright() ? juce::Rectangle(inset, getHeight() - side, side, side) : juce::Rectangle(0, inset, side, side);
}

zuxSliderTravel zuxi_slider::getTravel() const {
    return {float(std::max(getWidth(), getHeight())), float(getThumbRect().getWidth()), isUpright()};
}

zuxi_slider::BarRects zuxi_slider::computeBarRects(float proportion) const {
    const zuxSliderTravel travel = getTravel();
    const int breadth = std::min(getWidth(), getHeight());
    // Turns a stretch of the travel into a rectangle. Marks count from the minimum end, which is
    // the bottom of a vertical control: at length 100, the mark 20 to 30 gets y 70 and height 10.
    const auto place = [&](zuxMark along, int inset, int across) -> juce::Rectangle<float> {
        if (along.isEmpty()) return {};
        if (travel.vertical) return {float(inset), travel.length - along.to, float(across), along.to - along.from};
        return {along.from, float(inset), along.to - along.from, float(across)};
    };
    // The bars take the middle third and any remainder: breadth 20 gives inset 6 and thickness 8.
    const auto bar = [&](zuxMark along) { return place(along, breadth / 3, breadth - 2 * (breadth / 3)); };

    const float thumbStart = std::round(travel.thumbStart(proportion));  // whole pixels keep its outline crisp
    // This is the thumb's size across the travel only. Its size along it comes from the travel, so
    // the two can differ.
    const int side = getThumbRect().getWidth();
    const zuxMarks marks = zuxSliderMarks(getArcStyle(), proportion, travel);
    return {place({thumbStart, thumbStart + travel.thumb}, (breadth - side) / 2, side),
            place({0, travel.length}, breadth / 2, 1),
            {bar(marks[0]), bar(marks[1])}};
}

juce::Colour zuxi_slider::thumbColourFor(juce::Colour resting) const {
    // Disabled outranks held, and held outranks the resting colour.
    return !isEnabled() ? getColourDisabled() : isHeld() ? getColourPressed() : resting;
}

void zuxi_slider::paintTrackAndBars(juce::Graphics& g, const BarRects& rects, juce::Colour barColour) const {
    g.setColour(getColourDisabled());
    g.fillRect(rects.track);
    g.setColour(barColour);
    for (const auto& bar : rects.bars) g.fillRect(bar);
}

void zuxi_slider::paintFramed(juce::Graphics& g, juce::Colour thumbColour, juce::Colour restingFrameColour) const {
    const BarRects rects = computeBarRects(getProportion());
    paintTrackAndBars(g, rects, darkened(getColourCurrent()));
    // A locked slider still shows its value through the bars but has no thumb.
    if (!isLocked()) {
        g.setColour(thumbColourFor(thumbColour));
        g.drawRect(rects.thumb, kThumbOutline);
    }
    g.setColour(isHeld() ? getColourPressed() : restingFrameColour);
    g.drawRect(getLocalBounds());
}

void zuxi_slider::paint(juce::Graphics& g) {
    if (backgroundColour) g.fillAll(*backgroundColour);
    paintFramed(g, getColourCurrent(), getColourDisabled());
}

void zuxi_lumoslider::paint(juce::Graphics& g) {
    const juce::Colour outline = kivThemeGetModuleOutlineColor();
    g.fillAll(backgroundColour.value_or(kivThemeGetModuleCtlsBGColor()));
    paintFramed(g, outline, outline);
}

zuxSliderTravel zuxi_qvlnslider::getTravel() const {
    // Vertical whatever the bounds, unlike the base class, which compares the two sides.
    zuxSliderTravel travel(float(getHeight()), kFaderThumbHeight, true);
    travel.invertedTick = 1;
    travel.pointerReach = float(getWidth()) / 2;
    travel.centreMark = {travel.tick - kFaderLineHeight, travel.tick};
    return travel;
}

void zuxi_qvlnslider::paint(juce::Graphics& g) {
    const BarRects rects = computeBarRects(getProportion());
    paintTrackAndBars(g, rects, getColourDim2());
    if (isLocked()) return;
    const int top = int(rects.thumb.getY()), half = getWidth() / 2;
    g.setColour(thumbColourFor(getColourCurrent()));
    // At width 21 the half is 10, so the right-hand block starts at x 11.
    g.fillRect(thumbSide == kThumbLeft ? 0 : getWidth() - half, top, half, kFaderThumbHeight);
    // The line crosses the whole width and is centred in the thumb: (9 - 3) / 2 puts it 3 pixels
    // below the thumb's top.
    g.fillRect(0, top + (kFaderThumbHeight - kFaderLineHeight) / 2, getWidth(), kFaderLineHeight);
}
