// The mixers of the kit: before its effects, and after them.
#include "mixer/zuxveditor_blk_mixer.h"
#include "params/mixers.h"
#include "zuxvedit_factory.h"

using namespace ved;
using namespace kitbus;

namespace {

constexpr const char* kOutputTitle = "Main Output Mixer";

// Member `n` of a run of parameters.
constexpr int nth(int first, int n) { return first + n; }

// clang-format off
namespace pre {
using namespace kitinputmixer;

constexpr Control send(Source source, Bus bus) { return knob(sendLevel(source, bus)); }
constexpr Control sendPan(Source source, Bus bus) { return centred(sendBalance(source, bus)); }

// Rows count from 0 so that one table serves both sources: the placement moves it down by twice
// the source. Each send's balance lies right under its level.
constexpr auto centreOf(Source source) {
    return std::to_array<Cell>({
        {0, 0, knob(level(source))},
        {0, 2, send(source, kMix)},    {0, 3, send(source, kEffect1)},    {0, 4, send(source, kEffect2)},    {0, 5, send(source, kEffect3)},
        {1, 0, centred(balance(source))}, {1, 1, selector(polarity(source))},
        {1, 2, sendPan(source, kMix)}, {1, 3, sendPan(source, kEffect1)}, {1, 4, sendPan(source, kEffect2)}, {1, 5, sendPan(source, kEffect3)},
    });
}
// The first parameter of each run. The layout is placed once for each effect send, with n as both
// column and parameter offset: n = 1 gives kEffectSendLevel + 1 in column 1 and kEffectSendBalance
// + 1 in column 4. A fourth send would put its level on the first balance, in column 3.
constexpr Cell kBetweenEffects[] = {{4, 0, centred(kEffectSendLevel)}, {4, 3, centred(kEffectSendBalance)}};

// Two rows for a source, as in the centre, so the same placement fits both. With three columns
// there is room for the levels of the sends but not for their balances.
constexpr auto sideOf(Source source) {
    return std::to_array<Cell>({
        {0, 0, knob(level(source))},    {0, 1, centred(balance(source))}, {0, 2, send(source, kMix)},
        {1, 0, send(source, kEffect1)}, {1, 1, send(source, kEffect2)},   {1, 2, send(source, kEffect3)},
    });
}
// With one source alone there is room for the balances of its sends too, hence four rows where
// sideOf takes two.
constexpr Cell kOnInputPage[] = {
    {0, 0, knob(level(kInput))},       {0, 1, selector(polarity(kInput))}, {0, 2, send(kInput, kMix)},
    {1, 0, centred(balance(kInput))},                                      {1, 2, sendPan(kInput, kMix)},
    {2, 0, send(kInput, kEffect1)},    {2, 1, send(kInput, kEffect2)},     {2, 2, send(kInput, kEffect3)},
    {3, 0, sendPan(kInput, kEffect1)}, {3, 1, sendPan(kInput, kEffect2)},  {3, 2, sendPan(kInput, kEffect3)},
};
}

namespace post {
using namespace kitmixer;

// Indexed by bus, so the order must be that of the bus parameters. The level's caption serves
// twice: on the bus strip and on the bus's feedback send.
constexpr struct { std::string_view level, balance; } kCaptions[kBusCount] = {
    {"MIX BUS", "MIX BAL"}, {"EFX1 RTN", "EFX1 BAL"}, {"EFX2 RTN", "EFX2 BAL"}, {"EFX3 RTN", "EFX3 BAL"},
};
// Follows the strips, which take rows 0 to 2 of the same grid. The boost in column 4 comes under
// the strip of the main output.
constexpr Cell kOutput[] = {
    {3, 0, button(kDcBlocker).noValue().up(27)}, {3, 1, menu(kClipLimit, Menu::ClipLevel).up(27)},
    {3, 4, centred(kMainBoost).named("MAIN BOOST").up(37)},
};
constexpr Cell kLimiter[] = {
    {4, 0, rule().up(25)},
    {4, 0, heading("OUTPUT LIMITER").up(22)},
    {4, 0, labelledButton(kLimiterOn, "ENABLED")}, {4, 1, knob(kThreshold)}, {4, 2, knob(kRatio)},
    {4, 3, knob(kAttack)}, {4, 4, knob(kRelease)}, {4, 5, labelledButton(kLimiterLink, "LINK AB")},
};
// The buses fill the first four columns.
constexpr int kSendsRow = 5, kSendsDown = 18;
// Rows count from kSendsRow, so 0 and 1 become 5 and 6. Columns 4 and 5 are the ones that the
// buses' own sends leave free; both are placed with the same row and shift to stay in line.
constexpr Cell kSends[] = {
    {0, 0, heading("MAIN BUS FEEDBACK SENDS").up(22)},
    {0, 4, centred(nth(kFeedbackBoost, kLeft)).named("FBK BOOST L")},  {0, 5, centred(nth(kFeedbackSend, kLeft)).named("FBK SEND L")},
    {1, 4, centred(nth(kFeedbackBoost, kRight)).named("FBK BOOST R")}, {1, 5, centred(nth(kFeedbackSend, kRight)).named("FBK SEND R")},
};
// Unlike the sends, these rows are already those of the grid: 7 for the left channel and 8 for the
// right, with matching parameters in the same column.
constexpr Cell kDelays[] = {
    {7, 0, heading("MAIN BUS FEEDBACK DELAY LINES").up(22)},
    {7, 0, labelledButton(kFeedbackSeparate, "LR UNLINK")},
    {7, 1, menu(nth(kFeedbackClock, kLeft), Menu::TimeSync).named("TIME SYNC L")},
    {7, 2, knob(nth(kFeedbackTime, kLeft)).named("TIME L")},
    {7, 3, centred(nth(kFeedbackSmooth, kLeft)).named("SMOOTH L")},
    {7, 4, centred(nth(kFeedbackKeyTrack, kLeft)).named("KEY TRK L")},
    {7, 5, knob(nth(kFeedbackClip, kLeft)).named("FBK CLIP L")},
    {8, 1, menu(nth(kFeedbackClock, kRight), Menu::TimeSync).named("TIME SYNC R")},
    {8, 2, knob(nth(kFeedbackTime, kRight)).named("TIME R")},
    {8, 3, centred(nth(kFeedbackSmooth, kRight)).named("SMOOTH R")},
    {8, 4, centred(nth(kFeedbackKeyTrack, kRight)).named("KEY TRK R")},
    {8, 5, knob(nth(kFeedbackClip, kRight)).named("FBK CLIP R")},
};
constexpr Cell kSide[] = {
    {0, 0, knob(nth(kBusLevel, kMix))},                                             {0, 2, knob(kMainLevel)},
    {1, 0, knob(nth(kBusLevel, kEffect1))}, {1, 1, knob(nth(kBusLevel, kEffect2))}, {1, 2, knob(nth(kBusLevel, kEffect3))},
};
}

namespace sarel {
using namespace sarelmixer;

constexpr Control level(Output output, std::string_view caption) { return centred(nth(kOutLevel, output)).named(caption); }
// Indexed by output, here by kSide and later by the loop of the centre, so the order must be that
// of the Output values. The parameters are final, with the output already added.
constexpr Control kLevels[kOutputCount] = {
    level(kOut1, "AUD 1 OUT"), level(kOut2, "AUD 2 OUT"), level(kOut3, "MIX OUT"), level(kOut4, "TRIG OUT"),
};
// A row is an output.
constexpr Cell kSources[] = {
    {0, 0, centred(kOsc1ToOut1).named("OSC 1 > AUD 1")},
    {1, 0, centred(kOsc2ToOut2).named("OSC 2 > AUD 2")},
    {2, 0, centred(kOsc1ToOut3).named("OSC 1 > MIX")}, {2, 1, centred(kOsc2ToOut3).named("OSC 2 > MIX")},
};
// These hold the parameters of the first output. The placement's firstParam moves them to the
// output of the row.
constexpr Control kClip = menu(kOutClip, Menu::ClipLevel), kDcBlock = button(kOutDcBlocker).noValue(), kBoost = centred(kOutBoost);
constexpr Cell kFirstRow[] = {{0, 2, kClip.named("CLIP TYPE")}, {0, 3, kDcBlock.named("DC BLOCK")}, {0, 4, kBoost.named("BOOST")}};
constexpr Cell kLaterRow[] = {{0, 2, kClip.noName()},           {0, 3, kDcBlock.noName()},          {0, 4, kBoost.named("")}};
constexpr int kLevelColumn = 5;
constexpr Cell kSide[] = {{0, 0, kLevels[kOut1]}, {0, 1, kLevels[kOut2]}, {0, 2, kLevels[kOut3]}};
}
// clang-format on

}  // namespace

