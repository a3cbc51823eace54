// The latest value of each parameter that a host automates. Any thread writes one without a lock; the edit side and the
// audio side each take it over when they next run.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <utility>

#include "core/slots.h"

class VornAutomation {
public:
    static constexpr size_t kCells = 256;

    // A control of a part, or a parameter of the generator.
    struct Target {
        enum Kind : uint8_t { kUnused, kControl, kGenerator };

        Kind kind = kUnused;
        uint8_t part = 0;
        uint16_t index = 0;

        bool operator==(const Target&) const = default;

        // Calls set(slot, path, parameter) for each block that it reaches.
        template <class Set>
        void forEachBlock(const VornLayout& layout, Set&& set) const {
            if (kind == kGenerator) return set(layout.find(kVornSlot_Generator, 0), VornPath{}, index);
            for (const FourCC id : {kVornSlot_KitControls, kVornSlot_PatchControls})
                if (const int slot = layout.find(id, part); slot >= 0) set(slot, kVornPath_ControlId, index);
        }
    };

    // One write. `count` tells it from the others to its cell.
    struct Change {
        size_t cell;
        Target target;
        uint32_t count;
        float value;
    };

    // For each cell, the count of the last write that a side has taken.
    using Taken = std::array<uint32_t, kCells>;

    // False when every cell belongs to another target.
    bool write(Target target, float value) {
        const auto key = std::bit_cast<uint32_t>(target);
        for (Cell& cell : cells) {
            uint32_t owner = cell.target.load();
            if (owner == 0 && cell.target.compare_exchange_strong(owner, key)) owner = key;
            if (owner != key) continue;
            uint64_t old = cell.latest.load();
            while (!cell.latest.compare_exchange_weak(old, ((old >> 32) + 1) << 32 | std::bit_cast<uint32_t>(value))) {
            }
            return true;
        }
        return false;
    }

    template <class Apply>
    void takeOver(Taken& taken, Apply&& apply) const {
        for (size_t i = 0; i < kCells; ++i) {
            const uint32_t key = cells[i].target.load();
            if (key == 0) return;
            const uint64_t latest = cells[i].latest.load();
            const auto count = uint32_t(latest >> 32);
            if (std::exchange(taken[i], count) != count)
                apply(Change{i, std::bit_cast<Target>(key), count, std::bit_cast<float>(uint32_t(latest))});
        }
    }

private:
    struct Cell {
        std::atomic<uint32_t> target = 0;
        std::atomic<uint64_t> latest = 0;  // count << 32 | the value's bits
    };

    std::array<Cell, kCells> cells;
};
