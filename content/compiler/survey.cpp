// quorvelin_survey: records every factory kit as the audition plays it, and tells two such surveys apart. It shows
// which kits a change in the engine or in the content has touched, and by how much.
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "files.h"

using namespace kitc;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: quorvelin_survey record CONTENT OUT [FILTER]\n"
    "       quorvelin_survey compare BEFORE AFTER\n"
    "       quorvelin_survey edges CONTENT [FILTER]\n"
    "record plays each kit's chord and writes OUT/kits.txt, a line for each kit, and its recording to\n"
    "OUT/bank<number>/<name>.wav. compare takes two such folders, or two kits.txt files alone, which tell\n"
    "levels and whether anything changed but not the level of the change. edges prints each kit's true peak under\n"
    "a chord of eight keys at velocity 127, and how much more sharply a key struck into another's release bends\n"
    "the signal at its start than one struck from silence.\n";

constexpr const char* kSummaryFile = "kits.txt";
// The leading "#" makes readSummary() pass over this line. The columns stand in the order that
// lineOf() writes.
constexpr const char* kSummaryHeader = "# kit\tpeak/dBFS\ttrue peak/dBTP\tloudness/LUFS\tframes\thash\n";

// For amplitudes. The small addend keeps silence finite, at -400 dB, so that differences between
// levels can always be formed.
double levelDb(double level) { return 20 * std::log10(level + 1e-20); }
// For sums of squares, hence 10 instead of 20; silence gives -300 dB.
double powerDb(double power) { return 10 * std::log10(power + 1e-30); }

// Serves as the key that matches kits between two surveys, and with ".wav" added as the path of
// the recording below the folder. Renaming a kit or moving it to another bank therefore shows as
// one kit gone and one new.
std::string titleOf(const Kit& kit) { return "bank" + std::to_string(kit.bank) + '/' + kit.name; }

// FNV-1a over the samples' bits: equal hashes mean an unchanged sound.
uint64_t hashOf(const Recording& recording) {
    uint64_t hash = 0xcbf29ce484222325;
    for (const auto& samples : recording.channels) {
        for (const float sample : samples) {
            const auto bits = std::bit_cast<uint32_t>(sample);
            // The shift binds tighter than the mask. Taking the lowest byte first by arithmetic
            // gives the same hash on machines of either byte order. The product wraps at 64 bits,
            // as the hash demands. Since bits are compared and not values, 0.0 and -0.0 count as
            // different.
            for (int byte = 0; byte < 4; ++byte) hash = (hash ^ (bits >> 8 * byte & 0xff)) * 0x100000001b3;
        }
    }
    return hash;
}

// One line of the summary. The hash stays text, as it is only compared for equality.
struct Entry {
    std::string title;
    double peakDb, truePeakDb, loudness;
    size_t frames;
    std::string hash;
};

// The order of the fields has to agree with the header and with readSummary(), which reads them by
// position.
std::string lineOf(const Entry& entry) {
    char text[512];
    std::snprintf(text, sizeof text, "%s\t%.3f\t%.3f\t%.3f\t%zu\t%s\n", entry.title.c_str(), entry.peakDb,
                  entry.truePeakDb, entry.loudness, entry.frames, entry.hash.c_str());
    return text;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    // Inserting a stream buffer fails when not a single character comes through, so an empty file
    // is reported just like one that cannot be opened.
    if (!(bytes << file.rdbuf())) throw Error(path.string() + ": cannot be read");
    return bytes.str();
}

std::vector<Entry> readSummary(const fs::path& path) {
    std::istringstream text(readFile(path));
    std::vector<Entry> entries;
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry entry;
        std::string number;
        // Takes the next field as a number. A missing field is an Error with the path and the
        // line.
        const auto next = [&] {
            if (!std::getline(fields, number, '\t')) throw Error(path.string() + ": a short line: " + line);
            return std::stod(number);
        };
        std::getline(fields, entry.title, '\t');
        // The comma operator runs from left to right, so the fields are consumed in the order of
        // the columns. The frame count passes through a double, which is exact for whole numbers
        // up to 2^53.
        entry.peakDb = next(), entry.truePeakDb = next(), entry.loudness = next(), entry.frames = size_t(next());
        if (!std::getline(fields, entry.hash)) throw Error(path.string() + ": a short line: " + line);
        entries.push_back(entry);
    }
    return entries;
}

