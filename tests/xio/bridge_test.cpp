// The bridge between a host's layers and the engine.
#include <gmock/gmock.h>

#include <thread>

#include "axio.h"
#include "axio_engine.h"
#include "axio_renderer.h"
#include "engine/support/allocation_guard.h"
#include "engine/support/bounded_run.h"
#include "engine/support/hostile_sounds.h"
#include "engine/support/signal.h"
#include "kiv_files.h"
#include "kiv_log.h"
#include "params/system.h"
#include "support/mouse.h"

namespace {

// Drives an axio bridge through a pretended host layer and checks what arrives in the engine, the
// sample buffers, the meters and the log. The fixture hands its HostLayer to create(), which
// leaves the render and notify callbacks in the layer; process() then calls render directly, in
// the part of a host's audio thread. Log and preferences are opened before the bridge and closed
// after it. The tests at the end need no bridge: they run the level stage on its own and feed the
// sound file reader valid, damaged and lying files.
constexpr float kRate = 48000;
// This is -180 dB. Engine output that should be silent is held against this bound, not against
// exact zero.
constexpr float kInaudible = 1e-9f;

// An audio layer that the test drives, as a plug-in host would.
struct HostLayer : kivax {
    // Only stores the callbacks and their data; no thread starts here, so audio runs just when a
    // test calls render. The device index, rate and size arguments play no part.
    KivResultCode open(int, KivAudioCallback audio, KivNotifyCallback notice, void* userData, int, int) override {
        std::tie(render, notify, data) = std::tie(audio, notice, userData);
        return KIV_OK;
    }
    KivResultCode close() override {
        onClose();
        return KIV_OK;
    }
    KivResultCode start() override { return KIV_OK; }
    KivResultCode stop() override { return KIV_OK; }
    float getSampleRate() override { return kRate; }
    int getBufferSize() override { return kDefaultBufferSize; }

    // Filled by open(), so they may be used only after create() has opened the layer.
    KivAudioCallback render;
    KivNotifyCallback notify;
    void* data;
    // The default does nothing, so that close() can call it unconditionally; an empty
    // std::function would throw. A test replaces it to look at the engine in the middle of
    // destroy().
    std::function<void()> onClose = [] {};
};

struct Bridge : testing::Test {
    Bridge() {
        kivLogInit();
        kivPrefsInit();
        // EXPECT, since a fatal assertion returns from its function and does not compile in a
        // constructor.
        EXPECT_EQ(bridge.create(0, {std::unique_ptr<kivax>(host), nullptr, kPrefPrefixPlugin}), KIV_OK);
    }

    ~Bridge() override {
        // Called explicitly because the member's own destructor runs after this body, when
        // preferences and log are already gone.
        bridge.destroy();
        kivPrefsExit();
        kivLogExit();
    }

    // In place, with `input` on every channel.
    std::vector<Signal> process(int frames, std::vector<kivMediaEvent> events = {}, float input = 0, int channels = 2) {
        std::vector<Signal> buffers(size_t(channels), Signal(size_t(frames), input));
        KIVAX_AUDIO_BLOCK block{frames, channels, channels};
        for (int i = 0; i < channels; ++i) block.inputs[i] = block.outputs[i] = buffers[size_t(i)].data();
        // The list borrows the storage of `events`. That is a by-value parameter, so whatever the
        // callback does to the entries stays in this copy.
        kivMediaEventList list{int(events.size()), events.data()};
        host->render(block, host->data, &list, nullptr);
        return buffers;
    }

    float systemParam(int index) {
        // NaN equals nothing, so a parameter that is never written fails the comparison instead of
        // passing as a leftover 0.
        float value = NAN;
        bridge.dspParamGet(0, kVornSlot_System, 0, index, value);
        return value;
    }

    // Key 69 is the A at 440 Hz, the pitch that the long-buffer test measures. The offset counts
    // frames from the start of the block.
    static kivMediaEvent noteAt(int offset) {
        auto note = kivMakeNoteEvent(kEvent_NoteOn, 69, 100);
        note.sampleOffset = offset;
        return note;
    }

