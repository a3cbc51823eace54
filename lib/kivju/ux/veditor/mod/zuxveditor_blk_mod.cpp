/*
 * Builds the editors of the modulators, namely envelopes, portamento, LFO, random and step
 * generators, from constant tables of cells. Each editor picks its table for the centre or the
 * side. Conditions passed with the placement then decide which cells apply, such as a free speed
 * or a synced division. They are worked out when the layout is built, so a change of a generator's
 * clock asks for a rebuild. The step generator adds a grid of steps below its table, with lamps
 * that a fast tick sets from the engine's current step between creation and destruction.
 */
#include "mod/zuxveditor_blk_mod.h"

#include "params/modulators.h"

using namespace ved;

namespace {

using Generator = zuxveditor_blk_mod_clocked::Generator;

// The conditions of the tables.
constexpr uint32_t kInAmp = 0x1, kSynced = 0x2;

constexpr Control curve(int param) { return menu(param, Menu::Curves); }
constexpr Control clockMenu(int param) { return menu(param, Menu::Clock); }
// This and whenSynced exclude each other, so one of each may share a cell. The range and the sync
// division do so in the generators' centre tables.
constexpr Control whenFree(int param) { return knob(param).unless(kSynced); }
constexpr Control whenSynced(int param) { return knob(param).when(kSynced); }

constexpr Control kFreeze = labelledButton(modcommon::kFreezeGate, "freeze");

// clang-format off
namespace slope {
using namespace modslope;
// Five columns on G2, while kKeyRow has six on G3. Rows are numbered through both, so kKeyRow
// starts at 1.
constexpr Cell kShapeRow[] = {
    {0, 0, knob(kTime)}, {0, 1, centred(kFine)}, {0, 2, curve(kShape)}, {0, 3, centred(kBeginLevel)}, {0, 4, centred(kEndLevel)},
};
constexpr Cell kKeyRow[] = {
    {1, 0, menu(kTrigMode, Menu::EnvTrigger)}, {1, 1, centred(kKeyTrack)},
    {1, 2, curve(kVelCurveBegin)}, {1, 3, centred(kVelScaleBegin)}, {1, 4, curve(kVelCurveEnd)}, {1, 5, centred(kVelScaleEnd)},
};
constexpr Cell kSide[] = {{0, 0, knob(kTime)}, {0, 1, centred(kBeginLevel)}, {0, 2, centred(kEndLevel)}};
}

namespace asr {
using namespace envasr;
// Fits on G3 alone, so this envelope has no G2 part. Inside the amp the loop menu is left out and
// its cell stays empty.
constexpr Cell kCentre[] = {
    {0, 0, menu(kTrigMode, Menu::EnvTrigger)},
    {0, 2, knob(kAttackTime)},   {0, 3, centred(kAttackFine)}, {0, 4, knob(kReleaseTime)},   {0, 5, centred(kReleaseFine)},
    {1, 0, menu(kRunMode, Menu::EnvRunMode)}, {1, 1, centred(kKeyTrack)},
    {1, 2, curve(kAttackShape)}, {1, 3, button(kAttackLock)},  {1, 4, curve(kReleaseShape)}, {1, 5, menu(kLoop, Menu::AsrLoop).unless(kInAmp)},
    {2, 0, centred(kTimeScale)}, {2, 1, centred(kLevelScale)},
    {2, 2, button(kSustainPedal)}, {2, 3, button(kSustainKey)}, {2, 4, curve(kVelCurve)},    {2, 5, centred(kVelScale)},
};
constexpr Cell kSide[] = {{0, 0, knob(kAttackTime)}, {0, 1, knob(kReleaseTime)}};
}

namespace adsr {
using namespace envadsr;
// Rows 0 and 1 are times and levels, with the shapes and locks of the stages below them. kKeyRow
// continues at row 4 on the six columns of G3.
constexpr Cell kStages[] = {
    {0, 0, knob(kDelayTime)},     {0, 1, knob(kAttackTime)},     {0, 2, knob(kHoldTime)},        {0, 3, knob(kDecayTime)},        {0, 4, knob(kReleaseTime)},
    {1, 0, centred(kStartLevel)}, {1, 1, centred(kAttackLevel)}, {1, 2, centred(kSustainLevel)}, {1, 3, knob(kSustainDecayTime)}, {1, 4, centred(kReleaseLevel)},
    {2, 0, menu(kTrigMode, Menu::EnvTrigger)},
    {2, 1, curve(kAttackShape)}, {2, 2, curve(kDecayShape)}, {2, 3, curve(kSustainDecayShape)}, {2, 4, curve(kReleaseShape)},
    {3, 0, menu(kRunMode, Menu::EnvRunMode)},
    {3, 1, button(kAttackLock)}, {3, 2, centred(kKeyTrack)}, {3, 3, button(kDecayLock)},        {3, 4, menu(kLoop, Menu::AdsrLoop).unless(kInAmp)},
};
constexpr Cell kKeyRow[] = {
    {4, 0, centred(kTimeScale)}, {4, 1, centred(kLevelScale)}, {4, 2, button(kSustainPedal)},
    {4, 3, button(kSustainKey)}, {4, 4, curve(kVelCurve)},     {4, 5, centred(kVelScale)},
};
constexpr Cell kSide[] = {
    {0, 0, knob(kAttackTime)},  {0, 1, knob(kDecayTime)},    {0, 2, knob(kReleaseTime)},
    {1, 0, knob(kAttackLevel)}, {1, 1, knob(kSustainLevel)}, {1, 2, knob(kReleaseLevel)},
};
}

constexpr struct {
    FourCC type;
    // The first two make up the centre together, and an empty one adds no cells. The side is
    // placed on G2.
    Layout onG2, onG3, side;
} kEnvelopes[] = {
    {kVornType_SlopeGen, slope::kShapeRow, slope::kKeyRow, slope::kSide},
    {kVornType_EnvAsr,   {},               asr::kCentre,   asr::kSide},
    {kVornType_EnvAdsr,  adsr::kStages,    adsr::kKeyRow,  adsr::kSide},
};

namespace glide {
using namespace portamento;
constexpr Cell kCentre[] = {
    {0, 0, menu(kTrigMode, Menu::GlideTrigger)}, {0, 2, curve(kShape)}, {0, 3, knob(kTime)}, {0, 4, centred(kFine)},
    {1, 0, knob(kTimeMode)},
    {1, 1, centred(kUpTimeScale)}, {1, 2, centred(kUpLevelScale)}, {1, 3, centred(kDownTimeScale)}, {1, 4, centred(kDownLevelScale)},
    {2, 0, centred(kKeyTrack)}, {2, 1, curve(kVelCurve)}, {2, 2, centred(kVelScale)}, {2, 3, clockMenu(kClock)}, {2, 4, knob(kSyncDiv)},
};
constexpr Cell kSide[] = {{0, 0, curve(kShape)}, {0, 1, knob(kTime)}, {0, 2, knob(kTimeMode)}};
}

namespace lfo {
using namespace modlfo;
constexpr Cell kCentre[] = {
    {0, 0, menu(kShape, Menu::Waves)}, {0, 1, centred(kLevel)},
    {0, 2, whenFree(kSpeedF)}, {0, 3, whenFree(kRangeMult)}, {0, 3, whenSynced(kSyncDiv)}, {0, 4, clockMenu(kClock)},
    {1, 0, knob(kTrigMode)},     {1, 1, knob(kStartPhase)}, {1, 3, knob(kMode)}, {1, 4, selector(kPolarity, 2)},
    {2, 0, centred(kDutyCycle)}, {2, 1, knob(kQuantizor)},
    {2, 2, labelledButton(kLoop, "one-shot")}, {2, 3, kFreeze}, {2, 4, labelledButton(modcommon::kResetTrig, "reset")},
};
// Cell 1, 1 holds the sync division or the free speed. When synced, the cell of the range stays
// empty.
constexpr Cell kSide[] = {
    {0, 0, menu(kShape, Menu::Waves)}, {0, 1, centred(kLevel)}, {0, 2, knob(kTrigMode)},
    {1, 0, clockMenu(kClock)}, {1, 1, whenSynced(kSyncDiv)}, {1, 1, whenFree(kSpeedF)}, {1, 2, whenFree(kRangeMult)},
    {2, 0, knob(kStartPhase)}, {2, 1, centred(kDutyCycle)},  {2, 2, knob(kQuantizor)},
};
// The clock parameter decides between free and synced and forces a rebuild. The trigger parameter
// goes to ve_ResetTrigger: here that is the common reset, in the other two generators the step
// trigger.
constexpr Generator kGenerator{"LFO", kClock, modcommon::kResetTrig, G2, kCentre, kSide};
}

namespace randomGen {
using namespace modrandom;
constexpr Control kStep = labelledButton(kTrigStep, "step trig");
// The layout is placed on G2, but each cell of the second row moves itself to G3 to fit six
// controls.
constexpr Cell kCentre[] = {
    {0, 0, knob(kMinLevel)}, {0, 1, knob(kMaxLevel)},
    {0, 2, whenFree(kSpeedF)}, {0, 3, whenFree(kRangeMult)}, {0, 3, whenSynced(kSyncDiv)}, {0, 4, clockMenu(kClock)},
    {1, 0, knob(kTrigMode).on(G3)},          {1, 1, knob(kSmoothing).on(G3)}, {1, 2, curve(kSmoothShape).on(G3)},
    {1, 3, centred(kSmoothKeyTrack).on(G3)}, {1, 4, kStep.on(G3)},            {1, 5, kFreeze.on(G3)},
};
constexpr Cell kSide[] = {
    {0, 0, knob(kMinLevel)}, {0, 1, knob(kMaxLevel)}, {0, 2, knob(kSmoothing)},
    {1, 0, kStep}, {1, 1, whenFree(kSpeedF)}, {1, 1, whenSynced(kSyncDiv)}, {1, 2, clockMenu(kClock)},
};
constexpr Generator kGenerator{"RANDOM", kClock, kTrigStep, G2, kCentre, kSide};
}

namespace steps {
using namespace modstep;
// May use rows 0 and 1 only, because the grid of steps starts at row 2.
constexpr Cell kCentre[] = {
    {0, 0, knob(kTrigMode)}, {0, 1, knob(kSteps)}, {0, 2, labelledButton(kLooping, "loop")},
    {0, 3, whenFree(kSpeedF)}, {0, 4, whenFree(kRangeMult)}, {0, 4, whenSynced(kSyncDiv)}, {0, 5, clockMenu(kClock)},
    {1, 0, knob(kPlayDirection)},     {1, 1, centred(kLevelA)}, {1, 2, centred(kLevelB)},
    {1, 3, centred(kSmoothKeyTrack)}, {1, 4, kFreeze},          {1, 5, labelledButton(kTrigStep, "step trig")},
};
constexpr Cell kSide[] = {
    {0, 0, knob(kPlayDirection)}, {0, 1, knob(kLevelA)}, {0, 2, knob(kLevelB)},
    {1, 0, knob(kSteps)}, {1, 1, whenFree(kSpeedF)}, {1, 1, whenSynced(kSyncDiv)}, {1, 2, clockMenu(kClock)},
};
constexpr Generator kGenerator{"STEP GEN", kClock, kTrigStep, G3, kCentre, kSide};

// The grid of steps. A line lies `widths` widths of a step and `pixels` below the grid's top.
constexpr struct {
    // Distances in widths follow the size of a step, those in pixels stay fixed. With steps 40
    // wide, "STEP VALUES A" lies at 40 + 16 = 56 and its knobs at 40 + 60 = 100. Headings over
    // knobs keep this distance of 44; those of the gate and trigger buttons have a y 6 pixels
    // below that of their buttons.
    int widths, pixels;
    Control control;  // whose parameter is a StepField
} kLines[] = {
    {0,   4, rule()},
    {0,   0, button(kStepActive).bare()},
    {1,  16, heading("STEP VALUES A")},
    {1,  60, centred(kStepLevelA).bare()},
    {2,  38, heading("STEP SMOOTHING")},
    {2,  82, knob(kStepSmooth).bare()},
    {3,  38, curve(kStepShape).noName()},
    {4,  59, rule()},
    {4,  61, heading("GATE OUTS")},
    {4,  55, button(kStepGateOut).bare()},
    {5,  71, heading("TRIGGER OUTS")},
    {5,  65, button(kStepTrigOut).bare()},
    {6,  83, rule()},
    {6,  85, heading("STEP VALUES B")},
    {6, 129, centred(kStepLevelB).bare()},
};
constexpr int kLampInset = 6;
}
// clang-format on

}  // namespace

