// A free runner: the state that all running copies of one modulator share, so that a new voice can carry on where
// another one stands.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

// Audio thread only.
class VornFreeRunner {
public:
    static constexpr int kMaxNotes = 127;
    static constexpr int kNoNote = -1;

    float value = 0;  // A phase, a stage position or a pitch.
    int state = 0;    // A stage or a step counter.

    bool hasNotes() const { return noteCount > 0; }

    // The voice of one of these publishes.
    int firstNote() const { return hasNotes() ? notes[0] : kNoNote; }
    int newestNote() const { return hasNotes() ? notes[noteCount - 1] : kNoNote; }

    void clearNotes() { noteCount = 0; }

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
