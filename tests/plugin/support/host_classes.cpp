// JUCE's processor module once more, this time with the host classes, which the product must not carry.
#include <juce_audio_processors/juce_audio_processors.cpp>

#include "plugin/support/host.h"

#include <deque>

#include <pluginterfaces/vst/ivstmidicontrollers.h>

namespace {

using namespace Steinberg;

// A queue of one point at the buffer's start.
class OnePoint final : public Vst::IParamValueQueue {
public:
    OnePoint(Vst::ParamID id, Vst::ParamValue value) : id(id), value(value) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    // Index 0 is the one point there is; any other index gets kResultFalse and leaves both outputs
    // as they were.
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& point) override {
        if (index != 0) return kResultFalse;
        offset = 0;
        point = value;
        return kResultTrue;
    }
    // Drops the offset and overwrites the value, so a plug-in that adds several points leaves just
    // its last one. Adding 0.2 and then 0.7 leaves 0.7 at index 0.
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue point, int32& index) override {
        value = point;
        index = 0;
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    // The count is a constant and release() deletes nothing, because the object belongs to the
    // deque that holds it. A plug-in that kept the pointer after the call would be left with a
    // dangling one.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const Vst::ParamID id;
    Vst::ParamValue value;
};

// Serves both ways in processChanges: filled beforehand as the host's changes, or empty for the
// plug-in to fill through addParameterData.
class Changes final : public Vst::IParameterChanges {
public:
    int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return juce::isPositiveAndBelow(index, queues.size()) ? &queues[size_t(index)] : nullptr;
    }
    // Hands back the queue already there for a known id, so a parameter has one queue however
    // often the plug-in adds it. Otherwise the index is the old size: with two queues, a new id
    // gets index 2. It has to be worked out before emplace_back, which invalidates the iterators.
    // A new queue holds 0 until addPoint is called.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override {
        const auto found = std::ranges::find(queues, id, &OnePoint::id);
        index = int32(found - queues.begin());
        return found != queues.end() ? &*found : &queues.emplace_back(id, 0);
    }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::deque<OnePoint> queues;  // which stay where they are as others are added
};

// The host gives the id as decimal text. It is read as 64 bits and then narrowed, so ids above the
// range of a signed 32-bit integer come through whole. A parameter that is not a hosted one has no
// such id and gets kNoParamId.
Vst::ParamID idOf(const juce::AudioProcessorParameter& parameter) {
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&parameter);
    return hosted ? Vst::ParamID(hosted->getParameterID().getLargeIntValue()) : Vst::kNoParamId;
}

// What a call of a VST3 component's process, past JUCE's host, passes beside two channels in and two out.
struct ProcessCall {
    Vst::IParameterChanges* changes = nullptr;
    Vst::IParameterChanges* given = nullptr;
    Vst::IEventList* events = nullptr;
};

// `plugin` must be a VST3, since the cast to its component is not checked. `inputs` and `outputs`
// each point to two channels with room for what the plug-in is told of in `frames`; they may be
// the same array for processing in place. Answers kNoInterface when the component has no audio
// processor, otherwise what process() answered.
tresult processVst3(juce::AudioPluginInstance& plugin, int frames, float** inputs, float** outputs,
                    const ProcessCall& call = {}) {
    auto* component = static_cast<Vst::IComponent*>(plugin.getPlatformSpecificData());
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    if (!processor) return kNoInterface;
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = inputs;
    output.channelBuffers32 = outputs;
    // The fields not set below keep the SDK's defaults: 32-bit samples, which the channelBuffers32
    // pointers rely on, and no process context, so the plug-in is told of no tempo or position.
    Vst::ProcessData data;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = call.changes;
    data.outputParameterChanges = call.given;
    data.inputEvents = call.events;
    return processor->process(data);
}

}  // namespace

