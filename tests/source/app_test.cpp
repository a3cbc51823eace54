// The application object: its parameters, programs, threads and timers.

#include <thread>

#include "engine/support/allocation_guard.h"
#include "engine/support/hostile_sounds.h"
#include "engine/support/signal.h"
#include "hostile_loads.h"
#include "kiv_files.h"
#include "kiv_log.h"
#include "small_factory.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Notes = std::vector<std::string>;

// The thread has ended when this returns, so `work` may capture locals by reference. The message
// thread waits meanwhile: what the work posts to it stays queued until pumpMessages.
void onAnotherThread(auto work) { std::thread(work).join(); }

// Writes down what the application does to it.
struct Probe : zux {
    Probe(zux_app& app, Notes& notebook, std::string probeName = "") : zux(app), notes(notebook), name(probeName) {}

    void repaintNow() override { hear("repaint"); }
    void applyValue(uint32_t bits) override { hear("apply " + std::to_string(bits)); }
    void onFastTick() override { hear("tick"); }

    void hear(const std::string& what) {
        notes.push_back(name + what);
        if (onHeard) onHeard();
    }

    Notes& notes;
    std::string name;
    std::function<void()> onHeard;
};

// An open dialog hears every application message.
struct Listener : zuxdlg {
    explicit Listener(zux_app& app) : zuxdlg(app, false) { show(); }

    void onAppMessage(FourCC message, int argument) override {
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        heard.push_back(fourCCText(message) + " " + std::to_string(argument));
    }

    Notes heard;
};

class Plugin : public testing::Test {
protected:
    // Names are sought from program 1 on, so 0 is left for the failure. That failure does not end
    // the test: a caller goes on with program 0.
    int programNamed(const juce::String& name) {
        for (int program = 1; program < app.zuxaGetNumPrograms(); ++program)
            if (app.zuxaGetProgramName(program) == name) return program;
        ADD_FAILURE() << "no program " << name;
        return 0;
    }
    void load(const juce::String& name) { app.zuxaSetCurrentProgram(programNamed(name)); }
    float macro() { return app.engineParam(kVornSlot_Controls, kVornPath_ControlId, panelcontrol::kMacroA1); }

    // The widget is tied to its parameter by the layout record alone and belongs to no window, so
    // a test can keep it beyond the views or destroy it in mid gesture.
    std::unique_ptr<zux> boundTo(int hostParam) {
        auto node = std::make_unique<zux>(app);
        node->createFromLayout(zuxRec(kZuxNode, kZuxNoId, {}).hostParam(hostParam));
        return node;
    }

    // The app is given the host's address and must be destroyed first, hence the host stands above
    // it.
    NotingHost host;
    RunningApp app{kZuxUIPlugin, &host, smallFactory()};
    Notes notes;
};

TEST_F(Plugin, StartsWithTheStoredPresetsValuesAppliedThoughItHasNoViews) {
    EXPECT_EQ(app.patches().getName(), "Ostrevan");
    EXPECT_EQ(tempoOf(app), 90);
    EXPECT_EQ(app.bridge().getOutputLevelPan(), -12);
    EXPECT_EQ(app.bridge().getInputLevelPan(), -100);
    ASSERT_EQ(host.getParameters().size(), kHostParamCount);
    // A level runs from -100 to 24 dB, so -12 dB is 88 / 124 of the way, about 0.71.
    EXPECT_FLOAT_EQ(host.param(kHostParam_OutputLevel).getValue(), 88.f / 124);
    EXPECT_EQ(host.param(kHostParam_MacroA1).getValue(), 0.25f);
}

