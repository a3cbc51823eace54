// The properties of the system target: the instance as a whole.
#include "core/edit_side.h"

namespace {

// The properties of a patch, a kit and a trak.
struct BufferKind {
    // The magic tells load, write and namesOf which kind is meant; the other three are the
    // properties by which a caller reaches it.
    FourCC magic, buffer, release, name;
};

constexpr BufferKind kBufferKinds[]{
    {kVornMagic_Patch, kVornPropID_PatchBuffer, kVornPropID_PatchRelease, kVornPropID_PatchName},
    {kVornMagic_Kit, kVornPropID_KitBuffer, kVornPropID_KitRelease, kVornPropID_KitName},
    {kVornMagic_Trak, kVornPropID_TrakBuffer, kVornPropID_TrakRelease, kVornPropID_TrakName},
};

struct SlotList {
    VornScope scope;
    FourCC count, info;
};

constexpr SlotList kSlotLists[]{
    {VornScope::Trak, kVornPropID_TrakSlotCount, kVornPropID_TrakSlotInfo},
    {VornScope::Kit, kVornPropID_KitSlotCount, kVornPropID_KitSlotInfo},
    {VornScope::Patch, kVornPropID_PatchSlotCount, kVornPropID_PatchSlotInfo},
    {VornScope::Voice, kVornPropID_VoiceSlotCount, kVornPropID_VoiceSlotInfo},
};

// The capacity includes the terminating zero: with a capacity of 16, up to 15 bytes are kept, so
// the name still fits when it is read back. Null is refused, while an empty text gives an empty
// name.
int setName(std::string& name, const void* text, size_t capacity) {
    if (!text) return KIV_ERR_INVALID_PARAM;
    name = utf8Prefix(static_cast<const char*>(text), capacity - 1);
    return KIV_OK;
}

}  // namespace

int VornEditSide::systemPropSet(int part, FourCC property, int32_t word, const void* data) {
    // Checked even for properties that ignore the part, because patchNames is indexed by it
    // without another check.
    if (part < 0 || part >= layout.partCount) return KIV_ERR_NOT_FOUND;
    for (const BufferKind& kind : kBufferKinds) {
        if (property == kind.buffer) return data ? load(kind.magic, part, bytesOf(data)) : KIV_ERR_INVALID_PARAM;
        // The kind makes no difference here, as takeBack looks up the address alone.
        if (property == kind.release) return takeBack(data);
        if (property == kind.name) return setName(namesOf(kind.magic, part).name, data, kVornTextSize);
    }
    switch (property) {
        case kVornPropID_PatchShortName: return setName(patchNames[size_t(part)].shortName, data, kVornShortNameSize);
        // The word carries the bits of a float, not a whole number: 48000 Hz arrives as
        // 0x473B8000.
        case kVornPropID_SampleRate: return setDeviceRate(std::bit_cast<float>(word));
        case kVornPropID_PortMap:
            if (!data) return KIV_ERR_INVALID_PARAM;
            audio.send(*static_cast<const VornPortMap*>(data));
            return KIV_OK;
        case kVornPropID_CvTable:
            // Null brings back the default table, whereas a null port map is refused. The table is
            // also kept on this side, and the audio side is sent that stored value.
            cvTable = data ? *static_cast<const VornCvTable*>(data) : VornCvTable{};
            audio.send(cvTable);
            return KIV_OK;
        // The rest belongs to the System slot's own block, which is looked up under part 0
        // whatever part was asked.
        default: return slotPropSet(layout.find(kVornSlot_System, 0), 0, property, word, data);
    }
}

