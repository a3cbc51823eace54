// The containers in which the routes of a kit, a patch or a voice live: the free list, the fixed list and the matrix.
#include "route/route_block.h"

namespace {

constexpr VornParam kUnused = VornParam("spare", 0, 0, 0, 0, [](float) { return VornText("-"); }).readOnly().disabled();
constexpr auto kContainerRows = rows({{"mute all", 0, 1, 0, 1, showSwitch}, kUnused, kUnused, kUnused});

constexpr VornBlockType containerType(FourCC id, const char* name, uint32_t version, uint32_t flags = 0) {
    return {id,          name,
            kMaskRoutes, kFigContainer | flags,
            version,     {KIV_ERR_OBJ_NOT_INITIALIZED, KIV_ERR_VALUE_OUTOFRANGE, KIV_ERR_NOT_FOUND}};
}

VornRouteBlock& asRoute(FIG& block) { return static_cast<VornRouteBlock&>(block); }

// What one route adds to the answer of a list query about `block`.
std::vector<VornBlockAddress> answerOf(VornRouteBlock& route, FourCC query, VornBlockAddress block) {
    using Blocks = std::vector<VornBlockAddress>;
    const Blocks sources{route.source().endpoint.address}, dests = route.destBlocks();
    const Blocks itself{{route.slotID, route.figGroupID}};
    const bool reads = route.source().endpoint.isSet() && sources.front() == block;
    const bool writes = std::ranges::count(dests, block) > 0;
    switch (query) {
        case kVornPropID_SourceBlocks: return sources;
        case kVornPropID_DestBlocks: return dests;
        case kVornPropID_SourcesOfBlock: return writes ? sources : Blocks{};
        case kVornPropID_DestsOfBlock: return reads ? dests : Blocks{};
        case kVornPropID_RoutesFromBlock: return reads ? itself : Blocks{};
        default: return writes ? itself : Blocks{};
    }
}

}  // namespace

// All the blocks below one of these are route blocks.
class VornRouteContainer : public FIG {
public:
    void Init() override {}
    void ChildrenChanged() override { order.reset(children.size()); }
    int LoadChunk(VornChunkReader chunk) override {
        const int result = LoadParamArray(chunk);
        mutedAll = switchedOn(Values()[routelist::kMuteAll]);
        return result;
    }

    void Shred(const VornPass& pass) override {
        if (children.empty()) return;
        if (!resolved) resolveEnds();
        if (!bypassed && !mutedAll) order.forEach([&](int child) { children[child].Shred(pass); });
        modulated.endPass();
    }

    int Event(const kivMediaEvent& event) override {
        switch (event.code) {
            // The ends are looked up by the next render, so that an edit costs nothing in the voices that are silent.
            // Meanwhile the sources hold no block: the one they read may be freed with the copies it was replaced in,
            // and the router asks whether a route reads the keys before the render begins.
            case kEvent_VoiceUpdate:
                resolved = false;
                for (const auto& route : children) asRoute(*route).source().forget();
                return KIV_OK;
            case kEvent_Retire: restoreDests(); return KIV_OK;
            case kEvent_NoteOn: runState = kStageStarted; break;
        }
        return FIG::Event(event);
    }

    int ParamSet(int index, float value) override {
        if (size_t(index) >= table.size()) return type->errors.setIndex;
        if (!std::isfinite(value)) return type->errors.setValue;
        Values()[size_t(index)] = value;
        if (index == routelist::kMuteAll) mutedAll = switchedOn(value);
        return KIV_OK;
    }

    // A muted route leaves its last value standing, but a bypassed one is as if it were not there.
    int pPropSet(VornPath path, FourCC property, int32_t word, const void* data) override {
        if (property == kVornPropID_Bypass && word) restoreDests();
        return FIG::pPropSet(path, property, word, data);
    }

    int PropGet(FourCC property, int32_t& word, void* data) override {
        switch (property) {
            case kVornPropID_SourceBlocks:
            case kVornPropID_DestBlocks:
                return data ? listBlocks(property, {}, *static_cast<VornBlockList*>(data)) : KIV_ERR_INVALID_PARAM;
            case kVornPropID_SourcesOfBlock:
            case kVornPropID_DestsOfBlock:
            case kVornPropID_RoutesFromBlock:
            case kVornPropID_RoutesToBlock: {
                auto* const query = static_cast<VornRouteQuery*>(data);
                return query ? listBlocks(property, query->block, query->found) : KIV_ERR_INVALID_PARAM;
            }
            default: return FIG::PropGet(property, word, data);
        }
    }

protected:
    using FIG::FIG;

private:
    void restoreDests() {
        if (!resolved && !modulated.empty()) resolveEnds();
        modulated.restore();
    }

