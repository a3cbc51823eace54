// Buttons: what they report, and what they draw.

#include <thread>

#include "ctl/zuxi_button_variants.h"
#include "kiv_theme.h"
#include "support/gallery.h"
#include "ux/fake_shell.h"
#include "zux_viewport.h"

namespace {

// Plays mouse gestures on button widgets that sit in a fake app, then checks what came out on
// three sides: the events the view recorded, the host parameter in app.params, and the pixels of a
// snapshot. A button is built from a layout record and bound to a parameter by index, so a click
// travels from the mouse through the button to the parameter and the view. app.openGestures counts
// the gestures the host has been told of but not yet seen closed, and it has to be back at zero
// once a gesture is over. Reading the recorded events with takeEvents also empties them, so each
// check sees what happened since the one before.
constexpr auto kButton = zuxButton(kZuxNoId, {0, 0, 100, 30}, "");
// The flag at the end of an entry says whether the button counts as on while that entry shows; OFF
// leaves it out and so is off. The values are unevenly spaced, so an entry's index cannot pass for
// its value.
constexpr zuxValueEntry kSteps[] = {{0, 0, "OFF"}, {1, 0.5f, "ON", true}, {2, 1.5f, "AUTO", true}};

using Button = UxTest;

// Each case gives a mode, the drags made while the mouse is down, the events expected and the
// parameter's value at the end. A toggle dragged by 200 leaves the 100 wide button and cancels,
// with the value still 0. Dragged back by -200 it opens a second gesture, whose release ends
// normally with the value 1.
TEST_F(Button, ReportsEachGestureOfEachMode) {
    const struct {
        uint32_t mode;
        std::vector<float> drags;
        Events heard;
        float value;
    } cases[] = {
        {kZuxModePush, {}, {"begin", "changed", "end"}, 0},
        {kZuxModeToggle, {2}, {"begin", "changed", "end"}, 1},
        {kZuxModeToggle, {200}, {"begin", "changed", "cancel"}, 0},
        {kZuxModeToggle, {200, -200}, {"begin", "changed", "cancel", "begin", "end"}, 1},
        {kZuxModeMomentary, {}, {"changed", "changed", "end"}, 0},
        {kZuxModeMomentary, {200}, {"changed", "changed"}, 0},
        {kZuxModeDisplay, {}, {}, 0},
    };
    for (const auto& [mode, drags, heard, value] : cases) {
        SCOPED_TRACE(testing::PrintToString(heard));
        // The cases share parameter 1, and a new button takes its state from it, so a toggle that
        // ended at 1 would make the next one start on.
        app.params[1] = 0;
        auto& button = add<zuxi_button>(kButton.withFlagsA(mode).hostParam(1));
        mouse.press(button);
        // Checked between press and release: a momentary button writes 1 at once and goes back to
        // 0 later, while a toggle leaves the parameter alone for now.
        EXPECT_EQ(app.params[1], mode == kZuxModeMomentary ? 1 : 0);
        EXPECT_EQ(app.openGestures, mode == kZuxModeDisplay ? 0 : 1);
        for (const float dx : drags) mouse.dragBy(dx, 0);
        mouse.release();
        EXPECT_EQ(view.takeEvents(), heard);
        EXPECT_EQ(app.params[1], value);
        EXPECT_EQ(button.isOn(), value > 0);
        // This holds for the momentary button that was dragged off too, although the view heard
        // neither an end nor a cancel from it.
        EXPECT_EQ(app.openGestures, 0);
        EXPECT_EQ(button.getInteractionState(), kZuxIdle);
    }
}

TEST_F(Button, ReportsAWholeClickWhenGainingFocusHasSetItDown) {
    auto& button = add<zuxi_button>(kButton);
    // Puts the button in the down state before any mouse event. A press that looked for a change
    // from up to down would find none, and the begin would be lost.
    button.setState(juce::Button::buttonDown);
    mouse.click(button);
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "end"}));
}

TEST_F(Button, IgnoresInputWhileLockedOrDisabledButEndsWhatItBegan) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not stand in one braced list.
    for (const auto block : {+[](zux& b) { b.setLocked(true); }, +[](zux& b) { b.setEnabled(false); }}) {
        auto& button = add<zuxi_button>(kButton.withFlagsA(kZuxModeToggle).hostParam(1));
        mouse.press(button);
        // The block comes while the mouse is still down, so the gesture is open and has to be
        // closed with a cancel instead of being left hanging.
        block(button);
        // The release belongs to the blocked gesture; the click after it is a new one and must add
        // nothing to the events.
        mouse.release().click(button);
        EXPECT_FALSE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "cancel"}));
        EXPECT_FALSE(button.isOn());
        EXPECT_EQ(app.openGestures, 0);
    }
}