// The base is pointed at the input mixer, while hostBlockId is still read from the caller's setup.
// There sub is the page's block only if the block is kVedId_PreMixer; otherwise 0 stands for no
// particular page.
zuxveditor_blk_mixer_kitpre::zuxveditor_blk_mixer_kitpre(const vedBlockSetup& setup)
    : zuxveditor_blk_mixer(setup.at(kVornSlot_KitInputMixer), "Pre FX Mixer"),
      hostBlockId(setup.block == kVedId_PreMixer ? setup.sub : 0) {}

void zuxveditor_blk_mixer_kitpre::ve_buildLayout() {
    using namespace pre;
    // Must come before the loop, which would put the general side layout, feedback path included,
    // into the same cells.
    if (ve_isSide() && hostBlockId == kVornSlot_KitInputEffect) return ve_Place(G2, kOnInputPage);
    for (const Source source : {kInput, kFeedback}) {
        const Placement twoRowsEach{.row = 2 * source};
        ve_isCentre() ? ve_Place(G3, centreOf(source), twoRowsEach) : ve_Place(G2, sideOf(source), twoRowsEach);
    }
    if (ve_isSide()) return;
    // Row 4 of the table lies below the two rows that each of the two sources takes.
    for (int n = 0; n < kEffectSendCount; ++n) ve_Place(G3, kBetweenEffects, {.column = n, .firstParam = n});
}

