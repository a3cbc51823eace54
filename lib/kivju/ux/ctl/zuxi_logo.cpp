#include "ctl/zuxi_logo.h"

// The logo is a Q that rings, with two waves spreading to either side.
namespace {

using Point = juce::Point<float>;

constexpr Point kCentre{0.5f, 0.5f};
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kStretchedHubInset = 0.4f, kSquareHubInset = 0.409f, kDotInset = 0.46615f;
constexpr float kLeft = -kPi / 2, kRight = kPi / 2;

// Adds a polygon that goes out along one edge and back along the other. `edge(t, side)` is the point at t (0 to 1) on
// side +1 or -1; the sides meet at t = 1, and also at t = 0 when `pointedStart`.
void addRibbon(juce::Path& path, int points, bool pointedStart, auto edge) {
    const int stepsOut = points / 2 + (pointedStart ? points % 2 : 0);
    const int stepsBack = pointedStart ? points - stepsOut : stepsOut;
    path.startNewSubPath(edge(0.0f, 1.0f));
    for (int i = 1; i <= stepsOut; ++i) path.lineTo(edge(float(i) / float(stepsOut), 1.0f));
    for (int i = stepsBack - 1; i >= (pointedStart ? 1 : 0); --i) path.lineTo(edge(float(i) / float(stepsBack), -1.0f));
    path.closeSubPath();
}

juce::Path wave(int points, float heading, float radius, float thickness, float spread) {
    juce::Path path;
    addRibbon(path, points, true, [=](float t, float side) {
        const float swell = thickness / 2 * std::sin(kPi * t);
        return kCentre.getPointOnCircumference(radius + side * swell, heading + spread * (t - 0.5f));
    });
    return path;
}

juce::Path letter() {
    juce::Path path;
    path.addEllipse(juce::Rectangle(0.39f, 0.43f).withCentre(kCentre));
    // The tail: one stroke that leaves the bowl downwards and thins out to the right.
    addRibbon(path, 15, false, [](float t, float side) {
        constexpr Point pivot{0.775f, 0.63f};
        const float halfWidth = 0.062f * (1 - t * t);
        return pivot.getPointOnCircumference(0.275f - side * halfWidth, kLeft - 1.75f * t);
    });
    return path;
}

// In the unit square, in drawing order. The two circles of the hub go over them.
const auto& logoShapes() {
    static const std::array shapes{
        wave(13, kLeft, 0.44f, 0.07f, 1.5f),    wave(12, kLeft, 0.305f, 0.085f, 1.6f), letter(),
        wave(12, kRight, 0.305f, 0.085f, 1.6f), wave(13, kRight, 0.44f, 0.07f, 1.5f),
    };
    return shapes;
}

}  // namespace

void zuxi_logo::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_button::createFromLayout(record);
    variant = record.param1;
}

void zuxi_logo::paintButton(juce::Graphics& g, bool highlighted, bool down) {
    const juce::Colour colour = !isEnabled()                            ? getColourDisabled()
                                : beginPaint(highlighted, down).pressed ? getColourPressed()
                                : isOn()                                ? getColourControlOn()
                                                                        : getColourControl();
    const int side = std::min(getWidth(), getHeight());
    if (variant == kStretched) return drawLogo(g, getLocalBounds(), kStretchedHubInset, colour);
    if (variant == kSquare)
        return drawLogo(g, getLocalBounds().withSizeKeepingCentre(side, side), kSquareHubInset, colour);
    g.setColour(colour);
    g.drawRect(getLocalBounds(), std::max(int(frameWidth), 0));
}

void zuxi_logo::drawLogo(juce::Graphics& g, juce::Rectangle<int> area, float hubInset, juce::Colour colour) const {
    const auto toArea = juce::AffineTransform::scale(float(area.getWidth()), float(area.getHeight()))
                            .translated(area.getPosition().toFloat());
    const auto draw = [&](juce::Path shape, juce::Colour fill) {
        shape.applyTransform(toArea);
        g.setColour(fill);
        g.fillPath(shape);
        if (variant != kStretched) return;
        g.setColour(getColourDisabled());
        g.strokePath(shape, juce::PathStrokeType(1, juce::PathStrokeType::curved));
    };
    const auto circle = [](float inset) {
        juce::Path path;
        path.addEllipse(juce::Rectangle(1.0f, 1.0f).reduced(inset));
        return path;
    };
    for (const juce::Path& shape : logoShapes()) draw(shape, colour);
    draw(circle(hubInset), getAppBackgroundColour());
    draw(circle(kDotInset), colour);
}
