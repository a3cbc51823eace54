// What JUCE's VST3 component is handed of a call's controllers and events: the same MIDI, in the same order, at the
// same samples, however the lists are read and however the call is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "vst3_events.h"

namespace {

using namespace vst3events;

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

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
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

    int32 PLUGIN_API getEventCount() override { return int32(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override {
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

// What tells one event from another here: its offset, its kind and its bytes.
using Heard = std::tuple<int32, int32, int, int, int>;

Heard heard(const Vst::Event& event, int32 offset) {
    if (event.type == Vst::Event::kLegacyMIDICCOutEvent) {
        const auto& cc = event.midiCCOut;
        return {offset, event.type, cc.controlNumber * 16 + cc.channel, cc.value, cc.value2};
    }
    return {offset, event.type, event.noteOn.channel, event.noteOn.pitch, int(event.noteOn.velocity * 127)};
}

// As JUCE's component fills its buffer: each event after those at its sample and before.
void insert(std::vector<Heard>& buffer, const Heard& event) {
    buffer.insert(std::upper_bound(buffer.begin(), buffer.end(), event,
                                   [](const Heard& a, const Heard& b) { return std::get<0>(a) < std::get<0>(b); }),
                  event);
}

// One call as JUCE's component takes it from the lists here, each part at its place in the call.
std::vector<Heard> handedOn(Changes& changes, Events& host, int32 frames, int& parts) {
    const Controllers controllers;
    ControllerEvents<Controllers> events(controllers, changes, &host);
    std::vector<Heard> all;
    const auto take = [&](Vst::IEventList& list, int32 start) {
        std::vector<Heard> buffer;
        Vst::Event event;
        const int32 count = list.getEventCount();
        for (int32 i = 0; i < count; ++i)
            if (list.getEvent(i, event) == kResultOk) insert(buffer, heard(event, start + event.sampleOffset));
        all.insert(all.end(), buffer.begin(), buffer.end());
    };
    parts = 0;
    const bool cut = forEachPart(events, frames, [&](int32 start, int32 end, int32 first, int32 last) {
        ++parts;
        PartEvents part(events, start, first, last);
        for (int32 i = first; i < last; ++i) {
            Vst::Event event;
            events.getEvent(i, event);
            EXPECT_TRUE((event.sampleOffset >= start || i == 0) && (event.sampleOffset < end || end == frames)) << i;
        }
        const size_t before = all.size();
        take(part, start);
        // More only where one sample holds them all.
        if (all.size() - before > size_t(kEventsAtOnce)) {
            EXPECT_EQ(std::get<0>(all[before]), std::get<0>(all.back())) << all.size() - before;
        }
    });
    if (!cut) take(events, 0);
    return all;
}

// The same from the host's lists themselves, read point by point: the controllers first, then the events.
std::vector<Heard> expected(Changes& changes, Events& host) {
    std::vector<Heard> buffer;
    for (Queue& queue : changes.queues) {
        const Controllers::MidiController source = *Controllers().midiControllerOf(queue.id);
        for (const auto& [offset, value] : queue.points) {
            const int steps = int(value * (source.number == Vst::kPitchBend ? 0x4000 : 128));
            const bool bend = source.number == Vst::kPitchBend;
            insert(buffer, {offset, Vst::Event::kLegacyMIDICCOutEvent, source.number * 16 + source.channel,
                            bend ? steps & 0x7f : steps, bend ? steps >> 7 : 0});
        }
    }
    for (const Vst::Event& event : host.events) insert(buffer, heard(event, event.sampleOffset));
    return buffer;
}

Vst::Event note(int32 offset, int pitch) {
    Vst::Event event{};
    event.type = Vst::Event::kNoteOnEvent;
    event.sampleOffset = offset;
    event.noteOn.pitch = Steinberg::int16(pitch);
    event.noteOn.velocity = 100 / 127.0f;
    return event;
}

TEST(Vst3Events, JucesComponentGetsEveryEventInOrderAtItsSample) {
    constexpr int32 kFrames = 512;
    const Vst::ParamID bend = Controllers::kFirst + Vst::kPitchBend, wheel = Controllers::kFirst + 130 * 2 + 1;
    const struct {
        const char* name;
        int bends, wheels, notes;
        int32 from, spread;  // the events fall evenly on the samples [from, from + spread)
        int32 late;          // a last note this far past the call's end, or 0
        bool inParts;        // whether it is cut
    } kCases[]{
        {"a few of each", 20, 10, 30, 0, kFrames, 0, false},
        {"a long bend", 3000, 0, 0, 0, kFrames - 40, 0, true},
        {"long notes, one late", 0, 0, 2000, 3, kFrames - 40, 7, true},
        {"notes crowded on three samples", 0, 0, 1000, 9, 3, 0, true},
        {"a long bend and notes, out of order together", 1500, 0, 1500, 0, kFrames, 0, false},
        {"two controllers", 600, 600, 0, 0, kFrames, 0, false},
    };
    for (const auto& [name, bends, wheels, notes, from, spread, late, inParts] : kCases) {
        Changes changes;
        Events host;
        const auto at = [&](int i, int of) { return from + int32(int64_t(i) * spread / std::max(of, 1)); };
        if (bends) changes.queues.emplace_back(bend);
        if (wheels) changes.queues.emplace_back(wheel);
        for (int i = 0; i < bends; ++i) changes.queues[0].points.push_back({at(i, bends), (i % 16384) / 16384.0});
        for (int i = 0; i < wheels; ++i) changes.queues.back().points.push_back({at(i, wheels), (i % 128) / 128.0});
        for (int i = 0; i < notes; ++i) host.events.push_back(note(at(i, notes), i % 128));
        if (late) host.events.push_back(note(kFrames + late, 60));

        int parts = 0;
        const auto got = handedOn(changes, host, kFrames, parts);
        EXPECT_EQ(got, expected(changes, host)) << name;
        EXPECT_EQ(parts > 0, inParts) << name;
        if (inParts) {
            EXPECT_GE(parts, std::min((bends + notes) / kEventsAtOnce, spread)) << name;
        }
    }
}

// JUCE reads in order, but a list answers any question alike.
TEST(Vst3Events, AListReadOutOfOrderGivesTheSame) {
    Changes changes;
    changes.queues.emplace_back(5);  // not a controller
    changes.queues.emplace_back(Controllers::kFirst + 7, Queue::Points{{0, 0.5}, {3, 0.25}, {3, 1}, {9, 0}});
    changes.queues.emplace_back(Controllers::kFirst + Vst::kPitchBend, Queue::Points{{2, 0.75}, {4, 0.5}});
    Events host;
    for (int i = 0; i < 5; ++i) host.events.push_back(note(2 * i, 60 + i));
    const Controllers controllers;
    ControllerEvents<Controllers> events(controllers, changes, &host);
    SliceEvents slice(events, 3, 8, false);
    for (Vst::IEventList* list : {static_cast<Vst::IEventList*>(&events), static_cast<Vst::IEventList*>(&slice)}) {
        const int32 count = list->getEventCount();
        std::vector<Heard> inOrder, backwards;
        Vst::Event event;
        for (int32 i = 0; i < count; ++i) {
            ASSERT_EQ(list->getEvent(i, event), kResultOk);
            inOrder.push_back(heard(event, event.sampleOffset));
        }
        for (int32 i = count; i-- > 0;) {
            ASSERT_EQ(list->getEvent(i, event), kResultOk);
            backwards.insert(backwards.begin(), heard(event, event.sampleOffset));
        }
        EXPECT_EQ(inOrder, backwards);
        EXPECT_NE(list->getEvent(count, event), kResultOk);
        EXPECT_NE(list->getEvent(-1, event), kResultOk);
    }
    EXPECT_EQ(events.getEventCount(), 6 + 5);
    EXPECT_EQ(slice.getEventCount(), 2 + 1 + 2);  // at 3, 3 and 4; notes at 4 and 6
}

}  // namespace
