// The plug-in with its window open, worked by a performer, a host and a user at once, each on its own thread.
// QUORVELIN_SOAK_SECONDS and QUORVELIN_SOAK_SEED choose the length and the moves; the scheduler chooses their order.
#include <malloc.h>

#include <bitset>
#include <random>
#include <thread>

#include "dlg/zuxdlgman.h"
#include "panels/ux_maintop.h"
#include "plug_processor.h"
#include "plugin/real_time_watch.h"
#include "plugin/support/player.h"
#include "source/app_fixture.h"
#include "ved_engine.h"
#include "zuxvedit.h"

// There when a sanitizer has taken over the heap.
extern "C" [[gnu::weak, gnu::visibility("default")]] size_t __sanitizer_get_current_allocated_bytes();

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using juce::MidiMessage;

// The loop in playRound tests the value from before the increment, so the user makes 60 moves and
// the counter ends at 61.
constexpr int kUserMovesInARound = 60;
constexpr double kRates[] = {44100, 48000, 96000, 22050, 192000, 8000};  // the last is converted
constexpr double kRestingRate = 44100;

// The fallback serves only when the variable is unset. Text that is not a number counts as 0, as
// atoi has it; a length of 0 seconds still plays kFewestRounds.
int setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

double heapMegabytes() {
    // The symbol is weak, so its address is null when nothing defines it. The test must come
    // before the call.
    if (__sanitizer_get_current_allocated_bytes) return double(__sanitizer_get_current_allocated_bytes()) / 1e6;
    // Blocks that malloc maps on their own are not in uordblks, so hblkhd is added, or the large
    // ones would be missed.
    const auto heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / 1e6;
}

// Each actor owns one. The generator has no lock, and with a shared one the draws of one thread
// would shift the sequence of another, so a seed would no longer fix what each of them draws.
class Dice {
public:
    explicit Dice(unsigned seed) : random(seed) {}

    // Gives 0 to end - 1. The end must be above zero, for the remainder by zero is undefined;
    // callers with a count that can be zero check it or raise it first.
    int below(int end) { return int(random() % unsigned(end)); }
    bool oneIn(int times) { return below(times) == 0; }
    // Both ends can come up: 0 / 1000 is 0 and 1000 / 1000 is 1.
    float unit() { return float(below(1001)) / 1000; }
    auto pick(const auto& choices) { return choices[size_t(below(int(std::size(choices))))]; }

private:
    std::mt19937 random;
};

// The audio thread: keys, pedal, wheels, automation, the transport and an input, in buffers of any length.
class Performer : private juce::AudioPlayHead {
public:
    Performer(juce::AudioProcessor& toPlay, unsigned seed) : processor(toPlay), dice(seed) {
        processor.setPlayHead(this);
    }
    // The processor holds a bare pointer to this object, so it must outlive the performer. Soak
    // declares it first for that reason among others.
    ~Performer() override { processor.setPlayHead(nullptr); }

    // No faster than a device would ask.
    void playBuffer() {
        const auto start = Clock::now();
        // One buffer in eight has a length from 0 to 1024, so empty ones occur too.
        const int frames = dice.oneIn(8) ? dice.below(kMostFrames + 1) : 256;
        // Offsets never go back and never pass the end: with 256 frames and the last event at 200,
        // the next step is 0 to 56. Another event follows with one chance in four.
        for (int frame = 0; dice.oneIn(4);) midi.addEvent(nextMessage(), frame += dice.below(frames - frame + 1));
        // A host may change the rate with no other word than this.
        if (dice.oneIn(400)) processor.setRateAndBufferSizeDetails(dice.pick(kRates), kMostFrames);
        if (dice.oneIn(100)) moveTransport();
        if (dice.oneIn(3)) {
            auto& parameter = *dice.pick(processor.getParameters());
            // Automation arrives on the audio thread, so setValue is held to the same rule as
            // processBlock.
            unsafeCalls += unsafeCallsIn([&] { parameter.setValue(dice.unit()); });
        }
        render(frames, dice.unit() - 0.5f);
        // Counted from the start of the buffer, so the time spent on rendering is part of the
        // wait: 256 frames at 48000 Hz give about 5.3 ms in all. A late buffer does not wait.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(frames / processor.getSampleRate()));
    }