// Reads what waveFile() writes: interleaved stereo floats.
Recording readWave(const fs::path& path) {
    const std::string bytes = readFile(path);
    // Puts the bytes together lowest first, as the format stores them, whatever the order of the
    // machine. The caller has to make sure that four bytes are left.
    const auto u32At = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << 8 * i;
        return value;
    };
    // The chunks begin after the 12 bytes of the file header, each with a 4-byte name and a 4-byte
    // size. A chunk at 12 with 16 bytes of content is followed by one at 12 + 8 + 16 = 36.
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32At(at + 4)) {
        if (bytes.compare(at, 4, "data") != 0) continue;
        // A frame takes 8 bytes, two floats. The size is limited to what the file really holds, so
        // a recording that was cut short gives its complete frames: 804 bytes make 100.
        const size_t frames = std::min<size_t>(u32At(at + 4), bytes.size() - at - 8) / 8;
        Recording recording;
        // The samples begin 8 bytes into the chunk: channel 1 of frame 3 lies at 8 + 24 + 4 = 36
        // from its start.
        for (size_t frame = 0; frame < frames; ++frame)
            for (size_t channel = 0; channel < 2; ++channel)
                recording.channels[channel].push_back(std::bit_cast<float>(u32At(at + 8 + 8 * frame + 4 * channel)));
        return recording;
    }
    throw Error(path.string() + ": holds no samples");
}

void survey(const Factory& factory, const fs::path& out) {
    // Sized beforehand so that each task writes to its own element. No lock is needed, and the
    // summary keeps the order of the kits however the tasks finish.
    std::vector<std::string> lines(factory.kits.size());
    inParallel(lines.size(), [&](size_t index) {
        const Kit& kit = factory.kits[index];
        const Recording recording = record(factory, kit);
        const Measures is = measure(recording);
        // 16 hexadecimal digits and the terminating zero. The leading zeros are kept, so that the
        // column has a fixed width.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashOf(recording)));
        lines[index] =
            lineOf({titleOf(kit), is.peakDb, levelDb(truePeakOf(recording)), is.loudness, recording.size(), hash});
        writeFile(out / (titleOf(kit) + ".wav"), waveFile(recording));
    });
    std::string summary = kSummaryHeader;
    for (const std::string& line : lines) summary += line;
    writeFile(out / kSummaryFile, summary);
    std::printf("%zu kits in %s\n", lines.size(), out.c_str());
}

// What compare() finds for one kit. The first three are after minus before in dB. `measured` tells
// whether the last two levels mean anything.
struct Change {
    double peakDb, truePeakDb, loudness;
    double differenceDb;   // the power of after - before against that of before, over the whole recording
    double worstSampleDb;  // the largest sample of after - before against the peak of before
    bool same, measured;
};

// Lengths may differ: the shorter recording counts as silent where it has ended.
void compareSamples(const Recording& before, const Recording& after, Change& change) {
    // Both channels go into the same sums and maxima, so each result is one figure for the whole
    // recording.
    double difference = 0, power = 0, worst = 0, peak = 0;
    for (size_t channel = 0; channel < 2; ++channel) {
        const auto &a = before.channels[channel], &b = after.channels[channel];
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            const double x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
            difference += (y - x) * (y - x);
            power += x * x;
            worst = std::max(worst, std::abs(y - x));
            peak = std::max(peak, std::abs(x));
        }
    }
    // A difference of levels is a ratio: if after is half of before, each sample differs by half,
    // and both figures are about -6 dB. Where before is silent, the floors of powerDb() and
    // levelDb() keep the results finite, though very large.
    change.differenceDb = powerDb(difference) - powerDb(power);
    change.worstSampleDb = levelDb(worst) - levelDb(peak);
    change.measured = true;
}

