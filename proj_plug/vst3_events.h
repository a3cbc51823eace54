// A VST3 call's MIDI, gathered once from the host's two lists and handed to the processor whole, and the cut of a call
// whose MIDI is more than the processor takes at once.
//
// A host sends the MIDI controllers, pitch bend and channel pressure as the points of parameters that the plug-in
// names for them, and notes as events. JUCE's component would put both into a MidiBuffer, each event by a search from
// the buffer's start: a call would cost the square of its events, and the list would be read through a virtual call
// for each question. Here each list is read once, from its first entry to its last, into room made before the call:
// the controllers' points first, queue by queue, then the events, each turned into the MIDI that JUCE's component
// would make of it, and the whole put in the order of its offsets, the earlier of the two at one sample first. The
// processor then reads the room as it is.
//
// Nothing here allocates, waits or holds a reference beyond the call. Only the pluginterfaces of the SDK are needed.
#pragma once

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

namespace vst3events {

using Steinberg::int32, Steinberg::kResultOk, Steinberg::kResultTrue;
namespace Vst = Steinberg::Vst;

// The samples of a call that a gathering takes: [start, end), with those before when `early` and those from the end
// on when `late`. A whole call is {0, frames, true, true}.
struct Window {
    int32 start = 0, end = 0;
    bool early = true, late = true;