TEST_F(Plugin, APresetsValuesAreClampedAndThoseItLacksStay) {
    load("Wild");
    EXPECT_EQ(tempoOf(app), 1);
    EXPECT_EQ(app.bridge().getOutputLevelPan(), 24);
    EXPECT_EQ(app.patches().getFloatParam(kPatchKeySyncMode, 1), 0);

    // 'Plain' has no tempo or level of its own, so the clamped 1 and 24 of 'Wild' stay. Its macro
    // is unmapped, and the host is then shown the general name.
    load("Plain");
    EXPECT_EQ(tempoOf(app), 1);
    EXPECT_EQ(app.bridge().getOutputLevelPan(), 24);
    EXPECT_FALSE(app.zuxaAutoParam_GetInfo(kHostParam_MacroA1).mapped);
    EXPECT_EQ(host.param(kHostParam_MacroA1).getName(64), "Macro A1");

    // NaN compares false with both ends of a range, so clamping by comparison alone could let it
    // through; here it must become 0 dB.
    app.patches().setFloatParam(kPatchKeyOutputLevel, NAN);
    app.zuxaSendAppMsg(kZuxMsgPresets);
    EXPECT_EQ(app.bridge().getOutputLevelPan(), 0);
}

TEST_F(Plugin, TheSyncModeAndTheArpSwitchOutlastAChangeOfPattern) {
    const auto generatorSync = [this] { return app.engineParam(kVornSlot_Generator, 1, 11); };  // its clock's
    app.zuxaLonerParam_SetValue(kLonerParam_SyncMode, kSyncExternalBeat);
    app.zuxaAutoParam_SetValue(kHostParam_ArpEnable, 1);
    ASSERT_EQ(generatorSync(), 1);
    app.zuxaLonerParam_SetString(kLonerParam_ArpSelection, "Down");
    EXPECT_EQ(generatorSync(), 1);
    EXPECT_EQ(app.engineParam(kVornSlot_Generator, 0, kPrmID_trak_common_enabled), 1);
}

TEST_F(Plugin, TheHostSeesAndSetsOnlyValuesFromZeroToOne) {
    auto& level = host.param(kHostParam_OutputLevel);
    // The rows depend on their order. 7 is clamped to 1 and gives 24 dB, NaN is ignored and leaves
    // that 24, and 0.5 gives -100 + 0.5 * 124 = -38 dB.
    for (const auto& [sent, decibels] : {std::pair(7.f, 24.f), {NAN, 24.f}, {-INFINITY, -100.f}, {0.5f, -38.f}}) {
        level.setValue(sent);
        EXPECT_EQ(app.bridge().getOutputLevelPan(), decibels) << sent;
        EXPECT_EQ(app.patches().getFloatParam(kPatchKeyOutputLevel, 0), decibels) << sent;
    }
    for (const auto* param : host.getParameters())
        for (const float value : {param->getValue(), param->getDefaultValue()}) EXPECT_TRUE(value >= 0 && value <= 1);
}

TEST_F(Plugin, AutomationReachesTheSoundAtOnceWithoutAllocatingAndTheViewsAtTheNextTick) {
    const auto knob = boundTo(kHostParam_MacroA1), slider = boundTo(kHostParam_OutputLevel);
    EXPECT_NEAR(slider->getValue(), -12, 1e-4) << "a level's widget works in decibels";
    Listener listener(app);
    // The host's thread writes 4096 values into each parameter; the last is exactly 1. The engine
    // has it after the next render, while widgets and dialogs are left alone until a tick on the
    // message thread.
    onAnotherThread([&] {
        const auto automate = [&] {
            for (int step = 1; step <= 4096; ++step)
                for (auto* param : host.getParameters()) param->setValue(float(step) / 4096);
        };
        EXPECT_EQ(heapCallsIn(automate), 0);
    });
    app.render(0.01);
    EXPECT_EQ(macro(), 1);
    EXPECT_EQ(knob->getValue(), 0.25f);
    EXPECT_THAT(listener.heard, IsEmpty());

    app.tickFast();
    EXPECT_EQ(knob->getValue(), 1);
    EXPECT_EQ(slider->getValue(), 24);
    // One message stands for all the thousands of values set since the last tick.
    EXPECT_THAT(listener.heard, ElementsAre(":Qxe 1"));
}

