/*
 * Chooses the editor class for a block and makes the editor. The block's id is looked up first in
 * a short table of fixed editors, which brings its own names; for any other block the engine is
 * asked for type and name, and the type picks a maker from the second table. Both tables hold
 * function pointers of one signature, so an editor learns all it needs from the setup that it is
 * given. The result can be null, and the caller has to expect that.
 */
#include "zuxvedit_factory.h"

#include "ctls/zuxveditor_blk_ctls.h"
#include "efx/zuxveditor_blk_efx.h"
#include "filter/zuxveditor_blk_filter.h"
#include "levels/zuxveditor_blk_iolevels.h"
#include "mixer/zuxveditor_blk_mixer.h"
#include "mod/zuxveditor_blk_mod.h"
#include "mult/zuxveditor_blk_mult_banks.h"
#include "osc/zuxveditor_blk_osc.h"
#include "route/zuxveditor_blk_matrix_route.h"
#include "voice/zuxveditor_blk_patchvoice.h"

namespace {

using Maker = std::unique_ptr<zuxveditor_blk> (*)(const vedBlockSetup&);

// Each instance is an ordinary function with the signature of Maker, which is what lets the tables
// hold different classes side by side. An Editor has to derive from zuxveditor_blk and be
// constructible from a setup.
template <class Editor>
std::unique_ptr<zuxveditor_blk> make(const vedBlockSetup& setup) {
    return std::make_unique<Editor>(setup);
}

// Stands in the table like any other maker, so types without an editor need no special case in the
// lookup.
std::unique_ptr<zuxveditor_blk> none(const vedBlockSetup&) { return nullptr; }

// The name is given here because the engine is not asked about these ids.
struct FixedEditor {
    FourCC id;
    const char* name;
    Maker maker;
};

// An initializer_list only refers to its elements, so a row has to live in a table like the one
// below and should not be copied out of it to be kept.
struct TypeEditor {
    Maker maker;
    std::initializer_list<FourCC> types;
};

// clang-format off
constexpr FixedEditor kFixedEditors[] = {
    {kVedId_AudioIn,  "AUDIO",         make<zuxveditor_blk_iolevels>},
    {kVedId_AudioOut, "AUDIO",         make<zuxveditor_blk_iolevels>},

    {kVedId_AmpMixer, "VAMP MIXER",    make<zuxveditor_blk_mixer_vamp>},
    {kVedId_EnvMixer, "VAMP ENVELOPE", make<zuxveditor_blk_mixer_vamp_env>},
    {kVedId_OscMixer, "OSC MIXER",     make<zuxveditor_blk_mixer_osc>},
    {kVedId_PreMixer, "PRE MIXER",     make<zuxveditor_blk_mixer_kitpre>},
};

// Any other type gets the base editor.
const TypeEditor kTypeEditors[] = {
    {none, {kFourCCNone, kVornType_Trak, kVornType_System, kVornType_MidiCc, kVornType_CtlState, kVornType_CvMods,
            kVornType_VoiceState}},
    {make<zuxveditor_blk_patchVoice>, {kVornType_Patch}},

    // Oscillators.
    {make<zuxveditor_blk_osc_shapetresk>,   {kVornType_OscQuorvelin}},
    {make<zuxveditor_blk_osc_quorvelin_eu>, {kVornType_OscQuorvelinEU}},
    {make<zuxveditor_blk_osc_am4op>,        {kVornType_OscAmoeba}},
    {make<zuxveditor_blk_osc_shapewaves>,   {kVornType_OscShape}},
    {make<zuxveditor_blk_osc_shapewaves2>,  {kVornType_OscShape2}},

    // Filters.
    {make<zuxveditor_blk_filter>,
     {kVornType_OnePole, kVornType_OnePoleVa, kVornType_TwoPole, kVornType_OnePoleDual, kVornType_Svf, kVornType_XPoleSvf,
      kVornType_Ladder, kVornType_DiodeLadder, kVornType_Sk35, kVornType_Biquad, kVornType_Resonator, kVornType_AllPass,
      kVornType_Comb, kVornType_CombLpf, kVornType_DcBlocker, kVornType_Gain, kVornType_Compressor, kVornType_EnvFollow,
      kVornType_Decimator, kVornType_Saturator, kVornType_Shaper, kVornType_Wavefolder, kVornType_RingMath}},
    {make<zuxveditor_blk_filter_tapline>,
     {kVornType_TapLine1, kVornType_TapLine5, kVornType_TapLine8, kVornType_TapLine8F, kVornType_TapLine8X}},
    {make<zuxveditor_blk_filter_bitoffen>, {kVornType_BitMask}},
    {make<zuxveditor_blk_filter_grp2>,     {kVornType_CvMap}},

    // Effects.
    {make<zuxveditor_blk_efx_chorflng>, {kVornType_Chorus, kVornType_Flanger}},
    {make<zuxveditor_blk_efx_delay>,    {kVornType_Delay, kVornType_DelayDual}},
    {make<zuxveditor_blk_efx_reverb>,   {kVornType_Reverb}},

    // Containers.
    {make<zuxveditor_blk_mult_efx_bank16>,     {kVornType_EffectBank}},
    {make<zuxveditor_blk_mult_filt_bank8>,     {kVornType_FilterBank}},
    {make<zuxveditor_blk_mult_filt_block>,     {kVornType_FilterBlock}},
    {make<zuxveditor_blk_mult_lumofilt_block>, {kVornType_FilterLumo, kVornType_FilterConfig}},
    {make<zuxveditor_blk_mult_lumoefx_block>,  {kVornType_EffectLumo, kVornType_EffectConfig}},
    {make<zuxveditor_blk_mult_splitter>,       {kVornType_FilterSplit, kVornType_EffectSplit, kVornType_OscSplit}},

    // Mixers.
    {make<zuxveditor_blk_mixer_vamp>,     {kVornType_Amp}},
    {make<zuxveditor_blk_mixer_osc>,      {kVornType_OscMixer}},
    {make<zuxveditor_blk_mixer_kitpre>,   {kVornType_KitInputMixer}},
    {make<zuxveditor_blk_mixer_kitpost>,  {kVornType_KitMixer}},
    {make<zuxveditor_blk_mixer_kitsarel>, {kVornType_SarelMixer}},

    // Modulators.
    {make<zuxveditor_blk_mod_env>,        {kVornType_EnvAsr, kVornType_EnvAdsr, kVornType_SlopeGen}},
    {make<zuxveditor_blk_mod_lfo>,        {kVornType_Lfo}},
    {make<zuxveditor_blk_mod_random>,     {kVornType_Random}},
    {make<zuxveditor_blk_mod_stepseq>,    {kVornType_StepGen}},
    {make<zuxveditor_blk_mod_portamento>, {kVornType_Portamento}},

    // Controls.
    {make<zuxveditor_blk_ctls>,     {kVornType_Controls, kVornType_ControlsFixed}},
    {make<zuxveditor_blk_ctl_edit>, {kVornType_Control}},

    // Routes.
    {make<zuxveditor_blk_matrix_route>, {kVornType_ModSource, kVornType_Route1x1, kVornType_Route1xN}},
};
// clang-format on

Maker makerOf(FourCC type) {
    // The rows are tried from the top, so a type listed twice would get the maker of the upper
    // row. kVornType_Lfo, for instance, passes all rows down to the modulators and gets
    // zuxveditor_blk_mod_lfo.
    for (const auto& [maker, types] : kTypeEditors)
        if (std::ranges::count(types, type) > 0) return maker;
    // The result is a callable maker in every case, so a type that is new to the engine still gets
    // an editor before it has a row.
    return make<zuxveditor_blk>;
}

}  // namespace

std::unique_ptr<zuxveditor_blk> zuxvedit_CreateBlockEditor(FourCC block, VornPath sub, FourCC context,
                                                           zuxvedit_owner& owner) {
    // These go first, and only the block's id counts: the path is passed on but not compared. The
    // setup carries no type here, unlike the one at the end.
    for (const auto& [id, name, maker] : kFixedEditors)
        if (id == block) return maker({owner, block, sub, context, name});

    const vedEngine engine(owner);
    // A block that does not exist has the type kFourCCNone, which is in the first row of the table
    // and so leads to a null result.
    const FourCC type = engine.blockType(block, sub);
    // A name that cannot be read becomes an empty one and does not prevent the editor.
    return makerOf(type)({owner, block, sub, context, engine.blockName(block, sub).value_or(""), type});
}
