/*
 * Takes note and MIDI events through one entry point, checks their range and turns them into voice
 * starts, updates and releases. A player's note is first listed in `offered` and shown to the
 * generator; unless that answers KIV_OK_IGNORE_EVENT, it joins the part's own key list, as a
 * generator's note does directly. From there it starts a voice, or moves the sounding voice of a
 * mono part. A nonzero keyId ties a voice to the stroke that holds it, and 0 means that the key is
 * up. Counts in the context must be updated after a list changes and before the key-off messages,
 * which read them.
 */
#include "core/note_router.h"

#include <tuple>

namespace {

constexpr int kMidiMax = 127;

// The event comes by value, so the result stays valid when its source is a list entry that is
// about to be removed.
kivMediaEvent as(FourCC code, kivMediaEvent event) {
    event.code = code;
    return event;
}

float unit(int midiValue) { return float(std::clamp(midiValue, 0, kMidiMax)) / kMidiMax; }

// -1 at 0, 0 at `centre`, and 1 at the top of the range, which lies one step nearer.
float bipolar(int value, int centre) {
    // With centre 64, value 127 gives 63 / 63 = 1, value 0 gives -64 / 64 = -1, and 64 gives 0.
    // One divisor for both sides would miss one of the ends.
    const int offset = std::clamp(value, 0, 2 * centre - 1) - centre;
    return float(offset) / float(offset < 0 ? centre : centre - 1);
}

// Must run before updateStats counts the new key: `held` is then still the number of older keys,
// and 0 marks this one as the first.
void noteStarted(VornNoteStats& stats, const kivMediaEvent& event) {
    stats.lastNote = event.dataA;
    stats.lastVelocity = event.valueA;
    if (stats.held > 0) return;
    stats.firstNote = event.dataA;
    stats.firstVelocity = event.valueA;
}

}  // namespace

const VornKeyList::Key* VornKeyList::find(const kivMediaEvent& event) const {
    const auto identity = [](const kivMediaEvent& note) { return std::tie(note.channel, note.dataA, note.sourceTag); };
    // The search runs from the oldest, so of two equal generator notes the one that began first is
    // released first.
    const Key* found =
        std::find_if(begin(), end(), [&](const Key& key) { return identity(key.noteOn) == identity(event); });
    return found == end() ? nullptr : found;
}

void VornKeyList::remove(const Key* key) {
    // Closes the gap and keeps the order by age. With four keys, removing index 1 moves 2 and 3
    // down to 1 and 2. Pointers into the list then refer to other keys, so callers copy what they
    // need first.
    std::copy(key + 1, end(), keys.begin() + (key - begin()));
    --count;
}

VornNoteRouter::VornNoteRouter(const VornLayout& layout, VornContext& context, VornRunTree& tree)
    : layout(layout),
      context(context),
      tree(tree),
      parts(size_t(layout.partCount)),
      generatorSlot(layout.find(kVornSlot_Generator, 0)) {
    for (int index = 0; Part & part : parts) {
        // Indexed by voice.index, so a part needs one entry for each voice it can have.
        part.notes.resize(size_t(layout.maxVoices));
        part.patchSlot = layout.find(kVornSlot_Patch, index);
        part.ampSlot = layout.find(kVornSlot_Amp, index++);
    }
}

void VornNoteRouter::handle(const kivMediaEvent& event, int delay) {
    startDelay = delay;
    // These two go to all parts, so they are handled before the channel is checked.
    if (event.code == kEvent_NoteOffAll || event.code == kEvent_NoteKill) return allOff(event.code);
    if (event.channel < 0 || event.channel >= layout.partCount) return;
    // Must come before the note range check, since dataA holds a status byte here and not a note.
    if (event.code == kEvent_Midi) return midi(event);
    if (event.dataA < 0 || event.dataA > kMidiMax) return;

    // A generator's accent may exceed a full key. Routes pass that on; the velocity curves of the blocks end at 1.
    const float fullest = event.sourceTag == kSource_Generator ? kVornMaxAccent : 1;
    kivMediaEvent checked = event;
    // A NaN velocity fails the comparison and becomes 0.
    checked.valueA = event.valueA > 0 ? std::min(event.valueA, fullest) : 0;
    if (event.code == kEvent_NoteOn) noteOn(checked);
    if (event.code == kEvent_NoteOff) noteOff(checked);
    startDelay = 0;
}

