/*
 * Builds the slot table of an engine type and turns it into the slot numbers of an instance.
 * `VornLayout::of` picks the rows, and the constructor derives from them the ids, scope starts and
 * shared row count that the look-ups read. A table lists the patch and voice rows once, and the
 * numbering repeats them for each part by adding a multiple of `rowsPerPart()`. Row order is
 * therefore slot order, and moving a row renumbers the slots after it.
 */
#include "core/slots.h"

namespace {

constexpr VornPortSlots mono(int port, uint32_t word = kSlotMono) { return {{port}, word}; }
// The right channel is the port numbered straight after `left`, so the port numbers of a stereo
// pair must stay adjacent.
constexpr VornPortSlots stereo(int left, uint32_t word = kSlotStereo) { return {{left, left + 1}, word}; }

// clang-format off
constexpr VornSlot kVeltoSlots[]{
    // id                      name                short name  tag     mask                default type
    {kVornSlot_System,         "System",           "system",   "sys",  kMaskNone,          kVornType_System},
    {kVornSlot_SamplePool,     "SampPool",         "samppool", "spol", kMaskNone,          kVornType_SamplePool},

    {kVornSlot_Trak,           "Trak",             "Trak",     "trak", kMaskNone,          kVornType_Trak},
    {kVornSlot_Generator,      "Trak Generator",   "T.Gen",    "tgen", kMaskGenerator,     kVornType_GenNone},

    {kVornSlot_Kit,            "Kit",              "Kit",      "kit",  kMaskNone,          kVornType_Kit},
    {kVornSlot_KitControls,    "Kit Controls",     "K.Ctl",    "kctl", kMaskKitControls,   kVornType_Controls},
    {kVornSlot_KitMods,        "Kit Modulators",   "K.Mod",    "kmod", kMaskKitMods,       kVornType_Mods},
    {kVornSlot_KitRoutes,      "Kit Routes",       "K.Rte",    "krte", kMaskKitRoutes,     kVornType_RouteMatrix},
    {kVornSlot_KitInputEffect, "Kit Input Effect", "K.InFx",   "kinf", kMaskKitEffect,     kVornType_Null, stereo(kPortInput)},
    {kVornSlot_KitInputMixer,  "Kit Input Mixer",  "K.InMix",  "kinm", kMaskKitInputMixer, kVornType_KitInputMixer},
    {kVornSlot_KitEffect1,     "Kit Effect 1",     "K.Efx1",   "kfx1", kMaskKitEffect,     kVornType_Null, stereo(kPortEffect1)},
    {kVornSlot_KitEffect2,     "Kit Effect 2",     "K.Efx2",   "kfx2", kMaskKitEffect,     kVornType_Null, stereo(kPortEffect2)},
    {kVornSlot_KitEffect3,     "Kit Effect 3",     "K.Efx3",   "kfx3", kMaskKitEffect,     kVornType_Null, stereo(kPortEffect3)},
    {kVornSlot_KitMixer,       "Kit Mixer",        "K.Mix",    "kmix", kMaskKitMixer,      kVornType_KitMixer},

    {kVornSlot_Patch,          "Patch",            "Patch",    "pch",  kMaskNone,          kVornType_Patch},
    {kVornSlot_PatchControls,  "Patch Controls",   "P.Ctl",    "pctl", kMaskPatchControls, kVornType_Controls},
    {kVornSlot_PatchMods,      "Patch Modulators", "P.Mod",    "pmod", kMaskPatchMods,     kVornType_Mods},
    {kVornSlot_PatchRoutes,    "Patch Routes",     "P.Rte",    "prte", kMaskPatchRoutes,   kVornType_RouteMatrix},
    {kVornSlot_PatchEffect,    "Patch Effect",     "P.Efx",    "pefx", kMaskPatchEffect,   kVornType_Null, stereo(kPortPatchEffect)},
    {kVornSlot_PatchMixer,     "Patch Mixer",      "P.Mix",    "pmix", kMaskPatchMixer,    kVornType_PatchMixer},

    {kVornSlot_VoiceMods,      "Voice Modulators", "V.Mod",    "vmod", kMaskVoiceMods,     kVornType_Mods},
    {kVornSlot_VoiceRoutes,    "Voice Routes",     "V.Rte",    "vrte", kMaskVoiceRoutes,   kVornType_RouteMatrix},
    {kVornSlot_Osc1,           "Oscillator 1",     "V.Osc1",   "osc1", kMaskOsc,           kVornType_OscQuorvelin, mono(kPortOsc1, kSlotMonoOut)},
    {kVornSlot_Osc2,           "Oscillator 2",     "V.Osc2",   "osc2", kMaskOsc,           kVornType_Null, mono(kPortOsc2, kSlotMonoOut)},
    {kVornSlot_Osc3,           "Oscillator 3",     "V.Osc3",   "osc3", kMaskOsc,           kVornType_Null, stereo(kPortOsc3, kSlotStereoOut)},
    {kVornSlot_OscMixer,       "Oscillator Mixer", "V.OMix",   "omix", kMaskOscMixer,      kVornType_OscMixer},
    {kVornSlot_Filter1,        "Filter 1",         "V.Flt1",   "flt1", kMaskVoiceFilter,   kVornType_Null, mono(kPortFilter1)},
    {kVornSlot_Filter2,        "Filter 2",         "V.Flt2",   "flt2", kMaskVoiceFilter,   kVornType_Null, mono(kPortFilter2)},
    {kVornSlot_Filter3,        "Filter 3",         "V.Flt3",   "flt3", kMaskVoiceFilter,   kVornType_Null, stereo(kPortFilter3)},
    {kVornSlot_Amp,            "Voice Amplifier",  "V.Amp",    "vamp", kMaskAmp,           kVornType_Amp},
};
// clang-format on

std::vector<VornSlot> veltoSlots() { return {std::begin(kVeltoSlots), std::end(kVeltoSlots)}; }

// The sarel mixer takes the oscillators as they are, so there is no input mixer.
std::vector<VornSlot> sarelSlots() {
    // A copy, so the edits below leave the shared constant table as it is for the other engine
    // types.
    auto table = veltoSlots();
    // The remaining rows keep their order, which the scope starts depend on. With two kit rows
    // gone, the patch row moves from index 14 to 12, so slot numbers differ between engine types
    // and must come from `find`.
    std::erase_if(
        table, [](const VornSlot& row) { return row.id == kVornSlot_KitInputMixer || row.id == kVornSlot_KitEffect3; });
    // The result is dereferenced unchecked, so the kit mixer row must stay in the table. Only its
    // default type changes.
    std::ranges::find(table, kVornSlot_KitMixer, &VornSlot::id)->defaultType = kVornType_SarelMixer;
    return table;
}

}  // namespace