    // Reads the log file from disk on each call, so an error counts only once it has been written
    // out, and the count is a running total.
    static int errorsLogged(const char* about = "") {
        juce::StringArray lines;
        kivUserDataDir().getChildFile("kiv/quorvelin.log").readLines(lines);
        return int(std::ranges::count_if(
            lines, [&](auto& line) { return line.startsWith("KIVERR") && line.contains(about); }));
    }

    // The unique_ptr in the constructor gives the layer to the bridge. This is a borrowed pointer:
    // never delete it, and do not use it after bridge.destroy().
    HostLayer* host = new HostLayer;
    axio bridge;
};

TEST_F(Bridge, LivesAndDiesBesideAnother) {
    EXPECT_EQ(errorsLogged(), 0);
    EXPECT_EQ(bridge.create(0), KIV_ERR_INST_ALREADY_INITIALIZED);
    axio other;
    ASSERT_EQ(other.create(1), KIV_OK);

    // Starts as an error, so that the check below also fails if the layer is never closed.
    KivResultCode engineAtClose = KIV_ERR_FAILED;
    // The index is captured by value beforehand because getInstanceIndex() answers -1 after
    // destroy(). An event accepted here shows that the engine instance outlives the layer, which
    // could still ask for audio until it is closed.
    host->onClose = [&, instance = bridge.getInstanceIndex()] { engineAtClose = VornSyn_Event(instance, {}); };
    EXPECT_EQ(bridge.destroy(), KIV_OK);
    EXPECT_GE(engineAtClose, KIV_OK);
    EXPECT_EQ(other.allNotesOff(), KIV_OK);

    // Not 0, so that the 0 expected below proves that the failing call still writes its result.
    int count = 1;
    EXPECT_EQ(bridge.getInstanceIndex(), -1);
    EXPECT_EQ(bridge.allNotesOff(), KIV_ERR_INST_NOT_INITIALIZED);
    EXPECT_EQ(bridge.axio_AudioGetNumInputs(count), KIV_ERR_OBJ_NOT_INITIALIZED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bridge.destroy(), KIV_ERR_INST_NOT_INITIALIZED);
    other.destroy();
    EXPECT_EQ(bridge.create(0), KIV_OK);
}

TEST_F(Bridge, SettingsReachTheEngine) {
    EXPECT_EQ(systemParam(sysblock::kSampleRate), kRate);
    EXPECT_EQ(systemParam(sysblock::kVoiceLimit), 32);
    EXPECT_EQ(systemParam(sysblock::kProcBufSet), 5);

    EXPECT_EQ(host->notify(host->data, kNoticeSampleRate, 8000), KIV_OK);
    // The two voice preferences differ only in their first letter and get values far apart, so the
    // 64 read below cannot be the 4. Neither 100 nor 9 arrives unchanged: they read back as 64 and
    // 0, and the rate of 8000 as 64000, eight times as much.
    kivPrefsSetInt("mprefXVoc", 4);
    kivPrefsSetInt("kprefXVoc", 100);
    kivPrefsSetInt("kprefBfSz", 9);
    bridge.reapplyEnginePrefs();
    EXPECT_EQ(systemParam(sysblock::kSampleRate), 64000);
    EXPECT_EQ(systemParam(sysblock::kVoiceLimit), 64);
    EXPECT_EQ(systemParam(sysblock::kProcBufSet), 0);

    // One setting spreads over two engine parameters: kClockSource is 1 for a mode above 0,
    // kSyncMode only for one above 1. The checks therefore rest on the numeric values of the
    // modes.
    for (const int mode : {kSyncExternalBeat, kSyncExternal, kSyncInternal}) {
        bridge.onPrefsChanged(kAxioMsgSyncMode, mode);
        EXPECT_EQ(systemParam(sysblock::kClockSource), mode > 0);
        EXPECT_EQ(systemParam(sysblock::kSyncMode), mode > 1);
    }
}

TEST_F(Bridge, ALongBufferIsRenderedWholeWithItsEventsInPlace) {
    // Lies beyond kAxioMaxFrames, so a note that is placed relative to anything but the start of
    // the whole buffer sounds at the wrong time.
    constexpr size_t kOnset = kAxioMaxFrames + 1024;
    // Like the transport, the kill stands last but is due first.
    const auto out = process(40000, {noteAt(kOnset), kivMakeNoteKillEvent()}, 0.5f, 6);
    const std::span<const float> left = out[0];
    EXPECT_LT(peak(left.first(kOnset)), kInaudible);
    EXPECT_GT(peak(left.subspan(kOnset, 256)), kInaudible);
    // The last 4800 frames are 0.1 s, which holds exactly 44 cycles of 440 Hz.
    EXPECT_GT(amplitudeAt(left.last(4800), 440, kRate), 0.01);
    // These buffers went in holding 0.5, as input and output share memory. Exact zeros mean that
    // the callback cleared them; otherwise the input would leak out.
    for (size_t channel = 2; channel < out.size(); ++channel) EXPECT_EQ(peak(out[channel]), 0) << channel;
}

TEST_F(Bridge, AFailingRenderIsSilentAndLoggedOnceFromTheMessageThread) {
    // Frees the engine instance behind the bridge's back, so that rendering fails while the bridge
    // still counts itself as created.
    VornSyn_InstFree(bridge.getInstanceIndex());
    for (int round = 0; round < 3; ++round) {
        for (const auto& channel : process(64, {}, 0.5f)) EXPECT_EQ(peak(channel), 0);
        // In round 0 nothing may be logged yet, as the render call itself must not write. Later
        // rounds expect exactly 1, so the failures of earlier rounds have added no second line.
        EXPECT_EQ(errorsLogged("VornSyn_Shred"), round > 0);
        // Pumps at least once even when the line is already there, which gives a wrongly repeated
        // message the chance to appear before the next round counts.
        do pumpMessages(30);
        while (errorsLogged("VornSyn_Shred") == 0);
    }
}

TEST_F(Bridge, GainsLieAroundTheHooksAndFeedTheMeters) {
    struct Seen {
        float input, output;
    } seen;
    // Notes the first input frame and the last output frame as they stand between the two gains.
    // The lambda captures nothing, so that it converts to a plain function pointer; `seen` travels
    // as the context.
    bridge.addRenderHook(
        [](const KIVAX_AUDIO_BLOCK& block, void* context, kivMediaEventList*) {
            *static_cast<Seen*>(context) = {block.inputs[0][0], block.outputs[0][block.frames - 1]};
        },
        &seen);
    process(1000, {noteAt(0)}, 0.5f);
    // The input gain is silent until it is set: 0.5 goes in and the hook sees 0.
    EXPECT_EQ(seen.input, 0);

    bridge.setInputLevelPan(0, 0);
    bridge.setOutputLevelPan(-20, -1);
    process(int(kRate * AxioLevels::kGlideSeconds), {}, 0.5f);  // the new gains glide in
    // Reading lets the meter start afresh with the next block; without this the louder peaks from
    // the glide would still be held.
    bridge.getOutputMeterDb(0);
    const auto out = process(1000, {}, 0.5f);
    // Centre pan at 0 dB scales each side by sqrt(0.5), so 0.5 becomes 0.354. At the output, -20
    // dB is a factor of 0.1 on the left, and hard left leaves the right 100 dB down, not at zero.
    EXPECT_NEAR(seen.input, 0.5 * std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(out[0].back() / seen.output, 0.1, 1e-6);
    EXPECT_NEAR(peak(out[1]) / peak(out[0]), 1e-5, 1e-6);
    // The maximum, not the peak: the meter follows positive samples only, which is also why a
    // block of -0.25 reads as silence below.
    EXPECT_NEAR(bridge.getOutputMeterDb(0), decibels(std::ranges::max(out[0])), 1e-3);

    process(10, {}, 0.25f);  // the peak is held until it has been read
    // 0.354 is -9.03 dB, from the earlier blocks; the 0.25 just played would give about -15. A
    // second reading agrees, since the value is dropped by the next block and not by the reading.
    EXPECT_NEAR(bridge.getInputMeterDb(1), -9.03, 0.01);
    EXPECT_NEAR(bridge.getInputMeterDb(1), -9.03, 0.01);
    process(10, {}, -0.25f);
    EXPECT_EQ(bridge.getInputMeterDb(1), kAxioSilenceDb);
    EXPECT_EQ(bridge.getInputMeterDb(4), kAxioSilenceDb);

    process(500, {}, 0, 1);
    EXPECT_EQ(bridge.getOutputMeterDb(1), bridge.getOutputMeterDb(0));
    EXPECT_GT(bridge.getCpuLoad(), 0);
}

// The gain runs outside the engine's flush-to-zero scope; whatever the length and alignment of a buffer, no product
// below the smallest normal float leaves it, and every other product is exact.
TEST(Levels, KeepEverySubnormalFromTheirOutputAtAnyLengthAndOffset) {
    constexpr float kSmallest = std::numeric_limits<float>::min();
    AxioLevels levels{0, 1};
    levels.setLevelPan(-3, 0.3f);
    // Runs the whole glide first. While the gain still moves, outputs would not match the constant
    // gain computed below.
    std::vector<float> glide(size_t(levels.getGlideFrames()));
    levels.process(0, glide.data(), glide.data(), int(glide.size()));
    std::vector<float> in(64);
    for (size_t i = 0; i < in.size(); ++i) {
        const float scales[] = {kSmallest, 1.5f * kSmallest, 0.25f * kSmallest, 3e-39f, 1e-3f, -0.5f, -kSmallest, 0};
        // The scales repeat every 8 samples and the sign flips every 3, so within 24 samples each
        // scale occurs with both signs.
        in[i] = scales[i % std::size(scales)] * (i % 3 == 1 ? -1.0f : 1.0f);
    }
    for (const bool inPlace : {false, true}) {
        for (size_t offset = 0; offset < 4; ++offset) {
            // Lengths 0 to 20 one by one, then steps of 11: 31, 42, 53 and, at offset 0, 64. Each
            // short remainder of a loop that works in groups is met.
            for (size_t frames = 0; frames + offset <= in.size(); frames += frames < 20 ? 1 : 11) {
                SCOPED_TRACE(testing::Message()
                             << "in place " << inPlace << ", offset " << offset << ", frames " << frames);
                std::vector<float> out = in;
                const float* from = inPlace ? out.data() + offset : in.data() + offset;
                levels.process(0, from, out.data() + offset, int(frames));
                float gainRight;
                const float gain = axioPanLaw(-3, 0.3f, gainRight);
                float largest = 0;
                for (size_t i = offset; i < offset + frames; ++i) {
                    const float expected = std::abs(in[i] * gain) < kSmallest ? 0 : in[i] * gain;
                    ASSERT_EQ(out[i], expected) << i;
                    largest = std::max(largest, expected);
                }
                // Taking the meter also clears it for the next pass. With no frames or no positive
                // sample `largest` stays 0, which gives the silence value.
                EXPECT_EQ(levels.takeMeterDb(0), juce::Decibels::gainToDecibels(largest, kAxioSilenceDb));
            }
        }
    }
}

TEST_F(Bridge, DeferredGeneratorNotesSoundAfterTheClockPing) {
    ASSERT_EQ(bridge.dspPropSet(0, kVornSlot_Generator, 0, kVornPropID_ObjID, int32_t(kVornType_Arpeggiator)), KIV_OK);
    ASSERT_EQ(bridge.dspParamSet(0, kVornSlot_System, 0, sysblock::kTrakEvents, 1), KIV_OK);
    ASSERT_EQ(bridge.dspTrakGeenEnable(true), KIV_OK);
    EXPECT_LT(peak(process(1024, {noteAt(0)})[0]), kInaudible);
    pumpMessages(300);
    // This block carries no event, so what sounds must be the note of the first block, held back
    // until the messages were pumped.
    EXPECT_GT(peak(process(1024)[0]), 0.001);
}

TEST_F(Bridge, RemovingAHookWaitsForItsRunningCall) {
    enum { kIdle, kEntered, kLeft };
    std::atomic<int> state = kIdle;
    const AxioRenderHook slow = [](const KIVAX_AUDIO_BLOCK&, void* context, kivMediaEventList*) {
        auto& shared = *static_cast<std::atomic<int>*>(context);
        shared = kEntered;
        juce::Thread::sleep(20);
        shared = kLeft;
    };
    bridge.addRenderHook(slow, &state);
    {
        const std::jthread audio([this] { process(64); });
        while (state == kIdle) std::this_thread::yield();
        // The hook is known to be running and still sleeps. Removal may return only after it has
        // left, since a caller may free the context straight afterwards.
        EXPECT_EQ(bridge.removeRenderHook(slow, &state), KIV_OK);
        EXPECT_EQ(state, kLeft);
    }
    EXPECT_EQ(bridge.removeRenderHook(slow, &state), KIV_ERR_NOT_FOUND);
    // The same hook and context may be added repeatedly, and each takes a place of its own. Four
    // fit; the fifth is refused.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bridge.addRenderHook(slow, &state), KIV_OK);
    EXPECT_EQ(bridge.addRenderHook(slow, &state), KIV_ERR_NOMORE_INSTANCES);
}

TEST_F(Bridge, TheCallbackAllocatesNothingAndTouchesOnlyItsFrames) {
    Signal left(40000, 7), right = left;
    // The sizes must rise: right[frames] is a guard still holding 7 only because no earlier,
    // longer run has written there. 39999 leaves the last sample of 40000 as guard.
    for (const int frames : {0, 1, 100, 39999}) {
        // The first event is due one past the last frame, and the list is out of order. It must
        // still be consumed, which shows as kEvent_Empty.
        kivMediaEvent events[] = {noteAt(frames), noteAt(0)};
        kivMediaEventList list{2, events};
        const KIVAX_AUDIO_BLOCK block{frames, 1, 2, {left.data()}, {left.data(), right.data()}};
        EXPECT_EQ(heapCallsIn([&] { host->render(block, host->data, &list, nullptr); }), 0) << frames;
        EXPECT_EQ(right[size_t(frames)], 7);
        EXPECT_EQ(events[0].code, kEvent_Empty) << frames;
    }
}

TEST(SoundFile, DecodesWaveAndAiffAndRefusesTheRest) {
    const auto file = kivUserDataDir().getChildFile(juce::String::fromUTF8("klänge"));
    const auto read = [&](const juce::MemoryBlock& bytes, VornSoundData& sound) {
        EXPECT_EQ(kivWriteFile(file, bytes), KIV_OK);
        return axioReadSoundFile(file.getFullPathName().toRawUTF8(), sound);
    };
    const Signal tone = sine(1000, 440, 22050, 0.5f), click = impulse(1000, -0.5f);
    const float* channels[] = {tone.data(), click.data()};

    juce::WavAudioFormat wave;
    juce::AiffAudioFormat aiff;
    for (const auto& [format, bits] : {std::pair<juce::AudioFormat*, int>{&wave, 16}, {&wave, 32}, {&aiff, 24}}) {
        juce::MemoryBlock bytes;
        // The writer owns the stream and completes the header when it is deleted, at the end of
        // this statement. Only then is `bytes` a whole file.
        std::unique_ptr<juce::AudioFormatWriter>(
            format->createWriterFor(new juce::MemoryOutputStream(bytes, false), 22050, 2, bits, {}, 0))
            ->writeFromFloatArrays(channels, 2, 1000);
        VornSoundData sound;
        ASSERT_EQ(read(bytes, sound), KIV_OK);
        EXPECT_EQ(sound.sampleRate, 22050);
        EXPECT_THAT(sound.channels.at(0), testing::Pointwise(testing::FloatNear(1e-4f), tone));
        EXPECT_THAT(sound.channels.at(1), testing::Pointwise(testing::FloatNear(1e-4f), click));

        // No damage to the header may crash the reader or make it believe in more samples than there are.
        for (size_t at = 0; at < 120; ++at)
            for (const char value : {'\x00', '\x7F', '\xFF'}) {
                auto damaged = bytes;
                damaged[at] = value;
                file.replaceWithData(damaged.getData(), damaged.getSize());
                axioReadSoundFile(file.getFullPathName().toRawUTF8(), sound);
                // A sample takes at least one byte, so a file cannot hold more samples per channel
                // than it has bytes.
                ASSERT_LE(sound.channels[0].size(), bytes.getSize());
            }
    }

    VornSoundData sound;
    EXPECT_EQ(read(juce::MemoryBlock(100, true), sound), KIV_ERR_FILE_FORMATNOTSUPPORTED);
    EXPECT_EQ(read(juce::MemoryBlock("RIFF\0\0\0\0WAVE", 12), sound), KIV_ERR_FILE_FORMATNOTSUPPORTED);
    EXPECT_EQ(axioReadSoundFile("relative.wav", sound), KIV_ERR_FILE_BADPATH);
    EXPECT_EQ(axioReadSoundFile("/no/such.wav", sound), KIV_ERR_FILE_NOTEXIST);
    EXPECT_TRUE(sound.channels.empty());
}

// The decoder sees the format and the samples alone, so that no count in another chunk can hold it up, and no frame
// wider than it takes at once reaches it: each of these loads its sound or is refused within 100 ms of processor time
// and 10 MB, straight from the bridge's reader.
TEST(SoundFile, NoChunkThatLiesCanHoldTheReaderUp) {
    const auto file = kivUserDataDir().getChildFile("liar.wav");
    // The first four have frames just above 5760 bytes: 2881 channels of 2 bytes make 5762, 1921
    // of 3 make 5763, 1441 of 4 make 5764. The last two are narrow, but have one channel more than
    // the 64 that load below.
    for (const auto& bytes : {hostile::waveOf(2881, 16), hostile::waveOf(1921, 24), hostile::waveOf(1441, 32),
                              hostile::aiffOf(2881, 16), hostile::waveOf(65, 16), hostile::aiffOf(65, 8)}) {
        ASSERT_EQ(kivWriteFile(file, juce::MemoryBlock(bytes.data(), bytes.size())), KIV_OK);
        EXPECT_TRUE(runBounded(10 << 20,
                               [&] {
                                   VornSoundData sound;
                                   return axioReadSoundFile(file.getFullPathName().toRawUTF8(), sound) ==
                                          KIV_ERR_FILE_FORMATNOTSUPPORTED;
                               })
                        .finished)
            << bytes.size() << " bytes";
    }
    // Many channels that each fit: the first two sound.
    for (const auto& bytes :
         {hostile::waveOf(64, 16, 10), hostile::aiffOf(64, 24, 10), hostile::waveOf(2, 32, 10, 44100, 3)}) {
        ASSERT_EQ(kivWriteFile(file, juce::MemoryBlock(bytes.data(), bytes.size())), KIV_OK);
        VornSoundData sound;
        ASSERT_EQ(axioReadSoundFile(file.getFullPathName().toRawUTF8(), sound), KIV_OK) << bytes.size();
        EXPECT_EQ(sound.channels.size(), 2u);
        EXPECT_EQ(sound.channels.at(0).size(), 10u);
    }
    for (const auto& [name, bytes] : hostile::many()) {
        ASSERT_EQ(kivWriteFile(file, juce::MemoryBlock(bytes.data(), bytes.size())), KIV_OK);
        const BoundedRun run = runBounded(10 << 20, [&] {
            VornSoundData sound;
            const auto result = axioReadSoundFile(file.getFullPathName().toRawUTF8(), sound);
            // Refusing is as good as loading; a loaded sound must have at most two channels and no
            // more samples than the file has bytes.
            return result < KIV_OK || (sound.channels.size() <= 2 && sound.channels.at(0).size() <= bytes.size());
        });
        EXPECT_TRUE(run.finished) << name;
        EXPECT_LT(run.milliseconds, 100) << name;
    }
    VornSoundData sound;
    // Reads what the loop wrote last, so the final entry of hostile::many() has to be a loadable
    // sound of 100 samples whose second is 0.5.
    ASSERT_EQ(axioReadSoundFile(file.getFullPathName().toRawUTF8(), sound), KIV_OK);
    EXPECT_EQ(sound.channels.at(0).size(), 100u);
    EXPECT_NEAR(sound.channels[0][1], 0.5, 1e-4);
}

}  // namespace
