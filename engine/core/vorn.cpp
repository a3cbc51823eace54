// The flat interface and the instance table.
#include "vorn.h"

#include <cmath>
#include <mutex>

#include "core/edit_side.h"
#include "core/inspect.h"
#include "core/registry.h"

namespace {

constexpr FourCC kLogTag = "VORN"_cc;

// One engine with its two sides. Members are built in the order declared, so audio gets a finished
// layout, and edit a finished layout and audio.
struct VornEngInst {
    VornEngInst(VornLayout slots, const VornHost& host, int index, int randomSeries, bool rateToCome)
        : layout(std::move(slots)),
          audio(layout, host, index, randomSeries, rateToCome),
          edit(layout, audio, randomSeries, rateToCome) {
        // Set in the body, since refusedSounds is declared after edit and so is built later.
        edit.refusedSounds = &refusedSounds;
    }

    const VornLayout layout;
    VornAudioSide audio;
    VornEditSide edit;
    // Guards edit. The calls that use only audio or refusedSounds do not take it, so an edit never
    // holds them up here.
    std::mutex editMutex;
    VornRefusedSounds refusedSounds;
};

// An instance is freed only when no call is using it. Counting the calls needs no lock.
struct TableEntry {
    std::atomic<VornEngInst*> instance = nullptr;
    std::atomic<int> calls = 0;
};

std::array<TableEntry, kVornMaxInstances> VornSyn_InstTable;
std::atomic<bool> isInitialised = false;
// Held while instances are created or freed and while libraryHost is used. Calls on an instance do
// not take it; they rely on the count in TableEntry.
std::mutex libraryMutex;
VornHost libraryHost;

int checkIndex(int index) {
    if (!isInitialised) return KIV_ERR_LIB_NOT_INITIALIZED;
    return index >= 0 && index < kVornMaxInstances ? KIV_OK : KIV_ERR_INVALID_INSTANCE;
}

template <class Call>
int withInstance(int index, Call&& call) {
    if (const int result = checkIndex(index); result < 0) return result;
    TableEntry& entry = VornSyn_InstTable[size_t(index)];
    // The count must rise before the pointer is read. Then either freeInstance sees this call and
    // waits, or its exchange came first and this call reads null. The other way round, an instance
    // could be deleted between the read and the count. An exception out of call would skip the
    // decrement and leave freeInstance waiting for good, so withEditSide catches bad_alloc inside
    // its lambda.
    ++entry.calls;
    VornEngInst* const instance = entry.instance;
    const int result = instance ? call(*instance) : KIV_ERR_INST_NOT_INITIALIZED;
    --entry.calls;
    return result;
}

template <class Call>
int withEditSide(int index, Call&& call) {
    return withInstance(index, [&](VornEngInst& instance) {
        try {
            const std::scoped_lock lock(instance.editMutex);
            instance.edit.catchUp();
            return call(instance.edit);
        } catch (const std::bad_alloc&) {
            return KIV_ERR_BUFFER_FAILALLOC;
        }
    });
}

int freeInstance(TableEntry& entry) {
    // Emptying the entry first turns new calls away; the wait then lets those that already hold
    // the pointer finish, and the unique_ptr deletes on return. Both callers hold libraryMutex, so
    // VornSyn_InstCreate cannot refill the entry meanwhile. A call on an instance must not free
    // that instance, or it would wait for itself.
    const std::unique_ptr<VornEngInst> instance(entry.instance.exchange(nullptr));
    if (!instance) return KIV_ERR_INST_NOT_INITIALIZED;
    while (entry.calls > 0) std::this_thread::yield();
    return KIV_OK;
}

// Goes around the edit side and its mutex. A write that is turned down comes back as
// KIV_ERR_NOMORE_INSTANCES.
int automate(int index, VornAutomation::Target target, float value) {
    return withInstance(index, [&](VornEngInst& instance) {
        return instance.audio.automation.write(target, value) ? KIV_OK : KIV_ERR_NOMORE_INSTANCES;
    });
}

FourCC releaseOf(FourCC bufferProperty) {
    switch (bufferProperty) {
        case kVornPropID_PatchBuffer: return kVornPropID_PatchRelease;
        case kVornPropID_KitBuffer: return kVornPropID_KitRelease;
        case kVornPropID_TrakBuffer: return kVornPropID_TrakRelease;
        default: return kVornPropID_BlockRelease;
    }
}

}  // namespace

