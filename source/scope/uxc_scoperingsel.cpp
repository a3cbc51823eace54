/*
 * Draws a ring of equal slices and turns clicks on it into a selected segment or a zoom step.
 * setMode decides which of the two applies and how many slices there are; a count of zero or less
 * leaves no slice to hit or draw. A press counts as a click only if the button is let go over the
 * same slice. Zoom and trigger settings are just stored here: a gesture end announces a change,
 * and the getters give the values.
 */
#include "scope/uxc_scoperingsel.h"

#include "kiv_theme.h"

namespace {

using Ring = uxc_scoperingsel;

constexpr float kXSteps[] = {0.2f, 0.4f, 0.6f, 0.8f, 1, 1.5f, 2, 3.5f, 5, 7.5f, 10};
// Must be as long as kXSteps, as kStepCount bounds both indices. Both tables have 1 at kUnityStep.
constexpr float kGains[] = {0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.4f, 1.6f, 1.8f, 2, 2.2f};
constexpr int kStepCount = int(std::size(kXSteps));
constexpr int kZoomSlices = 5;  // the one at the bottom holds the buttons
constexpr int kTriggerGroup = 347;

constexpr float kOuterMargin = 5, kOutlineWidth = 3;
// Angles in radians; a reach is the far radius of a band over its near one.
constexpr float kDividerHalfAngle = 0.006f, kDividerReach = 1.21f;
// On a ring 400 pixels wide a slice reaches from radius 165 to 190, 5 clear of both outlines.
constexpr float kSliceGapAngle = 0.02f, kSliceLift = 5, kSliceReach = 1.152f;

constexpr zuxViewLayoutRec glyph(FourCC kind, FourCC id, int x, int y, std::string_view icon) {
    return zuxRec(kind, id, {x, y, 35, 35}).withText(icon).font(kZuxFontIcons, 2).withFlagsB(kZuxTextCentred);
}

constexpr zuxViewLayoutRec toggle(FourCC id, int x, int y, std::string_view icon) {
    return glyph(kZuxButton, id, x, y, icon).withFlagsA(kZuxModeToggle | kZuxDim);
}

// clang-format off
constexpr zuxViewLayoutRec kLayout[] = {
    toggle(Ring::kHold,     182, 360, "\uF04C"),
    toggle(Ring::kTrigger1, 102, 340, "\uF192"),
    toggle(Ring::kTrigger2, 141, 354, "\uF192"),
    toggle(Ring::kTrigger3, 223, 354, "\uF192"),
    toggle(Ring::kTrigger4, 262, 340, "\uF192"),
    glyph(kZuxLabel, Ring::kXStepUp,    13, 237, "\uF060"),
    glyph(kZuxLabel, Ring::kXStepDown,  70,  45, "\uF061"),
    glyph(kZuxLabel, Ring::kGainUp,    290,  45, "\uF062"),
    glyph(kZuxLabel, Ring::kGainDown,  350, 237, "\uF063"),
};
// clang-format on

constexpr FourCC kTriggerButtons[] = {Ring::kTrigger1, Ring::kTrigger2, Ring::kTrigger3, Ring::kTrigger4};

// Relies on the consecutive ids of the trigger buttons: kTrigger3 gives 3. That leaves 0 for no
// button.
int triggerModeOf(FourCC button) { return int(button - Ring::kTrigger1) + 1; }

// The part of a ring between `circle` and one that is `reach` times as large.
void addBand(juce::Path& path, juce::Rectangle<float> circle, float from, float to, float reach) {
    const auto outer = circle.withSizeKeepingCentre(circle.getWidth() * reach, circle.getHeight() * reach);
    // The hole is given as a proportion of the outer circle, so 1 / reach brings it back to
    // `circle`: 320 wide with a reach of 1.21 gives 387.2 outside and 320 inside.
    path.addPieSegment(outer, from, to, 1 / reach);
}

}  // namespace

// The slice at the bottom, number 3, has no entry, so availableZoom refuses it.
const Ring::Zoom Ring::kZooms[] = {
    {1, kXStepDown, &Ring::xStepIndex, -1},
    {2, kXStepUp, &Ring::xStepIndex, 1},
    {4, kGainDown, &Ring::gainIndex, -1},
    {5, kGainUp, &Ring::gainIndex, 1},
};

