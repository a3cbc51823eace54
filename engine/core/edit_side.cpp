// Gets and sets on the edit copies, and how they reach the audio side.
#include "core/edit_side.h"

#include <cmath>
#include <utility>

#include "core/registry.h"

namespace {

// Each holds a block's copies for all voices, so only a few may wait for a device that stands.
constexpr size_t kMaxSwapsUnderWay = 16;

// The order matters to askControls, which takes the kit's answer unless it is an error.
constexpr std::array kControlSlots{kVornSlot_KitControls, kVornSlot_PatchControls};

// A get on the controls asks the kit's, then the patch's.
template <class Get>
int askControls(Get get) {
    const int result = get(kControlSlots[0]);
    return result >= 0 ? result : get(kControlSlots[1]);
}

// A set goes to both, and it is no fault when one of them has no such control, or no such member: the answer is that
// of the ones that have it, or "no such member" when neither has.
template <class Set>
int tellControls(Set set) {
    int result = KIV_OK;
    bool lacking = false, acted = false;
    for (const FourCC id : kControlSlots) {
        const int answer = set(id);
        lacking |= answer == KIV_ERR_INVALID_INSTANCE;
        if (answer == KIV_ERR_INVALID_INSTANCE || answer == KIV_ERR_NOT_FOUND) continue;
        acted = true;
        // Errors are negative, so the minimum keeps an error from either slot, whichever comes
        // first.
        result = std::min(result, answer);
    }
    // When both slots answer KIV_ERR_NOT_FOUND, neither flag is set and the result is still
    // KIV_OK.
    return lacking && !acted ? KIV_ERR_INVALID_INSTANCE : result;
}

// In registry order. The count and the type queries both use this list, so an index below the
// count finds its type.
std::vector<FourCC> choicesOf(const VornSlot& slot) {
    std::vector<FourCC> types;
    for (const VornFigRow& row : VornFigRegistry())
        if (slot.takes(*row.type)) types.push_back(row.type->figID);
    return types;
}

}  // namespace

// newestCopies and unsent take their size from blocks, which the class must therefore declare
// before them: members are initialised in order of declaration, not in the order of this list.
VornEditSide::VornEditSide(const VornLayout& layout, VornAudioSide& audio, int randomSeries, bool rateToCome)
    : layout(layout),
      audio(audio),
      blocks(size_t(layout.size())),
      newestCopies(blocks.size()),
      unsent(blocks.size()),
      patchNames(size_t(layout.partCount), {"patch", "patch"}),
      randomSeries(randomSeries) {
    host = audio.host;
    partCount = layout.partCount;
    // Before the blocks are made, so that whatever they draw starts from the series. A kit load
    // reseeds in the same way.
    seedRandom(randomSeries);

    Blocks built;
    for (int slot = 0; slot < layout.size(); ++slot) built[slot] = createDefault(slot);
    install(std::move(built), Change::Load);
    audio.flush();
    // Set last, because commit does nothing while the rate is awaited, and the first kit needs its
    // copies at once.
    awaitingRate = rateToCome;
}

// The voice is ignored, as the edit side has one block per slot for all voices. Null means that
// the layout has no such slot, or that the slot is still empty while the constructor builds the
// first kit.
FIG* VornEditSide::findBlock(FourCC id, int part, const VornVoice*) {
    const int slot = layout.find(id, part);
    return slot < 0 ? nullptr : blocks[size_t(slot)].get();
}

void VornEditSide::catchUp() {
    // Frees from the oldest swap on and stops at the first that is not done. The acquire load
    // keeps the freeing from moving ahead of the check.
    while (!swapsUnderWay.empty() && swapsUnderWay.front()->done.load(std::memory_order_acquire))
        swapsUnderWay.pop_front();
    transport.hostMeter = audio.hostMeter();
    // The edit copies hear no notes, and show what the running ones do at the note that they heard last.
    for (int part = 0; part < layout.partCount; ++part) parts[size_t(part)].rememberedNote = audio.newestNote(part);
    // An early return or an exception in the last call may have left these set, as a refused load
    // does.
    loading = ownsAudio = false;
    // Marks still standing here come from a commit that ran out of memory, or from the wait for
    // the rate, during which commit returns at once.
    if (std::ranges::count(unsent, true) > 0) commit();
    audio.automation.takeOver(automationTaken, [this](const VornAutomation::Change& change) {
        change.target.forEachBlock(layout, [&](int slot, VornPath path, int index) {
            // No message goes out while the rate is awaited. The mark makes the value travel in
            // the copies instead.
            if (awaitingRate) markUnsent(slot);
            block(slot).pParamSet(path, index, change.value);
        });
        if (!awaitingRate) audio.send(change);
    });
    // A flag raised by the sets above must not reach the next finishSet, which would take it for
    // its own and send whole copies.
    contentsChanged = false;
}

