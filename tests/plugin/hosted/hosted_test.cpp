#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <ranges>

#include "kivapp.h"
#include "kivqir/kiv_patch.h"
#include "kivqir/kivqir_db.h"
#include "params/mixers.h"
#include "params/system.h"
#include "plug_processor.h"
#include "plugin/support/host.h"
#include "plugin/support/player.h"
#include "support/mouse.h"

void PrintTo(const PluginHost::ParameterValue& change, std::ostream* out) {
    *out << "row " << change.index << " at " << change.value;
}

namespace {

// Moves the program's data folder for as long as it lives, where the platform lets a process do that (on Linux it
// follows XDG_CONFIG_HOME; Windows asks the shell), and puts the folder of the other tests back after it.
class DataFolderAt {
public:
#ifdef _WIN32
    static constexpr bool canMove = false;
    explicit DataFolderAt(const juce::File&) {}
#else
    static constexpr bool canMove = true;
    explicit DataFolderAt(const juce::File& folder) {
        if (const char* value = std::getenv(kName)) before = value;
        setenv(kName, folder.getFullPathName().toRawUTF8(), 1);
    }
    ~DataFolderAt() {
        if (before)
            setenv(kName, before->c_str(), 1);
        else
            unsetenv(kName);
    }
    DataFolderAt(const DataFolderAt&) = delete;
    DataFolderAt& operator=(const DataFolderAt&) = delete;

private:
    static constexpr const char* kName = "XDG_CONFIG_HOME";
    std::optional<std::string> before;
#endif
};

constexpr double kRate = 48000;

struct Loaded {
    explicit Loaded(PluginHost& host) : plugin(host.load()) {}

    void automate(KivHostParam row, float value) { plugin->getParameters()[row]->setValue(value); }

    StereoSignal chord() {
        for (const int note : {48, 55, 64}) player.noteOn(note);
        return player.render(0.3);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    PluginPlayer player{*plugin, kRate};
};

// The state of "Bare Saw" after edits such as the window makes.
juce::MemoryBlock bareSawAfter(const std::function<void(kivapp&)>& edit) {
    jucePlugProcessor processor("Quorvelin");
    EXPECT_TRUE(PluginPlayer(processor).selectProgram("Bare Saw"));
    edit(processor.getApp());
    return stateOf(processor);
}

// The state of a factory kit that is no host program, as the program writes it.
juce::MemoryBlock stateOfKit(const juce::String& name) {
    jucePlugProcessor processor("Quorvelin");
    kivqir_db& library = *processor.getApp().zuxaGetPatchDB();
    library.clearSearch();
    int position = 0;
    while (position < library.getNumPresets() && library.getPresetAt(position).name != name) ++position;
    EXPECT_LT(position, library.getNumPresets()) << "no kit " << name;
    EXPECT_EQ(library.selectPresetAt(position), KIV_OK);
    return stateOf(processor);
}

// Sends the audio input to the mix at full level.
void letInputThrough(kivapp& app) {
    using namespace kitinputmixer;
    for (const int row : {level(kInput), sendLevel(kInput, kitbus::kMix)})
        app.zuxaGetAxio()->dspParamSet(0, kVornSlot_KitInputMixer, 0, row, 1);
}

// An intact archive, with another level, around half a kit.
juce::MemoryBlock withDamagedKit(juce::MemoryBlock state) {
    kiv_patch patch;
    EXPECT_EQ(patch.loadData(state), KIV_OK);
    const auto kit = patch.getKitData();
    EXPECT_EQ(patch.setKitData(kit.getData(), kit.getSize() / 2), KIV_OK);
    patch.setFloatParam(kPatchKeyOutputLevel, -40);
    EXPECT_EQ(patch.saveKitZip(state), KIV_OK);
    return state;
}

// The times at which sound follows a silence of at least 5 ms.
std::vector<double> onsets(const Signal& signal) {
    std::vector<double> times;
    double lastLoud = -1;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::abs(signal[i]) < 0.01f) continue;
        const double now = double(i) / kRate;
        if (now - std::exchange(lastLoud, now) > 0.005) times.push_back(now);
    }
    return times;
}

// Samples of every binary exponent that a float has, subnormal ones too, as a host's noise may hold any of them.
Signal noiseOfEveryScale(size_t length) {
    std::minstd_rand random(7);
    Signal noise(length);
    for (float& sample : noise) {
        const float mantissa = float(random()) / float(std::minstd_rand::max()) * 2 - 1;
        sample = std::ldexp(mantissa, -int(random() % 150));
    }
    return noise;
}

std::ptrdiff_t subnormalsIn(const StereoSignal& sound) {
    const auto count = [](const Signal& signal) {
        return std::ranges::count_if(signal, [](float x) { return std::fpclassify(x) == FP_SUBNORMAL; });
    };
    return count(sound.left) + count(sound.right);
}

class Hosted : public testing::TestWithParam<PluginFormat> {
protected:
    bool isVst3() const { return GetParam() == PluginFormat::vst3; }

    PluginHost instrument{GetParam(), "Quorvelin"};
};

INSTANTIATE_TEST_SUITE_P(, Hosted, testing::Values(PluginFormat::vst3, PluginFormat::vst2),
                         [](const auto& format) { return format.param == PluginFormat::vst3 ? "Vst3" : "Vst2"; });

TEST_P(Hosted, TheEditionsDifferInIdentity) {
    const PluginHost effect(GetParam(), "Quorvelin FX");
    const auto identity = [](const PluginHost& host) {
        const auto& d = host.description();
        return (d.descriptiveName + ", " + d.manufacturerName + ", " + d.category + (d.isInstrument ? ", synth" : ""))
            .toStdString();
    };
    EXPECT_EQ(identity(instrument),
              isVst3() ? "Quorvelin, KIV, Instrument|Synth, synth" : "Quorvelin, KIV, Synth, synth");
    EXPECT_EQ(identity(effect), isVst3() ? "Quorvelin FX, KIV, Fx" : "Quorvelin FX, KIV, Effect");
    EXPECT_NE(effect.description().uniqueId, instrument.description().uniqueId);
    if (isVst3()) return;
    EXPECT_EQ(FourCC(instrument.description().uniqueId), "QVLN"_cc);
    EXPECT_EQ(FourCC(effect.description().uniqueId), "QVLF"_cc);
}

TEST_P(Hosted, PlaysNotesInTuneFromTheFirstBuffer) {
    Loaded synth(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
    for (const double rate : {8000., 44100., 47952.048, 96000., 384000.}) {
        SCOPED_TRACE(rate);
        synth.player.prepare(rate, 20000);
        synth.player.bufferSizes = {0, 1, 20000, 0, 7, 256};
        synth.player.noteOn(69);
        EXPECT_TRUE(soundsAt(synth.player.render(0.25).left, 440, rate));
        synth.player.noteOff(69);
        synth.player.render(1);
        EXPECT_LT(peak(synth.player.render(0.1).left), 1e-4);
    }
}

// The contract forbids a host to hand over more frames than it announced, and some do.
TEST_P(Hosted, ABufferLargerThanAnnouncedRendersToItsEnd) {
    const auto state = bareSawAfter(letInputThrough);
    for (const char* edition : {"Quorvelin", "Quorvelin FX"}) {
        SCOPED_TRACE(edition);
        PluginHost host(GetParam(), edition);
        Loaded plugin(host);
        host.setBareState(*plugin.plugin, state);
        plugin.automate(kHostParam_InputLevel, 100 / 124.f);
        plugin.player.prepare(kRate, 256);
        plugin.player.noteOn(69);
        for (const int times : {1, 2, 4, 64}) {
            SCOPED_TRACE(times);
            const int frames = 256 * times;
            plugin.player.bufferSizes = {frames};
            const auto sound = plugin.player.render(frames / kRate, sine(size_t(frames), 1000, kRate, 0.5));
            EXPECT_TRUE(isFinite(sound.left) && isFinite(sound.right));
            EXPECT_GT(rms(std::span(sound.left).last(128)), 0.01) << "silent at its end";
        }
    }
}

// A host may close an instance at once after a program change, while the plug-in still tells it of the change on a
// thread of its own: many times over, in both editions, nothing of the closed instance is reached.
TEST_P(Hosted, AnInstanceClosedRightAfterAProgramChangeGoesQuietly) {
    std::mt19937 random(36);
    for (const char* edition : {"Quorvelin", "Quorvelin FX"}) {
        PluginHost host(GetParam(), edition);
        for (int run = 0; run < 60; ++run) {
            Loaded plugin(host);
            plugin.player.render(0.005);
            const int programs = plugin.plugin->getNumPrograms();
            for (int change = 0; change < 3; ++change)
                plugin.plugin->setCurrentProgram(1 + int(random() % unsigned(programs - 1)));
            if (run % 2 == 0) plugin.player.render(0.005);
        }
    }
}

// Whether the host renders in place or into buffers of their own.
TEST_P(Hosted, ANegativeFrameCountIsRefused) {
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "apart");
        Loaded synth(instrument);
        ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
        synth.player.noteOn(69);
        synth.player.render(0.01);
        const int result = instrument.processRaw(*synth.plugin, -64, inPlace);
        if (isVst3()) {
            EXPECT_NE(result, 0);
        }
        EXPECT_TRUE(soundsAt(synth.player.render(0.25).left, 440, kRate)) << "it plays on";
    }
}

