// Lookups of the patch editor: short names and menu order of block types, and the keys of remembered sub-blocks.
#pragma once

#include <juce_core/juce_core.h>

#include "vorn_ids.h"

// Labels for narrow buttons. A type without one gets as many characters of `fallback`.
juce::String ved_BlockTypeName7(FourCC type, const juce::String& fallback);
juce::String ved_BlockTypeName5(FourCC type, const juce::String& fallback);
juce::String ved_BlockTypeName4(FourCC type, const juce::String& fallback);

// The type menus of the filter and effect slots list lower ranks first.
int ved_TypeMenuRank(FourCC type);

// The UI integer in which a column remembers the selected child of a block. Empty where nothing is remembered.
juce::String ved_SubBlockPrefKey(FourCC host, VornPath sub, FourCC context);

// The path of child `index`. A fifth level does not fit, and runs into the fourth: stop at kVornMaxDepth.
constexpr VornPath ved_CtlIdWithIndex(VornPath id, int index) {
    return id + (VornPath(index & 0xFF) << 8 * std::min(vornPathDepth(id), kVornMaxDepth - 1));
}

constexpr int ved_CtlIndexFromId(VornPath id) { return vornLastChild(id); }