TEST_F(Plugin, AWidgetsEditIsOneGestureAndMovesTheOtherWidgetsOfItsParameter) {
    const auto knob = boundTo(kHostParam_MacroA1);
    auto editorsKnob = boundTo(kHostParam_MacroA1);
    host.takeNotes();
    editorsKnob->setInteractionState(kZuxPressed);
    editorsKnob->setValue(0.75f);
    editorsKnob->notifyGestureBegin();
    // The widget goes while still pressed. The host must nevertheless have its "end", or the
    // gesture would stay open on its side.
    editorsKnob.reset();
    EXPECT_THAT(host.takeNotes(), ElementsAre("begin 0", "set 0", "end 0"));
    EXPECT_EQ(knob->getValue(), 0.75f);
    EXPECT_EQ(macro(), 0.75f);

    host.param(kHostParam_MacroA1).setValue(0.5f);
    app.tickFast();
    EXPECT_EQ(knob->getValue(), 0.5f);
}

// The patch editor's level fader is bound to the patch value that the host's "Output Level" leads to.
TEST_F(Plugin, AnEditOfAHostParametersPatchValueReachesTheHostAndItsWidgets) {
    const auto slider = boundTo(kHostParam_OutputLevel);
    zux fader(app);
    fader.createFromLayout(zuxRec(kZuxNode, kZuxNoId, {}).range(-100, 24, 0).patchParam(kPatchKeyOutputLevel));
    host.takeNotes();
    fader.setValue(-38);
    fader.notifyGestureBegin();
    // This widget's edit opens no gesture: the host gets the bare value, (-38 + 100) / 124 = 0.5,
    // under index 17.
    EXPECT_THAT(host.takeNotes(), ElementsAre("set 17"));
    EXPECT_FLOAT_EQ(host.param(kHostParam_OutputLevel).getValue(), 0.5f);
    EXPECT_EQ(slider->getValue(), -38);

    fader.notifyGestureBegin();
    EXPECT_THAT(host.takeNotes(), IsEmpty()) << "the host hears only a change";
}

TEST_F(Plugin, AProgramChangeOnAHostThreadIsHeardBeforeItReturnsAndShownLater) {
    Listener listener(app);
    auto& history = *app.zuxaGetUnRedo();
    // An undo step made here lets the test see when the program change clears the history: not in
    // the call itself, but with the messages.
    history.beginParam(kVornSlot_Patch, 0, patchblock::kVoices);
    history.commitParam(kVornSlot_Patch, 0, patchblock::kVoices);
    app.zuxaSendAppMsg(kZuxMsgPresets, kQirDataChanged);
    listener.heard.clear();
    host.takeNotes();

    const int wild = programNamed("Wild");
    onAnotherThread([&] { app.zuxaSetCurrentProgram(wild); });
    EXPECT_EQ(app.zuxaGetCurrentProgram(), wild);
    EXPECT_EQ(tempoOf(app), 1);
    EXPECT_THAT(host.takeNotes(), ElementsAre("set 17")) << "a host that reads what it has heard reads the new level";
    EXPECT_TRUE(history.canUndo());
    EXPECT_THAT(listener.heard, IsEmpty());

    // Clearing the history and telling the dialogs are left to the message thread, which gets to
    // them only now.
    pumpMessages();
    EXPECT_FALSE(history.canUndo());
    EXPECT_THAT(listener.heard, ElementsAre(":Qxe 0", ":Qxs -1", ":Qpr 1"));
    // A value told again later might be stale by the time that a wrapper passed it on.
    EXPECT_THAT(host.takeNotes(), ElementsAre("display")) << "the value is told once";
}

// What a host reads, or has heard, right after a restore on its own thread: 'Wild' has other levels and macros.
TEST_F(Plugin, AHostHearsARestoredStatesValuesBeforeTheCallReturns) {
    load("Wild");
    app.zuxaAutoParam_SetValue(kHostParam_MacroA1, 0.625f);
    juce::MemoryBlock wild;
    ASSERT_EQ(app.zuxaGetStateData(wild), KIV_OK);
    const auto values = [&] {
        std::vector<float> all;
        for (const auto* param : host.getParameters()) all.push_back(param->getValue());
        return all;
    };
    const auto wildValues = values();
    load("Plain");
    pumpMessages();
    const auto plainValues = values();
    ASSERT_NE(plainValues, wildValues);
    host.takeNotes();

    // The host is told only of changes, so `heard` starts from the values of 'Plain' and the
    // notified ones are laid over them; a missed one would leave the old value.
    std::vector<float> read, heard = plainValues;
    host.onSet = [&](int index, float value) { heard[size_t(index)] = value; };
    onAnotherThread([&] {
        ASSERT_EQ(app.zuxaSetStateData(wild.getData(), wild.getSize()), KIV_OK);
        read = values();
    });
    EXPECT_EQ(read, wildValues);
    EXPECT_EQ(heard, wildValues);
}

