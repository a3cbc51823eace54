/*
 * Turns blocks and their names into nested, sized chunks and back. Writing leans on scopes: each
 * leaves room for a size and fills it in when it ends, so nesting in code becomes nesting in
 * bytes. Reading goes in two steps: the bytes are first parsed into a tree of saved blocks, with
 * sizes and depth checked, and only then does a restore put that tree into live blocks. The parse
 * touches no live block, so bad structure shows before anything changes.
 */
#include "core/buffers.h"

#include <optional>

namespace {

constexpr FourCC kEngineTag = "VORN"_cc, kInfoChunk = "INFO"_cc, kBlockChunk = "BLOK"_cc;
constexpr uint32_t kFormatVersion = 0x00010000;
// The info holds a version word and two text fields; the block head is three words: slot, type and
// bypass.
constexpr size_t kInfoSize = 4 + kVornTextSize + kVornShortNameSize, kBlockHeadSize = 12;

// A reader in the byte order that makes the first word `magic`.
std::optional<VornChunkReader> readerFor(std::span<const std::byte> bytes, FourCC magic) {
    // Readers taken from this one inherit its byte order, so the magic word settles it for
    // everything nested inside.
    for (const bool bigEndian : {false, true})
        if (VornChunkReader reader(bytes, bigEndian); reader.word() == magic) return reader;
    return std::nullopt;
}

// A size word and as many bytes, if they are there.
std::optional<VornChunkReader> takeSized(VornChunkReader& reader) {
    if (reader.remaining() < 4) return std::nullopt;
    const size_t size = reader.word();
    // A size beyond the end fails here, because take() would quietly cut it short.
    return size <= reader.remaining() ? std::optional(reader.take(size)) : std::nullopt;
}

int readBlock(VornChunkReader body, VornSavedBlock& block, int depth) {
    // The length is checked first, since word() gives zeros past the end and a cut-off head would
    // pass for real values.
    if (depth > kVornMaxDepth || body.remaining() < kBlockHeadSize) return KIV_ERR_FILE_CHUNKDATABAD;
    block.slot = body.word();
    block.type = body.word();
    block.bypassed = body.word() != 0;
    const auto data = takeSized(body);
    if (!data) return KIV_ERR_FILE_CHUNKDATABAD;
    block.data = *data;

    // One to three stray bytes at the end also fail: word() uses them up, and no size can follow.
    while (body.remaining() > 0) {
        const FourCC id = body.word();
        const auto chunk = takeSized(body);
        if (!chunk) return KIV_ERR_FILE_CHUNKDATABAD;
        // The unknown chunk has already been taken from the body, so this steps over it.
        if (id != kBlockChunk) continue;
        if (const int result = readBlock(*chunk, block.children.emplace_back(), depth + 1); result < 0) return result;
    }
    return KIV_OK;
}

int readInfo(VornChunkReader& body, VornNames& names) {
    if (body.word() != kInfoChunk) return KIV_ERR_FILE_CHUNKSMISSING;
    auto info = takeSized(body);
    if (!info || info->remaining() < kInfoSize) return KIV_ERR_FILE_CHUNKDATABAD;
    // Only the upper halves are compared: 0x0001FFFF still loads, 0x00020000 does not.
    if (info->word() >> 16 > kFormatVersion >> 16) return KIV_ERR_FILE_FORMATISNEWER;
    names.name = info->text(kVornTextSize);
    names.shortName = info->text(kVornShortNameSize);
    return KIV_OK;
}

// The reader stands after the magic word.
int readBuffer(VornChunkReader& reader, FourCC magic, VornSavedBuffer& buffer) {
    if (reader.word() != kEngineTag) return KIV_ERR_FILE_UNKNOWNTYPE;
    auto body = takeSized(reader);
    if (!body) return KIV_ERR_FILE_CHUNKDATABAD;

    int result = readInfo(*body, buffer.names);
    while (result >= 0 && body->remaining() > 0) {
        const FourCC id = body->word();
        // A kit's patch is a whole buffer with its own tag before the size, so it is read straight
        // from the body, not through takeSized().
        if (id == kVornMagic_Patch && magic == kVornMagic_Kit) {
            result = readBuffer(*body, id, buffer.patches.emplace_back());
        } else if (const auto chunk = takeSized(*body); !chunk) {
            result = KIV_ERR_FILE_CHUNKDATABAD;
        } else if (id == kBlockChunk) {
            result = readBlock(*chunk, buffer.blocks.emplace_back(), 0);
        }
    }
    return result;
}

}  // namespace

VornChunkScope::VornChunkScope(VornChunkWriter& writer, std::initializer_list<FourCC> head) : writer(writer) {
    for (const FourCC code : head) writer.word(code);
    writer.word(0);
    start = writer.size();
}

VornBufferScope::VornBufferScope(VornChunkWriter& writer, FourCC magic, const VornNames& names)
    : VornChunkScope(writer, {magic, kEngineTag}) {
    // This scope ends with the constructor, which closes the info chunk; the base stays open for
    // the blocks that follow.
    const VornChunkScope info(writer, {kInfoChunk});
    writer.word(kFormatVersion);
    writer.text(names.name, kVornTextSize);
    writer.text(names.shortName, kVornShortNameSize);
}

// With no data and no children, the chunk's size is 16: three head words and the data's zero size.
void VornBlockData_Write(VornChunkWriter& writer, FIG& block) {
    const VornChunkScope chunk(writer, {kBlockChunk});
    writer.word(block.baseDepth() == 0 ? block.slotID : 0);
    writer.word(block.figID());
    writer.word(block.bypassed);
    {
        // The inner braces close the data before the children are written, so its size leaves them
        // out.
        const VornChunkScope data(writer, {});
        block.SaveChunk(writer);
    }
    for (const auto& child : block.children) VornBlockData_Write(writer, *child);
}

int VornBlockData_ReadBuffer(std::span<const std::byte> bytes, FourCC magic, VornSavedBuffer& buffer) {
    auto reader = readerFor(bytes, magic);
    return reader ? readBuffer(*reader, magic, buffer) : KIV_ERR_FILE_UNKNOWNTYPE;
}

int VornBlockData_ReadBlock(std::span<const std::byte> bytes, VornSavedBlock& block) {
    auto reader = readerFor(bytes, kBlockChunk);
    if (!reader) return KIV_ERR_FILE_UNKNOWNTYPE;
    const auto body = takeSized(*reader);
    return body ? readBlock(*body, block, 0) : KIV_ERR_FILE_CHUNKDATABAD;
}

// A fixed block keeps its children, and the saved ones must match them in order and type; any
// other block has its children rebuilt. An error returns at once, leaving the block partly filled.
int VornBlockData_Restore(FIG& block, const VornSavedBlock& saved) {
    const bool fixed = block.type->figFlags & kFigFixed;
    if (!fixed) block.RemoveAllChildren();
    if (const int result = block.LoadChunk(saved.data); result < 0)
        return result == KIV_ERR_INVALID_PARAM ? KIV_ERR_FILE_CHUNKDATABAD : result;

    for (int i = 0; i < std::ssize(saved.children); ++i) {
        const VornSavedBlock& child = saved.children[size_t(i)];
        if (!fixed && block.AddChild(child.type) < 0) return KIV_ERR_FILE_CHUNKDATABAD;
        if (i >= block.children.size() || block.children[i].figID() != child.type) return KIV_ERR_FILE_CHUNKDATABAD;
        if (const int result = VornBlockData_Restore(block.children[i], child); result < 0) return result;
    }
    block.PropSet(kVornPropID_Bypass, saved.bypassed, nullptr);
    return KIV_OK;
}
