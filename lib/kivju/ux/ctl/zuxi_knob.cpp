/*
 * Draws knobs and turns drags on the endless one into values. Painting picks a large or a small
 * style by size and takes its angles from the virtual getFace, so the endless knob changes only
 * the angles and shares the drawing. That knob keeps its own position, which wraps around, and
 * derives the value from it.
 */
#include "ctl/zuxi_knob.h"

namespace {

constexpr int kLayoutSnapSteps = 1000;
constexpr int kLargestSmallRadius = 10;
constexpr float kArcInnerRadius = 0.65f;
constexpr float kTurnsPerPixel = 0.003f;
constexpr float kFullTurn = juce::MathConstants<float>::twoPi;

}  // namespace

zuxi_knob::zuxi_knob(zuxParent parent, FourCC knobKind) : zuxi_valuecontrol(parent, knobKind, RotaryVerticalDrag) {
    setFlagsA(uint32_t(zuxArcMode::kFromStart));
}

void zuxi_knob::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_valuecontrol::createFromLayout(record);
    // Must follow the base call, since setting a range ends the snapping.
    setSnapSteps(kLayoutSnapSteps);
}

zuxi_knob::Face zuxi_knob::getFace() const {
    const float proportion = getProportion();
    return {{kKnobStartAngle, kKnobEndAngle}, zuxKnobMarks(getArcStyle(), proportion), zuxKnobAngle(proportion)};
}

void zuxi_knob::paint(juce::Graphics& g) {
    // A side of 26 gives radius 11 and the large style, 25 gives 10 and the small one; below 6
    // nothing is drawn.
    const int side = std::min(getWidth(), getHeight()), radius = side / 2 - 2;
    const auto square = getLocalBounds().withSizeKeepingCentre(side, side).toFloat();
    if (radius > kLargestSmallRadius)
        paintLarge(g, square, float(radius), getFace());
    else if (radius > 0)
        paintSmall(g, square.getCentre(), float(radius), getFace());
}

// Two hairline rings and a centre dot, with the value's broad arc over them.
void zuxi_knob::paintLarge(juce::Graphics& g, juce::Rectangle<float> square, float radius, const Face& face) const {
    // This is the size of a ring's hole relative to the ring: at side 50 it is 0.93, so a ring of
    // radius 22 is about 1.5 pixels thick.
    const float hairline = 0.95f - 1 / square.getWidth();
    // Truncating keeps the insets at whole pixels. At side 50 the radius is 23, and the share 0.96
    // takes off 22 pixels on each side, which leaves a dot of 6.
    const auto inset = [&](float share) { return square.reduced(std::trunc(share * radius)); };
    juce::Path body;
    for (const float share : {0.15f, hairline * 0.59f * 0.75f})
        body.addPieSegment(inset(share), face.travel.from, face.travel.to, hairline);
    body.addEllipse(inset(0.96f));
    g.setColour(!isEnabled() ? getColourDisabled() : isHeld() ? getColourPressed() : getColourDim());
    g.fillPath(body);

    juce::Path arc;
    const auto circle = square.withSizeKeepingCentre(2 * radius, 2 * radius);
    for (const zuxMark& mark : face.lit)
        if (!mark.isEmpty()) arc.addPieSegment(circle, mark.from, mark.to, kArcInnerRadius);
    g.setColour(isEnabled() ? getColourControl() : getColourDisabled());
    g.fillPath(arc);
}

// A ring with a pointer.
void zuxi_knob::paintSmall(juce::Graphics& g, juce::Point<float> centre, float radius, const Face& face) const {
    const float diameter = 2 * radius;
    const bool usable = isEnabled() && Component::isEnabled();
    g.setColour(!usable ? getColourDisabled() : isHeld() ? getColourPressed() : getColourControl());
    // At radius 10 the stroke ends 9 pixels from the centre, so the pointer stands out by one.
    g.drawEllipse(juce::Rectangle(0.8f * diameter, 0.8f * diameter).withCentre(centre), 0.1f * diameter);
    g.drawLine({centre, centre.getPointOnCircumference(radius, face.pointer)}, 0.2f * diameter);
}

void zuxi_knob_rotary::mouseDown(const juce::MouseEvent& event) {
    // Cleared before the base call, so that whatever the press sets off already reads 0.
    totalDelta = 0;
    zuxi_knob::mouseDown(event);
}

void zuxi_knob_rotary::dragTo(const juce::MouseEvent& event) {
    lastDelta = takeMovement(event) * kTurnsPerPixel;
    if (lastDelta == 0) return;
    // The total is not wrapped and can pass a whole turn in either direction. Both deltas are up
    // to date before editValue, because the target may read them from there.
    totalDelta += lastDelta;
    position += lastDelta;
    // Keeps the fraction of a turn: 1.2 becomes 0.2 and -0.1 becomes 0.9. The value thus jumps
    // from one end of the range to the other.
    if (position < 0 || position > 1) position -= std::floor(position);
    repaint();
    editValue(std::lerp(getMinimum(), getMaximum(), position));
}

zuxi_knob::Face zuxi_knob_rotary::getFace() const {
    // The lit tick begins at the angle, or ends at it when inverted.
    const float angle = position * kFullTurn, from = hasFlagsA(kZuxInverted) ? angle - kKnobTickAngle : angle;
    return {{0, kFullTurn}, {zuxMark{from, from + kKnobTickAngle}}, angle};
}
