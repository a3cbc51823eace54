// Turns a host's MIDI and transport into the events of one render call. Audio thread; nothing here allocates.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "vorn_event.h"

// One short MIDI message at its offset in a buffer, as a wrapper that reads its host's events itself hands it on.
// Without initial values, so that room for many is not written until it is used.
struct jucePlugMidi {
    int offset;
    uint8_t size;  // 1 to 3
    std::array<uint8_t, 3> bytes;
};

class jucePlugEvents {
public:
    // The transport among them. A bend at every frame of a buffer of 1,024 and more goes in one list.
    static constexpr int kCapacity = 2048;
    static constexpr int kMidiKeys = 128;
    // As many as a list takes whatever releases it owes from the last: a wrapper hands on no more at once.
    static constexpr int kMidiAtOnce = kCapacity - 1 - (kMidiKeys + 1);

    // `given`, in the order of its offsets, then `midi`. The list holds until the next call. System-exclusive
    // messages, and those that find it full, are left out.
    kivMediaEventList collect(std::span<const jucePlugMidi> given, const juce::MidiBuffer& midi,
                              const juce::AudioPlayHead* playHead);
    // What the host told of its transport beyond the list's transport event, which it goes with; null when the list
    // has none. Holds until the next call.
    const kivTransportDetail* transportDetail() const { return hasTransport ? &detail : nullptr; }
    // For a buffer that is not rendered.
    void skip(std::span<const jucePlugMidi> given, const juce::MidiBuffer& midi);

private:
    void add(const kivMediaEvent& event) { events[size_t(count++)] = event; }
    void addTransport(const juce::AudioPlayHead::PositionInfo& position);
    void leaveOut(const kivMediaEvent& event);
    void addOwedReleases();

    std::array<kivMediaEvent, kCapacity> events;
    int count = 0;

    // Releases that were left out open the next list, or their notes would hang.
    std::bitset<kMidiKeys> owedKeys;
    bool owesPedal = false;

    // The last valid ones.
    float tempo = 120;
    kivTransportDetail detail;
    bool hasTransport = false;
};