int VornSyn_Init(const VornHost& host) {
    const std::scoped_lock lock(libraryMutex);
    if (isInitialised) return KIV_ERR_LIB_ALREADY_INITIALIZED;
    libraryHost = host;
    vornwav_InitTables();
    // Raised last, because checkIndex reads it without the mutex: whoever sees it true finds the
    // host and the tables ready.
    isInitialised = true;
    return KIV_OK;
}

void VornSyn_Destroy() {
    const std::scoped_lock lock(libraryMutex);
    // Lowered first, so that calls beginning from here on are refused while the instances go.
    // Empty entries return an error, which is ignored.
    isInitialised = false;
    for (TableEntry& entry : VornSyn_InstTable) freeInstance(entry);
    libraryHost = {};
}

int VornSyn_InstCreate(const VornInstConfig& config) {
    const std::scoped_lock lock(libraryMutex);
    if (!isInitialised) return KIV_ERR_LIB_NOT_INITIALIZED;
    // Takes the first empty entry; libraryMutex keeps two creations from choosing the same one.
    const auto entry = std::ranges::find_if(VornSyn_InstTable, [](const TableEntry& each) { return !each.instance; });
    if (entry == VornSyn_InstTable.end()) return KIV_ERR_NOMORE_INSTANCES;
    auto layout = VornLayout::of(config);
    if (!layout) {
        VornEng_LogPrint(libraryHost, kLogTag, "VornEng_AlgoAlloc - ENGINE ID NOT FOUND: %08X (ref Velto:%08X)",
                         config.engineType, kVornEngine_Velto);
        return KIV_ERR_INVALID_PARAM;
    }
    const auto index = int(entry - VornSyn_InstTable.begin());
    try {
        const int series = config.randomSeries >= 0 ? config.randomSeries : index;
        // The pointer is stored once the constructor has finished, so no call meets a half-built
        // instance, and a failed allocation leaves the entry empty.
        entry->instance = new VornEngInst(std::move(*layout), libraryHost, index, series, config.rateToCome);
    } catch (const std::bad_alloc&) {
        return KIV_ERR_BUFFER_FAILALLOC;
    }
    return index;
}

int VornSyn_InstFree(int index) {
    const std::scoped_lock lock(libraryMutex);
    const int result = checkIndex(index);
    return result < 0 ? result : freeInstance(VornSyn_InstTable[size_t(index)]);
}

int VornSyn_TakeRefusedSounds(int index, std::vector<VornRefusedSound>& sounds) {
    sounds.clear();
    return withInstance(index, [&](VornEngInst& instance) {
        try {
            return instance.refusedSounds.take(sounds);
        } catch (const std::bad_alloc&) {
            return KIV_ERR_BUFFER_FAILALLOC;
        }
    });
}

int VornSyn_Tidy(int index) {
    return withInstance(index, [](VornEngInst& instance) {
        // Gives up rather than wait when another call holds the edit side.
        const std::unique_lock lock(instance.editMutex, std::try_to_lock);
        if (!lock) return KIV_OK_NO_CHANGE;
        try {
            instance.edit.catchUp();
        } catch (const std::bad_alloc&) {
            return KIV_ERR_BUFFER_FAILALLOC;
        }
        return KIV_OK;
    });
}

int VornSyn_Event(int index, const kivMediaEvent& event) {
    return withInstance(index, [&](VornEngInst& instance) { return instance.audio.post(event); });
}

int VornSyn_HostTransport(int index, const kivTransportDetail& detail) {
    if (!std::isfinite(detail.quarterNotes)) return KIV_ERR_VALUE_OUTOFRANGE;
    return withInstance(index, [&](VornEngInst& instance) {
        return instance.audio.hostTransport.write(detail) ? KIV_OK : KIV_OK_NO_CHANGE;
    });
}

int VornSyn_Shred(int index, const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events) {
    return withInstance(index, [&](VornEngInst& instance) { return instance.audio.shred(block, events); });
}

