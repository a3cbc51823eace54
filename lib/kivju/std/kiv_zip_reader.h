// Reads a ZIP archive in place and trusts none of it: unlike juce::ZipFile it bounds every entry and checks its CRC.
#pragma once

#include <juce_core/juce_core.h>

#include <span>
#include <vector>

#include "kiv_result.h"

// Immutable, so any thread may use it. The bytes must outlive it.
class ZipReader {
public:
    struct Entry {
        juce::String name;
        uint16_t method;
        uint32_t crc;
        uint32_t packedSize;
        uint32_t size;
        uint32_t headerOffset;
    };

    // What is not an archive reads as one without entries.
    explicit ZipReader(std::span<const std::byte> archive = {});

    const std::vector<Entry>& entries() const { return directory; }
    // By exact name; null when there is none.
    const Entry* find(const juce::String& name) const;
    // KIV_ERR_FILE_CHUNKTOOBIG above `maxSize`, KIV_ERR_FILE_CHUNKSMISSING when the data cannot be got at,
    // KIV_ERR_FILE_CHUNKDATABAD when its length or checksum is wrong. `content` changes only on success.
    KivResultCode read(const Entry& entry, size_t maxSize, juce::MemoryBlock& content) const;

private:
    std::span<const std::byte> bytes;
    std::vector<Entry> directory;
};
