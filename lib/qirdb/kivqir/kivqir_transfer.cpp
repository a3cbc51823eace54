// The transfer of kits and traks between the library and the engine. The engine takes a buffer whole or not at all,
// and keeps the audio thread away from it meanwhile.
#include "axio.h"
#include "kiv_log.h"
#include "kiv_text.h"
#include "kivqir/kivqir.h"
#include "vorn.h"

namespace {

// One byte is left for the terminating zero that takeEngineName's buffer also has to hold. The
// result is a view and not a copy, so it must be used while its text still exists.
std::string_view engineName(const juce::String& name) { return utf8Prefix(name.toRawUTF8(), kVornTextSize - 1); }

KivResultCode loadBuffer(axio& bridge, FourCC property, const void* data, size_t size) {
    return VornSyn_LoadBuffer(bridge.getInstanceIndex(), 0, kVornSlot_System, 0, property,
                              {static_cast<const std::byte*>(data), size});
}

// The engine holds only the start of a long name, so a patch whose name begins so keeps the whole of it.
KivResultCode takeEngineName(axio& bridge, kiv_patch& patch) {
    // Zero-filled, so that a text shorter than the buffer ends where the engine stopped writing.
    char name[kVornTextSize]{};
    int32_t capacity = sizeof name;
    const auto result = bridge.dspPropGet(0, kVornSlot_System, 0, kVornPropID_KitName, capacity, name);
    // The patch's name is cut here just as kivSendCurPatchToDSP cuts it before sending, so a name
    // sent from there compares equal and stays whole. After a failed read the name is left alone.
    if (result >= KIV_OK && engineName(patch.getName()) != name)
        patch.setName(juce::String::createStringFromData(name, int(std::strlen(name))));
    return result;
}

}  // namespace

KivResultCode kivqir::loadFactoryTrakByName(const juce::String& trakName, bool enableAfterwards) {
    const int position = findFactoryTrak(trakName);
    // The mutex is taken in kivFactoryTrakToDSP and not here.
    return position < 0 ? KIV_ERR_NOT_FOUND : kivFactoryTrakToDSP(position, enableAfterwards);
}

KivResultCode kivqir::kivFactoryTrakToDSP(int position, bool enableAfterwards) {
    const std::lock_guard lock(mutex);
    if (!bridge()) {
        kivLogWriteLine("kivqir::kivFactoryTrakToDSP - ERROR: AXIO is NULL");
        return KIV_ERR_INST_NOT_INITIALIZED;
    }
    if (position >= getNumFactoryTraks()) return KIV_ERR_NOT_IMPLEMENTED;
    juce::MemoryBlock trak;
    // The sign is tested first, so the cast to size_t never sees a negative position.
    if (position < 0 ||
        trakArchive.read(trakArchive.entries()[traks[size_t(position)].archiveIndex], kMaxKitSize, trak) < KIV_OK) {
        kivLogWriteLine("kivqir::kivFactoryTrakToDSP - ERROR: Zip Stream is NULL");
        return KIV_ERR_FILE_READFAIL;
    }

    bridge()->dspTrakGeenEnable(false);
    const auto result = loadBuffer(*bridge(), kVornPropID_TrakBuffer, trak.getData(), trak.getSize());
    // Runs whatever the load gave, so that after a failure too the state is the one the caller
    // asked for.
    bridge()->dspTrakGeenEnable(enableAfterwards);
    return kivLogIfErr("kivqir::kivFactoryTrakToDSP - ERROR: TRAK LOAD FAILED", result);
}

// Takes no lock itself: sendPatchToDSP calls it with the mutex held.
KivResultCode kivqir::kivSendDataBlockToDSP(const void* kit, size_t size) {
    if (!bridge() || !kit || size == 0) return KIV_ERR_OBJ_NOT_INITIALIZED;
    return kivLogIfErr("kivqir - kivSendDataBlockToDSP - ERROR: KIT LOAD FAILED",
                       loadBuffer(*bridge(), kVornPropID_KitBuffer, kit, size));
}

// Works in two directions: an empty newName fetches the engine's name into the patch, any other
// goes to both. Failures are logged and not returned, so they do not turn a loaded kit into an
// error.
void kivqir::kivSendCurPatchToDSP(kiv_patch& patch, const juce::String& newName) {
    if (!bridge()) return;
    if (newName.isEmpty()) {
        if (kivLogIfErr("kivqir - kivSendCurPatchToDSP - ERROR: GET KIT NAME FAILED",
                        takeEngineName(*bridge(), patch)) < KIV_OK)
            patch.setName(kUntitled);
        return;
    }
    patch.setName(newName);
    // The copy puts a zero where the cut ends; the view alone would run on into the rest of the
    // name. The size passed on does not count that zero.
    const std::string cut(engineName(newName));
    kivLogIfErr("kivqir - kivSendCurPatchToDSP - ERROR: SET KIT NAME FAILED",
                bridge()->dspPropSet(0, kVornSlot_System, 0, kVornPropID_KitName, int32_t(cut.size()), cut.c_str()));
}

KivResultCode kivqir::sendPatchToDSP(kiv_patch& patch, const juce::String& newName) {
    const std::lock_guard lock(mutex);
    const juce::MemoryBlock kit = patch.getKitData();
    const auto result = kivSendDataBlockToDSP(kit.getData(), kit.getSize());
    // Only after the kit has loaded, so an empty newName picks up the name that the engine holds
    // after the load.
    if (result >= KIV_OK) kivSendCurPatchToDSP(patch, newName);
    return result;
}

KivResultCode kivqir::kivUpdatePatchFromDSP(kiv_patch& patch) {
    const std::lock_guard lock(mutex);
    if (!bridge()) return KIV_ERR_OBJ_NOT_INITIALIZED;
    std::vector<std::byte> kit;
    auto result = VornSyn_SaveBuffer(bridge()->getInstanceIndex(), 0, kVornSlot_System, 0, kVornPropID_KitBuffer, kit);
    // A failed save never reaches setKitData, so the patch keeps the kit it had.
    if (result >= KIV_OK) result = patch.setKitData(kit.data(), kit.size());
    kivLogIfErr("kivqir - kivUpdatePatchFromDSP - ERROR: KIT GET DATA FAILED", result);
    kivLogIfErr("kivqir - kivUpdatePatchFromDSP - ERROR: GET KIT NAME FAILED", takeEngineName(*bridge(), patch));
    return result;
}