// Follows noteOn, pressKey and startVoice, and says no wherever they would touch more than a free voice.
bool VornNoteRouter::takesFreeVoice(const kivMediaEvent& event) const {
    if (event.code != kEvent_NoteOn || event.channel < 0 || event.channel >= layout.partCount || event.dataA < 0 ||
        event.dataA > kMidiMax || event.valueA <= 0)
        return false;
    const int part = event.channel;
    if (event.sourceTag != kSource_Generator) {
        // noteOn would first release the same key, or the oldest one if the list is full.
        if (offered.find(event) || offered.full()) return false;
        const FIG& generator = tree.running(generatorSlot);
        const bool mayKeep = generator.figID() != kVornType_GenNone && !generator.bypassed &&
                             switchedOn(generator.ParamValue(gencommon::kEnabled)) &&
                             part == context.settings.kitMidiChannel;
        // A generator that is running on this part may keep the key or change what it plays, so
        // the answer cannot be known without offering it.
        if (mayKeep) return false;
    }
    // A full list would cost its oldest key, a mono part may move or cut its voice, and blocks
    // that hear keys would act on this one.
    if (parts[size_t(part)].keys.full() || isMono(part) || keysAreHeard(part)) return false;

    int sounding = 0;
    for (const VornVoice& voice : tree.voices(part)) {
        if (!voice.isActive()) continue;
        ++sounding;
        // startVoice would send this voice's amp a NoteOverlap.
        if (voice.stage <= kStageReleased && note(part, voice).noteOn.dataA == event.dataA) return false;
    }
    // takeVoice steals from `sounding >= limit` on. With a limit of 8, seven voices leave room and
    // eight do not.
    return sounding < voiceLimit(part);
}

void VornNoteRouter::midi(const kivMediaEvent& event) {
    VornPartState& part = context.parts[size_t(event.channel)];
    // A negative number turns into a huge one here and so fails the size checks below.
    const auto number = size_t(event.dataB);
    // The low four bits are dropped; the part comes from event.channel.
    switch (event.dataA & 0xF0) {
        case kMidi_PolyPressure:
            if (number < part.polyPressure.size()) part.polyPressure[number] = unit(event.dataC);
            break;
        case kMidi_ChannelPressure: part.pressure = unit(event.dataB); break;
        case kMidi_PitchBend:
            // Two 7-bit halves form 14 bits, the high half in dataC. 64 and 0 give 8192, the
            // centre, and 127 and 127 give 16383, which becomes 1.
            part.pitchBend =
                bipolar(std::clamp(event.dataC, 0, kMidiMax) << 7 | std::clamp(event.dataB, 0, kMidiMax), 0x2000);
            break;
        case kMidi_Controller: {
            const float value = unit(event.dataC);
            if (number < part.controllers.size()) part.controllers[number] = value;
            if (number == kMidiCC_ModWheel) part.modWheel = value;
            if (number == kMidiCC_Volume) part.volume = value;
            if (number == kMidiCC_Pan) part.pan = bipolar(event.dataC, 64);
            if (number == kMidiCC_Sustain) part.sustain = event.dataC >= 64;
            break;
        }
    }
}

// ---- The player's keys and the generator

int VornNoteRouter::offer(FourCC code, kivMediaEvent event) {
    return tree.running(generatorSlot).Event(as(code, event));
}

void VornNoteRouter::noteOn(const kivMediaEvent& event) {
    // Generated notes are neither listed in `offered` nor offered back to the generator.
    if (event.sourceTag == kSource_Generator) return pressKey(event);

    // A key cannot be down twice, so one note-off must be enough. A generator's notes may overlap, and pair in order.
    if (offered.find(event)) noteOff(as(kEvent_NoteOff, event));
    if (offered.full()) noteOff(as(kEvent_NoteOff, offered.begin()->noteOn));
    // The id stays 0 because strokes are numbered in pressKey, and nothing reads the ids of this
    // list.
    offered.add({event, 0});
    if (offer(kEvent_OfferNoteOn, event) != KIV_OK_IGNORE_EVENT) pressKey(event);
}

