// What the processor is handed of a VST3 call's controllers and events: the MIDI that JUCE's component would have put
// into its buffer, in the same order, at the same samples, however the call is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "vst3_events.h"

namespace {

using namespace vst3events;
using Steinberg::kInvalidArgument, Steinberg::kNotImplemented, Steinberg::kNoInterface, Steinberg::tresult;

struct Midi {
    int32 offset;
    uint8_t size;
    std::array<uint8_t, 3> bytes;
    bool operator==(const Midi&) const = default;
};

void PrintTo(const Midi& midi, std::ostream* out) {
    *out << "{" << midi.offset << ": " << int(midi.size) << " bytes " << int(midi.bytes[0]) << " " << int(midi.bytes[1])
         << " " << int(midi.bytes[2]) << "}";
}

template <class Interface>
struct Answers : Interface {
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

struct Queue final : Answers<Vst::IParamValueQueue> {
    using Points = std::vector<std::pair<int32, Vst::ParamValue>>;
    explicit Queue(Vst::ParamID id, Points points = {}) : id(id), points(std::move(points)) {}

    Vst::ParamID id;
    Points points;
    int reads = 0;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
        ++reads;
        if (index < 0 || size_t(index) >= points.size()) return Steinberg::kResultFalse;
        std::tie(offset, value) = points[size_t(index)];
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kNotImplemented; }
};

struct Changes final : Answers<Vst::IParameterChanges> {
    std::vector<Queue> queues;

    int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override { return &queues.at(size_t(index)); }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override { return nullptr; }
};

struct Events final : Answers<Vst::IEventList> {
    std::vector<Vst::Event> events;
    int reads = 0;

