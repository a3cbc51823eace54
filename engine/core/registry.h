// The block types that exist. registry.cpp has a line for each.
#pragma once

#include "core/fig.h"

struct VornFigRow {
    const VornBlockType* type;
    std::unique_ptr<FIG> (*pPrep)();
};

// A block's source file ends with `template struct VornRegistered<its struct>;`.
template <class Block>
struct VornRegistered {
    static VornFigRow row();
};

std::span<const VornFigRow> VornFigRegistry();

// Null for a type that is not registered.
const VornFigRow* VornFigRegistry_Find(FourCC type);
