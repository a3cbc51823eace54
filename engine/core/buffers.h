// The saved form of blocks, patches, kits and traks. docs/architecture.md has the format.
#pragma once

#include <string>
#include <vector>

#include "core/fig.h"

struct VornNames {
    std::string name, shortName;
};

// These point into the bytes that they were read from.
struct VornSavedBlock {
    FourCC slot = 0, type = 0;
    bool bypassed = false;
    VornChunkReader data{{}};
    std::vector<VornSavedBlock> children;
};

struct VornSavedBuffer {
    VornNames names;
    std::vector<VornSavedBlock> blocks;
    std::vector<VornSavedBuffer> patches;  // of a kit
};

// A chunk that is being written. Its size is filled in when this goes.
class VornChunkScope {
public:
    VornChunkScope(VornChunkWriter& writer, std::initializer_list<FourCC> head);
    ~VornChunkScope() { writer.setWord(start - 4, uint32_t(writer.size() - start)); }
    VornChunkScope(const VornChunkScope&) = delete;
    VornChunkScope& operator=(const VornChunkScope&) = delete;

private:
    VornChunkWriter& writer;
    size_t start;
};

// A buffer with its info chunk. Write its blocks while this lives.
struct VornBufferScope : VornChunkScope {
    VornBufferScope(VornChunkWriter& writer, FourCC magic, const VornNames& names);
};

void VornBlockData_Write(VornChunkWriter& writer, FIG& block);

// These check the whole structure and answer a result code.
int VornBlockData_ReadBuffer(std::span<const std::byte> bytes, FourCC magic, VornSavedBuffer& buffer);
int VornBlockData_ReadBlock(std::span<const std::byte> bytes, VornSavedBlock& block);

// Fills a new block of the saved type with its values, its children and its bypass.
int VornBlockData_Restore(FIG& block, const VornSavedBlock& saved);
