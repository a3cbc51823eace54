// What every factory kit costs for one phrase through the VST3: an 8-note chord held for 2 s and its release, one
// note with the mod wheel up, and half a second of silence; and what an instance costs with no note. QUORVELIN_VST3
// names another build's VST3 to measure in its place, so that two builds can be compared kit by kit, run after run in
// turn; QUORVELIN_KITS, a part of a kit's name, measures only the kits whose names hold it ("|" parts several).
// QUORVELIN_KITS_BY_STATE=1 plays every preset of the library, each handed over as a state, the banks that are not host
// programs too; QUORVELIN_KITS_SHARE=i/n only the i-th of every n, so that n processes (callgrind's, say) share the
// list; QUORVELIN_KITS_SOUND=<folder> keeps what each kit played there, so that two builds can be compared sample by
// sample; QUORVELIN_KITS_TURNS=n plays each phrase n times and gives the median, which gives a profiler enough of one
// kit. Under callgrind each kit's counts are dumped apart, named after the kit (`--toggle-collect='*playPhrase*'`).
#include <cstdlib>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "bench.h"
#include "plugin/support/host.h"
#include "plugin/support/player.h"
#include "source/running_app.h"

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 256;
constexpr int kChord[] = {48, 52, 55, 59, 62, 65, 69, 72};

// Renders `seconds`, and adds them to `heard` unless it is null. Not a lambda of playPhrase(), whose name callgrind's
// toggle would match.
void renderInto(PluginPlayer& player, double seconds, StereoSignal* heard) {
    const StereoSignal part = player.render(seconds);
    if (!heard) return;
    heard->left.insert(heard->left.end(), part.left.begin(), part.left.end());
    heard->right.insert(heard->right.end(), part.right.begin(), part.right.end());
}

// Out of line, so that `valgrind --tool=callgrind --toggle-collect='*playPhrase*'` counts the phrase alone. `heard`,
// unless null, gets what it played.
[[gnu::noinline]] void playPhrase(PluginPlayer& player, StereoSignal* heard) {
    for (const int note : kChord) player.noteOn(note);
    renderInto(player, 2, heard);
    for (const int note : kChord) player.noteOff(note);
    renderInto(player, 2, heard);
    player.send(juce::MidiMessage::controllerEvent(1, 1, 127));
    player.noteOn(60);
    renderInto(player, 1, heard);
    player.noteOff(60);
    renderInto(player, 1, heard);
    player.send(juce::MidiMessage::controllerEvent(1, 1, 0));
    renderInto(player, 0.5, heard);
}

// Writes a kit's phrase into `folder` as left and right interleaved, 32-bit floats, in a file named after the kit.
void keepSound(const juce::String& folder, const juce::String& name, const StereoSignal& heard) {
    juce::MemoryBlock bytes;
    for (size_t i = 0; i < heard.left.size(); ++i) {
        bytes.append(&heard.left[i], sizeof(float));
        bytes.append(&heard.right[i], sizeof(float));
    }
    const juce::String file = juce::File::createLegalFileName(name) + ".f32";
    juce::File(folder).getChildFile(file).replaceWithData(bytes.getData(), bytes.getSize());
}

PluginHost chosenHost() {
    const char* other = std::getenv("QUORVELIN_VST3");
    return other && *other ? PluginHost(PluginFormat::vst3, juce::File(other))
                           : PluginHost(PluginFormat::vst3, "Quorvelin");
}

// Every preset of every bank by name, with the state that the program writes for it.
std::vector<std::pair<juce::String, juce::MemoryBlock>> statesOfAllPresets() {
    RunningApp app;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> states;
    for (int preset = 0; const auto& row : app.allPresets()) {
        app.patches().selectPresetAt(preset++);
        app.zuxaGetStateData(states.emplace_back(row.name, juce::MemoryBlock()).second);
    }
    return states;
}

void measure() {
    const juce::String kits = std::getenv("QUORVELIN_KITS");
    const auto only = juce::StringArray::fromTokens(kits, "|", "");
    const char* byState = std::getenv("QUORVELIN_KITS_BY_STATE");
    const juce::String sounds = std::getenv("QUORVELIN_KITS_SOUND");
    PluginHost host = chosenHost();
    const auto plugin = host.load();
    PluginPlayer player(*plugin, kRate, kFrames);
    const juce::String share = std::getenv("QUORVELIN_KITS_SHARE");
    const int shares = std::max(1, share.fromFirstOccurrenceOf("/", false, false).getIntValue());
    const int mine = share.upToFirstOccurrenceOf("/", false, false).getIntValue() % shares;
    const int turns = std::max(1, juce::String(std::getenv("QUORVELIN_KITS_TURNS")).getIntValue());
    double total = 0;
    int turn = 0;
    const auto play = [&](const juce::String& name, const auto& load) {
        if (turn++ % shares != mine ||
            (!only.isEmpty() &&
             std::none_of(only.begin(), only.end(), [&](const auto& part) { return name.contains(part); })))
            return;
        load();
        player.render(0.1);  // the kit settles
        StereoSignal heard;
        const double nanoseconds = bench::medianNanoseconds(
            [&] { playPhrase(player, sounds.isEmpty() ? nullptr : &heard); }, sounds.isEmpty() ? turns : 1);
        CALLGRIND_DUMP_STATS_AT(name.toRawUTF8());
        if (sounds.isNotEmpty()) keepSound(sounds, name, heard);
        total += nanoseconds;
        std::printf("%s\t%.2f ms\n", name.toRawUTF8(), nanoseconds / 1e6);
    };
    if (byState && *byState == '1') {
        for (const auto& [name, state] : statesOfAllPresets()) play(name, [&] { host.setBareState(*plugin, state); });
    } else {
        for (int program = 1; program < plugin->getNumPrograms(); ++program)
            play(plugin->getProgramName(program), [&] { plugin->setCurrentProgram(program); });
    }
    std::printf("all kits\t%.1f ms\n", total / 1e6);
}

// Three seconds of silence in the kit that an instance starts with, after it has settled. Out of line, so that
// `valgrind --tool=callgrind --toggle-collect='*renderSilence*'` counts these renders alone.
[[gnu::noinline]] double renderSilence(PluginPlayer& player) {
    return bench::medianNanoseconds([&] { player.render(3); }, 1);
}

void measureSilence() {
    PluginHost host = chosenHost();
    const auto plugin = host.load();
    PluginPlayer player(*plugin, kRate, kFrames);
    player.render(1);
    const double nanoseconds = renderSilence(player);
    std::printf("no note in \"%s\"\t%.3f %% of a core\n",
                plugin->getProgramName(plugin->getCurrentProgram()).toRawUTF8(), nanoseconds / 3e9 * 100);
}

// Away from the user's library and screen.
void runAway(void (*work)()) {
    setenv("DISPLAY", "nowhere", 1);
    const juce::TemporaryFile scratch;
    setenv("XDG_CONFIG_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        work();
    }
    scratch.getFile().deleteRecursively();
}

const bench::Command command("kits", [] { runAway(measure); });
const bench::Command silence("silence", [] { runAway(measureSilence); });

}  // namespace
