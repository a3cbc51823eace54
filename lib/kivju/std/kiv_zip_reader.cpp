/*
 * Lists the entries of a ZIP archive held in memory and unpacks them one at a time. The
 * constructor finds the end record, which leads to the directory; read then goes from an entry to
 * its local header and on to the data. Offsets and lengths taken from the archive pass through
 * slice or recordAt, which return an empty span for a range that reaches outside.
 */
#include "kiv_zip_reader.h"

#define ZLIB_CONST
#include <zlib.h>

namespace {

using Bytes = std::span<const std::byte>;

// The three kinds of record in an archive: their signatures, fixed sizes and field offsets.
namespace endRecord {
constexpr uint32_t kSignature = 0x06054b50;
constexpr size_t kSize = 22, kEntryCount = 10, kDirectoryOffset = 16, kMaxComment = 0xffff;
}  // namespace endRecord
namespace directoryRecord {
constexpr uint32_t kSignature = 0x02014b50;
constexpr size_t kSize = 46, kMethod = 10, kCrc = 16, kPackedSize = 20, kPlainSize = 24, kNameLength = 28,
                 kExtraLength = 30, kCommentLength = 32, kHeaderOffset = 42;
}  // namespace directoryRecord
namespace localHeader {
constexpr uint32_t kSignature = 0x04034b50;
constexpr size_t kSize = 30, kNameLength = 26, kExtraLength = 28;
}  // namespace localHeader

constexpr uint16_t kMethodStored = 0, kMethodDeflated = 8;

// No bounds check: the field must lie inside `record`, which holds for the full-sized records that
// recordAt returns.
uint16_t word16(Bytes record, size_t offset) { return juce::ByteOrder::littleEndianShort(&record[offset]); }
uint32_t word32(Bytes record, size_t offset) { return juce::ByteOrder::littleEndianInt(&record[offset]); }

// Empty unless the whole range lies inside `bytes`.
Bytes slice(Bytes bytes, uint64_t offset, uint64_t size) {
    // Added in 64 bits, so the 32-bit fields of an archive cannot wrap the sum. A range of size 0
    // is empty as well, which callers cannot tell from a failure.
    return offset + size <= bytes.size() ? bytes.subspan(size_t(offset), size_t(size)) : Bytes{};
}

// Empty unless a whole record with that signature stands at `offset`.
Bytes recordAt(Bytes bytes, uint64_t offset, size_t size, uint32_t signature) {
    const Bytes record = slice(bytes, offset, size);
    return !record.empty() && word32(record, 0) == signature ? record : Bytes{};
}

Bytes findEndRecord(Bytes bytes) {
    using namespace endRecord;
    // Searches backwards because a comment of up to 65535 bytes may follow the record. Without a
    // comment the first try, 22 bytes before the end, succeeds. Fewer than 22 bytes never enter
    // the loop, so the subtraction cannot wrap.
    for (size_t tail = kSize; tail <= std::min(bytes.size(), kSize + kMaxComment); ++tail)
        if (const Bytes record = recordAt(bytes, bytes.size() - tail, kSize, kSignature); !record.empty())
            return record;
    return {};
}

juce::String nameText(Bytes name) {
    const auto* text = reinterpret_cast<const char*>(name.data());
    // An entry whose name is not valid UTF-8 stays in the directory with an empty name.
    const bool valid = !name.empty() && juce::CharPointer_UTF8::isValidString(text, int(name.size()));
    return valid ? juce::String::fromUTF8(text, int(name.size())) : juce::String();
}

// True when `packed` inflates to exactly the size of `plain`.
bool inflateExactly(Bytes packed, juce::MemoryBlock& plain) {
    Bytef unused;  // zlib wants somewhere to write even for an empty entry
    z_stream stream{};
    stream.next_in = reinterpret_cast<const Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    stream.next_out = plain.isEmpty() ? &unused : static_cast<Bytef*>(plain.getData());
    stream.avail_out = uInt(plain.getSize());
    // Negative window bits select raw deflate data, which is how ZIP stores it, without the zlib
    // header and checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    // With an expected size of 100, a stream of 101 bytes runs out of room before its end, and one
    // of 99 leaves avail_out at 1; both fail. The result is kept so that inflateEnd runs in either
    // case.
    const bool complete = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return complete;
}

}  // namespace

ZipReader::ZipReader(Bytes archive) : bytes(archive) {
    using namespace directoryRecord;
    const Bytes end = findEndRecord(bytes);
    if (end.empty()) return;

    uint64_t offset = word32(end, endRecord::kDirectoryOffset);
    for (int left = word16(end, endRecord::kEntryCount); left > 0; --left) {
        const Bytes record = recordAt(bytes, offset, kSize, kSignature);
        // A damaged record ends the listing, but the entries before it remain usable.
        if (record.empty()) return;
        const size_t nameLength = word16(record, kNameLength);
        directory.push_back({.name = nameText(slice(bytes, offset + kSize, nameLength)),
                             .method = word16(record, kMethod),
                             .crc = word32(record, kCrc),
                             .packedSize = word32(record, kPackedSize),
                             .size = word32(record, kPlainSize),
                             .headerOffset = word32(record, kHeaderOffset)});
        // Name, extra field and comment follow the fixed part: with an 8-byte name and nothing
        // else, the next record starts 46 + 8 = 54 bytes on.
        offset += kSize + nameLength + word16(record, kExtraLength) + word16(record, kCommentLength);
    }
}

// With duplicate names the first in the directory wins. The pointer refers into `directory` and
// lasts no longer than that.
const ZipReader::Entry* ZipReader::find(const juce::String& name) const {
    const auto found = std::ranges::find(directory, name, &Entry::name);
    return found == directory.end() ? nullptr : &*found;
}

KivResultCode ZipReader::read(const Entry& entry, size_t maxSize, juce::MemoryBlock& content) const {
    using namespace localHeader;
    // Comes before the allocation below, whose size is the archive's own claim.
    if (entry.size > maxSize) return KIV_ERR_FILE_CHUNKTOOBIG;
    const Bytes header = recordAt(bytes, entry.headerOffset, kSize, kSignature);
    if (header.empty() || (entry.method != kMethodStored && entry.method != kMethodDeflated))
        return KIV_ERR_FILE_CHUNKSMISSING;

    // Both lengths come from the local header, as its extra field may differ in length from the
    // directory's.
    const uint64_t start =
        uint64_t(entry.headerOffset) + kSize + word16(header, kNameLength) + word16(header, kExtraLength);
    const Bytes packed = slice(bytes, start, entry.packedSize);
    juce::MemoryBlock plain(entry.size);
    if (entry.method == kMethodStored) {
        // Also catches a range outside the archive, since slice then returns 0 bytes.
        if (packed.size() != entry.size) return KIV_ERR_FILE_CHUNKDATABAD;
        std::ranges::copy(packed, static_cast<std::byte*>(plain.getData()));
    } else if (!inflateExactly(packed, plain)) {
        return KIV_ERR_FILE_CHUNKDATABAD;
    }
    if (crc32(0, static_cast<const Bytef*>(plain.getData()), entry.size) != entry.crc) return KIV_ERR_FILE_CHUNKDATABAD;
    // Handed over last, so every failure above leaves `content` as it was.
    content = std::move(plain);
    return KIV_OK;
}
