// The voices of a group that render side by side, as a block in a voice slot sees them in ShredTogether. Each voice
// is a lane: its own copy of the block and its own pass. Some ports lie apart in every lane (kVornLanePorts): each
// voice's oscillators, filters and the amp's envelopes write and read their own. The rest are shared, and a voice adds
// into a shared port after the voices before it in the group, as they would add one at a time.
#pragma once

#include <array>
#include <span>

#include "core/fig.h"

inline constexpr size_t kVornLanes = 4;

// The ports that each lane has of its own: the oscillators' and the filters' (41 to 48), and the eight buses where the
// amp keeps its envelopes' shapes (59 to 66), which no voice reads of another.
struct VornLanePortRange {
    int first, end;
};
inline constexpr std::array<VornLanePortRange, 2> kVornLanePorts{
    {{kPortOsc1, kPortPatchEffect}, {kPortEffectBus, kPortScratch}}};

template <class Block>
class VornLanes {
public:
    explicit VornLanes(std::span<const VornVoicePass> voices) : voices(voices) {}

    size_t size() const { return voices.size(); }
    Block& block(size_t lane) const { return static_cast<Block&>(*voices[lane].block); }
    const VornPass& pass(size_t lane) const { return *voices[lane].pass; }
    // The same for every lane of a render.
    int count() const { return voices[0].pass->count; }

private:
    std::span<const VornVoicePass> voices;
};
