// The editors of the two oscillators that step through waves.
#include "osc/zuxveditor_blk_osc.h"
#include "osc/zuxveditor_blk_osc_drawvect.h"
#include "params/oscillators.h"
#include "params/waves.h"

using namespace ved;

// clang-format off
namespace shapetresk {
namespace {

// A side column gets this one row and neither drawing nor tabs.
constexpr Cell kSide[] = {
    {0, 0, knob(kLevel).fromCentre()}, {0, 1, knob(kStepSize).fromCentre()}, {0, 2, knob(kStepFrac).fromCentre()},
};
constexpr Cell kTop[] = {
    {0, 0, knob(kLevel).fromCentre()}, {0, 1, knob(kPan).fromCentre()},      {0, 2, knob(kNumSteps)},
    {0, 3, knob(kStepSize)},           {0, 4, knob(kStepFrac).fromCentre()}, {0, 5, knob(kStepFine).fromCentre()},
};
constexpr Cell kCommon[] = {
    {0, 0, knob(kTuneOctave).fromCentre()},   {0, 1, knob(kTuneSemi).fromCentre()},  {0, 2, knob(kTuneCents).fromCentre()},
    {0, 3, knob(kWindowDuty).fromCentre()},   {0, 4, knob(kStepCycle)},
    {1, 0, menu(kTrigger, Menu::OscTrigger)}, {1, 1, knob(kKeyTrack).fromCentre()},  {1, 2, button(kKeyTrackOn)},
    {1, 3, button(kWaveTracking)},            {1, 4, button(kPolarity)},
    {2, 0, knob(kBendRange).fromCentre()},    {2, 1, knob(kBendAddUp).fromCentre()}, {2, 2, knob(kBendAddDown).fromCentre()},
    {2, 3, knob(kVelScale).fromCentre()},     {2, 4, menu(kVelCurve, Menu::Curves)},
};
// Cell 0, 0 is left out for the shape menu, which is built by hand because it edits two parameters
// at once. The entries are fields of a wave, counted from its first parameter.
constexpr Cell kWave[] = {
    {0, 1, knob(kWaveLevel).fromCentre()},    {0, 2, knob(kWavePhase)},
    {0, 3, knob(kWaveDuty).fromCentre()},     {0, 4, knob(kWaveDc).fromCentre()},
    {1, 0, knob(kWaveOctave).fromCentre()},   {1, 1, knob(kWaveSemi).fromCentre()}, {1, 2, knob(kWaveCents).fromCentre()},
    {1, 3, knob(kWaveKeyTrack).fromCentre()}, {1, 4, menu(kWaveTrackMode, Menu::TrackMode)},
    {2, 0, menu(kWaveVelCurve, Menu::CurvesOrMainOsc)}, {2, 1, knob(kWaveVelScale).fromCentre()},
    {2, 2, button(kWaveBendOn)}, {2, 3, button(kWaveConstPol)}, {2, 4, menu(kWaveSync, Menu::WaveSync)},
};
// The editor keeps a reference to this and not a copy, so it must outlive the editor, as a
// constant at namespace scope does.
constexpr zuxveditor_blk_osc_sequence::Tables kTables{kNumSteps, waveParam, kSide, kTop, kCommon, kWave};

}  // namespace
}  // namespace shapetresk

