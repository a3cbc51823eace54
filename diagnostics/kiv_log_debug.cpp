/*
 * Formats media events, debug text and engine messages as lines for the kivLog functions.
 * kivLogMediaEvent chooses by event code and hands raw MIDI to logMidi, which chooses again by
 * status byte. The other functions are short ways to the same log. kivDiagAssert also gives its
 * condition back, so a caller can count failures or act on them.
 */
#include "kiv_log_debug.h"

#include "kiv_strings.h"

namespace {

constexpr FourCC kEvent_DeviceResponse = "a=dr"_cc;

void logNote(const char* what, const kivMediaEvent& event) {
    kivLogPrintf("::MEDIAEVENT: %s: c%02d : n%03d : v%0.3f", what, event.channel, event.dataA, double(event.valueA));
}

void logMidi(const kivMediaEvent& event) {
    const auto logData = [&](const char* what) {
        kivLogPrintf("::MIDIEVENT: %-10s: n%03d : v%03d", what, event.dataB, event.dataC);
    };
    // The mask drops the channel in the low four bits of the status byte, so 0x93 is handled like
    // 0x90. A kind of message without a case here logs nothing.
    switch (event.dataA & 0xF0) {
        case kMidi_NoteOn:
            // In MIDI a note-on with velocity 0 is a release. It gets a marker line and then falls
            // through to the NOTE OFF line, so one event gives two lines.
            if (event.dataC > 0) return logData("NOTE ON");
            kivLogWriteLine("::MIDIEVENT: NOTE ON(vel0)");
            [[fallthrough]];
        case kMidi_NoteOff: return logData("NOTE OFF");
        case kMidi_Controller:
            logData("CC");
            if (event.dataB == kMidiCC_AllSoundOff) kivLogWriteLine("::MIDIEVENT: ALL SOUND OFF");
            if (event.dataB == kMidiCC_AllNotesOff) kivLogWriteLine("::MIDIEVENT: ALL NOTES OFF");
    }
}

}  // namespace

void kivLogMediaEvent(const kivMediaEvent& event) {
    switch (event.code) {
        case kEvent_NoteOn: return logNote("NOTE ON   ", event);
        case kEvent_NoteOff: return logNote("NOTE OFF  ", event);
        case kEvent_NoteOffAll: return logNote("NOTE OFF ALL  ", event);
        case kEvent_NoteKill: return kivLogWriteLine("::MEDIAEVENT: NOTE KILL");
        case kEvent_Transport: return kivLogWriteLine("::MEDIAEVENT: TRANS UPDATE");
        case kEvent_ClockPing: return kivLogWriteLine("::MEDIAEVENT: CLOCK PING");
        case kEvent_DeviceResponse: return kivLogWriteLine("::MEDIAEVENT: DEVICE RESPONSE");
        case kEvent_SysEx: return kivLogPrintf("::MIDIEVENT: SYSEX     : n%03d bytes", event.dataA);
        case kEvent_Midi: return logMidi(event);
        default:
            kivLogPrintf("::MEDIAEVENT: UNKNOWN   : c%02d : %02X %02X %02X", event.channel, event.dataA, event.dataB,
                         event.dataC);
    }
}

void kivLogDbgWriteLine(const juce::String& text) { kivLogWriteLine(text); }

void kivLogDbgPrintf(const char* format, ...) {
    char line[512];  // more than a log line, which is cut between characters
    va_list values;
    va_start(values, format);
    // The arguments are formatted here because a va_list cannot be passed on to a function that
    // takes "...".
    kivStrVPrintf(line, format, values);
    va_end(values);
    // The finished text goes through "%s", so a percent sign that came in with a value is not read
    // as a format again.
    kivLogPrintf("%s", line);
}

void kivLogDbgHexDump(const void* data, int size) { kivLogHexDump(data, size); }

VornHost kivLogEngineHost() {
    // The lambdas capture nothing, so the callbacks depend on no object that would have to outlive
    // them. The error callback receives the code before the text, while kivLogErr takes the text
    // first.
    return {.hostLog = [](FourCC, void*, const char* text) { kivLogPrintf("%s", text); },
            .hostError = [](FourCC, void*, int code, const char* text) { kivLogErr(text, code); }};
}

bool kivDiagAssert(bool holds, const char* condition, const char* file, int line) {
    if (holds) return true;
    kivLogPrintf("ASSERTION FAILED at %s:%d: %s", file, line, condition);
    // The line is logged before the break, so it has already been handed to the log when the
    // debugger stops.
    if (juce::Process::isRunningUnderDebugger()) JUCE_BREAK_IN_DEBUGGER;
    return false;
}
