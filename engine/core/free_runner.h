// Free runners: the state that all running copies of one modulator share, so that a new voice can carry on where
// another one stands.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

// One shared record. Audio side only.
class VornFreeRunner {
public:
    static constexpr int kMaxNotes = 127;
    static constexpr int kNoNote = -1;

    float value = 0;           // A phase, a stage position or a pitch.
    int state = 0;             // A stage or a step counter.
    bool newestFirst = false;  // Which of the held notes leads: the newest, or the oldest.

    bool hasNotes() const { return noteCount > 0; }

    // The note whose voice publishes.
    int firstNote() const { return hasNotes() ? notes[newestFirst ? noteCount - 1 : 0] : kNoNote; }

    // False when the list is full.
    bool registerNote(int note) {
        if (noteCount == kMaxNotes) return false;
        notes[noteCount++] = int8_t(note);
        return true;
    }

    // Removes every occurrence.
    void unregisterNote(int note) { noteCount -= uint8_t(std::ranges::remove(held(), int8_t(note)).size()); }

    // Replaces the first occurrence.
    void replaceNote(int oldNote, int newNote) {
        const auto list = held();
        if (const auto found = std::ranges::find(list, int8_t(oldNote)); found != list.end()) *found = int8_t(newNote);
    }

private:
    std::span<int8_t> held() { return {notes.data(), noteCount}; }

    uint8_t noteCount = 0;
    std::array<int8_t, kMaxNotes> notes{};
};

// A block's claim on a free runner. The block's copies carry the same handle.
struct VornFrunHandle {
    int slot = 0;  // 0: none.
    uint32_t claim = 0;
    float initialValue = 0;
};

// The free runners of one engine instance. The edit side touches only the claims and the audio side only the runners,
// which it clears when it first sees a new claim. So neither waits for the other, and a slot may be claimed again
// while copies of its last owner still run.
class VornFrunPool {
public:
    static constexpr int kSlots = 2048;

    // Edit side. With all slots taken the handle has slot 0, and the block works without sharing.
    VornFrunHandle claim(float initialValue) {
        const auto vacant = std::find(taken.begin() + 1, taken.end(), false);
        if (vacant == taken.end()) return {};
        *vacant = true;
        return {int(vacant - taken.begin()), ++lastClaim, initialValue};
    }

    // Edit side.
    void release(const VornFrunHandle& handle) { taken[handle.slot] = false; }

    // Audio side. Null for no slot, and for one that has passed to a newer owner.
    VornFreeRunner* find(const VornFrunHandle& handle) {
        Slot& slot = slots[handle.slot];
        if (handle.slot == 0 || handle.claim < slot.claim) return nullptr;
        if (handle.claim > slot.claim) {
            slot = {handle.claim, {}};
            slot.runner.value = handle.initialValue;
        }
        return &slot.runner;
    }

private:
    struct Slot {
        uint32_t claim = 0;
        VornFreeRunner runner;
    };

    std::array<bool, kSlots> taken{};
    uint32_t lastClaim = 0;
    std::array<Slot, kSlots> slots{};
};
