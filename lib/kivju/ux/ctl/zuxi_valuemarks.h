// Which stretches of a knob's circle or a slider's travel are lit for a value.
#pragma once

#include <array>
#include <numbers>

// The low four bits of a knob's or slider's `flagsA`. Numbers without a name draw as `kFromStart`.
enum class zuxArcMode {
    kNone,  // sliders draw it as kFromStart
    kFromStart,
    kToEnd,
    kFromCentre,
    kThinPointer,
    kPointer,
    kWidePointer,
    kEndsThenCentre,
    kFromBothEnds,
    kBalance,
};

struct zuxArcStyle {
    zuxArcMode mode = zuxArcMode::kFromStart;
    bool inverted = false;
};

// A stretch that does not end after it begins is not drawn.
struct zuxMark {
    float from = 0, to = 0;
    bool isEmpty() const { return !(to > from); }
};
using zuxMarks = std::array<zuxMark, 2>;

// Radians, clockwise from twelve o'clock.
inline constexpr float kKnobStartAngle = 1.15f * std::numbers::pi_v<float>;
inline constexpr float kKnobTopAngle = 2 * std::numbers::pi_v<float>;
inline constexpr float kKnobEndAngle = 2.85f * std::numbers::pi_v<float>;
inline constexpr float kKnobTickAngle = 0.13f;

constexpr float zuxKnobAngle(float proportion) {
    return kKnobStartAngle + (kKnobEndAngle - kKnobStartAngle) * proportion;
}

// The angles that a knob lights for a value at `proportion` (0 to 1) of its range.
zuxMarks zuxKnobMarks(zuxArcStyle style, float proportion);

// A slider's sizes, in pixels along its travel.
struct zuxSliderTravel {
    // The usual proportions, which all follow from the thumb.
    zuxSliderTravel(float travelLength, float thumbLength, bool isVertical)
        : length(travelLength), thumb(thumbLength), vertical(isVertical) {}

    float thumbStart(float proportion) const { return (length - thumb) * proportion; }

    float length, thumb;
    bool vertical;
    float tick = 0.2f * thumb;  // the least that a mark shrinks to
    float invertedTick = tick;
    float pointerReach = thumb / 2;      // half the length of the kPointer mark
    zuxMark centreMark = {-tick, tick};  // relative to the middle
};

// The stretches that a slider lights, measured from its minimum end (the left or the bottom).
zuxMarks zuxSliderMarks(zuxArcStyle style, float proportion, const zuxSliderTravel& travel);
