// The figures of the built VST3, as a host sees them.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "bench.h"
#include "plugin/support/host.h"
#include "plugin/support/player.h"
#include "source/running_app.h"

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 256, kLowestNote = 36, kVoices = 32, kFurtherInstances = 8;

double residentMegabytes() {
    long all = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> all >> resident;
    return double(resident * sysconf(_SC_PAGESIZE)) / 1e6;
}

double heapMegabytes() {
    const auto heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / 1e6;
}

double monotonicNow() {
    timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

struct Instance {
    explicit Instance(PluginHost& host) : plugin(host.load()) {}

    void select(const std::string& name) {
        if (!player.selectProgram(name)) throw std::runtime_error("There is no program \"" + name + "\".");
    }

    void holdChord() {
        for (int voice = 0; voice < kVoices; ++voice) player.noteOn(kLowestNote + voice);
        player.render(0.25);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    PluginPlayer player{*plugin, kRate, kFrames};
};

void measureFurtherInstances(PluginHost& host, const std::string& preset) {
    std::vector<std::unique_ptr<Instance>> further;
    const double before = residentMegabytes();
    const double loading = bench::medianNanoseconds([&] { further.push_back(std::make_unique<Instance>(host)); },
                                                    kFurtherInstances, CLOCK_MONOTONIC);
    for (const auto& instance : further) instance->holdChord();
    std::printf("a further instance     %8.1f ms until it can play \"%s\"\n", loading / 1e6, preset.c_str());
    std::printf("a further instance     %8.1f MB with 32 of its notes held\n",
                (residentMegabytes() - before) / kFurtherInstances);
}

// Some banks are not among a host's programs.
std::vector<juce::MemoryBlock> statesOfAllPresets() {
    RunningApp app;
    app.patches().clearSearch();
    std::vector<juce::MemoryBlock> states(size_t(app.patches().getNumPresets()));
    for (int preset = 0; auto& state : states) {
        app.patches().selectPresetAt(preset++);
        app.zuxaGetStateData(state);
    }
    return states;
}

void measureChanges(Instance& instance, const char* kind, int count, auto load) {
    int turn = 0;
    const double change = bench::medianNanoseconds(
        [&] {
            load(turn++);
            instance.player.render(kFrames / kRate);
        },
        count, CLOCK_MONOTONIC);
    std::printf("a preset change        %8.1f ms, the median of %d %s\n", change / 1e6, count, kind);
}

void measure() {
    PluginHost host(PluginFormat::vst3, "Quorvelin");
    Instance first(host);
    const std::string startPreset = first.plugin->getProgramName(first.plugin->getCurrentProgram()).toStdString();
    measureFurtherInstances(host, startPreset);

    const double idleSecond = bench::medianNanoseconds([&] { first.player.render(1); });
    std::printf("no note                %8.2f %% of a core with \"%s\"\n", idleSecond / 1e9 * 100, startPreset.c_str());

    first.select("Three Saws");
    first.holdChord();
    const double second = bench::medianNanoseconds([&] { first.player.render(1); });
    std::printf("Three Saws, 32 voices  %8.1f ns per voice and sample\n", second / kRate / kVoices);

    measureChanges(first, "programs", first.plugin->getNumPrograms() - 1,
                   [&](int turn) { first.plugin->setCurrentProgram(1 + turn); });
    const auto states = statesOfAllPresets();
    measureChanges(first, "presets, each loaded as a state", int(states.size()),
                   [&](int turn) { host.setBareState(*first.plugin, states[size_t(turn)]); });
}

struct FirstNote {
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<PluginPlayer> player;
    double created = 0;
    int buffers = 0;
};

// From the creation until a note sounds: a function of its own, so that a profiler can count this span alone
// (`valgrind --tool=callgrind --toggle-collect='*untilFirstNote*' quorvelin_bench instance`).
[[gnu::noinline]] FirstNote untilFirstNote(PluginHost& host) {
    const double start = monotonicNow();
    FirstNote first{host.load()};
    first.created = monotonicNow() - start;
    first.player = std::make_unique<PluginPlayer>(*first.plugin, kRate, 64);
    first.player->noteOn(60);
    for (bool sounds = false; !sounds && first.buffers < 1000; ++first.buffers) {
        const auto sound = first.player->render(64 / kRate);
        sounds = std::ranges::any_of(sound.left, [](float sample) { return sample != 0; });
    }
    return first;
}

// One instance in a process that has found the plug-in as a host does before it offers it (JUCE's scan makes and drops
// an instance), with its library made by an earlier start. The time runs from the creation until a note sounds.
void measureOneInstance() {
    PluginHost host(PluginFormat::vst3, "Quorvelin");
    const double residentBefore = residentMegabytes(), heapBefore = heapMegabytes();
    const double start = monotonicNow();
    auto [plugin, player, created, buffers] = untilFirstNote(host);
    const double sounding = monotonicNow();
    std::printf(
        "one instance           %8.1f ms until its first note sounds (%.1f ms to create it, %d buffers of 64)\n",
        (sounding - start) * 1e3, created * 1e3, buffers);
    std::printf("one instance           %8.1f MB resident, %.1f MB of heap, playing \"%s\"\n",
                residentMegabytes() - residentBefore, heapMegabytes() - heapBefore,
                plugin->getProgramName(plugin->getCurrentProgram()).toRawUTF8());
    player->noteOff(60);
    if (!player->selectProgram("Three Saws")) throw std::runtime_error("There is no program \"Three Saws\".");
    for (int voice = 0; voice < kVoices; ++voice) player->noteOn(kLowestNote + voice);
    player->render(0.25);
    std::printf("one instance           %8.1f MB resident, %.1f MB of heap, 32 notes of \"Three Saws\" held\n",
                residentMegabytes() - residentBefore, heapMegabytes() - heapBefore);
}

// Pitch bend at every frame of a 1024-frame buffer, 16 notes of "Three Saws" through the VST3, against the same
// buffers without. The two kinds take turns, so that both see the machine's load alike; the events are made before
// the clock runs, as a host's would be. QUORVELIN_VST3 names another build's VST3 to measure.
void measureBend() {
    constexpr int kBendFrames = 1024, kNotes = 16, kTurns = 201;
    const char* other = std::getenv("QUORVELIN_VST3");
    PluginHost host =
        other ? PluginHost(PluginFormat::vst3, juce::File(other)) : PluginHost(PluginFormat::vst3, "Quorvelin");
    auto plugin = host.load();
    PluginPlayer player{*plugin, kRate, kBendFrames};
    if (!player.selectProgram("Three Saws")) throw std::runtime_error("There is no program \"Three Saws\".");
    for (int note = 0; note < kNotes; ++note) player.noteOn(kLowestNote + 4 * note);
    player.render(0.5);

    // Two streams, so that every bend moves the pitch.
    std::array<juce::MidiBuffer, 2> bends;
    for (int turn = 0; turn < 2; ++turn)
        for (int frame = 0; frame < kBendFrames; ++frame)
            bends[size_t(turn)].addEvent(juce::MidiMessage::pitchWheel(1, 8192 + (turn + frame) % 2), frame);
    juce::AudioBuffer<float> buffer(2, kBendFrames);
    juce::MidiBuffer midi;
    std::vector<double> bent, plain;
    for (int turn = 0; turn < kTurns; ++turn) {
        for (const bool bending : {true, false}) {
            midi = bending ? bends[size_t(turn % 2)] : juce::MidiBuffer();
            (bending ? bent : plain)
                .push_back(bench::medianNanoseconds([&] { plugin->processBlock(buffer, midi); }, 1));
        }
    }
    const auto median = [](std::vector<double>& times) {
        std::ranges::sort(times);
        return times[times.size() / 2];
    };
    const double with = median(bent), without = median(plain);
    std::printf(
        "bend through the VST3  %8.2f times a buffer without, %.1f us against %.1f us (\"Three Saws\", %d notes)\n",
        with / without, with / 1000, without / 1000, kNotes);
}

// The buffer that strikes the chord: a function of its own, so that a profiler can count it alone
// (`--toggle-collect='*strikeChord*'`).
[[gnu::noinline]] void strikeChord(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                                   juce::MidiBuffer& midi) {
    plugin.processBlock(buffer, midi);
}

// 32 notes of "Three Saws" struck from silence in one 256-frame buffer through the VST3, against the buffer after it,
// which they all sound in. The notes go up and the voices die away between turns. QUORVELIN_VST3 names another
// build's VST3 to measure.
void measureChord() {
    constexpr int kChordFrames = 256, kTurns = 101;
    const char* other = std::getenv("QUORVELIN_VST3");
    PluginHost host =
        other ? PluginHost(PluginFormat::vst3, juce::File(other)) : PluginHost(PluginFormat::vst3, "Quorvelin");
    auto plugin = host.load();
    PluginPlayer player{*plugin, kRate, kChordFrames};
    if (!player.selectProgram("Three Saws")) throw std::runtime_error("There is no program \"Three Saws\".");

    juce::MidiBuffer chord, release;
    for (int voice = 0; voice < kVoices; ++voice) {
        chord.addEvent(juce::MidiMessage::noteOn(1, kLowestNote + voice, juce::uint8(100)), 0);
        release.addEvent(juce::MidiMessage::noteOff(1, kLowestNote + voice), 0);
    }
    juce::AudioBuffer<float> buffer(2, kChordFrames);
    juce::MidiBuffer midi, none;
    std::vector<double> struck, after;
    for (int turn = 0; turn < kTurns; ++turn) {
        midi = release;
        plugin->processBlock(buffer, midi);
        player.render(2);
        midi = chord;
        struck.push_back(bench::medianNanoseconds([&] { strikeChord(*plugin, buffer, midi); }, 1));
        after.push_back(bench::medianNanoseconds([&] { plugin->processBlock(buffer, none); }, 1));
    }
    const auto median = [](std::vector<double>& times) {
        std::ranges::sort(times);
        return times[times.size() / 2];
    };
    const double first = median(struck), next = median(after);
    std::printf(
        "chord through the VST3 %8.2f times the buffer after it, %.1f us against %.1f us (\"Three Saws\", %d notes)\n",
        first / next, first / 1000, next / 1000, kVoices);
}

// A function of its own, for a profiler (`--toggle-collect='*startWithEmptyLibrary*'`).
[[gnu::noinline]] void startWithEmptyLibrary(PluginHost& host) { host.load(); }

// Runs `work` with JUCE in a child process, so that the caller's own process has not yet started JUCE.
void runWithJuce(void (*work)()) {
    const pid_t child = fork();
    if (child == 0) {
        {
            const juce::ScopedJuceInitialiser_GUI juce;
            work();
        }
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("The measurement's process was lost.");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("The measurement's process failed.");
}

const bench::Command instance("instance", [] {
    setenv("DISPLAY", "nowhere", 1);
    const auto scratch = juce::File::createTempFile("instance");
    setenv("XDG_CONFIG_HOME", scratch.getFullPathName().toRawUTF8(), 1);
    // The first start makes the library, which a user's later starts find. Another instance is then made as a user's
    // first start would be, in a folder of its own with nothing in it, and timed.
    runWithJuce([] {
        PluginHost host(PluginFormat::vst3, "Quorvelin");
        host.load();
        const auto empty = juce::File::createTempFile("first");
        setenv("XDG_CONFIG_HOME", empty.getFullPathName().toRawUTF8(), 1);
        const double start = monotonicNow();
        startWithEmptyLibrary(host);
        std::printf("a first start          %8.1f ms to create an instance with an empty library (%s)\n",
                    (monotonicNow() - start) * 1e3,
                    empty.findChildFiles(juce::File::findFiles, true, "*.patch_db").isEmpty() ? "none made" : "made");
        empty.deleteRecursively();
    });
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        measureOneInstance();
    }
    scratch.deleteRecursively();
});

// Runs `work` with JUCE, away from the user's library and screen.
void awayFromTheUser(void (*work)()) {
    setenv("DISPLAY", "nowhere", 1);
    const juce::TemporaryFile scratch;
    setenv("XDG_CONFIG_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        work();
    }
    scratch.getFile().deleteRecursively();
}

const bench::Command command("plugin", [] { awayFromTheUser(measure); });
const bench::Command bend("plugin-bend", [] { awayFromTheUser(measureBend); });
const bench::Command chord("plugin-chord", [] { awayFromTheUser(measureChord); });

}  // namespace
