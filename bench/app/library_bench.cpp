// The patch library: its first start, a search of a large collection, and a host's request for the state.
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "kiv_prefs.h"
#include "qirdb/library_rig.h"

namespace {

// Times the library's first start from generated factory banks, a request for the state, and three
// searches. factoryContent() zips presets into banks of these sizes, 416 in all, and
// benchLibrary() starts the library from them. benchSearch() then fills that library's database up
// to 10,000 presets, so it has to run after the starts.
constexpr int kBankSizes[] = {30, 273, 50, 30, 33};
constexpr int kCollectionSize = 10'000;

// The pairs of words repeat after 49 numbers, but the number keeps each name distinct: 50 gives
// "Brass Amber 50".
juce::String presetName(int number) {
    constexpr const char* kWords[] = {"Amber", "Brass", "Cold", "Deep", "Even", "Far", "Glass"};
    return juce::String(kWords[number % 7]) + " " + kWords[number / 7 % 7] + " " + juce::String(number);
}

// The monotonic clock counts elapsed time, so waiting for the disk is part of the figure.
void report(const char* what, double limitMilliseconds, auto&& work, int runs) {
    const double milliseconds = bench::medianNanoseconds(work, runs, CLOCK_MONOTONIC) / 1e6;
    std::printf("library  %-36s %8.2f ms  (limit %g)\n", what, milliseconds, limitMilliseconds);
}

TestContent factoryContent(TestApp& app) {
    TestContent content;
    int number = 0;
    for (size_t bank = 0; bank < content.banks.size(); ++bank) {
        ArchiveEntries entries;
        for (int i = 0; i < kBankSizes[bank]; ++i, ++number)
            entries.emplace_back((number == 0 ? "Ostrevan" : presetName(number)) + ".kivk", app.kitFile(8, "kit"));
        content.banks[bank] = zipOf(entries);
    }
    return content;
}

void benchSearch() {
    using namespace Brellix::Qir;
    DB db;
    db.open(kivPrefsSiblingFile("quorvelin.patch_db").getFullPathName(), false);
    Savepoint filling(db);
    // addPreset() advances the loop by setting the row's id, and each name uses the id before it.
    // A failed insert returns before any search is timed.
    for (PresetData row; row.presetID < kCollectionSize;) {
        row.name = presetName(int(row.presetID));
        if (!db.addPreset(row) || !db.addPresetAttribute(row.presetID, kQirBankUser)) return;
    }
    filling.release();

    const auto query = db.newSearch();
    SearchResult found;
    const auto search = [&] { db.search(*query, found); };
    report("search, all of 10,000 presets", 20, search, 21);
    // The same query is narrowed step by step; 10,000 less the 416 factory presets leaves 9,584
    // here.
    query->addFilterAttribute(kQirBankUser);
    report("search, a bank of 9,584", 20, search, 21);
    query->text = "gl";
    report("search, that bank and a text", 20, search, 21);
}

void benchLibrary() {
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile scratch;
    setenv("XDG_CONFIG_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);

    TestApp app;
    const TestContent content = factoryContent(app);
    const auto firstStart = [&] {
        // Without this, later runs would find the library that the first one made.
        kivPrefsFolder().deleteRecursively();
        kivqir_db(content.view()).kivqir_init(app);
    };
    report("first start, 416 factory presets", 1000, firstStart, 5);

    TestInstance running(content);
    juce::MemoryBlock state;
    report(
        "get-state", 2, [&] { running.library.getState(state); }, 101);
    benchSearch();
    scratch.getFile().deleteRecursively();
}

const bench::Command command("library", benchLibrary);

}  // namespace
