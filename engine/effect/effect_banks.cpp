// The effect bank and the effect split.
#include "filter/bank.h"

namespace {

// clang-format off
constexpr auto allowedTypes(int combs, int lowPassCombs) {
    // The bank and the split both build their lists here, so a type added or removed changes both;
    // only the two comb numbers come from the caller.
    return std::to_array<VornFigTypeRule>({
        {kVornType_Delay}, {kVornType_DelayDual}, {kVornType_Chorus}, {kVornType_Flanger}, {kVornType_Reverb, 2},
        {kVornType_OnePole}, {kVornType_TwoPole}, {kVornType_OnePoleDual}, {kVornType_OnePoleVa}, {kVornType_Svf},
        {kVornType_XPoleSvf}, {kVornType_Ladder}, {kVornType_Biquad}, {kVornType_DiodeLadder}, {kVornType_Sk35},
        {kVornType_Comb, combs}, {kVornType_CombLpf, lowPassCombs},
        {kVornType_Compressor}, {kVornType_Shaper}, {kVornType_Resonator}, {kVornType_Decimator}, {kVornType_RingMath},
        {kVornType_Saturator}, {kVornType_Wavefolder}, {kVornType_BitMask}, {kVornType_DcBlocker}, {kVornType_AllPass},
        {kVornType_Gain}, {kVornType_EnvFollow}, {kVornType_TapLine5, 4},
        {kVornType_FilterBlock, 2}, {kVornType_FilterBank, 2},
    });
}

constexpr auto kBankTypes = allowedTypes(4, 2);
// Both comb numbers follow the split's child count, where the bank fixes them at 4 and 2.
constexpr auto kSplitTypes = allowedTypes(VornSplit::kChildren, VornSplit::kChildren);

// Index 0 is no position and 1 to 16 are places. All three tables hold seventeen names, so an
// index stays in range under another order but means another place: 5 is a5 here, a1 in the next
// table and a3 in the last.
constexpr const char* kAbPositions[]{
    "none", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"};
constexpr const char* kPreAbPostPositions[]{
    "none", "pre1", "pre2", "pre3", "pre4", "a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4",
    "post1", "post2", "post3", "post4"};
constexpr const char* kPreAbcdPostPositions[]{
    "none", "pre1", "pre2", "a1", "a2", "a3", "b1", "b2", "b3", "c1", "c2", "c3", "d1", "d2", "d3", "post1", "post2"};

// The three numbers have to describe the same layout as the row's names; what the branches leave
// of the sixteen places comes after them. For iABCDo, 2 + 4 x 3 = 14 leaves post1 and post2, and
// c1 lies at 2 + 2 x 3 + 1 = 9.
constexpr VornRackOrder kOrders[]{
    kSerialOrder,
    kParallelOrder,
    //               names                  flow                            before branches length
    {"AB stereo",    kAbPositions,          VornRackOrder::kStereoBranches, 0,     2,       8},
    {"AB m/split",   kAbPositions,          VornRackOrder::kMonoBranches,   0,     2,       8},
    {"iABo stereo",  kPreAbPostPositions,   VornRackOrder::kStereoBranches, 4,     2,       4},
    {"iABCDo st/mo", kPreAbcdPostPositions, VornRackOrder::kMonoBranches,   2,     4,       3},
};
// clang-format on

constexpr VornBlockType containerType(FourCC code, const char* name) {
    return {code, name, kMaskEffect, kFigContainer, 0x00700000, kContainerErrors};
}

}  // namespace

struct vornfefx_efxbank : VornBankBlock<vornfefx_efxbank, efxbank::kParamCount> {
    static constexpr VornBlockType kType = containerType(kVornType_EffectBank, "efx bank");
    // The kind below refers to rows by index, so their order matters. The three idle rows hold
    // places: without one, the position rows would move up while kFirstPosition stayed where it
    // was.
    static constexpr auto kParams = join(
        bankLeadingRows({"EFX1 in lev", "EFX2 in lev", "EFX1 in bal", "EFX2 in bal"}, std::size(kOrders), "num fx"),
        rows({kIdleSpare, kIdleSpare, kIdleSpare}),
        kPositionRows<"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16">);
    static constexpr VornBankKind kKind{.buses = VornBuses::Effect,
                                        .rule = {efxbank::kPositions, kBankTypes},
                                        .orders = kOrders,
                                        .firstPosition = efxbank::kFirstPosition,
                                        .childCountRow = efxbank::kChildCount,
                                        .laterSlots = {kVornSlot_KitEffect2, kVornSlot_KitEffect3},
                                        .feedPorts = {kPortEffect1, kPortEffect2}};
};

struct vornfefx_efxsplit : VornSplitBlock<vornfefx_efxsplit, VornBuses::Effect, kSplitTypes> {
    static constexpr VornBlockType kType = containerType(kVornType_EffectSplit, "efx split");
};

// Nothing else here uses the registration templates, so these explicit instantiations are what
// bring their members, static ones included, into being.
template struct VornRegistered<vornfefx_efxbank>;
template struct VornRegistered<vornfefx_efxsplit>;