TEST_F(Button, SurvivesDeletionInEveryNotification) {
    for (const uint32_t mode : {kZuxModePush, kZuxModeToggle, kZuxModeMomentary}) {
        // Counts the notifications let through before the view is emptied. Each of the three modes
        // sends three for a click, so 0, 1 and 2 cover a deletion in the first, second and third.
        for (int survived = 0; survived < 3; ++survived) {
            // left is the lambda's own copy and counts down over the calls. With survived at 1 the
            // first event lowers it to 0, the second empties the view, and after that it is
            // negative and never matches again.
            view.onHeard = [this, left = survived](const std::string&) mutable {
                if (left-- == 0) view.removeAllChildren(false);
            };
            mouse.click(add<zuxi_button>(kButton.withFlagsA(mode).hostParam(1)));
            EXPECT_EQ(view.getChildCount(), 0);
            // The host has to hear the end of the gesture even when the button went away while
            // announcing its beginning.
            EXPECT_EQ(app.openGestures, 0);
        }
    }
}

TEST_F(Button, FollowsItsParameter) {
    // Set before the button exists, so the button has to read the parameter when it is attached
    // and not wait for a change.
    app.params[2] = 1;
    auto& button = add<zuxi_button>(kButton.withFlagsA(kZuxModeToggle).hostParam(2));
    EXPECT_TRUE(button.isOn());
    mouse.click(button);
    EXPECT_EQ(app.params[2], 0) << "the first click turns a loaded 'on' off";

    // The parameter changes on another thread, as a host may do it. The join makes sure the write
    // is over before the checks begin.
    std::thread([&] { app.attached[2]->setParamValue(0.7f); }).join();
    // The value is there at once, with 0.7 taken as on. The toggle state, which belongs to the
    // JUCE component, follows only when app.drain has run on this thread.
    EXPECT_EQ(button.getValue(), 1);
    EXPECT_FALSE(button.getToggleState());
    app.drain();
    EXPECT_TRUE(button.getToggleState());
    // Exactly one half counts as off, so the switch to on lies above 0.5 and no higher than the
    // 0.7 used before.
    button.setValue(0.5f);
    EXPECT_FALSE(button.isOn());
}

TEST_F(Button, InARadioGroupTurnsTheOthersOff) {
    auto& first = add<zuxi_button>(kButton.withFlagsA(kZuxModeToggle));
    auto& second = add<zuxi_button>(kButton.withFlagsA(kZuxModeToggle));
    // The group is a property of the parent view and is set after the buttons were added, so it
    // has to reach children that are already there.
    view.setProperty(kZuxPropRadioGroup, 7);
    // The second click on the same button would turn a free toggle off. In a group it has to stay
    // on, or no member would be chosen.
    mouse.click(first).click(second).click(second);
    EXPECT_FALSE(first.isOn());
    EXPECT_TRUE(second.isOn());
}

TEST_F(Button, RetranslatesItsText) {
    auto& button = add<zuxi_button>(kButton.withText("KEYBTN_CANCEL"));
    const auto english = button.getText();
    // Shows that the key was found in the string table. Were it shown as it stands, the comparison
    // after the language change would say nothing.
    EXPECT_NE(english, "KEYBTN_CANCEL");
    ASSERT_TRUE(kivLangSelect("de"));
    // The message goes to the view and has to be passed on to the button, which looks its key up
    // again.
    view.onAppMessage(kZuxMsgLanguage, 0);
    EXPECT_NE(button.getText(), english);
}

TEST_F(Button, WithValuesStepsAndShowsTheEntryOfItsValue) {
    const auto record = zuxRec(kZuxValueButton, kZuxNoId, {0, 0, 60, 20});
    auto& button = add<zuxi_button_valuearray>(record.entries(kSteps).appParam(1));
    // The order of the clicks: from entry 0 to 1, to 2, and round to 0 again. The parameter gets
    // the entry's value, 0.5 or 1.5, and not its index.
    for (const int step : {1, 2, 0}) {
        mouse.click(button);
        EXPECT_EQ(app.params[1], kSteps[step].value);
        EXPECT_EQ(button.getText(), kSteps[step].label.toString());
        EXPECT_EQ(button.isOn(), kSteps[step].on);
    }
    // A value between or beyond the entries picks an entry to show but is itself kept: 1.9 shows
    // AUTO and still reads 1.9. A value below the first entry shows the first.
    button.setValue(1.9f);
    EXPECT_EQ(button.getText(), "AUTO");
    EXPECT_EQ(button.getValue(), 1.9f);
    button.setValue(-1);
    EXPECT_EQ(button.getText(), "OFF");

    // With no entries there is nothing to step to, so clicks leave the starting value 4 and index
    // 0 as they are.
    auto& empty = add<zuxi_button_valuearray>(record.range(0, 9, 4));
    mouse.click(empty).click(empty);
    EXPECT_EQ(empty.getValue(), 4);
    EXPECT_EQ(empty.getEntryIndex(), 0);
}

