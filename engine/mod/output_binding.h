// Where a modulator writes its samples. Unbound, it writes none, and is heard only through its output parameters.
#pragma once

#include <algorithm>

#include "core/ports.h"
#include "kiv_fourcc.h"

// The word is 0 in all of them. The sets allocate nothing, so a container may make them on its running children.
// clang-format off
inline constexpr FourCC
    kVornPropID_OutputBinding = "r~MP"_cc,  // get, VornOutputBinding
    kVornPropID_OutputUnbind  = "r~MQ"_cc,
    kVornPropID_OutputPort    = "r~MR"_cc,  // int32_t: a port
    kVornPropID_OutputBuffer  = "r~MS"_cc;  // the data is the buffer itself, of kVornMaxSubBlock samples
// clang-format on

struct VornOutputBinding {
    // Calls `fill` with the buffer to write, or with null. A port comes first; the buffer then gets a copy.
    template <class Fill>
    void render(const VornPass& pass, Fill&& fill) const {
        const auto bound = pass.port(port);
        fill(bound.empty() ? buffer : bound.data());
        if (buffer && buffer != bound.data()) std::ranges::copy(bound, buffer);
    }

    int32_t port = kPortNone;
    float* buffer = nullptr;
};
