#include "ctl/zuxi_button_variants.h"

#include <numbers>

#include "ctl/zuxi_buttonface.h"

namespace {

constexpr float kShapeLine = 3;

juce::Path polygonOf(uint32_t shapeCode, juce::Rectangle<float> area) {
    // Any bit of its byte sets an orientation.
    const bool mirrored = shapeCode & (kZuxShapeMirrored * 0xFF), flipped = shapeCode & (kZuxShapeFlipped * 0xFF);
    const auto corner = [=](float x, float y) {  // from the bottom left of the plain orientation
        return juce::Point(mirrored ? area.getRight() - x : area.getX() + x,
                           flipped ? area.getY() + y : area.getBottom() - y);
    };
    const float w = area.getWidth(), h = area.getHeight();
    switch (shapeCode & kZuxShapeMask) {
        case kZuxShapeRightTriangle: return zuxPolygon({corner(0, 0), corner(w, 0), corner(w, h)});
        case kZuxShapeTriangle: return zuxPolygon({corner(0, 0), corner(w, 0), corner(w / 2, h)});
        default: return zuxPolygon({corner(0, h), corner(w - h / 2, h), corner(w, 0), corner(h / 2, 0)});
    }
}

// The sine-wave sign. It is drawn, because few fonts have U+223F.
juce::Path sineSign(juce::Rectangle<float> circle) {
    constexpr int kSegments = 32;
    const auto box = circle.reduced(0.2f * circle.getWidth(), 0.32f * circle.getHeight());
    juce::Path path;
    path.startNewSubPath(box.getRelativePoint(0.0f, 0.5f));
    for (int i = 1; i <= kSegments; ++i) {
        const float phase = float(i) / kSegments;
        path.lineTo(box.getRelativePoint(phase, 0.5f - 0.5f * std::sin(2 * std::numbers::pi_v<float> * phase)));
    }
    return path;
}

}  // namespace

void zuxi_button_shape::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_button::createFromLayout(record);
    shapeCode = record.style;
}

void zuxi_button_shape::paintButton(juce::Graphics& g, bool highlighted, bool down) {
    const Inks inks = beginPaint(highlighted, down);
    const auto outline = !isEnabled() && hasFlagsA(kZuxKeepFrameColour) ? getColourControl() : frameColour;
    const auto fill = inks.pressed ? inks.pressFill : isOn() ? secondColour : getAppBackgroundColour();
    drawShape(g, getLocalBounds().toFloat(), outline, fill, isEnabled());
}

void zuxi_button_shape::drawShape(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour outline,
                                  juce::Colour fill, bool filled) {
    const float line = kShapeLine * getUIScale().y;
    const auto circle = zuxCentredSquare(area).reduced(line);
    const auto fillCircle = [&] {
        g.setColour(fill);
        if (filled) g.fillEllipse(circle);
    };
    const auto outlineCircle = [&] {
        g.setColour(outline);
        g.drawEllipse(circle, line);
    };
    switch (shapeCode & kZuxShapeMask) {
        case kZuxShapeRightTriangle:
        case kZuxShapeTriangle:
        case kZuxShapeSlanted: {
            // Corners on the edge would lose half the line and their points.
            const auto polygon = polygonOf(shapeCode, area.reduced(line / 2));
            g.setColour(fill);
            if (filled) g.fillPath(polygon);
            zuxStroke(g, polygon, outline, line);
            break;
        }
        case kZuxShapeCircle:
            outlineCircle();
            fillCircle();
            break;
        case kZuxShapeSineCircle:
            fillCircle();
            zuxStroke(g, sineSign(circle), outline, std::max(1.0f, 0.07f * circle.getWidth()));
            outlineCircle();
            break;
        default: g.setColour(outline); g.drawRect(area);
    }
}

void zuxi_button_shape_label::paintButton(juce::Graphics& g, bool, bool) {
    g.setColour(juce::Colour(0x00, 0x6E, 0xB3));
    g.drawRect(getLocalBounds());
}

void zuxi_button_valuearray::createFromLayout(const zuxViewLayoutRec& record) {
    const auto kept = record.valueEntries.first(std::min(record.valueEntries.size(), kMaxEntries));
    entries.assign(kept.begin(), kept.end());
    zuxi_button::createFromLayout(record);
    selectFromValue();
    syncToggle(true);
}

void zuxi_button_valuearray::setValue(float value) {
    zux::setValue(value);
    selectFromValue();
    postValueUpdate(kZuxUpdateText);
    syncToggle(true);
}

void zuxi_button_valuearray::syncFromToggleState() {
    if (entries.empty()) return;
    index = (index + 1) % entries.size();
    zux::setValue(entries[index].value);
    applyEntry();
    syncToggle(true);
}

void zuxi_button_valuearray::syncToggle(bool) {
    if (isHeld()) return;
    setOnSilently(!entries.empty() && entries[index].on);
    postValueUpdate(kZuxUpdateValue | kZuxUpdateText);
}

void zuxi_button_valuearray::applyValue(uint32_t updateBits) {
    if (updateBits & kZuxUpdateText) applyEntry();
    zuxi_button::applyValue(updateBits);
}

void zuxi_button_valuearray::applyEntry() {
    if (entries.empty()) return;
    const zuxValueEntry& entry = entries[index];
    setFontRole(entry.fontRole);
    setFontAdjust(entry.fontAdjust);
    setText(entry.label.toString());
}

// The entry with the greatest threshold at or below the value; the first of equals; failing that, the first of all.
void zuxi_button_valuearray::selectFromValue() {
    std::optional<size_t> best;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].threshold <= getValue() && (!best || entries[i].threshold > entries[*best].threshold)) best = i;
    index = best.value_or(0);
}

void zuxi_lumobutton::paintButton(juce::Graphics& g, bool highlighted, bool down) {
    const Inks inks = beginPaint(highlighted, down);
    if (const int line = int(frameWidth); isFrameVisible() && line > 0) {
        g.setColour(inks.ink);
        if (hasFlagsA(kZuxCircular))
            g.drawEllipse(getLocalBounds().reduced(line).toFloat(), float(line));
        else
            g.drawRect(getLocalBounds(), line);
    }
    paintText(g, inks.textInk);
}
