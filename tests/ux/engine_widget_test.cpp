// The widgets that talk to the engine: the keyboard, the block viewer, the scope and the four-way value label.

#include "ctl/zuxi_audioscope.h"
#include "ctl/zuxi_keyboard.h"
#include "ctl/zuxi_label_vallumo.h"
#include "ctl/zuxi_modviewer.h"
#include "params/system.h"
#include "support/gallery.h"
#include "ux/fake_shell.h"
#include "vorn.h"

namespace {

using enum zuxi_keyboard_notestate::KeyFlag;

// Writes down "+note velocity" and "-note velocity".
class RecordingKeyboard : public zuxi_keyboard {
public:
    using zuxi_keyboard::zuxi_keyboard;
    // Hands over the notes and leaves the list empty, so each check sees just what was sent since
    // the one before.
    Events takeNotes() { return std::exchange(sent, {}); }

private:
    void sendNote(FourCC code, int note, int velocity) override {
        sent.push_back((code == kEvent_NoteOn ? "+" : "-") + std::to_string(note) + " " + std::to_string(velocity));
    }
    Events sent;
};

constexpr zuxRect kStrip{0, 0, 520, 100};

using Keyboard = UxTest;

TEST_F(Keyboard, PlaysLegatoAcrossKeysAndEndsOffThem) {
    auto& keys = view.addAt<RecordingKeyboard>(kStrip);
    // Velocity follows the distance along the key: 80 of 100 gives 80 * 127 / 100 = 101.6, cut to
    // 101. The move by 2 stays on the same key and sends nothing. On a change of key the new note
    // starts before the old one ends, and both messages carry the new velocity, hence "+37 63"
    // ahead of "-36 63".
    mouse.press(keys, {5, 80}).dragBy(2, 0).dragBy(13, -50).dragBy(20, 60).release();
    EXPECT_EQ(keys.takeNotes(), (Events{"+36 101", "+37 63", "-36 63", "+38 114", "-37 114", "-38 114"}));
    // Dragging down to y 250 leaves the keys, which ends the note with velocity 0 at once, so the
    // release afterwards has nothing left to end.
    mouse.press(keys, {5, 50}).dragBy(0, 200).release();
    EXPECT_EQ(keys.takeNotes(), (Events{"+36 63", "-36 0"}));
    EXPECT_EQ(view.takeEvents(), Events{});
}

TEST_F(Keyboard, LeavesNoNoteHanging) {
    // Each lambda has a type of its own; the plus sign turns it into a plain function pointer, so
    // that the braced list has one element type to loop over.
    for (const auto interrupt :
         {+[](zuxi_keyboard& k) { k.setActive(false); }, +[](zuxi_keyboard& k) { k.destroyNode(); },
          +[](zuxi_keyboard& k) { k.focusLost(k.focusChangedDirectly); },
          +[](zuxi_keyboard& k) { k.setEngineObject(1); }}) {
        auto& keys = view.addAt<RecordingKeyboard>(kStrip);
        keys.setFingerNote(60, 1, 0);
        // Pointers count from 0, so 31 is the last of 32 and the call with 32 must neither sound a
        // note nor leave one to be ended.
        keys.setFingerNote(64, 1, 31);
        keys.setFingerNote(67, 1, 32);  // one pointer too many
        interrupt(keys);
        EXPECT_EQ(keys.takeNotes(), (Events{"+60 127", "+64 127", "-60 114", "-64 114"}));
    }
}

TEST(KeyLayout, HitsEachKeyWhereItIsDrawnAndLeavesNoSpace) {
    for (const int orientation : {kKeysHorizontal, kKeysFacingLeft, kKeysFacingRight}) {
        // The 128 notes have 75 white keys; at 26 units each they take 1950 of the 2000, so the
        // first key can stay at 0.
        zuxKeyLayout layout{.width = 2000, .height = 2000, .orientation = orientation};
        layout.fillWidget();
        EXPECT_EQ(layout.firstKey, 0) << "all keys fit";
        for (int note = 0; note < kKeyCount; ++note) {
            const auto key = layout.keyArea(note);
            // Aims 10 units above the near end of the key. A white key is not covered by its black
            // neighbours there, and a black key is still hit on itself. toWidget() turns the point
            // to suit the orientation.
            EXPECT_EQ(layout.hitTest(layout.toWidget(key.withTop(key.getBottom() - 20)).getCentre()).note, note);
        }
    }
    // Note 127 is a G. The seven white keys from A (117) up to it take 182 of the 187 units, so
    // the left edge falls 5 units before that A, on G#, and the start moves up to the next whole
    // key.
    zuxKeyLayout layout{.width = 7 * 26 + 5, .height = 80, .firstKey = 127};
    layout.fillWidget();
    EXPECT_EQ(layout.firstKey, 117) << "the key after G#, which lies one widget's length from the end";
}

class EngineWidget : public UxTest {
protected:
    EngineWidget() {
        VornSyn_Init({});
        app.engineInstance = VornSyn_InstCreate();
    }
    ~EngineWidget() override {
        // The view belongs to the base fixture and would outlive this destructor's body, so the
        // widgets are removed here, while the engine they are bound to still exists.
        view.removeAllChildren();
        VornSyn_Destroy();
    }

