// Sounds in memory, and how they get there. All of this is for the edit side: it reads files and allocates.
// What has been loaded never changes, so any number of voices may play it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn.h"

// The sounds of a sample block, each with the notes that play it.
struct VornSampleSet {
    struct Entry {
        int lowNote = 0, highNote = 127, rootNote = 60;
        std::shared_ptr<const VornSoundData> sound;
    };

    // The first entry that has the note, or null. Any thread.
    const Entry* find(int note) const;

    std::string name;  // the path of the file, UTF-8; it stays when the file could not be read
    std::vector<Entry> entries;
};

// Reads sound files and banks. A sound that is still in use is not read again, unless its file has changed; links
// to one file share it.
class VornSamplePool {
public:
    static constexpr uintmax_t kMaxFileSize = 512 << 20;
    // What the sounds in use in the whole process may take together, whichever instances hold them, so that a bank
    // of many large sounds, or of many links to one, or many instances of a kit, are refused with
    // KIV_ERR_SAMP_NULLSAMPLEMEMORY before they take the machine's memory. Room for the largest sound twice over, as a
    // slot's old sound is still held while its new one is read.
    static constexpr size_t kMaxHeldBytes = size_t(3) << 29;  // 1.5 GiB

    explicit VornSamplePool(size_t budget = kMaxHeldBytes) : budget(budget) {}

    // These fill the entries of `set` from the file that it names, and answer a result code.
    int readFile(const VornHost& host, VornSampleSet& set);

    // A ".kivb" is UTF-8 text with a line for each sound: low note, high note, root note, and a path from the bank's
    // folder. Empty lines and those that begin with '#' are passed over.
    int readBank(const VornHost& host, VornSampleSet& set);

private:
    int readSound(const VornHost& host, const std::filesystem::path& path, VornSampleSet::Entry& entry);

    struct Loaded {
        std::weak_ptr<const VornSoundData> sound;
        uintmax_t size;
        std::filesystem::file_time_type time;
    };
    std::map<std::filesystem::path, Loaded> loaded;  // by the path with its links resolved
    size_t budget;
};
