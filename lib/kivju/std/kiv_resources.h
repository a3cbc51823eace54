// The ZIP archives that are built into the program. Any thread; an open archive belongs to one.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <span>

#include "kiv_zip_reader.h"

using KivBytes = std::span<const std::byte>;

KivBytes kivGetFactoryBank(int bankNumber);  // 1, 2, 4, 129 or 130; empty for any other
KivBytes kivGetFactoryTraks();
KivBytes kivGetFontArchive();
KivBytes kivGetLanguageArchive();
KivBytes kivGetThemeArchive();

// Reads a trusted archive in place: the bytes must outlive it. What is not a ZIP file has no entries. Opening one
// reads only its directory (juce::ZipFile would also work out each entry's local time, a look at the system's time
// zone each, 44 of them for the languages at every start).
class KivArchive {
public:
    explicit KivArchive(KivBytes bytes) : zip(bytes) {}

    juce::StringArray entryNames() const;
    // The name's case is ignored. Empty if there is no such entry, or if it cannot be read whole.
    juce::MemoryBlock read(const juce::String& entryName) const;
    // An entry in JUCE's properties XML.
    std::optional<juce::PropertySet> readProperties(const juce::String& entryName) const;
    // The same as far as the last property whose name begins with `keyPrefix`, for a list that needs only a file's
    // head. An entry whose head cannot be read so is read whole.
    std::optional<juce::PropertySet> readProperties(const juce::String& entryName, const juce::String& keyPrefix) const;

private:
    ZipReader zip;
};