void VornNoteRouter::noteOff(const kivMediaEvent& event) {
    if (event.sourceTag != kSource_Generator) {
        if (const auto* key = offered.find(event)) offered.remove(key);
        offer(kEvent_OfferNoteOff, event);
    }
    // Tried even if the generator kept the key, since the part may hold it from a time when the
    // generator did not. Otherwise releaseKey finds nothing and returns.
    releaseKey(event);
}

void VornNoteRouter::allOff(FourCC code) {
    for (const auto& key : offered) offer(kEvent_OfferNoteOff, key.noteOn);
    offered.clear();
    for (int index = 0; index < layout.partCount; ++index) {
        for (VornVoice& voice : tree.voices(index)) {
            if (!voice.isActive()) continue;
            if (code == kEvent_NoteKill) {
                // A kill also ends voices that are already in their release, while the other event
                // below leaves those alone.
                endVoice(index, voice);
            } else if (VoiceNote& playing = note(index, voice); playing.keyIsDown()) {
                playing.keyId = 0;
                // `last` is stored as a plain note-off, which resume can replay to a new copy of a
                // block.
                playing.last = as(kEvent_NoteOff, playing.noteOn);
                tree.send(VornScope::Voice, index, as(code, playing.noteOn), &voice);
            }
        }
        VornKeyList& held = parts[size_t(index)].keys;
        if (held.empty()) continue;
        // Copied before the clear, for the key-off message. As the counts are updated part by
        // part, the kit hears one key-off, with the last part that held keys.
        const kivMediaEvent last = held.back().noteOn;
        held.clear();
        updateStats();
        notifyKeyOff(last);
    }
}

void VornNoteRouter::releaseGenerated() {
    const auto isGenerated = [](const VornKeyList::Key& key) { return key.noteOn.sourceTag == kSource_Generator; };
    for (const Part& part : parts) {
        // releaseKey shifts the list, so the search starts again after each release. It ends
        // because each pass removes one generated key.
        for (const VornKeyList::Key* key; (key = std::ranges::find_if(part.keys, isGenerated)) != part.keys.end();)
            releaseKey(as(kEvent_NoteOff, key->noteOn));
    }
}

void VornNoteRouter::offerHeldKeys() {
    // The answers are ignored: keys that already reached a patch stay there.
    for (const auto& key : offered) offer(kEvent_OfferNoteOn, key.noteOn);
}

// ---- The keys that reach a patch

void VornNoteRouter::pressKey(const kivMediaEvent& event) {
    const int part = event.channel;
    VornKeyList& held = parts[size_t(part)].keys;
    // Makes room, because add does not check the bounds.
    if (held.full()) releaseKey(as(kEvent_NoteOff, held.begin()->noteOn));

    const int keysBefore = held.size();
    // When the counter wraps to 0 the maximum makes it 1, since 0 stands for a key that is up.
    lastKeyId = std::max(lastKeyId + 1, 1u);
    held.add({event, lastKeyId});
    noteStarted(context.parts[size_t(part)].notes, event);
    noteStarted(context.notes, event);
    updateStats();

    // Looked up before anything is assigned. If there is such a voice, the key moves it with a
    // NoteUpdate and no voice is started.
    VornVoice* const sounding = monoVoice(part);
    notifyKeyOn(sounding ? kEvent_KeyUpdate : kEvent_KeyOn, event, keysBefore);
    if (!sounding) return startVoice(held.back());
    kivMediaEvent update = as(kEvent_NoteUpdate, event);
    update.dataC = keysBefore;
    assign(*sounding, held.back(), update);
}

