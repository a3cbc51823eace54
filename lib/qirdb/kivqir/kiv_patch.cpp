/*
 * Keeps one sound, made of kit bytes, name, index and parameters, and converts it from and to
 * blocks of memory. mpa_LoadNewPatchData() picks the raw or the ZIP loader by the first bytes. The
 * ZIP loader fills a second patch and copies it over this one with assign(); saveKitZip() writes
 * the kit and the XML under the entry names that the loader looks for. The mutex guards the kit,
 * the name and the string parameters, while the float table works without it, so that the audio
 * thread need not wait for a load or a save.
 */
#include "kivqir/kiv_patch.h"

#include "kiv_log.h"
#include "kiv_xml.h"
#include "kiv_zip_reader.h"

namespace {

constexpr const char* kKitEntry = "PATCHDATA.KIVK";
constexpr const char* kXmlEntry = "PATCHDATA.XML";
constexpr int kCompressionLevel = 3;

constexpr const char* kPatchTag = "PATCH";
constexpr const char* kFloatsTag = "PARAMVALS";
constexpr const char* kStringsTag = "PARAMSTRS";
constexpr const char* kParamTag = "PARAM";

// However many a file brings, the table keeps room for the application's own.
constexpr size_t kMaxFloatsRead = FloatParams::kCapacity * 3 / 4;

// The code's characters up to the first zero. Bytes above 127 are not text, so they are taken as Latin-1.
juce::String idText(FourCC code) {
    juce::String text;
    for (const char byte : fourCCText(code)) {
        if (byte == 0) break;
        text += juce::juce_wchar(uint8_t(byte));
    }
    return text;
}

FourCC idCode(const juce::String& text) {
    FourCC code = 0;
    // Short ids are filled up with zero bytes and long ones cut after four characters: "AB" gives
    // 0x41420000.
    for (int i = 0, length = text.length(); i < 4; ++i) code = code << 8 | (i < length ? uint8_t(text[i]) : 0);
    return code;
}

// Calls `take(code, element)` for each parameter of the first group of that name.
void forEachParam(const juce::XmlElement& root, const char* groupTag, auto take) {
    for (const auto* group : root.getChildIterator()) {
        if (!group->getTagName().equalsIgnoreCase(groupTag)) continue;
        for (const auto* param : group->getChildIterator()) {
            const juce::String& id = param->getStringAttribute("id");
            // An element without an id is passed over, since its empty text would otherwise become
            // code 0.
            if (param->getTagName().equalsIgnoreCase(kParamTag) && id.isNotEmpty()) take(idCode(id), *param);
        }
        return;
    }
}

void addParamGroup(juce::XmlElement& root, const char* groupTag, const auto& values) {
    auto* group = root.createNewChildElement(groupTag);
    for (const auto& [code, value] : values) {
        auto* param = group->createNewChildElement(kParamTag);
        param->setAttribute("id", idText(code));
        param->setAttribute("val", value);
    }
}

}  // namespace

// Copies a default-constructed patch in, so that clearing follows the same steps and locking as
// any other assignment.
void kiv_patch::clear() { assign(kiv_patch()); }

void kiv_patch::assign(const kiv_patch& other) {
    if (&other == this) return;
    // Both mutexes are taken in one step, which avoids a deadlock when two threads assign the same
    // two patches to each other.
    const std::scoped_lock lock(mutex, other.mutex);
    name = other.name;
    index = other.getIndex();
    kitData = other.kitData;
    stringParams = other.stringParams;
    const auto floats = other.floatParams.snapshot();
    floatParams.clear();
    for (const auto& [code, value] : floats) floatParams.set(code, value);
}

KivResultCode kiv_patch::mpa_LoadNewPatchData(const void* data, size_t size) {
    if (!data || size < kMinDataSize) return KIV_ERR_FILE_UNKNOWNTYPE;
    const std::string_view bytes(static_cast<const char*>(data), size);
    if (bytes.starts_with("KVIK") || bytes.starts_with("KIVK")) return loadRawKitData(data, size);
    return bytes.starts_with("PK") ? loadKitZip(data, size) : KIV_ERR_FILE_UNKNOWNTYPE;
}

// Replaces the kit bytes alone. The name, the index and the parameters stay, whereas loadKitZip()
// replaces those too.
KivResultCode kiv_patch::loadRawKitData(const void* data, size_t size) {
    if (!data || size < kMinDataSize) return KIV_ERR_FILE_READFAIL;
    if (size > kMaxKitSize) return KIV_ERR_FILE_CHUNKTOOBIG;
    const std::lock_guard lock(mutex);
    kitData.replaceAll(data, size);
    return KIV_OK;
}

KivResultCode kiv_patch::loadKitZip(const void* data, size_t size) {
    const ZipReader archive({static_cast<const std::byte*>(data), size});
    const auto* kit = archive.find(kKitEntry);
    if (!kit) return KIV_ERR_FILE_UNKNOWNTYPE;
    if (kit->size < kMinDataSize) return KIV_ERR_FILE_CHUNKSMISSING;

    // Everything is read into a separate patch first, so a failure on the way leaves this one as
    // it was.
    kiv_patch loaded;
    if (const auto result = archive.read(*kit, kMaxKitSize, loaded.kitData); result < KIV_OK) return result;
    juce::MemoryBlock text;
    // The XML is optional: if it is absent or cannot be read, the kit is still loaded, with the
    // name, index and parameters of a fresh patch.
    if (const auto* xml = archive.find(kXmlEntry); xml && archive.read(*xml, kMaxXmlSize, text) == KIV_OK)
        loaded.readPatchXml(text);
    assign(loaded);
    return KIV_OK;
}