// A host's MIDI of the one byte 0xF0 reaches a VST3 as a data event of 0xFFFFFFFF bytes, and a host may give any size
// at all: each that no MIDI buffer holds is dropped unread, in both editions, and the instance plays on.
TEST_P(Hosted, SystemExclusiveDataThatNoBufferHoldsIsDropped) {
    constexpr uint8_t kLoneStart = 0xF0;
    constexpr uint32_t kSizes[] = {0, 0x7FFF'FFFF, 0xFFFF'FFFF};
    for (const char* edition : {"Quorvelin", "Quorvelin FX"}) {
        SCOPED_TRACE(edition);
        PluginHost host(GetParam(), edition);
        Loaded synth(host);
        ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
        synth.player.send(juce::MidiMessage(&kLoneStart, 1));
        synth.player.render(0.01);
        for (const uint32_t size : kSizes) {
            EXPECT_EQ(host.processDataEvents(*synth.plugin, std::span(&size, 1)), 0) << size;
        }
        EXPECT_EQ(host.processDataEvents(*synth.plugin, kSizes), 0);
        synth.player.noteOn(69);
        synth.player.render(0.05);
        EXPECT_TRUE(soundsAt(synth.player.render(0.25).left, 440, kRate)) << "it plays on";
    }
}

// A VST2 host gives a program's name 24 bytes and a parameter's label, value and name 8, terminator and all: every one
// of them, of every program and every parameter at rest and at its ends, stays within its field.
TEST_P(Hosted, Vst2TextsStayWithinTheirFields) {
    if (isVst3()) GTEST_SKIP() << "a VST3's texts carry their length";
    using Text = PluginHost::Vst2Text;
    for (const char* edition : {"Quorvelin", "Quorvelin FX"}) {
        SCOPED_TRACE(edition);
        PluginHost host(GetParam(), edition);
        Loaded synth(host);
        int overran = 0;
        const auto check = [&](Text text, int index, const std::string& what) {
            const auto answer = host.askVst2(*synth.plugin, text, index);
            if (answer.overran) ++overran;
            EXPECT_FALSE(answer.overran) << what << " " << index << ": " << answer.text;
        };
        for (int program = 0; program < synth.plugin->getNumPrograms(); ++program)
            check(Text::programName, program, "program");
        for (const int program : {1, synth.plugin->getNumPrograms() - 1}) {
            synth.plugin->setCurrentProgram(program);
            check(Text::currentProgramName, 0, "current program");
        }
        const auto& parameters = synth.plugin->getParameters();
        for (int index = 0; index < parameters.size(); ++index) {
            const float rest = parameters[index]->getValue();
            for (const float value : {rest, 0.f, 1.f}) {
                parameters[index]->setValue(value);
                for (const Text text : {Text::parameterLabel, Text::parameterDisplay, Text::parameterName})
                    check(text, index, "parameter");
            }
            parameters[index]->setValue(rest);
        }
        RecordProperty(std::string("overran_") + edition, overran);
    }
}

// As a host plays it, at the default settings: each event of a buffer acts at its own frame.
TEST_P(Hosted, NotesStartAndEndAtTheirFrame) {
    constexpr int kFrames = 1024, kTolerance = 4;
    Loaded synth(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
    synth.player.prepare(kRate, kFrames);
    const auto firstOf = [](const Signal& a, const Signal& b) {
        size_t i = 0;
        while (i < a.size() && std::abs(a[i] - b[i]) <= 1e-6f) ++i;
        return int(i);
    };
    // Each take begins from silence, so that all begin alike.
    const auto take = [&](int on, int off) {
        synth.player.send(juce::MidiMessage::allNotesOff(1));
        for (int wait = 0; wait < 40 && peak(synth.player.render(0.1).left) > 0; ++wait) {
        }
        synth.player.send(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), on);
        if (off >= 0) synth.player.send(juce::MidiMessage::noteOff(1, 60), off);
        return synth.player.render(2.0 * kFrames / kRate).left;
    };
    const Signal held = take(0, -1);
    for (const int offset : {0, 5, 77, 130, 255, 256, 300, 511, 700, 1000}) {
        const int start = firstOf(take(offset, -1), Signal(2 * kFrames));
        EXPECT_GE(start, offset) << "note-on at " << offset;
        EXPECT_LE(start, offset + kTolerance) << "note-on at " << offset;
        const int release = firstOf(held, take(0, offset + 1));
        EXPECT_GE(release, offset + 1) << "note-off at " << offset + 1;
        EXPECT_LE(release, offset + 1 + kTolerance) << "note-off at " << offset + 1;
    }
    // A note released at the frame where it is struck is heard alike wherever that falls.
    const double struck = peak(take(0, 0));
    ASSERT_GT(struck, 0.01);
    for (const int offset : {5, 130, 252, 255, 256, 511, 1020, 1023})
        EXPECT_NEAR(20 * std::log10(peak(take(offset, offset)) / struck), 0, 3) << "struck and released at " << offset;
}

// The mod wheel brings in the kit's own vibrato, 40 cents each way. Its pitch moves across each sub-block, however the
// host cuts its buffers: a staircase of one step a sub-block, or a glide whose slope followed the buffer's length, left
// lines a cut's rate from every harmonic, and glides on each render's chord left them 96 dB down in buffers of 333.
// Anywhere between the harmonics the strongest line is then the cut's own: the images of the saw's harmonics beyond
// half the rate, which the vibrato spreads as widely as their own harmonic numbers, left one near 18.3 kHz until no
// image fell back below 20 kHz.
TEST_P(Hosted, AVibratoLeavesNoLineBetweenTheHarmonics) {
    constexpr int kNote = 84;
    constexpr double kVibratoRate = 5.4;  // hertz
    const double fundamental = 440 * std::exp2((kNote - 69) / 12.0);
    for (const std::vector<int>& buffers : {std::vector{256}, {333}, {441}, {1, 255}}) {
        Loaded synth(instrument);
        synth.player.prepare(kRate, std::ranges::max(buffers));
        synth.player.bufferSizes = buffers;
        ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
        synth.player.send(juce::MidiMessage::controllerEvent(1, 1, 127));
        synth.player.noteOn(kNote);
        synth.player.render(0.5);
        const Signal sound = synth.player.render(1).left;

        std::string lengths;
        for (const int frames : buffers) lengths += (lengths.empty() ? "" : "_") + std::to_string(frames);
        const std::string cut = "buffers of " + lengths;
        const double strength = spreadAmplitudeAt(sound, fundamental, kVibratoRate, kRate);
        ASSERT_GT(strength, 0.01) << cut;
        ASSERT_LT(amplitudeAt(sound, fundamental, kRate), 0.7 * strength) << "no vibrato in " << cut;
        const int period = std::accumulate(buffers.begin(), buffers.end(), 0);
        const double lines = staircaseDb(sound, fundamental, kVibratoRate, period, kRate, strength);
        const double anywhere = strongestLineBetweenDb(sound, fundamental, kVibratoRate, kRate, strength);
        RecordProperty("lines_dB_" + lengths, std::to_string(lines));
        RecordProperty("band_dB_" + lengths, std::to_string(anywhere));
        EXPECT_LT(lines, -103) << cut;
        EXPECT_LT(anywhere, -103) << cut << ", anywhere between the harmonics";
    }
}