void uxc_scoperingsel::createWithBounds(zuxRect rect) {
    boundsAndCreate(rect, kLayout);
    for (const FourCC button : kTriggerButtons) findChild(button)->setProperty(kZuxPropRadioGroup, kTriggerGroup);
    // A key would toggle a button without a committed gesture.
    for (auto* child : getChildren()) child->setWantsKeyboardFocus(false);
    setBufferedToImage(true);  // it lies over the moving trace
    setMode(kScopeOutput, kScopeKindNone);
    activate();
}

void uxc_scoperingsel::setMode(int mode, int kind) {
    segmentMode = mode != kScopeOutput;
    sliceCount = segmentMode ? kind : kZoomSlices;
    // A selection survives if the new oscillator has it: when the kind drops from 5 to 3, segment
    // 2 stays and segment 4 is cleared.
    if (!segmentMode || getValue() > float(kind)) setValue(0);
    forEachChild([this](zux& child) { child.setVisible(!segmentMode); });
    updateZoomLabels();
    repaint();
}

void uxc_scoperingsel::setEditState(int newEditMode, int segment) {
    editMode = newEditMode;
    setValue(float(segment));
    repaint();
}

void uxc_scoperingsel::setTriggerMode(int newMode) {
    triggerMode = newMode;
    // Mode 0 matches no button and turns all four off.
    for (const FourCC button : kTriggerButtons) findChild(button)->setOn(triggerModeOf(button) == triggerMode);
}

float uxc_scoperingsel::getXStep() const { return kXSteps[xStepIndex]; }
float uxc_scoperingsel::getGain() const { return kGains[gainIndex]; }

void uxc_scoperingsel::onChildGestureEnd(zux& child, bool committed) {
    if (!committed) return;
    if (child.getId() == kHold) {
        hold = child.isOn();
    } else {  // a second click on the active trigger lets the trace run free
        const int clicked = triggerModeOf(child.getId());
        setTriggerMode(clicked == triggerMode ? 0 : clicked);
    }
    zux_view::onChildGestureEnd(child, true);
}

juce::Rectangle<float> uxc_scoperingsel::getOuterRect() const {
    return getLocalBounds().toFloat().reduced(kOuterMargin * getUIScale().x, kOuterMargin * getUIScale().y);
}

juce::Rectangle<float> uxc_scoperingsel::getInnerRect() const {
    return getLocalBounds().reduced(int(kBandWidth * getUIScale().x), int(kBandWidth * getUIScale().y)).toFloat();
}

bool uxc_scoperingsel::hitRing(juce::Point<float> point) const {
    const auto isInside = [point](juce::Rectangle<float> ellipse) {
        const auto offset = point - ellipse.getCentre();
        // Dividing by the full width and height puts the edge at 0.5 on both axes, so the test
        // also holds for an ellipse.
        return std::hypot(offset.x / ellipse.getWidth(), offset.y / ellipse.getHeight()) < 0.5f;
    };
    return isInside(getOuterRect()) && !isInside(getInnerRect());
}

int uxc_scoperingsel::segmentAt(juce::Point<float> point) const {
    if (sliceCount <= 0) return 0;
    float clockwise = getInnerRect().getCentre().getAngleToPoint(point);
    if (clockwise < 0) clockwise += juce::MathConstants<float>::twoPi;
    // The angle grows clockwise but the slices are numbered the other way. With five slices, nine
    // o'clock is 270 degrees, 270 / 72 truncates to 3, and 5 - 3 is slice 2. Rounding can bring a
    // point just left of twelve to a full turn; the lower bound keeps it in slice 1.
    return std::max(sliceCount - int(clockwise / getSliceAngle()), 1);
}

bool uxc_scoperingsel::isOverPressedSlice(juce::Point<float> point) const {
    return pressedSlice > 0 && hitRing(point) && segmentAt(point) == pressedSlice;
}

// Null for a slice that does not zoom, or that can go no further.
const Ring::Zoom* uxc_scoperingsel::availableZoom(int slice) const {
    const Zoom* zoom = std::ranges::find(kZooms, slice, &Zoom::slice);
    if (zoom == std::end(kZooms)) return nullptr;
    // Indices run from 0 to 10, so one at 10 cannot go up.
    return juce::isPositiveAndBelow(this->*zoom->index + zoom->direction, kStepCount) ? zoom : nullptr;
}

