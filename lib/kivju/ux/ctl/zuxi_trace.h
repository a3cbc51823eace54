// The arithmetic of signal traces: value scaling, the sample ring and the trigger that holds a wave still.
#pragma once

#include <cstdint>

// How a sample becomes a height. The sign is kept, and all but kDecibels map 0..1 onto 0..1.
enum zuxDrawScale : int32_t {
    kDrawScaleLinear,
    kDrawScaleDecibels,  // -100 dB at the centre line, 0 dB at one unit
    kDrawScaleRoot2_5,
    kDrawScaleRoot4,
    kDrawScaleRoot6,
    kDrawScalePower2_5,
    kDrawScalePower4,
    kDrawScalePower6,
};

float zuxDrawScaled(float sample, int scaleMode);

// The y of a value, always one that a path can take. NaN lies above the top edge, where the fault shows.
float zuxDrawHeight(float value, float centreY, float unitPixels);

// A ring of audio. One thread writes while another reads, and neither waits: a reader may see old and new mixed.
struct zuxDrawRing {
    // The writing thread; real-time safe.
    void write(const float* source, int count);

    // Any thread.
    int getWriteIndex() const;
    // Any thread. The position wraps; a sample that is not finite reads as far off the scale.
    float read(int64_t position) const;

    int32_t writeIndex = 0;  // the next sample to be written
    int32_t length = 0;
    float* samples = nullptr;  // owned by whoever fills the ring
};

enum zuxDrawTriggerMode : int32_t {
    kDrawTriggerOff,
    kDrawTriggerSteady,  // rising edge; refuses sudden changes of period
    kDrawTriggerRising,
    kDrawTriggerFalling,
    kDrawTriggerShortest,
};

// Finds the same point of a periodic signal from one frame to the next.
class zuxDrawTrigger {
public:
    static constexpr int kScanLength = 3000;

    // The ring position, at most kScanLength before `freeStart`, at which to begin the trace.
    int64_t findStart(const zuxDrawRing& ring, int64_t freeStart, int triggerMode);

private:
    int lastOffset = 0;
    int lastPeriod = 0;
    int missCount = 0;
};