// "Colossus Horn Bass" with its Growl (the LY axis) up: a 23 Hz LFO of the voice sweeps a resonant ladder's cutoff. In
// buffers of one frame every sample of the sweep is reckoned anew, and that is how it should sound however the host
// cuts its buffers. What a cut does wrong (a staircase of the sweep, a slope that follows the buffers) is what the
// sound differs by: its strongest line anywhere from 20 Hz up, against the sound's own strongest line. The voice
// renders in pieces of 64 samples or more, and the ladder bends through the pieces' ends: some -66 to -71 dB in
// buffers of 256, 333 and 441 (-61 to -62 where the ladder went straight and ran its steps early). Where a buffer
// of one frame begins each 256, the ladder bows the piece after it through the start of the long piece before it:
// -65 dB (-60 where it took the piece after one of a sample straight).
TEST_P(Hosted, AFastSweepOfAResonantCutoffSoundsAsInBuffersOfOneFrame) {
    const auto kit = stateOfKit("Colossus Horn Bass");
    const auto play = [&](const std::vector<int>& buffers, float growl) {
        Loaded synth(instrument);
        synth.player.prepare(kRate, std::ranges::max(buffers));
        synth.player.bufferSizes = buffers;
        instrument.setBareState(*synth.plugin, kit);
        synth.automate(kHostParam_VectorLY, growl);
        synth.player.noteOn(48);
        synth.player.render(0.5);
        return synth.player.render(1).left;
    };
    const auto strongestLine = [](const Signal& signal) {
        const std::vector<double> lines = lineAmplitudes(signal);
        const auto from = size_t(std::ceil(20 / (kRate / double(2 * lines.size()))));
        return *std::max_element(lines.begin() + std::ptrdiff_t(from), lines.end());
    };
    const auto difference = [](const Signal& a, const Signal& b) {
        Signal apart(a.size());
        std::ranges::transform(a, b, apart.begin(), std::minus());
        return apart;
    };
    const Signal fine = play({1}, 1);
    const double strongest = strongestLine(fine);
    ASSERT_GT(strongest, 0.01);
    ASSERT_GT(rms(difference(fine, play({1}, 0))), 0.1 * rms(fine)) << "the Growl is not heard";
    const struct {
        std::vector<int> buffers;
        double mostDb;
    } kCuts[] = {{{256}, -64}, {{333}, -63}, {{441}, -64}, {{1, 255}, -63}};
    for (const auto& [buffers, mostDb] : kCuts) {
        std::string lengths;
        for (const int frames : buffers) lengths += (lengths.empty() ? "" : "_") + std::to_string(frames);
        const Signal apart = difference(play(buffers, 1), fine);
        const double line = decibels(strongestLine(apart) / strongest);
        RecordProperty("line_dB_" + lengths, std::to_string(line));
        RecordProperty("level_dB_" + lengths, std::to_string(decibels(rms(apart) / rms(fine))));
        EXPECT_LT(line, mostDb) << "buffers of " << lengths;
    }
}

// A VST3 host sends the controllers, the bend and the channel pressure as changes of parameters that the plug-in
// names for it, 130 on each of 16 channels after its own, the bypass and the program. It may ask for any of them from
// the start: each is at rest and shows its value as the plain number it is.
TEST_P(Hosted, AVst3HostFindsAParameterForEachMidiController) {
    if (!isVst3()) GTEST_SKIP() << "a VST2 host sends MIDI as it is";
    constexpr int kChannels = 16, kNumbers = 130, kFirst = kHostParamCount + 2;
    Loaded synth(instrument);
    const auto& parameters = synth.plugin->getParameters();
    ASSERT_EQ(parameters.size(), kFirst + kChannels * kNumbers);
    EXPECT_EQ(parameters[kFirst - 1]->getName(32), "Program");
    const struct {
        int channel, number;
        const char* name;
    } kControllers[] = {
        {0, 0, "MIDI CC 0|0"}, {0, 1, "MIDI CC 0|1"}, {9, 64, "MIDI CC 9|64"}, {15, 129, "MIDI CC 15|129"}};
    for (const auto& [channel, number, name] : kControllers) {
        auto& parameter = *parameters[kFirst + channel * kNumbers + number];
        EXPECT_EQ(parameter.getName(128), name);
        EXPECT_EQ(parameter.getValue(), 0) << name;
        EXPECT_EQ(parameter.getText(0.123456f, 32), "0.1235") << name;
    }
}

// What a VST3 host makes of the MIDI (controllers, bend, pressure, on any channel) plays as the MIDI itself does when
// the processor is handed it directly. JUCE's host hands a buffer's controllers over as values for its start, and the
// plug-in turns them into MIDI before the notes of that frame: so they come first here.
TEST_P(Hosted, ControllersBendAndPressurePlayAsTheMidiThatTheyCameFrom) {
    const auto play = [](juce::AudioProcessor& processor, bool moved) {
        PluginPlayer player(processor, kRate);
        EXPECT_TRUE(player.selectProgram("Bare Saw"));
        if (moved) {
            player.send(juce::MidiMessage::controllerEvent(1, 1, 127));
            player.send(juce::MidiMessage::channelPressureChange(1, 90));
            player.send(juce::MidiMessage::pitchWheel(1, 0x3000));
            player.send(juce::MidiMessage::pitchWheel(16, 0x0123));
            player.send(juce::MidiMessage::controllerEvent(16, 7, 40));
        }
        player.noteOn(60);
        player.send(juce::MidiMessage::noteOn(16, 67, juce::uint8(90)));
        return player.render(0.3).left;
    };
    Loaded synth(instrument);
    const Signal heard = play(*synth.plugin, true);
    jucePlugProcessor direct("Quorvelin"), still("Quorvelin");
    EXPECT_EQ(heard, play(direct, true));
    EXPECT_NE(heard, play(still, false));
}

// A buffer longer than the host announced renders in slices of the announced length, and a bend late in it acts at its
// own sample, as in buffers of the announced length.
TEST_P(Hosted, ABendLateInABufferLongerThanAnnouncedActsAtItsSample) {
    if (!isVst3()) GTEST_SKIP() << "a VST2 host sends MIDI as it is";
    constexpr int kAnnounced = 256, kLong = 4 * kAnnounced, kAt = 700;
    const auto play = [&](int buffer, bool bends) {
        Loaded synth(instrument);
        EXPECT_TRUE(synth.player.selectProgram("Bare Saw"));
        synth.player.prepare(kRate, kAnnounced);
        synth.player.noteOn(60);
        synth.player.render(0.1);
        std::vector<float> sound;
        for (int start = 0; start < kLong; start += buffer) {
            std::vector<PluginHost::BendPoint> points;
            if (bends && kAt >= start && kAt < start + buffer) points.push_back({kAt - start, 1.0});
            const auto part = instrument.processBend(*synth.plugin, buffer, points);
            sound.insert(sound.end(), part.begin(), part.end());
        }
        return sound;
    };
    const auto inOne = play(kLong, true);
    EXPECT_EQ(inOne, play(kAnnounced, true));
    EXPECT_NE(inOne, play(kLong, false));
}

// However many points a buffer's bend has, and however the buffer is cut, the plug-in reads each of them once, and
// JUCE's component the last once more, as the value that its parameter is left with.
TEST_P(Hosted, EachBendPointIsReadOnceHoweverMany) {
    if (!isVst3()) GTEST_SKIP() << "a VST2 host sends MIDI as it is";
    constexpr int kAnnounced = 256;
    Loaded synth(instrument);
    synth.player.prepare(kRate, kAnnounced);
    for (const auto& [frames, count] :
         {std::pair{kAnnounced, 1000}, {kAnnounced, 100'000}, {3 * kAnnounced, 100'000}}) {
        std::vector<PluginHost::BendPoint> points;
        for (int i = 0; i < count; ++i) points.push_back({int(int64_t(i) * frames / count), (i % 100) / 100.0});
        int reads = 0;
        instrument.processBend(*synth.plugin, frames, points, &reads);
        EXPECT_EQ(reads, count + 1) << frames << " frames, " << count << " points";
    }
}

TEST_P(Hosted, ProgramsAndAutomationArrive) {
    Loaded plain(instrument), quieter(instrument), other(instrument);
    ASSERT_TRUE(plain.player.selectProgram("Bare Saw"));
    ASSERT_TRUE(quieter.player.selectProgram("Bare Saw"));
    ASSERT_TRUE(other.player.selectProgram("Three Saws"));
    for (auto* synth : {&plain, &quieter, &other}) synth->player.render(0.01);
    pumpMessages(100);

    // A VST2's name has 8 bytes, its terminator among them.
    EXPECT_EQ(quieter.plugin->getParameters()[kHostParam_OutputLevel]->getName(32),
              isVst3() ? "Output Level" : "Output");
    plain.automate(kHostParam_OutputLevel, 100 / 124.f);  // its range is -100 to 24 dB
    quieter.automate(kHostParam_OutputLevel, 88 / 124.f);
    for (auto* synth : {&plain, &quieter}) synth->player.render(0.02);  // the new level glides in
    const auto reference = plain.chord();
    EXPECT_NEAR(decibels(rms(quieter.chord().left) / rms(reference.left)), -12, 0.1);
    const auto otherSound = other.chord();
    EXPECT_GT(rms(otherSound.left), 0.01);
    EXPECT_FALSE(otherSound == reference);

    plain.automate(kHostParam_VectorRY, 0);  // "Transpose", which goes down to -12
    EXPECT_TRUE(soundsAt(plain.player.render(0.5).left, 65.41, kRate));
}

