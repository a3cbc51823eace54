/*
 * Paints the static artwork behind the other panels from tables of cords and arcs in design
 * pixels. paint() fills the background, scales the context once and then draws from back to front,
 * with colours taken from the theme at that moment. The result is cached as an image until a
 * repaint.
 */
#include "panels/ux_mainbg.h"

#include "ctl/zuxi_buttonface.h"
#include "kiv_theme.h"

// Everything here is in design pixels. Angles are radians, clockwise from twelve o'clock.
namespace {

using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

constexpr float kRightEdge = 1024;
// The hole is painted over the node, which leaves a ring (16 - 8) / 2 = 4 wide.
constexpr float kCordWidth = 9, kNodeSize = 16, kNodeHoleSize = 8;
constexpr float kConnectorWidth = 7, kGlyphLine = 3, kHaloGap = 9;

struct Cord {
    Point from, to;
    bool hasNode = true;  // at its start
};

struct Arc {
    zuxRect circle;
    // The hole's size as a share of the circle's: 0.965 of 436 leaves a band of 436 * 0.035 / 2,
    // about 7.6 wide.
    float from, to, innerProportion;
};

// clang-format off
constexpr Cord kCords[] = {
    {{120, 170}, {220, 170}}, {{220, 170}, {350, 0}},
    {{220, 250}, {120, 250}}, {{120, 250}, {0, 355}},
    {{157, 482}, {35, 482}},  {{35, 482},  {0, 455}},
    {{735, 165}, {812, 250}}, {{812, 250}, {912, 250}}, {{912, 250}, {kRightEdge, 110}},
    {{812, 330}, {912, 330}}, {{912, 330}, {kRightEdge, 455}},
    {{kRightEdge - 275, -1}, {kRightEdge - 255, 11}, false}, {{kRightEdge - 255, 11}, {kRightEdge, 11}},
};

constexpr Cord kConnectors[] = {{{560, 75}, {560, 188}}, {{729, 425}, {773, 442}}};
// The angles are past a full turn of 6.283, so the arc runs from 0.18 to 1.73, from just after
// twelve to just after three o'clock. The connectors above meet its two ends.
constexpr Arc kRingArc{{301, 177, 436, 436}, 6.462f, 8.014f, 0.965f};

constexpr Arc kClusterArcs[] = {
    {{360, 180, 67, 67}, 3.44f, 4.27f, 0.95f}, {{368, 188, 51, 51}, 3.19f, 4.5f, 0.965f},
    {{298, 234, 70, 70}, 0.53f, 1.38f, 0.95f}, {{306, 242, 54, 54}, 0.30f, 1.7f, 0.965f},
};
// clang-format on

void fillArc(juce::Graphics& g, const Arc& arc) {
    juce::Path path;
    path.addPieSegment(arc.circle.toJuce().toFloat(), arc.from, arc.to, arc.innerProportion);
    g.fillPath(path);
}

void paintCords(juce::Graphics& g) {
    g.setColour(kivThemeGetDrawColor_B());
    for (const Cord& cord : kCords) {
        g.drawLine({cord.from, cord.to}, kCordWidth);
        if (cord.hasNode) g.fillEllipse(Rect(kNodeSize, kNodeSize).withCentre(cord.from));
    }
    // The holes wait for a second pass, so that no cord runs across one, whatever the order of the
    // table.
    g.setColour(kivThemeGetAppBGColor());
    for (const Cord& cord : kCords)
        if (cord.hasNode) g.fillEllipse(Rect(kNodeHoleSize, kNodeHoleSize).withCentre(cord.from));
}

void paintHalo(juce::Graphics& g, Rect circle, juce::Colour outer, juce::Colour inner) {
    g.setColour(outer);
    g.drawEllipse(circle, 1);
    g.setColour(inner);
    g.drawEllipse(circle.reduced(kHaloGap), 2);
}

// A bracket and a bow that bulge from the middle of `box`: to the right for `side` 1, to the left for -1.
void paintSideGlyph(juce::Graphics& g, Rect box, float side, Point bowOffset) {
    // Both arguments are shares of the box. With a left edge of -60 and a width of 200, at(0.14f,
    // ...) is x = 68 for side 1.
    const auto at = [=](float out, float down) { return box.getRelativePoint(0.5f + side * out, down); };
    juce::Path bracket;
    bracket.startNewSubPath(at(0, 0));
    for (const Point corner : {at(0, 0.195f), at(0.14f, 0.195f), at(0.14f, 0.805f), at(0, 0.805f), at(0, 1)})
        bracket.lineTo(corner);
    zuxStroke(g, bracket, kivThemeGetDrawColor_B(), kGlyphLine);

    juce::Path bow;
    // The vertical offset is negated here and not at the other end, so a positive one lengthens
    // the bow both ways.
    bow.startNewSubPath(at(0, 0).translated(bowOffset.x, -bowOffset.y));
    bow.cubicTo(at(0.3f, 1 / 3.0f), at(0.3f, 2 / 3.0f), at(0, 1) + bowOffset);
    zuxStroke(g, bow, kivThemeGetDrawColor_C(), kGlyphLine);
}

}  // namespace

void ux_mainbg::applyLayoutRects(const zuxRectTable& rects) {
    zux_view::applyLayoutRects(rects);
    // The scope and the meters move in front of it all the time.
    setOpaque(true);
    // What moves in front then uncovers the cached image instead of running paint() again. The
    // repaint() in onFlagsChanged renews it.
    setBufferedToImage(true);
    activate();
}

void ux_mainbg::paint(juce::Graphics& g) {
    g.fillAll(kivThemeGetAppBGColor().withAlpha(1));
    g.addTransform(juce::AffineTransform::scale(getUIScale().x, getUIScale().y));
    paintCords(g);

    g.setColour(kivThemeGetDrawColor_A());
    fillArc(g, kRingArc);
    for (const Cord& connector : kConnectors) g.drawLine({connector.from, connector.to}, kConnectorWidth);
    paintHalo(g, {692, 122, 86, 86}, kivThemeGetDrawColor_C(), kivThemeGetDrawColor_A());

    g.setColour(getColourControl(kColourSetC));
    for (const Arc& arc : kClusterArcs) fillArc(g, arc);
    paintHalo(g, {280, 153, 93, 93}, getColourDim(kColourSetC), getColourControl(kColourSetC));

    paintSideGlyph(g, {-60, 130, 200, 160}, 1, {-4, 1});
    paintSideGlyph(g, {888, 210, 200, 160}, -1, {});
}