// The flags are assigned, not added, so whatever the base constructor set is replaced. Derived
// editors that want more must add theirs afterwards.
zuxveditor_blk_mod::zuxveditor_blk_mod(const vedBlockSetup& setup, const char* fixedName)
    : zuxveditor_blk(setup.named(fixedName)) {
    flags = kHasBlockMenu | kTitleFromBlock | kTitleNumbered | kCanRename | kCanDelete | kFocusInCentre;
    if (setup.block == kVornSlot_PatchMods) flags |= kTitleStarred;
}

// The type selects one row of kEnvelopes; a type that is not there leaves the layout empty. In the
// amp the condition drops the loop menus of the two envelopes that have one, while the slope has
// no conditional cells.
void zuxveditor_blk_mod_env::ve_buildLayout() {
    // An envelope of the amp must end, or its voice would not.
    const Placement placement{.conditions = ve_getBlock() == kVornSlot_Amp ? kInAmp : 0};
    for (const auto& [type, onG2, onG3, side] : kEnvelopes) {
        if (type != ve_getType()) continue;
        ve_Place(G2, ve_isCentre() ? onG2 : side, placement);
        if (ve_isCentre()) ve_Place(G3, onG3, placement);
    }
}

void zuxveditor_blk_mod_portamento::ve_buildLayout() {
    // The two tables are arrays of different sizes with no common type, so one is made a Layout
    // explicitly and the other then converts to it.
    ve_Place(G2, ve_isCentre() ? Layout(glide::kCentre) : glide::kSide);
}

