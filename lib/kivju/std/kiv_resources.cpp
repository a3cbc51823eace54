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

juce::StringArray KivArchive::entryNames() const {
    juce::StringArray names;
    for (const auto& entry : zip.entries()) names.add(entry.name);
    return names;
}

juce::MemoryBlock KivArchive::read(const juce::String& entryName) const {
    const auto& entries = zip.entries();
    const auto entry = std::ranges::find_if(entries, [&](const auto& e) { return e.name.equalsIgnoreCase(entryName); });
    juce::MemoryBlock data;
    if (entry != entries.end()) zip.read(*entry, entry->size, data);
    return data;
}

namespace {

std::optional<juce::PropertySet> propertiesOf(const juce::XmlElement* xml) {
    if (!xml) return {};
    juce::PropertySet properties;
    properties.restoreFromXml(*xml);
    return properties;
}

}  // namespace

std::optional<juce::PropertySet> KivArchive::readProperties(const juce::String& entryName) const {
    return propertiesOf(kivParseXml(read(entryName)).get());
}

// Each property is an empty element, so the head ends with the first "/>" after the last such name. Anything else
// there (another root, a comment, a value that holds the name) makes the shortened text no document. The whole text
// is still checked, which costs little beside building its elements: a file that cannot be read has no head either.
// What the check does not take as it stands (another encoding, say) is read whole.
std::optional<juce::PropertySet> KivArchive::readProperties(const juce::String& entryName,
                                                            const juce::String& keyPrefix) const {
    const auto data = read(entryName);
    std::string_view text(static_cast<const char*>(data.getData()), data.getSize());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (kivIsReadableXml(text)) {
        const auto name = "name=\"" + keyPrefix.toStdString();
        auto last = text.npos;  // a forward search, which the library makes much faster than a backward one
        for (auto found = text.find(name); found != text.npos; found = text.find(name, found + 1)) last = found;
        const auto end = last == text.npos ? text.npos : text.find("/>", last);
        if (end == text.npos) return propertiesOf(kivParseXml(data).get());
        const auto head = juce::String::fromUTF8(text.data(), int(end + 2)) + "</PROPERTIES>";
        if (auto xml = kivParseXml(head); xml && xml->hasTagName("PROPERTIES")) return propertiesOf(xml.get());
    }
    return propertiesOf(kivParseXml(data).get());
}
