// The diagnostics' way into an instance. Only debug builds have it. Any thread but the audio thread.
#pragma once

#include <functional>

#include "core/slots.h"

using VornInspector = std::function<void(VornContext& editSide, const VornLayout& layout)>;

// Calls `inspect` under the instance's mutex, so that must not call the flat interface.
int VornEng_Inspect(int instance, const VornInspector& inspect);

// What VornSyn_Init was given.
VornHost VornEng_LibraryHost();
