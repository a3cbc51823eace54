// The standalone program's layers, on pretended devices and on a JACK server.
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include "axio.h"
#include "axio_engine.h"
#include "engine/support/signal.h"
#include "kiv_files.h"
#include "kivax_juce.h"
#include "kivcx_juce.h"
#include "params/system.h"
#include "support/mouse.h"

namespace {

// A device that never calls for audio. One that has "96" in its name runs at 96 kHz, and a "Busy" one fails to open.
struct FakeDevice : juce::AudioIODevice {
    // The driver passes the output and input names joined, so a marker in either one takes effect:
    // "Speakers" with "Busy mic" becomes "SpeakersBusy mic" and fails to open.
    explicit FakeDevice(const juce::String& names) : AudioIODevice(names, "Fake") {}

    // JUCE reports a failed open by a non-empty error text; an empty one means success.
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override {
        return name.contains("Busy") ? "busy" : "";
    }
    // Announces the device at once, on the caller's thread, which is how a layer can learn the
    // sample rate although no audio callback ever follows.
    void start(juce::AudioIODeviceCallback* callback) override { callback->audioDeviceAboutToStart(this); }
    double getCurrentSampleRate() override { return name.contains("96") ? 96000 : 48000; }

    void close() override {}
    void stop() override {}
    bool isOpen() override { return true; }
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    juce::StringArray getOutputChannelNames() override { return {"1", "2"}; }
    juce::StringArray getInputChannelNames() override { return {"1", "2"}; }
    // A bit mask: 3 sets bits 0 and 1, the two channels named above.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    juce::Array<double> getAvailableSampleRates() override { return {getCurrentSampleRate()}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256}; }
    int getDefaultBufferSize() override { return 256; }
    int getCurrentBufferSizeSamples() override { return 256; }
    int getCurrentBitDepth() override { return 24; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

struct FakeDriver : juce::AudioIODeviceType {
    FakeDriver() : AudioIODeviceType("Fake") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputs) const override { return wantInputs ? inputs : outputs; }
    // The first name in the list is the default, so "Speakers" is what a start without a usable
    // stored choice falls back to.
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& out, const juce::String& in) override {
        return new FakeDevice(out + in);
    }

    juce::StringArray inputs, outputs;
};

struct FakeMidi : kivcx_juce {
    juce::Array<juce::MidiDeviceInfo> availableInputs() override { return plugged; }
    // Compares the identifier, not the name shown to the user; the device called "Busy" is the one
    // refused.
    bool enableInput(const juce::String& identifier) override { return identifier != "busy"; }

    using Info = juce::MidiDeviceInfo;
    // Open to the tests, which unplug a device while the layer is running.
    juce::Array<Info> plugged{Info("Keys", "k"), Info("Busy", "busy"), Info("Pads", "p")};
};

struct Devices : testing::Test {
    // Preferences stay open for the whole test, so a choice stored in one startWith() is found by
    // the next, as between two runs of the program.
    Devices() { kivPrefsInit(); }

    ~Devices() override {
        bridge.destroy();
        kivPrefsExit();
    }

    // A fresh run of the program on a machine with these devices.
    void startWith(const juce::StringArray& inputs, const juce::StringArray& outputs) {
        bridge.destroy();
        // Holders of a SharedResourcePointer share one object, which dies with the last of them.
        // Keeping one here holds the manager and its fake driver alive until the layer is up.
        const juce::SharedResourcePointer<juce::AudioDeviceManager> manager;
        auto driver = std::make_unique<FakeDriver>();
        driver->inputs = inputs;
        driver->outputs = outputs;
        manager->addAudioDeviceType(std::move(driver));
        // Owned by the bridge from create() on. The pointer is valid only until the next
        // startWith(), which makes a new layer.
        midi = new FakeMidi;
        ASSERT_EQ(bridge.create(0, {std::make_unique<kivax_juce>(), std::unique_ptr<kivcx>(midi)}), KIV_OK);
        ASSERT_EQ(bridge.startDevices(), KIV_OK);
    }

    // Walks the indices until `get` fails and joins the names of the devices whose flag `mark` is
    // set. Two marked devices would show as one run-together name, so a comparison with a single
    // name also proves that no other is marked.
    template <typename Device>
    juce::String marked(KivResultCode (axio::*get)(int, Device&), bool Device::*mark) {
        juce::String names;
        Device device;
        for (int i = 0; (bridge.*get)(i, device) == KIV_OK; ++i)
            if (device.*mark) names += device.name;
        return names;
    }