TEST_F(Plugin, TheStateCarriesTheSoundAndThePatchValuesToAnotherInstance) {
    app.zuxaAutoParam_SetValue(kHostParam_MacroA1, 0.625f);
    // zuxaAutoParam_SetValue takes the parameter's own unit, here decibels, not the host's 0 to 1.
    app.zuxaAutoParam_SetValue(kHostParam_InputLevel, -7);
    app.zuxaLonerParam_SetValue(kLonerParam_Tempo, 133);
    juce::MemoryBlock state;
    ASSERT_EQ(app.zuxaGetStateData(state), KIV_OK);

    RunningApp other(kZuxUIPlugin, nullptr, smallFactory());
    // A state cut in half is refused, and the tempo is still the 90 of the stored preset.
    EXPECT_EQ(other.zuxaSetStateData(state.getData(), state.getSize() / 2), KIV_ERR_FILE_UNKNOWNTYPE);
    EXPECT_EQ(tempoOf(other), 90);
    ASSERT_EQ(other.zuxaSetStateData(state.getData(), state.getSize()), KIV_OK);
    EXPECT_EQ(other.zuxaAutoParam_GetValue(kHostParam_MacroA1), 0.625f);
    EXPECT_NEAR(other.bridge().getInputLevelPan(), -7, 1e-4);
    EXPECT_EQ(tempoOf(other), 133);
}

TEST_F(Plugin, SurvivesAHostThatDoesEverythingAtOnceWhileItsWindowComesAndGoes) {
    const int programs[] = {programNamed("Ostrevan"), programNamed("Plain")};
    {
        // The block ends with both jthreads asked to stop and joined, so the final load runs
        // without rivals and its tempo of 1 cannot be overwritten.
        std::jthread audioThread([&](std::stop_token stop) {
            for (int step = 0; !stop.stop_requested(); ++step) {
                for (auto* param : host.getParameters()) param->setValue(float(step % 7) / 6);
                app.render(0.002);
            }
        });
        std::jthread hostThread([&](std::stop_token stop) {
            juce::MemoryBlock state;
            // Alternates the programs and at once feeds back the state that it has just read,
            // while the window's thread changes the pattern and the views.
            for (int step = 0; !stop.stop_requested(); ++step) {
                app.zuxaSetCurrentProgram(programs[step % 2]);
                EXPECT_EQ(app.zuxaGetStateData(state), KIV_OK);
                EXPECT_EQ(app.zuxaSetStateData(state.getData(), state.getSize()), KIV_OK);
                juce::Thread::sleep(5);
            }
        });
        for (int round = 0; round < 20; ++round) {
            app.zuxaCreateViews();
            const auto knob = boundTo(kHostParam_MacroA1);
            app.zuxaLonerParam_SetString(kLonerParam_ArpSelection, "Down");
            pumpMessages(10);
            app.tickFast();
            app.zuxaRemoveViews();
        }
    }
    load("Wild");
    EXPECT_EQ(tempoOf(app), 1);
}

TEST_F(Plugin, ARefreshNeverWritesItsValuesIntoAPresetThatAnotherThreadHasJustLoaded) {
    const std::pair<int, juce::String> presets[] = {{programNamed("Ostrevan"), "Up"},
                                                    {programNamed("Wild"), "Sideways"}};
    std::atomic<bool> done = false;
    const std::jthread hostThread([&] {
        for (int step = 0; step < 400; ++step) {
            const auto& [program, pattern] = presets[step % 2];
            app.zuxaSetCurrentProgram(program);
            // Read on the thread that has just loaded the program. A refresh that began with the
            // former preset and then wrote back its pattern would show here as "Up" in 'Wild', or
            // the reverse.
            EXPECT_EQ(app.patches().getStringParam(kPatchKeyArpSelection, {}), pattern);
        }
        done = true;
    });
    while (!done) app.zuxaSendAppMsg(kZuxMsgPresets, kQirDataChanged);
}

