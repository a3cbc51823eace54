// Text dumps of an engine instance's edit copies. Any thread but the audio thread; the instance may be playing.
//
// Lines go to the log callbacks of `out`. The bridge gives the engine none, so under it pass kivLogEngineHost().
#pragma once

#include "core/inspect.h"

// The ends of all routes, as a table of sources and one of destinations. An end that is not set is a free entry.
void vorn_modengine_DebugPrintState(int instance, const char* text = nullptr,
                                    const VornHost& out = VornEng_LibraryHost());

// Reports, as errors, the routes that are not where they say they are and the ends whose block is no printable code.
// With a verbosity above 0 the state is printed first.
void vorn_modengine_CheckIndexes(int instance, int verbosity, const char* text = nullptr,
                                 const VornHost& out = VornEng_LibraryHost());

// The voice slots of each patch, and the blocks in them.
void VornEng_cfg_LogDumpPatchChain(int instance, const VornHost& out = VornEng_LibraryHost());