    // Nothing here is locked, so this and rest may be called from the test's thread only after
    // playRound has joined the audio thread. The pedal goes up too, or it could sustain the
    // released notes.
    void letGo() {
        for (int key = 0; key < kMidiKeys; ++key)
            if (keysDown[size_t(key)]) midi.addEvent(MidiMessage::noteOff(1, key), 0);
        keysDown.reset();
        midi.addEvent(MidiMessage::controllerEvent(1, kMidiCC_Sustain, 0), 0);
        rest();
    }

    // Returns the seconds that it has rendered.
    double rest() {
        // Silent input and no sleep, so long releases pass faster than they would sound.
        render(kMostFrames, 0);
        return kMostFrames / processor.getSampleRate();
    }

    // Plain numbers, written while the audio thread runs and read by the test after it has been
    // joined.
    long buffers = 0, unsafeCalls = 0, nonFiniteBuffers = 0;

private:
    static constexpr int kMostFrames = 1024, kMidiKeys = 128, kMostKeys = 8;

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    MidiMessage nextMessage() {
        switch (dice.below(12)) {
            case 0: return MidiMessage::controllerEvent(1, kMidiCC_Sustain, dice.oneIn(3) ? 127 : 0);
            case 1: return MidiMessage::controllerEvent(1, kMidiCC_ModWheel, dice.below(128));
            case 2: return MidiMessage::pitchWheel(1, dice.below(0x4000));
            case 3: return MidiMessage::channelPressureChange(1, dice.below(128));
            default: return nextKey();
        }
    }

    MidiMessage nextKey() {
        int key = dice.below(kMidiKeys);
        // The chance of a release is the number of held keys in eight. With none held it is zero,
        // so the search below always finds a key; with eight held it is certain, so there are
        // never more. With two held, two draws in eight release.
        const bool releases = dice.below(kMostKeys) < int(keysDown.count());
        while (releases && !keysDown[size_t(key)]) key = (key + 1) % kMidiKeys;
        keysDown[size_t(key)] = !releases;
        // The velocity starts at 1, because a note-on with velocity 0 means a note-off in MIDI.
        return releases ? MidiMessage::noteOff(1, key) : MidiMessage::noteOn(1, key, juce::uint8(1 + dice.below(127)));
    }

    // Nothing else changes the position, so it stays where it is from one jump to the next, even
    // while it is reported as playing.
    void moveTransport() {
        position.setIsPlaying(!dice.oneIn(3));
        position.setBpm(30.0 + dice.below(270));
        position.setPpqPosition(double(dice.below(1000)) / 8);
    }

    void render(int frames, float input) {
        // Refers to the memory of storage and owns none, so frames must not exceed kMostFrames.
        juce::AudioBuffer<float> buffer(storage.getArrayOfWritePointers(), 2, frames);
        for (int channel = 0; channel < 2; ++channel) std::fill_n(buffer.getWritePointer(channel), frames, input);
        // Only processBlock is inside the count; filling the input and checking the output are the
        // test's own work.
        unsafeCalls += unsafeCallsIn([&] { processor.processBlock(buffer, midi); });
        // Counts channels: a buffer that is spoiled on both sides adds 2. The test asks only for
        // zero.
        for (int channel = 0; channel < 2; ++channel)
            nonFiniteBuffers += !isFinite({buffer.getReadPointer(channel), size_t(frames)});
        ++buffers;
    }

    juce::AudioProcessor& processor;
    Dice dice;
    juce::AudioBuffer<float> storage{2, kMostFrames};
    juce::MidiBuffer midi;
    PositionInfo position;
    std::bitset<kMidiKeys> keysDown;
};

// A host's worker thread: programs, state, parameter displays and rates.
class Host {
public:
    Host(juce::AudioProcessor& toWork, unsigned seed) : processor(toWork), dice(seed) {}

    void loadProgram() {
        // Picks from 1 to the last and leaves out program 0, so there must be at least two: with
        // 10 programs it gives 1 to 9.
        processor.setCurrentProgram(1 + dice.below(processor.getNumPrograms() - 1));
        // The test calls loadProgram before the worker starts, so there is a state to restore from
        // the first move on.
        state = stateOf(processor);
    }

    void move() {
        switch (dice.below(12)) {
            case 0: loadProgram(); break;
            case 1: restore(processor, state); break;
            // The audio thread may be in the middle of a buffer when this comes.
            case 2: processor.prepareToPlay(dice.pick(kRates), 256); break;
            case 3:
            case 4: state = stateOf(processor); break;
            case 5: processor.getProgramName(processor.getCurrentProgram()); break;
            default:
                // Half of all moves land here. The texts are thrown away; what counts is that they
                // are asked for while the other threads change the values.
                for (auto* parameter : processor.getParameters()) {
                    parameter->getName(100);
                    parameter->getText(parameter->getValue(), 100);
                }
        }
        ++moves;
        std::this_thread::sleep_for(dice.below(120) * 1ms);
    }

