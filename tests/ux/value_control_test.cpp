// Knobs and sliders: what they report, how far they move, and what they light.

#include <thread>

#include "ctl/zuxi_knob.h"
#include "ctl/zuxi_slider.h"
#include "support/gallery.h"
#include "ux/fake_shell.h"

namespace {

using Keys = juce::ModifierKeys;
using enum zuxArcMode;

// The two records have the same range and default, so the parameterized tests can expect the same
// numbers of both. Their widths differ, 50 against 25, which matters where a drag is divided by
// the width.
constexpr auto kKnob = zuxRec(kZuxKnob, kZuxNoId, {0, 0, 50, 50}).range(0, 1, 0.5f);
constexpr auto kSlider = zuxRec(kZuxSlider, kZuxNoId, {0, 0, 25, 100}).range(0, 1, 0.5f);
constexpr float kPi = std::numbers::pi_v<float>;

// Runs each test once with the knob's record and once with the slider's. The tests hold the
// control by the base class that both share.
class ValueControl : public UxTest, public testing::WithParamInterface<zuxViewLayoutRec> {};
INSTANTIATE_TEST_SUITE_P(, ValueControl, testing::Values(kKnob, kSlider),
                         [](const auto& info) { return info.param.kind == kZuxKnob ? "Knob" : "Slider"; });

TEST_P(ValueControl, DragsFromItsParametersValueInsideOneHostGesture) {
    app.params[2] = 0.5f;
    // The default is changed to 0 while the parameter holds 0.5. A drag that began at the default
    // instead of the parameter's value would start from the wrong place.
    auto& control = add<zuxi_valuecontrol>(GetParam().range(0, 1, 0).hostParam(2));
    mouse.press(control).dragBy(0, -10).dragBy(0, -10);
    const float dragged = control.getValue();
    EXPECT_GT(dragged, 0.55f);
    // Arrives in the middle of the drag, as automation would. The control keeps the dragged value,
    // and the parameter still has that value after the release.
    control.setValue(0.1f);
    EXPECT_EQ(control.getValue(), dragged) << "automation must not fight the hand";
    mouse.release();
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "changed", "end"}));
    EXPECT_EQ(app.hostEvents, (Events{"begin", "set", "set", "set", "set", "end"}));
    EXPECT_EQ(app.params[2], dragged);
}

TEST_P(ValueControl, ResetsWithPairedHostGestures) {
    auto& control = add<zuxi_valuecontrol>(GetParam().hostParam(2));
    control.setValue(0.9f);
    // Goes from 0.9 back to the default of 0.5, so there is a change to report before the "end".
    mouse.holding(Keys::altModifier).click(control);
    EXPECT_EQ(view.takeEvents(), (Events{"changed", "end"}));
    EXPECT_EQ(app.params[2], 0.5f);
    mouse.click(control);  // already at the default
    EXPECT_EQ(view.takeEvents(), Events{"end"});

    control.setDefaultValue(0.25f);
    // Lets go of Alt, which the mouse would otherwise keep holding, so that the double-click alone
    // does the reset.
    mouse.holding(0).doubleClick(control);
    EXPECT_EQ(app.params[2], 0.25f);
    // The slider closes with "end" and the knob with "changed", so the expected last event depends
    // on the kind.
    EXPECT_EQ(view.takeEvents().back(), control.getKind() == kZuxSlider ? "end" : "changed");
}

TEST_P(ValueControl, ShiftDragsFinely) {
    auto& control = add<zuxi_valuecontrol>(GetParam());
    control.setRange(0, 2);
    // The factor scales a move of ten pixels over a range of 2. With Shift alone the knob, 50
    // wide, moves by 10 * 2 * 0.01 / 50 = 0.004, and the slider, 25 wide, by 0.008. Ctrl makes
    // that ten times finer, and Ctrl with Alt a hundred times.
    for (const auto& [keys, factor] : {std::pair<int, float>{0, 0.01f},
                                       {Keys::ctrlModifier, 0.001f},
                                       {Keys::ctrlModifier | Keys::altModifier, 0.0001f}}) {
        // Releases the keys of the case before, so that the press itself is a plain one.
        mouse.holding(0).press(control);
        const float start = control.getValue();
        // The first move after Shift goes down changes nothing, however long it is; the ten pixels
        // after it are what counts.
        mouse.holding(Keys::shiftModifier | keys).dragBy(0, -30);
        EXPECT_EQ(control.getValue(), start);
        mouse.dragBy(0, -10).release();
        EXPECT_NEAR(control.getValue() - start, 10 * 2 * factor / float(control.getWidth()), 2e-7);
    }
}

