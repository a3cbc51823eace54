/*
 * Paints a signal trace over a grid, either from an array with one sample for each pixel or from a
 * ring that has a write position, and, as a second widget, a single straight line. setRecord
 * stores what to draw, and paint works from that record in layers: background, grid, trace, frame.
 * Trace heights go through heightOf, which uses the same pixels per unit as the grid. For a moving
 * ring, repaintRingTrace reads a path that later paints reuse; without such a reading, paint reads
 * the ring itself.
 */
#include "ctl/zuxi_drawvect.h"

namespace {

constexpr float kLineWidth = 2;
constexpr float kGridBrightness = 0.6f;  // the share of the grid colour in the grid
// Bounds the step before it is multiplied by a pixel count and cast to int64_t.
constexpr float kMostSamplesPerPixel = 1 << 20;

void stroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
            juce::PathStrokeType::JointStyle joints = juce::PathStrokeType::curved) {
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(kLineWidth, joints));
}

}  // namespace

// Emptying ringTraceSize drops the held reading, so the next paint reads the new record's ring.
// The outline path is built once here and reused by each paint.
void zuxi_drawvect::setRecord(const zuxDrawVectRec& record) {
    drawing = record;
    ringTraceSize = {};
    outlinePath.clear();
    if (!drawing.outlineOn) return;
    const auto& corners = drawing.outline;
    outlinePath.startNewSubPath(corners[0].x, corners[0].y);
    for (size_t i = 0; i < corners.size(); ++i) {
        // The index wraps, so the last of the four corners leads back to the first.
        const zuxDrawCorner &from = corners[i], &to = corners[(i + 1) % corners.size()];
        if (from.curved)
            outlinePath.quadraticTo(from.controlX, from.controlY, to.x, to.y);
        else
            outlinePath.lineTo(to.x, to.y);
    }
    outlinePath.closeSubPath();
}

KivResultCode zuxi_drawvect::setProperty(FourCC property, zuxPropValue value) {
    switch (property) {
        case kZuxPropBackColour: backgroundColour = value.colour; break;
        case kZuxPropGraphColour: gridColour = value.colour; break;
        case kZuxPropGraphWidth: break;  // accepted, but the grid has one width
        // The frame refreshes the widget itself when it knows the property, so this path can leave
        // before postRefresh.
        default: return frame.setProperty(*this, property, value);
    }
    postRefresh();
    return KIV_OK;
}

void zuxi_drawvect::paint(juce::Graphics& g) {
    // Clipping comes first, so that the background and the frame are cut to the outline as well.
    if (drawing.outlineOn) g.reduceClipRegion(outlinePath);
    g.fillAll(backgroundColour);
    // getUnitPixels divides by the range, so a range of 0 must not get as far as the grid and the
    // traces.
    if (drawing.amplitudeRange > 0) {
        drawGrid(g);
        if (drawing.traceKind == kDrawTraceArray) drawArrayTrace(g);
        if (drawing.traceKind == kDrawTraceRing) drawRingTrace(g);
    }
    frame.paint(g, getLocalBounds());
}

void zuxi_drawvect::drawGrid(juce::Graphics& g) const {
    // Half a line's width is taken off so that a level line is centred on its value. With a height
    // of 120 and a range of 1.2, a unit is 50 pixels, and the line at +1 covers y 9 to 11.
    const float width = float(getWidth()), top = float(getHeight()) / 2 - kLineWidth / 2, unit = getUnitPixels();
    const auto drawLevel = [&](int mode, float level) {
        const juce::Rectangle line(0.0f, top - level * unit, width, kLineWidth);
        if (mode == kDrawLineFull) g.fillRect(line);
        if (mode == kDrawLineWindow) g.fillRect(line.withX(float(drawing.window.x)).withWidth(float(drawing.window.w)));
    };
    // Dimmed toward what lies under it, not toward black, which on a light theme would draw it over the trace.
    const auto under = getAppBackgroundColour().overlaidWith(backgroundColour);
    g.setColour(gridColour.interpolatedWith(under, 1 - kGridBrightness).withAlpha(gridColour.getAlpha()));
    drawLevel(drawing.levelLineMode, 1);
    drawLevel(drawing.levelLineMode, -1);
    drawLevel(drawing.centreLineMode, 0);

    // The width limits the count to one line for each pixel column. With a width of 100 and 8
    // divisions, lines start at x 12, 25, 37 and so on. The left edge gets none, and a count of 1
    // or less draws nothing.
    const int divisions = std::min(drawing.gridDivisions, getWidth());
    const float reach = unit * drawing.gridSpan;
    for (int i = 1; i < divisions; ++i)
        g.fillRect(float(i * getWidth() / divisions), top - reach, kLineWidth, 2 * reach);
}