    long moves = 0;

private:
    juce::AudioProcessor& processor;
    Dice dice;
    juce::MemoryBlock state;
};

// The message thread: the window, its knobs, and the patch editor.
class User {
public:
    User(jucePlugProcessor& toWork, unsigned seed) : processor(toWork), app(toWork.getApp()), dice(seed) {
        app.stopTimer(zux_app::kFastTimer);  // see linger
        reopenWindow();
    }

    void reopenWindow() {
        // The old window must go first. While an editor exists, createEditorIfNeeded returns that
        // same one, and the second reset would delete the window it has just been given.
        window.reset();
        window.reset(processor.createEditorIfNeeded());
        window->setBoundsConstrained({1, 1});  // the smallest is the quickest to paint
        window->addToDesktop(0);
        window->setVisible(true);
    }

    void openPatchEditor() { click(findNode(app, ux_maintop::kPatchEditor)); }
    void closePatchEditor() { app.zuxaDlgCloseAll(); }

    zuxvedit* patchEditor() const {
        zuxdlg* dialog = app.zuxaGetDialogManager()->getTopDialog();
        return dialog ? findNode<zuxvedit>(*dialog) : nullptr;
    }

    void move() {
        // While the patch editor is open every move goes to it, so a reopened window and a newly
        // selected preset come only without it.
        if (zuxvedit* editor = patchEditor())
            moveIn(*editor);
        else if (dice.oneIn(40))
            reopenWindow();
        else if (dice.oneIn(15))
            app.zuxaGetPatchDB()->selectPresetAt(dice.below(app.zuxaGetPatchDB()->getNumPresets()));
        else
            dragSlider(app);
        ++moves;
        linger();
    }

    long moves = 0, edits = 0;

private:
    // Under a sanitizer a frame outlasts a tick, and JUCE's loop would never run dry. So the views tick only here.
    void linger() {
        if (!dice.oneIn(6)) return;
        app.timerCallback(zux_app::kFastTimer);
        pumpMessages(1 + dice.below(100));
    }

    void click(zux* button) {
        // A missing button ends only this click, but the failure is recorded and the test starts
        // no further round.
        ASSERT_TRUE(button);
        if (button->isEnabled()) mouse.click(*button->getComponent());
    }

    static void collectSliders(juce::Component& parent, std::vector<juce::Component*>& sliders) {
        for (auto* child : parent.getChildren()) {
            // Skips the whole branch, since a slider inside a hidden or disabled parent cannot be
            // worked either.
            if (!child->isVisible() || !child->isEnabled()) continue;
            if (dynamic_cast<juce::Slider*>(child)) sliders.push_back(child);
            collectSliders(*child, sliders);
        }
    }

    // The views may be built anew in the middle of it.
    void dragSlider(juce::Component& root) {
        std::vector<juce::Component*> sliders;
        collectSliders(root, sliders);
        if (sliders.empty()) return;
        // The list is used only here, before linger, which can rebuild the views and leave its
        // pointers dangling. The button stays down through linger, so that a rebuild can fall
        // within a drag.
        mouse.press(*dice.pick(sliders)).dragBy(4, 4);
        linger();
        mouse.dragBy(float(dice.below(200) - 100), float(dice.below(200) - 100)).release();
    }

    void moveIn(zuxvedit& editor) {
        switch (dice.below(10)) {
            case 0:
            case 1: return click(editor.findChild(zuxvedit::kUndo));
            case 2: return click(editor.findChild(zuxvedit::kRedo));
            case 3: return dragSlider(editor);
            case 4: {
                const auto& pages = editor.mxve_GetConfig();
                return click(pages.getChildAt(dice.below(pages.getChildCount())));
            }
            default:
                // One to six edits go in before the views are told. Only accepted ones are
                // counted, a refused one adds 0.
                for (int burst = 1 + dice.below(6); burst > 0; --burst) edits += editBlock(editor) >= KIV_OK;
                editor.mxve_NotifyAll(kVedFillKeepScroll);
                if (dice.oneIn(2)) editor.mxve_FlushUpdates();
        }
    }