TEST_P(ValueControl, IgnoresInputWhileLockedButEndsWhatItBegan) {
    auto& control = add<zuxi_valuecontrol>(GetParam().hostParam(2));
    mouse.press(control);
    // The lock comes after "begin" was sent. The drag is then ignored, but the release still sends
    // the "end" that the target waits for, and the double-click that follows adds no event.
    control.setLocked(true);
    mouse.dragBy(0, -20).release().doubleClick(control);
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "end"}));
    // The lock holds off the user and not the program, so a value set by code still gets through.
    control.setValue(1);
    EXPECT_EQ(control.getValue(), 1);
}

TEST_P(ValueControl, MayBeDeletedByItsTargetAtAnyEvent) {
    for (const std::string fatal : {"begin", "changed", "end"}) {
        auto& control = add<zuxi_valuecontrol>(GetParam().hostParam(2));
        view.onHeard = [&](const std::string& event) {
            // Deletes the control from inside its own notification, so the control may not touch
            // its members once the call returns. The reference above is dead from then on.
            if (event == fatal) view.removeAllChildren();
        };
        mouse.press(control).dragBy(0, -20).dragBy(0, -5).release();
        // Nothing may follow the fatal event, though the mouse goes on moving and is released.
        // With "changed", the first drag is the last thing heard.
        EXPECT_EQ(view.takeEvents().back(), fatal);
    }
}

TEST_P(ValueControl, ShowsAValueFromAnotherThreadAtTheNextDrain) {
    auto& control = add<zuxi_valuecontrol>(GetParam());
    std::thread([&] { control.setValue(0.75f); }).join();
    // The qualified call reads what the JUCE slider itself holds. It keeps the old 0.5 until the
    // drain carries the new value over to this thread.
    EXPECT_EQ(control.Slider::getValue(), 0.5);
    app.drain();
    EXPECT_EQ(control.Slider::getValue(), 0.75);
}

using Knob = UxTest;

TEST_F(Knob, EndlessOneWrapsAndCountsItsTurns) {
    auto& knob = add<zuxi_knob_rotary>(zuxRec(kZuxRotaryKnob, kZuxNoId, {0, 0, 50, 50}).range(10, 20, 10));
    // The first pixel only starts the drag; the 400 after it make 1.2 turns. With a range of 10 to
    // 20 that is 10 + 12 = 22, which wraps to 12.
    mouse.press(knob).dragBy(0, -1).dragBy(0, -400).release();
    EXPECT_NEAR(knob.getTotalDelta(), 1.2, 1e-5);
    EXPECT_NEAR(knob.getValue(), 12, 1e-4);
    mouse.press(knob).dragBy(0, 1).dragBy(0, 100).release();
    // The count starts again at each press, so it is -0.3 and not 0.9. The value goes from 12 down
    // to 9, below the range, and wraps to 19.
    EXPECT_NEAR(knob.getTotalDelta(), -0.3, 1e-5);
    EXPECT_NEAR(knob.getValue(), 19, 1e-4);
}

// One expected drawing. The edges are a flat list of from and to pairs, in the order in which the
// marks come: angles for a knob, positions along the track for a slider.
struct MarkCase {
    zuxArcStyle style;
    float proportion;
    std::vector<float> edges;
};

void expectEdges(const zuxMarks& marks, const MarkCase& expected) {
    std::vector<float> edges;
    // Empty marks are left out, so a case lists just what can be seen, and an empty list means
    // that nothing is drawn.
    for (const zuxMark& mark : marks)
        if (!mark.isEmpty()) edges.insert(edges.end(), {mark.from, mark.to});
    EXPECT_THAT(edges, testing::Pointwise(testing::FloatNear(1e-4f), expected.edges))
        << "mode " << int(expected.style.mode) << (expected.style.inverted ? " inverted" : "");
}

