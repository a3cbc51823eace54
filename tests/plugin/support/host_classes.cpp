// JUCE's processor module once more, this time with the host classes, which the product must not carry.
#include <juce_audio_processors/juce_audio_processors.cpp>

#include "plugin/support/host.h"

#include <deque>

namespace {

using namespace Steinberg;

// A queue of one point at the buffer's start.
class OnePoint final : public Vst::IParamValueQueue {
public:
    OnePoint(Vst::ParamID id, Vst::ParamValue value) : id(id), value(value) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& point) override {
        if (index != 0) return kResultFalse;
        offset = 0;
        point = value;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue point, int32& index) override {
        value = point;
        index = 0;
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const Vst::ParamID id;
    Vst::ParamValue value;
};

class Changes final : public Vst::IParameterChanges {
public:
    int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return juce::isPositiveAndBelow(index, queues.size()) ? &queues[size_t(index)] : nullptr;
    }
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

Vst::ParamID idOf(const juce::AudioProcessorParameter& parameter) {
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&parameter);
    return hosted ? Vst::ParamID(hosted->getParameterID().getLargeIntValue()) : Vst::kNoParamId;
}

}  // namespace

int PluginHost::processRaw(juce::AudioPluginInstance& plugin, int frames, bool inPlace) const {
    constexpr int kRoom = 64;  // frames of room in each channel, whatever `frames` says
    float left[kRoom]{}, right[kRoom]{}, leftIn[kRoom]{}, rightIn[kRoom]{};
    float* channels[] = {left, right};
    float* apart[] = {leftIn, rightIn};
    float** inputs = inPlace ? channels : apart;
    if (kind == PluginFormat::vst2) {
        auto* effect = static_cast<Vst2::AEffect*>(plugin.getPlatformSpecificData());
        effect->processReplacing(effect, inputs, channels, frames);
        return 0;
    }
    using namespace Steinberg;
    auto* component = static_cast<Vst::IComponent*>(plugin.getPlatformSpecificData());
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    if (!processor) return kNoInterface;
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = inputs;
    output.channelBuffers32 = channels;
    Vst::ProcessData data;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    return processor->process(data);
}

std::vector<PluginHost::ParameterValue> PluginHost::processChanges(juce::AudioPluginInstance& plugin, int frames,
                                                                   const std::vector<ParameterValue>& changes) const {
    constexpr int kRoom = 64;
    if (kind != PluginFormat::vst3 || frames > kRoom) throw std::invalid_argument("a VST3 and 64 frames at most");
    float left[kRoom]{}, right[kRoom]{};
    float* channels[] = {left, right};
    auto* component = static_cast<Vst::IComponent*>(plugin.getPlatformSpecificData());
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    if (!processor) throw std::runtime_error("no audio processor");
    const auto& parameters = plugin.getParameters();
    Changes in, out;
    for (const auto& change : changes) in.queues.emplace_back(idOf(*parameters[change.index]), change.value);
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = output.channelBuffers32 = channels;
    Vst::ProcessData data;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &out;
    processor->process(data);
    std::vector<ParameterValue> given;
    for (const auto& queue : out.queues) {
        const auto found = std::ranges::find(parameters, queue.id, [](auto* p) { return idOf(*p); });
        if (found != parameters.end()) given.push_back({int(found - parameters.begin()), float(queue.value)});
    }
    return given;
}