int VornEditSide::systemPropGet(int part, FourCC property, int32_t& word, void* data) {
    if (part < 0 || part >= layout.partCount) return KIV_ERR_NOT_FOUND;
    for (const BufferKind& kind : kBufferKinds) {
        if (property == kind.name) return answerText(data, namesOf(kind.magic, part).name);
        if (property != kind.buffer) continue;
        VornChunkWriter writer;
        write(writer, kind.magic, part);
        // Each get writes a new buffer from the edit copies, and the caller holds it until it is
        // released.
        return handOut(std::move(writer), data);
    }
    for (const SlotList& list : kSlotLists) {
        if (property == list.count) return answerWord(word, std::ssize(layout.ids(list.scope)));
        // On the way in, the word is the slot's number within its scope, counted from 0.
        if (property == list.info) return answerSlotInfo(layout.range(list.scope, part), word, data);
    }

    const int system = layout.find(kVornSlot_System, 0), pool = layout.find(kVornSlot_SamplePool, 0);
    switch (property) {
        case kVornPropID_PartCount: return answerWord(word, layout.partCount);
        case kVornPropID_PoolSlotCount: return answerWord(word, 1);
        // A single slot is given as a range of length one, so 0 is the one valid number.
        case kVornPropID_SystemSlotInfo: return answerSlotInfo({system, system + 1}, word, data);
        case kVornPropID_PoolSlotInfo: return answerSlotInfo({pool, pool + 1}, word, data);
        case kVornPropID_PatchShortName:
            return answerText(data, patchNames[size_t(part)].shortName, kVornShortNameSize);
        // Sent to the controls target, where the kit's block is asked first and then the patch's.
        case kVornPropID_ControlIdInfo: return propGet(part, kVornSlot_Controls, 0, property, word, data);
        case kVornPropID_HeldNotes:
        case kVornPropID_VoiceNotes: {
            auto* const list = static_cast<VornNoteList*>(data);
            if (!list) return KIV_ERR_INVALID_PARAM;
            property == kVornPropID_HeldNotes ? audio.heldNotes(part, *list) : audio.voiceNotes(part, *list);
            return KIV_OK;
        }
        default: return slotPropGet(system, 0, property, word, data);
    }
}

// The number counts from the start of the range: for slots 10 to 13, the range is 10 and 14, and 2
// gives slot 12. A number outside it is an error, which lets a caller list slots until one fails.
int VornEditSide::answerSlotInfo(VornLayout::Range range, int n, void* data) const {
    if (n < 0 || n >= range.end - range.first) return KIV_ERR_INST_NOT_INITIALIZED;
    const VornSlot& row = layout.row(range.first + n);
    VornSlotInfo info{.type = block(range.first + n).figID(), .id = row.id};
    vorn_StrCopy(info.name, row.name);
    vorn_StrCopy(info.shortName, row.shortName);
    vorn_StrCopy(info.tag, row.tag);
    return answer(data, info);
}

int VornEditSide::handOut(VornChunkWriter writer, void* data) {
    // Refused before the bytes are stored, or the map would keep a buffer whose address no caller
    // knows.
    if (!data) return KIV_ERR_INVALID_PARAM;
    const VornBuffer buffer{.size = uint32_t(writer.size()), .data = writer.bytes.data()};
    // Moving a vector keeps its storage in place, so the address taken above stays good, both as
    // the key and for the caller, until takeBack erases the entry.
    handedOut[buffer.data] = std::move(writer.bytes);
    return answer(data, buffer);
}

int VornEditSide::takeBack(const void* data) {
    if (bytesOf(data).empty()) return KIV_ERR_INVALID_PARAM;
    // erase returns how many entries went, 1 or 0. An address that was not handed out gets the
    // same answer as one released before.
    return handedOut.erase(bytesOf(data).data()) ? KIV_OK : KIV_ERR_BUFFER_ALREADY_RELEASED;
}

std::span<const std::byte> VornEditSide::bytesOf(const void* data) {
    const auto* const buffer = static_cast<const VornBuffer*>(data);
    // A null struct and a struct with null data both give an empty span, which takeBack refuses.
    if (!buffer || !buffer->data) return {};
    return {static_cast<const std::byte*>(buffer->data), buffer->size};
}
