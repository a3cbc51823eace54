// One preset in memory, and the kit file in which presets leave the program: a ZIP archive of the engine's kit buffer
// and an XML text with the name, the index and the application's patch parameters.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <span>

#include "kiv_result.h"
#include "kivqir/float_params.h"

// The float parameters may be read and written from any thread, the audio thread included. Everything else takes
// the patch's lock, and is for any thread but the audio thread. A load that fails leaves the patch as it was.
class kiv_patch {
public:
    static constexpr size_t kMinDataSize = 33;  // nothing shorter is a kit buffer or a kit file
    static constexpr size_t kMaxKitSize = 64 << 20;
    static constexpr size_t kMaxXmlSize = 1 << 20;

    kiv_patch() = default;
    virtual ~kiv_patch() = default;

    void clear();
    void assign(const kiv_patch& other);

    // Takes a kit file or a raw kit buffer, told apart by their content.
    KivResultCode mpa_LoadNewPatchData(const void* data, size_t size);
    KivResultCode loadData(const juce::MemoryBlock& data) {
        return mpa_LoadNewPatchData(data.getData(), data.getSize());
    }
    // Replaces the kit data alone.
    KivResultCode loadRawKitData(const void* data, size_t size);
    KivResultCode setKitData(const void* data, size_t size) { return loadRawKitData(data, size); }
    // Replaces the whole patch. XML that is damaged, hostile or too large is passed over.
    KivResultCode loadKitZip(const void* data, size_t size);
    // Leaves `destination` alone on failure.
    KivResultCode saveKitZip(juce::MemoryBlock& destination) const;

    // Reads name and index, and adds to the parameters.
    KivResultCode readPatchXml(const juce::MemoryBlock& text);
    std::unique_ptr<juce::XmlElement> createPatchXml() const;
    juce::String createPatchXmlText() const { return createPatchXml()->toString(); }

    juce::MemoryBlock getKitData() const;
    size_t getKitDataSize() const;
    void setName(const juce::String& newName);
    juce::String getName() const;
    // The program number or list position that the preset was saved with.
    void setIndex(int newIndex) { index = newIndex; }
    int getIndex() const { return index; }

    // The getters insert `fallback` when the code is absent. Values from a file are finite, but may be out of range.
    void setFloatParam(FourCC code, float value) { floatParams.set(code, value); }
    float getFloatParam(FourCC code, float fallback) { return floatParams.get(code, fallback); }
    void setStringParam(FourCC code, const juce::String& text);
    juce::String getStringParam(FourCC code, const juce::String& fallback);

    static juce::String getFileExtension() { return "qvln"; }
    static juce::String getFileWildcard() { return "*.qvln"; }
    static juce::String getOpenWildcards() { return "*.qvln;*.kivz;*.kivk"; }

    // Writes the patch to the log.
    void debugDump() const;

protected:
    // The library, which is a patch, guards all else that it holds with this too.
    mutable std::recursive_mutex mutex;

private:
    juce::String name;
    std::atomic<int> index = 0;
    juce::MemoryBlock kitData;
    FloatParams floatParams;
    std::map<FourCC, juce::String> stringParams;
};