namespace quorvelin_eu {
namespace {

constexpr Cell kSide[] = {
    {0, 0, knob(kLevel).fromCentre()},      {0, 1, knob(kNumSteps)},              {0, 2, knob(kStepSize).fromCentre()},
    {1, 0, knob(kStepFrac).fromCentre()},   {1, 1, knob(kStepFine).fromCentre()}, {1, 2, knob(kStepCycle)},
    {2, 0, knob(kTuneOctave).fromCentre()}, {2, 1, knob(kTuneSemi).fromCentre()}, {2, 2, knob(kTuneCents).fromCentre()},
    {3, 0, knob(kWindowDuty).fromCentre()}, {3, 1, button(kPolarity)},            {3, 2, button(kResetPhases).noValue()},
};
constexpr Cell kTop[] = {
    {0, 0, knob(kLevel).fromCentre()},    {0, 1, knob(kNumSteps)},              {0, 2, knob(kStepSize)},
    {0, 3, knob(kStepFrac).fromCentre()}, {0, 4, knob(kStepFine).fromCentre()}, {0, 5, knob(kStepCycle)},
};
// Row 0 holds six controls and so asks for G3 itself, while the page is placed on G2 with up to
// five in a row.
constexpr Cell kCommon[] = {
    {0, 0, knob(kTuneOctave).fromCentre().on(G3)}, {0, 1, knob(kTuneSemi).fromCentre().on(G3)},
    {0, 2, knob(kTuneCents).fromCentre().on(G3)},  {0, 3, knob(kWindowDuty).fromCentre().on(G3)},
    {0, 4, button(kPolarity).on(G3)},              {0, 5, button(kResetPhases).noValue().on(G3)},
    {1, 0, knob(kKeyTrack).fromCentre()},  {1, 1, button(kKeyTrackOn)},           {1, 2, button(kMainBend)},
    {1, 3, button(kStepClockExt)},         {1, 4, knob(kExtClockDiv)},
    {2, 0, knob(kBendRange).fromCentre()}, {2, 1, knob(kBendAddUp).fromCentre()}, {2, 2, knob(kBendAddDown).fromCentre()},
    {2, 3, knob(kVelScale).fromCentre()},  {2, 4, menu(kVelCurve, Menu::Curves)},
    {3, 0, knob(kWaveSync)},               {3, 1, button(kWaveTracking)},         {3, 2, button(kWaveBend)},
    {3, 4, menu(kTrigOutput, Menu::TrigOutput)},
};
constexpr Cell kWave[] = {
    {0, 1, knob(kWaveLevel).fromCentre()},  {0, 2, knob(kWavePhase)},             {0, 3, knob(kWaveDc).fromCentre()},
    {1, 1, knob(kWaveOctave).fromCentre()}, {1, 2, knob(kWaveSemi).fromCentre()}, {1, 3, knob(kWaveCents).fromCentre()},
    {1, 4, button(kWaveConstPol)},
    {2, 0, menu(kWaveTrackMode, Menu::TrackMode)}, {2, 1, knob(kWaveKeyTrack).fromCentre()}, {2, 2, button(kWaveBendOn)},
};
// The names kNumSteps and waveParam resolve to this namespace's own, so the two oscillators can
// number their parameters differently and still share the editor's code.
constexpr zuxveditor_blk_osc_sequence::Tables kTables{kNumSteps, waveParam, kSide, kTop, kCommon, kWave};

}  // namespace
}  // namespace quorvelin_eu
// clang-format on

namespace {

using shapetresk::kWaveShape, shapetresk::kWaveType;  // the same in both oscillators

// kGap is also used negated, to pull the rows of a page closer together.
constexpr int kDrawingHeight = 96, kInset = 8, kGap = 6;

// One item of the shape menu stands for a wave's type and its shape.
struct WaveForm {
    int type, shape;
};

// Items below kShapeNone are shapes, and those above it are types: shape 5 stays 5, while a type t
// above kShape becomes kShapeNone + t and its shape is not shown. A negative shape becomes
// kShapeNone itself.
int32_t itemOf(WaveForm form) {
    if (form.type > oscmodes::kShape) return kShapeNone + form.type;
    return form.shape < 0 ? kShapeNone : form.shape;
}

// Undoes itemOf, except that an item for a type says nothing about the shape, so kSine is filled
// in. For kShapeNone to survive the way there and back, kSilence has to be negative.
WaveForm formOf(int32_t item) {
    if (item > kShapeNone) return {item - kShapeNone, shapes::kSine};
    return {oscmodes::kShape, item == kShapeNone ? shapes::kSilence : item};
}

}  // namespace

zuxveditor_blk_osc_sequence::zuxveditor_blk_osc_sequence(const vedBlockSetup& setup, const Tables& layouts)
    : zuxveditor_blk_osc(setup), tables(layouts) {
    // Outside the numbered slots the title stays as the base class left it.
    if (ve_SlotNumber() > 0) title = "OSCILLATOR " + juce::String(ve_SlotNumber());
}

