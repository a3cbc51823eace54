// The one way to read XML. JUCE's parser hangs on some malformed input and overflows the stack on deep
// nesting, so it is only given text that has been found well formed. Any thread but the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// Null for text that is malformed, has a DTD, nests deeper than 64 elements or is larger than 16 MiB.
std::unique_ptr<juce::XmlElement> kivParseXml(const juce::String& text);
// Whether kivParseXml reads the text, given as UTF-8. Much cheaper than reading it.
bool kivIsReadableXml(std::string_view text);
std::unique_ptr<juce::XmlElement> kivParseXml(const void* data, size_t size);
std::unique_ptr<juce::XmlElement> kivReadXmlFile(const juce::File& file);

inline std::unique_ptr<juce::XmlElement> kivParseXml(const juce::MemoryBlock& data) {
    return kivParseXml(data.getData(), data.getSize());
}
