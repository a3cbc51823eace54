/*
 * Draws the logo from vector shapes, defined once in a unit square and scaled to the button at
 * each paint. The wave and letter functions build the paths, logoShapes keeps them, and
 * paintButton picks colour and area by state and variant before drawLogo fills them. The hub is
 * painted last, over the letter, so the drawing order matters.
 */
#include "ctl/zuxi_logo.h"

// The logo is a Q that rings, with two waves spreading to either side.
namespace {

using Point = juce::Point<float>;

constexpr Point kCentre{0.5f, 0.5f};
constexpr float kPi = juce::MathConstants<float>::pi;
// Insets from the edges of the unit square, so a larger one means a smaller circle: 0.4 leaves a
// radius of 0.1, and 0.46615 one of 0.03385.
constexpr float kStretchedHubInset = 0.4f, kSquareHubInset = 0.409f, kDotInset = 0.46615f;
constexpr float kLeft = -kPi / 2, kRight = kPi / 2;  // headings, clockwise from twelve o'clock

// A radius of 0.5 at kRight gives (1, 0.5), the middle of the right edge.
juce::Point<float> polar(float radius, float heading) { return kCentre.getPointOnCircumference(radius, heading); }

// A band of five facets around the centre. A `peak` adds a corner that points outwards from the middle facet.
juce::Path wave(float heading, float innerRadius, float outerRadius, float peak = 0) {
    constexpr int kFacets = 5;
    constexpr float kSpread = 1.5f;
    // The corners run from 0.75 radians before the heading to 0.75 after it, 0.3 apart.
    const auto angleOf = [heading](int corner) { return heading + kSpread * (float(corner) / kFacets - 0.5f); };
    juce::Path path;
    path.startNewSubPath(polar(outerRadius, angleOf(0)));
    for (int corner = 1; corner <= kFacets; ++corner) {
        // Corners 2 and 3 lie 0.15 radians to either side of the heading, so the peak goes in
        // between them. At 0.44 + 0.045 = 0.485 it stays inside the unit square.
        if (peak > 0 && corner == kFacets / 2 + 1) path.lineTo(polar(outerRadius + peak, heading));
        path.lineTo(polar(outerRadius, angleOf(corner)));
    }
    // Walks the inner edge backwards, so that both edges form one closed outline.
    for (int corner = kFacets; corner >= 0; --corner) path.lineTo(polar(innerRadius, angleOf(corner)));
    path.closeSubPath();
    return path;
}

// The bowl, and a tail that hugs its foot and sweeps off to the right.
juce::Path letter() {
    // The first four corners follow the foot of the bowl, which ends at y = 0.73, and stay about
    // 0.02 below it. This leaves a thin gap between bowl and tail.
    constexpr Point kTail[] = {{0.432f, 0.742f}, {0.477f, 0.751f}, {0.523f, 0.751f}, {0.568f, 0.742f}, {0.6f, 0.8f},
                               {0.645f, 0.85f},  {0.705f, 0.887f}, {0.78f, 0.906f},  {0.88f, 0.9f},    {0.8f, 0.955f},
                               {0.71f, 0.975f},  {0.62f, 0.962f},  {0.54f, 0.918f},  {0.485f, 0.862f}, {0.45f, 0.803f}};
    juce::Path path;
    path.addEllipse(juce::Rectangle(0.42f, 0.46f).withCentre(kCentre));
    path.startNewSubPath(kTail[0]);
    for (const Point& corner : std::span(kTail).subspan(1)) path.lineTo(corner);
    path.closeSubPath();
    return path;
}

// In the unit square, in drawing order. The two circles of the hub go over them.
const auto& logoShapes() {
    static const std::array shapes{wave(kLeft, 0.39f, 0.44f, 0.045f), wave(kLeft, 0.265f, 0.34f), letter(),
                                   wave(kRight, 0.265f, 0.34f), wave(kRight, 0.39f, 0.44f, 0.045f)};
    return shapes;
}

}  // namespace

void zuxi_logo::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_button::createFromLayout(record);
    variant = record.param1;
}

void zuxi_logo::paintButton(juce::Graphics& g, bool highlighted, bool down) {
    // The order sets the precedence: disabled beats pressed, and pressed beats on.
    const juce::Colour colour = !isEnabled()                            ? getColourDisabled()
                                : beginPaint(highlighted, down).pressed ? getColourPressed()
                                : isOn()                                ? getColourControlOn()
                                                                        : getColourControl();
    const int side = std::min(getWidth(), getHeight());
    if (variant == kStretched) return drawLogo(g, getLocalBounds(), kStretchedHubInset, colour);
    // A button of 120 by 40 gets a logo of 40 by 40 that starts at x = 40.
    if (variant == kSquare)
        return drawLogo(g, getLocalBounds().withSizeKeepingCentre(side, side), kSquareHubInset, colour);
    // Any other variant, kOutline included, gets just a frame and no logo.
    g.setColour(colour);
    g.drawRect(getLocalBounds(), std::max(int(frameWidth), 0));
}

void zuxi_logo::drawLogo(juce::Graphics& g, juce::Rectangle<int> area, float hubInset, juce::Colour colour) const {
    const auto toArea = juce::AffineTransform::scale(float(area.getWidth()), float(area.getHeight()))
                            .translated(area.getPosition().toFloat());
    // The path is taken by value because it is transformed in place, and the shared shapes must
    // stay in the unit square.
    const auto draw = [&](juce::Path shape, juce::Colour fill) {
        shape.applyTransform(toArea);
        g.setColour(fill);
        g.fillPath(shape);
        if (variant != kStretched) return;
        g.setColour(getColourDisabled());
        // Stroked after the transform, so the outline is equally thick all round however far the
        // logo is stretched.
        g.strokePath(shape, juce::PathStrokeType(1, juce::PathStrokeType::curved));
    };
    const auto circle = [](float inset) {
        juce::Path path;
        path.addEllipse(juce::Rectangle(1.0f, 1.0f).reduced(inset));
        return path;
    };
    for (const juce::Path& shape : logoShapes()) draw(shape, colour);
    // Painting the hub in the background colour makes it look like a hole, in which the dot then
    // sits.
    draw(circle(hubInset), getAppBackgroundColour());
    draw(circle(kDotInset), colour);
}
