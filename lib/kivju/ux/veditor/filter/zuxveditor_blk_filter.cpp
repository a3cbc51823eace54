/*
 * Lays out the editor of a filter or shaper slot from constant tables. A cell gives a row, a
 * column and a control bound to a parameter, and kLayouts pairs a block type with a centre table,
 * the grid for it and a table for the side columns. The constructor turns the slot into condition
 * bits once. ve_buildLayout then looks up the type and places either the side table, or the levels
 * row and the centre table, handing the bits along so that cells which depend on stereo can drop
 * out. A type with no entry goes to the base class.
 */
#include "filter/zuxveditor_blk_filter.h"

#include "params/filters.h"
#include "params/gain.h"
#include "params/modulators.h"
#include "params/shapers.h"

using namespace ved;

namespace {

using audioblock::kInLevel, audioblock::kInBoost, audioblock::kOutBoost, audioblock::kOutLevel;

// Lets the tables name the bits without the class. when() asks for a bit and unless() rules one
// out, so a cell with neither is placed whatever the slot.
constexpr uint32_t kStereo = zuxveditor_blk_filter::kStereo, kSubBlock = zuxveditor_blk_filter::kSubBlock;

// clang-format off
constexpr Cell kIoKnobs[] = {
    {0, 0, centred(kInLevel)}, {0, 1, knob(kInBoost)}, {0, 3, knob(kOutBoost)}, {0, 4, centred(kOutLevel)},
};

namespace onePole {
using namespace onepole;
// Rows start at 1 because kIoKnobs fills row 0. That row leaves column 2 free, so {0, 2} is the
// one cell of it that a table below the shared levels may use, as reso, comb, dc, gain and comp
// do.
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS)}, {1, 1, knob(kMode)}, {1, 2, centred(kKeyTrack)}, {1, 3, knob(kTuneNote)}, {1, 4, knob(kTuneCents)},
};
// Side tables count from row 0, since ve_buildLayout leaves by the side branch before it places
// the levels row. That branch passes no conditions either, so a cell that needs when() or unless()
// belongs in a centre table.
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kMode)}, {0, 2, centred(kKeyTrack)}};
}

namespace dual {
using namespace onepoledual;
// One row for each of the two filters, with matching parameters in the same column, so a change to
// one row needs its twin in the other.
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS1)}, {1, 1, knob(kMode1)}, {1, 2, centred(kKeyTrack1)}, {1, 3, knob(kTuneNote1)}, {1, 4, knob(kTuneCents1)},
    {2, 0, knob(kCutoffS2)}, {2, 1, knob(kMode2)}, {2, 2, centred(kKeyTrack2)}, {2, 3, knob(kTuneNote2)}, {2, 4, knob(kTuneCents2)},
};
constexpr Cell kSide[] = {
    {0, 0, knob(kCutoffS1)}, {0, 1, knob(kMode1)}, {0, 2, centred(kKeyTrack1)},
    {1, 0, knob(kCutoffS2)}, {1, 1, knob(kMode2)}, {1, 2, centred(kKeyTrack2)},
};
}

namespace svf {
using namespace svf2pole;
// A row may end early, as the last one does after column 2, because a cell carries its own
// position and does not depend on its neighbours.
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS)}, {1, 1, knob(kResonance)}, {1, 2, centred(kKeyTrack)}, {1, 3, knob(kTuneNote)}, {1, 4, knob(kTuneCents)},
    {2, 0, knob(kMode)},    {2, 1, knob(kMixLow)},    {2, 2, knob(kMixHigh)},     {2, 3, knob(kMixBand)},  {2, 4, knob(kMixNotch)},
    {3, 0, knob(kRes2Level)}, {3, 1, knob(kOversampling)}, {3, 2, knob(kFreqCalc)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kResonance)}, {0, 2, knob(kMode)}};
}

namespace steepSvf {
using namespace svfxpole;
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS)}, {1, 1, knob(kResonance)}, {1, 2, centred(kKeyTrack)},  {1, 3, knob(kTuneNote)}, {1, 4, knob(kTuneCents)},
    {2, 0, knob(kMode)},    {2, 1, knob(kPoles)},     {2, 2, knob(kOversampling)}, {2, 3, knob(kFreqCalc)}, {2, 4, knob(kRes2Level)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kResonance)}, {0, 2, knob(kMode)}};
}

