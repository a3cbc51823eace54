// The mixers inside a voice: the amp, its envelopes, and the routes into the filters.
#include "mixer/zuxveditor_blk_mixer.h"
#include "params/mixers.h"
#include "zuxvedit_factory.h"

using namespace ved;

namespace {

// clang-format off
namespace amp {
using namespace ampblock;

// `output` is an offset into runs of parameters: the amp's master sends and the output rows of an
// envelope. The centre column serves both of these editors, while the side row and column are used
// by the amp's alone.
struct Send {
    int output;
    std::string_view caption;
    int centreColumn, sideRow, sideColumn;
};
// Each entry carries its own output, so the order here is free. Centre column 3 is left empty for
// the overlap knob.
constexpr Send kSends[] = {
    {kEffect1, "EFX1 SND", 0, 1, 0}, {kEffect2, "EFX2 SND", 1, 1, 1}, {kEffect3, "EFX3 SND", 2, 1, 2}, {kMain, "MIX BUS", 4, 0, 0},
};

// The rest are rows of an envelope's group.
constexpr Control level(int input, std::string_view caption) { return knob(kInLevel + input).named(caption); }
// `row` counts within an envelope's group and is no parameter yet: groupParam must turn it into
// one before a control is built.
constexpr Control pan(int row, std::string_view caption) { return centred(row).named(caption); }
constexpr Control sign(int row) { return selector(row).noName(); }

// kSide picks entries by input, so each input must stand at its own index, which is also its
// column.
constexpr Cell kLevels[] = {
    {0, 0, level(kOsc1, "osc1")},        {0, 1, level(kOsc2, "osc2")},     {0, 2, level(kOsc3, "osc3")},
    {0, 3, level(kFilter1, "filt1")},    {0, 4, level(kFilter2, "filt2")}, {0, 5, level(kFilter3, "filt3")},
    {0, 6, level(kAudioIn, "audio in")}, {0, 7, level(kFeedback, "fdback")},
};
constexpr Cell kPans[] = {
    {0, 0, pan(kPanOsc1, "osc1")},            {0, 1, pan(kPanOsc2, "osc2")},     {0, 2, pan(kBalanceOsc3, "osc3-bal")},
    {0, 3, pan(kPanFilter1, "filt1")},        {0, 4, pan(kPanFilter2, "filt2")}, {0, 5, pan(kBalanceFilter3, "filt3-bal")},
    {0, 6, pan(kBalanceAudioIn, "auin-bal")}, {0, 7, pan(kBalanceFeedback, "fdbk-bal")},
};
// The gaps at columns 2, 5, 6 and 7 are the stereo inputs. They have a balance above instead of a
// pan, and their polarities are set for each channel in kChannelSigns.
constexpr Cell kMonoSigns[] = {
    {0, 0, sign(kPolarityOsc1)}, {0, 1, sign(kPolarityOsc2)}, {0, 3, sign(kPolarityFilter1)}, {0, 4, sign(kPolarityFilter2)},
};
// Here a column is no longer an input: each stereo input takes two, left then right. kChannelSigns
// must keep the same columns, as it is drawn right below.
constexpr Cell kChannelPans[] = {
    {0, 0, pan(kPanOsc3L, "osc3L")},      {0, 1, pan(kPanOsc3R, "osc3R")},
    {0, 2, pan(kPanFilter3L, "filt3L")},  {0, 3, pan(kPanFilter3R, "filt3R")},
    {0, 4, pan(kPanAudioInL, "auin-L")},  {0, 5, pan(kPanAudioInR, "auin-R")},
    {0, 6, pan(kPanFeedbackL, "fdbk-L")}, {0, 7, pan(kPanFeedbackR, "fdbk-R")},
};
constexpr Cell kChannelSigns[] = {
    {0, 0, sign(kPolarityOsc3L)},     {0, 1, sign(kPolarityOsc3R)},
    {0, 2, sign(kPolarityFilter3L)},  {0, 3, sign(kPolarityFilter3R)},
    {0, 4, sign(kPolarityAudioInL)},  {0, 5, sign(kPolarityAudioInR)},
    {0, 6, sign(kPolarityFeedbackL)}, {0, 7, sign(kPolarityFeedbackR)},
};
// Reuses the controls of kLevels, whose parameters are rows of the group; the placement adds the
// start of the envelope's group.
constexpr Cell kSide[] = {
    {0, 0, kLevels[kOsc1].control},    {0, 1, kLevels[kOsc2].control},    {0, 2, kLevels[kOsc3].control},
    {1, 0, kLevels[kFilter1].control}, {1, 1, kLevels[kFilter2].control}, {1, 2, kLevels[kFilter3].control},
};
}

namespace routes {
using namespace oscmixer;

// Into the first filter. A placement's firstParam turns it to another Dest.
constexpr Control from(Source source) { return centred(level(source, kFilter1)); }
// Names its destination itself, for layouts that show one source going to several filter inputs.
// There firstParam changes the source instead.
constexpr Control send(Source source, Dest dest) { return centred(level(source, dest)); }

// The centre has a row of each for every filter input.
constexpr Cell kMonoAndLeft[] = {
    {0, 0, from(kOsc1)}, {0, 1, from(kOsc2)}, {0, 2, from(kOsc3L)}, {0, 3, from(kInputL)}, {0, 4, from(kFeedbackL)},
};
// The mono oscillators have no right channel, so columns 0 and 1 stay empty here, and the stereo
// sources line up with their left halves in kMonoAndLeft.
constexpr Cell kRight[] = {{0, 2, from(kOsc3R)}, {0, 3, from(kInputR)}, {0, 4, from(kFeedbackR)}};
// By destination: filter 1, filter 2, then the left and right of filter 3. The last two are
// interleaved: rows 4 and 5 take the left sources into 3L and 3R, rows 6 and 7 the right sources.
constexpr struct { int left, right; } kRowsOf[kDestCount] = {{0, 1}, {2, 3}, {4, 6}, {5, 7}};
// These fill the columns that kRight leaves empty in rows 3, 6 and 7, each on a row of the filter
// input it feeds. Moving a row in kRowsOf means moving these too.
constexpr Cell kSerial[] = {
    {3, 0, centred(kFilter1To2)},
    {6, 0, centred(kFilter1To3L)}, {6, 1, centred(kFilter2To3L)},
    {7, 0, centred(kFilter1To3R)}, {7, 1, centred(kFilter2To3R)},
};

// The side columns.
constexpr Cell kFromOscillator[] = {
    {0, 0, send(kOsc1, kFilter1)}, {0, 1, send(kOsc1, kFilter2)}, {0, 2, send(kOsc1, kFilter3L)}, {1, 2, send(kOsc1, kFilter3R)},
};
constexpr Cell kFromInput[] = {{0, 0, from(kInputL)}, {0, 2, from(kInputR)}};
constexpr Cell kIntoMonoFilter[] = {
    {0, 0, from(kOsc1)},  {0, 1, from(kOsc2)},
    {1, 0, from(kOsc3L)}, {1, 1, from(kInputL)}, {1, 2, from(kFeedbackL)},
    {2, 0, from(kOsc3R)}, {2, 1, from(kInputR)}, {2, 2, from(kFeedbackR)},
};
// Apart from kIntoMonoFilter because its parameter is final: the shift that turns that layout to
// filter 2 must not reach it. It takes the cell left free at the end of the first row.
constexpr Cell kSerialIntoFilter2[] = {{0, 2, centred(kFilter1To2)}};
constexpr Cell kIntoFilter3Side[] = {
    {0, 0, from(kOsc1)},                             {0, 2, from(kOsc3L)},
    {1, 0, from(kOsc2)},                             {1, 2, from(kOsc3R)},
    {2, 0, from(kInputL)}, {2, 1, from(kFeedbackL)},
    {3, 0, from(kInputR)}, {3, 1, from(kFeedbackR)},
};
// Fills the free cells of both copies of kIntoFilter3Side, which start at rows 0 and 4: hence rows
// 2 and 3 for the left side, 6 and 7 for the right.
constexpr Cell kSerialIntoFilter3[] = {
    {2, 2, centred(kFilter1To3L)}, {3, 2, centred(kFilter2To3L)}, {6, 2, centred(kFilter1To3R)}, {7, 2, centred(kFilter2To3R)},
};
constexpr Cell kFromOscillators[] = {{0, 0, from(kOsc1)}, {0, 1, from(kOsc2)}, {0, 2, from(kOsc3L)}};
// Goes below the four rows that kFromOscillators takes, one for each destination.
constexpr Cell kSerialAtSide[] = {
    {4, 0, centred(kFilter1To2)}, {4, 1, centred(kFilter1To3L)}, {4, 2, centred(kFilter2To3L)},
                                  {5, 1, centred(kFilter1To3R)}, {5, 2, centred(kFilter2To3R)},
};

constexpr FourCC kOtherPages = kFourCCNone;

// A page shows all its slices.
constexpr struct Slice {
    // May occur several times, and a page's slices share one grid, so their cells must not
    // collide.
    FourCC page;
    Layout layout;
    // What the placement adds to the rows and parameters of the layout. Where it is level(kOsc2,
    // kFilter1), it turns the sends of oscillator 1 into those of oscillator 2, which holds only
    // while level(kOsc1, kFilter1) is 0.
    int row = 0, firstParam = 0;
} kSlices[] = {
    {kVornSlot_Osc1,           kFromOscillator},
    {kVornSlot_Osc2,           kFromOscillator,  0, level(kOsc2, kFilter1)},
    {kVornSlot_Osc3,           kFromOscillator,  0, level(kOsc3L, kFilter1)},
    {kVornSlot_Osc3,           kFromOscillator,  2, level(kOsc3R, kFilter1)},
    {kVornSlot_Filter1,        kIntoMonoFilter},
    {kVornSlot_Filter2,        kIntoMonoFilter,  0, kFilter2},
    {kVornSlot_Filter2,        kSerialIntoFilter2},
    {kVornSlot_Filter3,        kIntoFilter3Side, 0, kFilter3L},
    {kVornSlot_Filter3,        kIntoFilter3Side, 4, kFilter3R},
    {kVornSlot_Filter3,        kSerialIntoFilter3},
    {kVornSlot_KitInputEffect, kFromInput,       0, kFilter1},
    {kVornSlot_KitInputEffect, kFromInput,       1, kFilter2},
    {kVornSlot_KitInputEffect, kFromInput,       2, kFilter3L},
    {kVornSlot_KitInputEffect, kFromInput,       3, kFilter3R},
    {kOtherPages,              kFromOscillators, 0, kFilter1},
    {kOtherPages,              kFromOscillators, 1, kFilter2},
    {kOtherPages,              kFromOscillators, 2, kFilter3L},
    {kOtherPages,              kFromOscillators, 3, kFilter3R},
    {kOtherPages,              kSerialAtSide},
};
}
// clang-format on

}  // namespace