TEST_F(Button, PaintsTheAreasOfItsStyle) {
    // A bare widget that is never shown; it serves to ask for the colours a button of the default
    // family would use.
    const zux colours(app);
    const auto main = colours.getColourControl(), second = colours.getColourControlOn(),
               none = zux::getAppBackgroundColour();
    const auto tall = kButton.at({0, 0, 40, 100}), square = kButton.at({0, 0, 100, 100});
    const auto shape = zuxRec(kZuxShapeButton, kZuxNoId, {0, 0, 100, 100});
    // Two probes for each look. On the plain button {3, 3} lies in the face and {1, 1} on the
    // frame. The others sit on both sides of an edge: on the 40 by 100 button the half style fills
    // down to row 49 and leaves row 50 empty, and the cross half style starts at column 20, the
    // middle of the width.
    const struct {
        zuxViewLayoutRec record;
        bool on;
        juce::Point<int> first;
        juce::Colour firstColour;
        juce::Point<int> other;
        juce::Colour otherColour;
    } cases[] = {
        // clang-format off
        {kButton.withFlagsA(kZuxStyleFillOn),                        true,  {3, 3},   main,   {1, 1},   second},
        {kButton.withFlagsA(kZuxStyleFillOn),                        false, {3, 3},   none,   {1, 1},   main},
        {kButton.withFlagsA(kZuxStyleFillOn | kZuxInverted),         false, {3, 3},   none,   {1, 1},   second},
        {kButton.withFlagsA(kZuxStyleFillOff),                       false, {3, 3},   main,   {1, 1},   second},
        {kButton.withFlagsA(kZuxStyleFillOff | kZuxInverted),        true,  {3, 3},   none,   {1, 1},   second},
        {kButton.withFlagsB(kZuxFrameOnlyWhenOn),                    false, {3, 3},   none,   {1, 1},   none},
        {tall.withFlagsA(kZuxStyleHalf),                             true,  {20, 49}, main,   {20, 50}, none},
        {tall.withFlagsA(kZuxStyleCrossHalf),                        true,  {20, 50}, main,   {19, 50}, none},
        {square.withFlagsA(kZuxStyleDotMedium | kZuxInverted),       true,  {29, 50}, main,   {33, 50}, none},
        {square.withFlagsA(kZuxStyleCrossMarker | kZuxCircular),     false, {50, 80}, main,   {50, 50}, none},
        {kButton.withFlagsA(kZuxStyleCrossHalf | kZuxTab),           true,  {50, 8},  main,   {50, 22}, none},
        {shape.withStyle(kZuxShapeMirrored | kZuxShapeFlipped),      true,  {10, 10}, second, {90, 90}, none},
        // clang-format on
    };
    for (const auto& c : cases) {
        // The index of the case, for the failure message. It works because c is a reference into
        // the array; the address of a copy would give a meaningless difference.
        SCOPED_TRACE(&c - cases);
        auto& button = add<zuxi_button>(c.record);
        button.setOn(c.on);
        const auto image = snapshotOf(button);
        // Compared as strings so that a failure prints both colours in readable form.
        EXPECT_EQ(image.getPixelAt(c.first.x, c.first.y).toString(), c.firstColour.toString());
        EXPECT_EQ(image.getPixelAt(c.other.x, c.other.y).toString(), c.otherColour.toString());
    }
}

// Some themes give Control and ControlOn nearly the same brightness; text on a fill of one in the other is unread.
TEST_F(Button, KeepsItsTextLegibleOnItsFillInEveryTheme) {
    // The theme is shared by the whole program, so the current one is noted here and chosen again
    // after the loop.
    const auto before = kivThemeCurrentName();
    for (int theme = 0; theme < kivThemeCount(); ++theme) {
        kivThemeSelect(kivThemeAt(theme)->name);
        for (const uint32_t family : {kZuxFamilyA, kZuxFamilyB, kZuxFamilyC, kZuxFamilyD})
            for (const uint32_t style : {kZuxStyleFillOn, kZuxStyleFillOff}) {
                auto& button = add<zuxi_button>(kButton.withFlagsA(style | family).withText("MMMM").frame(0));
                // On for the style that fills when on, off for the one that fills when off, so the
                // face is filled in both cases.
                button.setOn(style == kZuxStyleFillOn);
                const auto image = snapshotOf(button);
                // A point of bare fill, one row above the area searched for ink.
                const float fill = image.getPixelAt(50, 4).getPerceivedBrightness();
                float most = 0;  // the ink, in the glyphs' cores
                for (int y = 5; y < 25; ++y)
                    for (int x = 5; x < 95; ++x)
                        most = std::max(most, std::abs(image.getPixelAt(x, y).getPerceivedBrightness() - fill));
                // Brightness runs from 0 to 1. On a fill of 0.5 some pixel of the text has to
                // reach 0.3 or below, or 0.7 or above.
                EXPECT_GE(most, 0.2f) << kivThemeCurrentName() << " family " << (family >> kZuxFamilyShift) << " style "
                                      << style;
                view.removeAllChildren();
            }
    }
    kivThemeSelect(before);
}