void VornNoteRouter::releaseKey(const kivMediaEvent& event) {
    const int part = event.channel;
    VornKeyList& held = parts[size_t(part)].keys;
    const VornKeyList::Key* const key = held.find(event);
    if (!key) return;
    // Copied because remove moves another key into this place.
    const uint32_t keyId = key->id;
    held.remove(key);
    updateStats();

    for (VornVoice& voice : tree.voices(part)) {
        VoiceNote& playing = note(part, voice);
        // In a mono part a key that is no longer played matches no voice, so letting it go changes
        // no sound.
        if (!voice.isActive() || playing.keyId != keyId) continue;
        // The mono voice falls back to the newest key still down. With C, E and G pressed in turn,
        // releasing G returns to E, and releasing E first makes it return to C.
        if (&voice == monoVoice(part) && !held.empty()) {
            kivMediaEvent update = as(kEvent_NoteUpdate, held.back().noteOn);
            update.dataC = held.size();
            notifyKeyOn(kEvent_KeyUpdate, update, held.size());
            assign(voice, held.back(), update);
        } else {
            playing.keyId = 0;
            playing.last = event;
            tree.send(VornScope::Voice, part, event, &voice);
        }
    }
    if (held.empty()) notifyKeyOff(event);
}

void VornNoteRouter::notifyKeyOn(FourCC code, kivMediaEvent event, int keysBefore) {
    event.code = code;
    event.dataC = keysBefore;
    tree.send(VornScope::Kit, 0, event);
    tree.send(VornScope::Patch, event.channel, event);
}

// A block of the kit or of the part's patch that acts on the key at once.
bool VornNoteRouter::keysAreHeard(int part) const {
    for (const auto& [scope, owner] : {std::pair(VornScope::Kit, 0), std::pair(VornScope::Patch, part)}) {
        const auto [first, end] = layout.range(scope, owner);
        for (int slot = first; slot < end; ++slot) {
            bool hears = false;
            if (tree.isFilled(slot)) tree.running(slot).ForEach([&](const FIG& block) { hears |= block.HearsKeys(); });
            if (hears) return true;
        }
    }
    return false;
}

void VornNoteRouter::notifyKeyOff(kivMediaEvent event) {
    event.code = kEvent_KeyOff;
    tree.send(VornScope::Patch, event.channel, event);
    // Relies on updateStats having run: the kit is told when no part holds a key, the patch when
    // its own part holds none.
    if (context.notes.held == 0) tree.send(VornScope::Kit, 0, event);
}

void VornNoteRouter::updateStats() {
    context.notes.held = 0;
    // The inner assignment stores the part's count, and the outer one adds it to the total.
    for (size_t i = 0; i < parts.size(); ++i) context.notes.held += context.parts[i].notes.held = parts[i].keys.size();
}

// ---- Voices

// In mono mode, the voice that a key is holding.
VornVoice* VornNoteRouter::monoVoice(int part) {
    // A voice in its release gives null, so the next key starts anew through takeVoice and does
    // not move it.
    VornVoice& voice = tree.voices(part)[size_t(parts[size_t(part)].newest)];
    return isMono(part) && voice.isActive() && note(part, voice).keyIsDown() ? &voice : nullptr;
}

int VornNoteRouter::voiceLimit(int part) const {
    using namespace patchblock;
    return isMono(part) ? 1 : std::min({patchParam(part, kVoices), context.settings.voiceLimit, layout.maxVoices});
}

VornVoice& VornNoteRouter::takeVoice(int part, int key, bool& keySounds) {
    using namespace patchblock;
    const auto voices = tree.voices(part);
    const int limit = voiceLimit(part);
    const int order = patchParam(part, kStealOrder);

    // Lowest first: a voice that sounds, then one that is released, then by age.
    const auto stealRank = [&](const VornVoice& voice) {
        // The lowest tuple is stolen, and false sorts before true. For kStealNewest the inverted
        // age makes the newest lowest: of ages 3 and 9, 9 goes first.
        const uint64_t age = note(part, voice).age;
        return std::tuple(!voice.isActive(), order == kStealByStage && voice.stage < kStageReleased,
                          order == kStealNewest ? ~age : age);
    };
    // One walk counts the voices that sound, finds the first free one, and whether one sounds the key.
    VornVoice* free = nullptr;
    int sounding = 0;
    keySounds = false;
    for (VornVoice& voice : voices) {
        if (voice.isActive()) {
            ++sounding;
            keySounds = keySounds || (voice.stage <= kStageReleased && note(part, voice).noteOn.dataA == key);
        } else if (!free) {
            free = &voice;
        }
    }
    // A limit that was lowered can cost several voices. The last one stolen plays the note.
    VornVoice* chosen = nullptr;
    // Leaves limit - 1 voices, so that the new one fits. With 8 sounding and the limit lowered to
    // 4, five are ended and three stay.
    for (; sounding >= limit; --sounding) {
        chosen = &*std::ranges::min_element(voices, {}, stealRank);
        // A mono part's one voice is taken while its release still sounds, where a cut would click.
        if (isMono(part) || patchParam(part, kStealMode) == kStealRelease) tree.fadeOut(part, *chosen);
        // Must follow fadeOut, because this sends the kill and marks the voice finished, which
        // also keeps the next pass from choosing it again.
        endVoice(part, *chosen);
    }
    // A mono part never sounds two notes at once: the new one comes in along the other half of the fade.
    VornVoice& taken = chosen ? *chosen : *free;
    if (chosen && isMono(part))
        *std::ranges::min_element(taken.fadesIn) = tree.fadeLength();
    else
        taken.fadesIn = {};
    return taken;
}

