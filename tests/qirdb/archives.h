// Builds ZIP archives in memory.
#pragma once

#include <juce_core/juce_core.h>

#include <span>
#include <vector>

using ArchiveEntries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

inline juce::MemoryBlock bytesOf(std::string_view text) { return {text.data(), text.size()}; }

// The span borrows the block's memory, so the block has to outlive it and keep its size meanwhile.
inline std::span<const std::byte> spanOf(const juce::MemoryBlock& block) {
    return {static_cast<const std::byte*>(block.getData()), block.getSize()};
}

// Level 0 stores the entries as they are.
inline juce::MemoryBlock zipOf(const ArchiveEntries& entries, int level = 1) {
    juce::ZipFile::Builder builder;
    // The builder owns each stream, but the stream only points into the caller's block, which must
    // stay unchanged until writeToStream has read it.
    for (const auto& [name, content] : entries)
        builder.addEntry(new juce::MemoryInputStream(content, false), level, name, juce::Time::getCurrentTime());
    juce::MemoryOutputStream archive;
    builder.writeToStream(archive, nullptr);
    return archive.getMemoryBlock();
}
