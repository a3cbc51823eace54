#include "plug_events.h"

namespace {

constexpr int kMidiSysEx = 0xF0;
constexpr int kMaxShortMessageBytes = 3;
constexpr int kLowestPedalDown = 64;

kivMediaEvent kivMidiToMediaEvent(const uint8_t* bytes, int length) {
    auto event = kivMakeMidiEvent(bytes[0], length > 1 ? bytes[1] : 0, length > 2 ? bytes[2] : 0);
    kivMediaEventConvert(event);
    return event;
}

void forEachShortMessage(std::span<const jucePlugMidi> given, const juce::MidiBuffer& midi, auto take) {
    const auto takeShort = [&](const uint8_t* bytes, int size, int offset) {
        if (size < 1 || size > kMaxShortMessageBytes || bytes[0] == kMidiSysEx) return;
        auto event = kivMidiToMediaEvent(bytes, size);
        event.sampleOffset = offset;
        take(event);
    };
    for (const jucePlugMidi& message : given) takeShort(message.bytes.data(), message.size, message.offset);
    for (const auto message : midi) takeShort(message.data, message.numBytes, message.samplePosition);
}

bool liftsPedal(const kivMediaEvent& event) {
    return event.code == kEvent_Midi && (event.dataA & 0xF0) == kMidi_Controller && event.dataB == kMidiCC_Sustain &&
           event.dataC < kLowestPedalDown;
}

// NaN for a value that the host has not given, or that no float holds.
float finiteOrNaN(juce::Optional<double> value) {
    return value && std::abs(*value) <= std::numeric_limits<float>::max() ? float(*value) : NAN;
}

}  // namespace

kivMediaEventList jucePlugEvents::collect(std::span<const jucePlugMidi> given, const juce::MidiBuffer& midi,
                                          const juce::AudioPlayHead* playHead) {
    count = 0;
    hasTransport = false;
    // The transport first: it tells how things stand as the buffer begins, and a list in the order of its offsets
    // is one that the engine need not sort.
    if (playHead)
        if (const auto position = playHead->getPosition()) addTransport(*position);
    addOwedReleases();
    // A wrapper's MIDI is most of a long list, so it is written in place, each event made whole before it is stored
    // and counted aside: the messages' bytes may be any of the list's fields to the compiler.
    const size_t fits = std::min(given.size(), events.size() - size_t(count));
    size_t filled = size_t(count);
    for (size_t i = 0; i < fits; ++i) {
        const jucePlugMidi& message = given[i];
        const int size = message.size, status = message.bytes[0];
        if (size < 1 || size > kMaxShortMessageBytes || status == kMidiSysEx) continue;
        auto event = kivMakeMidiEvent(status, size > 1 ? message.bytes[1] : 0, size > 2 ? message.bytes[2] : 0);
        kivMediaEventConvert(event);
        event.sampleOffset = message.offset;
        events[filled++] = event;
    }
    count = int(filled);
    forEachShortMessage(given.subspan(fits), midi, [this](const kivMediaEvent& event) {
        if (count < kCapacity)
            add(event);
        else
            leaveOut(event);
    });
    return {count, events.data()};
}

void jucePlugEvents::skip(std::span<const jucePlugMidi> given, const juce::MidiBuffer& midi) {
    forEachShortMessage(given, midi, [this](const kivMediaEvent& event) { leaveOut(event); });
}

// The position goes in full beside the event, with the bar's start, which the event has no field for.
void jucePlugEvents::addTransport(const juce::AudioPlayHead::PositionInfo& position) {
    if (const float given = finiteOrNaN(position.getBpm()); given > 0) tempo = given;
    if (const auto given = position.getPpqPosition(); !std::isnan(finiteOrNaN(given))) detail.quarterNotes = *given;
    const auto barStart = position.getPpqPositionOfLastBarStart();
    detail.barStartQuarters = barStart && std::isfinite(*barStart) ? *barStart : NAN;
    const auto signature = position.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
    kivMediaEvent transport{.code = kEvent_Transport,
                            .sourceTag = kSource_Transport,
                            .dataA = kivPackTimeSignature(signature.numerator, signature.denominator),
                            .dataB = (position.getIsPlaying() ? kTransport_Playing : 0) |
                                     (position.getIsRecording() ? kTransport_Recording : 0) |
                                     (position.getIsLooping() ? kTransport_Looping : 0),
                            .valueA = tempo,
                            .valueB = float(detail.quarterNotes)};
    add(transport);
    hasTransport = true;
}

void jucePlugEvents::leaveOut(const kivMediaEvent& event) {
    if (event.code == kEvent_NoteOff && event.dataA < kMidiKeys) owedKeys.set(size_t(event.dataA));
    if (event.code == kEvent_NoteOffAll) owedKeys.set();
    if (liftsPedal(event)) owesPedal = true;
}

void jucePlugEvents::addOwedReleases() {
    if (std::exchange(owesPedal, false)) add(kivMakeMidiEvent(kMidi_Controller, kMidiCC_Sustain, 0));
    if (owedKeys.none()) return;
    for (int key = 0; key < kMidiKeys; ++key)
        if (owedKeys[size_t(key)]) add(kivMakeNoteEvent(kEvent_NoteOff, key, 0, kSource_Midi));
    owedKeys.reset();
}
