// The audio side's messages: how they get there, and what each does.
#include "core/audio_side.h"

#include <bitset>
#include <limits>

namespace {

constexpr size_t kMaxSlots = 32 * kVornMaxParts;
constexpr uint32_t kRoomForEvents = 512;  // in the queue: edits can wait for a render, and notes cannot
constexpr auto kPollInterval = std::chrono::microseconds(200);
constexpr auto kRenderPatience = std::chrono::milliseconds(250);  // without a render for this long, the device stands

template <class Visit>
void forEachCopy(VornSlotCopies& copies, Visit visit) {
    visit(*copies.resting);
    for (const auto& block : copies.running) visit(*block);
}

}  // namespace

VornAudioSide::VornAudioSide(const VornLayout& layout, const VornHost& hostCallbacks, int instanceIndex,
                             int randomSeries, bool rateToCome)
    : layout(layout),
      instanceIndex(instanceIndex),
      tree(layout, *this),
      router(layout, *this, tree),
      converter(transport.sampleRate),
      published(size_t(layout.partCount)),
      randomSeries(randomSeries) {
    host = hostCallbacks;
    partCount = layout.partCount;
    awaitingRate = rateToCome;
    seedRandom(randomSeries);
}

FIG* VornAudioSide::findBlock(FourCC id, int part, const VornVoice* voice) {
    const int slot = layout.find(id, part);
    return slot < 0 ? nullptr : &tree.running(slot, voice);
}

FIG* VornAudioSide::findResting(FourCC id, int part) {
    const int slot = layout.find(id, part);
    return slot < 0 ? nullptr : tree.copies(slot).resting.get();
}

void VornAudioSide::requestClockPing() {
    if (host.hostRequest) host.hostRequest(kVornRequest_ClockPing, instanceIndex, host.context);
}

// ---- Sending

int VornAudioSide::post(const kivMediaEvent& event) {
    const bool isNote = event.code == kEvent_NoteOn || event.code == kEvent_NoteOff;
    if (isNote && (event.channel < 0 || event.channel >= layout.partCount)) return KIV_ERR_INVALID_PARAM;
    if (event.code == kEvent_NoteOn && isLoading) return KIV_OK_NO_CHANGE;
    if (queue.push(event)) return KIV_OK;

    if (tryClaim()) {
        takeMessages();
        release();
    }
    if (queue.push(event)) return KIV_OK;
    if (event.code != kEvent_NoteOn) lostEvent = true;
    return KIV_ERR_BUFFER_NOT_AVAILBLE;
}

void VornAudioSide::send(const VornMessage& message) {
    while (!queue.push(message, kRoomForEvents)) flush();
}

void VornAudioSide::flush() {
    // A render that is under way may have looked at the queue already, so it takes the end of two to be sure.
    const uint32_t countBefore = renderCount;
    while (lastRenderThread.load() != std::this_thread::get_id() &&
           Clock::now() < lastRenderTime.load() + kRenderPatience) {
        if (renderCount - countBefore >= 2) return;
        std::this_thread::sleep_for(kPollInterval);
    }
    const Claim claim(*this);
}

VornAudioSide::Claim::Claim(VornAudioSide& side) : side(side) {
    while (!side.tryClaim()) std::this_thread::sleep_for(kPollInterval);
    while (!side.takeMessages()) std::this_thread::yield();
}

VornAudioSide::Claim::~Claim() {
    side.publish();
    side.isLoading = false;
    side.release();
}

void VornAudioSide::Claim::setRate(VornRateConverter converter) {
    side.awaitingRate = false;
    side.isLoading = true;
    side.tree.setSampleRate(converter.engineRate());
    side.transport.sampleRate = converter.engineRate();
    side.converter = std::move(converter);
}

// ---- Receiving

bool VornAudioSide::takeMessages() {
    const bool hasLost = lostEvent.exchange(false);
    const bool tookAll = queue.drain([this](const VornMessage& message) {
        // A switch that was set before a note was posted must act on that note.
        if (std::holds_alternative<kivMediaEvent>(message)) takeAutomation();
        std::visit([this](const auto& content) { apply(content); }, message);
    });
    takeAutomation();

    // The event may have been a note-off or the pedal going up. It is made up for after all that was sent before it.
    if (hasLost && !tookAll) {
        lostEvent = true;
    } else if (hasLost) {
        for (VornPartState& part : parts) part.sustain = false;
        router.handle({.code = kEvent_NoteOffAll});
    }
    return tookAll;
}

void VornAudioSide::takeAutomation() {
    if (awaitingRate) return;  // the cells keep what they hold for the copies to come
    automation.takeOver(automationTaken, [this](const VornAutomation::Change& change) { setAutomated(change); });
}