float zuxi_drawvect::heightOf(float sample, int scaleMode, float gain) const {
    return zuxDrawHeight(zuxDrawScaled(sample, scaleMode) * gain, float(getHeight()) / 2, getUnitPixels());
}

// Adds a sub-path of up to `count` samples, with sample i at x = origin + i. Those outside the array are left out.
void zuxi_drawvect::addTrace(juce::Path& path, int origin, int firstSample, int count, int scaleMode) const {
    // A negative firstSample skips samples without moving the others, since x follows from the
    // index. The end is summed in 64 bits, where a large start and count cannot overflow.
    const int first = std::max(firstSample, 0);
    const int64_t end = std::min<int64_t>(int64_t(firstSample) + count, drawing.sampleCount);
    for (int i = first; i < end; ++i) {
        const juce::Point point(float(origin + i), heightOf(drawing.samples[i], scaleMode));
        i == first ? path.startNewSubPath(point) : path.lineTo(point);
    }
}

void zuxi_drawvect::drawArrayTrace(juce::Graphics& g) const {
    // drawWrapTraces and drawHighlights index the samples with no null check of their own, and
    // rely on this one.
    if (drawing.samples == nullptr || drawing.sampleCount < 1) return;
    const zuxRect window = drawing.window;
    juce::Path trace;
    // Wraps, flags and marker are placed relative to the window, so none of them is drawn without
    // one.
    if (window.isEmpty()) {
        addTrace(trace, 0, 0, getWidth(), drawing.scaleMode);
        return stroke(g, trace, drawing.mainColour);
    }
    if (drawing.wrapTraces) drawWrapTraces(g);
    // One sample more than the window is wide, so that the trace reaches the right edge if the
    // array goes that far. It covers the wraps and is covered by the highlights.
    addTrace(trace, window.x, 0, window.w + 1, drawing.scaleMode);
    stroke(g, trace, drawing.mainColour, juce::PathStrokeType::mitered);
    drawHighlights(g);
}

// Both wraps include the step from the cycle's last sample to its first, at the window's edge.
void zuxi_drawvect::drawWrapTraces(juce::Graphics& g) const {
    const int count = drawing.sampleCount, left = drawing.window.x, right = drawing.window.right();
    const int mode = drawing.wrapScaleMode;
    const float first = heightOf(drawing.samples[0], mode), last = heightOf(drawing.samples[count - 1], mode);
    juce::Path wraps;
    if (left > 0) {
        // Sample i lands at x = left - count + i. With 100 samples and a left edge of 10, samples
        // 90 to 99 take x 0 to 9, and the next line joins them to the window. Where left is
        // greater than the count, the tail appears once and is not repeated.
        addTrace(wraps, left - count, count - left, left, mode);
        wraps.lineTo(float(left), first);
    }
    wraps.startNewSubPath(float(right), last);
    wraps.lineTo(float(right), first);
    addTrace(wraps, right, 0, getWidth() - right, mode);
    stroke(g, wraps, drawing.wrapColour);
}