    juce::String input() { return marked(&axio::axio_AudioGetInput, &KIVAX_AUDIO_DEVICE::current); }
    juce::String output() { return marked(&axio::axio_AudioGetOutput, &KIVAX_AUDIO_DEVICE::current); }
    juce::String midiInput() { return marked(&axio::axio_MidiGetInput, &KIVCX_MIDI_DEVICE::open); }

    float engineRate() {
        float rate = 0;
        bridge.dspParamGet(0, kVornSlot_System, 0, sysblock::kSampleRate, rate);
        return rate;
    }

    axio bridge;
    FakeMidi* midi = nullptr;
};

TEST_F(Devices, StartUpWorksWithWhateverThereIs) {
    ASSERT_EQ(bridge.create(0, AxioSetup::withDevices()), KIV_OK);  // this machine's own
    EXPECT_EQ(bridge.startDevices(), KIV_OK);

    startWith({}, {});
    // Without devices, each of the three lists still has a marked entry that stands for none.
    EXPECT_EQ(input() + output() + midiInput(), "< none >< none >< none >");
    // No input at all and an input that fails to open must end alike: the output runs alone at its
    // 48 kHz.
    for (const juce::StringArray& inputs : {juce::StringArray(), juce::StringArray("Busy mic")}) {
        startWith(inputs, {"Speakers"});
        EXPECT_EQ(input() + output(), "< none >Speakers");
        EXPECT_EQ(engineRate(), 48000);
    }
}

TEST_F(Devices, AnAudioChoiceIsKeptAndAFailedOneCostsNothing) {
    const juce::StringArray outputs{"Speakers", "Studio 96", "Busy"};
    startWith({"Mic"}, outputs);
    // Entries count from the one for no device: +1 is "Speakers", +2 "Studio 96", +3 "Busy".
    EXPECT_EQ(bridge.audioOpenOutputDevice(kAudioOutputNone + 2), KIV_OK);
    EXPECT_EQ(engineRate(), 96000);  // already: the device's first buffer is rendered at its rate
    EXPECT_EQ(bridge.audioOpenOutputDevice(kAudioOutputNone + 3), KIV_ERR_AUDIO_FAILCREATE);
    // The failed choice changed neither the input nor the output that was running before.
    EXPECT_EQ(input() + output(), "MicStudio 96");
    EXPECT_EQ(bridge.audioOpenInputDevice(kAudioInputNone), KIV_OK);
    EXPECT_EQ(input() + output(), "< none >Studio 96");
    EXPECT_EQ(bridge.audioSetCurSystemIndex(1), KIV_ERR_OBJ_IS_NOT_FOUND);

    startWith({"Mic"}, {"Speakers"});  // unplugged for one run
    // Falling back to the default must not overwrite the stored choice, or "Studio 96" would not
    // return in the next run.
    EXPECT_EQ(output(), "Speakers");
    startWith({"Mic"}, outputs);
    EXPECT_EQ(output(), "Studio 96");
    EXPECT_EQ(engineRate(), 96000);
}

TEST_F(Devices, OnlyAMidiInputThatOpensIsMarkedAndStored) {
    startWith({}, {});
    EXPECT_EQ(bridge.midiInputOpenDevice(kMidiDeviceNone + 1), KIV_OK);
    EXPECT_EQ(bridge.midiInputOpenDevice(kMidiDeviceNone + 1), KIV_ERR_MIDI_DEV_ALREADY_ACTIVE);
    // Three devices are plugged in, so +4 lies beyond the list.
    EXPECT_EQ(bridge.midiInputOpenDevice(kMidiDeviceNone + 4), KIV_ERR_INVALID_PARAM);
    EXPECT_EQ(midiInput(), "Keys");

    // Takes "Pads" away after the start. Its index is still accepted but the device is gone, hence
    // KIV_ERR_NOT_FOUND and not the KIV_ERR_INVALID_PARAM of an index outside the list.
    midi->plugged.removeLast();
    EXPECT_EQ(bridge.midiInputOpenDevice(kMidiDeviceNone + 3), KIV_ERR_NOT_FOUND);
    EXPECT_EQ(bridge.midiInputOpenDevice(kMidiDeviceNone + 2), KIV_ERR_MIDI_DEV_NOT_ACTIVE);
    EXPECT_EQ(midiInput(), kNoDeviceName);

    // The failed attempts left no input open, but they were not stored either, so the next run
    // opens "Keys" again.
    startWith({}, {});
    EXPECT_EQ(midiInput(), "Keys");
}

TEST(MidiLayer, PassesShortMessagesAndDropsSysEx) {
    using Bytes = std::vector<std::array<int, 3>>;
    Bytes received;
    kivcx_juce layer;
    const auto collect = [](kivMediaEvent event, void* list) {
        static_cast<Bytes*>(list)->push_back({event.dataA, event.dataB, event.dataC});
        return KIV_OK;
    };
    layer.open(0, collect, nullptr, &received);
    for (const auto& message : {juce::MidiMessage::createSysExMessage("abc", 3), juce::MidiMessage::programChange(2, 5),
                                juce::MidiMessage::midiClock()})
        layer.handleIncomingMidiMessage(nullptr, message);
    // Three messages go in and two come out. Program change 5 on channel 2 has status 0xC0 + 1 =
    // 0xC1; bytes that a short message lacks arrive as 0.
    EXPECT_EQ(received, (Bytes{{0xC1, 5, 0}, {0xF8, 0, 0}}));
}

// JACK's dummy server at 48 kHz, under a name of its own. It waits for its clients, so a busy machine drops nothing.
class JackServer {
public:
    JackServer() {
        const auto name = "quorvelin-test-" + std::to_string(getpid());
        // Set before the spawn and before a client connects: this process and the JACK tools it
        // starts find the server by this variable. The process id keeps parallel runs apart.
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const char* command[] = {"jackd", "-n",    name.c_str(), "--no-realtime", "--sync", "--silent", "-t",   "5000",
                                 "-d",    "dummy", "-r",         "48000",         "-p",     "1024",     nullptr};
        // On failure `process` must be 0, which the destructor skips: kill() with 0 would signal
        // this program's whole process group.
        if (posix_spawnp(&process, command[0], nullptr, nullptr, const_cast<char**>(command), environ) != 0)
            process = 0;
    }

