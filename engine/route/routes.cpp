// The route blocks: 1x1, 1xN, and the mod source and mod destination of which the matrix is made.
#include "route/route_block.h"
#include "route/route_rows.h"

using namespace routerows;

namespace {

constexpr uint32_t kRouteMagic = 0x075AA502, kSourceMagic = 0x075AA571, kDestMagic = 0x07A55A83;
constexpr uint32_t kVersionWithLag = 0x01010000, kVersionWithModifiers = 0x01020000;

constexpr VornFigTypeRule kDestTypes[]{{kVornType_ModDest}};

constexpr VornBlockType routeType(FourCC id, const char* name, uint32_t version, uint32_t flags = 0) {
    return {id, name, kMaskNone, kFigSource | flags, version, kMixerErrors};
}

// The first versions had fewer modes.
float upgradedSetMode(float mode) { return mode > 0 ? mode + 5 : float(routing::kSumRanged); }

}  // namespace

struct vornfmod_rte1x1 final : VornRouteBlockOf<vornfmod_rte1x1, route1x1::kParamCount, VornRouteEnds::Both> {
    using enum route1x1::Param;

    static constexpr auto kType = routeType(kVornType_Route1x1, "route1x1", kVersionWithModifiers);
    static constexpr auto kParams = join(kSource, kDest, kModifier<"src ">, kModifier<"dst ">);
    static constexpr VornRouteLayout kLayout{"r1x1", kRouteMagic, kSourceModifierSelect, kDestZone,
                                             kDestModifierSelect};

    static constexpr uint32_t kVersionWithMute = 0x01000001, kVersionWithAllModes = 0x01000003;

    int FirstStoredRow(uint32_t version) const override { return version < kVersionWithMute ? kSourceZone : kMute; }

    void Upgrade(uint32_t version) override {
        if (version < kVersionWithAllModes) param(kSetMode) = upgradedSetMode(param(kSetMode));
        if (version < kVersionWithLag) RestoreDefaults(kLagUp, kLagDown);
        if (version < kVersionWithModifiers) RestoreDefaults(kSourceModifierSelect, kDestModifierBias);
    }
};

struct vornfmod_rte_target final : VornRouteBlockOf<vornfmod_rte_target, moddest::kParamCount, VornRouteEnds::Dest> {
    using enum moddest::Param;

    static constexpr auto kType = routeType(kVornType_ModDest, "mod destination", kVersionWithModifiers);
    static constexpr auto kParams = join(kGates<"">, kDest, kSpares<5>, kModifier<"">, kSpares<2>);
    static constexpr VornRouteLayout kLayout{
        .tag = "trg", .magic = kDestMagic, .destRow = kZone, .destModifierRow = kModifierSelect};

    void Shred(const VornPass&) override {}  // its parent feeds it

    void Upgrade(uint32_t version) override {
        constexpr uint32_t kVersionWithAllModes = 0x01000001;
        if (version < kVersionWithAllModes) param(kSetMode) = upgradedSetMode(param(kSetMode));
        if (version < kVersionWithLag) RestoreDefaults(kLagUp, kLagDown);
        if (version < kVersionWithModifiers) RestoreDefaults(kLagDown + 1, kParamCount - 1);
    }
};

struct vornfmod_rte_source final
    : VornRouteBlockOf<vornfmod_rte_source, modsource::kParamCount, VornRouteEnds::Source> {
    using enum modsource::Param;

    static constexpr auto kType = routeType(kVornType_ModSource, "mod source", 0x01000100, kFigContainer);
    static constexpr auto kParams = join(kSource, kSpares<5>, kModifier<"">, kSpares<2>);
    static constexpr VornRouteLayout kLayout{"src", kSourceMagic, kModifierSelect};

    VornFigGroupRule GroupRule() const override { return {modsource::kMaxDests, kDestTypes}; }

    void Upgrade(uint32_t version) override {
        if (version < kType.version) RestoreDefaults(kModifierSelect, kParamCount - 1);
    }
};

struct vornfmod_rte1xn final : VornRouteBlockOf<vornfmod_rte1xn, route1xn::kParamCount, VornRouteEnds::Source,
                                                VornOrdered<VornRouteBlock, route1xn::kResetOrder>> {
    using enum route1xn::Param;

    static constexpr auto kType = routeType(kVornType_Route1xN, "route1xN", 0x01010000, kFigContainer);
    static constexpr auto kParams = join(kSource, kSpares<2>, kModifier<"">,
                                         orderRows<route1xn::kMaxDests>("reset order", "num targets", "target order"));
    static constexpr VornRouteLayout kLayout{"r1xN", kSourceMagic, kModifierSelect};

    VornFigGroupRule GroupRule() const override { return {route1xn::kMaxDests, kDestTypes}; }

    void Upgrade(uint32_t version) override {
        if (version < kType.version) RestoreDefaults(kModifierSelect, kModifierBias);
    }
};

static_assert(modsource::kMaxDests <= VornRouteDestOrder::kCapacity &&
                  route1xn::kMaxDests <= VornRouteDestOrder::kCapacity,
              "a route orders all the destinations that it can have");

template struct VornRegistered<vornfmod_rte1x1>;
template struct VornRegistered<vornfmod_rte1xn>;
template struct VornRegistered<vornfmod_rte_source>;
template struct VornRegistered<vornfmod_rte_target>;