// A column for each look, and in it the states off, on, pressed and disabled.
void addStateColumns(zux_view& sheet, int top, const std::vector<zuxViewLayoutRec>& looks) {
    constexpr int kPitchX = 66, kPitchY = 34;
    for (int column = 0; column < int(looks.size()); ++column) {
        for (int state = 0; state < 4; ++state) {
            // Cells are 60 by 30 with gaps of 6 and 4. With top at 6, column 2 in state 3 starts
            // at x = 6 + 132 = 138 and y = 6 + 102 = 108.
            const zuxRect cell{6 + column * kPitchX, top + state * kPitchY, kPitchX - 6, kPitchY - 4};
            // createWidget picks the class from the record's kind. The cast to a reference throws
            // if that class is no zuxi_button, so a wrong look stops the test instead of being
            // skipped.
            auto& button =
                dynamic_cast<zuxi_button&>(sheet.addChild(sheet.createWidget(looks[size_t(column)].at(cell))));
            button.setOn(state == 1);
            button.setEnabled(state != 3);
            if (state == 2) button.setState(juce::Button::buttonDown);
        }
    }
}

TEST_F(Button, Gallery) {
    forEachLook([this](const juce::String& look, float scale) {
        // Set before the sheet is built, so the widgets are created at the scale they are drawn
        // in.
        app.setScale(scale);
        zux_view sheet(app);
        int top = 6;
        for (const uint32_t outline : {0u, kZuxCircular, kZuxTab}) {
            std::vector<zuxViewLayoutRec> looks;
            for (const uint32_t style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x11, 0x12, 0x13, 0x15, 0x18}) {
                // Text on the styles that fill the whole face, where it must stay legible on the fill.
                const bool text = (style & kZuxStyleMask) <= kZuxStyleFillOff && !(outline & kZuxCircular);
                looks.push_back(kButton.withFlagsA(outline | style).withText(text ? "Play" : ""));
            }
            // Passes the current top and moves it on by 146, four rows of 34 and a gap of 10. The
            // three blocks start at 6, 152 and 298, and the variants below them at 444.
            addStateColumns(sheet, std::exchange(top, top + 146), looks);
        }
        // The rectangle is left empty because addStateColumns puts each record into its cell.
        const auto of = [](FourCC kind) { return zuxRec(kind, kZuxNoId, {}).frame(2); };
        std::vector variants = {of(kZuxShapeLabelButton), of(kZuxValueButton).entries(kSteps),
                                of(kZuxLumoButton).withText("Lumo"),
                                of(kZuxLumoButton).withFlagsA(kZuxCircular | kZuxFamilyB).withText("A"),
                                kButton.withText("\uF00D").font(kZuxFontIcons)};
        for (const uint32_t shape : {0u, kZuxShapeMirrored | kZuxShapeFlipped, 1u, 2u, 3u, 4u, 5u})
            variants.push_back(of(kZuxShapeButton).withStyle(shape));
        addStateColumns(sheet, top, variants);

        auto& port = sheet.addChild(std::make_unique<zux_viewport>(&sheet));
        // The twelve variant columns end at x = 792, so 810 is clear of them, and 810 + 180 meets
        // the right edge of the fifteen columns above.
        port.configure(true, true, {810, top, 180, 132}, 12);
        const zuxViewLayoutRec page[] = {zuxRec(kZuxBox, kZuxNoId, {10, 10, 220, 80})};
        // The content of 300 by 300 is larger than the port both ways, so there is something to
        // scroll in each direction.
        port.setContent(std::make_unique<zux_view>(&sheet)).boundsAndCreate({0, 0, 300, 300}, page);
        port.activate();

        // Takes the sheet's size from its children, so it has to follow the last one added.
        sheet.fitToChildren(true, true, 6, 6);
        sheet.activate();
        saveToGallery(sheet, "buttons-" + look);
    });
}

}  // namespace