// --- The amp.

zuxveditor_blk_mixer_vamp::zuxveditor_blk_mixer_vamp(const vedBlockSetup& setup)
    : zuxveditor_blk_mixer(setup.at(kVornSlot_Amp), "Voice Amp Mixer") {
    flags |= kOwnParamsOnly;
}

// The centre gives each send a strip of level, balance and polarity; the side has the level alone.
// Each run of master parameters is indexed by the send's output, not by its place in kSends.
void zuxveditor_blk_mixer_vamp::ve_buildLayout() {
    using namespace amp;
    for (const auto& [output, caption, centreColumn, sideRow, sideColumn] : kSends) {
        if (ve_isCentre())
            ve_buildStrip(centreColumn, caption, kMasterLevel + output, kMasterBalance + output,
                          kMasterPolarity + output);
        else
            ve_buildControlSet(ve_Cell(G2, sideRow, sideColumn), knob(kMasterLevel + output).named(caption));
    }
    // Column 3 is the one that no send uses.
    if (ve_isCentre()) ve_buildControlSet(ve_Cell(G2, 1, 3, 25), knob(kOverlapReduce).named("OVERLAP"));
}

// --- One of its envelopes.

zuxveditor_blk_mixer_vamp_env::zuxveditor_blk_mixer_vamp_env(const vedBlockSetup& setup)
    : zuxveditor_blk_mixer(setup.at(kVornSlot_Amp), "Envelope Mixer"),
      envIndex(int(setup.sub)),
      envCount(ve_getParamInt(ampblock::kEnvCount)) {
    flags |= kOwnParamsOnly;
}