namespace ladder {
using namespace xladder;
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS)}, {1, 1, knob(kResonance)}, {1, 2, centred(kKeyTrack)}, {1, 3, knob(kTuneNote)}, {1, 4, knob(kTuneCents)},
    {2, 0, knob(kPoles)},   {2, 1, knob(kMode)},      {2, 2, knob(kFreqCalc)},    {2, 3, knob(kResScale)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kResonance)}, {0, 2, knob(kMode)}};
}

namespace diode {
using namespace diodeladder;
// Reaches column 5, so kLayouts gives this table G3. The levels row above it stays on G2, and the
// columns of the two rows need not line up.
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS)},     {1, 1, knob(kResonance)}, {1, 2, centred(kGainComp)},
    {1, 3, centred(kKeyTrack)}, {1, 4, knob(kTuneNote)},  {1, 5, knob(kTuneCents)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kResonance)}, {0, 2, centred(kGainComp)}};
}

namespace sk {
using namespace sk35;
constexpr Cell kCentre[] = {
    {1, 0, knob(kMode)},        {1, 1, knob(kCutoffS)},  {1, 2, knob(kResonance)},
    {1, 3, centred(kKeyTrack)}, {1, 4, knob(kTuneNote)}, {1, 5, knob(kTuneCents)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kResonance)}, {0, 2, knob(kMode)}};
}

namespace biquad {
using namespace biquadblock;
constexpr Cell kCentre[] = {
    {1, 0, knob(kCutoffS)},                   {1, 2, centred(kKeyTrack)}, {1, 3, knob(kTuneNote)}, {1, 4, knob(kTuneCents)},
    {2, 0, knob(kMode)},    {2, 1, knob(kQ)}, {2, 2, knob(kPeakGain)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kMode)}, {0, 2, knob(kQ)}};
}

namespace reso {
using namespace resonator;
// The cutoff takes the free place of the levels row, between the boosts in columns 1 and 3.
constexpr Cell kCentre[] = {
    {0, 2, knob(kCutoffS)},
    {1, 0, knob(kDamping)}, {1, 1, knob(kDampFine)}, {1, 2, centred(kKeyTrack)}, {1, 3, knob(kTuneNote)}, {1, 4, knob(kTuneCents)},
};
constexpr Cell kSide[] = {{0, 0, knob(kCutoffS)}, {0, 1, knob(kDamping)}, {0, 2, knob(kDampFine)}};
}

namespace allPass {
using namespace allpass;
// Row 0 holds the levels together with the shift and the order. The entry in kLayouts therefore
// says kOwnLevels; with kIoRow the input and output knobs would be built twice, on two grids, one
// set over the other.
constexpr Cell kCentre[] = {
    {0, 0, centred(kInLevel)}, {0, 1, knob(kInBoost)},  {0, 2, knob(kShift)},
    {0, 3, knob(kOrder)},      {0, 4, knob(kOutBoost)}, {0, 5, centred(kOutLevel)},
};
constexpr Cell kSide[] = {{0, 0, knob(kShift)}, {0, 1, knob(kOrder)}, {0, 2, knob(kOutLevel)}};
}

namespace comb {
using namespace combblock;
constexpr Cell kCentre[] = {
    {0, 2, knob(kMode)},
    {1, 0, knob(kDamping)}, {1, 1, centred(kFeedback)}, {1, 2, knob(kDelayTime)}, {1, 3, knob(kClipThresh)}, {1, 4, knob(kKeyTrack)},
};
constexpr Cell kSide[] = {{0, 0, knob(kDamping)}, {0, 1, knob(kFeedback)}, {0, 2, knob(kDelayTime)}};
}

namespace lowComb {
using namespace comblpf;
constexpr Cell kCentre[] = {
    {1, 0, knob(kFeedback)}, {1, 1, knob(kDelayTime)}, {1, 3, knob(kClipThresh)}, {1, 4, knob(kKeyTrack)},
};
constexpr Cell kSide[] = {{0, 0, knob(kFeedback)}, {0, 1, knob(kClipThresh)}, {0, 2, knob(kDelayTime)}};
}

namespace dc {
// The single parameter sits in the free place of the levels row, and on the sides in the middle of
// the three columns that side tables use.
constexpr Cell kCentre[] = {{0, 2, knob(dcblocker::kPole)}};
constexpr Cell kSide[] = {{0, 1, knob(dcblocker::kPole)}};
}