// The values of the host parameters that a host has heard of, kept as a host that draws or saves them keeps them.
class HeardValues : private juce::AudioProcessorListener {
public:
    explicit HeardValues(juce::AudioProcessor& processor) : plugin(processor), values(readValues(processor)) {
        plugin.addListener(this);
    }
    ~HeardValues() override { plugin.removeListener(this); }

    static std::vector<float> readValues(juce::AudioProcessor& processor) {
        std::vector<float> read;
        for (int row = 0; row < kHostParamCount; ++row) read.push_back(processor.getParameters()[row]->getValue());
        return read;
    }

    juce::AudioProcessor& plugin;
    std::vector<float> values;

    std::vector<PluginHost::ParameterValue> reports;  // in the order heard

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override {
        if (index >= kHostParamCount) return;
        values[size_t(index)] = value;
        reports.push_back({index, value});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

// After a restore and after a change of program, a host reads the new values at once: those that it asks for and,
// where the format tells it of them, those that it has heard of.
TEST_P(Hosted, ANewPatchsValuesAreThereWhenTheHostsCallReturns) {
    const auto edited = bareSawAfter([](kivapp& app) {
        app.zuxaAutoParam_SetValue(kHostParam_VectorLX, 0.25f);
        app.zuxaAutoParam_SetValue(kHostParam_VectorRY, 0.875f);
        app.zuxaAutoParam_SetValue(kHostParam_OutputLevel, -30);
    });
    Loaded settled(instrument), synth(instrument);
    instrument.setBareState(*settled.plugin, edited);
    pumpMessages(100);
    const auto restored = HeardValues::readValues(*settled.plugin);
    ASSERT_TRUE(synth.player.selectProgram("Three Saws"));
    pumpMessages(100);
    const auto threeSaws = HeardValues::readValues(*synth.plugin);
    ASSERT_NE(restored, threeSaws);

    const HeardValues heard(*synth.plugin);
    instrument.setBareState(*synth.plugin, edited);
    EXPECT_EQ(HeardValues::readValues(*synth.plugin), restored);
    EXPECT_EQ(heard.values, restored);

    ASSERT_TRUE(synth.player.selectProgram("Three Saws"));
    EXPECT_EQ(HeardValues::readValues(*synth.plugin), threeSaws);
    EXPECT_EQ(heard.values, threeSaws);
}

// A host that resets a parameter puts its kit control where a fresh preset has it, at rest (0), in whatever range the
// current kit gives the control: the default that a VST3 host reads follows the kit. (A VST2 host has no defaults.)
TEST_P(Hosted, AHostsDefaultIsTheControlsRestInTheCurrentKit) {
    if (!isVst3()) GTEST_SKIP() << "a VST2 host reads no default of a parameter";
    jucePlugProcessor linked("Quorvelin");
    PluginPlayer reference(linked);
    Loaded synth(instrument);
    std::vector<std::string> faults;
    int checked = 0;
    for (int program = 1; program < synth.plugin->getNumPrograms(); program += 5) {
        const auto name = synth.plugin->getProgramName(program);
        ASSERT_TRUE(reference.selectProgram(name) && synth.player.selectProgram(name));
        for (int row = 0; row <= kHostParam_VectorRY; ++row) {
            const zuxParamInfo range = linked.getApp().zuxaAutoParam_GetInfo(row);
            if (!range.mapped || range.minimum > 0 || range.maximum <= 0) continue;
            ++checked;
            const float heard = synth.plugin->getParameters()[row]->getDefaultValue();
            const float plain = range.minimum + heard * (range.maximum - range.minimum);
            if (std::abs(plain) > 1e-4f * (range.maximum - range.minimum))
                faults.push_back((name + ", row " + juce::String(row) + ": " + juce::String(plain)).toStdString());
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_THAT(faults, testing::IsEmpty()) << faults.size() << " of " << checked;
}

// What a fresh instance of the edition, alone in the process, reads and plays with the program `name`.
struct KitReference {
    std::vector<float> values;
    StereoSignal sound;
};

// A short lead-in, then a chord that ends: what sounds after a program change.
StereoSignal chordAfterAChange(PluginPlayer& player) {
    player.render(0.02);
    for (const int note : {48, 55, 64}) player.noteOn(note);
    auto sound = player.render(0.1);
    for (const int note : {48, 55, 64}) player.noteOff(note);
    const auto end = player.render(0.05);
    sound.left.insert(sound.left.end(), end.left.begin(), end.left.end());
    sound.right.insert(sound.right.end(), end.right.begin(), end.right.end());
    return sound;
}

KitReference referenceOf(PluginHost& host, const juce::String& name) {
    Loaded fresh(host);
    EXPECT_TRUE(fresh.player.selectProgram(name)) << name;
    KitReference reference{HeardValues::readValues(*fresh.plugin), {}};
    reference.sound = chordAfterAChange(fresh.player);
    return reference;
}

std::vector<float> valuesRestoredFrom(PluginHost& host, const juce::MemoryBlock& state) {
    Loaded restored(host);
    restore(*restored.plugin, state);
    return HeardValues::readValues(*restored.plugin);
}

// The host parameter that the kit's control of that name drives, or -1.
int rowNamed(const juce::String& program, const juce::String& control) {
    jucePlugProcessor processor("Quorvelin");
    EXPECT_TRUE(PluginPlayer(processor).selectProgram(program));
    const auto& parameters = processor.getParameters();
    const auto found = std::ranges::find(parameters, control, [](auto* p) { return p->getName(32); });
    return found == parameters.end() ? -1 : int(found - parameters.begin());
}

// A host that plays on while the program changes: the new kit's values stay, in the host, the sound and the state,
// whatever the host has heard of the kit before it.
TEST_P(Hosted, AProgramChangeKeepsNoValueOfTheKitBefore) {
    const auto waveSine = referenceOf(instrument, "Wave Sine");
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        juce::MemoryBlock state;
        {
            Loaded synth(instrument);
            synth.player.play(120);
            ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
            synth.player.render(0.05);
            pumpMessages(40);
            ASSERT_TRUE(synth.player.selectProgram("Wave Sine"));
            EXPECT_EQ(HeardValues::readValues(*synth.plugin), waveSine.values) << "as the call returns";
            synth.player.render(0.05);
            pumpMessages(40);
            synth.player.render(0.05);
            EXPECT_EQ(HeardValues::readValues(*synth.plugin), waveSine.values) << "once the host has settled";
            state = stateOf(*synth.plugin);
        }
        EXPECT_EQ(valuesRestoredFrom(instrument, state), waveSine.values) << "in the state";
    }
}

// Every program after others, in 2,000 pairs: a sequence of the programs shuffled again and again. The host reads the
// new kit's values as its call returns, and the kit sounds as from a fresh instance, whatever played before it.
TEST_P(Hosted, EveryProgramAfterAnyOtherIsAsFromAFreshInstance) {
    constexpr int kPairs = 2000;
    std::vector<juce::String> names;
    std::map<juce::String, KitReference> references;
    {
        Loaded lister(instrument);
        for (int program = 1; program < lister.plugin->getNumPrograms(); ++program)
            names.push_back(lister.plugin->getProgramName(program));
    }
    for (const auto& name : names) references[name] = referenceOf(instrument, name);  // each alone in the process

    std::mt19937 random(36);
    std::vector<juce::String> sequence;
    while (int(sequence.size()) <= kPairs) {
        auto round = names;
        std::ranges::shuffle(round, random);
        sequence.insert(sequence.end(), round.begin(), round.end());
    }
    Loaded synth(instrument);
    std::vector<std::string> faults;
    for (int pair = 0; pair <= kPairs; ++pair) {
        const juce::String& name = sequence[size_t(pair)];
        ASSERT_TRUE(synth.player.selectProgram(name));
        const KitReference& reference = references[name];
        const auto values = HeardValues::readValues(*synth.plugin);
        const auto sound = chordAfterAChange(synth.player);
        if (pair == 0 || (values == reference.values && sound == reference.sound)) continue;
        juce::String fault = sequence[size_t(pair - 1)] + " -> " + name;
        for (size_t row = 0; row < values.size(); ++row)
            if (values[row] != reference.values[row])
                fault << ": value " << int(row) << " " << values[row] << " for " << reference.values[row];
        const auto differs = std::ranges::mismatch(sound.left, reference.sound.left).in1 - sound.left.begin();
        if (sound != reference.sound)
            fault << ": sound from frame " << int(differs) << " of " << int(sound.left.size());
        faults.push_back(fault.toStdString());
    }
    EXPECT_THAT(faults, testing::IsEmpty()) << faults.size() << " of " << kPairs << " pairs";
}

// A value that the host sets right after a program change, through a parameter and in the first buffer after it, is
// the value that sounds and is saved; also on a first start, when the library sets itself up.
TEST_P(Hosted, AValueSetRightAfterAProgramChangeStays) {
    const int row = rowNamed("Harmonic Harp", "Nail");
    ASSERT_GE(row, 0);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        const juce::TemporaryFile emptyFolder;
        std::optional<DataFolderAt> firstStart;
        if (run % 2 == 0 && DataFolderAt::canMove) {  // the library is set up anew
            ASSERT_TRUE(emptyFolder.getFile().createDirectory());
            firstStart.emplace(emptyFolder.getFile());
        }
        Loaded synth(instrument);
        ASSERT_TRUE(synth.player.selectProgram("Harmonic Harp"));
        auto* nail = synth.plugin->getParameters()[row];
        nail->setValue(0.171f);
        synth.player.render(0.01);
        pumpMessages(40);
        synth.player.render(0.01);
        EXPECT_FLOAT_EQ(nail->getValue(), 0.171f);
        const auto state = stateOf(*synth.plugin);
        EXPECT_FLOAT_EQ(valuesRestoredFrom(instrument, state)[size_t(row)], 0.171f) << "in the state";
    }
}

// Ardour opens a session so: it selects the saved program through the controller alone, sets the saved values, restores
// the state, and passes on what it was told of the program only with its next buffer. There the state's values stay and
// the host hears of them, while a value of the host's own acts; in any later buffer the program's values act again.
TEST_P(Hosted, ARestoredStateOutlastsAProgramsValuesThatTheHostPassesOnLate) {
    if (!isVst3()) GTEST_SKIP() << "a VST2 host passes on no values of its own";
    using Value = PluginHost::ParameterValue;
    constexpr int kLevel = kHostParam_InputLevel, kControl = kHostParam_MacroC4;
    const auto edited = [] {
        jucePlugProcessor processor("Quorvelin");
        EXPECT_TRUE(PluginPlayer(processor).selectProgram("Input Echo"));
        processor.getParameters()[kLevel]->setValue(0.3f);  // -62.8 dB
        processor.getParameters()[kControl]->setValue(0.7f);
        return stateOf(processor);
    }();
    // A host that heard of the values twice, as edits and as it read them anew, may pass each on twice.
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "each value twice" : "each value once");
        Loaded synth(instrument);
        synth.player.render(0.01);
        std::vector<Value> told;
        {
            const HeardValues heard(*synth.plugin);
            ASSERT_TRUE(synth.player.selectProgram("Input Echo"));
            told = heard.reports;
        }
        const auto toldOf = [&](int row) {
            const auto found = std::ranges::find(told | std::views::reverse, row, &Value::index);
            return found != told.rend() ? std::optional(found->value) : std::nullopt;
        };
        ASSERT_TRUE(toldOf(kLevel) && toldOf(kControl));
        ASSERT_GT(*toldOf(kLevel), 0.5f);  // the program's 0 dB
        ASSERT_NE(*toldOf(kControl), 0.7f);

        instrument.setBareState(*synth.plugin, edited);
        auto firstBuffer = told;
        if (twice) firstBuffer.insert(firstBuffer.end(), told.begin(), told.end());
        for (auto& change : firstBuffer)  // the host's own automation in place of what it was told
            if (change.index == kControl) change.value = 0.25f;
        const auto given = instrument.processChanges(*synth.plugin, 64, firstBuffer);
        auto values = valuesRestoredFrom(instrument, stateOf(*synth.plugin));
        EXPECT_FLOAT_EQ(values[kLevel], 0.3f);
        EXPECT_FLOAT_EQ(values[kControl], 0.25f);
        EXPECT_THAT(given, testing::Contains(Value{kLevel, 0.3f}));

        ASSERT_TRUE(synth.player.selectProgram("Input Echo"));  // as some hosts do after a restore: the same program
        synth.player.render(0.01);
        EXPECT_FLOAT_EQ(valuesRestoredFrom(instrument, stateOf(*synth.plugin))[kLevel], 0.3f);

        instrument.processChanges(*synth.plugin, 64, told);
        values = valuesRestoredFrom(instrument, stateOf(*synth.plugin));
        EXPECT_FLOAT_EQ(values[kLevel], *toldOf(kLevel));
        EXPECT_FLOAT_EQ(values[kControl], *toldOf(kControl));
    }
}