    int32 PLUGIN_API getEventCount() override { return int32(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
        ++reads;
        if (index < 0 || size_t(index) >= events.size()) return kInvalidArgument;
        event = events[size_t(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event&) override { return kNotImplemented; }
};

// Parameters from 1000 on are the controllers, 130 to a channel.
struct Controllers {
    static constexpr Vst::ParamID kFirst = 1000;
    struct MidiController {
        int channel = 0, number = 0;
    };
    std::optional<MidiController> midiControllerOf(Vst::ParamID id) const {
        if (id < kFirst) return std::nullopt;
        return MidiController{int(id - kFirst) / Vst::kCountCtrlNumber, int(id - kFirst) % Vst::kCountCtrlNumber};
    }
};

Vst::Event note(int32 offset, int pitch, float velocity = 100 / 127.0f) {
    Vst::Event event{};
    event.type = Vst::Event::kNoteOnEvent;
    event.sampleOffset = offset;
    event.noteOn.pitch = Steinberg::int16(pitch);
    event.noteOn.velocity = velocity;
    return event;
}

Midi noteMidi(int32 offset, int pitch) { return {offset, 3, {0x90, uint8_t(pitch), 100}}; }

// As JUCE's component fills its buffer: each message after those at its sample and before.
void insert(std::vector<Midi>& buffer, const Midi& midi) {
    buffer.insert(std::upper_bound(buffer.begin(), buffer.end(), midi,
                                   [](const Midi& a, const Midi& b) { return a.offset < b.offset; }),
                  midi);
}

// The same from the host's lists themselves, read point by point: the controllers first, then the events (notes
// here), each put into the buffer as JUCE's component would.
std::vector<Midi> expected(Changes& changes, Events& host) {
    std::vector<Midi> buffer;
    for (Queue& queue : changes.queues) {
        const auto source = Controllers().midiControllerOf(queue.id);
        if (!source) continue;
        const auto [channel, number] = *source;
        for (const auto& [offset, value] : queue.points) {
            const int steps = int(value * (number == Vst::kPitchBend ? 0x4000 : 128));
            insert(buffer, number == Vst::kPitchBend
                               ? Midi{offset, 3, {uint8_t(0xE0 + channel), uint8_t(steps & 0x7f), uint8_t(steps >> 7)}}
                               : Midi{offset, 3, {uint8_t(0xB0 + channel), uint8_t(number), uint8_t(steps)}});
        }
    }
    for (const Vst::Event& event : host.events) insert(buffer, noteMidi(event.sampleOffset, event.noteOn.pitch));
    return buffer;
}

// A call's turns as the component takes them, each with its samples and its MIDI.
struct Turn {
    int32 start, end;
    std::vector<Midi> midi;
};

std::vector<Turn> turnsOf(Changes* changes, Events* host, int32 frames, int32 slice, size_t roomSize) {
    Reader<Midi> reader(8);
    std::vector<Midi> room(roomSize), scratch(roomSize);
    reader.begin(Controllers(), changes, host);
    std::vector<Turn> turns;
    forEachTurn(reader, frames, slice, std::span(room), std::span(scratch),
                [&](int32 start, int32 end, std::span<Midi> midi) {
                    turns.push_back({start, end, {midi.begin(), midi.end()}});
                    return true;
                });
    return turns;
}

TEST(Vst3Events, TheProcessorGetsEveryMessageOnceInOrderAtItsSampleInPartsOfAtMostTheMost) {
    constexpr int32 kFrames = 512;
    constexpr size_t kMost = 100;
    const Vst::ParamID bend = Controllers::kFirst + Vst::kPitchBend, wheel = Controllers::kFirst + 130 * 2 + 1;
    const struct {
        const char* name;
        int bends, wheels, notes;
        int32 from, spread;  // the events fall evenly on the samples [from, from + spread)
        int32 late;          // a last note this far past the call's end (or before its start), or 0
        int32 frames, slice;
        size_t room;
        int turns, parts;  // at least; 1 where it goes whole
    } kCases[]{
        {"a few of each", 20, 10, 30, 0, kFrames, 0, kFrames, kFrames, 4000, 1, 1},
        {"a long bend", 3000, 0, 0, 0, kFrames - 40, 0, kFrames, kFrames, 4000, 1, 30},
        {"long notes, one late", 0, 0, 2000, 3, kFrames - 40, 7, kFrames, kFrames, 4000, 1, 20},
        {"notes crowded on three samples", 0, 0, 1000, 9, 3, 0, kFrames, kFrames, 4000, 1, 3},
        {"a long bend and notes, out of order together", 1500, 0, 1500, 0, kFrames, 0, kFrames, kFrames, 4000, 1, 30},
        {"two controllers, read queue by queue", 600, 600, 0, 0, kFrames, 0, kFrames, kFrames, 4000, 1, 12},
        {"a call of three slices", 700, 0, 300, 0, 3 * kFrames, 0, 3 * kFrames, kFrames, 4000, 3, 3},
        {"a call of three slices, with what comes early and late", 90, 0, 200, 0, 3 * kFrames, -5, 3 * kFrames, kFrames,
         4000, 3, 3},
        {"more than the room holds", 2000, 700, 1300, 0, kFrames, 0, kFrames, kFrames, 450, 9, 40},
        {"a bend alone, more than the room holds", 3000, 0, 0, 0, kFrames, 0, kFrames, kFrames, 450, 7, 30},
        {"more than the room holds, in slices, with what comes late", 2000, 0, 1000, 0, 2 * kFrames, 9, 2 * kFrames,
         kFrames, 300, 10, 30},
        {"as much as the room holds, and one late", 0, 0, 300, 0, kFrames, 1, kFrames, kFrames, 301, 1, 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Changes changes;
        Events host;
        const auto at = [&](int i, int of) { return c.from + int32(int64_t(i) * c.spread / std::max(of, 1)); };
        if (c.bends) changes.queues.emplace_back(bend);
        if (c.wheels) changes.queues.emplace_back(wheel);
        changes.queues.emplace(changes.queues.begin(), 5, Queue::Points{{0, 0.5}});  // not a controller
        for (int i = 0; i < c.bends; ++i) changes.queues[1].points.push_back({at(i, c.bends), (i % 16384) / 16384.0});
        for (int i = 0; i < c.wheels; ++i) changes.queues.back().points.push_back({at(i, c.wheels), (i % 128) / 128.0});
        for (int i = 0; i < c.notes; ++i) host.events.push_back(note(at(i, c.notes), i % 128));
        if (c.late) host.events.push_back(note(c.late < 0 ? c.late : c.late + c.frames, 60));

        const auto turns = turnsOf(&changes, &host, c.frames, c.slice, c.room);
        std::vector<Midi> all;
        for (const Turn& turn : turns) all.insert(all.end(), turn.midi.begin(), turn.midi.end());
        EXPECT_EQ(all, expected(changes, host));
        // Each of the host's entries is read once, however many turns the call takes.
        int reads = host.reads;
        for (const Queue& queue : changes.queues) reads += queue.reads;
        EXPECT_EQ(reads, c.bends + c.wheels + c.notes + (c.late != 0));
        EXPECT_GE(int(turns.size()), c.turns);
        if (c.turns == 1) {
            EXPECT_EQ(turns.size(), 1u);
        }

        // The turns and their parts follow one another, none longer than a slice, and each holds what falls on its
        // samples, the first what comes early and the last what comes late; more than the most only where one
        // sample holds them all.
        int cuts = 0;
        int32 reached = 0;
        for (const Turn& turn : turns) {
            EXPECT_EQ(turn.start, reached);
            EXPECT_LE(turn.end - turn.start, c.slice);
            EXPECT_LE(turn.midi.size(), c.room);
            size_t taken = 0;
            forEachPart<Midi>(
                turn.midi, turn.start, turn.end, kMost, [&](int32 start, int32 end, size_t first, size_t last) {
                    ++cuts;
                    EXPECT_EQ(start, reached);
                    EXPECT_EQ(first, taken);
                    EXPECT_LT(start, end);
                    reached = end;
                    taken = last;
                    for (size_t i = first; i < last; ++i) {
                        EXPECT_TRUE(turn.midi[i].offset >= start || start == 0) << i;
                        EXPECT_TRUE(turn.midi[i].offset < end || end == c.frames) << i;
                    }
                    // What comes early or late counts as at the part's first or last sample.
                    const auto at = [&](size_t i) { return std::clamp(turn.midi[i].offset, start, end - 1); };
                    if (last - first > kMost) {
                        EXPECT_EQ(at(first), at(last - 1));
                    }
                });
            EXPECT_EQ(reached, turn.end);
            EXPECT_EQ(taken, turn.midi.size());
        }
        EXPECT_EQ(reached, c.frames);
        if (c.parts == 1) {
            EXPECT_EQ(cuts, 1);
        } else {
            EXPECT_GE(cuts, c.parts);
        }
    }
}
// Each kind of a host's event as the MIDI that JUCE's component makes of it: velocities to the nearest of 127 steps,
// channels and data bytes held to their range; none for data and for kinds that have no MIDI.
TEST(Vst3Events, EachKindOfEventBecomesItsMidi) {
    const auto legacy = [](int channel, int number, int value, int value2 = 0) {
        Vst::Event event{};
        event.type = Vst::Event::kLegacyMIDICCOutEvent;
        event.midiCCOut = {uint8_t(number), Steinberg::int8(channel), Steinberg::int8(value), Steinberg::int8(value2)};
        return event;
    };
    Vst::Event off{}, pressure{}, data{}, expression{};
    off.type = Vst::Event::kNoteOffEvent;
    off.noteOff = {.channel = 20, .pitch = 200, .velocity = 0.5f};
    pressure.type = Vst::Event::kPolyPressureEvent;
    pressure.polyPressure = {.channel = 2, .pitch = 61, .pressure = 1.5f};
    static const uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    data.type = Vst::Event::kDataEvent;
    data.data = {.size = 3, .type = Vst::DataEvent::kMidiSysEx, .bytes = bytes};
    expression.type = Vst::Event::kNoteExpressionValueEvent;
    const std::pair<Vst::Event, std::optional<std::array<int, 4>>> kCases[] = {
        // size and bytes
        {note(0, 60, 0.5f), std::array{3, 0x90, 60, 64}},  // 63.5 to the nearest even
        {note(0, -3, 0.0f), std::array{3, 0x90, 0, 0}},
        {note(0, 60, 2.0f), std::array{3, 0x90, 60, 127}},
        {off, std::array{3, 0x8F, 127, 64}},
        {pressure, std::array{3, 0xA2, 61, 127}},
        {legacy(3, 7, 100), std::array{3, 0xB3, 7, 100}},
        {legacy(-1, 7, -5), std::array{3, 0xB0, 7, 0}},
        {legacy(0, Vst::kAfterTouch, 90), std::array{2, 0xD0, 90, 0}},
        {legacy(15, Vst::kPitchBend, 0x23, 0x61), std::array{3, 0xEF, 0x23, 0x61}},
        {legacy(4, Vst::kCtrlProgramChange, 12), std::array{2, 0xC4, 12, 0}},
        {legacy(1, Vst::kCtrlPolyPressure, 64, 33), std::array{3, 0xA1, 64, 33}},
        {legacy(1, Vst::kCtrlQuarterFrame, 5), std::array{2, 0xF1, 0x25, 0}},
        {legacy(0, 140, 5), std::nullopt},
        {data, std::nullopt},
        {expression, std::nullopt},
    };
    for (const auto& [event, midi] : kCases) {
        Events host;
        host.events = {event};
        const auto turns = turnsOf(nullptr, &host, 64, 64, 1);
        ASSERT_EQ(turns.size(), 1u);
        ASSERT_EQ(turns[0].midi.size(), midi ? 1u : 0u) << event.type;
        if (midi) {
            EXPECT_EQ(turns[0].midi[0],
                      (Midi{0, uint8_t((*midi)[0]), {uint8_t((*midi)[1]), uint8_t((*midi)[2]), uint8_t((*midi)[3])}}))
                << event.type;
        }
    }
}

// Where one sample holds more than the room, a turn takes that sample and what is left of it acts at the next, in its
// order. What comes late waits with the last sample, and what of them the room cannot hold is left out unread.
TEST(Vst3Events, MoreThanTheRoomAtOneSampleActsAtTheNext) {
    Changes changes;
    changes.queues.emplace_back(Controllers::kFirst + Vst::kPitchBend, Queue::Points{{2, 0.5}, {4, 0.25}});
    Events host;
    for (int i = 0; i < 7; ++i) host.events.push_back(note(2, 60 + i));
    for (int i = 0; i < 7; ++i) host.events.push_back(note(12, 70 + i));
    const Midi bendAt2{2, 3, {0xE0, 0, 0x40}}, bendAt4{4, 3, {0xE0, 0, 0x20}};
    const auto turns = turnsOf(&changes, &host, 10, 10, 3);
    const std::vector<std::tuple<int32, int32, std::vector<Midi>>> kTurns{
        {0, 2, {}},
        {2, 3, {bendAt2, noteMidi(2, 60), noteMidi(2, 61)}},
        {3, 4, {noteMidi(2, 62), noteMidi(2, 63), noteMidi(2, 64)}},
        {4, 9, {noteMidi(2, 65), noteMidi(2, 66), bendAt4}},
        {9, 10, {noteMidi(12, 70), noteMidi(12, 71), noteMidi(12, 72)}},
    };
    ASSERT_EQ(turns.size(), kTurns.size());
    for (size_t i = 0; i < turns.size(); ++i)
        EXPECT_EQ(std::tuple(turns[i].start, turns[i].end, turns[i].midi), kTurns[i]) << i;
    EXPECT_EQ(host.reads, 7 + 4);
}

}  // namespace
