// The widgets that mainly draw: traces, the meter, the dot matrix and the logo.

#include "ctl/zuxi_drawvect.h"
#include "ctl/zuxi_lcd.h"
#include "ctl/zuxi_logo.h"
#include "ctl/zuxi_meter.h"
#include "support/gallery.h"
#include "support/mouse.h"
#include "ux/fake_shell.h"

namespace {

// Feeds known signals to the drawing widgets and checks the numbers behind a trace, the pixels
// drawn and the areas repainted. Most traces read a zuxDrawRing, which points at samples owned by
// the test, so a test can change the signal by writing into its own vector. The tapers and the
// trigger are checked directly, without a window; the widgets are drawn into images by snapshotOf,
// and one test puts the window on the desktop to learn what really gets repainted. Infinite and
// NaN inputs are part of the checks, since a widget has to draw something sensible for them.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One wave takes period samples. If count is a multiple of period, as with 8000 and 200, the end
// joins the start and a ring made of it has no jump.
std::vector<float> sine(int count, float period) {
    std::vector<float> samples;
    for (int i = 0; i < count; ++i) samples.push_back(std::sin(juce::MathConstants<float>::twoPi * float(i) / period));
    return samples;
}

// The ring holds a pointer and no copy, so the vector has to outlive it and must not be resized.
// Taking a non-const reference keeps temporaries out.
zuxDrawRing ringOn(std::vector<float>& samples) { return {.length = int(samples.size()), .samples = samples.data()}; }

using Display = UxTest;

TEST(Trace, TapersUndoEachOtherAndDecibelsSpanOneUnit) {
    for (const int root : {kDrawScaleRoot2_5, kDrawScaleRoot4, kDrawScaleRoot6}) {
        EXPECT_LT(zuxDrawScaled(-0.3f, root), -0.3f);
        // The inverse of each root lies three places further on in the scale constants, so their
        // order matters here. The sign of the sample survives both ways.
        EXPECT_NEAR(zuxDrawScaled(zuxDrawScaled(-0.3f, root), root + 3), -0.3, 1e-5);
    }
    // A tenth is -20 dB, and 1 - 20 / 100 gives 0.8, so a hundred decibels fill one unit; the sign
    // is kept.
    EXPECT_NEAR(zuxDrawScaled(-0.1f, kDrawScaleDecibels), -0.8, 1e-6);
    // The logarithm of zero is minus infinity, so silence needs a result of its own.
    EXPECT_EQ(zuxDrawScaled(0, kDrawScaleDecibels), 0);
}

TEST(Trace, TriggerHoldsAWaveStillWhereverTheRingStands) {
    auto samples = sine(8000, 200);
    const zuxDrawRing ring = ringOn(samples);
    // For each mode, the level at which the wave has to stand at the start of the trace.
    for (const auto& [mode, level] : {std::pair{kDrawTriggerSteady, -0.65f},
                                      {kDrawTriggerRising, -0.5f},
                                      {kDrawTriggerFalling, 0.5f},
                                      {kDrawTriggerShortest, -0.5f}}) {
        // One trigger serves all positions of a mode, so what it may carry from one reading to the
        // next is tried as well.
        zuxDrawTrigger trigger;
        // The positions begin far below zero, so reading has to wrap negative indexes too. 777 is
        // no multiple of the period 200 and brings a different phase each time. The tolerance of
        // 0.035 is about one sample, as the wave moves at most 0.0314 from one to the next.
        for (int64_t position = -20000; position < 20000; position += 777)
            EXPECT_NEAR(ring.read(trigger.findStart(ring, position, mode)), level, 0.035) << mode << " " << position;
    }
}

TEST(Trace, SteadyTriggerRefusesALongPeriodFromRest) {
    auto samples = sine(8000, 800);
    // A start equal to the position passed in means that nothing was locked on. The trigger is
    // new, so it has no earlier period to go by.
    EXPECT_EQ(zuxDrawTrigger().findStart(ringOn(samples), 4000, kDrawTriggerSteady), 4000);
}

TEST_F(Display, TraceSurvivesBrokenSamplesAndIndexesWithoutWriting) {
    // 3e38 is still a finite float but overflows to infinity when it is raised to a power, as the
    // power scale does.
    std::vector<float> samples{0, kInfinity, -kInfinity, std::nanf(""), 3e38f, 0.5f};
    const std::vector<int32_t> flags(samples.size(), 1);
    const zuxDrawRing ring = ringOn(samples);
    auto& scope = add<zuxi_drawvect>(zuxRec(kZuxDrawVector, kZuxNoId, {0, 0, 100, 60}));
    for (const int kind : {kDrawTraceArray, kDrawTraceRing})
        for (const int scale : {kDrawScaleLinear, kDrawScalePower6}) {
            // The marker range runs from -4 over 99 places while there are six samples, so indexes
            // go wrong at both ends.
            scope.setRecord({.traceKind = kind,
                             .sampleCount = int(samples.size()),
                             .samples = samples.data(),
                             .highlightFlags = flags.data(),
                             .scaleMode = scale,
                             .markerStart = -4,
                             .markerCount = 99,
                             .window = {30, 0, 40, 60},
                             .wrapTraces = true,
                             .ring = &ring,
                             .xStep = 50,
                             .triggerMode = kDrawTriggerRising});
            // The corner belongs to the frame, so its colour shows that the widget was painted in
            // spite of the samples.
            EXPECT_EQ(snapshotOf(scope).getPixelAt(0, 0), scope.getColourControl());
        }
    // The broken sample has to be skipped or replaced while drawing, and not in the caller's
    // array.
    EXPECT_TRUE(std::isnan(samples[3]));
}

// Lies under the widgets of a window, and notes the area of each paint that reaches it.
struct PaintedAreas : juce::Component {
    void paint(juce::Graphics& g) override {
        g.fillAll(juce::Colours::black);
        // The clip bounds are the part of this component being painted again, in its own
        // coordinates.
        areas.push_back(g.getClipBounds());
    }
    std::vector<juce::Rectangle<int>> areas;
};

TEST_F(Display, AMovingRingTraceRepaintsOnlyWhereItWasAndIs) {
    std::vector<float> samples(4096);
    const zuxDrawRing ring = ringOn(samples);
    PaintedAreas under;
    // Index 0 is the back of the window, behind the view that holds the trace.
    app.mainComponent.addAndMakeVisible(under, 0);
    under.setBounds(app.mainComponent.getLocalBounds());
    auto& scope = add<zuxi_drawvect>(zuxRec(kZuxDrawVector, kZuxNoId, {10, 20, 200, 120}));
    scope.setProperty(kZuxPropBackColour, juce::Colours::darkblue);  // opaque: a paint replaces what was there
    scope.setRecord({.traceKind = kDrawTraceRing, .amplitudeRange = 1, .ring = &ring});
    // JUCE paints a component by itself only when it is on the desktop. The messages pumped next
    // let the first full paint pass before anything is measured.
    app.mainComponent.addToDesktop(0);
    pumpMessages(300);

    // Sine waves about the centre line, 60 pixels to a unit.
    const auto play = [&](float level) {
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = level * std::sin(float(i) / 7);
    };
    juce::Image shown;
    // Plays a level, asks for the repaint and returns the band that was painted, in the
    // coordinates of the trace. A band too small shows up as pixels of the old trace left behind.
    const auto repaintAndMatch = [&](float level) {
        play(level);
        under.areas.clear();
        scope.repaintRingTrace();
        pumpMessages(100);
        // No paint at all gives an empty band, whose height of 0 fails the lower limits below.
        if (under.areas.empty()) return juce::Rectangle<int>();
        const auto band = scope.getLocalArea(&under, under.areas.back());
        // What the window shows: the last picture, painted over in the band alone, and a full paint must agree.
        if (shown.isValid()) {
            // Repeats on the kept picture what the window did: a paint clipped to the band over
            // what was there before.
            juce::Graphics g(shown);
            g.reduceClipRegion(band);
            scope.paintEntireComponent(g, false);
        }
        const juce::Image whole = snapshotOf(scope);
        for (int y = 0; y < scope.getHeight(); ++y)
            for (int x = 0; x < scope.getWidth(); ++x)
                if (shown.isValid() && shown.getPixelAt(x, y) != whole.getPixelAt(x, y)) {
                    ADD_FAILURE() << "at " << x << ", " << y << " after a band of " << band.toString();
                    return band;
                }
        // The full picture becomes the starting point for the next level.
        shown = whole;
        return band;
    };

    EXPECT_EQ(repaintAndMatch(0.05f).getHeight(), scope.getHeight());  // the first reading paints it all
    // The band has to hold both the old and the new trace. A level of 0.05 reaches 3 pixels to
    // each side, hence 6 and some line width; 0.9 reaches 54, hence 108. The flat line after it
    // still needs 108 to wipe out the loud wave, and the next quiet one is small again.
    for (const auto& [level, lowest, highest] :
         {std::tuple{0.05f, 6, 14}, {0.9f, 108, 120}, {0.0f, 108, 120}, {0.05f, 6, 14}}) {
        const auto band = repaintAndMatch(level);
        EXPECT_GE(band.getHeight(), lowest) << level;
        EXPECT_LE(band.getHeight(), highest) << level;
    }
    app.mainComponent.removeFromDesktop();
}

TEST_F(Display, MeterFillsFromTheBottom) {
    auto& meter = add<zuxi_meter>(zuxRec(kZuxMeter, kZuxNoId, {0, 0, 14, 100}).range(-60, 0, 0));
    // -15 lies three quarters of the way from -60 to 0, so 75 of 100 rows are filled. 6 is above
    // the range and stops at full height, while minus infinity and NaN show an empty meter.
    for (const auto& [level, rows] : {std::pair{-15.0f, 75}, {6.0f, 100}, {-kInfinity, 0}, {std::nanf(""), 0}}) {
        meter.setValue(level);
        const juce::Image picture = snapshotOf(meter);
        for (int y = 0; y < 100; ++y)
            ASSERT_EQ(picture.getPixelAt(4, y) == meter.getColourControl(), y >= 100 - rows) << level;
    }
}

TEST_F(Display, DotMatrixPlacesItsCellsAndReportsTouches) {
    auto& lcd = add<zuxi_lcd>(zuxRec(kZuxLcd, kZuxNoId, {0, 0, 100, 60}));
    lcd.setup(16, 8, 1);
    // 16 by 8 cells fill 80 by 40 pixels, so a cell is 5 pixels square, and the grid is centred
    // with 10 left over on each side.
    EXPECT_EQ(lcd.getDotArea(), juce::Rectangle(10, 10, 80, 40));

    constexpr uint16_t kRed = 0x7C00, kOpaqueBlue = 0x801F;
    const std::vector<uint16_t> under(9, kRed), over{kOpaqueBlue, 0, 0, kOpaqueBlue};
    // The pixels probed below belong to cells (1, 0), (1, 1) and (2, 1). The first shows the lower
    // image where the upper one holds 0, the second the upper image. The third lies outside the
    // smaller image and keeps the background.
    lcd.blendFrom15BitImages({3, 3, under.data()}, {2, 2, over.data()});
    const juce::Image picture = snapshotOf(lcd);
    EXPECT_EQ(picture.getPixelAt(15, 14), juce::Colours::red);
    EXPECT_EQ(picture.getPixelAt(15, 15), juce::Colours::blue);
    EXPECT_EQ(picture.getPixelAt(20, 15), zux::getAppBackgroundColour());

    // The click at x = 90 is just past the dots, which end at 10 + 80, and reports nothing. The
    // press starts in cell (0, 0), and the drag by 12 and 6 pixels leads to cell (2, 1).
    mouse.click(lcd, {90, 20}).press(lcd, {10, 10}).dragBy(12, 6);
    EXPECT_EQ(lcd.getTouchedCell(), juce::Point(2, 1));
    lcd.setup(-1, 8, 1);  // the grid goes in the middle of the gesture
    // Filling a grid without cells must do nothing, and the release after it still has to close
    // the gesture that was begun.
    lcd.fill(juce::Colours::red);
    mouse.release();
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "end"}));
}