    // The engine may refuse it: the host can have loaded another preset since the block was chosen.
    KivResultCode editBlock(zuxvedit& editor) {
        static constexpr FourCC kSlots[] = {
            kVornSlot_Osc1,       kVornSlot_Osc2,        kVornSlot_Osc3,        kVornSlot_OscMixer,
            kVornSlot_Filter1,    kVornSlot_Filter2,     kVornSlot_Filter3,     kVornSlot_Amp,
            kVornSlot_VoiceMods,  kVornSlot_VoiceRoutes, kVornSlot_PatchMods,   kVornSlot_PatchRoutes,
            kVornSlot_KitMods,    kVornSlot_KitRoutes,   kVornSlot_KitControls, kVornSlot_PatchControls,
            kVornSlot_KitEffect1, kVornSlot_KitEffect2,  kVornSlot_KitEffect3,  kVornSlot_KitInputEffect,
            kVornSlot_KitMixer,   kVornSlot_Patch};
        const vedEngine engine(editor);
        const FourCC slot = dice.pick(kSlots);
        // The null type stands in when there is no choice, because pick needs at least one
        // element.
        const auto anyType = [&](const auto& types) {
            return types.empty() ? kVornType_Null : FourCC(dice.pick(types).id);
        };
        VornPath path = 0;
        // Walks down from the root of the slot and stops at a block without children, or at any
        // step with one chance in three. So a root with children is itself chosen a third of the
        // time.
        for (auto below = engine.childPaths(slot, path); !below.empty() && !dice.oneIn(3);
             below = engine.childPaths(slot, path))
            path = dice.pick(below);

        switch (dice.below(8)) {
            case 0: return editor.mxveur_ChangeBlockType(slot, 0, anyType(engine.typeChoices(slot)), "type");
            case 1: return editor.mxveur_AddSubBlock(slot, 0, anyType(engine.addableTypes(slot, 0)), "add");
            case 2: return editor.mxveur_DelSubBlock(slot, vornParentPath(path), vornLastChild(path), "delete");
            case 3: return editor.mxveur_SetBlockBypass(slot, path, dice.oneIn(2), "bypass");
            case 4: return editor.mxveur_SetBlockProp(slot, path, kVornPropID_Name, 5, "soak", "rename");
            default: {
                // A block without parameters, or one that is no longer there, gives a count of 0;
                // it is raised to 1 so that below has a valid range, and index 0 is tried.
                const int index = dice.below(std::max(engine.number(slot, path, kVornPropID_ParmCount).value_or(0), 1));
                const auto info = engine.paramInfo(slot, path, index).value_or(VornParmInfo{});
                // The draw covers the whole range with both limits: from 20 to 220, a draw of 0.25
                // sets 70.
                return editor.mxveur_SetParam(slot, path, index, std::lerp(info.min, info.max, dice.unit()));
            }
        }
    }

    jucePlugProcessor& processor;
    kivapp& app;
    Dice dice;
    TestMouse mouse;
    // Declared last and so destroyed first. In Soak the user is also destroyed before the
    // processor, as an editor must not outlive its processor.
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

// Owns the processor and the three actors. Members are built in the order of their declaration and
// destroyed in reverse, so the processor is there before anything that refers to it and goes after
// it. The constructor's body runs last, when the window is already open.
class Soak : public testing::Test {
protected:
    Soak() { setRestingRate(); }

    // The performer plays on after the others have stopped, for a load would end a note that hangs.
    void playRound() {
        // The destructor asks for the stop and joins, so after playRound the performer belongs to
        // the calling thread again.
        std::jthread audio([this](std::stop_token stop) {
            while (!stop.stop_requested()) performer.playBuffer();
        });
        {
            // A host that ran ahead could keep slow views busy for ever. The count is relaxed so as to order nothing.
            std::atomic<int> userMoves = 0;
            // Declared after userMoves and joined at the end of this block, before the counter
            // that it reads is gone. From then on the host is idle.
            const std::jthread worker([&](std::stop_token stop) {
                for (int moves = 0; !stop.stop_requested(); std::this_thread::sleep_for(1ms)) {
                    // One host move for each count of the user: when both stand at 5, the worker
                    // only sleeps for 1 ms and looks again.
                    if (moves == userMoves.load(std::memory_order_relaxed)) continue;
                    host.move();
                    ++moves;
                }
            });
            while (userMoves.fetch_add(1, std::memory_order_relaxed) < kUserMovesInARound) user.move();
        }
        pumpMessages(50);
    }

