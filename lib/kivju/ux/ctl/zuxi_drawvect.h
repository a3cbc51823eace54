// Widgets that draw lines: signal traces, and a plain rule. Message thread only.
#pragma once

#include "ctl/zuxi_box.h"
#include "ctl/zuxi_trace.h"
#include "kiv_theme.h"

enum zuxDrawTraceKind : int32_t { kDrawTraceArray, kDrawTraceRing };
enum zuxDrawLineMode : int32_t { kDrawLineNone, kDrawLineFull, kDrawLineWindow };

// A corner of the outline, and the way from it to the next.
struct zuxDrawCorner {
    bool curved = false;
    float x = 0, y = 0;
    float controlX = 0, controlY = 0;
};

// What to draw; lengths are the widget's pixels. The arrays and the ring stay the writer's, and must live as long as
// the widget holds the record.
struct zuxDrawVectRec {
    int32_t traceKind = kDrawTraceArray;
    int32_t sampleCount = 0;
    int32_t gridDivisions = 0;
    const float* samples = nullptr;           // one for each pixel
    const int32_t* highlightFlags = nullptr;  // above 0 where the sample belongs to the highlight trace
    int32_t scaleMode = kDrawScaleLinear;
    int32_t wrapScaleMode = kDrawScaleLinear;
    juce::Colour mainColour = kivThemeGetControl(kColourSetA);
    juce::Colour wrapColour = kivThemeGetDisabled(kColourSetA);
    juce::Colour highlightColour = kivThemeGetControlOn(kColourSetA);  // also the marker's
    int32_t markerStart = 0, markerCount = 0;
    zuxRect window;               // where the main trace lies; empty for the whole width
    bool wrapTraces = false;      // the cycle's tail left of the window, and its head right of it
    float amplitudeRange = 1.2f;  // the value at the top edge
    float gridSpan = 1;           // the value up to which the grid lines reach
    int32_t centreLineMode = kDrawLineFull;
    int32_t levelLineMode = kDrawLineFull;  // at +1 and -1
    bool outlineOn = false;                 // clips all drawing
    std::array<zuxDrawCorner, 4> outline;

    const zuxDrawRing* ring = nullptr;
    float gain = 1;
    float xStep = 1;  // ring samples for each pixel
    int32_t triggerMode = kDrawTriggerOff;
};

class zuxi_drawvect : public zuxi_box {
public:
    explicit zuxi_drawvect(zuxParent parent) : zuxi_box(parent, kZuxDrawVector) {}

    // Shows at the next repaint.
    void setRecord(const zuxDrawVectRec& record);
    // For a ring trace that moves: reads the ring now, and repaints only the band that the trace covered before and
    // covers now. Paints until the next call, or the next record, show this reading.
    void repaintRingTrace();
    const zuxDrawVectRec& getRecord() const { return drawing; }

    // Background colour, frame colour and width, and graph colour (the grid's).
    KivResultCode setProperty(FourCC property, zuxPropValue value) override;
    void paint(juce::Graphics& g) override;

protected:
    zuxDrawVectRec drawing;

private:
    float getUnitPixels() const { return float(getHeight()) / (2 * drawing.amplitudeRange); }
    float heightOf(float sample, int scaleMode, float gain = 1) const;
    void addTrace(juce::Path& path, int origin, int firstSample, int count, int scaleMode) const;
    void drawGrid(juce::Graphics& g) const;
    void drawArrayTrace(juce::Graphics& g) const;
    void drawWrapTraces(juce::Graphics& g) const;
    void drawHighlights(juce::Graphics& g) const;
    void drawRingTrace(juce::Graphics& g);
    void readRingTrace();

    juce::Path outlinePath;
    juce::Path ringTrace;
    juce::Rectangle<int> ringTraceSize;  // the widget's size at the reading; empty while none is held
    zuxDrawTrigger trigger;
    juce::Colour backgroundColour, gridColour = getColourControl();
};

// One straight line from the top left corner. Colour and width are the frame's properties.
class zuxi_drawobj : public zuxi_box {
public:
    // The layout record's param1.
    enum Shape { kDiagonal, kVertical, kHorizontal };

    explicit zuxi_drawobj(zuxParent parent) : zuxi_box(parent, kZuxDrawObject) {}

    void setShape(int newShape) { shape = newShape; }

    void createFromLayout(const zuxViewLayoutRec& record) override;
    void paint(juce::Graphics& g) override;

private:
    int shape = kDiagonal;
};