// The edit side has taken this value. Playing it again here, in its place among the other sets, keeps the two sides in
// step; a newer value in the cell then counts as not taken yet.
void VornAudioSide::apply(const VornAutomation::Change& change) {
    if (awaitingRate) return;
    automationTaken[change.cell] = automationSent[change.cell] = change.count;
    setAutomated(change);
}

void VornAudioSide::setAutomated(const VornAutomation::Change& change) {
    change.target.forEachBlock(layout, [&](int slot, VornPath path, int index) {
        apply(VornParamMessage{slot, path, index, change.value});
    });
}

void VornAudioSide::apply(const kivMediaEvent& event) {
    if (awaitingRate && event.code != kEvent_Transport) return;
    switch (event.code) {
        case kEvent_Transport: transport.update(event, hostTransport.readFor(event.valueB)); break;
        case kEvent_ClockPing: tree.send(VornScope::Trak, 0, event); break;
        default: router.handle(event);
    }
}

void VornAudioSide::apply(const VornParamMessage& message) {
    if (awaitingRate) return;
    forEachCopy(tree.copies(message.slot),
                [&](FIG& block) { block.pParamSet(message.path, message.index, message.value); });
    tree.copiesEdited();
    ++copyEdits;
}

void VornAudioSide::apply(const VornPropMessage& message) {
    if (awaitingRate) return;
    forEachCopy(tree.copies(message.slot),
                [&](FIG& block) { block.pPropSet(message.path, message.property, message.word, nullptr); });
    tree.copiesEdited();
    ++copyEdits;
}

void VornAudioSide::apply(VornSwap* swap) {
    const int generator = layout.find(kVornSlot_Generator, 0);
    const bool hasGenerator = std::ranges::count(swap->copies, generator, &VornSlotCopies::slot);
    const bool isFirst = !tree.isFilled(generator);

    if (!isFirst) {
        if (swap->endsSound) {
            endSound();
            cutFade.start(converter.deviceRate());
            seedRandom(randomSeries);  // a kit draws as it would in a fresh instance, whatever played before it
        }
        for (const auto& incoming : swap->copies)
            for (const auto& block : tree.copies(incoming->slot).running) block->Event({.code = kEvent_Retire});
        if (hasGenerator) router.releaseGenerated();
    }

    // The exchange leaves the old copies, or nothing, in the swap; so the slots are noted first.
    std::bitset<kMaxSlots> changed;
    VornScope outermost = VornScope::Voice;
    for (auto& copies : swap->copies) {
        changed.set(size_t(copies->slot));
        outermost = std::min(outermost, layout.row(copies->slot).scope());
        tree.exchange(copies);
    }
    for (int slot = 0; slot < layout.size(); ++slot) {
        const VornSlot& row = layout.row(slot);
        if (changed[size_t(slot)] || (row.mask & kMaskRoutes && row.scope() >= outermost)) sendVoiceUpdate(slot);
    }
    for (int slot = 0; slot < layout.size(); ++slot)
        if (changed[size_t(slot)]) router.resume(slot);

    // The new copies know only the automation that the edit side had taken when it made them.
    automationTaken = automationSent;
    if (hasGenerator) {
        takeAutomation();
        router.offerHeldKeys();
    }
    swap->done.store(true, std::memory_order_release);
}

// Oscillators, filters, effects and mixers have no use for it.
void VornAudioSide::sendVoiceUpdate(int slot) {
    const VornSlot& row = layout.row(slot);
    if (row.id != kVornSlot_System &&
        !(row.mask & (kMaskMods | kMaskControls | kMaskRoutes | kMaskAmp | kMaskGenerator)))
        return;
    for (const auto& block : tree.copies(slot).running) block->Event({.code = kEvent_VoiceUpdate});
}

void VornAudioSide::endSound() {
    router.handle(kivMakeNoteKillEvent());
    tree.clearTails();
    noise = {};
    reckonWithin = std::numeric_limits<int>::max();
}

// A reset would not do: not every memory that can hold an infinity is one that a block clears.
void VornAudioSide::recover() {
    endSound();
    tree.copiesEdited();
    const int first = layout.range(VornScope::Kit).first;
    for (int slot = first; slot < layout.size(); ++slot) {
        VornSlotCopies& copies = tree.copies(slot);
        for (const auto& block : copies.running) {
            const FIGOBJ place = *block;
            block->Assign(*copies.resting);
            block->Bind(place);
        }
        copies.running.front()->ForEach([](FIG& block) { block.ClearShared(); });
    }
    for (int slot = first; slot < layout.size(); ++slot) sendVoiceUpdate(slot);
}