int VornSyn_ParamSet(int instance, int part, FourCC slot, VornPath path, int index, float value) {
    using Target = VornAutomation::Target;
    if (slot == kVornSlot_Generator && (index == kPrmID_trak_common_enabled || index == kPrmID_trak_common_clkstate)) {
        // Written as a negation so that NaN, which fails both compares, is refused too.
        if (!(value >= 0 && value <= 1)) return KIV_ERR_VALUE_OUTOFRANGE;
        return automate(instance, {Target::kGenerator, 0, uint16_t(index)}, value);
    }
    // Control values also go straight to the automation. An index that does not fit 16 bits
    // becomes 0 instead of wrapping: 65,537 would otherwise address control 1.
    if (slot == kVornSlot_Controls && path == kVornPath_ControlId) {
        if (!std::isfinite(value)) return KIV_ERR_VALUE_OUTOFRANGE;
        if (part < 0 || part >= kVornMaxParts) return KIV_ERR_INVALID_PARAM;
        // No control has id 0, and a control that is not there is no fault.
        return automate(instance, {Target::kControl, uint8_t(part), uint16_t(index == uint16_t(index) ? index : 0)},
                        value);
    }
    return withEditSide(instance, [&](VornEditSide& edit) { return edit.paramSet(part, slot, path, index, value); });
}

int VornSyn_ParamGet(int instance, int part, FourCC slot, VornPath path, int index, float& value, char* text) {
    return withEditSide(instance, [&](VornEditSide& edit) {
        VornText shown;
        const int result = edit.paramGet(part, slot, path, index, value, text ? &shown : nullptr);
        // Done whether or not paramGet succeeded, but when the instance index is refused, text is
        // left as it was.
        answerText(text, shown.view());
        return result;
    });
}

int VornSyn_PropGet(int instance, int part, FourCC slot, VornPath path, FourCC property, int32_t& word, void* data) {
    return withEditSide(instance,
                        [&](VornEditSide& edit) { return edit.propGet(part, slot, path, property, word, data); });
}

int VornSyn_PropSet(int instance, int part, FourCC slot, VornPath path, FourCC property, int32_t word,
                    const void* data) {
    return withEditSide(instance,
                        [&](VornEditSide& edit) { return edit.propSet(part, slot, path, property, word, data); });
}

int VornSyn_SaveBuffer(int instance, int part, FourCC slot, VornPath path, FourCC property,
                       std::vector<std::byte>& bytes) {
    VornBuffer buffer;
    int32_t word = 0;
    // The bytes are copied out before the matching release property is set, with the word and
    // buffer that the get filled in. The get and the release each lock the edit side separately.
    // The result is that of the release, so an error can come with bytes filled.
    const int result = VornSyn_PropGet(instance, part, slot, path, property, word, &buffer);
    if (result < 0) return result;
    const auto* const first = static_cast<const std::byte*>(buffer.data);
    bytes.assign(first, first + buffer.size);
    return VornSyn_PropSet(instance, part, slot, path, releaseOf(property), word, &buffer);
}

int VornSyn_LoadBuffer(int instance, int part, FourCC slot, VornPath path, FourCC property,
                       std::span<const std::byte> bytes) {
    // The size is passed in 32 bits, so a longer span is cut to its first 4,294,967,295 bytes.
    const VornBuffer buffer{.size = uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX)), .data = bytes.data()};
    return VornSyn_PropSet(instance, part, slot, path, property, 0, &buffer);
}

std::vector<VornTypeInfo> VornSyn_BlockTypes() {
    std::vector<VornTypeInfo> types;
    for (const VornFigRow& row : VornFigRegistry()) types.push_back({row.type->figID, row.type->name, row.type->mask});
    return types;
}

#ifdef QUORVELIN_DIAGNOSTICS
int VornEng_Inspect(int index, const VornInspector& inspect) {
    return withInstance(index, [&](VornEngInst& instance) {
        // inspect runs with editMutex held, so it must not call anything that goes through
        // withEditSide for the same instance: the mutex is not recursive.
        const std::scoped_lock lock(instance.editMutex);
        instance.edit.catchUp();
        inspect(instance.edit, instance.layout);
        return KIV_OK;
    });
}

VornHost VornEng_LibraryHost() {
    const std::scoped_lock lock(libraryMutex);
    return libraryHost;
}
#endif