TEST_F(Plugin, PanelsOutliveTheWindowAndEachInstanceHasItsOwnScale) {
    app.zuxaCreateViews();
    zux_view* keys = app.getPanel(kivapp::kPanelKeys);
    // 1017 / 1.5 is 678: the app takes its scale from its own size, while `other`, in the same
    // process, stays at 1.
    app.setSize(1536, 1017);
    const RunningApp other(kZuxUIPlugin, nullptr, smallFactory());
    EXPECT_EQ(other.zuxaGetUIScale().y, 1);
    EXPECT_EQ(app.zuxaGetUIScale().y, 1.5f);
    EXPECT_EQ(keys->getHeight(), 108);

    // Removing the views closes the dialog and holds back the ticks, but the probe stays
    // registered: it ticks again below without being added anew, and `keys` is still the same
    // panel.
    Listener dialog(app);
    Probe probe(app, notes);
    app.zuxaAddTickFast(probe);
    app.zuxaRemoveViews();
    app.tickFast();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(app.getNumChildComponents(), 0);
    EXPECT_THAT(notes, IsEmpty());

    app.zuxaCreateViews();
    app.tickFast();
    EXPECT_TRUE(app.isParentOf(keys));
    EXPECT_THAT(notes, ElementsAre("tick"));
}

TEST_F(Plugin, TheFastTickRidesOnTheWindowsFramesAndTheTimerTakesItBackWithoutThem) {
    const auto ticksIn = [&](int milliseconds) {
        notes.clear();
        pumpMessages(milliseconds);
        return int(notes.size());
    };
    app.zuxaCreateViews();
    Probe probe(app, notes);
    app.zuxaAddTickFast(probe);
    app.startTimer(zux_app::kFastTimer, 80);  // the fixture stops it
    app.addToDesktop(0);
    // Every 80 ms; a loaded machine may drop some, but never add any.
    const int onFrames = ticksIn(1000);
    // 1000 / 80 is 12.5, so 13 is the most that should fall into the second; 7 leaves room for
    // ticks that a busy machine drops.
    EXPECT_GE(onFrames, 7);
    EXPECT_LE(onFrames, 13);
    EXPECT_GT(app.getTimerInterval(zux_app::kFastTimer), 80) << "the timer only watches that the frames come";

    app.removeFromDesktop();  // which tells no component
    // Time for the timer to notice that no frames come; the ticks in this span are not judged.
    ticksIn(700);
    EXPECT_EQ(app.getTimerInterval(zux_app::kFastTimer), 80);
    EXPECT_GE(ticksIn(1000), 7);

    app.stopTimer(zux_app::kFastTimer);
    app.addToDesktop(0);
    EXPECT_EQ(ticksIn(300), 0) << "who stops the timer stops the ticks";
    app.removeFromDesktop();
}

TEST_F(Plugin, AWidgetCanBeBoundToAnEngineParameterAndAPatchValue) {
    zux node(app);
    node.createFromLayout(
        zuxRec(kZuxNode, kZuxNoId, {}).engineParam(kVornSlot_Patch, 0, patchblock::kVoices).patchParam("TEST"_cc));
    EXPECT_EQ(node.getValue(), 8);
    node.setValue(5);
    node.notifyValueChanged();
    EXPECT_EQ(app.engineParam(kVornSlot_Patch, 0, patchblock::kVoices), 5);
    EXPECT_EQ(app.patches().getFloatParam("TEST"_cc, 0), 5);
}

using Updates = Plugin;