    // An edit may give a sound no end; then it is enough that no voice takes its key to be down.
    void expectNoHangingNote(bool edited) {
        constexpr double kLongestReleaseSeconds = 60;
        performer.letGo();
        // After a round without edits any voice that still sounds is a hang. After one with edits
        // only a voice with a value other than zero is. A held note is a hang in both.
        const auto hangs = [&] {
            const VornNoteList voices = notes(kVornPropID_VoiceNotes);
            return notes(kVornPropID_HeldNotes).count > 0 ||
                   std::any_of(voices.entries, voices.entries + voices.count,
                               [=](const auto& voice) { return voice.value || !edited; });
        };
        // The limit is in rendered seconds, not in waiting time: at 44100 Hz a buffer is about
        // 0.023 s, so some 2584 buffers are tried at most.
        for (double waited = 0; waited < kLongestReleaseSeconds && hangs();) waited += performer.rest();
        EXPECT_FALSE(hangs()) << processor.getProgramName(processor.getCurrentProgram());
    }

    // Always with the same preset, rate and views.
    double heapAtRest() {
        user.closePatchEditor();
        setRestingRate();
        // Replaces the random program and its edits, so that the figures of different rounds can
        // be compared.
        restore(processor, firstState);
        performer.rest();
        pumpMessages(100);
        // Runs the count down without waiting for real seconds, one call more than the constant.
        for (int second = 0; second <= zuxdlgman::kSecondsUntilDeletion; ++second)
            processor.getApp().zuxaGetDialogManager()->countDown();
        stateOf(processor);  // lets the engine free the kit that it has replaced
        return heapMegabytes();
    }

    // Comes before the actors, whose seeds are made from it. The factor 3 keeps them apart between
    // runs as well: seed 1 gives 3, 4 and 5, seed 2 gives 6, 7 and 8.
    const unsigned seed = unsigned(setting("QUORVELIN_SOAK_SEED", 1));
    jucePlugProcessor processor{"Quorvelin"};
    const juce::MemoryBlock firstState = stateOf(processor);
    Performer performer{processor, 3 * seed};
    Host host{processor, 3 * seed + 1};
    User user{processor, 3 * seed + 2};

private:
    void setRestingRate() {
        // Sets what getSampleRate returns, on which rest and the time limit rely; prepareToPlay is
        // only told the rate.
        processor.setRateAndBufferSizeDetails(kRestingRate, 256);
        processor.prepareToPlay(kRestingRate, 256);
    }

    VornNoteList notes(FourCC property) {
        VornNoteList list;
        int32_t word = 0;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_GE(processor.getApp().zuxaGetAxio()->dspPropGet(0, kVornSlot_System, 0, property, word, &list), KIV_OK);
        return list;
    }
};

TEST_F(Soak, NothingAllocatesBlowsUpHangsOrGrows) {
    constexpr size_t kFewestRounds = 4;
    // The caches of glyphs, images and database pages are still filling when a short run is half-way.
    constexpr double kMegabytesForCaches = 1;

    std::vector<double> heap;
    const auto end = Clock::now() + std::chrono::seconds(setting("QUORVELIN_SOAK_SECONDS", 15));
    // A short time still gives four rounds, but a failure ends the run after its round, so the
    // trace names the first bad one.
    while ((Clock::now() < end || heap.size() < kFewestRounds) && !HasFailure()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << heap.size());
        const bool edits = heap.size() % 2 == 0;
        host.loadProgram();
        if (edits) user.openPatchEditor();
        // Checks both ways: the editor has opened in an even round, and none is left over in an
        // odd one.
        ASSERT_EQ(user.patchEditor() != nullptr, edits);
        playRound();
        expectNoHangingNote(edits);
        heap.push_back(heapAtRest());
        // The counts run on over all rounds and include the buffers of rest.
        EXPECT_EQ(performer.unsafeCalls, 0);
        EXPECT_EQ(performer.nonFiniteBuffers, 0);
    }

    // With 4 rounds the third is compared with the last, with 60 the 31st. Growth in the first
    // half is left out as warming up.
    const double halfWay = heap[heap.size() / 2];
    EXPECT_LT(heap.back(), halfWay + kMegabytesForCaches);
    // Without this, a run in which the engine refused every edit would pass.
    EXPECT_GT(user.edits, 0);
    std::printf("%zu rounds: %ld buffers, %ld moves of the host, %ld of the user with %ld edits\n", heap.size(),
                performer.buffers, host.moves, user.moves, user.edits);
    std::printf("the heap: %.2f MB after the first, %.2f half-way, %.2f after the last\n", heap.front(), halfWay,
                heap.back());
}

}  // namespace
