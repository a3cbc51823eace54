// The slot tables of the engine types. One table drives creation, run order, look-up, the inspector's lists and saving.
#pragma once

#include <optional>
#include <vector>

#include "core/fig.h"

struct VornSlot {
    VornScope scope() const { return vornScopeOf(id); }
    bool takes(const VornBlockType& type) const { return mask & type.mask; }

    FourCC id;
    const char *name, *shortName, *tag;
    uint32_t mask;
    FourCC defaultType;
    VornPortSlots ports{};
};

// Numbers the slots of an instance: those of system, trak and kit, then those of each part's patch and voice.
class VornLayout {
public:
    // Null for an unknown engine type.
    static std::optional<VornLayout> of(const VornInstConfig& config);

    struct Range {
        int first, end;
    };

    int size() const { return sharedRows + partCount * rowsPerPart(); }
    const VornSlot& row(int slot) const;
    int partOf(int slot) const { return slot < sharedRows ? 0 : (slot - sharedRows) / rowsPerPart(); }

    // -1 when there is none. The part counts only for patch and voice slots.
    int find(FourCC id, int part) const;

    // In run order.
    Range range(VornScope scope, int part = 0) const;
    std::span<const FourCC> ids(VornScope scope) const;

    FourCC engineType;
    int partCount, maxVoices;

private:
    VornLayout(const VornInstConfig& config, std::vector<VornSlot> table);
    int rowsPerPart() const { return int(table.size()) - sharedRows; }

    std::vector<VornSlot> table;
    std::vector<FourCC> allIds;
    std::array<int, 6> scopeStarts{};
    int sharedRows;
};