void compare(const fs::path& before, const fs::path& after) {
    const auto summaryIn = [](const fs::path& path) { return fs::is_directory(path) ? path / kSummaryFile : path; };
    const std::vector<Entry> was = readSummary(summaryIn(before)), is = readSummary(summaryIn(after));
    // Points into `was`, which must therefore stay as it is for as long as the map is used.
    std::map<std::string, const Entry*> earlier;
    for (const Entry& entry : was) earlier[entry.title] = &entry;

    std::vector<Change> changes(is.size());
    // The tasks only read the map and write to their own elements. The map is changed later, in
    // the loop that prints.
    inParallel(is.size(), [&](size_t index) {
        const auto found = earlier.find(is[index].title);
        if (found == earlier.end()) return;
        const Entry &a = *found->second, &b = is[index];
        Change& change = changes[index];
        // The two levels start at minus infinity, so that a kit without recordings to compare
        // never raises the maxima at the end.
        change = {b.peakDb - a.peakDb,
                  b.truePeakDb - a.truePeakDb,
                  b.loudness - a.loudness,
                  -INFINITY,
                  -INFINITY,
                  a.hash == b.hash && a.frames == b.frames,
                  false};
        const fs::path waveBefore = before / (a.title + ".wav"), waveAfter = after / (b.title + ".wav");
        // The hash settles it without reading the recordings. Otherwise the samples are compared
        // only if both sides are folders that hold this kit's recording; failing that, the kit is
        // listed as "changed" without a level.
        if (change.same)
            change.measured = true;
        else if (fs::is_directory(before) && fs::is_directory(after) && fs::exists(waveBefore) && fs::exists(waveAfter))
            compareSamples(readWave(waveBefore), readWave(waveAfter), change);
    });

    std::printf("d peak  d true   d LUFS  difference  worst sample  kit   (dB; the difference against the signal)\n");
    size_t changed = 0, common = 0;
    // Starts where any change replaces it. If nothing has changed, the last two figures are
    // printed as minus infinity.
    Change largest{0, 0, 0, -INFINITY, -INFINITY, true, true};
    for (size_t index = 0; index < is.size(); ++index) {
        if (!earlier.contains(is[index].title)) {
            // 49 is the width of the five columns with the blanks between them,
            // 6+1+7+1+8+1+11+1+13, so that the titles line up.
            std::printf("%49s  %s: new\n", "", is[index].title.c_str());
            continue;
        }
        ++common;
        // What is left in the map after the loop has no counterpart in the later survey, and is
        // printed as gone.
        earlier.erase(is[index].title);
        const Change& c = changes[index];
        if (c.same) continue;
        ++changed;
        if (c.measured)
            std::printf("%6.2f %7.2f %8.2f %11.1f %13.1f  %s\n", c.peakDb, c.truePeakDb, c.loudness, c.differenceDb,
                        c.worstSampleDb, is[index].title.c_str());
        else
            std::printf("%6.2f %7.2f %8.2f %11s %13s  %s\n", c.peakDb, c.truePeakDb, c.loudness, "changed", "",
                        is[index].title.c_str());
        // Compares by size but keeps the sign: of 2 and -3 it picks -3.
        const auto larger = [](double a, double b) { return std::abs(b) > std::abs(a) ? b : a; };
        largest.peakDb = larger(largest.peakDb, c.peakDb);
        largest.truePeakDb = larger(largest.truePeakDb, c.truePeakDb);
        largest.loudness = larger(largest.loudness, c.loudness);
        largest.differenceDb = std::max(largest.differenceDb, c.differenceDb);
        largest.worstSampleDb = std::max(largest.worstSampleDb, c.worstSampleDb);
    }
    for (const auto& [title, entry] : earlier) std::printf("%49s  %s: gone\n", "", title.c_str());
    std::printf("%zu of %zu kits changed; the largest: %.2f %.2f %.2f %.1f %.1f\n", changed, common, largest.peakDb,
                largest.truePeakDb, largest.loudness, largest.differenceDb, largest.worstSampleDb);
}

