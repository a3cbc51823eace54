#include "kiv_resources.h"

#include "kiv_xml.h"

// The build defines one function for each archive: see content/CMakeLists.txt.
namespace embedded {
KivBytes bank1(), bank2(), bank4(), bank129(), bank130(), traks(), fonts(), languages(), themes();
}

KivBytes kivGetFactoryBank(int bankNumber) {
    switch (bankNumber) {
        case 1: return embedded::bank1();
        case 2: return embedded::bank2();
        case 4: return embedded::bank4();
        case 129: return embedded::bank129();
        case 130: return embedded::bank130();
        default: return {};
    }
}

KivBytes kivGetFactoryTraks() { return embedded::traks(); }
KivBytes kivGetFontArchive() { return embedded::fonts(); }
KivBytes kivGetLanguageArchive() { return embedded::languages(); }
KivBytes kivGetThemeArchive() { return embedded::themes(); }

KivArchive::KivArchive(KivBytes bytes) : zip(new juce::MemoryInputStream(bytes.data(), bytes.size(), false), true) {}

juce::StringArray KivArchive::entryNames() const {
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i) names.add(zip.getEntry(i)->filename);
    return names;
}

juce::MemoryBlock KivArchive::read(const juce::String& entryName) {
    juce::MemoryBlock data;
    const std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(zip.getIndexOfFileName(entryName, true)));
    if (stream) stream->readIntoMemoryBlock(data);
    return data;
}

std::optional<juce::PropertySet> KivArchive::readProperties(const juce::String& entryName) {
    const auto xml = kivParseXml(read(entryName));
    if (!xml) return {};
    juce::PropertySet properties;
    properties.restoreFromXml(*xml);
    return properties;
}
