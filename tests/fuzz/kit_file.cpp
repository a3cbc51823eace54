// The kit file and its XML. A checksum would stop most changes to the XML, so each input is also read as that alone.
#include "fuzzer.h"
#include "kivqir/kiv_patch.h"

namespace {

EngineRig::Bytes bytesOf(const void* data, size_t size) {
    return {static_cast<const std::byte*>(data), static_cast<const std::byte*>(data) + size};
}

}  // namespace

// One seed for each way in which fuzz reads its input: the whole archive and the bare XML. The
// name has umlauts and markup characters, so that the text must be encoded and escaped.
std::vector<EngineRig::Bytes> makeSeeds() {
    const auto kit = EngineRig().save();
    kiv_patch patch;
    patch.setKitData(kit.data(), kit.size());
    patch.setName(juce::String::fromUTF8("Grüße <&>"));
    patch.setFloatParam("TMPO"_cc, 133);
    patch.setStringParam("ARPS"_cc, "up");
    juce::MemoryBlock file;
    patch.saveKitZip(file);
    const std::string xml = patch.createPatchXmlText().toStdString();
    return {bytesOf(file.getData(), file.getSize()), bytesOf(xml.data(), xml.size())};
}

void fuzz(FuzzInput input) {
    kiv_patch patch;
    patch.readPatchXml(juce::MemoryBlock(input.data(), input.size()));
    require(std::isfinite(patch.getFloatParam("TMPO"_cc, 120)), "stored values are finite");

    // Taken after readPatchXml, which may already have changed the patch, so that only the load is
    // judged. No kit has been set so far, hence the size of 0 after a refusal.
    const juce::String before = patch.createPatchXmlText();
    if (patch.mpa_LoadNewPatchData(input.data(), input.size()) < 0)
        return require(patch.createPatchXmlText() == before && patch.getKitDataSize() == 0,
                       "a refused load changes nothing");

    juce::MemoryBlock file;
    // A fresh patch, so that the kit compared comes from the file alone.
    kiv_patch again;
    if (patch.saveKitZip(file) >= 0)
        require(again.loadData(file) >= 0 && again.getKitData() == patch.getKitData(), "what was saved can be loaded");
}
