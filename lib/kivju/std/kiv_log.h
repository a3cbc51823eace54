// The one plain-text log of the process. Logging never fails and never changes the caller's course.
#pragma once

#include <juce_core/juce_core.h>

#include "kiv_fourcc.h"
#include "kiv_result.h"

// Message thread. The first user opens the file; the last one flushes and closes it.
void kivLogInit();
void kivLogExit();
// Message thread. Opening an open log does nothing, and neither does closing one that still has users.
void kivLogOpen(bool on, const juce::String& folder, const juce::String& baseName);
// Message thread. Writes the lines that other threads have queued, as one "real time" block.
void kivLogFlush();

enum KivLogSeparatorKind { kLogSpacedDashes, kLogDots, kLogDashes, kLogEquals };

// Any thread but the audio thread. Off the message thread, lines wait for the next flush.
void kivLogWriteLine(const juce::String& text);
[[gnu::format(gnu_printf, 1, 2)]] void kivLogPrintf(const char* format, ...);  // cut to 255 bytes
void kivLogErr(const juce::String& context, KivResultCode code);               // "KIVERR code, context"
void kivLogPrint4CC(const juce::String& text, FourCC code);
void kivLogSeparator(int kind);
void kivLogHexDump(const void* data, int size, const char* prefix = nullptr);

// Logs `code` if it is an error, and hands it on either way.
inline KivResultCode kivLogIfErr(const char* context, KivResultCode code) {
    if (code < 0) kivLogErr(context, code);
    return code;
}

// A named section of the log whose steps are timed. It ends with its scope at the latest.
class KivLogTimeCapture {
public:
    explicit KivLogTimeCapture(juce::String sectionName, bool withSeparators = true);
    ~KivLogTimeCapture() { end(); }

    void step(const juce::String& label);
    void end();

private:
    juce::String name;
    bool separators;
    bool active = true;
    double startMs = juce::Time::getMillisecondCounterHiRes();
    double lastStepMs = startMs;

    JUCE_DECLARE_NON_COPYABLE(KivLogTimeCapture)
};
