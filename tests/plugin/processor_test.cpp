/*
 * Drives the plug-in's processor as a host would, with blocks, MIDI, transport, parameters and
 * saved states, and checks what comes out. The HostToBridge tests put their own callbacks on the
 * audio layer, so they see the events and notices that the processor passes on, before an engine
 * turns them into sound. The Processor tests leave the real engine in place and judge it by its
 * voices and its output. The remaining tests measure how long the factory kits ring, and restore
 * states whose sound files have been swapped for bad ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <thread>

#include "compiler/audition.h"
#include "dlg/zuxdlgman.h"
#include "engine/support/bounded_run.h"
#include "engine/support/hostile_sounds.h"
#include "kiv_files.h"
#include "kiv_log.h"
#include "kivapp.h"
#include "kivqir/kivqir_db.h"
#include "params/controls.h"
#include "params/system.h"
#include "plug_layers.h"
#include "plug_processor.h"
#include "plugin/real_time_watch.h"
#include "plugin/support/player.h"
#include "source/hostile_loads.h"
#include "support/mouse.h"

namespace {

using juce::MidiMessage;

// Takes the bridge's place, and records what the processor hands it.
class HostToBridge : public testing::Test {
protected:
    // The layer finds its processor by instance id, and gets this fixture back as the self pointer
    // of both static callbacks.
    HostToBridge() { layer.open(processor.getInstanceId(), onAudio, onNotice, this, 2, 2); }

    // Each call replaces the record, so a test sees the last block alone. The audio is left
    // untouched, which lets ChannelsBeyondTheInputBusAreCleared tell a passed channel from a
    // cleared one.
    static KivResultCode onAudio(const KIVAX_AUDIO_BLOCK&, void* self, kivMediaEventList* list,
                                 const kivTransportDetail* transport) {
        auto& test = *static_cast<HostToBridge*>(self);
        test.events.assign(list->events, list->events + list->count);
        test.transport = transport ? std::optional(*transport) : std::nullopt;
        return KIV_OK;
    }

    // Appends where onAudio replaces, so that a rate announced twice shows up as two entries.
    static KivResultCode onNotice(void* self, FourCC notice, float rate) {
        EXPECT_EQ(notice, kNoticeSampleRate);
        static_cast<HostToBridge*>(self)->notices.push_back(rate);
        return KIV_OK;
    }

    // Makes events comparable and printable as tuples. The data pointer is not among the fields,
    // so a test that cares about it checks it apart.
    static auto fields(const kivMediaEvent& e) {
        return std::tuple(e.code, e.sampleOffset, e.sourceTag, e.channel, e.dataA, e.dataB, e.valueA, e.valueB);
    }

    // At 44100 Hz this is about 44 frames.
    void oneBuffer() { player.render(0.001); }

    // The records are declared before the processor and the layer, so they outlive whatever may
    // still call back while those are destroyed.
    std::vector<kivMediaEvent> events;
    std::optional<kivTransportDetail> transport;
    std::vector<float> notices;
    jucePlugProcessor processor{"Quorvelin"};
    kivax_juce_plug layer;
    PluginPlayer player{processor, 44100};
};

TEST_F(HostToBridge, ShortMessagesBecomeEventsAndNoneComeBack) {
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(MidiMessage::noteOn(3, 60, juce::uint8(100)), 17);
    midi.addEvent(MidiMessage::createSysExMessage("\x01", 1), 18);
    midi.addEvent(MidiMessage::channelPressureChange(1, 9), 19);
    // Calls the processor directly, since the player would not show what is left in the MIDI
    // buffer.
    processor.processBlock(buffer, midi);

    EXPECT_TRUE(midi.isEmpty());
    ASSERT_EQ(events.size(), 2u);
    // Sample offsets survive and the velocity also comes as a fraction, 100 / 127. The SysEx
    // message at offset 18 has no event, so the pressure message follows at once.
    EXPECT_EQ(fields(events[0]), fields({kEvent_NoteOn, 17, kSource_Midi, 0, 60, 100, 0, 100 / 127.f}));
    EXPECT_EQ(fields(events[1]), fields({kEvent_Midi, 19, kSource_Midi, 0, 0xD0, 9}));
}

TEST_F(HostToBridge, AFloodLeavesRoomForTheTransport) {
    constexpr int kCapacity = jucePlugEvents::kCapacity;
    for (int i = 0; i < kCapacity + 476; ++i) player.noteOn(i % 128);
    player.play(120);
    oneBuffer();
    ASSERT_EQ(events.size(), size_t(kCapacity));
    EXPECT_EQ(events[0].code, kEvent_Transport);
    // The transport takes slot 0 and note i lands in slot i + 1, so the last slot holds note
    // kCapacity - 2. The surplus is dropped from the end.
    EXPECT_EQ(events[kCapacity - 1].dataA, (kCapacity - 2) % 128);
}

TEST_F(HostToBridge, TheTransportKeepsItsLastValidTempoAndPosition) {
    auto& position = player.position.emplace();
    oneBuffer();
    // The time signature is packed with the numerator in the upper 16 bits: 0x40004 is 4/4, and
    // 0x70008 below is 7/8. With nothing reported yet, the tempo is 120 and the position 0.
    EXPECT_EQ(fields(events.at(0)), fields({kEvent_Transport, 0, 2, 0, 0x40004, 0, 0, 120, 0}));

    position.setTimeSignature(juce::AudioPlayHead::TimeSignature{7, 8});
    position.setIsPlaying(true);
    position.setIsLooping(true);
    // The first report must stay first, as it sets the 96 and 12.5 that the others may not
    // disturb. Besides missing, zero, negative and non-finite values there are doubles that a
    // float cannot hold: 1e300 overflows and 1e-300 rounds to zero.
    const std::pair<juce::Optional<double>, juce::Optional<double>> reports[] = {
        {96.0, 12.5}, {{}, {}}, {0.0, NAN}, {-60.0, INFINITY}, {NAN, 1e300}, {1e300, -INFINITY}, {1e-300, {}}};
    for (const auto& [tempo, quarterNotes] : reports) {
        position.setBpm(tempo);
        position.setPpqPosition(quarterNotes);
        oneBuffer();
        EXPECT_EQ(fields(events.at(0)), fields({kEvent_Transport, 0, 2, 0, 0x70008, 10, 0, 96, 12.5}));
    }
}

// A float's step at quarter 100,000 is a 128th of a quarter. The position in full goes beside the list, and the event
// stays as it is, its float in place and its data pointer null.
TEST_F(HostToBridge, TheTransportTellsThePositionInFullAndWhereTheBarBegan) {
    oneBuffer();
    EXPECT_FALSE(transport) << "no play head, no transport";

    auto& position = player.position.emplace();
    position.setPpqPosition(100000.37);
    oneBuffer();
    ASSERT_TRUE(transport);
    EXPECT_EQ(events.at(0).code, kEvent_Transport);
    // The float holds 100000.3671875, the nearest 128th, while the transport beside it keeps the
    // double exactly.
    EXPECT_EQ(events[0].valueB, float(100000.37));
    EXPECT_EQ(events[0].data, nullptr);
    EXPECT_EQ(transport->quarterNotes, 100000.37);
    EXPECT_TRUE(std::isnan(transport->barStartQuarters)) << "the host did not say";

    position.setPpqPositionOfLastBarStart(99997.0);
    oneBuffer();
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->barStartQuarters, 99997.0);
    EXPECT_EQ(events.at(0).data, nullptr);
}

TEST_F(HostToBridge, EachNewRateIsAnnouncedOnce) {
    player.prepare(47952.048, 256);
    EXPECT_EQ(notices, std::vector{47952.048f});  // with no turn of the message loop

    // None of these goes through prepare. The repeated rate and the four unusable ones must add no
    // notice, and 96000 must add one although it is set twice.
    for (const double rate : {47952.048, 0.0, -1.0, double(NAN), 1e300, 96000.0, 96000.0}) {
        processor.setRateAndBufferSizeDetails(rate, 256);
        oneBuffer();
        pumpMessages(50);
    }
    // The second notice may take some turns of the message loop to arrive, so this waits for it,
    // but gives up after 100 turns.
    for (int wait = 0; wait < 100 && notices.size() < 2; ++wait) pumpMessages(50);
    EXPECT_EQ(notices, (std::vector{47952.048f, 96000.f}));
    EXPECT_EQ(layer.getSampleRate(), 96000);
}

TEST_F(HostToBridge, ChannelsBeyondTheInputBusAreCleared) {
    using Set = juce::AudioChannelSet;
    EXPECT_FALSE(processor.setBusesLayout({{Set::stereo()}, {Set::create5point1()}}));
    for (const auto& input : {Set::stereo(), Set::mono(), Set::disabled()}) {
        ASSERT_TRUE(processor.setBusesLayout({{input}, {Set::stereo()}}));
        // The callback passes audio through, so NaN comes out wherever the input bus has a
        // channel. With mono input the left stays NaN and the right must be cleared; with the
        // input disabled both must be finite.
        const auto passed = player.render(0.001, Signal(64, NAN));
        EXPECT_EQ(isFinite(passed.left), input.size() < 1);
        EXPECT_EQ(isFinite(passed.right), input.size() < 2);
    }
}

TEST_F(HostToBridge, WithoutALayerTheOutputIsSilent) {
    processor.attachAudioLayer(nullptr);
    // The input is all ones, so a zero peak shows that the processor clears the buffer and does
    // not pass it through.
    EXPECT_EQ(peak(player.render(0.001, Signal(64, 1)).right), 0);

    kivax_juce_plug stray;
    // No processor has the id -1. Opening still succeeds and a rate is still reported, but no
    // audio callback comes.
    EXPECT_EQ(stray.open(-1, onAudio, onNotice, this, 2, 2), KIV_OK);
    EXPECT_EQ(stray.getSampleRate(), 44100);
    oneBuffer();
    EXPECT_TRUE(events.empty());
}

class Processor : public testing::Test {
protected:
    // A failure here skips the test body, so no test runs on the wrong sound.
    void SetUp() override { ASSERT_TRUE(player.selectProgram("Bare Saw")); }

    // Asks the engine itself which notes have voices, so a voice that is held or in its release
    // counts even when it is too quiet to measure.
    int soundingVoices() {
        VornNoteList voices;
        int32_t word = 0;
        processor.getApp().zuxaGetAxio()->dspPropGet(0, kVornSlot_System, 0, kVornPropID_VoiceNotes, word, &voices);
        return voices.count;
    }

    jucePlugProcessor processor{"Quorvelin"};
    PluginPlayer player{processor};
};

TEST_F(Processor, ReleasesThatAFloodOrABypassSwallowsStillEndTheirNotes) {
    // Key and pedal both hold the note, so it ends only if both releases get through. Expecting
    // exactly one voice also proves that nothing was left from before.
    const auto holdNote = [this] {
        player.send(MidiMessage::controllerEvent(1, kMidiCC_Sustain, 127));
        player.noteOn(60);
        player.render(0.1);
        EXPECT_EQ(soundingVoices(), 1);
    };
    const MidiMessage releases[] = {MidiMessage::noteOff(1, 60), MidiMessage::controllerEvent(1, kMidiCC_Sustain, 0)};

    holdNote();
    // Centred pitch wheel messages change no sound but fill the event list, so the releases sent
    // after them find no room in it.
    for (int i = 0; i < jucePlugEvents::kCapacity + 476; ++i) player.send(MidiMessage::pitchWheel(1, 0x2000));
    for (const auto& message : releases) player.send(message);
    player.render(2);
    EXPECT_EQ(soundingVoices(), 0);

    holdNote();
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    for (const auto& message : releases) midi.addEvent(message, 0);
    // Bypassed blocks must take note of releases too, or the note would still sound when normal
    // rendering resumes.
    processor.processBlockBypassed(buffer, midi);
    player.render(2);
    EXPECT_EQ(soundingVoices(), 0);
}

TEST_F(Processor, WithNoKeyDownAChangeOfPresetIsSilent) {
    kivqir_db& library = *processor.getApp().zuxaGetPatchDB();  // not every preset is a host's program
    // Without a search the library lists all its presets, so the loop below covers them.
    library.clearSearch();
    // Selects a preset with no key down, throws away the first 10 ms and returns the louder
    // channel's peak over the next 250 ms.
    const auto levelAfterLoading = [&](int preset) {
        library.selectPresetAt(preset);
        player.render(0.01);  // what sounded fades out over the first 5 ms
        const auto sound = player.render(0.25);
        return std::max(peak(sound.left), peak(sound.right));
    };
    constexpr int kChord[] = {36, 55, 64};
    ASSERT_GE(library.getNumPresets(), processor.getNumPrograms());
    for (int preset = 0; preset < library.getNumPresets(); ++preset) {
        // The one before has just been played, and its voices and effects still ring.
        EXPECT_LT(decibels(levelAfterLoading(preset)), -140) << library.getPresetAt(preset).name;
        // Played after the check, to give the next preset something to silence. The keys are
        // released just 1 ms before it loads, so nothing is held but the releases still sound.
        for (const int key : kChord) player.send(MidiMessage::noteOn(1, key, 1.f));
        player.render(0.1);
        for (const int key : kChord) player.noteOff(key);
        player.render(0.001);
    }
}

// A host's reset puts each parameter where a fresh preset has it. Bare Saw's pads work both ways.
TEST_F(Processor, EachHostParameterDefaultsToWhereAFreshPresetHasIt) {
    // Input Level 0 is -100 dB, and Output Level 100 / 124 is 0 dB.
    const std::pair<KivHostParam, float> defaults[] = {
        {kHostParam_MacroA1, 0},
        {kHostParam_VectorLX, 0.5f},
        {kHostParam_VectorLY, 0.5f},
        {kHostParam_VectorRX, 0.5f},
        {kHostParam_VectorRY, 0.5f},
        {kHostParam_InputLevel, 0},
        {kHostParam_OutputLevel, 100 / 124.f},
        {kHostParam_ArpEnable, 0},
    };
    for (const auto& [row, expected] : defaults) {
        auto& param = *processor.getParameters()[row];
        EXPECT_FLOAT_EQ(param.getDefaultValue(), expected) << param.getName(32);
        // Sets the default as a host's reset does, so that the checks below read its effect in the
        // engine and not just the reported number.
        param.setValue(param.getDefaultValue());
    }
    axio& bridge = *processor.getApp().zuxaGetAxio();
    EXPECT_NEAR(bridge.getInputLevelPan(), -100, 1e-4);
    EXPECT_NEAR(bridge.getOutputLevelPan(), 0, 1e-4);
    for (const int axis : {panelcontrol::kVectorLeftX, panelcontrol::kVectorLeftY, panelcontrol::kVectorRightX,
                           panelcontrol::kVectorRightY}) {
        // Starts as NaN, so a read that writes nothing fails the comparison. A pad's 0.5 on the
        // host's scale is 0 in the engine, the middle of a range that goes both ways.
        float value = NAN;
        bridge.dspParamGet(0, kVornSlot_Controls, kVornPath_ControlId, axis, value);
        EXPECT_EQ(value, 0) << "axis " << axis;
    }
}

// Announcing a size is a promise that some hosts break.
TEST_F(Processor, ABufferLargerThanAnnouncedRendersToItsEnd) {
    player.prepare(48000, 256);
    player.noteOn(69);
    for (const int times : {1, 2, 4, 64, 256}) {
        SCOPED_TRACE(times);
        // The whole render is a single buffer, from the announced 256 frames up to 65536.
        player.bufferSizes = {256 * times};
        const auto sound = player.render(256 * times / 48000.0);
        EXPECT_TRUE(isFinite(sound.left) && isFinite(sound.right));
        // Looks at the last 128 frames, which would be silent if rendering stopped at the
        // announced size.
        EXPECT_GT(rms(std::span(sound.left).last(128)), 0.01) << "silent at its end";
    }
}

TEST_F(Processor, TheAudioThreadNeitherAllocatesNorLocksWhileOthersLoadSounds) {
    const auto bareSaw = stateOf(processor);
    const std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditorIfNeeded());
    // Growing a MIDI buffer allocates, so a count of zero here would mean that the zero expected
    // at the end proves nothing.
    EXPECT_GT(unsafeCallsIn([] { juce::MidiBuffer().ensureSize(100); }), 0) << "the watch is blind";

    std::atomic<bool> loading = true;
    // These two are plain variables: the audio thread alone writes them, and they are read after
    // it has been joined.
    long unsafeCalls = 0;
    bool finite = true;
    std::thread audio([&] {
        std::minstd_rand random(1);
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        for (int turn = 0, note = 60; loading; ++turn) {
            // Adding events may allocate, so the block's MIDI is built outside the watched call.
            // The buffer needs no clearing, because processBlock empties it.
            midi.addEvent(MidiMessage::noteOff(1, note), 3);
            note = 40 + int(random() % 40);
            midi.addEvent(MidiMessage::noteOn(1, note, juce::uint8(100)), 90);
            // The pedal is down for four turns and up for four, so releases happen both with and
            // without it.
            midi.addEvent(MidiMessage::controllerEvent(1, kMidiCC_Sustain, turn % 8 < 4 ? 127 : 0), 100);
            buffer.clear();
            // Switches between 48000 and 44100 every 500 turns, also outside the watched call.
            if (turn % 500 == 0) processor.setRateAndBufferSizeDetails(turn % 1000 ? 44100 : 48000, 128);
            unsafeCalls += unsafeCallsIn([&] {
                // Automates one parameter per block, going through them all in turn, with values
                // from 0 to 1 in hundredths.
                processor.getParameters()[turn % kHostParamCount]->setValue(float(random() % 101) / 100);
                processor.processBlock(buffer, midi);
            });
            finite = finite && isFinite({buffer.getReadPointer(0), 128});
        }
    });
    std::thread loader([&] {
        // Each turn loads three times: a program, that program's own state again, and the Bare Saw
        // state saved at the start.
        for (int turn = 0; turn < 30; ++turn) {
            processor.setCurrentProgram(turn * 7 % processor.getNumPrograms());
            restore(processor, stateOf(processor));
            restore(processor, bareSaw);
        }
        // Ends both the audio thread's loop and the message loop below, so it must come after the
        // last load.
        loading = false;
    });
    while (loading) pumpMessages();
    loader.join();
    audio.join();
    EXPECT_EQ(unsafeCalls, 0);
    EXPECT_TRUE(finite);

    // Covers the whole range that the audio thread picks from, 40 to 79, because its last note and
    // the pedal may still be down.
    for (int note = 40; note < 80; ++note) player.noteOff(note);
    player.send(MidiMessage::controllerEvent(1, kMidiCC_Sustain, 0));
    player.render(10);  // the automation may have left a release of six seconds
    EXPECT_EQ(soundingVoices(), 0);
}

// The host's thread restores a state that names a sound file whose chunks lie: it may not be held up for minutes.
// A host that stops rendering once the reported tail has passed cuts nothing that is heard: every factory kit, its
// hardest chord let go, falls below -60 dBFS within it, with its arpeggiator off and, where it has a pattern, on.
TEST(Tail, EveryFactoryKitFallsBelowMinus60DbfsWithinTheReportedTail) {
    constexpr float kHeard = 1e-3f;  // -60 dBFS
    constexpr double kHold = 2;
    // The kits play in the engine that a plug-in sets up, and leave it to go with the plug-in: an engine set up for
    // them alone would stay, without the plug-in's reader of sound files, for the tests that follow.
    const jucePlugProcessor plugin("Quorvelin");
    const kitc::Factory factory = kitc::compileFactory(QUORVELIN_CONTENT_DIR, "");
    // Guards against a content directory that yields few or no kits, with which the test would
    // pass without checking much.
    ASSERT_GT(factory.kits.size(), 400u);
    // Sized in advance with one slot per kit, so the parallel jobs each write their own element
    // and need no lock.
    std::vector<std::string> late(factory.kits.size());
    kitc::inParallel(factory.kits.size(), [&](size_t index) {
        for (const bool arpeggiates : {false, true}) {
            // A copy, because the factory is shared by all jobs and the arpeggiator switch is set
            // per pass.
            kitc::Kit kit = factory.kits[index];
            if (arpeggiates && !factory.findPattern(kit.pattern)) continue;
            kit.arpeggiates = arpeggiates;
            const auto heard = kitc::record(factory, kit,
                                            {.notes = {48, 52, 55, 59, 62, 65, 69, 72},
                                             .velocity = 127,
                                             .hold = kHold,
                                             .tail = jucePlugProcessor::kTailSeconds + 1});
            // The recording runs one second past this point, and that second is what gets
            // examined. For a tail of T seconds it starts at 2 + T.
            const auto end = size_t((kHold + jucePlugProcessor::kTailSeconds) * kitc::kSampleRate);
            for (const auto& channel : heard.channels)
                if (std::any_of(channel.begin() + std::ptrdiff_t(std::min(end, channel.size())), channel.end(),
                                [](float x) { return std::abs(x) >= kHeard; }))
                    late[index] = kit.name + (arpeggiates ? " (arpeggiated)" : "");
        }
    });
    // Drops the slots of kits that passed, so a failure prints just the names of the late ones.
    std::erase(late, "");
    EXPECT_THAT(late, testing::IsEmpty());
}

TEST(EffectState, ASoundFileThatLiesHoldsUpNoRestore) {
    jucePlugProcessor processor("Quorvelin", true);
    const juce::File sound = kivUserDataDir().getChildFile("state liar.wav");
    const auto put = [&](const std::string& bytes) {
        ASSERT_EQ(kivWriteFile(sound, bytes.data(), bytes.size()), KIV_OK);
    };
    // An ordinary file comes first, so that the oscillator accepts it and the saved state names
    // its path.
    put(hostile::wave(hostile::format() + hostile::samples(100)));
    axio& bridge = *processor.getApp().zuxaGetAxio();
    ASSERT_EQ(bridge.dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_ObjID, int32_t(kVornType_OscSoundFile)), KIV_OK);
    ASSERT_EQ(bridge.dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_SoundFile, 0, sound.getFullPathName().toRawUTF8()),
              KIV_OK);
    const auto state = stateOf(processor);

    for (const std::string& bytes : hostile::all()) {
        // The state stays the same while the file under its path changes, so each restore meets
        // different bytes.
        put(bytes);
        // The limit is 256 MiB. The result reports whether the restore finished and how long it
        // took.
        const BoundedRun run = runBounded(256 << 20, [&] {
            restore(processor, state);
            return true;
        });
        EXPECT_TRUE(run.finished) << bytes.size() << " bytes";
        EXPECT_LT(run.milliseconds, 1000) << bytes.size() << " bytes";
    }
}

// Through the plug-in: a host's states, and the library's imports and kit changes. Each hostile sound file loads or is
// refused within 64 MB; the processor time and the memory that each took are reported.
TEST(EffectState, EveryHostileSoundFileLoadsOrIsRefused) {
    jucePlugProcessor processor("Quorvelin");
    HostileLoads loads(processor.getApp(), kivUserDataDir());
    // The loads that need a host's state come back through this callback, which restores it into
    // the same processor.
    loads.runAll(processor.getApp(), [&](const juce::MemoryBlock& state) { restore(processor, state); });
}

// A host restores a state whose sound is refused: the state loads without it, the log says which and why, and the
// editor says so when it opens.
TEST(EffectState, ARestoreThatLeavesASoundOutSaysSo) {
    kivLogInit();
    kivLogOpen(true, kMakerName, kProductName);
    const juce::File sound = kivUserDataDir().getChildFile("state wide.wav");
    const auto put = [&](const std::string& bytes) {
        ASSERT_EQ(kivWriteFile(sound, bytes.data(), bytes.size()), KIV_OK);
    };
    put(hostile::waveOf(2, 16, 100));
    juce::String told;
    {
        jucePlugProcessor processor("Quorvelin");
        axio& bridge = *processor.getApp().zuxaGetAxio();
        ASSERT_EQ(bridge.dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_ObjID, int32_t(kVornType_OscSoundFile)), KIV_OK);
        ASSERT_EQ(
            bridge.dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_SoundFile, 0, sound.getFullPathName().toRawUTF8()),
            KIV_OK);
        const auto state = stateOf(processor);
        // Replaced after the state was taken, so the state is sound but the file it names is now
        // refused.
        put(hostile::waveOf(2881, 16));
        restore(processor, state);
        pumpMessages(50);
        // Opened after the restore, because the message has to wait until there is an editor to
        // show it.
        const std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditorIfNeeded());
        ASSERT_TRUE(window);
        pumpMessages(50);
        // With no dialog the text stays empty, and the check after the block fails.
        if (auto* alert = processor.getApp().zuxaGetDialogManager()->getTopDialog())
            told = alert->findChild(kZuxDlgTitle)->getText() + "|" + alert->findChild(kZuxDlgMessage)->getText();
    }
    // Closed after the processor has gone and before the file is read, so the log is complete by
    // then.
    kivLogExit();
    EXPECT_THAT(told.toStdString(),
                testing::AllOf(testing::HasSubstr("Sounds not loaded|"), testing::HasSubstr("state wide.wav")));
    const auto log = kivUserDataDir().getChildFile("kiv/quorvelin.log").loadFileAsString().toStdString();
    EXPECT_THAT(log, testing::HasSubstr("KIVERR " + std::to_string(KIV_ERR_FILE_FORMATNOTSUPPORTED) +
                                        ", axio sound left out of a load : " + sound.getFullPathName().toStdString()));
}

}  // namespace
