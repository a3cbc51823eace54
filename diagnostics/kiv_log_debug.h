// Further ways into the log, and the diagnostics' assertion. Any thread but the audio thread.
#pragma once

#include "kiv_log.h"
#include "vorn.h"

// One readable line, or two. Of raw MIDI only notes and controllers are shown.
void kivLogMediaEvent(const kivMediaEvent& event);

void kivLogDbgWriteLine(const juce::String& text);
[[gnu::format(gnu_printf, 1, 2)]] void kivLogDbgPrintf(const char* format, ...);
void kivLogDbgHexDump(const void* data, int size);

// Callbacks that take the engine's lines and errors to the log.
VornHost kivLogEngineHost();

// Logs a condition that does not hold, with its place, and stops in a debugger if there is one. Answers the condition.
#define KIV_DIAG_ASSERT(...) kivDiagAssert(bool(__VA_ARGS__), #__VA_ARGS__, __FILE__, __LINE__)
bool kivDiagAssert(bool holds, const char* condition, const char* file, int line);