    // Runs the engine, and gives the render hooks a sawtooth on the left channel.
    void render(int buffers) {
        float left[512], right[512];
        const KIVAX_AUDIO_BLOCK block{.frames = 512, .numOutputs = 2, .outputs = {left, right}};
        for (int i = 0; i < buffers; ++i) {
            VornSyn_Shred(app.engineInstance, block);
            // Overwrites what the engine has just rendered, so the hooks get known samples: each
            // buffer holds two ramps of 256 samples, from -1 up to just under 1. The right channel
            // keeps the engine's output.
            for (int n = 0; n < 512; ++n) left[n] = float(n % 256) / 128 - 1;
            for (const auto& [context, hook] : app.renderHooks) hook(block, context, nullptr);
        }
    }
};

TEST_F(EngineWidget, KeyboardSoundsTheEngineAndShowsItsNotes) {
    auto& keys = add<zuxi_keyboard>(zuxRec(kZuxKeyboard, kZuxNoId, kStrip));
    // A second keyboard that nobody touches: the flags it shows can come only from the engine, not
    // from a pointer of its own.
    auto& watcher = add<zuxi_keyboard>(zuxRec(kZuxKeyboard, kZuxNoId, {0, 200, 520, 100}));
    const auto shown = [&] {
        render(2);
        watcher.pollEngineNotes();
        return watcher.getKeyFlags(36);
    };
    mouse.press(keys, {5, 80});
    EXPECT_EQ(shown(), kEngineHolds | kVoiceSounds | kVoiceGated);
    view.removeChild(&keys, false);
    // Removing the pressed keyboard must end its note. kVoiceSounds is left out of the comparison,
    // as the voice may still be fading after its gate has closed.
    EXPECT_EQ(shown() & (kEngineHolds | kVoiceGated), 0);
}

TEST_F(EngineWidget, ScopeRecordsTheOutputUntilItIsDeleted) {
    auto& scope = view.addAt<zuxi_drawvect_audioscope>({0, 0, 200, 100});
    render(40);
    const zuxDrawRing& ring = *scope.getRecord().ring;
    EXPECT_EQ(ring.getWriteIndex(), 40 * 512 % ring.length);
    // 64 samples before the end of a buffer is sample 448; 448 % 256 = 192, and 192 / 128 - 1 =
    // 0.5, which a float holds exactly.
    EXPECT_EQ(ring.read(ring.getWriteIndex() - 64), 0.5f);
    view.removeChild(&scope, false);
    EXPECT_TRUE(app.renderHooks.empty());
}

TEST_F(EngineWidget, ViewerDrawsNothingBelowTwoPoints) {
    auto& viewer = add<zuxi_modviewer>(zuxRec(kZuxModViewer, kZuxNoId, {0, 0, 900, 50}));
    // Over 900 pixels, 0.0015 gives 1.35 points and 0.003 gives 2.7, so only the last has the two
    // points a line needs. A negative density must draw nothing either.
    for (const float pointsPerPixel : {-1.0f, 0.0015f, 0.003f}) {
        viewer.setSource({.block = kVornSlot_System, .pointsPerPixel = pointsPerPixel});
        EXPECT_EQ(snapshotOf(viewer).getPixelAt(450, 25) != zux::getAppBackgroundColour(), pointsPerPixel == 0.003f);
    }
}

TEST_F(EngineWidget, FourWayLabelFormatsAndDragsByItsScale) {
    auto& label = add<zuxi_label_vallumo>(zuxRec(kZuxLumoValueLabel, kZuxNoId, {0, 0, 80, 24}));
    label.setScaleKind(label.kScaleSeconds);
    label.setTextFormat(label.kScaleSeconds);
    for (const auto& [seconds, text] :
         {std::pair{0.005f, "5.000mS"}, {0.05f, "50.00mS"}, {2.0f, "2.000 S"}, {0.2f, "200.0mS"}}) {
        label.setValue(seconds);
        EXPECT_EQ(label.getText(), text);
    }
    mouse.press(label).dragBy(0, -4).release();
    EXPECT_EQ(label.getText(), "220.0mS");
    mouse.doubleClick(label);
    EXPECT_EQ(label.getText(), "10.00mS");
}

TEST_F(EngineWidget, FourWayLabelTakesItsParametersRangeAndText) {
    auto& label = add<zuxi_label_vallumo>(
        zuxRec(kZuxLumoValueLabel, kZuxNoId, {0, 0, 80, 24}).engineParam(kVornSlot_System, 0, sysblock::kTempo));
    EXPECT_EQ(label.getValue(), 120);
    // A maximum above 120 shows that the range came from the engine's parameter along with the
    // value.
    EXPECT_GT(label.getMaximum(), 120);
    EXPECT_TRUE(label.getText().startsWith("120")) << label.getText();
}

// The keys show notes held with the gate on (C2, D#2, G2), a note in its release (E3) and, where a pointer
// holds it, D3.
TEST_F(EngineWidget, Gallery) {
    const auto play = [this](FourCC code, int note) {
        VornSyn_Event(app.engineInstance, kivMakeNoteEvent(code, note, 127));
    };
    // Started once, before the loop over the looks, and never ended, so these three stay gated in
    // every picture.
    for (const int note : {48, 51, 55}) play(kEvent_NoteOn, note);
    forEachLook([&](const juce::String& look, float scale) {
        app.setScale(scale);
        view.removeAllChildren();
        view.setDesignBounds({0, 0, 760, 340});
        view.addAt<zuxi_drawvect_audioscope>({10, 110, 250, 120}).setXStep(4);
        add<zuxi_modviewer>(zuxRec(kZuxModViewer, kZuxNoId, {280, 110, 250, 120})).setSource({.block = kVornSlot_Osc1});
        play(kEvent_NoteOn, 64);
        render(20);
        play(kEvent_NoteOff, 64);
        // One buffer is enough for the engine to take the note-off, yet short enough that the
        // voice still sounds in its release when the keyboards poll it.
        render(1);
        for (const auto& [rect, orientation] : {std::pair<zuxRect, int>{{10, 10, 520, 90}, kKeysHorizontal},
                                                {{550, 10, 90, 320}, kKeysFacingLeft},
                                                {{660, 10, 90, 320}, kKeysFacingRight}}) {
            auto& keys = view.addAt<RecordingKeyboard>(rect);  // so that the pointer's note stays out of the engine
            keys.setOrientation(orientation);
            keys.setKeyWidth(26 * scale);  // as its panel sets it
            keys.setLowestVisibleKey(36);
            keys.pollEngineNotes();
            keys.setFingerNote(62, 1, 0);
            EXPECT_EQ(keys.getKeyFlags(64), kVoiceSounds) << "in its release";
        }
        saveToGallery(view, "engine-widgets-" + look);
    });
}

}  // namespace
