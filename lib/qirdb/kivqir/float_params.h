// Floats by four-character code, in a table that the audio thread may read and write: no lock, no allocation.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <map>

#include "kiv_fourcc.h"

// Any thread, any time.
class FloatParams {
public:
    static constexpr size_t kCapacity = 128;

    // A full table takes no new codes.
    void set(FourCC code, float value) { put(code, value, true); }
    // Inserts `fallback` when the code is absent.
    float get(FourCC code, float fallback) { return put(code, fallback, false); }

    void clear() {
        for (auto& slot : slots) slot = kFree;
    }

    std::map<FourCC, float> snapshot() const {
        std::map<FourCC, float> values;
        // A write that races with clear() can leave a stale twin further on. As in put(), the first one counts.
        for (const uint64_t entry : slots)
            if (entry != kFree) values.emplace(codeOf(entry), valueOf(entry));
        return values;
    }

private:
    static constexpr uint64_t kFree = 0;

    static FourCC codeOf(uint64_t entry) { return FourCC(entry >> 32); }
    static float valueOf(uint64_t entry) { return std::bit_cast<float>(uint32_t(entry)); }

    // Returns the value that the code has afterwards.
    float put(FourCC code, float value, bool overwrite) {
        const uint64_t wanted = uint64_t(code) << 32 | std::bit_cast<uint32_t>(value);
        for (auto& slot : slots) {
            for (uint64_t seen = slot; seen == kFree || codeOf(seen) == code;) {
                if (seen != kFree && !overwrite) return valueOf(seen);
                if (slot.compare_exchange_weak(seen, wanted)) return value;
            }
        }
        return value;
    }

    // Code and value share a word, so that they change together.
    static_assert(std::atomic<uint64_t>::is_always_lock_free);
    std::array<std::atomic<uint64_t>, kCapacity> slots{};
};