void zuxveditor_blk_osc_sequence::ve_buildLayout() {
    if (ve_isSide()) return ve_Place(G2, tables.side);
    // The top row has six controls, hence G3. The parts below are stacked from here down: drawing,
    // tab bar, page.
    ve_Place(G3, tables.top, {.dy = -kGap});

    const zuxRect drawing = ve_Row(kDrawingHeight, kInset, ve_Cell(G2, 1, 0, -3).y);
    const zuxRect bar = ve_Row26(kInset, drawing.bottom() + kGap);
    juce::StringArray labels{"R"};
    // Label 0 is the common page, so a label's index equals its wave number. The parameter counts
    // from 0: a value of 3 makes last 4 and gives "R", "1", "2", "3", "4".
    for (int last = ve_getParamInt(tables.numSteps) + 1; labels.size() <= last;)
        labels.add(juce::String(labels.size()));
    // Must be set before the next two calls, as the drawing highlights this wave and the page
    // shows its parameters.
    wave = ve_buildOscTabs(bar, labels);

    addAt<zuxveditor_blk_osc_shapetresk_drawvect>(drawing).setupShapeDrawing(*this, wave);
    ve_buildTabPage(bar.bottom() - kGap);
}

void zuxveditor_blk_osc_sequence::ve_buildTabPage(int pageTop) {
    if (wave == 0) return ve_Place(G2, tables.common, {.dy = pageTop, .dyPerRow = -kGap});
    ve_showShapeSelection(ve_newShapeMenu(kShapeMenuId, ve_Cell(G2, 0, 0, pageTop - kGap)));
    // Adding a field to the first parameter of the wave works only while the fields of a wave are
    // contiguous and in the order of waveParam.
    ve_Place(G2, tables.wave, {.dy = pageTop, .dyPerRow = -kGap, .firstParam = tables.waveParam(wave, 0)});
}

void zuxveditor_blk_osc_sequence::ve_showShapeSelection(zux& shapeMenu) {
    // Read with its result code, so that a failed read can be told from a real value; the menu
    // then shows the wave as silent.
    const auto shape = ve_Engine().readParam(ve_getBlock(), ve_getSub(), tables.waveParam(wave, kWaveShape));
    const int type = ve_getParamInt(tables.waveParam(wave, kWaveType));
    shapeMenu.setItemId(itemOf({type, shape.result < 0 ? shapes::kSilence : int(shape.value)}));
}

// Splits the chosen item into two parameters and sends the type first. If that fails, the shape is
// not sent and the caller gets the error.
KivResultCode zuxveditor_blk_osc_sequence::ve_sendShapeSelection(const zux& shapeMenu) {
    const auto send = [&](int field, int value) {
        return ve_SetParam(ve_getBlock(), ve_getSub(), tables.waveParam(wave, field), float(value), kDirect);
    };
    const WaveForm form = formOf(shapeMenu.getItemId());
    const KivResultCode result = send(kWaveType, form.type);
    return result < 0 ? result : send(kWaveShape, form.shape);
}

bool zuxveditor_blk_osc_sequence::ve_OnControlGestureEnd(zux& child, bool committed) {
    // The menu exists only on a wave's tab, so wave is at least 1 here. If either parameter is
    // refused, the menu is set again from what the engine holds, so it does not go on showing a
    // choice that was not taken.
    if (committed && child.getId() == kShapeMenuId && ve_sendShapeSelection(child) < 0) ve_showShapeSelection(child);
    return false;
}

// The number of steps decides how many tabs there are, and the labels are made only while the
// layout is built.
zuxveditor_blk::Refresh zuxveditor_blk_osc_sequence::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    return row.index == tables.numSteps ? Refresh::kRebuild : Refresh::kNothing;  // the tab bar follows
}

zuxveditor_blk_osc_shapetresk::zuxveditor_blk_osc_shapetresk(const vedBlockSetup& setup)
    : zuxveditor_blk_osc_sequence(setup.named("quorvelin"), shapetresk::kTables) {}

zuxveditor_blk_osc_quorvelin_eu::zuxveditor_blk_osc_quorvelin_eu(const vedBlockSetup& setup)
    : zuxveditor_blk_osc_sequence(setup.named("quorvelin eu"), quorvelin_eu::kTables) {}

zuxveditor_blk::Refresh zuxveditor_blk_osc_quorvelin_eu::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    // The button is in both the side and the common table, so this is reached from either column.
    // Other parameters must still go to the base class, or a change in the number of steps would
    // leave the old tabs standing.
    if (row.index == quorvelin_eu::kResetPhases) return ve_ResetTrigger(row);
    return zuxveditor_blk_osc_sequence::ve_paramSpecialAction(row);
}