// ---- Parameters

int VornEditSide::paramSet(int part, FourCC id, VornPath path, int index, float value) {
    // This id stands for two slots, so the function calls itself once for each of them.
    if (id == kVornSlot_Controls)
        return tellControls([&](FourCC controls) { return paramSet(part, controls, path, index, value); });
    const int slot = layout.find(id, part);
    if (slot < 0) return KIV_ERR_NOT_FOUND;

    // The application writes some system settings every second.
    const auto stored = block(slot).Values();
    // Setting the stored value again costs neither a mark nor a message. The size check has to
    // precede the access; a negative index becomes a huge size_t and fails it. A parameter without
    // the write flag goes on to pParamSet, which gives the answer.
    if (id == kVornSlot_System && size_t(index) < stored.size() && stored[size_t(index)] == value &&
        block(slot).row(index).rw & kParmWrite)
        return KIV_OK;
    markUnsent(slot);
    return finishSet(slot, block(slot).pParamSet(path, index, value), VornParamMessage{slot, path, index, value});
}

// Picks the way to the audio side. If the set raised contentsChanged, the slot gets new copies; if
// not, the message is enough, and the mark that the caller made is withdrawn. A failed set sends
// no message.
int VornEditSide::finishSet(int slot, int result, const VornMessage& message) {
    // Leaves the mark standing, so the slot gets its copies once the rate is known.
    if (awaitingRate) return result;
    unsent[size_t(slot)] = contentsChanged;
    if (contentsChanged)
        commit();
    else if (result >= 0)
        audio.send(message);
    return result;
}

int VornEditSide::paramGet(int part, FourCC id, VornPath path, int index, float& value, VornText* text) {
    if (id == kVornSlot_Controls)
        return askControls([&](FourCC controls) { return paramGet(part, controls, path, index, value, text); });
    const int slot = layout.find(id, part);
    if (slot < 0) return KIV_ERR_NOT_FOUND;
    const int result = block(slot).pParamGet(path, index, value, text);
    // Without children the live values are all the block's own, so they are looked up under path 0
    // whatever path was asked.
    if (result >= 0) showLiveValue(slot, block(slot).children.empty() ? 0 : path, index, value, text);
    return result;
}

// Replaces the edit copy's value by the one in the newest copies. A parameter that is not in their
// live list keeps what pParamGet gave.
void VornEditSide::showLiveValue(int slot, VornPath path, int index, float& value, VornText* text) {
    if (unsent[size_t(slot)]) return;  // the copies are not yet this block's
    for (const auto& live : newestCopies[size_t(slot)]->live) {
        if (live.path != path || live.index != index) continue;
        // Relaxed is enough, because no other data is read on the strength of this value.
        value = live.value.load(std::memory_order_relaxed);
        if (text) *text = block(slot).Find(path)->ParamText(index, value);
    }
}

// ---- Properties

int VornEditSide::propSet(int part, FourCC id, VornPath path, FourCC property, int32_t word, const void* data) {
    // A release goes by the buffer's address alone, so it comes before the target is looked at.
    if (property == kVornPropID_BlockRelease) return takeBack(data);
    if (id == kVornSlot_System) return systemPropSet(part, property, word, data);
    if (id == kVornSlot_Controls) {
        // A saved block is the kit's, which answered the get.
        if (property == kVornPropID_BlockBuffer)
            return propSet(part, kVornSlot_KitControls, path, property, word, data);
        return tellControls([&](FourCC controls) { return propSet(part, controls, path, property, word, data); });
    }
    const int slot = layout.find(id, part);
    return slot < 0 ? KIV_ERR_NOT_FOUND : slotPropSet(slot, path, property, word, data);
}

