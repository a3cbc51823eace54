// The event lists that the VST3 component hands on to JUCE's, and the cut of a call whose list is long.
//
// JUCE's component reads a list once a call, from its first event to its last. Each list here reads the one under it
// in that order too, carrying on from where an answer left off, so that a call costs each event a few reads however
// many there are; a question out of that order is still answered, from a walk that starts again. Two readers may take
// turns on one list, the cut of a long call and JUCE's component, and each has a cursor of its own: a question goes on
// from the furthest cursor not past it, and where both are past it, the one used less lately starts again. JUCE puts
// each event into a MidiBuffer by a search from the buffer's start, which costs a call the square of its events: a
// long list is handed on in parts of at most kEventsAtOnce (forEachPart).
//
// The lists live on the audio thread's stack for one call, allocate nothing and hold no reference beyond it. Only
// the pluginterfaces of the SDK are needed here.
#pragma once

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>
#include <array>
#include <optional>

namespace vst3events {

using Steinberg::int32, Steinberg::tresult, Steinberg::kResultOk, Steinberg::kResultTrue, Steinberg::kInvalidArgument,
    Steinberg::kNotImplemented, Steinberg::kNoInterface;
namespace Vst = Steinberg::Vst;

// The events of one slice of a buffer, with offsets from the slice's start: the first slice takes what comes early,
// the last what comes late.
class SliceEvents final : public Vst::IEventList {
public:
    SliceEvents(Vst::IEventList& all, int32 start, int32 end, bool takesTheRest)
        : all(all), start(start), end(end), takesTheRest(takesTheRest), total(all.getEventCount()) {}

    int32 PLUGIN_API getEventCount() override {
        if (count < 0) {
            Cursor counting;
            count = 0;
            for (Vst::Event event; readNext(counting, event);) ++count;
        }
        return count;
    }

    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
        if (index < 0) return kInvalidArgument;
        Cursor& cursor = cursorFor(index);
        while (readNext(cursor, event)) {
            if (cursor.served++ < index) continue;
            event.sampleOffset = std::max(event.sampleOffset - start, 0);
            return kResultOk;
        }
        return kInvalidArgument;
    }

    tresult PLUGIN_API addEvent(Vst::Event&) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }  // it lives on the stack, for one call
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    bool holds(const Vst::Event& event) const {
        return (event.sampleOffset >= start || start == 0) && (event.sampleOffset < end || takesTheRest);
    }

    struct Cursor {
        int32 at = 0;      // the index in `all` of the next to read
        int32 served = 0;  // the slice's index of the event found there
    };

    Cursor& cursorFor(int32 index) {
        const size_t other = 1 - used;
        if (cursors[other].served <= index &&
            (cursors[used].served > index || cursors[other].served > cursors[used].served))
            used = other;
        else if (cursors[used].served > index)
            cursors[used = other] = {};
        return cursors[used];
    }

    // The next of the slice's events from `cursor` on, which then stands past it.
    bool readNext(Cursor& cursor, Vst::Event& event) {
        while (cursor.at < total)
            if (all.getEvent(cursor.at++, event) == kResultOk && holds(event)) return true;
        return false;
    }

    Vst::IEventList& all;
    const int32 start, end;
    const bool takesTheRest;
    const int32 total;
    int32 count = -1;  // until asked
    std::array<Cursor, 2> cursors{};
    size_t used = 0;  // the cursor of the last answer
};

// The events [first, last) of a list in the order of its offsets, which fall in one part of a call (forEachPart),
// with offsets from the part's start.
class PartEvents final : public Vst::IEventList {
public:
    PartEvents(Vst::IEventList& all, int32 start, int32 first, int32 last)
        : all(all), start(start), first(first), last(last) {}

    int32 PLUGIN_API getEventCount() override { return last - first; }

    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
        if (index < 0 || index >= last - first || all.getEvent(first + index, event) != kResultOk)
            return kInvalidArgument;
        event.sampleOffset = std::max(event.sampleOffset - start, 0);
        return kResultOk;
    }

    tresult PLUGIN_API addEvent(Vst::Event&) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }  // it lives on the stack, for one call
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Vst::IEventList& all;
    const int32 start, first, last;
};

// A host's events without the data events that no MIDI buffer can hold, which are answered as unreadable: JUCE's
// component would copy such an event's bytes by a size turned negative or of gigabytes. A host's lone 0xF0 arrives as
// one of 0xFFFFFFFF bytes.
class HoldableEvents final : public Vst::IEventList {
public:
    explicit HoldableEvents(Vst::IEventList& all) : all(all) {}

    int32 PLUGIN_API getEventCount() override { return all.getEventCount(); }

    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
        const tresult result = all.getEvent(index, event);
        if (result != kResultOk || event.type != Vst::Event::kDataEvent) return result;
        return event.data.size <= kMaxDataBytes && (event.data.bytes || event.data.size == 0) ? kResultOk
                                                                                              : Steinberg::kResultFalse;
    }

    tresult PLUGIN_API addEvent(Vst::Event&) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }  // it lives on the stack, for one call
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // A MIDI buffer's event has a 16-bit size, which holds the 0xF0 and 0xF7 around the data too.
    static constexpr Steinberg::uint32 kMaxDataBytes = 0xFFFF - 2;

    Vst::IEventList& all;
};