namespace gain {
using namespace gainblock;
// The pan needs a stereo slot. In a mono one its cell drops out and {0, 2} stays empty, while the
// other two cells keep their places.
constexpr Cell kCentre[] = {{0, 2, centred(kOutPan).when(kStereo)}, {1, 1, knob(kClipMode)}, {1, 2, centred(kClipThresh)}};
constexpr Cell kSide[] = {{0, 1, centred(kClipThresh)}, {0, 2, knob(kClipMode)}};
}

namespace comp {
using namespace compressor;
constexpr Cell kCentre[] = {
    {0, 2, knob(kMode)},
    {1, 0, button(kLink).when(kStereo)}, {1, 1, knob(kThreshold)}, {1, 2, knob(kRatio)}, {1, 3, knob(kAttack)}, {1, 4, knob(kRelease)},
    {2, 0, knob(kRmsWindow)},            {2, 4, button(kNegativeRatio)},
};
// Leaves out the link button, which depends on kStereo and so cannot be placed without conditions.
constexpr Cell kSide[] = {
    {0, 0, knob(kMode)},   {0, 1, knob(kThreshold)}, {0, 2, knob(kRatio)},
    {1, 0, knob(kAttack)}, {1, 1, knob(kRelease)},   {1, 2, knob(kRmsWindow)},
};
}

namespace follower {
using namespace envfollow;
using envfollow::kInLevel, envfollow::kInBoost;  // it has no output, so they are not those of the others
// The two using-declarations above hide the audioblock names declared in the enclosing namespace.
// The directive alone would not, and the level and boost would bind to the parameters of the other
// blocks. As both stand in this table, its entry in kLayouts is kOwnLevels.
constexpr Cell kCentre[] = {
    {0, 0, centred(kInLevel)}, {0, 1, knob(kInBoost)},    {0, 3, button(kLink).when(kStereo)},
    {1, 0, knob(kAttack)},     {1, 1, knob(kAttackTrig)}, {1, 3, knob(kRelease)}, {1, 4, knob(kReleaseTrig)},
};
constexpr Cell kSide[] = {
    {0, 0, centred(kInLevel)}, {0, 1, knob(kAttack)},     {0, 2, knob(kRelease)},
    {1, 0, knob(kInBoost)},    {1, 1, knob(kAttackTrig)}, {1, 2, knob(kReleaseTrig)},
};
}

namespace decimate {
using namespace decimator;
constexpr Cell kCentre[] = {
    {1, 0, knob(kSampleRate)}, {1, 1, centred(kKeyTrack)}, {1, 3, knob(kHighPassBits)}, {1, 4, knob(kLowPassBits)},
};
constexpr Cell kSide[] = {
    {0, 0, knob(kSampleRate)},   {0, 1, knob(kKeyTrack)},
    {1, 0, knob(kHighPassBits)}, {1, 1, knob(kLowPassBits)},
};
}

namespace saturate {
using namespace saturator;
constexpr Cell kCentre[] = {{1, 1, knob(kDrive)}, {1, 2, centred(kRail)}, {1, 3, knob(kWidth)}};
constexpr Cell kSide[] = {{0, 0, knob(kDrive)}, {0, 1, centred(kRail)}, {0, 2, knob(kWidth)}};
}

namespace shaper {
// Defined once, so that the centre and the side open the same menu for the same parameter.
constexpr Control kAbove = menu(shaperblock::kShape, Menu::ShaperCurve),
                  kBelow = menu(shaperblock::kShapeNegative, Menu::ShaperCurveBelow),
                  kClipping = menu(shaperblock::kClipMode, Menu::ClipMode);
constexpr Cell kCentre[] = {{1, 0, kAbove}, {1, 1, kBelow}, {1, 3, kClipping}};
constexpr Cell kSide[] = {{0, 0, kAbove}, {0, 1, kBelow}, {0, 2, kClipping}};
}