// Properties take three ways. A new type or a saved block replaces the block and commits by
// itself; bypass and reset can travel as messages; the rest goes by new copies, if the audio side
// needs it at all.
int VornEditSide::slotPropSet(int slot, VornPath path, FourCC property, int32_t word, const void* data) {
    if (property == kVornPropID_ObjID) return changeType(slot, path, FourCC(word));
    if (property == kVornPropID_BlockBuffer) return restoreBlock(slot, path, bytesOf(data));

    markUnsent(slot);
    const int result = block(slot).pPropSet(path, property, word, data);
    if (property == kVornPropID_Bypass || property == kVornPropID_Reset)
        return finishSet(slot, result, VornPropMessage{slot, path, property, word});

    if (awaitingRate) return result;
    // Names matter only on this side. Everything else is too much work for the audio thread.
    const bool isName = property == kVornPropID_Name || property == kVornPropID_Tag;
    // An accepted name or a failed set needs no copies, unless the block itself raised
    // contentsChanged.
    unsent[size_t(slot)] = contentsChanged || (result >= 0 && !isName);
    if (unsent[size_t(slot)]) commit();
    return result;
}

int VornEditSide::propGet(int part, FourCC id, VornPath path, FourCC property, int32_t& word, void* data) {
    if (id == kVornSlot_System) return systemPropGet(part, property, word, data);
    if (id == kVornSlot_Controls)
        return askControls([&](FourCC controls) { return propGet(part, controls, path, property, word, data); });
    const int slot = layout.find(id, part);
    return slot < 0 ? KIV_ERR_NOT_FOUND : slotPropGet(slot, path, property, word, data);
}

int VornEditSide::slotPropGet(int slot, VornPath path, FourCC property, int32_t& word, void* data) {
    const VornSlot& row = layout.row(slot);
    switch (property) {
        case kVornPropID_SlotName: return answerText(data, row.name);
        case kVornPropID_ChoiceCount: return answerWord(word, std::ssize(choicesOf(row)));
        case kVornPropID_ChoiceType: {
            const auto choices = choicesOf(row);
            // The word is an index on the way in and a type on the way out. A negative index
            // becomes a huge size_t and is out of range.
            return size_t(word) < choices.size() ? answerWord(word, choices[size_t(word)]) : KIV_ERR_VALUE_OUTOFRANGE;
        }
        case kVornPropID_ChoiceName: {
            // Here the word holds a type, such as ChoiceType returns, and not an index.
            const VornFigRow* type = VornFigRegistry_Find(FourCC(word));
            return type ? answerText(data, type->type->name) : KIV_ERR_VALUE_OUTOFRANGE;
        }
        case kVornPropID_BlockBuffer: {
            FIG* const saved = block(slot).Find(path);
            if (!saved) return KIV_ERR_INVALID_INSTANCE;
            VornChunkWriter writer;
            VornBlockData_Write(writer, *saved);
            return handOut(std::move(writer), data);
        }
        default: {
            const int result = block(slot).pPropGet(path, property, word, data);
            // For these two queries KIV_ERR_NOT_FOUND reaches the caller unchanged; for other
            // properties it is turned into KIV_ERR_OBJ_NOT_INITIALIZED.
            const bool namesControl = property == kVornPropID_ControlIdInfo || property == kVornPropID_ControlCvInfo;
            return result == KIV_ERR_NOT_FOUND && !namesControl ? KIV_ERR_OBJ_NOT_INITIALIZED : result;
        }
    }
}

// ---- New copies

void VornEditSide::markUnsent(int slot, Change change) {
    unsent[size_t(slot)] = true;
    // Keeps the strongest change since the last swap, by the order of the enumerators: an Edit
    // that follows a Load leaves Load standing.
    unsentChange = std::max(unsentChange, change);
}

void VornEditSide::commit() {
    if (awaitingRate) return;
    if (swapsUnderWay.size() >= kMaxSwapsUnderWay) audio.flush();
    // The queue owns the swap before it is sent, because the audio side gets just its address and
    // the swap must live until done is set.
    VornSwap& swap = *swapsUnderWay.emplace_back(std::make_unique<VornSwap>());
    try {
        fillSwap(swap);
    } catch (const std::bad_alloc&) {
        // The swap was not sent, so it can go at once. Its marks are still set, and catchUp tries
        // again.
        swapsUnderWay.pop_back();
        throw;
    }
    audio.send(&swap);
}

