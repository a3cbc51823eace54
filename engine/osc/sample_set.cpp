#include "osc/sample_set.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>

#include "core/chunk.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxBankEntries = 1024;
constexpr uintmax_t kMaxBankSize = 4 << 20;

fs::path pathOf(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// Opening a pipe or a device could block for good.
int checkFile(const fs::path& path, uintmax_t& size) {
    std::error_code error;
    if (!fs::exists(path, error)) return KIV_ERR_FILE_NOTEXIST;
    if (!fs::is_regular_file(path, error)) return KIV_ERR_FILE_ISNOTFILE;
    size = fs::file_size(path, error);
    if (error) return KIV_ERR_FILE_OPENFAIL;
    return size > VornSamplePool::kMaxFileSize ? KIV_ERR_FILE_CHUNKTOOBIG : KIV_OK;
}

// Decoders tend to accept a file that has been cut short, so its length is checked against its head here.
int checkSoundHead(const fs::path& path, uintmax_t size) {
    char head[12]{};
    std::ifstream file(path, std::ios::binary);
    if (!file) return KIV_ERR_FILE_OPENFAIL;
    file.read(head, sizeof head);
    const std::string_view container(head, 4), form(head + 8, 4);
    const bool isAiff = container == "FORM" && (form == "AIFF" || form == "AIFC");
    if (!isAiff && !(container == "RIFF" && form == "WAVE")) return KIV_ERR_FILE_UNKNOWNTYPE;

    // Some writers count the eight bytes before the form too.
    const uint32_t declared = VornChunkReader(std::as_bytes(std::span(head).subspan(4)), isAiff).word();
    return declared > size ? KIV_ERR_FILE_CHUNKSMISSING : KIV_OK;
}

int checkSound(VornSoundData& sound) {
    auto& channels = sound.channels;
    if (channels.size() > 2) channels.resize(2);
    if (channels.empty() || channels[0].empty() || channels[0].size() != channels.back().size() ||
        !(sound.sampleRate >= 1 && sound.sampleRate <= 1e7f))
        return KIV_ERR_FILE_CHUNKDATABAD;
    for (auto& channel : channels)
        std::ranges::replace_if(
            channel, [](float x) { return !std::isfinite(x); }, 0.f);
    return KIV_OK;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const size_t first = text.find_first_not_of(kBlanks);
    return first == text.npos ? "" : text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// Takes the three notes from the front of `line`, which leaves the path.
std::optional<VornSampleSet::Entry> takeNotes(std::string_view& line) {
    VornSampleSet::Entry entry;
    for (int* note : {&entry.lowNote, &entry.highNote, &entry.rootNote}) {
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), *note);
        const std::string_view rest = line.substr(size_t(end - line.data()));
        line = trimmed(rest);
        if (error != std::errc() || *note < 0 || *note > 127 || line.size() == rest.size()) return {};
    }
    return entry.lowNote <= entry.highNote ? std::optional(entry) : std::nullopt;
}

bool isBankName(std::string name) {
    for (char& letter : name) letter = char(std::tolower(uint8_t(letter)));
    return name.ends_with(".kivb");
}

// A path may not convert, and a sound may not fit into memory.
template <class Read>
int guarded(Read&& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return KIV_ERR_FILE_CHUNKTOOBIG;
    } catch (const std::system_error&) {
        return KIV_ERR_FILE_BADPATH;
    }
}

}  // namespace

const VornSampleSet::Entry* VornSampleSet::find(int note) const {
    const auto found = std::ranges::find_if(entries, [&](auto& e) { return note >= e.lowNote && note <= e.highNote; });
    return found == entries.end() ? nullptr : &*found;
}

int VornSamplePool::readSound(const VornHost& host, const fs::path& path, VornSampleSet::Entry& entry) {
    uintmax_t size = 0;
    if (const int result = checkFile(path, size); result < 0) return result;
    const auto time = fs::last_write_time(path);
    std::erase_if(loaded, [](const auto& known) { return known.second.sound.expired(); });
    Loaded& known = loaded[path.lexically_normal()];
    if (known.size == size && known.time == time && (entry.sound = known.sound.lock())) return KIV_OK;

    if (const int result = checkSoundHead(path, size); result < 0) return result;
    if (!host.hostReadSound) return KIV_ERR_FILE_NOTSUPPORTED;
    const auto sound = std::make_shared<VornSoundData>();
    const std::u8string name = path.u8string();
    if (const int result = host.hostReadSound(reinterpret_cast<const char*>(name.c_str()), *sound); result < 0)
        return result;
    if (const int result = checkSound(*sound); result < 0) return result;
    entry.sound = sound;
    known = {sound, size, time};
    return KIV_OK;
}

int VornSamplePool::readFile(const VornHost& host, VornSampleSet& set) {
    return guarded([&] { return readSound(host, pathOf(set.name), set.entries.emplace_back()); });
}

int VornSamplePool::readBank(const VornHost& host, VornSampleSet& set) {
    return guarded([&] {
        const fs::path path = pathOf(set.name);
        uintmax_t size = 0;
        if (const int result = checkFile(path, size); result < 0) return result;
        if (!isBankName(set.name) || size > kMaxBankSize) return KIV_ERR_FILE_UNKNOWNTYPE;
        std::ifstream file(path, std::ios::binary);
        if (!file) return KIV_ERR_FILE_OPENFAIL;

        for (std::string text; std::getline(file, text);) {
            constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
            if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
            if (text.find('\0') != text.npos) return KIV_ERR_FILE_UNKNOWNTYPE;
            std::string_view line = trimmed(text);
            if (line.empty() || line.starts_with('#')) continue;

            const auto entry = takeNotes(line);
            if (!entry) return KIV_ERR_FILE_PARSINGFAILED;
            if (set.entries.size() == kMaxBankEntries) return KIV_ERR_SAMP_TOOMANYSAMPLEZONES;
            const fs::path relative = pathOf(line);
            if (relative.has_root_path()) return KIV_ERR_FILE_BADPATH;
            const int result = readSound(host, path.parent_path() / relative, set.entries.emplace_back(*entry));
            if (result < 0) return result;
        }
        return set.entries.empty() ? KIV_ERR_FILE_PARSINGFAILED : KIV_OK;
    });
}