// A new instance begins with the factory's default kit, whichever kit another instance chose.
TEST_P(Hosted, AFreshInstanceOpensTheDefaultKit) {
    std::vector<float> first;
    {
        Loaded synth(instrument);
        EXPECT_EQ(synth.plugin->getProgramName(synth.plugin->getCurrentProgram()), "Ostrevan");
        first = HeardValues::readValues(*synth.plugin);
        ASSERT_TRUE(synth.player.selectProgram("Three Saws"));
    }
    Loaded next(instrument);
    EXPECT_EQ(next.plugin->getProgramName(next.plugin->getCurrentProgram()), "Ostrevan");
    EXPECT_EQ(HeardValues::readValues(*next.plugin), first);
}

// The largest change from one sample to the next, and the largest change of that: a step and a corner.
float largestStep(std::span<const float> signal) {
    float largest = 0;
    for (size_t i = 1; i < signal.size(); ++i) largest = std::max(largest, std::abs(signal[i] - signal[i - 1]));
    return largest;
}

float largestBend(std::span<const float> signal) {
    float largest = 0;
    for (size_t i = 2; i < signal.size(); ++i)
        largest = std::max(largest, std::abs(signal[i] - 2 * signal[i - 1] + signal[i - 2]));
    return largest;
}

// A sine that a change of kit cuts fades out over a few milliseconds, by program and by state, as a sine: no step and
// no bend at the change is larger than the sine's own.
TEST_P(Hosted, AKitChangeFadesTheNoteThatItCuts) {
    const auto bareSaw = bareSawAfter([](kivapp&) {});
    for (const bool byState : {false, true}) {
        SCOPED_TRACE(byState ? "by state" : "by program");
        Loaded synth(instrument);
        ASSERT_TRUE(synth.player.selectProgram("Wave Sine"));
        synth.player.noteOn(60);
        const Signal before = synth.player.render(0.2).left;
        const auto steady = std::span(before).last(4800);
        ASSERT_GT(peak(steady), 0.05);
        if (byState)
            instrument.setBareState(*synth.plugin, bareSaw);
        else
            ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
        Signal around = std::vector(before.end() - 16, before.end());
        const Signal after = synth.player.render(0.02).left;
        around.insert(around.end(), after.begin(), after.end());
        EXPECT_LE(largestStep(around), 1.2f * largestStep(steady));
        EXPECT_LE(largestBend(around), 1.5f * largestBend(steady));
        EXPECT_LT(peak(std::span(after).last(240)), 1e-6) << "the fade takes a few milliseconds only";
    }
}

