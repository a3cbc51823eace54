/*
 * Computes where each piano key lies and which key a point falls on. Spans cover the whole
 * keyboard, areas are those spans shifted so that firstKey starts at x = 0, and only toWidget and
 * hitTest deal with the widget's orientation. Notes must not be negative, for their remainder
 * indexes the octave table.
 */
#include "ctl/zuxi_keylayout.h"

namespace {

// The left edge of each key of an octave, in white keys.
constexpr float kKeyOffsets[kKeysPerOctave] = {0, 0.58f, 1, 1.72f, 2, 3, 3.51f, 4, 4.65f, 5, 5.79f, 6};
constexpr int kWhiteKeysPerOctave = 7;
constexpr float kBlackKeyWidth = 0.7f, kBlackKeyDepth = 0.6f;

}  // namespace

// Black keys are told by their fractional offset alone, so a white key's entry in the table must
// stay a whole number.
bool zuxKeyLayout::isBlack(int note) {
    const float offset = kKeyOffsets[note % kKeysPerOctave];
    return offset != std::floor(offset);
}

juce::Range<int> zuxKeyLayout::keySpan(int note) const {
    // With keyWidth 26, note 61 starts at (35 + 0.58) * 26 = 925 and is 18 pixels wide.
    const float octaveStart = float(note / kKeysPerOctave * kWhiteKeysPerOctave) * keyWidth;
    const float start = octaveStart + kKeyOffsets[note % kKeysPerOctave] * keyWidth;
    // White keys meet exactly, also when their width is no whole number of pixels.
    if (!isBlack(note)) return {juce::roundToInt(start), juce::roundToInt(start + keyWidth)};
    return juce::Range<int>::withStartAndLength(juce::roundToInt(start), juce::roundToInt(kBlackKeyWidth * keyWidth));
}

juce::Rectangle<int> zuxKeyLayout::keyArea(int note) const {
    const auto span = keySpan(note) - keySpan(firstKey).getStart();
    const int depth = isBlack(note) ? juce::roundToInt(kBlackKeyDepth * float(getDepth())) : getDepth();
    return {span.getStart(), 0, span.getLength(), depth};
}

juce::Rectangle<int> zuxKeyLayout::toWidget(juce::Rectangle<int> area) const {
    switch (orientation) {
        // The back edge comes to lie on the right and the lowest key on top; facing right, both
        // are the other way round.
        case kKeysFacingLeft: return {width - area.getBottom(), area.getX(), area.getHeight(), area.getWidth()};
        case kKeysFacingRight: return {area.getY(), height - area.getRight(), area.getHeight(), area.getWidth()};
        default: return area;
    }
}

zuxKeyLayout::Hit zuxKeyLayout::hitTest(juce::Point<int> point) const {
    if (!juce::Rectangle(width, height).contains(point)) return {};
    switch (orientation) {
        case kKeysFacingLeft: return hitInKeySpace({point.y, width - point.x});
        case kKeysFacingRight: return hitInKeySpace({height - point.y, point.x});
        default: return hitInKeySpace(point);
    }
}

// Black keys overlap white ones, so a white hit is only remembered while the scan goes on, and a
// black key wins where the point is above its front edge. Without a match the note stays kNoKey.
zuxKeyLayout::Hit zuxKeyLayout::hitInKeySpace(juce::Point<int> point) const {
    Hit white;
    for (int note = lowestKey; note <= highestKey; ++note) {
        const auto area = keyArea(note);
        if (!area.getHorizontalRange().contains(point.x)) continue;
        const Hit hit{note, float(point.y) / float(std::max(area.getHeight(), 1))};
        if (isBlack(note) && point.y < area.getHeight()) return hit;
        if (!isBlack(note) && white.note == kNoKey) white = hit;
    }
    return white;
}

void zuxKeyLayout::fillWidget() {
    if (width <= 0 || height <= 0) return;
    const int spare = keySpan(highestKey).getEnd() - keySpan(lowestKey).getStart() - (isVertical() ? height : width);
    // The search below must measure from the lowest key, so firstKey is set to it first; it stays
    // there when all keys fit.
    const int wanted = std::exchange(firstKey, lowestKey);
    // With all 128 keys of width 26 in 520 pixels, spare is 1950 - 520 = 1430. Note 94 is hit
    // there, so firstKey is at most 95, which starts at exactly 1430.
    if (spare > 0) firstKey = std::max(lowestKey, std::min(wanted, hitInKeySpace({spare, 0}).note + 1));
}
