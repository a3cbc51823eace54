// What every factory kit costs for one phrase through the VST3: an 8-note chord held for 2 s and its release, one
// note with the mod wheel up, and half a second of silence; and what an instance costs with no note. QUORVELIN_VST3
// names another build's VST3 to measure in its place, so that two builds can be compared kit by kit, run after run in
// turn; QUORVELIN_KITS, a part of a kit's name, measures only the kits whose names hold it. QUORVELIN_KITS_BY_STATE=1
// plays every preset of the library, each handed over as a state, the banks that are not host programs too;
// QUORVELIN_KITS_SHARE=i/n only the i-th of every n, so that n processes (callgrind's, say) share the list. Under
// callgrind each kit's counts are dumped apart, named after the kit (`--toggle-collect='*playPhrase*'`).
// QUORVELIN_KITS_SOUND=<folder> times nothing: it writes each kit's phrase there, its two channels as raw 32-bit
// floats one after the other, so that the sound of two builds can be compared sample by sample.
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

// Out of line, so that `valgrind --tool=callgrind --toggle-collect='*playPhrase*'` counts the phrase alone. Hands
// each piece of the sound to `heard`.
template <class Heard>
[[gnu::noinline]] void playPhrase(PluginPlayer& player, Heard&& heard) {
    for (const int note : kChord) player.noteOn(note);
    heard(player.render(2));
    for (const int note : kChord) player.noteOff(note);
    heard(player.render(2));
    player.send(juce::MidiMessage::controllerEvent(1, 1, 127));
    player.noteOn(60);
    heard(player.render(1));
    player.noteOff(60);
    heard(player.render(1));
    player.send(juce::MidiMessage::controllerEvent(1, 1, 0));
    heard(player.render(0.5));
}

void writeSound(const juce::File& folder, const juce::String& kit, const StereoSignal& sound) {
    juce::FileOutputStream file(folder.getChildFile(juce::File::createLegalFileName(kit) + ".f32"));
    file.setPosition(0);
    file.truncate();
    for (const Signal* channel : {&sound.left, &sound.right})
        file.write(channel->data(), channel->size() * sizeof(float));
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
    const juce::String only = std::getenv("QUORVELIN_KITS");
    const char* byState = std::getenv("QUORVELIN_KITS_BY_STATE");
    PluginHost host = chosenHost();
    const auto plugin = host.load();
    PluginPlayer player(*plugin, kRate, kFrames);
    const juce::String share = std::getenv("QUORVELIN_KITS_SHARE");
    const int shares = std::max(1, share.fromFirstOccurrenceOf("/", false, false).getIntValue());
    const int mine = share.upToFirstOccurrenceOf("/", false, false).getIntValue() % shares;
    const juce::String soundFolder = std::getenv("QUORVELIN_KITS_SOUND");
    double total = 0;
    int turn = 0;
    const auto play = [&](const juce::String& name, const auto& load) {
        if (turn++ % shares != mine || (only.isNotEmpty() && !name.contains(only))) return;
        load();
        player.render(0.1);  // the kit settles
        if (soundFolder.isNotEmpty()) {
            StereoSignal sound;
            playPhrase(player, [&](const StereoSignal& piece) {
                sound.left.insert(sound.left.end(), piece.left.begin(), piece.left.end());
                sound.right.insert(sound.right.end(), piece.right.begin(), piece.right.end());
            });
            writeSound(juce::File(soundFolder), name, sound);
            std::printf("%s\twritten\n", name.toRawUTF8());
            return;
        }
        const double nanoseconds = bench::medianNanoseconds([&] { playPhrase(player, [](const StereoSignal&) {}); }, 1);
        CALLGRIND_DUMP_STATS_AT(name.toRawUTF8());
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