// An "Output Level" that a host moves in one jump, by 24 dB, reaches its new gain in a straight line, over 10 ms at
// any rate.
TEST_P(Hosted, AJumpOfTheOutputLevelGlides) {
    PluginHost host(GetParam(), "Quorvelin FX");
    Loaded effect(host);
    host.setBareState(*effect.plugin, bareSawAfter(letInputThrough));
    effect.automate(kHostParam_InputLevel, 100 / 124.f);
    for (const double rate : {kRate, 44100.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        effect.player.prepare(rate, 256);
        effect.automate(kHostParam_OutputLevel, 100 / 124.f);
        const auto frames = size_t(rate / 10);
        const Signal steady = effect.player.render(0.1, sine(frames, 1000, rate, 0.5)).left;
        const float ownStep = largestStep(std::span(steady).last(frames / 2));
        effect.automate(kHostParam_OutputLevel, 76 / 124.f);
        Signal around = std::vector(steady.end() - 1, steady.end());
        const Signal after = effect.player.render(0.1, sine(frames, 1000, rate, 0.5)).left;
        around.insert(around.end(), after.begin(), after.end());
        EXPECT_LE(largestStep(around), 1.2f * ownStep);
        const auto tenth = std::span(after).last(frames / 4), before = std::span(steady).last(frames / 4);
        EXPECT_NEAR(decibels(rms(tenth) / rms(before)), -24, 0.2);

        // Where the falling gain ends: the first millisecond whose peak is the new level's.
        const auto millisecond = size_t(std::lround(rate / 1000));
        const float settled = peak(tenth);
        size_t reached = 0;
        while (peak(std::span(after).subspan(reached, millisecond)) > 1.02f * settled) reached += millisecond;
        EXPECT_NEAR(double(reached) / rate, 0.01, 0.0015);
    }
}

// The level of the difference between two sounds over their first `seconds`, against the second one's.
double differenceDb(const StereoSignal& heard, const StereoSignal& reference, double seconds) {
    const auto length = size_t(seconds * kRate);
    double difference = 0, power = 0;
    for (const auto side : {&StereoSignal::left, &StereoSignal::right}) {
        for (size_t i = 0; i < length; ++i) {
            const double a = (heard.*side)[i], b = (reference.*side)[i];
            difference += (a - b) * (a - b);
            power += b * b;
        }
    }
    return 10 * std::log10((difference + 1e-30) / (power + 1e-30));
}

// A note held and let go, and the silence after it: what it leaves, its echo and its room too, has died away when
// this returns.
StereoSignal noteThenSilence(PluginPlayer& player, int key) {
    player.noteOn(key);
    auto sound = player.render(0.1);
    player.noteOff(key);
    player.render(3);
    return sound;
}

// A fresh instance's first note sounds as the same note struck later, in both editions, whether its kit came by a
// state, before or after the host's first prepare, or by a program: the kit's output level is there from the first
// sample, nothing glides from a level or a pitch that was never heard, and no filter keeps what the last note left.
// Each kit plays the same samples at every strike: "Wave Sine" under an output level of its own; "Start Glide Lead"
// glides from the pitch that sounded last, and its first note from its own; "Ring Steel Lead" blocks the DC of its
// ring modulator, and "Robot Yeah Lead" holds its samples in a decimator.
TEST_P(Hosted, AFreshInstancesFirstNoteSoundsAsALaterOne) {
    enum Way { kRestored, kRestoredBeforePreparing, kRestoredAWhileAgo, kChosen };
    const std::pair<const char*, int> kits[] = {{"Wave Sine", 60},
                                                {"Start Glide Lead", 72},
                                                {"Start Glide Lead", 41},
                                                {"Ring Steel Lead", 72},
                                                {"Robot Yeah Lead", 41}};
    for (const auto& [kit, key] : kits) {
        for (const char* edition : {"Quorvelin", "Quorvelin FX"}) {
            PluginHost host(GetParam(), edition);
            juce::MemoryBlock state;
            {
                Loaded source(host);
                ASSERT_TRUE(source.player.selectProgram(kit));
                state = stateOf(*source.plugin);
            }
            for (const Way way : {kRestored, kRestoredBeforePreparing, kRestoredAWhileAgo, kChosen}) {
                SCOPED_TRACE(testing::Message() << kit << " at " << key << ", " << edition << ", way " << int(way));
                const auto plugin = host.load();
                if (way == kRestoredBeforePreparing) restore(*plugin, state);
                PluginPlayer player(*plugin, kRate);
                if (way == kRestored || way == kRestoredAWhileAgo) restore(*plugin, state);
                if (way == kRestoredAWhileAgo) player.render(0.05);
                if (way == kChosen) {
                    ASSERT_TRUE(player.selectProgram(kit));
                }
                const auto first = noteThenSilence(player, key), later = noteThenSilence(player, key);
                ASSERT_GT(peak(later.left), 0.05);
                EXPECT_LT(differenceDb(first, later, 0.05), -60);
            }
        }
    }
}

// The peak between the samples as well, from four times the rate: the level that a converter reaches.
double truePeakDb(const StereoSignal& sound) {
    constexpr int kPhases = 4, kHalfTaps = 12;
    double largest = 0;
    for (const Signal* side : {&sound.left, &sound.right}) {
        const auto at = [&](long i) { return i >= 0 && i < long(side->size()) ? double((*side)[size_t(i)]) : 0.0; };
        for (long i = 0; i < long(side->size()); ++i) {
            for (int phase = 0; phase < kPhases; ++phase) {
                // A Hann-windowed sinc, its taps summed to 1.
                double sum = 0, weight = 0;
                for (int k = 1 - kHalfTaps; k <= kHalfTaps; ++k) {
                    const double offset = double(k) - double(phase) / kPhases;
                    const double tap = offset == 0
                                           ? 1
                                           : (1 + std::cos(std::numbers::pi * offset / kHalfTaps)) / 2 *
                                                 std::sin(std::numbers::pi * offset) / (std::numbers::pi * offset);
                    sum += tap * at(i + k);
                    weight += tap;
                }
                largest = std::max(largest, std::abs(sum / weight));
            }
        }
    }
    return decibels(largest);
}

// "Rave Swarm Lead", a mono kit, struck again into its release peaks as a strike from silence does, and within full
// scale. The new note comes in along the other half of the fade of the one that it takes over from, so that the two
// never sum. Each note starts its swarm at a phase of its own, so that one strike may peak 3 dB over the next: the
// strikes are held to it in the mean of many.
TEST_P(Hosted, AMonoKitStruckIntoItsReleasePeaksAsAStrikeFromSilence) {
    struct Case {
        double rate;
        std::vector<int> buffers;
        int velocity;
        double delay;  // into the release
        int key;       // after 60
        bool arpeggiated;
    };
    const Case cases[] = {{44100, {64}, 127, 0.03, 60, false},
                          {48000, {333, 441, 17, 255}, 100, 0.01, 67, false},
                          {96000, {1024}, 127, 0.1, 67, false},
                          {48000, {512}, 127, 0.03, 67, true}};
    constexpr int kStrikes = 20;
    constexpr double kHold = 0.5, kSilence = 1.5;
    Loaded synth(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Rave Swarm Lead"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, buffers of " << c.buffers[0] << ", velocity " << c.velocity
                                        << ", " << c.delay << " s into the release, key " << c.key
                                        << (c.arpeggiated ? ", arpeggiated" : ""));
        PluginPlayer& player = synth.player;
        player.prepare(c.rate, *std::ranges::max_element(c.buffers));
        player.bufferSizes = c.buffers;
        synth.automate(kHostParam_ArpEnable, c.arpeggiated ? 1 : 0);
        // The peak of a note's first 300 ms; it is let go after a second.
        const auto strike = [&](int key) {
            player.send(juce::MidiMessage::noteOn(1, key, juce::uint8(c.velocity)));
            const double peakDb = truePeakDb(player.render(0.3));
            player.render(0.7);
            player.noteOff(key);
            return peakDb;
        };
        const auto release = [&](double seconds) {
            player.send(juce::MidiMessage::noteOn(1, 60, juce::uint8(c.velocity)));
            player.render(kHold);
            player.noteOff(60);
            player.render(seconds);
        };
        double again = 0, fresh = 0, loudest = -200;
        for (int i = 0; i < kStrikes; ++i) {
            release(c.delay);
            const double struckAgain = strike(c.key);
            player.render(kSilence);
            // The same key after the same one, from silence: a glide from 60 is in both.
            release(kSilence);
            const double fromSilence = strike(c.key);
            player.render(kSilence);
            again += struckAgain / kStrikes;
            fresh += fromSilence / kStrikes;
            loudest = std::max({loudest, struckAgain, fromSilence});
        }
        EXPECT_NEAR(again, fresh, 1);
        EXPECT_LT(loudest, 0) << "dBTP";
    }
    synth.automate(kHostParam_ArpEnable, 0);
}

