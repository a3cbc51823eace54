#include "osc/sample_set.h"

#include <algorithm>
#include <atomic>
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
constexpr size_t kMaxSoundChunks = 1024;  // a sound file has a handful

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

uint16_t halfAt(const char* bytes, bool bigEndian) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return uint16_t(bigEndian ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
}

// An AIFF's rate is an 80-bit float: a sign and 15 bits of exponent, then 64 of mantissa with its leading one.
double extendedAt(const char* bytes) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | b[i];
    const int exponent = (b[0] & 0x7F) << 8 | b[1];
    const double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return b[0] & 0x80 ? -value : value;
}

// The channels, the sample size, the frame and the rate of a WAVE's "fmt " or an AIFF's "COMM": a reader handed a
// frame wider than its scratch room reads nothing of it, again and again, for good.
int checkSoundFormat(const char* body, uint32_t length, bool isAiff) {
    if (length < (isAiff ? 18u : 16u)) return KIV_ERR_FILE_CHUNKDATABAD;
    const int channels = isAiff ? int16_t(halfAt(body, true)) : halfAt(body + 2, false);
    const int bits = isAiff ? int16_t(halfAt(body + 6, true)) : halfAt(body + 14, false);
    const int frameBytes = isAiff ? channels * ((bits + 7) / 8) : halfAt(body + 12, false);
    const double rate = isAiff ? extendedAt(body + 8) : VornChunkReader(std::as_bytes(std::span(body + 4, 4))).word();
    if (channels < 1 || channels > kVornMaxSoundChannels || bits < 1 || bits > kVornMaxSoundSampleBits ||
        channels * ((bits + 7) / 8) > kVornMaxSoundFrameBytes || frameBytes > kVornMaxSoundFrameBytes)
        return KIV_ERR_FILE_FORMATNOTSUPPORTED;
    return rate >= kVornMinSoundRate && rate <= kVornMaxSoundRate ? KIV_OK : KIV_ERR_FILE_CHUNKDATABAD;
}

// Decoders tend to accept a file that has been cut short, and believe what its chunks claim: a reader that trusts a
// chunk of a few bytes to hold 64 MiB allocates that, and loops over what it promised. So every chunk is walked here,
// before any reader sees the file, and each must end inside the container, which must end inside the file; and the
// format that it gives must be one that the engine plays.
int checkSoundChunks(const fs::path& path, uintmax_t size) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return KIV_ERR_FILE_OPENFAIL;
    char head[12]{};
    file.read(head, sizeof head);
    const std::string_view container(head, 4), form(head + 8, 4);
    const bool isAiff = container == "FORM" && (form == "AIFF" || form == "AIFC");
    if (!isAiff && !(container == "RIFF" && form == "WAVE")) return KIV_ERR_FILE_UNKNOWNTYPE;
    const auto wordAt = [isAiff](const char* bytes) {
        return VornChunkReader(std::as_bytes(std::span(bytes, 4)), isAiff).word();
    };

    // Some writers count the eight bytes before the form too.
    const uintmax_t declared = wordAt(head + 4);
    if (declared > size) return KIV_ERR_FILE_CHUNKSMISSING;
    const uintmax_t end = std::min(size, declared + 8);
    uintmax_t offset = sizeof head;
    for (size_t chunks = 0; offset + 8 <= end; ++chunks) {
        if (chunks == kMaxSoundChunks) return KIV_ERR_FILE_PARSINGFAILED;
        char header[8];
        if (!file.seekg(std::streamoff(offset)) || !file.read(header, sizeof header)) return KIV_ERR_FILE_READFAIL;
        const uint32_t length = wordAt(header + 4);
        if (offset + sizeof header + length > end) return KIV_ERR_FILE_CHUNKDATABAD;
        // A reader may take any of them; one without them is left to the reader to refuse.
        if (std::string_view(header, 4) == (isAiff ? "COMM" : "fmt ")) {
            char body[18]{};
            if (!file.read(body, std::min<std::streamsize>(length, sizeof body))) return KIV_ERR_FILE_READFAIL;
            if (const int result = checkSoundFormat(body, length, isAiff); result < 0) return result;
        }
        offset += sizeof header + length + (length & 1);  // the pad byte of the last chunk may be missing
    }
    return KIV_OK;
}

int checkSound(VornSoundData& sound) {
    auto& channels = sound.channels;
    if (channels.size() > 2) channels.resize(2);
    if (channels.empty() || channels[0].empty() || channels[0].size() != channels.back().size() ||
        !(sound.sampleRate >= kVornMinSoundRate && sound.sampleRate <= kVornMaxSoundRate))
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

namespace {

// The decoded bytes of the sounds that every pool of the process holds; each sound gives its bytes back as it dies.
std::atomic<size_t> heldBytes = 0;

bool reserve(size_t bytes, size_t budget) {
    size_t held = heldBytes.load();
    do {
        if (held + bytes > budget) return false;
    } while (!heldBytes.compare_exchange_weak(held, held + bytes));
    return true;
}

}  // namespace

int VornSamplePool::readSound(const VornHost& host, const fs::path& path, VornSampleSet::Entry& entry) {
    uintmax_t size = 0;
    if (const int result = checkFile(path, size); result < 0) return result;
    const auto time = fs::last_write_time(path);
    // Links to one file share its sound.
    std::error_code error;
    const fs::path key = fs::canonical(path, error);
    if (error) return KIV_ERR_FILE_BADPATH;
    std::erase_if(loaded, [](const auto& known) { return known.second.sound.expired(); });
    if (const auto found = loaded.find(key); found != loaded.end()) {
        const Loaded& known = found->second;
        if (known.size == size && known.time == time && (entry.sound = known.sound.lock())) return KIV_OK;
    }

    // Decoded, a sound takes about as many bytes as its file, or more.
    if (heldBytes + size > budget) return KIV_ERR_SAMP_NULLSAMPLEMEMORY;
    if (const int result = checkSoundChunks(path, size); result < 0) return result;
    if (!host.hostReadSound) return KIV_ERR_FILE_NOTSUPPORTED;
    auto decoded = std::make_unique<VornSoundData>();
    const std::u8string name = path.u8string();
    if (const int result = host.hostReadSound(reinterpret_cast<const char*>(name.c_str()), *decoded); result < 0)
        return result;
    if (const int result = checkSound(*decoded); result < 0) return result;
    const size_t bytes = decoded->channels.size() * decoded->channels[0].size() * sizeof(float);
    if (!reserve(bytes, budget)) return KIV_ERR_SAMP_NULLSAMPLEMEMORY;
    const std::shared_ptr<const VornSoundData> sound(decoded.release(), [bytes](const VornSoundData* dying) {
        delete dying;
        heldBytes -= bytes;
    });
    entry.sound = sound;
    loaded[key] = {sound, size, time};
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