zuxveditor_blk_mixer_kitpost::zuxveditor_blk_mixer_kitpost(const vedBlockSetup& setup)
    : zuxveditor_blk_mixer(setup, kOutputTitle) {}

void zuxveditor_blk_mixer_kitpost::ve_buildLayout() {
    using namespace post;
    if (ve_isSide()) return ve_Place(G2, kSide);
    for (int bus = 0; bus < kBusCount; ++bus) {
        const auto [level, balance] = kCaptions[bus];
        // Each run holds one parameter for each bus, in bus order: bus 2 gets kBusLevel + 2,
        // kBusBalance + 2 and kBusPolarity + 2, all in column 2.
        ve_buildStrip(bus, level, kBusLevel + bus, kBusBalance + bus, kBusPolarity + bus);
        const Cell sends[] = {{0, bus, centred(kFeedbackLevel + bus).named(level)},
                              {1, bus, centred(kFeedbackBalance + bus).named(balance)}};
        ve_Place(G3, sends, {.row = kSendsRow, .dy = kSendsDown});
    }
    // kBusCount is the first column after those of the buses.
    ve_buildStrip(kBusCount, "MAIN OUT", kMainLevel, kMainBalance, kMainPolarity);
    ve_Place(G2, kOutput);
    ve_Place(G3, kLimiter, {.dy = -9});
    ve_Place(G3, kSends, {.row = kSendsRow, .dy = kSendsDown});
    ve_Place(G3, kDelays, {.dy = 45});
}

zuxveditor_blk_mixer_kitsarel::zuxveditor_blk_mixer_kitsarel(const vedBlockSetup& setup)
    : zuxveditor_blk_mixer(setup, kOutputTitle) {}

void zuxveditor_blk_mixer_kitsarel::ve_buildLayout() {
    using namespace sarel;
    if (ve_isSide()) return ve_Place(G2, kSide);
    ve_Place(G3, kSources);
    for (int output = 0; output < kOutputCount; ++output) {
        // Output 2 goes to row 2, beside the sources that feed it, and adds 2 to the parameters of
        // clip, DC blocker and boost.
        ve_Place(G3, output == kOut1 ? kFirstRow : kLaterRow, {.row = output, .firstParam = output});
        // Built directly, since a placement with firstParam would add the output a second time.
        ve_buildControlSet(ve_Cell(G3, output, kLevelColumn), kLevels[output]);
    }
}
