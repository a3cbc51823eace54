/*
 * Turns a value's place in its range into at most two lit stretches, as angles for a knob or
 * pixels for a slider. The two public functions pick a helper by mode, and no state is kept, so
 * the result depends on the arguments alone. Inverting means different things by mode: some run
 * the value backwards, pointers swap lit and dark, and mirrored modes shrink to ticks. Marks may
 * come out empty or backwards, which zuxMark::isEmpty reports.
 */
#include "ctl/zuxi_valuemarks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStart = kKnobStartAngle, kTop = kKnobTopAngle, kEnd = kKnobEndAngle, kTick = kKnobTickAngle;

zuxMarks marks(zuxMark first, zuxMark second = {}) { return {first, second}; }
zuxMark around(float centre, float reach) { return {centre - reach, centre + reach}; }

// The centre stops `reach` short of both ends, so the whole pointer stays on the arc. Inverted,
// everything but the pointer is lit.
zuxMarks knobPointer(float reach, float proportion, bool inverted) {
    const zuxMark pointer = around(std::lerp(kStart + reach, kEnd - reach, proportion), reach);
    return inverted ? marks({kStart, pointer.from}, {pointer.to, kEnd}) : marks(pointer);
}

// Arcs that grow from both ends up to `left` and its mirror image, or just a tick at each of the two.
zuxMarks knobMirrored(float left, bool ticksOnly) {
    const float right = 2 * kTop - left;
    if (ticksOnly) {
        // Within a tick of the top the two ticks would overlap, so they become one mark.
        if (left >= kTop - kTick) return marks({left - kTick, right + kTick});
        return marks(around(left, kTick), around(right, kTick));
    }
    // Near the start the arcs keep the length of one tick, reaching back past the ends, so that
    // the lowest value still shows.
    if (left <= kStart + kTick) return marks({left - kTick, left}, {right, right + kTick});
    return marks({kStart, left}, {right, kEnd});
}

// One half stays lit while the other shrinks towards its end.
zuxMarks knobBalance(float proportion) {
    const float angle = zuxKnobAngle(proportion);
    // The dark gap reaches a tick to either side of the angle, but the half that the value is not
    // in stays fully lit up to the top. At 1 the second mark begins after kEnd and so is empty.
    if (proportion >= 0.5f) return marks({kStart, std::min(kTop, angle - kTick)}, {angle + kTick, kEnd});
    return marks({kStart, angle - kTick}, {std::max(kTop, angle + kTick), kEnd});
}

// With length 100, thumb 20 and reach 10, proportion 0.5 puts the thumb at 40 to 60. The pointer
// lights 40 to 60; inverted, 0 to 30 and 70 to 100 are lit.
zuxMarks sliderPointer(float reach, float proportion, bool inverted, const zuxSliderTravel& travel) {
    const float thumbStart = travel.thumbStart(proportion);
    if (inverted) return marks({0, thumbStart - reach}, {thumbStart + travel.thumb + reach, travel.length});
    const zuxMark pointer = around(thumbStart + travel.thumb / 2, reach);
    return marks({std::max(pointer.from, 0.0f), std::min(pointer.to, travel.length)});
}

zuxMarks sliderEndsThenCentre(float proportion, bool inverted, const zuxSliderTravel& travel) {
    const float length = travel.length, centre = length / 2, at = proportion * length, mirrored = length - at;
    const float tick = travel.invertedTick;
    if (proportion < 0.5f)
        return inverted ? marks({at, at + tick}, {mirrored - tick, mirrored}) : marks({0, at}, {mirrored, length});
    // The bars from the ends meet at 0.5, where this mark takes over at full length and then
    // shrinks. With length 100, 0.75 lights 25 to 75, and 1 leaves a tick to each side of the
    // centre.
    if (!inverted) return marks(around(centre, std::max(mirrored, travel.tick)));
    const float reach = std::max(at - centre, travel.tick);
    return travel.vertical ? marks({centre - reach, at + tick}) : marks({mirrored - tick, centre + reach});
}