    bool holds(int32 offset) const { return (offset >= start || early) && (offset < end || late); }
};

namespace detail {

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kPolyPressure = 0xA0, kController = 0xB0, kProgram = 0xC0,
                  kChannelPressure = 0xD0, kPitchWheel = 0xE0, kQuarterFrame = 0xF1;
constexpr int kMidiChannels = 16, kBendSteps = 0x4000;

inline uint8_t channelOf(int channel) { return uint8_t(std::clamp(channel, 0, kMidiChannels - 1)); }
inline uint8_t seven(int value) { return uint8_t(std::clamp(value, 0, 127)); }

// JUCE's scaling of a note's velocity or pressure, 0 to 1, to 127 steps, rounded to the nearest.
inline uint8_t sevenOf(float value) { return value > 0 ? uint8_t(std::lrint(std::min(value * 127.0f, 127.0f))) : 0; }

// JUCE's scaling of a controller's point, 0 to 1: 128 steps, the bend 16,384.
inline int stepsOf(Vst::ParamValue value, int steps) { return value > 0 ? std::min(int(value * steps), steps - 1) : 0; }

template <class Midi>
Midi midiOf(int32 offset, uint8_t status, int channel, int data1, int data2 = -1) {
    return Midi{offset,
                uint8_t(data2 < 0 ? 2 : 3),
                {uint8_t(status | channelOf(channel)), uint8_t(data1), uint8_t(std::max(data2, 0))}};
}

// What JUCE's component makes of a legacy MIDI event, as a controller's point or a host's event.
template <class Midi>
std::optional<Midi> midiOfLegacy(int32 offset, int channel, int number, int value, int value2) {
    if (number >= 0 && number <= 127) return midiOf<Midi>(offset, kController, channel, number, seven(value));
    switch (number) {
        case Vst::kAfterTouch: return midiOf<Midi>(offset, kChannelPressure, channel, seven(value));
        case Vst::kPitchBend: return midiOf<Midi>(offset, kPitchWheel, channel, value & 0x7f, value2 & 0x7f);
        case Vst::kCtrlProgramChange: return midiOf<Midi>(offset, kProgram, channel, seven(value));
        case Vst::kCtrlPolyPressure: return midiOf<Midi>(offset, kPolyPressure, channel, seven(value), seven(value2));
        case Vst::kCtrlQuarterFrame:
            // JUCE sends the channel, from 1, as the frame's kind.
            return Midi{offset, 2, {kQuarterFrame, uint8_t(((channelOf(channel) + 1) << 4) | seven(value)), 0}};
        default: return std::nullopt;
    }
}

// The MIDI of a host's event. None for system-exclusive data, which the processor leaves out, and for the kinds that
// JUCE's component has none for.
template <class Midi>
std::optional<Midi> midiOfEvent(const Vst::Event& event) {
    const int32 at = event.sampleOffset;
    switch (event.type) {
        case Vst::Event::kNoteOnEvent:
            return midiOf<Midi>(at, kNoteOn, event.noteOn.channel, seven(event.noteOn.pitch),
                                sevenOf(event.noteOn.velocity));
        case Vst::Event::kNoteOffEvent:
            return midiOf<Midi>(at, kNoteOff, event.noteOff.channel, seven(event.noteOff.pitch),
                                sevenOf(event.noteOff.velocity));
        case Vst::Event::kPolyPressureEvent:
            return midiOf<Midi>(at, kPolyPressure, event.polyPressure.channel, seven(event.polyPressure.pitch),
                                sevenOf(event.polyPressure.pressure));
        case Vst::Event::kLegacyMIDICCOutEvent: {
            const auto& cc = event.midiCCOut;
            return midiOfLegacy<Midi>(at, cc.channel, cc.controlNumber, cc.value, cc.value2);
        }
        default: return std::nullopt;
    }
}

// Puts `midi` in the order of its offsets, keeping the order of those at one sample: runs already in order are merged
// pairwise through `scratch`, as large as `midi`. A list in order costs one look at each.
template <class Midi>
void sortByOffset(std::span<Midi> midi, std::span<Midi> scratch) {
    const auto earlier = [](const Midi& a, const Midi& b) { return a.offset < b.offset; };
    if (std::is_sorted(midi.begin(), midi.end(), earlier)) return;
    for (size_t width = 1; width < midi.size(); width *= 2) {
        for (size_t first = 0; first < midi.size(); first += 2 * width) {
            const size_t middle = std::min(first + width, midi.size()), last = std::min(first + 2 * width, midi.size());
            std::merge(midi.begin() + first, midi.begin() + middle, midi.begin() + middle, midi.begin() + last,
                       scratch.begin() + first, earlier);
        }
        std::copy(scratch.begin(), scratch.begin() + midi.size(), midi.begin());
    }
}

}  // namespace detail

struct Gathered {
    size_t count = 0;   // in order at the room's start
    bool whole = true;  // false where there were more than the room holds, which then holds the first of them
};

// Gathers the MIDI of `window`: the points of the controllers' queues among `changes`, then the MIDI of `events`
// (either may be null), in the order of their offsets, which stay as the host gave them. `Controller` tells which
// parameters are MIDI controllers: `midiControllerOf(id)` gives an optional `Controller::MidiController`, a channel
// from 0 and a number of Vst::ControllerNumbers, and must be safe on the audio thread. `Midi` is an aggregate of an
// offset, a size and three bytes. `scratch` is as large as `room`.
template <class Midi, class Controller>
Gathered gather(const Controller& controller, Vst::IParameterChanges* changes, Vst::IEventList* events, Window window,
                std::span<Midi> room, std::span<Midi> scratch) {
    Gathered gathered;
    const auto add = [&](const Midi& midi) {
        if (!window.holds(midi.offset)) return;
        if (gathered.count == room.size())
            gathered.whole = false;
        else
            room[gathered.count++] = midi;
    };
    for (int32 q = 0, queues = changes ? changes->getParameterCount() : 0; gathered.whole && q < queues; ++q) {
        auto* queue = changes->getParameterData(q);
        const auto source = queue ? controller.midiControllerOf(queue->getParameterId()) : std::nullopt;
        if (!source) continue;
        const auto [channel, number] = *source;
        const bool bends = number == Vst::kPitchBend;
        // A controller's, the channel pressure's and the bend's messages differ in their value's bytes alone.
        const auto common = number >= 0 && number <= Vst::kPitchBend
                                ? detail::midiOfLegacy<Midi>(0, channel, number, 0, 0)
                                : std::nullopt;
        for (int32 p = 0, points = queue->getPointCount(); gathered.whole && p < points; ++p) {
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue->getPoint(p, offset, value) != kResultTrue) continue;
            const int steps = detail::stepsOf(value, bends ? detail::kBendSteps : 128);
            if (!common) {
                if (const auto midi = detail::midiOfLegacy<Midi>(offset, channel, number, steps & 0x7f, steps >> 7))
                    add(*midi);
                continue;
            }
            Midi midi = *common;
            midi.offset = offset;
            if (bends) {
                midi.bytes[1] = uint8_t(steps & 0x7f);
                midi.bytes[2] = uint8_t(steps >> 7);
            } else {
                midi.bytes[midi.size - 1] = uint8_t(steps);
            }
            add(midi);
        }
    }
    Vst::Event event{};
    for (int32 e = 0, total = events ? events->getEventCount() : 0; gathered.whole && e < total; ++e)
        if (events->getEvent(e, event) == kResultOk)
            if (const auto midi = detail::midiOfEvent<Midi>(event)) add(*midi);
    detail::sortByOffset(room.first(gathered.count), scratch.first(gathered.count));
    return gathered;
}

// Cuts the samples [start, end) of a call, whose `midi` is in the order of its offsets, into parts where the MIDI is
// more than `most`: each part has at most that many unless one sample holds more, and ends where a later sample's
// MIDI begins. `part(start, end, first, last)` is called for each in turn: the samples [start, end) and the MIDI
// [first, last), the first part's with what comes early, the last part's with what comes late. One part, the whole,
// where the MIDI is no more than `most`.
template <class Midi, class Part>
void forEachPart(std::span<const Midi> midi, int32 start, int32 end, size_t most, Part&& part) {
    size_t first = 0;
    // The MIDI of one sample makes a group; a part takes whole groups while they fit.
    for (size_t group = 0; midi.size() - first > most;) {
        size_t next = group;
        while (next < midi.size() && midi[next].offset == midi[group].offset) ++next;
        if (next - first > most && group > first && midi[group].offset > start && midi[group].offset < end) {
            part(start, midi[group].offset, first, group);
            start = midi[group].offset;
            first = group;
            continue;
        }
        if (next == midi.size()) break;
        group = next;
    }
    part(start, end, first, midi.size());
}

}  // namespace vst3events