namespace folder {
using namespace wavefolder;
constexpr Cell kCentre[] = {
    {1, 0, knob(kFoldMode)},      {1, 1, knob(kFoldModeNegative)},  {1, 2, knob(kDrive)},
    {1, 3, centred(kBias)},       {1, 4, knob(kDriveGainPositive)}, {1, 5, knob(kDriveGainNegative)},
    {2, 0, centred(kStageGain1)}, {2, 1, centred(kStageGain2)},     {2, 2, centred(kStageGain3)},
    {2, 3, centred(kStageGain4)}, {2, 4, knob(kFoldGainPositive)},  {2, 5, knob(kFoldGainNegative)},
};
// Nine of the centre's twelve controls; the gains of stages 2 to 4 can be reached in the centre
// column only.
constexpr Cell kSide[] = {
    {0, 0, knob(kDrive)},             {0, 1, centred(kBias)},           {0, 2, knob(kFoldMode)},
    {1, 0, knob(kDriveGainPositive)}, {1, 1, knob(kDriveGainNegative)}, {1, 2, knob(kFoldModeNegative)},
    {2, 0, knob(kFoldGainPositive)},  {2, 1, knob(kFoldGainNegative)},  {2, 2, centred(kStageGain1)},
};
}

namespace ring {
using namespace ringmath;
// Brings its own levels, spread over six columns. The rule and the heading share the cell {2, 0}
// and are kept apart by their offsets, 3 and 6. The oscillator's cells also begin in row 2, which
// is why ve_buildLayout lowers them by 28.
constexpr Cell kCentre[] = {
    {0, 0, centred(kInLevel)},  {0, 1, knob(kInBoost)},     {0, 2, knob(kClipMode)},
    {0, 3, knob(kClipThresh)},  {0, 4, knob(kOutBoost)},    {0, 5, centred(kOutLevel)},
    {1, 0, centred(kDryLevel)}, {1, 1, centred(kWetLevel)}, {1, 2, centred(kOscMixLevel)},
    {1, 3, knob(kMathLevel)},   {1, 4, knob(kMathMode)},    {1, 5, button(kDcBlocker)},
    {2, 0, rule().down(3)},
    {2, 0, heading("SOURCE OSCILLATOR").down(6)},
};
// Placed by a second call, because it uses five columns on G2 while kCentre uses six on G3. The
// pan is the one conditional cell: the bits 0x1, a stereo slot without a sub-block, show it, and
// 0x0, 0x2 and 0x3 leave it out.
constexpr Cell kOscillator[] = {
    {2, 0, menu(kOscShape, Menu::Waves).named("shape")},
    {2, 1, centred(kOscLevel).named("level")},
    {2, 2, centred(kOscPan).named("pan").when(kStereo).unless(kSubBlock)},
    {2, 3, knob(kOscStartPhase).named("st.phase")},
    {2, 4, centred(kOscDuty).named("dutycyle")},
    {3, 0, labelledButton(kOscPolarity, "polarity")},
    {3, 1, centred(kOscTuneOctave).named("oct")},
    {3, 2, centred(kOscTuneSemi).named("semi")},
    {3, 3, centred(kOscTuneCents).named("cent")},
    {3, 4, centred(kOscTracking).named("key track")},
    {4, 0, centred(kOscBendRange).named("bend range")},
    {4, 1, centred(kOscBendUp).named("bend add up")},
    {4, 2, centred(kOscBendDown).named("bend add dn")},
    {4, 3, centred(kOscVelScale).named("vel scale")},
    {4, 4, menu(kOscVelCurve, Menu::Curves).named("vel curve")},
};
constexpr Cell kSide[] = {
    {0, 0, centred(kDryLevel)}, {0, 1, centred(kWetLevel)}, {0, 2, centred(kOscMixLevel)},
    {1, 0, knob(kMathLevel)},   {1, 1, knob(kMathMode)},    {1, 2, centred(kClipThresh)},
};
}

// One entry of the lookup table: what to place for a block type, and on which grid.
struct FilterLayout {
    // kIoRow makes ve_buildLayout place kIoKnobs before the centre table. kOwnLevels leaves the
    // whole of row 0 to that table.
    enum Levels { kIoRow, kOwnLevels };

    FourCC type;
    Grid centreGrid;  // the sides use G2
    Layout centre, side;
    // An entry that says nothing gets the shared row, so a centre table that fills row 0 itself
    // must name kOwnLevels.
    Levels levels = kIoRow;
};

