// What a long list of events in one buffer costs the built VST3, handed to its own interface as a host sends it: pitch
// bend as the points of one parameter's queue, notes as events. Each case beside a shorter one, whose cost should
// grow in proportion, and a buffer with a bend at every frame beside one without, with no note and with
// 16 notes held. QUORVELIN_VST3 names another build's VST3 to measure in its place.
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench.h"
#include "plugin/support/host.h"
#include "plugin/support/player.h"

namespace {

using namespace Steinberg;

constexpr double kRate = 48000;
constexpr int kFrames = 1024;
constexpr int kHeldNotes = 16, kLowestHeld = 36;

template <class Interface>
struct Answers : Interface {
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct Queue final : Answers<Vst::IParamValueQueue> {
    Vst::ParamID id = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> points;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
        if (index < 0 || size_t(index) >= points.size()) return kResultFalse;
        offset = points[size_t(index)].first;
        value = points[size_t(index)].second;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kNotImplemented; }
};

struct Changes final : Answers<Vst::IParameterChanges> {
    Queue queue;  // none while it has no points

    int32 PLUGIN_API getParameterCount() override { return queue.points.empty() ? 0 : 1; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override { return index == 0 ? &queue : nullptr; }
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

// The parameter that the plug-in names for the bend on the first channel.
Vst::ParamID bendParameter(juce::AudioPluginInstance& plugin) {
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter);
            hosted && hosted->getName(100) == "MIDI CC 0|" + juce::String(Vst::kPitchBend))
            return Vst::ParamID(hosted->getParameterID().getLargeIntValue());
    throw std::runtime_error("The plug-in names no parameter for the bend.");
}

struct ComponentOf final : juce::ExtensionsVisitor {
    void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    Vst::IComponent* component = nullptr;
};

struct Case {
    const char* name;
    int bends = 0, notes = 0;
};

void measure() {
    const char* other = std::getenv("QUORVELIN_VST3");
    PluginHost host = other && *other ? PluginHost(PluginFormat::vst3, juce::File(other))
                                      : PluginHost(PluginFormat::vst3, "Quorvelin");
    const auto plugin = host.load();
    PluginPlayer player(*plugin, kRate, kFrames);
    player.render(0.5);
    ComponentOf found;
    plugin->getExtensions(found);
    FUnknownPtr<Vst::IAudioProcessor> processor(found.component);
    if (!processor) throw std::runtime_error("The VST3 has no processor.");
    const Vst::ParamID bend = bendParameter(*plugin);

    std::vector<float> left(kFrames), right(kFrames), inLeft(kFrames), inRight(kFrames);
    float* outputs[] = {left.data(), right.data()};
    float* inputs[] = {inLeft.data(), inRight.data()};
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = inputs;
    output.channelBuffers32 = outputs;

    // One buffer with the case's events, spread evenly over it. The notes sound in turn over four octaves; a
    // buffer of note-offs after each leaves the next as it found the instance.
    const auto play = [&](const Case& with) {
        Changes changes;
        Events events, offs;
        changes.queue.id = bend;
        for (int i = 0; i < with.bends; ++i)
            changes.queue.points.push_back({int32(int64_t(i) * kFrames / with.bends), (i % 1000) / 1000.0});
        for (int i = 0; i < with.notes; ++i) {
            Vst::Event event{};
            event.type = Vst::Event::kNoteOnEvent;
            event.sampleOffset = int32(int64_t(i) * kFrames / with.notes);
            event.noteOn.pitch = int16(36 + i % 48);
            event.noteOn.velocity = 0.8f;
            events.events.push_back(event);
            event.type = Vst::Event::kNoteOffEvent;
            event.noteOff.pitch = event.noteOn.pitch;
            offs.events.push_back(event);
        }
        Vst::ProcessData data;
        data.numSamples = kFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        timespec start, end;
        clock_gettime(bench::kWorkClock, &start);
        processor->process(data);
        clock_gettime(bench::kWorkClock, &end);
        changes.queue.points.assign({{0, 0.5}});
        data.inputEvents = &offs;
        for (int settle = 0; settle < 8; ++settle) {
            processor->process(data);
            data.inputEvents = nullptr;
        }
        return double(end.tv_sec - start.tv_sec) * 1e9 + double(end.tv_nsec - start.tv_nsec);
    };
    const auto median = [&](const Case& with, int runs) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) times.push_back(play(with));
        std::ranges::sort(times);
        return times[times.size() / 2];
    };

    // The two kinds of buffer take turns, so that both see the machine's load alike.
    const auto bendAtEveryFrame = [&](const char* with) {
        std::vector<double> without, bent;
        for (int turn = 0; turn < 31; ++turn) {
            without.push_back(play({"none"}));
            bent.push_back(play({"a bend at every frame", kFrames}));
        }
        std::ranges::sort(without);
        std::ranges::sort(bent);
        const double none = without[without.size() / 2], everyFrame = bent[bent.size() / 2];
        std::printf("a bend at every frame of %d%s\t%.1f us, %.2f x a buffer without (%.1f us)\n", kFrames, with,
                    everyFrame / 1e3, everyFrame / none, none / 1e3);
    };
    bendAtEveryFrame("");
    // A path linear in the events costs 10, 33 and 100 times as much as 3,000 of them.
    const double fewBends = median({"bend points", 3000}, 9);
    std::printf("3000 bend points in one buffer\t%.2f ms\n", fewBends / 1e6);
    for (const int bends : {30000, 100000, 300000}) {
        const double many = median({"bend points", bends}, 5);
        std::printf("%d bend points in one buffer\t%.2f ms, %.1f x\n", bends, many / 1e6, many / fewBends);
    }
    const double fewNotes = median({"notes", 0, 3000}, 9), manyNotes = median({"notes", 0, 30000}, 5);
    std::printf("3000 and 30000 notes in one buffer\t%.2f ms and %.2f ms, %.1f x\n", fewNotes / 1e6, manyNotes / 1e6,
                manyNotes / fewNotes);

    // As the engine's own figure has it: 16 notes sound, which each bend moves.
    if (!player.selectProgram("Three Saws")) throw std::runtime_error("There is no program \"Three Saws\".");
    for (int note = 0; note < kHeldNotes; ++note) player.noteOn(kLowestHeld + 4 * note);
    player.render(0.5);
    bendAtEveryFrame(", 16 notes of \"Three Saws\" held");
}

}  // namespace

const bench::Command command("events", [] {
    setenv("DISPLAY", "nowhere", 1);
    const juce::TemporaryFile scratch;
    setenv("XDG_CONFIG_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        measure();
    }
    scratch.getFile().deleteRecursively();
});
