// Puts a block of any registered type where it belongs in a kit, so that a test or a benchmark can walk the registry.
#pragma once

#include "engine/support/engine_rig.h"

// The address of a block of that type, which a note will reach. It has no slot when nothing takes the type.
VornBlockAddress placeBlock(EngineRig& engine, FourCC type);
