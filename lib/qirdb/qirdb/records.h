// The rows of the patch database, as the rest of the program sees them. An id of 0 means none.
#pragma once

#include <juce_core/juce_core.h>

namespace Brellix::Qir {

using PresetID = uint32_t;
using AttributeID = uint32_t;
using AttributeTypeID = uint32_t;

// A bank, a category or another tag.
struct Attribute {
    enum State : int { kDisabledByParent = -1, kDisabled = 0, kEnabled = 1 };

    AttributeID id = 0;
    juce::String name;
    AttributeTypeID attributeType = 0;
    AttributeID parentID = 0;
    int level = 0;  // lists are ordered by level, then by name
    uint32_t flags = 0;
    int enabled = kEnabled;
};

struct PresetData {
    uint32_t flags = 0;
    double timestamp = 0;
    PresetID presetID = 0;
    juce::String name;
};

}  // namespace Brellix::Qir
