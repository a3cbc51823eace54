// What every factory kit costs for one phrase through the VST3: an 8-note chord held for 2 s and its release, one
// note with the mod wheel up, and half a second of silence; and what an instance costs with no note. QUORVELIN_VST3
// names another build's VST3 to measure in its place, so that two builds can be compared kit by kit, run after run in
// turn; QUORVELIN_KITS, a part of a kit's name, measures only the kits whose names hold it.
#include <cstdlib>

#include "bench.h"
#include "plugin/support/host.h"
#include "plugin/support/player.h"

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 256;
constexpr int kChord[] = {48, 52, 55, 59, 62, 65, 69, 72};

// Out of line, so that `valgrind --tool=callgrind --toggle-collect='*playPhrase*'` counts the phrase alone.
[[gnu::noinline]] void playPhrase(PluginPlayer& player) {
    for (const int note : kChord) player.noteOn(note);
    player.render(2);
    for (const int note : kChord) player.noteOff(note);
    player.render(2);
    player.send(juce::MidiMessage::controllerEvent(1, 1, 127));
    player.noteOn(60);
    player.render(1);
    player.noteOff(60);
    player.render(1);
    player.send(juce::MidiMessage::controllerEvent(1, 1, 0));
    player.render(0.5);
}

PluginHost chosenHost() {
    const char* other = std::getenv("QUORVELIN_VST3");
    return other && *other ? PluginHost(PluginFormat::vst3, juce::File(other))
                           : PluginHost(PluginFormat::vst3, "Quorvelin");
}

void measure() {
    const juce::String only = std::getenv("QUORVELIN_KITS");
    PluginHost host = chosenHost();
    const auto plugin = host.load();
    PluginPlayer player(*plugin, kRate, kFrames);
    double total = 0;
    for (int program = 1; program < plugin->getNumPrograms(); ++program) {
        if (only.isNotEmpty() && !plugin->getProgramName(program).contains(only)) continue;
        plugin->setCurrentProgram(program);
        player.render(0.1);  // the kit settles
        const double nanoseconds = bench::medianNanoseconds([&] { playPhrase(player); }, 1);
        total += nanoseconds;
        std::printf("%s\t%.2f ms\n", plugin->getProgramName(program).toRawUTF8(), nanoseconds / 1e6);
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