// Without envelopes the title from the constructor stays. The index counts from 0 but the child
// path and the title from 1: index 2 reads the name of child 3 and gives "Envelope 3 Mixer
// [name]".
void zuxveditor_blk_mixer_vamp_env::ve_BuildTitle() {
    if (envCount <= 0) return;
    const juce::String name = ve_GetPropText(vornChildPath(0, envIndex + 1), kVornPropID_Name, "env");
    title = "Envelope " + juce::String(envIndex + 1) + " Mixer [" + name + "]";
}

void zuxveditor_blk_mixer_vamp_env::ve_buildLayout() {
    // One offset serves the whole layout, so the rows of an envelope's group must be consecutive
    // parameters.
    if (ve_isSide()) return ve_Place(G2, amp::kSide, {.firstParam = amp::groupParam(envIndex, 0)});
    // Runs from the inside out: the levels first, then the input pans, then the output pans, each
    // starting at the y that the one before it returned.
    ve_buildOutputPans(ve_buildInputPans(ve_buildLevels(kTitleHeight)));
}

// The rows overlap where their cells are empty: a selector has no name, and sits high in its cell.
int zuxveditor_blk_mixer_vamp_env::ve_buildLevels(int y) {
    // With h for this height, a section that starts at y has its input row at y + 20, the output
    // heading at y + h + 18 and the output row at y + h + 38. The next section starts at y + 2h +
    // 42.
    const int height = ve_Eighth(0, 0).h;
    ve_buildHeading(y, "INPUT LEVELS");
    ve_buildInputRow(y += 20, amp::kLevels);
    ve_buildHeading(y += height - 2, "OUTPUT LEVELS");
    ve_buildOutputRow(y += 20, knob(amp::kOutLevel));
    return y + height + 4;
}