KivResultCode kiv_patch::saveKitZip(juce::MemoryBlock& destination) const {
    // Held to the end, so that the kit and the name and strings in the XML belong to the same
    // state, and the kit bytes stay put while the builder refers to them.
    const std::lock_guard lock(mutex);
    const juce::String xml = createPatchXmlText();
    juce::ZipFile::Builder builder;
    // The streams do not copy their data (the `false`), so `data` must live until writeToStream()
    // has run. The builder takes ownership of each stream.
    const auto addEntry = [&](const char* entryName, const void* data, size_t size) {
        // One fixed time, so that the same sound is saved as the same bytes: a host that compares states would see
        // a change in every save otherwise. Local, as the archive keeps it.
        builder.addEntry(new juce::MemoryInputStream(data, size, false), kCompressionLevel, entryName,
                         juce::Time(2000, 0, 1, 0, 0));
    };
    if (!kitData.isEmpty()) addEntry(kKitEntry, kitData.getData(), kitData.getSize());
    // The byte count leaves out the terminating zero, so the entry ends with the text.
    addEntry(kXmlEntry, xml.toRawUTF8(), xml.getNumBytesAsUTF8());

    juce::MemoryOutputStream archive;
    // `destination` is assigned only after this succeeds, so a failure leaves its contents alone.
    if (!builder.writeToStream(archive, nullptr)) return KIV_ERR_FILE_WRITEFAIL;
    destination = archive.getMemoryBlock();
    return KIV_OK;
}

// Merges into what the patch holds: parameters that the XML does not mention keep their values,
// while a missing name or index becomes empty or 0. The root is checked before anything changes.
KivResultCode kiv_patch::readPatchXml(const juce::MemoryBlock& text) {
    const auto root = kivParseXml(text);
    if (!root) return KIV_ERR_BUFFER_OBJ_ZERO;
    if (root->getTagName() != kPatchTag) return KIV_ERR_FILE_UNKNOWNTYPE;

    const std::lock_guard lock(mutex);
    name = root->getStringAttribute("name");
    index = root->getIntAttribute("index");
    size_t floatsRead = 0;
    forEachParam(*root, kFloatsTag, [&](FourCC code, const juce::XmlElement& param) {
        const double value = param.getDoubleAttribute("val");
        // False for NaN, as every comparison with it is, for infinity, and for a double such as
        // 1e39 that does not fit a float.
        const bool finite = std::abs(value) <= std::numeric_limits<float>::max();
        // The limit is 128 * 3 / 4 = 96, which leaves 32 slots. Values that are not finite do not
        // use it up, but a repeated code does.
        if (finite && floatsRead++ < kMaxFloatsRead) floatParams.set(code, float(value));
    });
    forEachParam(*root, kStringsTag, [this](FourCC code, const juce::XmlElement& param) {
        stringParams[code] = param.getStringAttribute("val");
    });
    return KIV_OK;
}

std::unique_ptr<juce::XmlElement> kiv_patch::createPatchXml() const {
    const std::lock_guard lock(mutex);
    auto root = std::make_unique<juce::XmlElement>(kPatchTag);
    root->setAttribute("name", name);
    root->setAttribute("index", getIndex());
    // The snapshot is sorted by code, so the order in which the parameters were first set does not
    // show in the saved XML.
    addParamGroup(*root, kFloatsTag, floatParams.snapshot());
    addParamGroup(*root, kStringsTag, stringParams);
    return root;
}

// Returns a copy made under the lock, which the caller can use while another thread loads a new
// kit.
juce::MemoryBlock kiv_patch::getKitData() const {
    const std::lock_guard lock(mutex);
    return kitData;
}

size_t kiv_patch::getKitDataSize() const {
    const std::lock_guard lock(mutex);
    return kitData.getSize();
}

void kiv_patch::setName(const juce::String& newName) {
    const std::lock_guard lock(mutex);
    name = newName;
}

juce::String kiv_patch::getName() const {
    const std::lock_guard lock(mutex);
    return name;
}

void kiv_patch::setStringParam(FourCC code, const juce::String& text) {
    const std::lock_guard lock(mutex);
    stringParams[code] = text;
}

juce::String kiv_patch::getStringParam(FourCC code, const juce::String& fallback) {
    const std::lock_guard lock(mutex);
    // An absent code is inserted with the fallback, as FloatParams::get() does, so merely asking
    // for a parameter makes it part of what is saved. An existing text is left alone.
    return stringParams.try_emplace(code, fallback).first->second;
}

void kiv_patch::debugDump() const {
    const std::lock_guard lock(mutex);
    const auto rule = juce::String::repeatedString("=", 50);
    const auto floats = floatParams.snapshot();
    kivLogWriteLine(rule);
    kivLogWriteLine("PATCH DEBUG DUMP");
    kivLogPrintf(": name      = %s", name.toRawUTF8());
    kivLogPrintf(": index     = %d", getIndex());
    kivLogPrintf(": kitdata   = %d bytes", int(kitData.getSize()));
    kivLogPrintf(": mapFloat  = %d items", int(floats.size()));
    for (const auto& [code, value] : floats) kivLogPrintf("- : %s = %0.5f", idText(code).toRawUTF8(), value);
    kivLogPrintf(": mapString = %d items", int(stringParams.size()));
    for (const auto& [code, text] : stringParams)
        kivLogPrintf("- : %s = \"%s\"", idText(code).toRawUTF8(), text.toRawUTF8());
    kivLogWriteLine(rule);
}