    void resolveEnds() {
        ++engine->copyEdits;  // the chains are made anew, which routes that stand write
        modulated.clear();
        for (const auto& route : children) {
            VornModSource& source = asRoute(*route).source();
            source.resolve(*route);
            route->ForEach([&](FIG& part) {
                if (!asRoute(part).hasDest()) return;
                modulated.add(part, asRoute(part).dest());
                asRoute(part).dest().askOfStep(source.followsStep());
            });
        }
        // A route that reads a block which others write finds their values in place.
        for (const auto& route : children) {
            VornModSource& source = asRoute(*route).source();
            source.pendingWrites = modulated.writes(source.resolvedBlock());
        }
        resolved = true;
    }

    int listBlocks(FourCC query, VornBlockAddress block, VornBlockList& list) {
        std::vector<VornBlockAddress> found;
        order.forEach([&](int child) {
            std::ranges::copy(answerOf(asRoute(children[child]), query, block), std::back_inserter(found));
        });
        vornfmod_rte_FillList(list, found);
        return KIV_OK;
    }

    // A sub-block reads these first, beside the FIG's last members (`children`, `bypassed`).
    bool resolved = false;  // the pointers of the routes and of `modulated` hold
    bool mutedAll = false;  // the row "mute all", as a render reads it
    VornModDestCache modulated;

protected:
    VornRouteOrder order;
};

struct vornfmod_routes final
    : VornBlock<vornfmod_routes, routelist::kParamCount, VornOrdered<VornRouteContainer, routelist::kResetOrder>> {
    static constexpr VornFigTypeRule kRouteTypes[]{{kVornType_Route1x1},
                                                   {kVornType_Route1xN, routelist::kMaxRoutes1xN}};

    static constexpr auto kType = containerType(kVornType_Routes, "routes", 0x01000001);
    static constexpr auto kParams =
        join(kContainerRows, orderRows<routelist::kPositions>("reset pos", "num routes", "position"));

    VornFigGroupRule GroupRule() const override { return {routelist::kMaxRoutes, kRouteTypes}; }
};

struct vornfmod_routesfixed final : VornBlock<vornfmod_routesfixed, routesfixed::kParamCount, VornRouteContainer> {
    static constexpr VornFigTypeRule kRouteTypes[]{{kVornType_Route1x1}};

    static constexpr auto kType = containerType(kVornType_RoutesFixed, "routesf", 0x01000000, kFigFixed);
    static constexpr auto kParams = kContainerRows;

    void Init() override {
        for (int i = 0; i < routesfixed::kRoutes; ++i) AddChild(kVornType_Route1x1);
    }

    VornFigGroupRule GroupRule() const override { return {routesfixed::kRoutes, kRouteTypes}; }
};

struct vornfmod_routematrix final : VornBlock<vornfmod_routematrix, routematrix::kParamCount, VornRouteContainer> {
    static constexpr VornFigTypeRule kRouteTypes[]{{kVornType_ModSource}};

    static constexpr auto kType = containerType(kVornType_RouteMatrix, "routez", 0x01000000);
    static constexpr auto kParams = kContainerRows;

    VornFigGroupRule GroupRule() const override { return {routematrix::kMaxRoutes, kRouteTypes}; }

    int pParamSet(VornPath path, int index, float value) override {
        return Find(path) ? FIG::pParamSet(path, index, value) : KIV_ERR_INVALID_PARAM;
    }

    int pParamGet(VornPath path, int index, float& value, VornText* text) override {
        return Find(path) ? FIG::pParamGet(path, index, value, text) : KIV_ERR_INVALID_PARAM;
    }

    // Each level takes one type only, so an add need not name it. A delete without a number takes the last child.
    int pPropSet(VornPath path, FourCC property, int32_t word, const void* data) override {
        FIG* const block = Find(path);
        if (!block) return KIV_ERR_INVALID_PARAM;
        if (block->type->figFlags & kFigContainer) {
            const int count = block->children.size();
            if (property == kVornPropID_GroupAdd) return path ? addDest(*block) : AddChild(kVornType_ModSource);
            if (property == kVornPropID_GroupDelete)
                return word > count ? KIV_ERR_INVALID_PARAM : block->RemoveChild((word > 0 ? word : count) - 1);
        }
        return VornRouteContainer::pPropSet(path, property, word, data);
    }

    int pPropGet(VornPath path, FourCC property, int32_t& word, void* data) override {
        if (!Find(path)) return KIV_ERR_INVALID_PARAM;
        if (path || property != kVornPropID_RouteDestList) return FIG::pPropGet(path, property, word, data);
        if (!data) return KIV_ERR_INVALID_PARAM;

        VornRouteOptionList list;
        if (word >= 1 && word <= children.size()) {
            for (const auto& dest : children[word - 1].children)
                list.options.push_back(asRoute(*dest).dest().endpoint.describe(*dest));
        }
        return answer(data, list);
    }

private:
    int addDest(FIG& route) {
        int total = 0;
        for (const auto& each : children) total += each->children.size();
        return total < routematrix::kMaxDests ? route.AddChild(kVornType_ModDest) : KIV_ERR_NOMORE_INSTANCES;
    }
};

template struct VornRegistered<vornfmod_routes>;
template struct VornRegistered<vornfmod_routesfixed>;
template struct VornRegistered<vornfmod_routematrix>;
