/*
 * Lays out the controls of a patch's voice mode, four of them in the centre column and three in a
 * side column, where the steal order has no cell.
 */
#include "voice/zuxveditor_blk_patchvoice.h"

#include "params/system.h"

using namespace ved;

namespace {

using namespace patchblock;

// clang-format off
constexpr Cell kCentre[] = {
    {0, 0, menu(kVoiceMode, Menu::VoiceMode)}, {0, 2, knob(kVoices)},
    {0, 3, menu(kStealMode, Menu::StealMode)}, {0, 4, menu(kStealOrder, Menu::StealOrder)},
};
constexpr Cell kSide[] = {
    {0, 0, menu(kVoiceMode, Menu::VoiceMode)}, {0, 1, knob(kVoices)}, {0, 2, menu(kStealMode, Menu::StealMode)},
};
// clang-format on

}  // namespace

zuxveditor_blk_patchVoice::zuxveditor_blk_patchVoice(const vedBlockSetup& setup)
    : zuxveditor_blk(setup.named("VOICE MODE")) {
    title = "COMMON VOICE MODE";
}

// The two tables differ in length and so in type; the explicit Layout gives both branches a common
// one.
void zuxveditor_blk_patchVoice::ve_buildLayout() { ve_Place(G2, ve_isCentre() ? Layout(kCentre) : kSide); }