void uxc_scoperingsel::mouseDown(const juce::MouseEvent& event) {
    if (!event.mods.isLeftButtonDown() || !hitRing(event.position)) return;
    const int slice = segmentAt(event.position);
    // Around the output, a slice without an available zoom does not even take the press.
    pressedSlice = segmentMode || availableZoom(slice) ? slice : 0;
    showPressed = pressedSlice > 0;
    repaint();
}

void uxc_scoperingsel::mouseDrag(const juce::MouseEvent& event) {
    const bool over = isOverPressedSlice(event.position);
    // pressedSlice stays when the pointer leaves, so coming back lights the slice again.
    if (std::exchange(showPressed, over) != over) repaint();
}

void uxc_scoperingsel::mouseUp(const juce::MouseEvent& event) {
    // Tested before the press is cleared, as the test needs pressedSlice.
    const bool isClick = isOverPressedSlice(event.position);
    const int slice = std::exchange(pressedSlice, 0);
    showPressed = false;
    repaint();
    // Last, when the press is fully cleared, because a listener may change this ring in turn.
    if (isClick) clickSlice(slice);
}

void uxc_scoperingsel::clickSlice(int slice) {
    if (segmentMode) {
        setValue(slice == int(getValue()) ? 0 : float(slice));
        notifyGestureEnd();
    } else if (const Zoom* zoom = availableZoom(slice)) {
        this->*zoom->index += zoom->direction;
        updateZoomLabels();
        // The base method is called directly, since the override in this class would take the
        // arrow for a trigger button.
        zux_view::onChildGestureEnd(*findChild(zoom->arrow), true);
    }
}

// An arrow changes colour once the zoom has gone its way from unity, and dims at the end.
void uxc_scoperingsel::updateZoomLabels() {
    for (const Zoom& zoom : kZooms) {
        // With an index of 6 the up arrow gets 2 and is past unity; the down arrow gets -2 and is
        // not.
        const bool notPastUnity = (this->*zoom.index - kUnityStep) * zoom.direction <= 0;
        findChild(zoom.arrow)
            ->setFlagsA((notPastUnity ? kZuxFamilyB : kZuxFamilyA) | (availableZoom(zoom.slice) ? 0 : kZuxDim2));
    }
}

void uxc_scoperingsel::fillSlice(juce::Graphics& g, int slice, juce::Colour colour) const {
    if (!scopeHasSegment(sliceCount, slice)) return;
    // Slice n starts n slice widths anticlockwise from twelve, which matches segmentAt: slice 2 of
    // 5 runs from -144 to -72 degrees.
    const float start = -float(slice) * getSliceAngle();
    juce::Path band;
    addBand(band, getInnerRect().expanded(kSliceLift * getUIScale().x, kSliceLift * getUIScale().y),
            start + kSliceGapAngle, start + getSliceAngle() - kSliceGapAngle, kSliceReach);
    g.setColour(colour);
    g.fillPath(band);
}

void uxc_scoperingsel::paint(juce::Graphics& g) {
    juce::Path dividers;
    // A count of zero or less skips the loop, and with it the division in getSliceAngle.
    for (int i = 0; i < sliceCount; ++i) {
        const float angle = -float(i) * getSliceAngle();
        addBand(dividers, getInnerRect(), angle - kDividerHalfAngle, angle + kDividerHalfAngle, kDividerReach);
    }
    g.setColour(getColourControl(kColourSetC));
    g.fillPath(dividers);

    const bool xy = scopeEditsXY(editMode);
    fillSlice(g, int(getValue()), getColourDim2(xy ? kColourSetA : kColourSetC));
    if (showPressed) fillSlice(g, pressedSlice, xy ? getColourControl(kColourSetA) : getColourPressed(kColourSetC));

    const float line = kOutlineWidth * getUIScale().x;
    g.setColour(getColourControl(kColourSetC));
    g.drawEllipse(getOuterRect(), line);
    g.setColour(getColourDim2(kColourSetC));
    g.drawEllipse(getInnerRect(), line);
}