TEST(ValueMarks, OfAKnob) {
    // The sweep is 1.7 pi, from 1.15 pi to 2.85 pi, with its middle at 2 pi, so a quarter of it is
    // 0.425 pi. A proportion of 0.25 therefore ends at start + quarter, or at end - quarter when
    // inverted. The tick keeps a mark visible where the arc would have no length, as at 0.5 for
    // kFromCentre.
    constexpr float start = 1.15f * kPi, top = 2 * kPi, end = 2.85f * kPi, quarter = 0.425f * kPi, tick = 0.13f;
    for (const MarkCase& c : std::vector<MarkCase>{
             {{kNone}, 0.5f, {}},
             {{kFromStart}, 0, {}},
             {{zuxArcMode(12)}, 0.25f, {start, start + quarter}},
             {{kFromStart, true}, 0.25f, {end - quarter, end}},
             {{kToEnd, true}, 0.25f, {start, end - quarter}},
             {{kFromCentre}, 0.5f, {top - tick, top + tick}},
             {{kFromCentre, true}, 0.25f, {top - tick, top + quarter}},
             {{kWidePointer}, 1, {end - 1.04f, end}},
             {{kPointer, true}, 0.5f, {start, top - 0.26f, top + 0.26f, end}},
             {{kEndsThenCentre}, 0.25f, {start, start + quarter, end - quarter, end}},
             {{kEndsThenCentre}, 0.75f, {top - quarter, top + quarter}},
             {{kFromBothEnds}, 0, {start - tick, start, end, end + tick}},
             {{kFromBothEnds, true}, 1, {top - tick, top + tick}},
             {{kBalance}, 0.75f, {start, top, top + quarter + tick, end}},
         })
        expectEdges(zuxKnobMarks(c.style, c.proportion), c);
}

TEST(ValueMarks, OfAVerticalSlider) {
    // On a length of 100 a proportion reads directly as a position. At 0.25 kFromCentre fills 25
    // to 50 and adds a mark of 48 to 52 about the middle. Inverted, kThinPointer at 0.5 fills all
    // but 43 to 57. Unlike on the knob, kNone fills up to the value.
    for (const MarkCase& c : std::vector<MarkCase>{
             {{kNone}, 0.25f, {0, 25}},
             {{kToEnd}, 1, {}},
             {{kFromCentre}, 0.25f, {25, 50, 48, 52}},
             {{kWidePointer}, 0, {0, 17}},
             {{kThinPointer, true}, 0.5f, {0, 43, 57, 100}},
             {{kEndsThenCentre, true}, 0.75f, {25, 77}},
             {{kFromBothEnds}, 0.5f, {0, 25, 75, 100}},
             {{kBalance}, 0.75f, {75, 100, 0, 50}},
         })
        expectEdges(zuxSliderMarks(c.style, c.proportion, {100, 10, true}), c);
}

TEST_F(Knob, Gallery) {
    forEachLook([this](const juce::String& look, float scale) {
        app.setScale(scale);
        view.removeAllChildren();
        view.setDesignBounds({0, 0, 900, 560});
        for (uint32_t mode = 0; mode < 10; ++mode)
            for (int i = 0; i < 4; ++i) {  // a low and a high value, upright and inverted
                // The mode goes into the flags as a plain number, joined with the inverted bit.
                // Odd i takes the high value and even i the low one, while 2 and 3 are inverted,
                // so the four make up all the pairs.
                const auto styled = [&](FourCC kind, zuxRect rect) {
                    return zuxRec(kind, kZuxNoId, rect)
                        .range(0, 1, i % 2 ? 0.8f : 0.3f)
                        .withFlagsA(mode | (i / 2 ? kZuxInverted : 0));
                };
                // Each mode has a column 88 wide. The tenth starts at 802 and its widest slider
                // ends at 882, inside the view's 900.
                const int x = 10 + int(mode) * 88;
                add(styled(kZuxKnob, {x, 6 + i * 56, 54, 54}));
                add(styled(kZuxKnob, {x + 54, 20 + i * 56, 24, 24}));
                add(styled(i < 2 ? kZuxSlider : kZuxLumoSlider, {x, 236 + i * 22, 80, 18}));
                add(styled(kZuxSlider, {x + i * 20, 330, 18, 70}));
                view.addFromLayout<zuxi_qvlnslider>(styled(kZuxSlider, {x + i * 20, 410, 16, 70}),
                                                    zuxi_qvlnslider::ThumbSide(i % 2));
            }
        add(kKnob.at({10, 496, 54, 54}).withFlagsA(1)).setEnabled(false);
        add(zuxRec(kZuxRotaryKnob, kZuxNoId, {70, 496, 54, 54}));
        add(kSlider.at({200, 510, 100, 24})).setEnabled(false);
        add(kSlider.at({310, 510, 100, 24})).setLocked(true);
        // Stays pressed while the picture is taken, to show the held state. The release follows
        // the picture, before the next look deletes the knob.
        mouse.press(add<zuxi_knob>(kKnob.at({130, 496, 54, 54}).withFlagsA(1 | kZuxFamilyB)));
        saveToGallery(view, "value-controls-" + look);
        mouse.release();
    });
}

}  // namespace
