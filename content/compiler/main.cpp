// quorvelin_kits: builds the factory kits and patterns, and lets a sound designer measure them.
#include <cstdio>

#include "files.h"

using namespace kitc;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: quorvelin_kits build CONTENT OUT\n"
    "       quorvelin_kits audition CONTENT FILTER [WAVE_FOLDER [NOTE...]]\n"
    "       quorvelin_kits controls CONTENT FILTER\n"
    "FILTER is part of \"bank<number>/<name>\", such as bank1/ or Ostrevan.\n";

std::string folderOf(int bank) { return "bank" + std::to_string(bank); }

// The folders are emptied first, so a kit that was renamed or removed leaves no old file behind.
// Anything else kept in them is lost too. Banks without kits still get their folder.
void build(const Factory& factory, const fs::path& out) {
    const auto renew = [&](const std::string& folder) {
        fs::remove_all(out / folder);
        fs::create_directories(out / folder);
    };
    renew("traks");
    for (const int bank : kBanks) renew(folderOf(bank));
    for (const Pattern& pattern : factory.patterns)
        writeFile(out / "traks" / (pattern.name + ".kivt"), bytesAsText(pattern.trak));
    for (const Kit& kit : factory.kits) writeFile(out / folderOf(kit.bank) / (kit.name + ".kivk"), kitFile(kit));
}

void audition(const Factory& factory, const fs::path& waves, const Performance& performance) {
    // Sized beforehand, so that each thread writes to its own element and needs no lock. The
    // recording lives only inside the task, which keeps few of them in memory at a time.
    std::vector<Measures> results(factory.kits.size());
    inParallel(results.size(), [&](size_t index) {
        const Kit& kit = factory.kits[index];
        const Recording recording = record(factory, kit, performance);
        results[index] = measure(recording, performance);
        if (!waves.empty()) writeFile(waves / (kit.name + ".wav"), waveFile(recording));
    });
    std::printf("bank   LUFS   peak     DC  tail/s  cost/ns  kit\n");
    // costOf runs here, one kit after another, because the threads above would distort its timing.
    for (size_t index = 0; index < results.size(); ++index) {
        const Kit& kit = factory.kits[index];
        const Measures& is = results[index];
        std::printf("%4d %6.1f %6.1f %6.0f %7.1f %8.0f  %s\n", kit.bank, is.loudness, is.peakDb, is.dcDb, is.tail,
                    costOf(factory, kit), kit.name.c_str());
    }
}

// The change that each makes in dB, marked "?" where it is too faint and "!" where the output passes full scale.
void controls(const Factory& factory) {
    std::vector<std::vector<Gesture>> results(factory.kits.size());
    inParallel(results.size(), [&](size_t index) { results[index] = tryGestures(factory, factory.kits[index]); });
    for (size_t index = 0; index < results.size(); ++index) {
        std::printf("%-24s", factory.kits[index].name.c_str());
        for (const Gesture& gesture : results[index]) {
            // Too faint wins over too loud: a change of -34 dB with a peak of +1 dB gets "?". The
            // number is cut towards zero, so -30.6 is printed as "-30?".
            const char* mark = gesture.changeDb < kAudibleChangeDb ? "?" : gesture.peakDb >= 0 ? "!" : "";
            std::printf(" %s %d%s", gesture.name.c_str(), int(gesture.changeDb), mark);
        }
        std::printf("\n");
    }
}

// False means that the command line was not understood, and main then prints the usage. Failures
// in the work itself arrive as exceptions.
bool run(const std::vector<std::string>& arguments) {
    if (arguments.size() < 3) return false;
    const std::string &command = arguments[0], &content = arguments[1];
    if (command == "build") {
        // The factory is compiled completely before build() deletes anything, so an error in the
        // sources leaves the previous output in place.
        build(compileFactory(content), arguments[2]);
    } else if (command == "controls") {
        controls(compileFactory(content, arguments[2]));
    } else if (command == "audition") {
        Performance performance;
        // Notes on the command line replace the default chord instead of adding to it. They come
        // after the wave folder, so that has to be given too; an empty one writes no files.
        if (arguments.size() > 4) performance.notes.clear();
        for (size_t i = 4; i < arguments.size(); ++i) performance.notes.push_back(int(numberIn(arguments[i], "")));
        audition(compileFactory(content, arguments[2]), arguments.size() > 3 ? arguments[3] : "", performance);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int count, char** arguments) {
    try {
        // The program's own name is skipped, which makes the command arguments[0] in run(). The
        // exit code is 0 only when a command ran to its end.
        if (run({arguments + 1, arguments + count})) return 0;
        std::fputs(kUsage, stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
