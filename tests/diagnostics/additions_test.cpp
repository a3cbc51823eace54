// The operations that debug builds add to the bridge, the services, the search and the widgets.
#include "axio.h"
#include "ctl/zuxi_keyboard.h"
#include "engine/support/allocation_guard.h"
#include "kiv_files.h"
#include "kiv_std_debug.h"
#include "params/routes.h"
#include "qirdb_debug.h"
#include "ux/fake_shell.h"
#include "zux_debug.h"

namespace {

// A layer whose callback the test calls.
template <class Base, class Callback>
struct DrivenLayer : Base {
    // Starting, stopping and closing do nothing but succeed, so no device or thread is involved
    // and the callback runs only when a test calls it.
    KivResultCode start() override { return KIV_OK; }
    KivResultCode stop() override { return KIV_OK; }
    KivResultCode close() override { return KIV_OK; }
    // Both layers pass what open receives to this method, which stores the callback together with
    // the data that it must be called with.
    KivResultCode keep(Callback given, void* userData) {
        std::tie(callback, data) = std::tie(given, userData);
        return KIV_OK;
    }

    Callback callback;
    void* data;
};

struct AudioLayer : DrivenLayer<kivax, KivAudioCallback> {
    KivResultCode open(int, KivAudioCallback given, KivNotifyCallback, void* user, int, int) override {
        return keep(given, user);
    }
    // Differs from the 44100 that the bridge reports once it is destroyed, so that check can tell
    // the two states apart.
    float getSampleRate() override { return 48000; }
    int getBufferSize() override { return 64; }
};

struct MidiLayer : DrivenLayer<kivcx, KivMidiCallback> {
    KivResultCode open(int, KivMidiCallback given, KivNotifyCallback, void* user) override { return keep(given, user); }
};

struct DebugBridge : testing::Test {
    // The bridge takes ownership of both layers here. The fixture keeps plain pointers to reach
    // their callbacks and must not delete them.
    DebugBridge() { bridge.create(0, {std::unique_ptr<kivax>(audio), std::unique_ptr<kivcx>(midi)}); }

    // The first frame's outputs, when the engine's are replaced by `rendered`.
    using Frame = std::array<float, 2>;
    // Runs one block of a single frame through the bridge. The hook overwrites what the engine
    // rendered, and the result is what the bridge then makes of it.
    Frame process(Frame rendered) {
        // Captures nothing, so that it converts to a plain function pointer; the frame reaches it
        // through the data pointer.
        const AxioRenderHook replace = [](const KIVAX_AUDIO_BLOCK& block, void* frame, kivMediaEventList*) {
            for (size_t side : {0, 1}) block.outputs[side][0] = (*static_cast<Frame*>(frame))[side];
        };
        Frame out{};
        bridge.addRenderHook(replace, &rendered);
        const KIVAX_AUDIO_BLOCK block{.frames = 1, .numOutputs = 2, .outputs = {&out[0], &out[1]}};
        // The audio callback must not touch the heap.
        EXPECT_EQ(heapCallsIn([&] { audio->callback(block, audio->data, nullptr, nullptr); }), 0);
        // The hook is found again by its function and data together. It has to go before the
        // return, as it points to a parameter of this call.
        bridge.removeRenderHook(replace, &rendered);
        return out;
    }