int zuxveditor_blk_mixer_vamp_env::ve_buildInputPans(int y) {
    const int height = ve_Eighth(0, 0).h;
    ve_newRule(y);
    ve_buildHeading(y, "INPUT PAN AND POLARITY");
    ve_buildInputRow(y += kLabelHeight, amp::kPans);
    ve_buildInputRow(y += height - 3, amp::kMonoSigns);
    // The selectors above have no name and leave the lower part of their cells empty, so this row
    // starts 16 pixels before those cells end.
    ve_buildInputRow(y += height - 16, amp::kChannelPans);
    ve_buildInputRow(y += height - 3, amp::kChannelSigns);
    return y + height - 2;
}

void zuxveditor_blk_mixer_vamp_env::ve_buildOutputPans(int y) {
    ve_newRule(y);
    ve_buildHeading(y, "OUTPUT BALANCE AND POLARITY");
    ve_buildOutputRow(y += 25, centred(amp::kOutBalance));
    ve_buildOutputRow(y + ve_Eighth(0, 0).h - 7, amp::sign(amp::kOutPolarity));
}

// The first heading has y equal to kTitleHeight and so an offset of 0 for the label. The number is
// left out when there are no envelopes, as in the title: "ENVELOPE 1 INPUT LEVELS" becomes
// "ENVELOPE INPUT LEVELS".
void zuxveditor_blk_mixer_vamp_env::ve_buildHeading(int y, const juce::String& section) {
    const juce::String number = envCount > 0 ? juce::String(envIndex + 1) + " " : "";
    ve_newLabel(ve_LabelRow(0, y - kTitleHeight), "ENVELOPE " + number + section);
}

void zuxveditor_blk_mixer_vamp_env::ve_buildInputRow(int y, Layout row) {
    // Copies each cell, since the tables are constant and shared by the envelopes. The cell's own
    // row is ignored: y alone sets the height.
    for (Cell cell : row) {
        cell.control.param = amp::groupParam(envIndex, cell.control.param);
        ve_buildControlSet(ve_Eighth(cell.column, y), cell.control);
    }
}

void zuxveditor_blk_mixer_vamp_env::ve_buildOutputRow(int y, Control row) {
    for (const amp::Send& send : amp::kSends) {
        Control control = row.named(send.caption);
        control.param = amp::groupParam(envIndex, row.param + send.output);
        // The cell gives the column and the size; its y is then replaced, because these rows do
        // not follow the grid. Sharing centreColumn keeps the sends in the same columns as in the
        // amp's own mixer.
        zuxRect cell = ve_Cell(G2, 0, send.centreColumn);
        cell.y = y;
        ve_buildControlSet(cell, control);
    }
}

// --- The routes into the filters.

zuxveditor_blk_mixer_osc::zuxveditor_blk_mixer_osc(const vedBlockSetup& setup)
    : zuxveditor_blk_mixer(setup.at(kVornSlot_OscMixer), "Oscillator Mixer"),
      hostBlockId(setup.block == kVedId_OscMixer ? setup.sub : 0) {}

void zuxveditor_blk_mixer_osc::ve_buildLayout() {
    using namespace routes;
    if (ve_isSide()) {
        // A page without slices of its own, or an id of 0 because the editor was made in another
        // way, gets the general slices.
        const FourCC page = std::ranges::count(kSlices, hostBlockId, &Slice::page) > 0 ? hostBlockId : kOtherPages;
        for (const Slice& slice : kSlices)
            if (slice.page == page) ve_Place(G2, slice.layout, {.row = slice.row, .firstParam = slice.firstParam});
        return;
    }
    for (int dest = 0; dest < kDestCount; ++dest) {
        // For destination 2, the left of filter 3, the left sources go to row 4 and the right ones
        // to row 6, with 2 added to parameters that name filter 1. That needs the destinations of
        // a source to be consecutive, starting with filter 1 at 0.
        ve_Place(G2, kMonoAndLeft, {.row = kRowsOf[dest].left, .firstParam = dest});
        ve_Place(G2, kRight, {.row = kRowsOf[dest].right, .firstParam = dest});
    }
    ve_Place(G2, kSerial);
}
