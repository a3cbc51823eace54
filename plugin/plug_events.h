// Turns a host's MIDI and transport into the events of one render call. Audio thread; nothing here allocates.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>

#include "vorn_event.h"

class jucePlugEvents {
public:
    static constexpr int kCapacity = 1024;  // the last place is kept for the transport

    // The list holds until the next call. System-exclusive messages, and those that find it full, are left out.
    kivMediaEventList collect(const juce::MidiBuffer& midi, const juce::AudioPlayHead* playHead);
    // What the host told of its transport beyond the list's transport event, which it goes with; null when the list
    // has none. Holds until the next call.
    const kivTransportDetail* transportDetail() const { return hasTransport ? &detail : nullptr; }
    // For a buffer that is not rendered.
    void skip(const juce::MidiBuffer& midi);

private:
    static constexpr int kMidiKeys = 128;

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
