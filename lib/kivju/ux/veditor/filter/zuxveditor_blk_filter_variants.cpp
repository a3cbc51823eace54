// The blocks of the filter slots whose editors are more than one table: tap lines, bit mask and cv map.
#include "filter/zuxveditor_blk_filter.h"
#include "params/effects.h"
#include "params/modulators.h"
#include "params/shapers.h"

using namespace ved;

namespace {

// clang-format off
namespace shortLine {
using namespace audioblock;
using namespace tapline;
using namespace tapline5;

// Bound to tap 0. The columns of the other taps reuse these controls with a shifted parameter
// index: tap 2 is reached by adding 2 * kTapFields.
constexpr Control kTapTime = knob(tapParam(0, kTime)), kTapLevel = centred(tapParam(0, kLevel)),
                  kTapFeedback = centred(tapParam(0, kFeedback)), kTapKeyTrack = centred(tapParam(0, kKeyTrack));

constexpr Cell kLevels[] = {
    {0, 0, centred(kInLevel)}, {0, 1, knob(kInBoost)},  {0, 2, centred(kDryLevel)},
    {0, 3, knob(kClipThresh)}, {0, 4, knob(kOutBoost)}, {0, 5, centred(kOutLevel)},
};
// The variant with one tap has room for the line's and the tap's controls side by side in row 1.
constexpr Cell kOneTap[] = {
    {1, 0, knob(kFeedRate)}, {1, 1, centred(kFeedKeyTrack)},
    {1, 2, kTapTime}, {1, 3, kTapLevel}, {1, 4, kTapFeedback}, {1, 5, kTapKeyTrack},
};
constexpr Cell kLine[] = {{1, 0, knob(kNumTaps)}, {1, 3, knob(kFeedRate)}, {1, 4, centred(kFeedKeyTrack)}};
// One tap from top to bottom. Column 0 is a base that moves right by the tap's number, and the
// rows begin at 2, below kLevels and kLine.
constexpr Cell kTapColumn[] = {{2, 0, kTapTime}, {3, 0, kTapLevel}, {4, 0, kTapFeedback}, {5, 0, kTapKeyTrack}};
constexpr Cell kSide[] = {{0, 0, centred(kFeedRate)}, {0, 1, kTapTime.fromCentre()}, {0, 2, kTapLevel}};
}

namespace longLine {
using namespace audioblock;
using namespace tapline;
using namespace tapline8;

// Reaches column 6, so it is placed on G4, as the tap rows without a pan are.
constexpr Cell kLine[] = {
    {0, 0, centred(kInLevel)}, {0, 1, knob(kInBoost)},  {0, 2, centred(kDryLevel)}, {0, 3, knob(kNumTaps)},
    {0, 4, knob(kClipThresh)}, {0, 5, knob(kOutBoost)}, {0, 6, centred(kOutLevel)},
    {1, 0, knob(kFeedRate)},   {1, 1, centred(kFeedKeyTrack)},  {1, 2, centred(kTapsKeyTrack)}, {1, 3, centred(kTimeScale)},
    {1, 4, knob(kTimeSpread)}, {1, 5, centred(kFeedbackScale)}, {1, 6, knob(kTapSmooth)},
};
// Rows 0 and 1 belong to kLine, so tap 3 lands in row 2 + 3 = 5. Another row in kLine would need a
// higher number here.
constexpr int kFirstTapRow = 2;
constexpr Cell kSide[] = {{0, 0, centred(kFeedRate)}, {0, 1, centred(kTimeScale)}, {0, 2, centred(kFeedbackScale)}};
}

namespace bits {
using namespace bitmask;

// In row 1, because ve_buildIoKnobs fills row 0.
constexpr Cell kTriggers[] = {
    {1, 1, labelledButton(kAllEnabledTrig, "all enable")},
    {1, 2, labelledButton(kAllOffTrig, "all off")},
    {1, 3, labelledButton(kAllOnTrig, "all on")},
};
// The first generator, as the side columns show it.
constexpr Cell kGenerator[] = {
    {0, 0, knob(generatorParam(0, kOffset))}, {0, 1, knob(generatorParam(0, kWidth))}, {0, 2, knob(generatorParam(0, kPattern))},
};
constexpr int kPerRow = 8, kRowGap = 6;
}

namespace cv {
using namespace cvmap;

// A menu that spans 2 covers columns 0 and 1, so column 1 must stay free in these rows.
constexpr Cell kCentre[] = {
    {0, 0, menu(kCvMode, Menu::CvMode).span(2)},
    {0, 3, centred(kAudio2Level).named("AU IN Level")}, {0, 4, labelledButton(kAudio2Enable, "AU IN Enable")},
    {1, 0, menu(kCv1Law, Menu::CvScale).span(2)},
    {1, 2, centred(kCv1Dc)}, {1, 3, centred(kCv1Level)}, {1, 4, labelledButton(kCv1Enable, "CV 1 Enable")},
    {2, 0, menu(kCv2Law, Menu::CvScale).span(2)},
    {2, 2, centred(kCv2Dc)}, {2, 3, centred(kCv2Level)}, {2, 4, labelledButton(kCv2Enable, "CV 2 Enable")},
};
constexpr Cell kSide[] = {
    {0, 0, menu(kCvMode, Menu::CvMode)}, {0, 1, menu(kCv1Law, Menu::CvScale)}, {0, 2, menu(kCv2Law, Menu::CvScale)},
    {1, 0, centred(kAudio2Level)},       {1, 1, centred(kCv1Level)},           {1, 2, centred(kCv2Level)},
};
}
// clang-format on

}  // namespace

// --- Tap lines.

