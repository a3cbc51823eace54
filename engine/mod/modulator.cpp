/*
 * Gives modulators their common handling of parameters, properties and chunks. A rising parameter
 * becomes a trigger, and properties reach the name, the binding and the drawings. When loading,
 * the version picks how ReadChunk() fills the rows, and ChunkRead() then adjusts what that version
 * lacked. The sharing kind adds a runner whose note list its copies join and leave.
 */
#include "mod/modulator.h"

#include <string>

namespace {

constexpr uint32_t kModulatorMagic = 0x19F05A68;

int setBinding(VornOutputBinding& binding, FourCC property, const void* data) {
    // Unbinding resets port and buffer together. A null buffer is accepted, but the port number is
    // read through `data`, which must not be null.
    if (property == kVornPropID_OutputUnbind)
        binding = {};
    else if (property == kVornPropID_OutputBuffer)
        binding.buffer = static_cast<float*>(const_cast<void*>(data));
    else if (data)
        binding.port = *static_cast<const int32_t*>(data);
    else
        return KIV_ERR_INVALID_PARAM;
    return KIV_OK;
}

}  // namespace

int VornModulator::ParamSet(int index, float value) {
    // The old value must be compared before the base class overwrites it: 0.2 to 0.7 triggers, 0.7
    // to 1 does not. A negative index becomes a huge unsigned one and fails the size test.
    const bool rises = size_t(index) < table.size() && risingEdge(stored(index), value);
    const int result = FIG::ParamSet(index, value);
    if (result >= 0 && rises) Triggered(index);
    return result;
}

int VornModulator::PropSet(FourCC property, int32_t word, const void* data) {
    switch (property) {
        case kVornPropID_Name:
            if (!data) return KIV_ERR_INVALID_PARAM;
            name = static_cast<const char*>(data);
            return KIV_OK;
        case kVornPropID_OutputUnbind:
        case kVornPropID_OutputPort:
        case kVornPropID_OutputBuffer:
            if (!Binding()) break;
            return word == 0 ? setBinding(*Binding(), property, data) : KIV_ERR_INVALID_PARAM;
    }
    return FIG::PropSet(property, word, data);
}

int VornModulator::PropGet(FourCC property, int32_t& word, void* data) {
    const auto drawings = DrawingNames();
    switch (property) {
        case kVornPropID_Name: return answerText(data, name.view(), word);
        case kVornPropID_ObjRole: return answerText(data, name.view());
        case kVornPropID_ObjLongName:
            return answerText(data, std::string(name.view()) + LongNameSuffix().c_str(), kVornLongTextSize);
        case kVornPropID_OutputBinding:
            if (!Binding()) break;
            return word == 0 ? answer(data, *Binding()) : KIV_ERR_INVALID_PARAM;
        case kVornPropID_Draw_Count: return answerWord(word, std::ssize(drawings));
        case kVornPropID_Draw_Name:
            if (drawings.empty()) break;
            return size_t(word) < drawings.size() ? answerText(data, drawings[size_t(word)]) : KIV_ERR_INVALID_PARAM;
        case kVornPropID_Draw_Object: {
            if (drawings.empty()) break;
            auto* request = static_cast<VornDrawRequest*>(data);
            if (!request || request->count < 2 || !request->samples) return KIV_ERR_INVALID_PARAM;
            Draw(word, *request);
            return KIV_OK;
        }
    }
    return FIG::PropGet(property, word, data);
}

void VornModulator::SaveChunk(VornChunkWriter& chunk) { SaveNamedChunk(chunk, kModulatorMagic, name); }

int VornModulator::LoadChunk(VornChunkReader chunk) {
    // Peeked at, not taken, because the readers expect the version still at the front of the
    // chunk.
    const uint32_t version = chunk.peekWord();
    const int result = ReadChunk(chunk, version);
    if (result >= 0) ChunkRead(version);
    return result;
}

int VornModulator::ReadChunk(VornChunkReader chunk, uint32_t) { return LoadNamedChunk(chunk, kModulatorMagic, name); }

int VornModulator::ReadShortHeaderChunk(VornChunkReader chunk) {
    constexpr int kAddedRows = 6;
    if (chunk.remaining() < 2 * sizeof(uint32_t)) return KIV_ERR_INVALID_PARAM;
    chunk.word();
    // Rows before kModId keep their place and later ones move up by six, so the old row kModId
    // lands on kModId + 6.
    for (int i = 0, count = chunk.count(); i < count; ++i)
        ParamSet(i < modcommon::kModId ? i : i + kAddedRows, chunk.value());
    ZeroRows(modcommon::kModId, modcommon::kModName);
    name = type->name;
    return KIV_OK;
}

void VornModulator::ZeroRows(int first, int last) {
    // Goes through ParamSet() so that each row's change is acted on; a 0 is never a rising edge,
    // so nothing triggers.
    for (int index = first; index <= last; ++index) ParamSet(index, 0);
}

void VornSharingModulator::Init() {
    shared.make();
    FIG::Init();
}

void VornSharingModulator::ClearShared() {
    if (VornFreeRunner* common = runner()) common->clearNotes();
}

void VornSharingModulator::RegisterNote(int note) {
    // A full list answers false, and UnregisterNote() then leaves the list alone.
    if (VornFreeRunner* common = runner()) registered = common->registerNote(note);
}

void VornSharingModulator::UnregisterNote(int note) {
    // The list drops every entry of that note, so a copy that has not registered must not ask for
    // it. Clearing the flag makes a second call do nothing.
    if (VornFreeRunner* common = runner(); common && registered) common->unregisterNote(note);
    registered = false;
}
