// Loads the built plug-ins through JUCE's host classes.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <span>
#include <string>

enum class PluginFormat { vst3, vst2 };

class PluginHost {
public:
    // `name` is that of an edition; its file is looked for in dist/.
    PluginHost(PluginFormat format, const juce::String& name);
    // Loads the plug-in in `file`, such as another build's.
    PluginHost(PluginFormat format, const juce::File& file);

    // Throws when the plug-in does not load.
    std::unique_ptr<juce::AudioPluginInstance> load();
    // Hands over a state as the processor itself wrote it, without the wrapping that a host puts around one.
    void setBareState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state) const;

    // Hands the plug-in's own interface one buffer of `frames` frames, as a host that breaks the format's rules might,
    // with room for 64 frames in each channel, the output in the input's memory or apart from it. Answers the
    // plug-in's result; 0 for a VST2, which answers nothing.
    int processRaw(juce::AudioPluginInstance& plugin, int frames, bool inPlace = true) const;

    // Hands a VST3 one buffer of 64 frames with a system-exclusive data event of each of these sizes, whose bytes
    // are a few. Answers the plug-in's result; 0 for a VST2, which is handed nothing.
    int processDataEvents(juce::AudioPluginInstance& plugin, std::span<const uint32_t> sizes) const;

    // What a VST2 writes when asked for one of its texts: the text, and whether it wrote past the format's field (a
    // program's name 24 bytes, a parameter's label, value and name 8) or left it without its terminator.
    enum class Vst2Text { programName, currentProgramName, parameterLabel, parameterDisplay, parameterName };
    struct Vst2Answer {
        std::string text;
        bool overran = false;
    };
    Vst2Answer askVst2(juce::AudioPluginInstance& plugin, Vst2Text text, int index) const;

    // A value of the parameter at `index` among the plug-in's parameters, at a buffer's start.
    struct ParameterValue {
        int index;
        float value;
        bool operator==(const ParameterValue&) const = default;
    };
    // Hands a VST3's own interface one buffer of `frames` frames (64 at most) with these changes and no others, as a
    // host that passes on values in its own time would. Answers the changes that the plug-in gives back.
    std::vector<ParameterValue> processChanges(juce::AudioPluginInstance& plugin, int frames,
                                               const std::vector<ParameterValue>& changes) const;

    // Hands a VST3's own interface one buffer of `frames` frames with these points of the first channel's pitch bend,
    // each an offset and a value from 0 to 1, and no other changes or events. Answers the left channel, and counts in
    // `reads` the points that the plug-in read.
    struct BendPoint {
        int offset;
        double value;
    };
    std::vector<float> processBend(juce::AudioPluginInstance& plugin, int frames, const std::vector<BendPoint>& points,
                                   int* reads = nullptr) const;

    const juce::PluginDescription& description() const { return found; }

private:
    PluginFormat kind;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription found;
};