void VornNoteRouter::endVoice(int part, VornVoice& voice) {
    VoiceNote& playing = note(part, voice);
    tree.send(VornScope::Voice, part, as(kEvent_NoteKill, playing.noteOn), &voice);
    // The key may still be in the part's list; its later note-off then matches no voice.
    playing.keyId = 0;
    voice.stage = kStageFinished;
}

void VornNoteRouter::startVoice(const VornKeyList::Key& key) {
    const kivMediaEvent& event = key.noteOn;
    const int part = event.channel;
    bool keySounds = false;
    VornVoice& voice = takeVoice(part, event.dataA, keySounds);
    // keySounds was set before any voice was stolen, so each one is checked again. Without an
    // overlap the empty span skips the loop.
    for (VornVoice& other : keySounds ? tree.voices(part) : std::span<VornVoice>()) {
        if (other.stage <= kStageReleased && note(part, other).noteOn.dataA == event.dataA)
            tree.running(parts[size_t(part)].ampSlot, &other).Event(as(kEvent_NoteOverlap, event));
    }
    voice.stage = kStageStarted;
    voice.delay = startDelay;
    voice.isNew = true;
    voice.sounded = 0;
    // Must precede assign, which sends the note to the voice's blocks.
    tree.clearFilters(part, voice);
    assign(voice, key, event);
}

void VornNoteRouter::assign(VornVoice& voice, const VornKeyList::Key& key, const kivMediaEvent& event) {
    const int part = event.channel;
    VornPartState& state = context.parts[size_t(part)];
    // Both events start as the key's own note-on, even when `event` is a NoteUpdate, so resume can
    // replay a true note-on.
    note(part, voice) = {key.noteOn, key.noteOn, key.id, ++lastAge};
    parts[size_t(part)].newest = voice.index;
    voice.pitchBend = state.pitchBend;
    tree.send(VornScope::Voice, part, event, &voice);
    // Set after the send, so that blocks handling the event still find the previous note here.
    state.rememberedNote = event.dataA;
}

void VornNoteRouter::settleFinishedVoices() {
    if (!tree.takeEnded()) return;
    for (int part = 0; part < layout.partCount; ++part) {
        for (VornVoice& voice : tree.voices(part))
            if (!voice.isActive() && note(part, voice).keyIsDown()) endVoice(part, voice);
    }
}

void VornNoteRouter::resume(int slot) {
    const int part = layout.partOf(slot);
    const VornScope scope = layout.row(slot).scope();
    if (scope == VornScope::Voice) {
        for (VornVoice& voice : tree.voices(part)) {
            if (!voice.isActive()) continue;
            const VoiceNote& playing = note(part, voice);
            tree.running(slot, &voice).Event(playing.noteOn);
            // A voice already let go gets its note-off right after the note-on, or the new copy
            // would hold the note for good.
            if (!playing.keyIsDown()) tree.running(slot, &voice).Event(playing.last);
        }
    } else if (scope >= VornScope::Kit && !keys(part).empty()) {
        kivMediaEvent keyOn = as(kEvent_KeyOn, keys(part).back().noteOn);
        // The new copy has heard no keys yet, so the newest one is presented as the first.
        keyOn.dataC = 0;
        tree.running(slot).Event(keyOn);
    }
}