// --- Generators.

void zuxveditor_blk_mod_clocked::ve_buildLayout() {
    // Any clock above 0 counts as synced. The value is read once for each build, so the cells on
    // show match the clock only until it changes.
    const Placement placement{.conditions = ve_getParamInt(generator.clock) > 0 ? kSynced : 0};
    ve_isCentre() ? ve_Place(generator.centreGrid, generator.centre, placement)
                  : ve_Place(G2, generator.side, placement);
}

// A press of the trigger is handed to ve_ResetTrigger, whose answer is passed on. A new clock
// needs a rebuild, as it swaps controls and not just values. Other parameters need nothing
// special.
zuxveditor_blk::Refresh zuxveditor_blk_mod_clocked::ve_paramSpecialAction(const PARAMIDXCTRLS& row) {
    if (row.index == generator.trigger) return ve_ResetTrigger(row);
    return row.index == generator.clock ? Refresh::kRebuild : Refresh::kNothing;
}

zuxveditor_blk_mod_lfo::zuxveditor_blk_mod_lfo(const vedBlockSetup& setup)
    : zuxveditor_blk_mod_clocked(setup, lfo::kGenerator) {}

zuxveditor_blk_mod_random::zuxveditor_blk_mod_random(const vedBlockSetup& setup)
    : zuxveditor_blk_mod_clocked(setup, randomGen::kGenerator) {}