// Searched from the top by type, and the first match wins, so a second entry for a type would have
// no effect. Types can share tables, as the first three do, as long as the same indices suit them.
// G3 goes with the centre tables that reach column 5, G2 with those that end at column 4 or
// before.
constexpr FilterLayout kLayouts[] = {
    {kVornType_OnePole,     G2, onePole::kCentre,  onePole::kSide},
    {kVornType_OnePoleVa,   G2, onePole::kCentre,  onePole::kSide},
    {kVornType_TwoPole,     G2, onePole::kCentre,  onePole::kSide},
    {kVornType_OnePoleDual, G2, dual::kCentre,     dual::kSide},
    {kVornType_Svf,         G2, svf::kCentre,      svf::kSide},
    {kVornType_XPoleSvf,    G2, steepSvf::kCentre, steepSvf::kSide},
    {kVornType_Ladder,      G2, ladder::kCentre,   ladder::kSide},
    {kVornType_DiodeLadder, G3, diode::kCentre,    diode::kSide},
    {kVornType_Sk35,        G3, sk::kCentre,       sk::kSide},
    {kVornType_Biquad,      G2, biquad::kCentre,   biquad::kSide},
    {kVornType_Resonator,   G2, reso::kCentre,     reso::kSide},
    {kVornType_AllPass,     G3, allPass::kCentre,  allPass::kSide, FilterLayout::kOwnLevels},
    {kVornType_Comb,        G2, comb::kCentre,     comb::kSide},
    {kVornType_CombLpf,     G2, lowComb::kCentre,  lowComb::kSide},
    {kVornType_DcBlocker,   G2, dc::kCentre,       dc::kSide},
    {kVornType_Gain,        G2, gain::kCentre,     gain::kSide},
    {kVornType_Compressor,  G2, comp::kCentre,     comp::kSide},
    {kVornType_EnvFollow,   G2, follower::kCentre, follower::kSide, FilterLayout::kOwnLevels},
    {kVornType_Decimator,   G2, decimate::kCentre, decimate::kSide},
    {kVornType_Saturator,   G2, saturate::kCentre, saturate::kSide},
    {kVornType_Shaper,      G2, shaper::kCentre,   shaper::kSide},
    {kVornType_Wavefolder,  G3, folder::kCentre,   folder::kSide},
    {kVornType_RingMath,    G3, ring::kCentre,     ring::kSide, FilterLayout::kOwnLevels},
};
// clang-format on

}  // namespace

// The slot's label tells whether it is stereo, and a non-zero sub marks a sub-block: a sub-block
// in a stereo slot gets 0x1 | 0x2 = 0x3. The member is const, so the bits hold for the editor's
// whole life.
zuxveditor_blk_filter::zuxveditor_blk_filter(const vedBlockSetup& setup)
    : zuxveditor_blk(setup),
      conditions((ve_getSubBlockSlotLabel(setup.block).stereo ? kStereo : 0) | (setup.sub ? kSubBlock : 0)) {
    // Assigned here because the member is inherited, and an initialiser list can only set the
    // class's own members.
    titlePrefix = ve_getSubBlockSlotLabel(setup.block).prefix;
}

// For a ladder in the centre this places the levels row on G2 and then ladder::kCentre from row 1
// down; on a side it places ladder::kSide and nothing else.
void zuxveditor_blk_filter::ve_buildLayout() {
    const auto* layout = std::ranges::find(kLayouts, ve_getType(), &FilterLayout::type);
    // Has to come before the first use of layout, which points past the end of the table when the
    // type has no entry.
    if (layout == std::end(kLayouts)) return zuxveditor_blk::ve_buildLayout();
    if (ve_isSide()) return ve_Place(G2, layout->side);

    if (layout->levels == FilterLayout::kIoRow) ve_buildIoKnobs();
    ve_Place(layout->centreGrid, layout->centre, {.conditions = conditions});
    // An entry holds one centre table with one grid, so the oscillator, which needs another grid,
    // is added by type. It gets the same conditions, or its pan could not follow the slot.
    if (ve_getType() == kVornType_RingMath) ve_Place(G2, ring::kOscillator, {.dy = 28, .conditions = conditions});
}

// On G2 whatever the grid of the centre table. The bit mask's editor, which does not go through
// kLayouts, calls this as well.
void zuxveditor_blk_filter::ve_buildIoKnobs() { ve_Place(G2, kIoKnobs); }