void zuxveditor_blk_filter_tapline::ve_buildLayout() {
    // A type other than these two is treated as a long line, so a further short type has to be
    // named here.
    const bool isShort = ve_getType() == kVornType_TapLine1 || ve_getType() == kVornType_TapLine5;
    if (ve_isSide()) return ve_Place(G2, isShort ? shortLine::kSide : longLine::kSide);
    isShort ? ve_buildShortLine() : ve_buildLongLine();
}

// Both variants share the levels row. The first then needs one more row and returns; the other
// gets a row for the line and a column for each tap.
void zuxveditor_blk_filter_tapline::ve_buildShortLine() {
    using namespace shortLine;
    ve_Place(G3, kLevels);
    if (ve_getType() == kVornType_TapLine1) return ve_Place(G3, kOneTap);
    ve_Place(G2, kLine);
    // Tap 3, for example, goes to column 3 with its parameters moved by 3 * kTapFields, which puts
    // its time in cell {2, 3}.
    for (int tap = 0; tap < kTaps; ++tap) ve_Place(G2, kTapColumn, {.column = tap, .firstParam = tap * kTapFields});
}

void zuxveditor_blk_filter_tapline::ve_buildLongLine() {
    using namespace longLine;
    ve_Place(G4, kLine);
    for (int tap = 0; tap < kTaps; ++tap) ve_buildTapRow(tap, kFirstTapRow + tap);
}

// Without the pan knob, the others spread over the row.
void zuxveditor_blk_filter_tapline::ve_buildTapRow(int tap, int row) {
    using namespace tapline8;
    const Menu timeSources = ve_getType() == kVornType_TapLine8X ? Menu::TapTime : Menu::TimeOrTuned;
    // The order here is the order of the columns.
    const Control controls[] = {
        centred(tapParam(tap, kLevel)),
        centred(tapParam(tap, kPan)).named("pan").when(kStereo),
        menu(kFirstClockSource + tap, timeSources).named("timebase"),
        knob(tapParam(tap, kTime)).named("time"),
        centred(tapParam(tap, kFeedback)).named("feedback"),
        labelledButton(tapParam(tap, kKeyTrack), "key trk"),
        labelledButton(tapParam(tap, kTimeTrack), "time trk"),
        labelledButton(tapParam(tap, kFeedbackTrack), "fdbk trk"),
    };
    // With the pan there are eight controls, without it seven, and the grid has to match that
    // count.
    const Grid grid = conditions & kStereo ? G5 : G4;
    // The column advances only when a control is built, so a skipped one leaves no gap: in a mono
    // slot the level is in column 0 and the timebase in column 1. The test fails if a required bit
    // is absent from conditions; it does not look at bits ruled out by unless(), so such a control
    // would need a further test.
    for (int column = 0; const Control& control : controls)
        if (!(control.required & ~conditions)) ve_buildControlSet(ve_Cell(grid, row, column++), control);
}

// --- The bit mask.

void zuxveditor_blk_filter_bitoffen::ve_buildLayout() {
    using namespace bits;
    if (ve_isCentre()) {
        ve_buildIoKnobs();
        ve_Place(G2, kTriggers);
        ve_buildBits();
        ve_buildGenerators();
        return;
    }
    // The sides show just the generators, one row each. Generator 2 is the first one's table in
    // row 2 with 2 * kGeneratorStride added to the indices.
    for (int generator = 0; generator < kGenerators; ++generator)
        ve_Place(G2, kGenerator, {.row = generator, .firstParam = generator * kGeneratorStride});
}

void zuxveditor_blk_filter_bitoffen::ve_buildBits() {
    using namespace bits;
    // Only the y of the grid cell is used; the x and the size come from ve_Eighth.
    const int top = ve_Cell(G3, 2, 0, -5).y, pitch = ve_Eighth(0, 0).h + kRowGap;
    // The division must come before the multiplication. Bit 13 gives column 13 % 8 = 5 and row 13
    // / 8 = 1, hence top + pitch; multiplying first would put the bits of a row at different
    // heights.
    for (int bit = 0; bit <= kLastBit - kFirstBit; ++bit)
        ve_buildControlSet(ve_Eighth(bit % kPerRow, top + bit / kPerRow * pitch), selector(kFirstBit + bit, 3));
}

// Each lies under two columns of bits.
void zuxveditor_blk_filter_bitoffen::ve_buildGenerators() {
    using namespace bits;
    const int top = ve_Cell(G3, 5, 0, 36).y;
    for (int generator = 0; generator < kGenerators; ++generator) {
        // Generator 1 starts at eighth 2 and ends with eighth 3, so its width includes the space
        // between them. Eight columns hold at most four generators.
        zuxRect cell = ve_Eighth(2 * generator, top);
        cell.w = ve_Eighth(2 * generator + 1, top).right() - cell.x;
        for (const GeneratorParam field : {kOffset, kWidth, kPattern, kInvert}) {
            const int param = generatorParam(generator, field);
            ve_buildControlSet(cell, field == kInvert ? button(param) : knob(param));
            // Moves the same rectangle down, so the order of the fields in the loop is their order
            // from top to bottom.
            cell.y += cell.h + kRowGap;
        }
    }
}

// The rebuild shows what a trigger has done to the bits.
zuxveditor_blk::Refresh zuxveditor_blk_filter_bitoffen::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    // A range test, so the trigger indices must stay adjacent, with kAllEnabledTrig first and
    // kAllOnTrig last.
    const bool isTrigger = row.index >= bitmask::kAllEnabledTrig && row.index <= bitmask::kAllOnTrig;
    return isTrigger ? ve_ResetTrigger(row) : Refresh::kNothing;
}

// --- The cv map.

void zuxveditor_blk_filter_grp2::ve_buildLayout() { ve_Place(G2, ve_isCentre() ? Layout(cv::kCentre) : cv::kSide); }
