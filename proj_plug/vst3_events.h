// A VST3 call's MIDI, read once from the host's two lists and handed to the processor in the order of its offsets,
// and the cut of a call whose MIDI is more than the processor takes at once.
//
// A host sends the MIDI controllers, pitch bend and channel pressure as the points of parameters that the plug-in
// names for them, and notes as events. JUCE's component would put both into a MidiBuffer, each event by a search from
// the buffer's start: a call would cost the square of its events, and the list would be read through a virtual call
// for each question. Here each entry of each list is read once, whatever the call's length and number of entries,
// into room made before the call, turned into the MIDI that JUCE's component would make of it and merged with the
// others by offset as it comes, the controllers first at one sample. The processor then reads the room as it is.
//
// Nothing here allocates but a Reader's constructor, and nothing waits or holds a reference beyond the call. Only the
// pluginterfaces of the SDK are needed.
#pragma once

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace vst3events {

using Steinberg::int32, Steinberg::kResultOk, Steinberg::kResultTrue;
namespace Vst = Steinberg::Vst;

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

// What one `Reader::take` leaves in the room: `count` messages, in the order of their offsets, for the samples up to
// `end`.
struct Taken {
    size_t count = 0;
    int32 end = 0;
};

// Reads a call's MIDI from the host's two lists, each entry once however many there are: the points of the
// controllers' queues among the parameters' changes, and the events, each turned into the MIDI that JUCE's component
// would make of it. The lists are merged as they are read, by offset and then queue by queue with the events last, so
// that what comes out is what JUCE's component would put in its buffer: the controllers first at one sample, each
// queue's and the events' own order kept. A call whose MIDI is more than the room holds is taken in turns that each
// end where a later sample's MIDI begins.
//
// A queue's points are in the order of time; an event list need not be. Within one turn the room is put in order
// whatever the lists' order; an entry that comes in a later turn than its offset acts at that turn's start.
template <class Midi>
class Reader {
public:
    // `mostQueues`: how many of the controllers' queues a call may have; one for each controller's parameter.
    // Allocates; nothing else here does.
    explicit Reader(size_t mostQueues) : sources(mostQueues + 1), heap(mostQueues + 1) {}

    // Starts on a call. `Controller` tells which parameters are MIDI controllers: `midiControllerOf(id)` gives an
    // optional `Controller::MidiController`, a channel from 0 and a number of Vst::ControllerNumbers, and must be safe
    // on the audio thread. Either list may be null. `Midi` is an aggregate of an offset, a size and three bytes.
    template <class Controller>
    void begin(const Controller& controller, Vst::IParameterChanges* changes, Vst::IEventList* events) {
        used = waiting = carried = 0;
        for (int32 q = 0, queues = changes ? changes->getParameterCount() : 0; q < queues; ++q) {
            auto* queue = changes->getParameterData(q);
            const auto source = queue ? controller.midiControllerOf(queue->getParameterId()) : std::nullopt;
            if (!source || used + 1 == sources.size()) continue;
            const auto [channel, number] = *source;
            Source& from = sources[used];
            from = {queue, nullptr, 0, queue->getPointCount(), channel, number};
            from.bends = number == Vst::kPitchBend;
            // A controller's, the channel pressure's and the bend's messages differ in their value's bytes alone.
            from.common = number >= 0 && number <= Vst::kPitchBend
                              ? detail::midiOfLegacy<Midi>(0, channel, number, 0, 0)
                              : std::nullopt;
            if (from.common) from.head = *from.common;  // whose value's bytes alone each point sets
            if (readNext(from)) heap[waiting++] = uint32_t(used++);
        }
        if (events) {
            sources[used] = {nullptr, events, 0, events->getEventCount()};
            if (readNext(sources[used])) heap[waiting++] = uint32_t(used++);
        }
        std::make_heap(heap.begin(), heap.begin() + ptrdiff_t(waiting),
                       [this](uint32_t a, uint32_t b) { return before(b, a); });
    }

    // Takes the next of the call's MIDI into `room`, as much as it holds. The samples that it covers run from `start`,
    // where the last turn ended, to the end it answers: the call's `end`, or the offset of the earliest MIDI that
    // waits for the next turn. Where one sample holds more than the room, the turn covers that sample and the rest of
    // its MIDI acts at the next; where the call's last sample and what comes late are more than the room, the rest is
    // left out unread. `scratch` is as large as `room`.
    Taken take(std::span<Midi> room, std::span<Midi> scratch, int32 start, int32 end) {
        const auto earlier = [](const Midi& a, const Midi& b) { return a.offset < b.offset; };
        size_t count = std::min(carried, room.size());
        std::copy_n(room.begin() + carriedFrom, count, room.begin());
        carried = 0;
        bool inOrder = true;
        while (waiting > 1 && count < room.size()) {
            Source& from = sources[heap[0]];
            inOrder = inOrder && (count == 0 || from.head.offset >= room[count - 1].offset);
            room[count++] = from.head;
            if (!readNext(from)) heap[0] = heap[--waiting];
            siftDown(0);
        }
        // The last source left, as a call with one controller's stream has from the start, goes without the heap.
        if (waiting == 1 && sources[heap[0]].queue && sources[heap[0]].common)
            count = takePoints(sources[heap[0]], room, count, inOrder);
        else if (waiting == 1) {
            Source& from = sources[heap[0]];
            int32 latest = count > 0 ? room[count - 1].offset : std::numeric_limits<int32>::min();
            while (count < room.size()) {
                inOrder = inOrder && from.head.offset >= latest;
                latest = from.head.offset;
                room[count++] = from.head;
                if (!readNext(from)) {
                    waiting = 0;
                    break;
                }
            }
        }
        const auto taken = room.first(count);
        if (!inOrder) detail::sortByOffset(taken, scratch.first(count));
        if (waiting == 0) return {count, end};
        // What comes late waits with the call's last sample.
        const int32 next = std::min(sources[heap[0]].head.offset, end - 1);
        if (next > start) {
            // What is at `next` and after waits, so that a sample's MIDI stays in one turn.
            const auto keep = size_t(std::lower_bound(taken.begin(), taken.end(), Midi{next}, earlier) - taken.begin());
            carriedFrom = keep;
            carried = count - keep;
            return {keep, next};
        }
        if (start + 1 < end) return {count, start + 1};
        waiting = 0;
        return {count, end};
    }

private:
    struct Source {
        Vst::IParamValueQueue* queue = nullptr;  // or, where null, the events
        Vst::IEventList* events = nullptr;
        int32 next = 0, count = 0;
        int channel = 0, number = 0;
        bool bends = false;
        std::optional<Midi> common;
        Midi head{};  // the earliest not yet taken
    };

    // The source's next entry that has MIDI into its head; false where none is left.
    static bool readNext(Source& from) { return from.queue ? readPoint(from) : readEvent(from); }

    // A controller's point: most of a long call's MIDI, and so read without a call of its own.
    static bool readPoint(Source& from) {
        while (from.next < from.count) {
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (from.queue->getPoint(from.next++, offset, value) != kResultTrue) continue;
            const int steps = detail::stepsOf(value, from.bends ? detail::kBendSteps : 128);
            if (!from.common) {
                const auto midi =
                    detail::midiOfLegacy<Midi>(offset, from.channel, from.number, steps & 0x7f, steps >> 7);
                if (!midi) continue;
                from.head = *midi;
                return true;
            }
            from.head.offset = offset;
            setValue(from.head, from.bends, size_t(from.head.size - 1), steps);
            return true;
        }
        return false;
    }

    // A point's value into its copy of the queue's common message: a bend's two bytes, or the last byte of the rest.
    static void setValue(Midi& midi, bool bends, size_t valueByte, int steps) {
        if (bends) {
            midi.bytes[1] = uint8_t(steps & 0x7f);
            midi.bytes[2] = uint8_t(steps >> 7);
        } else {
            midi.bytes[valueByte] = uint8_t(steps);
        }
    }

    // The points of the last source left, a controller's queue, into `room` from `count` on while it has room: the
    // most of a long stream. Each point is written straight into the room, a copy of the queue's common message with
    // its offset and value's bytes set there: a message put together byte by byte and then copied whole waits on its
    // parts at every point. The source's reading goes on in locals meanwhile. Answers the count.
    size_t takePoints(Source& from, std::span<Midi> room, size_t count, bool& inOrder) {
        Vst::IParamValueQueue* const queue = from.queue;
        const int32 last = from.count;
        const bool bends = from.bends;
        const int steps = bends ? detail::kBendSteps : 128;
        const Midi common = *from.common;
        const size_t valueByte = size_t(common.size - 1);
        int32 next = from.next, latest = count > 0 ? room[count - 1].offset : std::numeric_limits<int32>::min();
        bool ordered = inOrder && from.head.offset >= latest;
        latest = from.head.offset;
        room[count++] = from.head;
        while (count < room.size()) {
            int32 offset = 0;
            Vst::ParamValue value = 0;
            while (next < last && queue->getPoint(next, offset, value) != kResultTrue) ++next;
            if (next == last) {
                waiting = 0;
                break;
            }
            ++next;
            const int step = detail::stepsOf(value, steps);
            Midi& out = room[count++];
            out = common;
            out.offset = offset;
            setValue(out, bends, valueByte, step);
            ordered &= offset >= latest;
            latest = offset;
        }
        from.next = next;
        // A full room leaves the next point waiting in the head.
        if (waiting != 0 && !readPoint(from)) waiting = 0;
        inOrder = ordered;
        return count;
    }

    [[gnu::noinline]] static bool readEvent(Source& from) {
        while (from.next < from.count) {
            Vst::Event event{};
            if (from.events->getEvent(from.next++, event) != kResultOk) continue;
            if (const auto midi = detail::midiOfEvent<Midi>(event)) {
                from.head = *midi;
                return true;
            }
        }
        return false;
    }

    // The heap of the sources that have an entry waiting, the earliest on top; at one offset the one read first.
    bool before(uint32_t a, uint32_t b) const {
        const int32 x = sources[a].head.offset, y = sources[b].head.offset;
        return x < y || (x == y && a < b);
    }

    void siftDown(size_t at) {
        if (waiting < 2) return;
        const uint32_t moving = heap[at];
        for (size_t child = 2 * at + 1; child < waiting; child = 2 * at + 1) {
            if (child + 1 < waiting && before(heap[child + 1], heap[child])) ++child;
            if (!before(heap[child], moving)) break;
            heap[at] = heap[child];
            at = child;
        }
        heap[at] = moving;
    }

    std::vector<Source> sources;
    std::vector<uint32_t> heap;
    size_t used = 0, waiting = 0;
    size_t carriedFrom = 0, carried = 0;  // in the room, what the last turn left for the next
};

// Goes through a call of `frames` samples, whose MIDI `reader` has begun on, in slices of at most `slice` samples that
// end where a multiple of `slice` does, and in turns where its MIDI is more than `room` holds: `turn(start, end,
// midi)` for each, the samples [start, end) and their MIDI in the room, the first's with what comes early, the
// last's with what comes late. One where the call is no longer than `slice` and the room holds its MIDI; at least
// one however short the call. Stops after one that answers false.
template <class Midi, class Turn>
void forEachTurn(Reader<Midi>& reader, int32 frames, int32 slice, std::span<Midi> room, std::span<Midi> scratch,
                 Turn&& turn) {
    const auto offsetBefore = [](const Midi& midi, int32 offset) { return midi.offset < offset; };
    int32 start = 0;
    do {
        const Taken taken = reader.take(room, scratch, start, frames);
        const auto midi = room.first(taken.count);
        for (size_t first = 0;;) {
            const auto end = int32(std::min(int64_t(start) - start % slice + slice, int64_t(taken.end)));
            const size_t last =
                end == taken.end
                    ? midi.size()
                    : size_t(std::lower_bound(midi.begin() + first, midi.end(), end, offsetBefore) - midi.begin());
            if (!turn(start, end, midi.subspan(first, last - first))) return;
            start = end;
            first = last;
            if (start >= taken.end) break;
        }
    } while (start < frames);
}

// Cuts the samples [start, end) of a call, whose `midi` is in the order of its offsets, into parts where the MIDI is
// more than `most`: each part has at most that many unless one sample holds more, and ends where a later sample's
// MIDI begins. `part(start, end, first, last)` is called for each in turn: the samples [start, end) and the MIDI
// [first, last), the first part's with what comes early, the last part's with what comes late. One part, the whole,
// where the MIDI is no more than `most`.
template <class Midi, class Part>
void forEachPart(std::span<const Midi> midi, int32 start, int32 end, size_t most, Part&& part) {
    size_t first = 0;
    // The MIDI of one sample makes a group, what comes early with the first sample's and what comes late with the
    // last's; a part takes whole groups while they fit.
    const auto at = [&](size_t i) { return std::max(std::min(midi[i].offset, end - 1), start); };
    for (size_t group = 0; midi.size() - first > most;) {
        size_t next = group;
        while (next < midi.size() && at(next) == at(group)) ++next;
        if (next - first > most && group > first && at(group) > start) {
            const int32 cut = at(group);
            part(start, cut, first, group);
            start = cut;
            first = group;
            continue;
        }
        if (next == midi.size()) break;
        group = next;
    }
    part(start, end, first, midi.size());
}

}  // namespace vst3events
