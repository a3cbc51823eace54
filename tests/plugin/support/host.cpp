#include "plugin/support/host.h"

namespace {

juce::String pathInDist(PluginFormat format, const juce::String& name) {
#if JUCE_WINDOWS
    const auto stem = name.removeCharacters(" ") + "64";
    return format == PluginFormat::vst3 ? stem + ".vst3/Contents/x86_64-win/" + stem + ".vst3" : stem + ".dll";
#else
    return name + (format == PluginFormat::vst3 ? ".vst3" : ".so");
#endif
}

}  // namespace

PluginHost::PluginHost(PluginFormat pluginFormat, const juce::String& name)
    : PluginHost(pluginFormat, juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                   .getParentDirectory()
                                   .getSiblingFile("dist")
                                   .getChildFile(pathInDist(pluginFormat, name))) {}

PluginHost::PluginHost(PluginFormat pluginFormat, const juce::File& file) : kind(pluginFormat) {
    // A host with windows opens its display before it loads a plug-in, and so sets the process's handler of X
    // errors first. Where a plug-in's own copy of JUCE got there first, it saved Xlib's default handler around a
    // trap of its own, on its own message thread, and could put it back over the host's: the next harmless error,
    // such as a repaint of a window just closed, then ended the process.
    [[maybe_unused]] static const bool displayOpened = (juce::Desktop::getInstance().getDisplays(), true);
    if (kind == PluginFormat::vst3)
        format = std::make_unique<juce::VST3PluginFormat>();
    else
        format = std::make_unique<juce::VSTPluginFormat>();
    const auto path = file.getFullPathName();
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, path);
    if (types.size() != 1) throw std::runtime_error("No plug-in at " + path.toStdString());
    found = *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load() {
    juce::String error;
    auto plugin = format->createInstanceFromDescription(found, 44100, 512, error);
    return plugin ? std::move(plugin) : throw std::runtime_error(error.toStdString());
}

void PluginHost::setBareState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state) const {
    if (kind == PluginFormat::vst2) {
        juce::VSTPluginFormat::setChunkData(&plugin, state.getData(), int(state.getSize()), false);
        return;
    }
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement("IComponent")->addTextElement(state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(xml, wrapped);
    plugin.setStateInformation(wrapped.getData(), int(wrapped.getSize()));
}
