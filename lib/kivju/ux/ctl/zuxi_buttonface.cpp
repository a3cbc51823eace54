#include "ctl/zuxi_buttonface.h"

#include <numbers>

#include "zux_codes.h"

juce::Path zuxPolygon(std::initializer_list<juce::Point<float>> corners) {
    juce::Path path;
    path.startNewSubPath(*corners.begin());
    for (const auto& corner : std::span(corners).subspan(1)) path.lineTo(corner);
    path.closeSubPath();
    return path;
}

juce::Rectangle<float> zuxCentredSquare(juce::Rectangle<float> area) {
    const float side = std::min(area.getWidth(), area.getHeight());
    const auto offset = [side](float length) { return float(int(length - side) / 2); };
    return {area.getX() + offset(area.getWidth()), area.getY() + offset(area.getHeight()), side, side};
}

void zuxStroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width) {
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

namespace {

using Rect = juce::Rectangle<float>;

constexpr float kMarkerLine = 2;
constexpr float kTabLine = 3;

Rect shrunk(Rect r, float share) {
    return r.withSizeKeepingCentre(r.getWidth() * (1 - share), r.getHeight() * (1 - share));
}

juce::Path rectangle(Rect r) {
    juce::Path path;
    path.addRectangle(r);
    return path;
}

juce::Path ellipse(Rect r) {
    juce::Path path;
    path.addEllipse(r);
    return path;
}

void fill(juce::Graphics& g, const juce::Path& path, juce::Colour colour) {
    g.setColour(colour);
    g.fillPath(path);
}

// Which half a style lights: the first or the second, of the outline's usual split or of the one across it.
struct Half {
    bool across, first, withMarker;
};

// A marker that is cut out of the lit half unless the button is on.
void paintCutMarker(juce::Graphics& g, const zuxButtonFace& face, const juce::Path& marker) {
    fill(g, marker, face.on && !face.pressed ? face.fill : face.background);
    if (face.pressed) zuxStroke(g, marker, face.fill, kMarkerLine);
}

// An outline gives the shapes that the styles fill: whole, core (the whole shrunk by a share), halves and frame.

struct RectangleOutline {
    const zuxButtonFace& face;
    Rect inner = face.area.reduced(std::min(3.0f, 0.11f * std::min(face.area.getWidth(), face.area.getHeight())));

    juce::Path whole() const { return rectangle(inner); }
    juce::Path core(float share) const { return rectangle(shrunk(inner, share)); }

    void paintHalf(juce::Graphics& g, Half half) const {
        const bool stacked = (face.area.getHeight() > face.area.getWidth()) != half.across;
        const auto centre = inner.getCentre();
        const Rect first = stacked ? inner.withBottom(centre.y) : inner.withLeft(centre.x);
        const Rect second = stacked ? inner.withTop(centre.y) : inner.withRight(centre.x);
        fill(g, rectangle(half.first ? first : second), face.fill);
        const float diameter = std::min(inner.getWidth(), inner.getHeight()) / 2;
        if (half.withMarker) paintCutMarker(g, face, ellipse(inner.withSizeKeepingCentre(diameter, diameter)));
    }

    void paintFrame(juce::Graphics& g) const {
        g.setColour(face.ink);
        if (face.frameWidth > 0) g.drawRect(face.area, float(face.frameWidth));
    }
};

struct CircleOutline {
    const zuxButtonFace& face;
    Rect ring = shrunk(zuxCentredSquare(face.area), 0.11f);
    Rect inner = shrunk(ring, 0.15f);

    juce::Path whole() const { return ellipse(inner); }
    juce::Path core(float share) const { return ellipse(shrunk(inner, share)); }

    void paintHalf(juce::Graphics& g, Half half) const {
        // In half turns, clockwise from twelve o'clock.
        const float start = (half.first ? 2.0f : 1.0f) - (half.across ? 0.5f : 0.0f);
        const float gap = face.pressed ? 0.035f : 0.015f;
        constexpr float pi = std::numbers::pi_v<float>;
        juce::Path segment;
        segment.addPieSegment(inner, (start + gap) * pi, (start + 1 - gap) * pi, half.withMarker ? 0.42f : 0.37f);
        fill(g, segment, face.fill);
        if (!half.withMarker)
            fill(g, core(0.42f), face.fill);
        else if (face.pressed)
            zuxStroke(g, core(0.7f), face.fill, kMarkerLine);
        else if (face.on)
            fill(g, core(0.7f), face.fill);
    }

    void paintFrame(juce::Graphics& g) const {
        g.setColour(face.ink);
        if (face.frameWidth > 0) g.drawEllipse(ring, float(face.frameWidth));
    }
};

struct TabOutline {
    const zuxButtonFace& face;
    float w = face.area.getWidth(), h = face.area.getHeight();
    float slant = h / 2;

    // The parallelogram in `r` that leans forward like the tab.
    static juce::Path leaning(Rect r) {
        const float shift = r.getHeight() / 2;
        return zuxPolygon({r.getBottomLeft(), r.getTopLeft().translated(shift, 0), r.getTopRight(),
                           r.getBottomRight().translated(-shift, 0)});
    }

    juce::Path whole() const { return outline(face.area); }
    juce::Path outline(Rect r) const {
        if (!(face.flagsA & kZuxTabSlantBack)) return leaning(r);
        const float shift = r.getHeight() / 2;
        return zuxPolygon({r.getBottomLeft().translated(shift, 0), r.getTopLeft(),
                           r.getTopRight().translated(-shift, 0), r.getBottomRight()});
    }
    juce::Path core(float share) const { return leaning(shrunk(face.area, share)); }

    void paintHalf(juce::Graphics& g, Half half) const {
        const Rect right = face.area.withLeft((w - slant) / 2), left = face.area.withRight((w + slant) / 2);
        const Rect top(slant / 2, 0, w - slant / 2, h / 2), bottom = top.withPosition(0, h / 2);
        fill(g, leaning(half.across ? (half.first ? top : bottom) : (half.first ? right : left)), face.fill);
        if (half.withMarker) paintCutMarker(g, face, core(0.5f));
    }

    // Inside the area, so that the edges along the top and bottom keep their whole width and the points their tips.
    void paintFrame(juce::Graphics& g) const {
        zuxStroke(g, outline(face.area.reduced(kTabLine / 2)), face.ink, kTabLine);
    }
};

template <class Outline>
void paintStyle(juce::Graphics& g, const Outline& outline) {
    const zuxButtonFace& face = outline.face;
    const bool inverted = face.flagsA & kZuxInverted, first = face.on != inverted, lit = face.on || face.pressed;
    const auto paintDot = [&](float share) {
        if (lit) fill(g, inverted ? outline.whole() : outline.core(share), face.fill);
        if (inverted) fill(g, outline.core(share), face.background);
    };
    switch (face.flagsA & kZuxStyleMask) {
        case kZuxStyleFillOn:
            if (lit) fill(g, outline.whole(), face.fill);
            break;
        case kZuxStyleFillOff:
            if (face.pressed || !face.on) fill(g, outline.whole(), face.fill);
            break;
        case kZuxStyleDotSmall: paintDot(0.8f); break;
        case kZuxStyleDotMedium: paintDot(0.6f); break;
        case kZuxStyleDotLarge: paintDot(0.4f); break;
        case kZuxStyleHalf: outline.paintHalf(g, {false, first, false}); break;
        case kZuxStyleHalfMarker: outline.paintHalf(g, {false, first, true}); break;
        case kZuxStyleCrossHalf: outline.paintHalf(g, {true, first, false}); break;
        case kZuxStyleCrossMarker: outline.paintHalf(g, {true, first, true}); break;
        default: break;
    }
    outline.paintFrame(g);
}

}  // namespace

void zuxPaintButtonFace(juce::Graphics& g, const zuxButtonFace& face) {
    if (face.flagsA & kZuxTab)
        paintStyle(g, TabOutline{face});
    else if (face.flagsA & kZuxCircular)
        paintStyle(g, CircleOutline{face});
    else
        paintStyle(g, RectangleOutline{face});
}
