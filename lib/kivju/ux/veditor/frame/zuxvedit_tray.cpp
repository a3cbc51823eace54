/*
 * Turns one tray into the list of blocks to stack, asking the engine anew on each call. The
 * listing kind picks a lister; the listers share no state, and the one thing written is the
 * remembered choice in the owner's UI settings, reset when it no longer fits. Answers about routes
 * pass through addIfNew, which filters controls and drops repeats, so the order of asking decides
 * the order of showing.
 */
#include "frame/zuxvedit_tray.h"

#include "params/mixers.h"
#include "ved_engine.h"
#include "ved_names.h"
#include "zuxvedit_factory.h"

using namespace vedtray;

namespace {

using Blocks = std::vector<VornBlockAddress>;

constexpr int kNoChoice = -1;
constexpr int kRememberedLevels = 2;

// Walks down from the tray's block by the child index remembered for each parent and context,
// giving one to three blocks. With three children, a stored 1 adds children[1] and the next level
// looks below it; a stored 3 is put back to kNoChoice and ends the walk.
Blocks zuxvedit_tray_potgroups(const zuxvedit_tray& tray, zuxvedit_owner& owner, FourCC context) {
    Blocks blocks{{tray.block, tray.sub}};
    for (int level = 0; level < kRememberedLevels; ++level) {
        const VornPath parent = blocks.back().path;
        const auto key = ved_SubBlockPrefKey(tray.block, parent, context);
        if (key.isEmpty()) break;
        const auto children = vedEngine(owner).childPaths(tray.block, parent);
        const int choice = children.empty() ? kNoChoice : owner.mxve_GetUIInt(key, kNoChoice);
        // The cast makes -1 huge, so this one test catches no choice, a stale index and an empty
        // child list.
        if (size_t(choice) >= children.size()) {
            owner.mxve_SetUIInt(key, kNoChoice);
            break;
        }
        blocks.push_back({tray.block, children[size_t(choice)]});
    }
    return blocks;
}

Blocks zuxvedit_tray_subgrouplist(const zuxvedit_tray& tray, const vedEngine& engine) {
    Blocks blocks;
    for (const VornPath child : engine.childPaths(tray.block, tray.sub)) blocks.push_back({tray.block, child});
    return blocks;
}

Blocks zuxvedit_tray_vampmixers(const zuxvedit_tray& tray, const vedEngine& engine) {
    // Mixer 0 is listed whatever the count says: a count of 3 gives paths 0, 1 and 2, a count of 0
    // just path 0.
    Blocks blocks{{tray.block, 0}, {kVedId_EnvMixer, 0}};
    const int envelopes = int(engine.readParam(tray.block, 0, ampblock::kEnvCount).value);
    for (int i = 1; i < envelopes; ++i) blocks.push_back({kVedId_EnvMixer, VornPath(i)});
    return blocks;
}

void addIfNew(Blocks& blocks, const VornBlockList& answer, zuxvedit_tray_kind::Keep keep) {
    for (const auto& block : std::span(answer.blocks, size_t(answer.count))) {
        const bool isControl = block.slot == kVornSlot_PatchControls || block.slot == kVornSlot_KitControls;
        if (keep != kAll && isControl != (keep == kControls)) continue;
        if (std::ranges::find(blocks, block) == blocks.end()) blocks.push_back(block);
    }
}

Blocks zuxvedit_tray_routeends(const zuxvedit_tray& tray, const vedEngine& engine) {
    Blocks blocks;
    if (const auto answer = engine.record<VornBlockList>(tray.block, tray.sub, tray.kind.question))
        addIfNew(blocks, *answer, tray.kind.keep);
    return blocks;
}

// A search for routes goes one level deeper than one for blocks.
std::vector<VornPath> targetsOf(const zuxvedit_tray& tray, const vedEngine& engine) {
    const FourCC question = tray.kind.question;
    const bool seeksRoutes = question == kVornPropID_RoutesFromBlock || question == kVornPropID_RoutesToBlock;
    std::vector<VornPath> targets;
    if (tray.kind.targets != kMembers) targets.push_back(tray.sub);
    if (tray.kind.targets == kItself) return targets;
    for (const VornPath member : engine.childPaths(tray.block, tray.sub)) {
        // Each member comes directly before its own children, which keeps related answers
        // together.
        targets.push_back(member);
        if (seeksRoutes) std::ranges::copy(engine.childPaths(tray.block, member), std::back_inserter(targets));
    }
    return targets;
}

Blocks zuxvedit_tray_connections(const zuxvedit_tray& tray, const vedEngine& engine) {
    Blocks blocks;
    const auto targets = targetsOf(tray, engine);
    // With the containers in the outer loop, voice answers precede patch and kit answers, and a
    // block found in several keeps its first place. A failed query adds nothing.
    for (const FourCC container : {kVornSlot_VoiceRoutes, kVornSlot_PatchRoutes, kVornSlot_KitRoutes}) {
        for (const VornPath target : targets) {
            VornRouteQuery query{.block = {tray.block, target}};
            if (int32_t unused = 0; engine.propGet(container, 0, tray.kind.question, unused, &query) >= 0)
                addIfNew(blocks, query.found, tray.kind.keep);
        }
    }
    return blocks;
}

}  // namespace

Blocks zuxvedit_tray::fill(zuxvedit_owner& owner, FourCC context) const {
    const vedEngine engine(owner);
    switch (kind.listing) {
        case kPotGroups: return zuxvedit_tray_potgroups(*this, owner, context);
        case kSubGroups: return zuxvedit_tray_subgrouplist(*this, engine);
        case kAmpMixers: return zuxvedit_tray_vampmixers(*this, engine);
        case kRouteEnds: return zuxvedit_tray_routeends(*this, engine);
        case kConnections: return zuxvedit_tray_connections(*this, engine);
        case kSingle: break;
    }
    return {{block, sub}};
}