// The largest second difference in [start, end) of either channel: how sharply the signal bends, which is what a
// click is made of.
double bendOf(const Recording& recording, size_t start, size_t end) {
    // A steady slope gives 0, while the step 0, 0, 1 gives 1. The two samples before `start` take
    // part, so a jump exactly at `start` is seen; the loop begins at 2 at the earliest because it
    // looks back that far. An empty range gives 0.
    double largest = 0;
    for (const auto& samples : recording.channels)
        for (size_t i = std::max<size_t>(start, 2); i < std::min(end, samples.size()); ++i)
            largest = std::max(largest, std::abs(double(samples[i]) - 2 * samples[i - 1] + samples[i - 2]));
    return largest;
}

// Where record() strikes: it plays in buffers of 256 frames.
size_t framesAfter(double seconds) {
    constexpr size_t kBuffer = 256;
    // Rounds up to whole buffers: 1000 frames become 1024, and 1024 stay 1024. The constant has to
    // agree with the buffer that record() plays in.
    return (size_t(seconds * kSampleRate) + kBuffer - 1) / kBuffer * kBuffer;
}

void edges(const Factory& factory) {
    const std::vector<int> chord{48, 52, 55, 59, 62, 65, 69, 72};
    constexpr double kHold = 0.6, kGap = 0.05, kWindow = 0.05;
    std::vector<std::string> lines(factory.kits.size());
    inParallel(lines.size(), [&](size_t index) {
        const Kit& kit = factory.kits[index];
        const double chordPeak =
            truePeakOf(record(factory, kit, {.notes = chord, .velocity = 127, .hold = 2, .tail = 2}));

        // A click is a bend at the change beyond the note's own: against the bend of the 50 ms that follow. The note
        // from silence is struck as late, so that what runs free stands where it did. Where the attack is slow, the
        // release that goes on reads as a click.
        const Recording into =
            record(factory, kit, {.notes = {60}, .hold = kHold, .tail = 0.2, .then = {67}, .gap = kGap});
        const Recording fresh =
            record(factory, kit, {.notes = {}, .hold = kHold, .tail = 0.2, .then = {67}, .gap = kGap});
        // Hold and gap are rounded one by one, which is not the same as rounding their sum: 100
        // and 100 frames make 512, not 256. The click is looked for in the first 10 ms after the
        // strike.
        const size_t change = framesAfter(kHold) + framesAfter(kGap), click = kSampleRate / 100;
        const auto clickOf = [&](const Recording& heard) {
            return levelDb(bendOf(heard, change, change + click)) -
                   levelDb(bendOf(heard, change + click, change + click + framesAfter(kWindow)));
        };
        char text[256];
        // Each term is the strike's bend against what follows it, so the attack that belongs to
        // the sound itself cancels out. 12 dB into a release and 4 dB from silence print as 8;
        // about 0 means that the release adds nothing.
        std::snprintf(text, sizeof text, "%7.2f %8.2f  %s\n", levelDb(chordPeak), clickOf(into) - clickOf(fresh),
                      titleOf(kit).c_str());
        lines[index] = text;
    });
    std::printf("chord/dBTP  restrike/dB  kit\n");
    for (const std::string& line : lines) std::fputs(line.c_str(), stdout);
}

// Returns false if the arguments fit no command, which makes main() print the usage. Failures of
// the work itself are thrown.
bool run(const std::vector<std::string>& arguments) {
    // Comes before the check for three arguments, as this command is complete with two.
    if (arguments.size() >= 2 && arguments[0] == "edges") {
        edges(compileFactory(arguments[1], arguments.size() > 2 ? arguments[2] : ""));
        return true;
    }
    if (arguments.size() < 3) return false;
    if (arguments[0] == "record")
        survey(compileFactory(arguments[1], arguments.size() > 3 ? arguments[3] : ""), arguments[2]);
    else if (arguments[0] == "compare")
        compare(arguments[1], arguments[2]);
    else
        return false;
    return true;
}

}  // namespace

// Gives 0 only for a command that ran to its end. Wrong usage and errors both give 1 and write to
// stderr, so stdout holds nothing but results.
int main(int count, char** arguments) {
    try {
        if (run({arguments + 1, arguments + count})) return 0;
        std::fputs(kUsage, stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