zuxMarks sliderFromBothEnds(float proportion, bool inverted, const zuxSliderTravel& travel) {
    const float length = travel.length, tick = inverted ? travel.invertedTick : 0;
    // The extra pixel makes up for the truncation. At proportion 1 a length of 101 gives 51, so 0
    // to 51 and 50 to 101 meet; without it the middle pixel would stay dark.
    const float gone = std::trunc((length / 2 - tick + 1) * proportion);
    if (inverted) return marks({gone, gone + tick}, {length - gone - tick, length - gone});
    return marks({0, gone}, {length - gone, length});
}

// Laid out in reading order: from the top of a vertical slider, from the left of a horizontal one.
zuxMarks sliderBalance(float proportion, bool inverted, const zuxSliderTravel& travel) {
    const float length = travel.length, centre = length / 2, tick = travel.tick;
    const float along = travel.vertical == inverted ? proportion : 1 - proportion;
    // Horizontal, length 100, tick 4: 0.75 lights 0 to 50 and 76 to 100, while 0.25 lights 0 to 25
    // and 50 to 100.
    zuxMarks lit = along > 0.5f ? marks({0, centre}, {std::max((length - tick) * along, centre) + tick, length})
                                : marks({0, along * length}, {std::max(along * length + tick, centre), length});
    // Callers measure from the bottom, so each mark is flipped. Its ends trade places too, or it
    // would count as empty.
    if (travel.vertical)
        for (zuxMark& mark : lit) mark = {length - mark.to, length - mark.from};
    return lit;
}

}  // namespace

zuxMarks zuxKnobMarks(zuxArcStyle style, float proportion) {
    using enum zuxArcMode;
    const bool inverted = style.inverted;
    const float shown = inverted ? 1 - proportion : proportion, angle = zuxKnobAngle(shown);
    switch (style.mode) {
        case kNone: return {};
        case kFromCentre: return marks({std::min(angle, kTop - kTick), std::max(angle, kTop + kTick)});
        case kThinPointer: return knobPointer(kTick, proportion, inverted);
        case kPointer: return knobPointer(2 * kTick, proportion, inverted);
        case kWidePointer: return knobPointer(4 * kTick, proportion, inverted);
        case kEndsThenCentre: {
            const float upright = zuxKnobAngle(proportion);
            if (proportion < 0.5f) return knobMirrored(upright, inverted);
            return marks(around(kTop, std::max(kTick, inverted ? upright - kTop : kEnd - upright)));
        }
        // Halving the proportion keeps the left arc between the start and the top, so the two arcs
        // meet at 1.
        case kFromBothEnds: return knobMirrored(zuxKnobAngle(proportion / 2), inverted);
        case kBalance: return knobBalance(shown);
        // Also takes unnamed modes. At 0.25 kFromStart lights the first quarter, or the last one
        // when inverted; kToEnd lights the last three quarters, or the first three.
        default: return (style.mode == kToEnd) == inverted ? marks({kStart, angle}) : marks({angle, kEnd});
    }
}

zuxMarks zuxSliderMarks(zuxArcStyle style, float proportion, const zuxSliderTravel& travel) {
    using enum zuxArcMode;
    const bool inverted = style.inverted;
    const float at = (inverted ? 1 - proportion : proportion) * travel.length, centre = travel.length / 2;
    switch (style.mode) {
        case kFromCentre:
            // The first mark is empty when the value is in the middle; the centre mark is lit at
            // every value, so something still shows.
            return marks({std::min(at, centre), std::max(at, centre)},
                         {centre + travel.centreMark.from, centre + travel.centreMark.to});
        case kThinPointer: return sliderPointer(travel.tick, proportion, inverted, travel);
        case kPointer: return sliderPointer(travel.pointerReach, proportion, inverted, travel);
        case kWidePointer: return sliderPointer(1.2f * travel.thumb, proportion, inverted, travel);
        case kEndsThenCentre: return sliderEndsThenCentre(proportion, inverted, travel);
        case kFromBothEnds: return sliderFromBothEnds(proportion, inverted, travel);
        case kBalance: return sliderBalance(proportion, inverted, travel);
        default: return (style.mode == kToEnd) == inverted ? marks({0, at}) : marks({at, travel.length});
    }
}