std::optional<VornLayout> VornLayout::of(const VornInstConfig& config) {
    switch (config.engineType) {
        case kVornEngine_Velto:
        case kVornEngine_Cadrin:
        case kVornEngine_Qu: return VornLayout(config, veltoSlots());
        case kVornEngine_Sarel: return VornLayout(config, sarelSlots());
        default: return std::nullopt;
    }
}

// Counts outside their range are clamped rather than refused: a `partCount` of 0 gives one part.
VornLayout::VornLayout(const VornInstConfig& config, std::vector<VornSlot> rows)
    : engineType(config.engineType),
      partCount(std::clamp(config.partCount, 1, kVornMaxParts)),
      maxVoices(std::clamp(config.maxVoices, 1, kVornMaxVoices)),
      table(std::move(rows)) {
    // Each row moves the end of its scope, which is also the start of the next. This needs the
    // rows grouped by scope, in the order of `VornScope`, with at least one row in each: an empty
    // scope would leave its end at 0.
    for (const VornSlot& slot : table) {
        allIds.push_back(slot.id);
        scopeStarts[size_t(slot.scope()) + 1] = int(allIds.size());
    }
    // Everything before the first patch row exists once per instance: 14 of the 30 rows in the
    // full table, which leaves 16 per part.
    sharedRows = scopeStarts[size_t(VornScope::Patch)];
}

// Takes the part's offset off again. With 14 shared rows and 16 per part, slot 32 belongs to part
// 1 and reads row 16. The slot is not checked, so a -1 from `find` must not get here.
const VornSlot& VornLayout::row(int slot) const { return table[size_t(slot - partOf(slot) * rowsPerPart())]; }

int VornLayout::find(FourCC id, int part) const {
    // An unknown id gives the size of `allIds`, which fails both tests below and ends as -1.
    const auto index = int(std::ranges::find(allIds, id) - allIds.begin());
    if (index < sharedRows) return index;
    return index < int(allIds.size()) && part >= 0 && part < partCount ? index + part * rowsPerPart() : -1;
}

VornLayout::Range VornLayout::range(VornScope scope, int part) const {
    // The comparison relies on patch and voice being the last scopes. In the full table, the patch
    // rows 14 to 20 become slots 30 to 36 for part 1, the end being exclusive.
    const int offset = scope >= VornScope::Patch ? part * rowsPerPart() : 0;
    return {scopeStarts[size_t(scope)] + offset, scopeStarts[size_t(scope) + 1] + offset};
}

std::span<const FourCC> VornLayout::ids(VornScope scope) const {
    // Part 0 has no offset, so its slot numbers are also indices into `allIds`. The span views
    // that vector and must not outlive the layout.
    const auto [first, end] = range(scope);
    return {allIds.begin() + first, allIds.begin() + end};
}