TEST_F(Updates, MergeKeepTheirOrderAndOutlastAFlood) {
    Probe first(app, notes, "a "), second(app, notes, "b ");
    first.postRefresh();
    onAnotherThread([&] { first.postRefresh(); });
    app.tickFast();
    notes.clear();
    onAnotherThread([&] {
        // Updates for one node are joined by their bits: value is 4 and text 8, so b hears a
        // single 12. It keeps the place of its first post, ahead of a, and its repaint goes before
        // its apply though posted last. The 5000 posts to a become one, and the second tick brings
        // nothing more.
        second.postValueUpdate(kZuxUpdateText);
        for (int i = 0; i < 5000; ++i) first.postValueUpdate(kZuxUpdateValue);
        second.postValueUpdate(kZuxUpdateValue);
        second.postRefresh();
    });
    app.tickFast();
    app.tickFast();
    EXPECT_THAT(notes, ElementsAre("b repaint", "b apply 12", "a apply 4"));
}

TEST_F(Updates, ThatFindNoRoomRefreshEveryView) {
    struct Latecomer : zux_view {
        using zux_view::zux_view;
        void applyValue(uint32_t bits) override { applied |= bits; }
        uint32_t applied = 0;
    } latecomer(app);
    // Being a child of the app is what lets a refresh of every view find it, as its own update
    // gets no entry.
    app.addChildComponent(latecomer);
    // A deque does not move its elements when it grows at the end, so nodes already posted stay
    // where they are.
    std::deque<zux> crowd;
    while (crowd.size() < zuxViewUpdates::kCapacity) app.zuxaPostViewUpdate(crowd.emplace_back(app), kZuxPostApply, 0);
    app.zuxaPostViewUpdate(latecomer, kZuxPostApply, kZuxUpdateValue);
    app.tickFast();
    EXPECT_TRUE(latecomer.applied & kZuxUpdateValue);
}

TEST_F(Updates, AndTicksSkipANodeThatWasDeletedMeanwhile) {
    for (const bool byTick : {false, true}) {
        Probe killer(app, notes, "killer "), survivor(app, notes, "survivor ");
        auto victim = std::make_unique<Probe>(app, notes, "victim ");
        // The killer comes first in the order, so the victim is deleted while its own turn is
        // still ahead; the survivor behind it must still be reached.
        killer.onHeard = [&] { victim.reset(); };
        for (Probe* node : {&killer, victim.get(), &survivor})
            byTick ? void(app.zuxaAddTickFast(*node)) : app.zuxaPostViewUpdate(*node, kZuxPostRepaint, 0);
        app.tickFast();
    }
    EXPECT_THAT(notes, ElementsAre("killer repaint", "survivor repaint", "killer tick", "survivor tick"));
}