// Nothing may fail between this and the swap's delivery.
void VornEditSide::fillSwap(VornSwap& swap) {
    // Routes that have to follow a block get their new copies in the same swap.
    for (int slot = 0; slot < layout.size(); ++slot) {
        if (!(layout.row(slot).mask & kMaskRoutes)) continue;
        const bool wasUnsent = unsent[size_t(slot)];
        // Marked in case the event throws. Afterwards the mark is cut back: the slot goes along if
        // it was marked before, or if its own event raised contentsChanged. That flag is cleared
        // for each slot, so one block's answer does not count for the next.
        markUnsent(slot);
        contentsChanged = false;
        block(slot).Event({.code = kEvent_TreeChanged, .dataA = unsentChange != Change::Edit});
        unsent[size_t(slot)] = wasUnsent || contentsChanged;
    }
    contentsChanged = false;

    // All copies exist before the first mark is cleared, so a failed allocation leaves the marks
    // and the kind of change for another try.
    for (int slot = 0; slot < layout.size(); ++slot)
        if (unsent[size_t(slot)]) swap.copies.push_back(makeCopies(slot));
    // Reads the kind of change and resets it in one step, ready for the next swap.
    swap.endsSound = std::exchange(unsentChange, Change::Edit) == Change::Load;
    for (const auto& copies : swap.copies) {
        newestCopies[size_t(copies->slot)] = copies.get();
        unsent[size_t(copies->slot)] = false;
    }
}

// Makes one resting copy and the running ones: one per voice for a Voice slot, otherwise one. With
// 8 voices, a Voice slot takes 9 clones.
std::unique_ptr<VornSlotCopies> VornEditSide::makeCopies(int slot) {
    FIG& original = block(slot);
    const auto copy = [&](VornCopy role, VornVoice* voice) {
        // Takes the original's placement alone, to be pointed at the audio side; the contents come
        // with Clone.
        FIGOBJ place = original;
        place.engine = &audio;
        place.figLoca = role;
        place.voice = voice;
        auto clone = original.Clone();
        clone->Bind(place);
        return clone;
    };

    auto copies = std::make_unique<VornSlotCopies>();
    copies->slot = slot;
    copies->resting = copy(VornCopy::Resting, nullptr);
    if (original.scope() == VornScope::Voice) {
        for (int voice = 0; voice < layout.maxVoices; ++voice)
            copies->running.push_back(copy(VornCopy::Running, audio.voiceAt(original.partIndex, voice)));
    } else {
        copies->running.push_back(copy(VornCopy::Running, nullptr));
    }

    std::vector<std::pair<const FIG*, int>> live;
    original.ForEach([&](const FIG& part) {
        for (int index = 0, count = part.ParamCount(); index < count; ++index)
            if (part.IsLive(index)) live.emplace_back(&part, index);
    });
    // Built at its final size, because the atomic value in each entry keeps the entries from being
    // moved when a vector grows.
    copies->live = std::vector<VornSlotCopies::Live>(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        const auto [owner, index] = live[i];
        copies->live[i].path = owner->figGroupID;
        copies->live[i].index = index;
        // Starts from the edit copy's value, so a get has an answer before the audio side has
        // stored one.
        copies->live[i].value = owner->ParamValue(index);
    }
    return copies;
}

int VornEditSide::setDeviceRate(float rate) {
    // NaN equals nothing, so the test for an unchanged rate would let it through.
    if (std::isnan(rate)) return KIV_ERR_VALUE_OUTOFRANGE;
    VornRateConverter converter(rate);
    // Compares the rate that the converter settled on, not the one asked for. While the rate is
    // awaited an equal one goes on too, because the held-back copies have to be made.
    if (converter.deviceRate() == deviceRate && !awaitingRate) return KIV_OK;
    // Read now, since the converter is moved away below.
    const float newDeviceRate = converter.deviceRate(), engineRate = converter.engineRate();

    VornAudioSide::Claim claim(audio);
    claim.setRate(std::move(converter));
    deviceRate = newDeviceRate;
    transport.sampleRate = engineRate;
    awaitingRate = false;
    ownsAudio = true;
    for (int slot = 0; slot < layout.size(); ++slot) {
        // All slots need copies at the new rate, and Load ends the sound that ran at the old one.
        // Marking first lets catchUp finish the work if memory runs out.
        markUnsent(slot, Change::Load);
        block(slot).SetSampleRate(engineRate);
    }
    VornSwap swap;
    // Goes past commit and its queue: the claim that set the rate also takes the swap.
    fillSwap(swap);
    claim.swap(swap);
    ownsAudio = false;
    return KIV_OK;
}
