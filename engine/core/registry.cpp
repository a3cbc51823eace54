/*
 * Gathers one row per block type into a single table and looks types up in it by their FourCC. The
 * list below only names the block structs, which stay incomplete here, so this source needs none
 * of their headers. The table is built from the list on first use and then only read; both
 * functions hand out views into it, not copies.
 */
#include "core/registry.h"

// Each `struct name` in the argument list also declares that name, so a block needs no forward
// declaration. A misspelt one therefore still compiles as a new incomplete type, and shows up only
// at link time, when its row() is not found.
template <class... Blocks>
struct VornBlockTypes {
    // Calls row() once for each type, in list order. The array takes its length from the pack, so
    // a new line in the list is enough to enlarge the table.
    static auto rows() { return std::array{VornRegistered<Blocks>::row()...}; }
};

// clang-format off
using AllBlockTypes = VornBlockTypes<
    struct vornfsys_null,

    // Oscillators
    struct vornfosc_shapetresk,
    struct vornfosc_quorvelin_eu,
    struct vornfosc_shapewaves,
    struct vornfosc_shapewaves2,
    struct vornfosc_amoeba,
    struct vornfosc_split,
    struct vornfosc_soundfile,
    struct vornfosc_soundbank,

    // Filters, shapers and dynamics
    struct vornfflt_onepole,
    struct vornfflt_onepoleva,
    struct vornfflt_twopole,
    struct vornfflt_onepoledual,
    struct vornfflt_svf,
    struct vornfflt_xsvf,
    struct vornfflt_xladder,
    struct vornfflt_diodeladder,
    struct vornfflt_sk35,
    struct vornfflt_biquad,
    struct vornfflt_resonator,
    struct vornfflt_allpass,
    struct vornfflt_comb,
    struct vornfflt_comblpf,
    struct vornfflt_dcblock,
    struct vornfflt_shaper,
    struct vornfflt_wavefolder,
    struct vornfflt_saturator,
    struct vornfflt_bitmask,
    struct vornfflt_decimator,
    struct vornfflt_compressor,
    struct vornfflt_ringmath,
    struct vornfflt_gain,

    // Effects
    struct vornfefx_delay,
    struct vornfefx_delaydual,
    struct vornfefx_flanger,
    struct vornfefx_chorus,
    struct vornfefx_delarys,
    struct vornfefx_reverb,
    struct vornfefx_reverbfixed,
    struct vornfefx_twinsweep,
    struct vornfflt_tapline1,
    struct vornfflt_tapline5,
    struct vornfflt_tapline8,
    struct vornfflt_tapline8f,
    struct vornfefx_tapline8x,

    // Filter and effect containers
    struct vornfflt_lumocfg,
    struct vornfflt_filtcfg,
    struct vornfflt_fltbank,
    struct vornfflt_fltblock,
    struct vornfflt_fltsplit,
    struct vornfefx_lumocfg,
    struct vornfefx_efxcfg,
    struct vornfefx_efxbank,
    struct vornfefx_efxsplit,

    // Mixers and the amp
    struct vornfmix_oscmix,
    struct vornfamp_velto,
    struct vornfmix_patchmix,
    struct vornfmix_kitinput,
    struct vornfmix_kit,
    struct vornfmix_sarel,

    // Modulators
    struct vornfmod_mods,
    struct vornfmod_modsfixed,
    struct vornfmod_lfo,
    struct vornfmod_envasr,
    struct vornfmod_envadsr,
    struct vornfmod_random,
    struct vornfmod_stepgen,
    struct vornfmod_slopegen,
    struct vornfmod_portamento,
    struct vornfmod_clock,
    struct vornfmod_vctlstate,
    struct vornfmod_ctlstate,
    struct vornfmod_midicc,
    struct vornfmod_cvmods,
    struct vornfflt_envfollow,
    struct vornfflt_cvmap,

    // Routes and controls
    struct vornfctl_controls,
    struct vornfctl_controlsfixed,
    struct vornfctl_std,
    struct vornfmod_routes,
    struct vornfmod_routesfixed,
    struct vornfmod_routematrix,
    struct vornfmod_rte1x1,
    struct vornfmod_rte1xn,
    struct vornfmod_rte_source,
    struct vornfmod_rte_target,

    // Note generators
    struct vornfgen_none,
    struct vornfgen_arp,
    struct vornfgen_stepseq,
    struct vornfgen_metro,

    // The blocks of the fixed slots
    struct vornfsys_system,
    struct vornfsys_samplepool,
    struct vornftrak_root,
    struct vornfkit_root,
    struct vornfpch_root
>;
// clang-format on

std::span<const VornFigRow> VornFigRegistry() {
    // Being static, the array outlives the call, which keeps the returned span and pointers into
    // it valid. The language also makes its first initialization happen once, even if threads
    // arrive together.
    static const auto registry = AllBlockTypes::rows();
    return registry;
}

const VornFigRow* VornFigRegistry_Find(FourCC type) {
    const auto registry = VornFigRegistry();
    // A linear search that reads `figID` through each row's `type`, so that pointer must not be
    // null in any row. If two rows shared an ID, the earlier in the list would win.
    const auto found = std::ranges::find(registry, type, [](const VornFigRow& row) { return row.type->figID; });
    return found == registry.end() ? nullptr : &*found;
}
