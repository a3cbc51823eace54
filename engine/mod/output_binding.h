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
    // Where nothing else takes the modulator's samples it renders in steps of this many, and the trace goes straight
    // between their ends: a voice's routes glide in straight lines of 64 samples and more, which could not tell.
    static constexpr int kStep = 8;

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

    // Where the next render is kept, or null: where a voice reads it within the step (kRunTraced).
    float* start(const VornPass& pass) {
        if (!wanted) [[likely]]
            return nullptr;
        const bool keeps = pass.flags & kRunTraced;
        length = keeps ? pass.count : 0;
        return keeps ? samples.data() : nullptr;
    }
    // Renders `count` samples by `fill` in steps, from `before`, the value at the last render's end.
    template <class Fill>
    void keep(float before, int count, Fill& fill) {
        for (int at = 0; at < count;) {
            const int n = std::min(kStep, count - at);
            const float after = fill(nullptr, n);
            for (int i = 0; i < n; ++i) samples[size_t(at + i)] = before + (after - before) * float(i + 1) / float(n);
            before = after;
            at += n;
        }
    }
    // The value `end` samples into the last render, where it was kept and that is before its last sample.
    const float* at(int end) const { return end > 0 && end < length ? &samples[size_t(end - 1)] : nullptr; }

private:
    std::vector<float> samples;
    int length = 0;
    bool wanted = false;
};

struct VornOutputBinding {
    // Calls `fill(out, count)`, which renders `count` samples into `out`, or none where it is null, and gives the
    // last. A port comes first, and the buffer gets a copy; so does the trace, where one is kept (`before` is the value
    // at the last render's end).
    template <class Fill>
    void render(const VornPass& pass, VornSourceTrace& trace, float before, Fill&& fill) const {
        const auto bound = pass.port(port);
        float* const written = bound.empty() ? buffer : bound.data();
        float* const kept = trace.start(pass);
        if (!kept) [[likely]] {
            fill(written, pass.count);
        } else if (written) {
            fill(written, pass.count);
            std::copy_n(written, pass.count, kept);
        } else {
            trace.keep(before, pass.count, fill);
        }
        if (buffer && buffer != bound.data()) std::ranges::copy(bound, buffer);
    }

    int32_t port = kPortNone;
    float* buffer = nullptr;
};