// A host that trusts the tail renders the whole of the kit that rings longest.
TEST_P(Hosted, TheTailCoversAKitsReleaseAndEffects) {
    Loaded synth(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Dub Siren"));
    const double tail = synth.plugin->getTailLengthSeconds();
    ASSERT_GT(tail, 0);
    EXPECT_LE(tail, 30);
    for (const int note : {48, 55, 64, 72}) synth.player.noteOn(note);
    synth.player.render(1);
    for (const int note : {48, 55, 64, 72}) synth.player.noteOff(note);
    const auto sound = synth.player.render(tail);
    EXPECT_GT(peak(std::span(sound.left).first(4800)), 0.01);
    EXPECT_LT(peak(std::span(sound.left).last(4800)), 1e-4) << "it still rings where the tail ends";
}

TEST_P(Hosted, TheArpeggiatorFollowsTheHostsTempo) {
    const auto state = bareSawAfter([](kivapp& app) {
        app.zuxaLonerParam_SetValue(kLonerParam_SyncMode, kSyncExternal);
        app.zuxaLonerParam_SetString(kLonerParam_ArpSelection, "Up 8th");
        app.zuxaAutoParam_SetValue(kHostParam_ArpEnable, 1);
    });
    for (const double tempo : {50., 80.}) {
        Loaded synth(instrument);
        instrument.setBareState(*synth.plugin, state);
        synth.player.play(tempo);
        synth.player.noteOn(69);
        const auto times = onsets(synth.player.render(3).left);
        ASSERT_GE(times.size(), 4u);
        EXPECT_NEAR(times[3] - times[1], 60 / tempo, 0.01);
    }
}

// "Wave Square" with the pattern "Metronome" on the host's beat: a click on each beat, and the bar's first an octave
// up.
juce::MemoryBlock metronomeOnTheBeat() {
    jucePlugProcessor processor("Quorvelin");
    EXPECT_TRUE(PluginPlayer(processor).selectProgram("Wave Square"));
    kivapp& app = processor.getApp();
    app.zuxaLonerParam_SetValue(kLonerParam_SyncMode, kSyncExternalBeat);
    app.zuxaLonerParam_SetString(kLonerParam_ArpSelection, "Metronome");
    app.zuxaAutoParam_SetValue(kHostParam_ArpEnable, 1);
    return stateOf(processor);
}

struct Click {
    double frame;
    bool accented;  // the octave up
};

// Where each sound begins after 5 ms of silence, and whether it is nearer the octave up than the key.
std::vector<Click> clicksIn(const Signal& signal, double rate, double keyFrequency) {
    constexpr float kSilence = 1e-5f;
    const auto window = size_t(0.02 * rate);
    std::vector<Click> clicks;
    double quietSince = -rate;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::abs(signal[i]) <= kSilence) continue;
        if (double(i) - quietSince > 0.005 * rate && i + window < signal.size()) {
            int crossings = 0;
            for (size_t j = i + 1; j < i + window; ++j) crossings += (signal[j] > 0) != (signal[j - 1] > 0);
            clicks.push_back({double(i), crossings > 3 * keyFrequency * 0.02});
        }
        quietSince = double(i);
    }
    return clicks;
}

// How long after its note a sound begins, by the measure of clicksIn: the oscillator's own lead-in, and at rates
// that the engine converts, the delay of the conversion, whose ripple reaches that measure sooner in a louder note.
double leadIn(PluginHost& host, double rate, int note, int velocity) {
    constexpr int kFrame = 1000;
    Loaded synth(host);
    EXPECT_TRUE(synth.player.selectProgram("Wave Square"));
    synth.player.prepare(rate, 4096);
    synth.player.send(juce::MidiMessage::noteOn(1, note, juce::uint8(velocity)), kFrame);
    const auto clicks = clicksIn(synth.player.render(0.5).left, rate, 261.6);
    return clicks.empty() ? NAN : clicks.front().frame - kFrame;
}

// A metronome that follows the host's beat clicks on the host's beats and accents the host's bars, whatever the rate,
// the buffer sizes and the place in the song, and wherever the host's bars begin.
TEST_P(Hosted, SyncedNotesLandOnTheHostsGrid) {
    using Meter = PluginPlayer::Meter;
    constexpr double kTolerance = 4;  // samples, beyond the lead-in
    const std::vector<Meter> fourFour{{0}}, fromAPickup{{1}, {9, 3, 4}, {15, 7, 8}, {22, 5, 4}};
    const struct {
        double rate;
        std::vector<int> buffers;
        double tempo, fromQuarter, seconds;
        std::vector<Meter> song;
    } cases[]{
        {48000, {512}, 137.3, 0, 20, fourFour},
        {48000, {64}, 137.3, 0, 20, fourFour},
        {48000, {4096}, 137.3, 0, 20, fourFour},
        {48000, {333}, 137.3, 0, 20, fourFour},
        {96000, {333}, 137.3, 0, 15, fourFour},
        {44100, {512}, 137.3, 0, 20, fourFour},
        {44100, {333, 1, 4096, 77}, 137.3, 0, 20, fourFour},
        {48000, {1}, 120, 0, 6, fourFour},
        {48000, {333}, 137.3, 10000.37, 30, fourFour},
        {8000, {333, 4096, 1, 50}, 137.3, 100000.37, 15, fourFour},
        {384000, {4096, 333, 1000}, 137.3, 100000.37, 8, fourFour},
        {22050, {1}, 61, 54321.9, 8, fourFour},
        {48000, {333}, 70, 0, 28, fromAPickup},  // an eighth note's click rings for longer than 137.3's
    };
    const auto state = metronomeOnTheBeat();
    for (const auto& take : cases) {
        SCOPED_TRACE(testing::Message() << take.rate << " Hz, buffers " << take.buffers.front() << ", from quarter "
                                        << take.fromQuarter << (take.song.size() > 1 ? ", bars from a pickup" : ""));
        // The key at 100; the metronome plays the beat at 0.7 of that, and the bar an octave up at 1.2.
        const double beatLead = leadIn(instrument, take.rate, 60, 70), barLead = leadIn(instrument, take.rate, 72, 120);
        ASSERT_TRUE(std::isfinite(beatLead) && std::isfinite(barLead));
        Loaded synth(instrument);
        instrument.setBareState(*synth.plugin, state);
        synth.player.prepare(take.rate, *std::ranges::max_element(take.buffers));
        synth.player.bufferSizes = take.buffers;
        synth.player.play(take.tempo, take.fromQuarter, take.song);
        synth.player.noteOn(60);
        const auto clicks = clicksIn(synth.player.render(take.seconds).left, take.rate, 261.6);

        // The host's beats and bars, in frames from the start, as its meters lay them out.
        const double framesPerQuarter = take.rate * 60 / take.tempo;
        const double last = take.fromQuarter + take.seconds * take.tempo / 60;
        std::vector<std::pair<double, bool>> beats;  // frame, whether a bar begins there
        for (size_t m = 0; m < take.song.size(); ++m) {
            const Meter& meter = take.song[m];
            const double beat = 4.0 / meter.denominator, bar = beat * meter.numerator;
            const double end = m + 1 < take.song.size() ? take.song[m + 1].quarter : last;
            const double first = m == 0 ? meter.quarter - std::ceil(meter.quarter / bar) * bar : meter.quarter;
            for (double q = first; q < end; q += beat)
                if (q >= take.fromQuarter)
                    beats.emplace_back((q - take.fromQuarter) * framesPerQuarter,
                                       std::abs(std::remainder(q - meter.quarter, bar)) < 1e-9);
        }

        double worst = 0;
        int accents = 0, accentsOnBars = 0;
        for (const Click& click : clicks) {
            const auto nearest = std::ranges::min_element(
                beats, {}, [&](const auto& beat) { return std::abs(beat.first - click.frame); });
            const double lead = click.accented ? barLead : beatLead, error = click.frame - nearest->first - lead;
            worst = std::max(worst, std::abs(error));
            accents += click.accented;
            accentsOnBars += click.accented && nearest->second && std::abs(error) <= kTolerance;
            EXPECT_EQ(click.accented, nearest->second)
                << "at quarter " << take.fromQuarter + click.frame / framesPerQuarter;
        }
        // One click for each beat from the key to the end: none left out, none beside them.
        ASSERT_FALSE(clicks.empty());
        const auto heard = std::ranges::count_if(beats, [&](const auto& beat) {
            return beat.first >= clicks.front().frame - beatLead - kTolerance &&
                   beat.first <= clicks.back().frame - beatLead + kTolerance;
        });
        RecordProperty("worst_" + std::to_string(int(take.rate)) + "_" + std::to_string(take.buffers.front()) + "_" +
                           std::to_string(int(take.fromQuarter)) + (take.song.size() > 1 ? "_pickup" : ""),
                       std::to_string(worst));
        EXPECT_LE(worst, kTolerance) << "lead-in " << beatLead << ", " << barLead;
        EXPECT_EQ(std::ssize(clicks), heard);
        EXPECT_LT(clicks.front().frame, framesPerQuarter);
        EXPECT_GT(clicks.back().frame, take.seconds * take.rate - 2 * framesPerQuarter);
        EXPECT_EQ(accentsOnBars, accents);
        EXPECT_GT(accents, 0);
    }
}

