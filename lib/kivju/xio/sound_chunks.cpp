/*
 * Presents a sound file as a virtual stream that holds only selected chunks. axioOpenSoundChunks()
 * checks the twelve-byte head, walks the chunk headers once and notes where the contents of each
 * kept chunk lie, then lays out head, headers and contents as the pieces of a SoundChunksStream.
 * The contents are not copied: the stream owns the open file and fetches them in read(). The chunk
 * lengths must be settled before the first piece is added, because the head comes first and
 * carries the total.
 */
#include "sound_chunks.h"

#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxChunks = 1024;  // a sound file has a handful
constexpr std::string_view kWaveChunks[] = {"fmt ", "data"}, kAiffChunks[] = {"COMM", "SSND", "FVER"};

// The stream is made of pieces, each either bytes made here or a stretch of the file.
class SoundChunksStream final : public juce::InputStream {
public:
    explicit SoundChunksStream(std::unique_ptr<juce::FileInputStream> file) : file(std::move(file)) {}

    void addBytes(const void* data, size_t size) {
        // Each piece starts at the total so far, so the pieces lie end to end in the order they
        // were added, and read() relies on that. The block copies the bytes, so the caller's
        // buffer may go away.
        pieces.push_back({total, juce::int64(size), -1, juce::MemoryBlock(data, size)});
        total += juce::int64(size);
    }

    void addStretch(juce::int64 offset, juce::int64 length) {
        pieces.push_back({total, length, offset, {}});
        total += length;
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 newPosition) override {
        position = juce::jlimit<juce::int64>(0, total, newPosition);
        return true;
    }

    // One call may cross several pieces: 20 bytes from position 10 take 2 from the head, 8 from a
    // chunk header and 10 from the file. The position moves only past pieces copied in full, so a
    // failed file read returns what came before it.
    int read(void* destination, int size) override {
        auto* target = static_cast<char*>(destination);
        int done = 0;
        for (const Piece& piece : pieces) {
            if (done == size) break;
            const juce::int64 end = piece.start + piece.length;
            if (position >= end) continue;
            const int count = int(std::min<juce::int64>(size - done, end - position));
            const juce::int64 within = position - piece.start;
            if (piece.fileOffset < 0) {
                std::memcpy(target + done, static_cast<const char*>(piece.bytes.getData()) + within, size_t(count));
            } else if (!file->setPosition(piece.fileOffset + within) || file->read(target + done, count) != count) {
                return done;
            }
            done += count;
            position += count;
        }
        return done;
    }

private:
    struct Piece {
        juce::int64 start, length;
        juce::int64 fileOffset;  // -1 for bytes made here
        juce::MemoryBlock bytes;
    };

    std::unique_ptr<juce::FileInputStream> file;
    std::vector<Piece> pieces;
    juce::int64 total = 0, position = 0;
};

uint32_t wordOf(const char* bytes, bool bigEndian) {
    // Read as unsigned, since a char may be signed and a byte such as 0x80 would then fill the
    // higher bits with its sign.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                     : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

void putWord(char* bytes, uint32_t value, bool bigEndian) {
    // 0x01020304 is written as 01 02 03 04 when big-endian, and as 04 03 02 01 otherwise.
    for (int i = 0; i < 4; ++i) bytes[bigEndian ? 3 - i : i] = char(value >> 8 * i);
}

}  // namespace

std::unique_ptr<juce::InputStream> axioOpenSoundChunks(const juce::File& file) {
    auto input = std::make_unique<juce::FileInputStream>(file);
    if (input->failedToOpen()) return nullptr;
    const juce::int64 size = input->getTotalLength();
    char head[12]{};
    if (input->read(head, sizeof head) != sizeof head) return nullptr;
    const std::string_view container(head, 4), form(head + 8, 4);
    const bool aiff = container == "FORM" && (form == "AIFF" || form == "AIFC");
    if (!aiff && !(container == "RIFF" && form == "WAVE")) return nullptr;
    const std::span<const std::string_view> kept =
        aiff ? std::span<const std::string_view>(kAiffChunks) : std::span<const std::string_view>(kWaveChunks);

    // Some writers count the eight bytes before the form too, and some leave a few bytes of rubbish behind the last
    // chunk; a chunk that is cut short keeps what the file holds.
    const juce::int64 end = std::min(size, juce::int64(wordOf(head + 4, aiff)) + 8);
    std::vector<std::pair<juce::MemoryBlock, std::pair<juce::int64, juce::int64>>> chunks;  // header, stretch
    juce::int64 offset = sizeof head;
    // Skipped chunks count towards the limit as well, which bounds the walk over a file full of
    // tiny ones.
    for (int count = 0; count < kMaxChunks && offset + 8 <= end; ++count) {
        char header[8];
        if (!input->setPosition(offset) || input->read(header, sizeof header) != sizeof header) break;
        // With the header at 12 and the end at 320, a chunk that claims 1000 bytes gets 300. The
        // loop condition keeps this from going negative.
        const juce::int64 length = std::min<juce::int64>(wordOf(header + 4, aiff), end - offset - 8);
        if (std::ranges::find(kept, std::string_view(header, 4)) != kept.end()) {
            // The copied header must state the shortened length, or a decoder would expect more
            // than the stream holds.
            putWord(header + 4, uint32_t(length), aiff);
            chunks.push_back({juce::MemoryBlock(header, sizeof header), {offset + 8, length}});
        }
        // Chunks start at even offsets, so an odd one is followed by a pad byte: a length of 5
        // moves on by 14.
        offset += 8 + length + (length & 1);
    }

    auto stream = std::make_unique<SoundChunksStream>(std::move(input));
    // The container's size counts the form's four bytes and the chunks, but not its own first
    // eight. Chunks of 16 and 5 bytes give 4 + 24 + 14 = 42, in a stream of 50 bytes.
    juce::int64 body = 4;
    for (const auto& [header, stretch] : chunks) body += 8 + stretch.second + (stretch.second & 1);
    putWord(head + 4, uint32_t(body), aiff);
    stream->addBytes(head, sizeof head);
    for (const auto& [header, stretch] : chunks) {
        stream->addBytes(header.getData(), header.getSize());
        stream->addStretch(stretch.first, stretch.second);
        // The pad byte is made here, as the file may end before its own.
        if (stretch.second & 1) stream->addBytes("", 1);
    }
    return stream;
}