    AudioLayer* audio = new AudioLayer;
    MidiLayer* midi = new MidiLayer;
    axio bridge;
};

TEST_F(DebugBridge, MixesMutesAndMeasuresTheOutputs) {
    constexpr int kLeftOutput = 4;
    bridge.setMonoOutputs(true);
    // Mono gives both sides the sum times 0.707: 0.5 + 0.25 = 0.75, which becomes about 0.53.
    EXPECT_THAT(process({0.5f, 0.25f}), testing::Each(testing::FloatEq(0.75f * 0.707f)));
    bridge.setMonoOutputs(false);
    EXPECT_EQ(process({-0.875f, 0}), (Frame{-0.875f, 0}));
    process({0.125f, 0});
    // The peak is a magnitude, so -0.875 counts as 0.875, and the quieter frame after it does not
    // lower it.
    EXPECT_EQ(bridge.getLevelMax(kLeftOutput, false), 0.875f);
    // Passing true starts the measurement over once the value is read. That is why the maximum
    // below is 0.25 and no longer 0.875.
    EXPECT_EQ(bridge.getLevelMin(kLeftOutput, true), 0.125f);
    process({0.25f, 0});
    EXPECT_EQ(bridge.getLevelMax(kLeftOutput, false), 0.25f);
    EXPECT_GE(bridge.getCpuLoadHeld(), 0);

    bridge.setMuteOutputs(true);
    EXPECT_EQ(process({1, 1}), Frame{});

    // Destroying the bridge also clears the mute that was set above, and a device can't be
    // reopened afterwards.
    bridge.destroy();
    EXPECT_FALSE(bridge.getMuteOutputs());
    EXPECT_EQ(bridge.audioGetSampleRate(), 44100);
    EXPECT_EQ(bridge.audioReopenOutputDevice(0), KIV_ERR_INST_NOT_INITIALIZED);
}

TEST_F(DebugBridge, CallsTwoPreRenderHooksAndTheMidiClient) {
    const AxioRenderHook count = [](const KIVAX_AUDIO_BLOCK&, void* calls, kivMediaEventList*) {
        ++*static_cast<int*>(calls);
    };
    std::array<int, 3> calls{};
    EXPECT_EQ(bridge.addPreRenderHook(count, &calls[0]), KIV_OK);
    EXPECT_EQ(bridge.addPreRenderHook(count, &calls[1]), KIV_OK);
    // There is room for two hooks. The third is refused until one is removed, and removing it
    // before it was added finds nothing.
    EXPECT_EQ(bridge.addPreRenderHook(count, &calls[2]), KIV_ERR_NOMORE_INSTANCES);
    EXPECT_EQ(bridge.removePreRenderHook(count, &calls[2]), KIV_ERR_NOT_FOUND);
    process({});
    EXPECT_EQ(bridge.removePreRenderHook(count, &calls[0]), KIV_OK);
    EXPECT_EQ(bridge.addPreRenderHook(count, &calls[2]), KIV_OK);
    process({});
    // The first hook saw only the first block, the second saw both, and the third only the block
    // after it took the free place.
    EXPECT_EQ(calls, (std::array{1, 2, 1}));

    // The client turns down note 60 with a code of its own and accepts the rest.
    bridge.setMidiClientCallback(
        [](kivMediaEvent event, void*) { return event.code == kEvent_NoteOn && event.dataA == 60 ? -7 : KIV_OK; },
        nullptr);
    // The client's code comes back to the MIDI layer unchanged.
    EXPECT_EQ(midi->callback(kivMakeMidiEvent(kMidi_NoteOn, 60, 100), midi->data), -7);
    EXPECT_EQ(midi->callback(kivMakeMidiEvent(kMidi_NoteOn, 61, 100), midi->data), KIV_OK);
    process({});
    VornNoteList held;
    int32_t word = 0;
    bridge.dspPropGet(0, kVornSlot_System, 0, kVornPropID_HeldNotes, word, &held);
    // Only 61 is held, so the note that the client turned down did not reach the engine.
    ASSERT_EQ(held.count, 1);
    EXPECT_EQ(held.entries[0].note, 61);
}

TEST_F(DebugBridge, SetsBothEndsOfAMatrixRoute) {
    constexpr FourCC kSlot = kVornSlot_VoiceRoutes;
    // The destination is a child of the route, so the route has to be added first.
    const VornPath route = vornChildPath(0, 1), dest = vornChildPath(route, 1);
    bridge.dspPropSet(0, kSlot, 0, kVornPropID_GroupAdd, 0, &kVornType_ModSource);
    bridge.dspPropSet(0, kSlot, route, kVornPropID_GroupAdd, 0, &kVornType_ModDest);
    const auto value = [&](VornPath path, int index) {
        // NAN equals nothing, so a read that left it in place would fail the comparisons of
        // levels.
        float answer = NAN;
        bridge.dspParamGet(0, kSlot, path, index, answer);
        return answer;
    };
    // The first end on offer; the block is then made to forget it.
    const auto offered = [&](VornPath path, FourCC property) {
        // The same two rows are used for a source and for a destination, as the caller's path
        // decides which of them is meant.
        for (const int row : {moddest::kBlock, moddest::kParam}) bridge.dspParamSet(0, kSlot, path, row, 1);
        VornRouteOption end;
        int32_t word = 0;
        bridge.dspPropGet(0, kSlot, path, property, word, &end);
        bridge.dspParamSet(0, kSlot, path, moddest::kBlock, 0);
        return end;
    };
    EXPECT_EQ(bridge.setRouteSource(0, kSlot, route, 0.25f, offered(route, kVornPropID_RouteSource)), KIV_OK);
    EXPECT_EQ(bridge.setRouteDestination(0, kSlot, dest, 0.5f, offered(dest, kVornPropID_RouteDest)), KIV_OK);
    EXPECT_EQ(int(value(route, modsource::kParam)), 1);
    EXPECT_EQ(value(route, modsource::kLevel), 0.25f);
    EXPECT_EQ(int(value(dest, moddest::kParam)), 1);
    EXPECT_EQ(value(dest, moddest::kLevel), 0.5f);
    // The test sets no range itself; it only requires that the destination has one whose ends are
    // in order.
    EXPECT_LT(value(dest, moddest::kSetMin), value(dest, moddest::kSetMax));
}

TEST(DebugText, FormatsVersionsAndTrimsPaths) {
    std::array<char, 16> text;
    // Each call writes into the same 16 characters and returns a copy of the text up to its
    // terminator.
    const auto after = [&](auto&& write, auto... arguments) {
        write(text, arguments...);
        return std::string(text.data());
    };
    // The version has one byte for each part: 02, 05, 00 and 61. The last is 97, which is the
    // letter a, and the flag chooses between letter and number. A last byte of 1 is printed as a
    // number even with the flag set.
    EXPECT_EQ(after(kivVersionText, 0x02050061u, true), "2.5.0.a");
    EXPECT_EQ(after(kivVersionText, 0x02050061u, false), "2.5.0.97");
    EXPECT_EQ(after(kivVersionText, 0x02050001u, true), "2.5.0.1");
    // A build number gives one decimal digit to each part, with zeros in front: 7 is 0.0.0.7.
    EXPECT_EQ(after(kivBuildNumberText, 2501), "2.5.0.1");
    EXPECT_EQ(after(kivBuildNumberText, 7), "0.0.0.7");
    // Three characters and the terminator make 4.
    EXPECT_EQ(kivStrFromWide(text, u"a\\/"), 4);
    // Each call strips one slash of either kind, and a text without one stays as it is.
    for (const char* expected : {"a\\", "a", "a"}) {
        kivStrStripTrailingSlash(text.data());
        EXPECT_STREQ(text.data(), expected);
    }
    // Sixteen characters leave no room for a terminator in an array of 16, so the conversion
    // returns 0, and stripping what is then in the buffer reports an error.
    EXPECT_EQ(kivStrFromWide(text, u"sixteen letters."), 0);
    EXPECT_EQ(kivStrStripTrailingSlash(text.data()), KIV_ERR_BUFFER_TOO_SMALL);
}

TEST(DebugPrefs, ReloadTakesTheFileAndKeepsWhatIsUnsaved) {
    kivPrefsInit();
    // Held only in memory, as nothing saves it before the file is replaced. The new file lacks
    // this key, so finding it after the reload shows that the two were merged.
    kivPrefsSetInt("ours", 1);
    ASSERT_EQ(kivWriteTextFile(kivPrefsSettingsFolder().getChildFile("quorvelin.settings"),
                               R"(<PROPERTIES><VALUE name="theirs" val="2"/></PROPERTIES>)"),
              KIV_OK);
    kivPrefsReload();
    EXPECT_EQ(kivPrefsGetInt("ours"), 1);
    EXPECT_EQ(kivPrefsGetInt("theirs"), 2);
    kivPrefsExit();
}

TEST(DebugSearch, EditsItsListsByTypeAndMarksOnlyRealChanges) {
    using namespace Brellix::Qir;
    DB db;
    ASSERT_TRUE(db.open(kivUserDataDir().getChildFile("search.db").getFullPathName(), true));
    Attribute bass{0, "Bass", 1}, dark{0, "Dark", 2};
    const auto search = db.newSearch();
    for (Attribute* attribute : {&bass, &dark}) {
        db.addAttributeType(attribute->attributeType, attribute->name);
        db.addAttribute(*attribute);
        search->addAnyAttribute(attribute->id);
    }
    SearchResult result;
    // Running the search clears the mark that adding the attributes left, so the checks below see
    // only later changes.
    db.search(*search, result);
    // Bass is in the list of which any may match, not in the one that this call edits. Nothing is
    // removed, so nothing counts as changed.
    search->removeAttribute(bass.id);
    EXPECT_FALSE(search->changeState().changed);

    // Starts with a stray 99 to show that the call replaces the contents and does not append to
    // them.
    std::vector<AttributeID> removed{99};
    search->removeAnyAttributesOfType(2, removed);
    EXPECT_EQ(removed, std::vector{dark.id});
    EXPECT_EQ(search->anyAttributes(), std::vector{bass.id});
    EXPECT_TRUE(search->changeState().changed);
}

TEST(DebugSearch, AnyOfRequiresOneOfItsAttributes) {
    using namespace Brellix::Qir;
    DB db;
    ASSERT_TRUE(db.open(kivUserDataDir().getChildFile("any-of.db").getFullPathName(), true));
    db.addAttributeType(2, "Category");
    Attribute piano{0, "Piano", 2}, bass{0, "Bass", 2};
    for (Attribute* attribute : {&piano, &bass}) db.addAttribute(*attribute);
    // Zero stands for no attribute, so "Plain" is stored without one.
    for (const auto& [name, attribute] : {std::pair{"Keys", piano.id}, {"Low", bass.id}, {"Plain", 0u}}) {
        PresetData preset{.name = name};
        ASSERT_TRUE(db.addPreset(preset));
        if (attribute) db.addPresetAttribute(preset.presetID, attribute);
    }
    const auto search = db.newSearch();
    // The names keep the order of the results, which the comparisons below therefore check too.
    const auto found = [&] {
        SearchResult result;
        EXPECT_TRUE(db.search(*search, result));
        std::vector<std::string> names;
        for (const auto& preset : result.results) names.push_back(preset.name.toStdString());
        return names;
    };
    search->addAnyAttribute(piano.id);
    EXPECT_EQ(found(), std::vector<std::string>{"Keys"});
    search->addAnyAttribute(bass.id);
    // A second attribute widens the result, since a preset needs only one of them.
    EXPECT_EQ(found(), (std::vector<std::string>{"Keys", "Low"}));
    search->removeAnyAttribute(piano.id);
    search->removeAnyAttribute(bass.id);
    // With the list empty again nothing is required, so even the preset without an attribute is
    // found.
    EXPECT_EQ(found(), (std::vector<std::string>{"Keys", "Low", "Plain"}));
}

using DebugWidgets = UxTest;

TEST_F(DebugWidgets, LiveWithoutAParentUntilTheyAreAttached) {
    app.setScale(2);
    // Not used again: it is here to be built and destroyed without ever having a parent.
    zuxi_listbox_tags neverAttached(1, zuxNoParent());
    zuxi_button_icoshape button(3, zuxNoParent());
    button.createWithBounds({0, 0, 40, 20});
    // Without a parent the width stays 40 in spite of the scale of 2. It becomes 80 only when the
    // bounds are applied after attaching.
    EXPECT_EQ(button.getWidth(), 40);
    button.attachToParent(&view);
    button.applyBounds();
    EXPECT_EQ(button.getWidth(), 80);
}

TEST_F(DebugWidgets, KeyboardKeepsToItsRangeVelocityAndOctave) {
    struct Keyboard : zuxi_keyboard {
        using zuxi_keyboard::zuxi_keyboard;
        // Records the note in place of sending it, so that the click below can be checked.
        void sendNote(FourCC, int note, int velocity) override { last = {note, velocity}; }
        std::pair<int, int> last;
    };
    auto& keys = view.addAt<Keyboard>(zuxRect{0, 0, 520, 100});
    keys.setAvailableRange(48, 59);
    // White keys are 26 wide and the range starts at the left edge, so 48 is at 0 and 50, the next
    // white key, at 26.
    EXPECT_EQ(keys.getKeyStartPosition(50), 26);
    EXPECT_EQ(keys.getNoteAtPosition(6 * 26 + 5, 90), 59);
    // The eighth white key would be 60, just past the range, although the view is wide enough to
    // hold it.
    EXPECT_EQ(keys.getNoteAtPosition(7 * 26 + 5, 90), kNoKey);

    keys.setVelocity(0.5f, false);
    mouse.click(keys, {5, 90});
    // Half of 127 is 63.5, which is cut to 63.
    EXPECT_EQ(keys.last, std::pair(48, 63));
    keys.setOctaveForMiddleC(4);
    // Note 48 lies an octave under middle C, so with middle C in octave 4 it reads C3.
    EXPECT_EQ(keys.getWhiteKeyText(48), "C3");
}

}  // namespace
