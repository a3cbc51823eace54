// Where a modulator writes its samples. Unbound, it writes none, and is heard only through its output parameters.
#pragma once

#include <algorithm>
#include <vector>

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

// A shared modulator's output at every sample of its last render, kept while a voice's route reads it: a voice that
// renders a step in pieces of its own reads the patch's and the kit's modulators at the end of each piece.
class VornSourceTrace {
public:
    VornSourceTrace() = default;
    // A copy keeps storage of its own, made where it is placed; the audio side's assignments allocate nothing.
    VornSourceTrace(const VornSourceTrace&) {}
    VornSourceTrace& operator=(const VornSourceTrace&) { return *this; }

    // Not on the audio thread.
    void make() {
        if (samples.empty()) samples.resize(kVornMaxSubBlock);
    }
    // A voice's route reads it. False where it keeps no trace.
    bool want() {
        wanted = !samples.empty();
        return wanted;
    }

    // Where the next render of `count` samples is kept, or null.
    float* start(int count) {
        if (!wanted) [[likely]]
            return nullptr;
        length = count;
        return samples.data();
    }
    // The value `end` samples into the last render, where it was kept and that is before its last sample.
    const float* at(int end) const { return end > 0 && end < length ? &samples[size_t(end - 1)] : nullptr; }

private:
    std::vector<float> samples;
    int length = 0;
    bool wanted = false;
};

struct VornOutputBinding {
    // Calls `fill` with the buffer to write, or with null. A port comes first; the buffer then gets a copy, and so does
    // the trace where one is kept.
    template <class Fill>
    void render(const VornPass& pass, VornSourceTrace& trace, Fill&& fill) const {
        const auto bound = pass.port(port);
        float* const kept = trace.start(pass.count);
        if (!kept) [[likely]] {
            fill(bound.empty() ? buffer : bound.data());
        } else {
            float* const written = bound.empty() ? buffer : bound.data();
            fill(written ? written : kept);
            if (written) std::copy_n(written, pass.count, kept);
        }
        if (buffer && buffer != bound.data()) std::ranges::copy(bound, buffer);
    }

    int32_t port = kPortNone;
    float* buffer = nullptr;
};
