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

void forEachShortMessage(const juce::MidiBuffer& midi, auto take) {
    for (const auto message : midi) {
        if (message.numBytes < 1 || message.numBytes > kMaxShortMessageBytes || message.data[0] == kMidiSysEx) continue;
        auto event = kivMidiToMediaEvent(message.data, message.numBytes);
        event.sampleOffset = message.samplePosition;
        take(event);
    }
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

kivMediaEventList jucePlugEvents::collect(const juce::MidiBuffer& midi, const juce::AudioPlayHead* playHead) {
    count = 0;
    hasTransport = false;
    addOwedReleases();
    forEachShortMessage(midi, [this](const kivMediaEvent& event) {
        if (count < kCapacity - 1)
            add(event);
        else
            leaveOut(event);
    });
    if (playHead)
        if (const auto position = playHead->getPosition()) addTransport(*position);
    return {count, events.data()};
}

void jucePlugEvents::skip(const juce::MidiBuffer& midi) {
    forEachShortMessage(midi, [this](const kivMediaEvent& event) { leaveOut(event); });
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