TEST_F(Display, Gallery) {
    forEachLook([this](const juce::String& look, float scale) {
        app.setScale(scale);
        // The view is used again for every look, so the widgets of the look before have to go
        // first.
        view.removeAllChildren();
        view.setDesignBounds({0, 0, 860, 420});
        const auto logo = [](zuxRect rect, int variant) {
            return zuxRec(kZuxLogo, kZuxNoId, rect).withParam1(variant).frame(2);
        };
        add(logo({10, 10, 400, 400}, zuxi_logo::kStretched));
        add(logo({420, 10, 90, 90}, zuxi_logo::kStretched).withFlagsA(kZuxFamilyB));
        add(logo({520, 10, 140, 90}, zuxi_logo::kSquare));
        add(logo({670, 10, 90, 90}, zuxi_logo::kSquare)).setEnabled(false);
        add(logo({780, 10, 70, 90}, zuxi_logo::kOutline));

        auto& cycle = add<zuxi_drawvect>(zuxRec(kZuxDrawVector, kZuxNoId, {420, 110, 240, 120}));
        // Taken from the width in pixels, which depends on the scale. At a width of 240 the period
        // is 160, and the window below runs from 40 to 200, in the middle.
        const int period = cycle.getWidth() * 2 / 3;
        // One sample more than a period, so the wave is drawn back to the level it started from.
        const auto wave = sine(period + 1, float(period));
        std::vector<int32_t> flags(wave.size());
        // Marks the second quarter of the wave for highlighting.
        std::fill_n(flags.begin() + period / 4, period / 4, 1);
        cycle.setRecord({.sampleCount = period + 1,
                         .gridDivisions = 6,
                         .samples = wave.data(),
                         .highlightFlags = flags.data(),
                         .window = {period / 4, 0, period, cycle.getHeight()},
                         .wrapTraces = true,
                         .levelLineMode = kDrawLineWindow});

        auto audio = sine(8000, 200);
        const zuxDrawRing ring = ringOn(audio);
        auto& scope = add<zuxi_drawvect>(zuxRec(kZuxDrawVector, kZuxNoId, {670, 110, 180, 120}));
        const float w = float(scope.getWidth()), h = float(scope.getHeight());
        scope.setProperty(kZuxPropBackColour, scope.getColourDim2());
        scope.setRecord({.traceKind = kDrawTraceRing,
                         .outlineOn = true,
                         .outline = {{{true, 0, 0, w / 2, h / 2}, {false, w, 0}, {false, w, h}, {false, 0, h}}},
                         .ring = &ring,
                         .xStep = 3,
                         .triggerMode = kDrawTriggerSteady});

        add(zuxRec(kZuxMeter, kZuxNoId, {420, 250, 14, 150}).range(0, 1, 0.7f));
        add(zuxRec(kZuxMeter, kZuxNoId, {450, 250, 150, 14}).range(0, 1, 0.4f));
        for (int shape = 0; shape < 3; ++shape)
            add(zuxRec(kZuxDrawObject, kZuxNoId, {450 + shape * 55, 300, 45, 80}).withParam1(shape).frame(2));
        auto& lcd = add<zuxi_lcd>(zuxRec(kZuxLcd, kZuxNoId, {630, 250, 220, 150}));
        lcd.setup(16, 10, 1);
        // Draws a diagonal. For the last column 15 * 10 / 16 gives row 9, still inside the ten
        // rows.
        for (int i = 0; i < 16; ++i) lcd.setCell(juce::Colours::red.withHue(float(i) / 16), i, i * 10 / 16);
        saveToGallery(view, "displays-" + look);
    });
}

}  // namespace