    ~JackServer() {
        // Waits for the server to end, so that no zombie remains and the next step does not
        // overlap with its shutdown.
        if (process != 0 && kill(process, SIGTERM) == 0) waitpid(process, nullptr, 0);
        unsetenv("JACK_DEFAULT_SERVER");
    }

    bool comesUp() const { return process != 0 && std::system("jack_wait -w -t 20 >/dev/null 2>&1") == 0; }

private:
    pid_t process = 0;
};

TEST(Jack, ANoteFromTheMidiLayerIsRecordedInTuneAndWithoutGaps) {
    // Declared before the bridge and so destroyed after it; the server outlives its client.
    const JackServer server;
    ASSERT_TRUE(server.comesUp());
    axio bridge;
    ASSERT_EQ(bridge.create(0, AxioSetup::withDevices()), KIV_OK);
    KIVX_SYSTEM system;
    for (int i = 0; bridge.audioGetSystem(i, system) == KIV_OK; ++i)
        if (system.name == "JUCE : JACK") bridge.audioSetCurSystemIndex(i);
    bridge.startDevices();
    pumpMessages(100);
    // No note-off follows, so the note is held through the whole recording. The cast relies on
    // withDevices() having made a kivcx_juce.
    static_cast<kivcx_juce*>(bridge.getMidiLayer())
        ->handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(3, 69, juce::uint8(100)));

    const auto path = kivUserDataDir().getChildFile("take.wav").getFullPathName();
    // Returns only when the 3 s have been recorded.
    ASSERT_EQ(std::system(("jack_rec -f '" + path + "' -d 3 -B 262144 Quorvelin:out_1 >/dev/null").toRawUTF8()), 0);
    VornSoundData take;
    ASSERT_EQ(axioReadSoundFile(path.toRawUTF8(), take), KIV_OK);
    // 120,000 samples are 2.5 s, which allows for a take somewhat shorter than 3 s.
    ASSERT_GE(take.channels[0].size(), 120'000u);

    // The last 1.5 s, well clear of the note's onset.
    const auto held = std::span<const float>(take.channels[0]).last(72'000);
    const double level = amplitudeAt(held, 440, 48000);
    EXPECT_GT(level, 0.01);
    // Over 1.5 s, 438 and 442 Hz each differ from 440 by exactly 3 cycles, so a steady 440 Hz tone
    // contributes next to nothing there and a detuned one stands out.
    for (const double other : {220.0, 438.0, 442.0}) EXPECT_LT(amplitudeAt(held, other, 48000), level / 10) << other;

    // Eleven cycles last exactly 1200 samples, so a lost or repeated buffer would break the repetition.
    Signal change;
    for (size_t i = 1200; i < held.size(); ++i) change.push_back(held[i] - held[i - 1200]);
    // A lost buffer of 1024 frames would skip 9.39 cycles and leave the sine 0.39 of a cycle out
    // of step, a difference of nearly twice the peak. The twentieth allowed leaves room for slow
    // changes in level.
    EXPECT_LT(peak(change), peak(held) / 20);
}

}  // namespace
