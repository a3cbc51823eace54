// What the filters, shapers and dynamics blocks declare alike.
#pragma once

#include <limits>

#include "core/audio_block.h"
#include "core/common_rows.h"

inline constexpr uint32_t kFirstChunkVersion = 0x01000000;

// A type for the filter and effect slots. `badGet` is its answer to a get of an unknown parameter.
constexpr VornBlockType processorType(FourCC code, const char* name, uint32_t flags,
                                      uint32_t version = kFirstChunkVersion, int badGet = kFilterErrors.getIndex) {
    return {code, name, kMaskProcessor, flags, version, {kFilterErrors.setIndex, kFilterErrors.setValue, badGet}};
}

// For withLevelRows, in the blocks that are meant to be driven hard.
inline constexpr double kHighestBoost = 5;

inline constexpr VornShow showWholePercent = show<"%0.0f%%", 100>;

// The values of a parameter chunk as they are stored; those that it lacks are NaN.
template <size_t N>
std::array<float, N> storedValues(VornChunkReader chunk) {
    std::array<float, N> values;
    values.fill(std::numeric_limits<float>::quiet_NaN());
    chunk.word();
    for (float& value : std::span(values).first(std::min(N, size_t(chunk.count())))) value = chunk.value();
    return values;
}
