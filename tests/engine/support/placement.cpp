/*
 * Finds a home for a block type by trying the engine rather than a table of rules: first each
 * slot, then the containers that take children, and last the parents that a few types need. The
 * attempts change the engine's kit, and the first one that succeeds gives the address.
 */
#include "engine/support/placement.h"

namespace {

// Those that are heard with the default mixer settings come first.
constexpr FourCC kSlots[]{kVornSlot_Osc1,      kVornSlot_Filter1,   kVornSlot_KitEffect1,  kVornSlot_VoiceMods,
                          kVornSlot_KitMods,   kVornSlot_Amp,       kVornSlot_VoiceRoutes, kVornSlot_KitControls,
                          kVornSlot_Generator, kVornSlot_OscMixer,  kVornSlot_PatchMixer,  kVornSlot_KitInputMixer,
                          kVornSlot_KitMixer,  kVornSlot_Patch,     kVornSlot_Kit,         kVornSlot_Trak,
                          kVornSlot_System,    kVornSlot_SamplePool};

}  // namespace

VornBlockAddress placeBlock(EngineRig& engine, FourCC type) {
    // A slot that already holds the type is used as it is, so its block is not replaced.
    for (const FourCC slot : kSlots)
        if (engine.typeOf({slot}) == type || engine.setType(slot, type) >= 0) return {slot};
    for (const FourCC slot : {kVornSlot_VoiceMods, kVornSlot_KitMods, kVornSlot_KitControls})
        if (const auto child = engine.add({slot}, type); child.path) return child;

    // Each parent is placed by the same search: a ModDest first needs a Route1xN, which in turn
    // needs a Routes.
    switch (type) {
        case kVornType_CvMods: return {placeBlock(engine, kVornType_ModsFixed).slot, 2};
        case kVornType_Route1x1:
        case kVornType_Route1xN: return engine.add(placeBlock(engine, kVornType_Routes), type);
        case kVornType_ModSource: return engine.add(placeBlock(engine, kVornType_RouteMatrix), type);
        case kVornType_ModDest: return engine.add(placeBlock(engine, kVornType_Route1xN), type);
        default: return {};
    }
}