int PluginHost::processRaw(juce::AudioPluginInstance& plugin, int frames, bool inPlace) const {
    constexpr int kRoom = 64;  // frames of room in each channel, whatever `frames` says
    float left[kRoom]{}, right[kRoom]{}, leftIn[kRoom]{}, rightIn[kRoom]{};
    float* channels[] = {left, right};
    float* apart[] = {leftIn, rightIn};
    // In place, the plug-in gets the very same pointers for input and output; apart, it reads from
    // two silent arrays of their own. What it writes is discarded.
    float** inputs = inPlace ? channels : apart;
    if (kind == PluginFormat::vst2) {
        auto* effect = static_cast<Vst2::AEffect*>(plugin.getPlatformSpecificData());
        effect->processReplacing(effect, inputs, channels, frames);
        return 0;
    }
    return processVst3(plugin, frames, inputs, channels);
}

// Each change becomes a queue of its own, without merging: two changes to one parameter give two
// queues with the same id. Every index must be that of an existing parameter, as none is checked.
std::vector<PluginHost::ParameterValue> PluginHost::processChanges(juce::AudioPluginInstance& plugin, int frames,
                                                                   const std::vector<ParameterValue>& changes) const {
    constexpr int kRoom = 64;
    if (kind != PluginFormat::vst3 || frames > kRoom) throw std::invalid_argument("a VST3 and 64 frames at most");
    float left[kRoom]{}, right[kRoom]{};
    float* channels[] = {left, right};
    const auto& parameters = plugin.getParameters();
    Changes in, out;
    for (const auto& change : changes) in.queues.emplace_back(idOf(*parameters[change.index]), change.value);
    // Just the lack of an audio processor throws; any other result of the call is ignored.
    if (processVst3(plugin, frames, channels, channels, {.changes = &in, .given = &out}) == kNoInterface)
        throw std::runtime_error("no audio processor");
    std::vector<ParameterValue> given;
    // Turns ids back into indices, in the order in which the plug-in first added them. An id that
    // matches none of the parameters is left out of the answer.
    for (const auto& queue : out.queues) {
        const auto found = std::ranges::find(parameters, queue.id, [](auto* p) { return idOf(*p); });
        if (found != parameters.end()) given.push_back({int(found - parameters.begin()), float(queue.value)});
    }
    return given;
}

namespace {

// The host's events of one call, which lives on its stack.
class DataEvents final : public Steinberg::Vst::IEventList {
public:
    explicit DataEvents(std::vector<Steinberg::Vst::Event> events) : events(std::move(events)) {}

