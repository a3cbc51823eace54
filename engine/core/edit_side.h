// The edit side of an instance: it owns the edit copies, answers all gets, checks each set and sends it on.
// Whoever calls it holds the instance's mutex, so never the audio thread.
#pragma once

#include <deque>
#include <map>

#include "core/audio_side.h"
#include "core/buffers.h"

class VornEditSide final : public VornContext {
public:
    // Makes the first kit. With its rate to come, the copies of what is loaded until the rate is set are made then.
    VornEditSide(const VornLayout& layout, VornAudioSide& audio, int randomSeries, bool rateToCome = false);

    // Before each call: takes over what the other threads have left, frees the copies that have come back, and makes
    // those for which an earlier call had no memory.
    void catchUp();

    int paramSet(int part, FourCC id, VornPath path, int index, float value);
    int paramGet(int part, FourCC id, VornPath path, int index, float& value, VornText* text);
    int propSet(int part, FourCC id, VornPath path, FourCC property, int32_t word, const void* data);
    int propGet(int part, FourCC id, VornPath path, FourCC property, int32_t& word, void* data);

    FIG* findBlock(FourCC id, int part, const VornVoice* = nullptr) override;
    std::span<const FourCC> slotsOf(VornScope scope) const override { return layout.ids(scope); }

private:
    using Blocks = std::map<int, std::unique_ptr<FIG>>;  // by slot

    enum class Change {
        Edit,
        Restore,  // saved blocks take the place of others
        Load,     // the same, and the sound ends
    };

    // edit_side.cpp
    int slotPropSet(int slot, VornPath path, FourCC property, int32_t word, const void* data);
    int slotPropGet(int slot, VornPath path, FourCC property, int32_t& word, void* data);
    int finishSet(int slot, int result, const VornMessage& message);
    void showLiveValue(int slot, VornPath path, int index, float& value, VornText* text);
    void markUnsent(int slot, Change change = Change::Edit);
    void commit();
    void fillSwap(VornSwap& swap);
    std::unique_ptr<VornSlotCopies> makeCopies(int slot);
    int setDeviceRate(float rate);

    // edit_loads.cpp
    std::unique_ptr<FIG> create(int slot, FourCC type);
    std::unique_ptr<FIG> createDefault(int slot);
    bool fits(int slot, FourCC type) const;
    int changeType(int slot, VornPath path, FourCC type);
    int restoreBlock(int slot, VornPath path, std::span<const std::byte> bytes);
    int buildScope(VornScope scope, int part, const VornSavedBuffer& saved, Blocks& built);
    int buildPatch(int part, const VornSavedBuffer& saved, Blocks& built);
    int buildKit(const VornSavedBuffer& saved, Blocks& built);
    void install(Blocks built, Change change);
    int load(FourCC magic, int part, std::span<const std::byte> bytes);
    void write(VornChunkWriter& writer, FourCC magic, int part);
    VornNames& namesOf(FourCC magic, int part);

    // edit_system.cpp
    int systemPropSet(int part, FourCC property, int32_t word, const void* data);
    int systemPropGet(int part, FourCC property, int32_t& word, void* data);
    int answerSlotInfo(VornLayout::Range range, int n, void* data) const;
    int handOut(VornChunkWriter writer, void* data);
    int takeBack(const void* data);
    static std::span<const std::byte> bytesOf(const void* data);

    FIG& block(int slot) const { return *blocks[size_t(slot)]; }

    const VornLayout& layout;
    VornAudioSide& audio;
    std::vector<std::unique_ptr<FIG>> blocks;
    std::vector<const VornSlotCopies*> newestCopies;  // they live until newer ones have taken their place
    std::deque<std::unique_ptr<VornSwap>> swapsUnderWay;

    // The slots that need new copies. A slot is marked before its block is touched, so the two sides come together
    // again wherever an allocation fails.
    std::vector<bool> unsent;
    Change unsentChange = Change::Edit;

    VornAutomation::Taken automationTaken{};
    float deviceRate = transport.sampleRate;

    VornNames kitNames{"kit"}, trakNames{"trak"};
    std::vector<VornNames> patchNames;
    const int randomSeries;  // VornInstConfig::randomSeries
    std::map<const void*, std::vector<std::byte>> handedOut;
};
