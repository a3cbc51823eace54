#include "zuxvedit_factory.h"

#include "efx/zuxveditor_blk_efx.h"
#include "route/zuxveditor_blk_matrix_route.h"
#include "voice/zuxveditor_blk_patchvoice.h"

namespace {

using Maker = std::unique_ptr<zuxveditor_blk> (*)(const vedBlockSetup&);

template <class Editor>
std::unique_ptr<zuxveditor_blk> make(const vedBlockSetup& setup) {
    return std::make_unique<Editor>(setup);
}

std::unique_ptr<zuxveditor_blk> none(const vedBlockSetup&) { return nullptr; }

struct FixedEditor {
    FourCC id;
    const char* name;
    Maker maker;
};

struct TypeEditor {
    Maker maker;
    std::initializer_list<FourCC> types;
};

// clang-format off
constexpr FixedEditor kFixedEditors[] = {
    {kVedId_AudioIn,  "AUDIO",         none},
    {kVedId_AudioOut, "AUDIO",         none},

    {kVedId_AmpMixer, "VAMP MIXER",    none},
    {kVedId_EnvMixer, "VAMP ENVELOPE", none},
    {kVedId_OscMixer, "OSC MIXER",     none},
    {kVedId_PreMixer, "PRE MIXER",     none},
};

// Any other type gets the base editor.
const TypeEditor kTypeEditors[] = {
    {none, {kFourCCNone, kVornType_Trak, kVornType_System, kVornType_MidiCc, kVornType_CtlState, kVornType_CvMods,
            kVornType_VoiceState}},
    {make<zuxveditor_blk_patchVoice>, {kVornType_Patch}},

    // Oscillators.

    // Filters.

    // Effects.
    {make<zuxveditor_blk_efx_chorflng>, {kVornType_Chorus, kVornType_Flanger}},
    {make<zuxveditor_blk_efx_delay>,    {kVornType_Delay, kVornType_DelayDual}},
    {make<zuxveditor_blk_efx_reverb>,   {kVornType_Reverb}},

    // Containers.

    // Mixers.

    // Modulators.

    // Controls.

    // Routes.
    {make<zuxveditor_blk_matrix_route>, {kVornType_ModSource, kVornType_Route1x1, kVornType_Route1xN}},
};
// clang-format on

Maker makerOf(FourCC type) {
    for (const auto& [maker, types] : kTypeEditors)
        if (std::ranges::count(types, type) > 0) return maker;
    return make<zuxveditor_blk>;
}

}  // namespace

std::unique_ptr<zuxveditor_blk> zuxvedit_CreateBlockEditor(FourCC block, VornPath sub, FourCC context,
                                                           zuxvedit_owner& owner) {
    for (const auto& [id, name, maker] : kFixedEditors)
        if (id == block) return maker({owner, block, sub, context, name});

    const vedEngine engine(owner);
    const FourCC type = engine.blockType(block, sub);
    return makerOf(type)({owner, block, sub, context, engine.blockName(block, sub).value_or(""), type});
}