    Steinberg::int32 PLUGIN_API getEventCount() override { return Steinberg::int32(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& event) override {
        if (index < 0 || size_t(index) >= events.size()) return Steinberg::kInvalidArgument;
        // Copies the struct but not the data it points to, so an event's bytes must outlive the
        // call.
        event = events[size_t(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Steinberg::Vst::Event> events;
};

}  // namespace

// Unlike processChanges, this does not throw when there is no audio processor: kNoInterface comes
// back as the answer.
int PluginHost::processDataEvents(juce::AudioPluginInstance& plugin, std::span<const uint32_t> sizes) const {
    if (kind == PluginFormat::vst2) return 0;
    using namespace Steinberg;
    constexpr int kFrames = 64;
    // All events share these 16 bytes, whatever size they state. A size of 1000 is passed on as
    // 1000 with the same pointer.
    static const uint8 kBytes[16] = {0x7E, 0x7F, 0x06, 0x01};
    std::vector<Vst::Event> list;
    for (const uint32_t size : sizes) {
        // Zeroed first, which puts the event on bus 0 at sample 0.
        Vst::Event event{};
        event.type = Vst::Event::kDataEvent;
        event.data = {size, Vst::DataEvent::kMidiSysEx, kBytes};
        list.push_back(event);
    }
    DataEvents events(std::move(list));
    float left[kFrames]{}, right[kFrames]{};
    float* channels[] = {left, right};
    return processVst3(plugin, kFrames, channels, channels, {.events = &events});
}

namespace {

// One queue of many points.
class Points final : public Vst::IParamValueQueue {
public:
    // Keeps a reference to `points` and the bare pointer `reads`, so both must outlive this
    // object. `reads` may be null, for no counting.
    Points(Vst::ParamID id, const std::vector<PluginHost::BendPoint>& points, int* reads)
        : id(id), points(points), reads(reads) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override {
        // Counts before the range check, so a read past the end counts too. The counter is never
        // reset here: the caller sets its start.
        if (reads) ++*reads;
        if (!juce::isPositiveAndBelow(index, points.size())) return kResultFalse;
        offset = points[size_t(index)].offset;
        value = points[size_t(index)].value;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    const Vst::ParamID id;
    const std::vector<PluginHost::BendPoint>& points;
    int* const reads;
};

// The host's side alone: a list of exactly one queue, to which the plug-in can add nothing.
class OneQueue final : public Vst::IParameterChanges {
public:
    explicit OneQueue(Points& queue) : queue(queue) {}

    int32 PLUGIN_API getParameterCount() override { return 1; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override { return index == 0 ? &queue : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override { return nullptr; }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    Points& queue;
};

}  // namespace

// The points go to the plug-in in the order given, their offsets neither sorted nor checked
// against `frames`, which must not be negative. The input is silence, processed in place.
std::vector<float> PluginHost::processBend(juce::AudioPluginInstance& plugin, int frames,
                                           const std::vector<BendPoint>& points, int* reads) const {
    if (kind != PluginFormat::vst3) throw std::invalid_argument("a VST3");
    const auto& parameters = plugin.getParameters();
    // JUCE's VST3 wrapper gives each MIDI controller a parameter named by channel and number,
    // counting channels from 0; the bend of the first is "MIDI CC 0|129". The limit of 100
    // characters leaves such a name uncut.
    const auto bend = std::ranges::find_if(parameters, [](auto* parameter) {
        return parameter->getName(100) == "MIDI CC 0|" + juce::String(Vst::kPitchBend);
    });
    if (bend == parameters.end()) throw std::runtime_error("no parameter for the bend");
    Points queue(idOf(**bend), points, reads);
    OneQueue changes(queue);
    std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
    float* channels[] = {left.data(), right.data()};
    if (processVst3(plugin, frames, channels, channels, {.changes = &changes}) == kNoInterface)
        throw std::runtime_error("no audio processor");
    return left;
}

// `plugin` must be a VST2, as neither the format nor the cast is checked.
PluginHost::Vst2Answer PluginHost::askVst2(juce::AudioPluginInstance& plugin, Vst2Text text, int index) const {
    // Fills the buffer beforehand, so that a byte the plug-in wrote shows as a changed one.
    // Writing this same value cannot be told from writing nothing.
    constexpr char kUntouched = '\x55';
    const struct {
        int opcode;
        size_t field;
    } kAsked[] = {{Vst2::effGetProgramNameIndexed, 24},
                  {Vst2::effGetProgramName, 24},
                  {Vst2::effGetParamLabel, 8},
                  {Vst2::effGetParamDisplay, 8},
                  {Vst2::effGetParamName, 8}};
    // The enum's value is the row, so the rows above must stay in the order of Vst2Text.
    const auto [opcode, field] = kAsked[size_t(text)];
    // Far larger than either field, so that a text running past its field lands in memory of our
    // own, where it can be seen.
    std::array<char, 256> bytes;
    bytes.fill(kUntouched);
    auto* effect = static_cast<Vst2::AEffect*>(plugin.getPlatformSpecificData());
    effect->dispatcher(effect, opcode, index, 0, bytes.data(), 0);
    // Looks for the terminator inside the field alone; without one there, the text is the whole
    // field.
    const auto end = std::find(bytes.begin(), bytes.begin() + field, '\0');
    Vst2Answer answer{std::string(bytes.begin(), end)};
    // For a field of 8, seven letters and a terminator just fit. Eight letters put the terminator
    // at the ninth byte, so the search finds none in the field and the answer is true. A plug-in
    // that writes nothing also gives true, with the filler as its text.
    answer.overran = end == bytes.begin() + field ||
                     std::any_of(bytes.begin() + field, bytes.end(), [&](char c) { return c != kUntouched; });
    return answer;
}
