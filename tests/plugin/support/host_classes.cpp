// JUCE's processor module once more, this time with the host classes, which the product must not carry.
#include <juce_audio_processors/juce_audio_processors.cpp>

#include "plugin/support/host.h"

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