// A host's events after the MIDI of the controllers' changes, which JUCE's component would put in its buffer before
// the events: the processor receives the same MIDI in the same order. `Controller` tells which parameters are MIDI
// controllers: `midiControllerOf(id)` gives an optional `Controller::MidiController`, a channel from 0 and a number
// of Vst::ControllerNumbers, and must be safe on the audio thread.
template <class Controller>
class ControllerEvents final : public Vst::IEventList {
public:
    ControllerEvents(const Controller& controller, Vst::IParameterChanges& changes, Vst::IEventList* hostEvents)
        : controller(controller), changes(changes), hostEvents(hostEvents) {
        Cursor counting;
        for (Change change; readNext(counting, change);) ++count;
    }

    int32 controllerEventCount() const { return count; }

    int32 PLUGIN_API getEventCount() override { return count + (hostEvents ? hostEvents->getEventCount() : 0); }

    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
        if (index >= count) return hostEvents ? hostEvents->getEvent(index - count, event) : kInvalidArgument;
        if (index < 0) return kInvalidArgument;
        Cursor& cursor = cursorFor(index);
        for (Change change; readNext(cursor, change);) {
            if (cursor.served++ < index) continue;
            event = eventOf(change);
            return kResultOk;
        }
        return kInvalidArgument;
    }

    tresult PLUGIN_API addEvent(Vst::Event&) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }  // it lives on the stack, for one call
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using MidiController = typename Controller::MidiController;

    struct Change {
        MidiController source;
        int32 offset = 0;
        Vst::ParamValue value = 0;
    };

    struct Cursor {
        int32 queue = 0, point = 0;  // where the next point is looked for
        int32 served = 0;            // the index of the event found there
    };

    Cursor& cursorFor(int32 index) {
        const size_t other = 1 - used;
        if (cursors[other].served <= index &&
            (cursors[used].served > index || cursors[other].served > cursors[used].served))
            used = other;
        else if (cursors[used].served > index)
            cursors[used = other] = {};
        return cursors[used];
    }

    // The next point that can be read of a controller's queue from `cursor` on, in the host's order.
    bool readNext(Cursor& cursor, Change& change) {
        for (; cursor.queue < changes.getParameterCount(); ++cursor.queue, cursor.point = 0) {
            auto* data = changes.getParameterData(cursor.queue);
            const std::optional<MidiController> source =
                data ? controller.midiControllerOf(data->getParameterId()) : std::nullopt;
            if (!source) continue;
            while (cursor.point < data->getPointCount()) {
                if (data->getPoint(cursor.point++, change.offset, change.value) != kResultTrue) continue;
                change.source = *source;
                return true;
            }
        }
        return false;
    }

    // JUCE's scaling: a controller's value and the channel pressure in 128 steps, the bend in 16,384.
    static Vst::Event eventOf(const Change& change) {
        Vst::Event event{};
        event.type = Vst::Event::kLegacyMIDICCOutEvent;
        event.sampleOffset = change.offset;
        auto& midi = event.midiCCOut;
        midi.controlNumber = Steinberg::uint8(change.source.number);
        midi.channel = Steinberg::int8(change.source.channel);
        if (change.source.number == Vst::kPitchBend) {
            const int bend = std::clamp(int(change.value * 0x4000), 0, 0x3fff);
            midi.value = Steinberg::int8(bend & 0x7f);
            midi.value2 = Steinberg::int8(bend >> 7);
        } else {
            midi.value = Steinberg::int8(std::clamp(int(change.value * 128.0), 0, 127));
        }
        return event;
    }

    const Controller& controller;
    Vst::IParameterChanges& changes;
    Vst::IEventList* const hostEvents;
    int32 count = 0;
    std::array<Cursor, 2> cursors{};
    size_t used = 0;  // the cursor of the last answer
};

// At most this many events go to JUCE's component in one call, where they can be cut apart: its search then costs an
// event at most this many steps, and the processor, which takes 1,023 events a call, leaves none out. A part costs a
// render and JUCE's call, so parts are not much shorter.
inline constexpr int32 kEventsAtOnce = 128;

// A call of `frames` samples whose `events` are more than kEventsAtOnce and in the order of their offsets is cut into
// parts, each with at most that many events unless one sample holds more, and each ending where a later sample's
// events begin. `part(start, end, first, last)` is called for each in turn: the samples [start, end) and its events
// [first, last), the last part's with those that come late. False, with no call, where the list is short, out of
// order or the call has no samples.
template <class Part>
bool forEachPart(Vst::IEventList& events, int32 frames, Part&& part) {
    const int32 total = events.getEventCount();
    if (total <= kEventsAtOnce || frames <= 0) return false;
    Vst::Event event;
    for (int32 i = 0, last = 0; i < total; ++i) {
        if (events.getEvent(i, event) != kResultOk || event.sampleOffset < last) return false;
        last = event.sampleOffset;
    }
    // The events of one sample make a group; a part takes whole groups while they fit. A group is known to be whole
    // when the next begins, or the list ends.
    events.getEvent(0, event);
    int32 start = 0, first = 0, group = 0, groupOffset = event.sampleOffset;
    const auto groupEnds = [&](int32 end) {
        if (end - first > kEventsAtOnce && group > first && groupOffset < frames) {
            part(start, groupOffset, first, group);
            start = groupOffset;
            first = group;
        }
    };
    for (int32 i = 1; i < total; ++i) {
        events.getEvent(i, event);
        if (event.sampleOffset == groupOffset) continue;
        groupEnds(i);
        group = i;
        groupOffset = event.sampleOffset;
    }
    groupEnds(total);
    part(start, frames, first, total);
    return true;
}

}  // namespace vst3events