TEST_P(Hosted, TheEffectEditionProcessesItsInput) {
    PluginHost host(GetParam(), "Quorvelin FX");
    Loaded effect(host);
    const auto inputToMix = bareSawAfter(letInputThrough);
    host.setBareState(*effect.plugin, inputToMix);
    const auto input = sine(24000, 1000, kRate, 0.5);
    effect.automate(kHostParam_InputLevel, 0);
    EXPECT_LT(peak(effect.player.render(0.5, input).left), 1e-4);
    effect.automate(kHostParam_InputLevel, 100 / 124.f);
    const auto output = effect.player.render(0.5, input);
    EXPECT_TRUE(soundsAt(output.left, 1000, kRate));
    EXPECT_TRUE(soundsAt(output.right, 1000, kRate));
}

// The output gain works outside the engine's flush-to-zero scope, and so would turn a tail's last normal samples into
// subnormal ones.
TEST_P(Hosted, NoSubnormalSampleLeavesEitherEdition) {
    const auto inputToMix = bareSawAfter(letInputThrough);
    const auto noise = noiseOfEveryScale(size_t(kRate));
    for (const char* edition : {"Quorvelin", "Quorvelin FX"}) {
        SCOPED_TRACE(edition);
        PluginHost host(GetParam(), edition);
        Loaded plugin(host);
        EXPECT_EQ(subnormalsIn(plugin.player.render(1)), 0) << "idle";
        EXPECT_EQ(subnormalsIn(plugin.player.render(1, noise)), 0) << "with noise at the default input level";

        host.setBareState(*plugin.plugin, inputToMix);
        for (const float level : {100 / 124.f, 70 / 124.f}) {
            plugin.automate(kHostParam_InputLevel, level);
            plugin.automate(kHostParam_OutputLevel, level);
            EXPECT_EQ(subnormalsIn(plugin.player.render(1, noise)), 0) << "with noise let through";
        }
        for (const int note : {48, 55, 64}) plugin.player.noteOn(note);
        plugin.player.render(0.5, sine(24000, 1000, kRate, 0.5));
        for (const int note : {48, 55, 64}) plugin.player.noteOff(note);
        const auto tail = plugin.player.render(8);
        EXPECT_LT(peak(std::span(tail.left).last(4800)), 1e-30) << "the tail has not died away";
        EXPECT_EQ(subnormalsIn(tail), 0) << "while the tail dies away";
    }
}

TEST_P(Hosted, ASavedStateGivesTheSameSoundAndADamagedOneChangesNothing) {
    const auto edited = bareSawAfter([](kivapp& app) {
        EXPECT_EQ(app.zuxaGetAxio()->dspParamSet(0, kVornSlot_Patch, 0, patchblock::kVoiceMode, patchblock::kMono), 0);
    });
    Loaded unedited(instrument), original(instrument), copy(instrument);
    ASSERT_TRUE(unedited.player.selectProgram("Bare Saw"));
    instrument.setBareState(*original.plugin, edited);
    for (auto* synth : {&unedited, &original}) {
        pumpMessages(100);
        synth->automate(kHostParam_OutputLevel, 0.75);
        synth->player.render(0.01);
    }

    restore(*copy.plugin, stateOf(*original.plugin));
    ASSERT_GT(original.plugin->getCurrentProgram(), 0);
    copy.plugin->setCurrentProgram(original.plugin->getCurrentProgram());
    pumpMessages(100);

    instrument.setBareState(*copy.plugin, withDamagedKit(edited));
    instrument.setBareState(*copy.plugin, {edited.getData(), edited.getSize() / 2});
    copy.player.render(0.01);

    const auto sound = original.chord();
    EXPECT_GT(rms(sound.left), 0.005);
    EXPECT_TRUE(copy.chord() == sound);
    EXPECT_FALSE(unedited.chord() == sound);
}

// A host that compares states to see whether a project has changed finds none: the archive keeps no time.
TEST_P(Hosted, TheSameSoundSavesTheSameBytes) {
    Loaded synth(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
    const auto before = stateOf(*synth.plugin);
    juce::Thread::sleep(2100);  // the archive's clock counts in steps of two seconds
    EXPECT_TRUE(stateOf(*synth.plugin) == before);
}

// A host shows a value as the kit's control shows it, with its units.
TEST_P(Hosted, AParametersTextHasItsUnits) {
    Loaded synth(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
    const auto& parameters = synth.plugin->getParameters();
    // A VST2 host can ask only for the text of the present value.
    const auto textAt = [&](KivHostParam row, float value) {
        synth.automate(row, value);
        return parameters[row]->getCurrentValueAsText();
    };
    // "Duty" works both ways: a quarter of the host's range is half-way down.
    EXPECT_EQ(textAt(kHostParam_MacroA2, 0.25f), "-50%");
    EXPECT_EQ(textAt(kHostParam_OutputLevel, 100 / 124.f), "0.0 dB");
    EXPECT_EQ(textAt(kHostParam_ArpEnable, 1), "On");
}

// A host may let the instance go from inside a callback of its own message thread while the plug-in is still telling
// it of a program change. After a window has been open, that thread has been the plug-in's message thread too; before,
// the plug-in's is a thread of its own, which the release waits for. Neither waits for the other for ever, and nothing
// of the instance is reached after it. (The window closes outside the callback: JUCE's host would still call its run
// loop's handler for the plug-in's connection after the window that owned the loop had gone.)
TEST_P(Hosted, AnInstanceLetGoFromInsideTheHostsMessageThreadGoesQuietly) {
    std::mt19937 random(35);
    for (int run = 0; run < 12; ++run) {
        auto synth = std::make_unique<Loaded>(instrument);
        synth->player.noteOn(69);
        synth->player.render(0.01);
        if (run % 2 == 1) {
            const std::unique_ptr<juce::AudioProcessorEditor> window(synth->plugin->createEditorIfNeeded());
            if (window) {
                window->addToDesktop(0);
                window->setVisible(true);
                pumpMessages(50);
            }
        }
        const int programs = synth->plugin->getNumPrograms();
        for (int change = 0; change < 3; ++change)
            synth->plugin->setCurrentProgram(1 + int(random() % unsigned(programs - 1)));
        pumpMessages(run % 3 * 5);
        bool released = false;
        juce::MessageManager::callAsync([&] {
            synth.reset();
            released = true;
        });
        const auto patience = juce::Time::getMillisecondCounter() + 20'000;
        while (!released && juce::Time::getMillisecondCounter() < patience) pumpMessages(5);
        ASSERT_TRUE(released) << run;
    }
}

// A VST2 host asks whether the editor takes its keys itself. Told that it does not, JUCE's host on Windows hooks the
// editor's window to pass them on, and the hook walks a list that keeps each of the host's windows after it is
// deleted: it wrote into freed memory, and a later instance's teardown faulted.
TEST_P(Hosted, TheHostLeavesTheKeysToTheEditor) {
    if (isVst3()) GTEST_SKIP() << "only a VST2 host asks whether an editor takes its keys";
    Loaded synth(instrument);
    const std::unique_ptr<juce::AudioProcessorEditor> window(synth.plugin->createEditorIfNeeded());
    if (!window) GTEST_SKIP() << "no display to show the editor on";
    window->addToDesktop(0);
    window->setVisible(true);
    pumpMessages(50);
    EXPECT_TRUE(window->keyPressed(juce::KeyPress('a'))) << "the host handles the keys itself";
}

// Also run with DISPLAY naming no server: the plug-in then offers no window, and a host that asks for one anyway
// gets none, where it would have embedded ours on a connection that never opened.
TEST_P(Hosted, WindowsOpenAndCloseWhileItPlays) {
    const bool displayIsThere = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    Loaded synth(instrument), neighbour(instrument);
    ASSERT_TRUE(synth.player.selectProgram("Bare Saw"));
    synth.player.noteOn(69);
    for (auto* shown : {&synth, &neighbour, &synth}) {
        EXPECT_EQ(shown->plugin->hasEditor(), displayIsThere);
        std::unique_ptr<juce::AudioProcessorEditor> window(shown->plugin->createEditorIfNeeded());
        if (!displayIsThere) {
            EXPECT_FALSE(window);
            EXPECT_TRUE(soundsAt(synth.player.render(0.25).left, 440, kRate));
            continue;
        }
        ASSERT_TRUE(window);
        window->addToDesktop(0);
        window->setVisible(true);
        pumpMessages(300);
        EXPECT_EQ(window->getLocalBounds(), juce::Rectangle(1024, 678));
        window.reset();
        EXPECT_TRUE(soundsAt(synth.player.render(0.25).left, 440, kRate));
    }
}

}  // namespace