void zuxi_drawvect::drawHighlights(juce::Graphics& g) const {
    const int left = drawing.window.x, mode = drawing.scaleMode;
    const int flagCount = drawing.highlightFlags ? std::min(drawing.window.w + 1, drawing.sampleCount) : 0;
    juce::Path runs;
    for (int i = 0; i < flagCount; ++i) {
        if (drawing.highlightFlags[i] <= 0) continue;
        const float x = float(left + i);
        // With flags 0, 0, 1, 1 the run starts at x = left + 2 on the height of sample 1, steps to
        // sample 2 at the same x, and goes on to sample 3.
        if (i == 0 || drawing.highlightFlags[i - 1] <= 0)  // a run takes in the edge that leads to it
            runs.startNewSubPath(x, heightOf(drawing.samples[std::max(i - 1, 0)], mode));
        runs.lineTo(x, heightOf(drawing.samples[i], mode));
    }
    addTrace(runs, left, drawing.markerStart, drawing.markerCount, mode);
    stroke(g, runs, drawing.highlightColour);
}

void zuxi_drawvect::readRingTrace() {
    ringTrace.clear();
    ringTraceSize = getLocalBounds();
    const zuxDrawRing* ring = drawing.ring;
    if (ring == nullptr || ring->samples == nullptr || ring->length <= 0) return;
    // NaN fails this comparison too, and so becomes a step of 1. A negative step within the bound
    // is kept.
    const double step = std::abs(drawing.xStep) < kMostSamplesPerPixel ? drawing.xStep : 1;
    // Goes back by what the width covers: 200 pixels at 2 samples each start 400 samples behind
    // the write index.
    const int64_t freeStart = ring->getWriteIndex() - int64_t(getWidth() * step);
    const int64_t start = trigger.findStart(*ring, freeStart, drawing.triggerMode);
    for (int x = 0; x < getWidth(); ++x) {
        // The offset is worked out from x each time, so a fractional step gathers no rounding
        // error: a step of 1.5 reads offsets 0, 1, 3, 4.
        const float y = heightOf(ring->read(start + int64_t(x * step)), drawing.scaleMode, drawing.gain);
        x == 0 ? ringTrace.startNewSubPath(0, y) : ringTrace.lineTo(float(x), y);
    }
}

// A quiet trace is a few pixels high, and the band around it is all that changes: what lies under and over the scope
// is composited again only there.
void zuxi_drawvect::repaintRingTrace() {
    // Must be settled before readRingTrace overwrites the path and its size. After a resize, a new
    // record or a paint that read the ring itself, there is no earlier band to rely on, and the
    // whole widget is repainted.
    const bool held = drawing.traceKind == kDrawTraceRing && ringTraceSize == getLocalBounds() && !ringTrace.isEmpty();
    const auto before = ringTrace.getBounds();
    readRingTrace();
    const auto after = ringTrace.getBounds();
    const auto band = held ? before.getUnion(after) : after;
    // The stroke's half width, and a pixel for its smoothed edge.
    const float reach = kLineWidth / 2 + 1;
    // Samples that are not finite can give bounds with no whole-pixel equivalent.
    if (!held || !std::isfinite(band.getY()) || !std::isfinite(band.getBottom())) return repaint();
    repaint(juce::Rectangle<float>(0, band.getY() - reach, float(getWidth()), band.getHeight() + 2 * reach)
                .getSmallestIntegerContainer());
}

void zuxi_drawvect::drawRingTrace(juce::Graphics& g) {
    if (ringTraceSize != getLocalBounds()) {
        readRingTrace();
        ringTraceSize = {};  // a paint of its own reads the ring again each time
    }
    stroke(g, ringTrace, drawing.mainColour);
}

void zuxi_drawobj::createFromLayout(const zuxViewLayoutRec& record) {
    zuxi_box::createFromLayout(record);
    shape = record.param1;
    frame.width = record.param2;
}

void zuxi_drawobj::paint(juce::Graphics& g) {
    // The shape comes unchecked from the layout or setShape, so a value outside the enum ends here
    // and draws nothing.
    if (frame.width <= 0 || shape < kDiagonal || shape > kHorizontal) return;
    g.setColour(frame.colour);
    g.drawLine(0, 0, shape == kVertical ? 0 : float(getWidth()), shape == kHorizontal ? 0 : float(getHeight()),
               frame.width);
}