TEST(Application, AnswersAHostBeforeItHasStarted) {
    // A bare kivapp, without the start that RunningApp gives it. A host may ask for programs and
    // states this early, so it gets one default program and error codes.
    kivapp app({kZuxUIPlugin});
    juce::MemoryBlock state;
    EXPECT_EQ(app.zuxaGetNumPrograms(), 1);
    EXPECT_EQ(app.zuxaGetProgramName(0), "default");
    EXPECT_EQ(app.zuxaGetStateData(state), KIV_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(app.zuxaSetStateData("", 0), KIV_ERR_OBJ_NOT_INITIALIZED2);
}

TEST(Application, EveryMacroAndPadOfTheDefaultPresetChangesTheSound) {
    const auto soundWith = [](std::optional<int> moved) {
        // A fresh app for each run, so that nothing of the former run colours the sound.
        RunningApp app;
        // 0.25 goes to 1 and 0.8 to 0: whichever value the preset has, the move is more than a
        // quarter of the range.
        if (moved) app.zuxaAutoParam_SetValue(*moved, app.zuxaAutoParam_GetValue(*moved) < 0.75f ? 1 : 0);
        app.noteOn(57);
        const auto held = app.render(0.7);
        app.noteOff(57);
        const auto released = app.render(0.7);
        Signal sound(held.getReadPointer(0), held.getReadPointer(0, held.getNumSamples() - 1));
        sound.insert(sound.end(), released.getReadPointer(0), released.getReadPointer(0, released.getNumSamples() - 1));
        return sound;
    };
    const Signal untouched = soundWith({});
    const auto changeBy = [&](std::optional<int> moved) {
        Signal difference = soundWith(moved);
        std::ranges::transform(difference, untouched, difference.begin(), std::minus());
        return rms(difference) / rms(untouched);
    };
    ASSERT_EQ(changeBy({}), 0) << "two runs must sound alike for the rest to mean anything";
    // Takes every index between the two; the difference must exceed one percent of the untouched
    // sound's rms.
    for (int param = kHostParam_MacroA1; param <= kHostParam_VectorRY; ++param)
        EXPECT_GT(changeBy(param), 0.01) << "host parameter " << param;
}

// A start whose stored preset names a sound file whose chunks lie is over in a moment: it once hung for good. The
// bound is a guard against that, not a measure of speed.
TEST(Application, StartsAfterItsPresetNamesASoundFileThatLies) {
    const juce::File sound = kivUserDataDir().getChildFile("liar.wav");
    const auto put = [&](const std::string& bytes) {
        ASSERT_EQ(kivWriteFile(sound, bytes.data(), bytes.size()), KIV_OK);
    };
    const auto selectNamed = [](RunningApp& app, const juce::String& name) {
        for (const auto& preset : app.allPresets())
            if (preset.name == name) return app.patches().selectPresetByID(preset.presetID);
        return KIV_ERR_NOT_FOUND;
    };
    // The preset is saved while the file is still good; only then do the hostile ones take its
    // place under the same name.
    put(hostile::wave(hostile::format() + hostile::samples(100)));
    {
        RunningApp app;
        ASSERT_EQ(app.bridge().dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_ObjID, int32_t(kVornType_OscSoundFile)),
                  KIV_OK);
        ASSERT_EQ(app.bridge().dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_SoundFile, 0,
                                          sound.getFullPathName().toRawUTF8()),
                  KIV_OK);
        // The saved preset becomes the stored one: each app started in the loop below opens with
        // it.
        ASSERT_EQ(app.patches().saveCurrentAsNew("liar"), KIV_OK);
    }
    for (const std::string& bytes : hostile::all()) {
        put(bytes);
        const auto start = std::chrono::steady_clock::now();
        RunningApp app;
        app.zuxaCreateViews();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << bytes.size() << " bytes";
        EXPECT_EQ(app.patches().getCurrentPreset().name, "liar");
    }
    RunningApp app;
    // The user's data outlast each app, so 'liar' is removed and 'Ostrevan' made current for
    // whatever starts next.
    app.patches().deleteCurrentPreset();
    EXPECT_EQ(selectNamed(app, "Ostrevan"), KIV_OK);
}

// Through the program, its window open: states, imports and kit changes. Each hostile sound file loads or is refused
// within 64 MB; the processor time and the memory that each took are reported.
TEST(Application, EveryHostileSoundFileLoadsOrIsRefused) {
    RunningApp app;
    app.zuxaCreateViews();
    // Its constructor saves two presets through the running app's library, and runAll selects them
    // by id, so both must get the same app.
    HostileLoads loads(app, kivUserDataDir());
    // The program takes a state straight into its library. The result is not looked at, because a
    // refusal is as good as a load here.
    loads.runAll(app,
                 [&](const juce::MemoryBlock& state) { app.patches().setState(state.getData(), state.getSize()); });
}

TEST(Application, ANormalRunLogsNoError) {
    kivLogInit();
    // Opened before the app starts and closed after it has ended, so that start and shutdown are
    // both in the log; the END line shows that the shutdown was written.
    kivLogOpen(true, kMakerName, kProductName);
    {
        RunningApp app;
        app.zuxaCreateViews();
        app.noteOn(60);
        EXPECT_GT(app.renderRms(0.5), 0.003f);
        app.tickFast();
        app.tickSecond();
        app.patches().selectPresetAt(0);
    }
    kivLogExit();
    const auto log = kivUserDataDir().getChildFile("kiv/quorvelin.log").loadFileAsString().toStdString();
    EXPECT_THAT(log, testing::HasSubstr("END : zuxaSysDestroy"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("KIVERR")));
}

}  // namespace