// --- The step generator.

zuxveditor_blk_mod_stepseq::zuxveditor_blk_mod_stepseq(const vedBlockSetup& setup)
    : zuxveditor_blk_mod_clocked(setup, steps::kGenerator) {}

void zuxveditor_blk_mod_stepseq::createWithBounds(zuxRect rect) {
    zuxveditor_blk::createWithBounds(rect);
    // After the base has created the editor, since the tick looks for its children. The side has
    // no lamps and so needs no tick.
    if (ve_isCentre()) getApp().zuxaAddTickFast(*this);
}

void zuxveditor_blk_mod_stepseq::destroyNode() {
    // Before the base tears down the editor, so that no tick arrives for one that is half
    // destroyed. It runs at the sides too, where no tick was added.
    getApp().zuxaRemoveTicks(*this);
    zuxveditor_blk::destroyNode();
}

// The base lays out the two rows of controls, then the grid goes below them. A change of clock
// comes through here again, so the lamps and the steps are rebuilt as well.
void zuxveditor_blk_mod_stepseq::ve_buildLayout() {
    zuxveditor_blk_mod_clocked::ve_buildLayout();
    if (ve_isCentre()) ve_buildSteps();
}

void zuxveditor_blk_mod_stepseq::ve_buildSteps() {
    using namespace steps;
    const int top = ve_Cell(G3, 2, 0, -3).y, width = ve_Eighth(0, 0).w;
    // A lamp's id is kFirstLampId plus its step, which is how onFastTick finds it. It shares its
    // place with the step's active button, the line at 0 widths and 0 pixels.
    for (int step = 0; step < kStepCount; ++step)
        ve_newShapeButton(kFirstLampId + FourCC(step), ve_Eighth(step, top), kLampInset);

    // Takes a copy of each entry, because the loop below overwrites the control's parameter and
    // the table is constant.
    for (auto [widths, pixels, control] : kLines) {
        const int y = top + widths * width + pixels;
        if (control.kind == Control::kRule) {
            ve_newRule(y);
        } else if (control.kind == Control::kHeading) {
            // The label's offset leaves out the title's height, which y includes.
            ve_newLabel(ve_LabelRow(0, y - kTitleHeight), zuxUtf8(*control.caption));
        } else {
            // Kept before the loop, which replaces control.param with a real parameter. Reading
            // the field from there again would take the parameter of step 0 for a field at step 1.
            const auto field = StepField(control.param);
            for (int step = 0; step < kStepCount; ++step) {
                control.param = stepParam(step, field);
                ve_buildControlSet(ve_Eighth(step, y), control);
            }
        }
    }
}

// Asks the engine for the step now playing and brings the lamps in line with it. A negative result
// means that there is no step to show, and turns them all off.
void zuxveditor_blk_mod_stepseq::onFastTick() {
    const auto playing = ve_Engine().readParam(ve_getBlock(), ve_getSub(), modstep::kCurrentStep);
    for (int step = 0; step < modstep::kStepCount; ++step) {
        // Looked up by id on each tick, so no pointer is kept that a rebuild could leave dangling.
        // A lamp that is not there is skipped.
        zux* lamp = findChild(kFirstLampId + FourCC(step));
        const float lit = playing.result >= 0 && int(playing.value) == step;
        // Lamps that already show the right state are left alone: going from step 3 to step 4
        // repaints two lamps, and a tick within a step none.
        if (!lamp || lamp->getValue() == lit) continue;
        lamp->setValue(lit);
        lamp->repaintNow();
    }
}
