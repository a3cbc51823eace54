// Keys, controllers and voices: decides which voice plays a note and tells the blocks. Audio side only.
#pragma once

#include "core/run_tree.h"
#include "params/generators.h"

// The keys that are down, oldest first.
class VornKeyList {
public:
    struct Key {
        kivMediaEvent noteOn;
        uint32_t id;  // tells this stroke from others of the same key
    };

    bool full() const { return count == keys.size(); }
    bool empty() const { return count == 0; }
    int size() const { return int(count); }
    const Key* begin() const { return keys.data(); }
    const Key* end() const { return keys.data() + count; }
    const Key& back() const { return keys[count - 1]; }

    // The oldest with the event's part, note and source, or null.
    const Key* find(const kivMediaEvent& event) const;
    void add(const Key& key) { keys[count++] = key; }
    void remove(const Key* key);
    void clear() { count = 0; }

private:
    std::array<Key, 192> keys;
    size_t count = 0;
};

class VornNoteRouter {
public:
    VornNoteRouter(const VornLayout& layout, VornContext& context, VornRunTree& tree);

    // Notes, raw MIDI, "all notes off" and the note kill. What is out of range is dropped. A voice that the event
    // starts begins `delay` samples into the coming sub-block.
    void handle(const kivMediaEvent& event, int delay = 0);

    // Whether the note-on would only start a free voice, and so touch nothing that sounds: no other voice, no key
    // that is down, no generator.
    bool takesFreeVoice(const kivMediaEvent& event) const;

    // Around the exchange of the generator: the old one's notes end, and the new one learns the keys that are down.
    void releaseGenerated();
    void offerHeldKeys();

    // After a sub-block. A voice that the amp has ended with its key still down will never get a note-off, so its
    // blocks are told to let go of the note.
    void settleFinishedVoices();

    // Tells the new copies in a slot about the notes that sound.
    void resume(int slot);

    const VornKeyList& keys(int part) const { return parts[size_t(part)].keys; }
    const VornVoice& newestVoice(int part) const { return tree.voices(part)[size_t(parts[size_t(part)].newest)]; }

    // The last note event of a voice.
    const kivMediaEvent& noteOf(int part, const VornVoice& voice) const {
        return parts[size_t(part)].notes[size_t(voice.index)].last;
    }

private:
    struct VoiceNote {
        bool keyIsDown() const { return keyId != 0; }

        kivMediaEvent noteOn, last;
        uint32_t keyId = 0;
        uint64_t age = 0;  // higher is newer
    };

    struct Part {
        VornKeyList keys;
        std::vector<VoiceNote> notes;  // by voice
        int newest = 0;
        int patchSlot = -1, ampSlot = -1;  // looked up once: the layout never changes
    };

    void noteOn(const kivMediaEvent& event);
    void noteOff(const kivMediaEvent& event);
    void allOff(FourCC code);
    void midi(const kivMediaEvent& event);

    void pressKey(const kivMediaEvent& event);
    void releaseKey(const kivMediaEvent& event);
    int offer(FourCC code, kivMediaEvent event);
    void notifyKeyOn(FourCC code, kivMediaEvent event, int keysBefore);
    bool keysAreHeard(int part) const;
    void notifyKeyOff(kivMediaEvent event);
    void updateStats();

    int voiceLimit(int part) const;
    int patchParam(int part, int index) const {
        return toInt(tree.running(parts[size_t(part)].patchSlot).ParamValue(index));
    }
    bool isMono(int part) const { return patchParam(part, patchblock::kVoiceMode) == patchblock::kMono; }
    VornVoice* monoVoice(int part);
    // The voice that plays a new note of `key`, and whether another voice sounds that key.
    VornVoice& takeVoice(int part, int key, bool& keySounds);
    void endVoice(int part, VornVoice& voice);
    void startVoice(const VornKeyList::Key& key);
    void assign(VornVoice& voice, const VornKeyList::Key& key, const kivMediaEvent& event);
    VoiceNote& note(int part, const VornVoice& voice) { return parts[size_t(part)].notes[size_t(voice.index)]; }
    const VoiceNote& note(int part, const VornVoice& voice) const {
        return parts[size_t(part)].notes[size_t(voice.index)];
    }

    const VornLayout& layout;
    VornContext& context;
    VornRunTree& tree;
    std::vector<Part> parts;
    VornKeyList offered;  // the player's keys, whether or not the generator kept them
    uint32_t lastKeyId = 0;
    uint64_t lastAge = 0;
    int startDelay = 0;  // of the event at hand
    int generatorSlot = -1;
};
