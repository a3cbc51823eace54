/*
 * Turns kits and recordings into the bytes of ZIP archives and WAVE files. Both formats are put
 * together in memory, from little-endian words joined to strings, and writeFile alone touches the
 * disk. Sizes and offsets are taken from the strings built so far, so the order in which the
 * pieces are appended is part of the format.
 */
#include "files.h"

#include <bit>
#include <fstream>
#include <sstream>

namespace kitc {

namespace {

// Little-endian.
std::string word(size_t value, int bytes) {
    // word(0x0121, 2) gives the bytes 21 01. Bits above the given width are dropped, so a size has
    // to fit its field.
    std::string text;
    for (int i = 0; i < bytes; ++i) text += char(value >> 8 * i);
    return text;
}

std::string u16(size_t value) { return word(value, 2); }
std::string u32(size_t value) { return word(value, 4); }

uint32_t crc32(const std::string& bytes) {
    constexpr uint32_t kPolynomial = 0xEDB88320;
    uint32_t sum = ~0u;
    for (const char byte : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and
        // would disturb the upper 24 bits of the sum.
        sum ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) sum = sum >> 1 ^ (sum & 1 ? kPolynomial : 0);
    }
    return ~sum;
}

// The entries are stored as they are: the bank's own archive deflates them.
std::string zipOf(std::initializer_list<std::pair<std::string, std::string>> entries) {
    constexpr size_t kVersionNeeded = 10, kVersionMadeBy = 20, kUtf8Names = 1 << 11, kFirstOfJanuary1980 = 0x21;
    std::string files, directory;
    for (const auto& [name, data] : entries) {
        // These fields are the same in the local header and in the directory entry, so both share
        // them. The two sizes are equal because nothing is compressed.
        const std::string head = u16(kVersionNeeded) + u16(kUtf8Names) + u16(0) + u16(0) + u16(kFirstOfJanuary1980) +
                                 u32(crc32(data)) + u32(data.size()) + u32(data.size()) + u16(name.size()) + u16(0);
        // files.size() is the offset of this entry's local header, so the directory must grow
        // before `files` does. The first entry gets 0.
        directory +=
            "PK\1\2" + u16(kVersionMadeBy) + head + u16(0) + u16(0) + u16(0) + u32(0) + u32(files.size()) + name;
        files += "PK\3\4" + head + name + data;
    }
    return files + directory + "PK\5\6" + u16(0) + u16(0) + u16(entries.size()) + u16(entries.size()) +
           u32(directory.size()) + u32(files.size()) + u16(0);
}

std::string patchXml(const Kit& kit) {
    std::ostringstream xml;
    // With std::fixed this gives one decimal: a tempo of 120 becomes "120.0". Text values are not
    // affected.
    xml.precision(1);
    const auto param = [&](const char* id, const auto& value) {
        xml << "    <PARAM id=\"" << id << "\" val=\"" << std::fixed << value << "\"/>\r\n";
    };
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PATCH name=\"" << kit.name << "\" index=\"1\">\r\n";
    xml << "  <PARAMVALS>\r\n";
    param("SYNC", 0.0);
    param("ARPE", kit.arpeggiates ? 1.0 : 0.0);
    param("INPV", kit.inputDb);
    param("OUTV", 0.0);
    param("TMPO", kit.tempo);
    xml << "  </PARAMVALS>\r\n  <PARAMSTRS>\r\n";
    // Written without escaping. compileFactory accepts only the name of a compiled pattern, and
    // nameIn has kept markup characters out of those.
    param("ARPS", kit.pattern);
    xml << "  </PARAMSTRS>\r\n</PATCH>\r\n";
    return xml.str();
}

}  // namespace

std::string bytesAsText(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::string kitFile(const Kit& kit) {
    return zipOf({{"PATCHDATA.KIVK", bytesAsText(kit.buffer)}, {"PATCHDATA.XML", patchXml(kit)}});
}

std::string waveFile(const Recording& recording) {
    constexpr size_t kFloatFormat = 3, kChannels = 2, kFrameBytes = kChannels * sizeof(float);
    std::string samples;
    // The channels alternate frame by frame, left at index 0 first. Both must be equally long,
    // since size() asks only the first.
    for (size_t frame = 0; frame < recording.size(); ++frame)
        for (const auto& channel : recording.channels) samples += u32(std::bit_cast<uint32_t>(channel[frame]));
    // RIFF wants a padding byte after a chunk of odd length. None is needed here: the format takes
    // 18 bytes, and the samples a multiple of 8.
    const auto chunk = [](const char* tag, const std::string& data) { return tag + u32(data.size()) + data; };
    const std::string format = u16(kFloatFormat) + u16(kChannels) + u32(kSampleRate) + u32(kSampleRate * kFrameBytes) +
                               u16(kFrameBytes) + u16(32) + u16(0);
    return chunk("RIFF", "WAVE" + chunk("fmt ", format) + chunk("data", samples));
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    // The flush brings out an error that would otherwise show up only when the stream closes,
    // where nobody would see it.
    if (!file.write(bytes.data(), std::streamsize(bytes.size())).flush())
        throw Error(path.string() + ": cannot be written");
}

}  // namespace kitc
