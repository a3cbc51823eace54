// The filter bank, the filter block and the filter split.
#include "filter/bank.h"

namespace {

// clang-format off
constexpr VornFigTypeRule kFilterTypes[]{
    {kVornType_OnePole}, {kVornType_TwoPole}, {kVornType_OnePoleDual}, {kVornType_OnePoleVa}, {kVornType_Svf},
    {kVornType_XPoleSvf}, {kVornType_Ladder}, {kVornType_Biquad}, {kVornType_DiodeLadder}, {kVornType_Sk35},
    {kVornType_Compressor}, {kVornType_Shaper}, {kVornType_Resonator}, {kVornType_Decimator}, {kVornType_RingMath},
    {kVornType_Saturator}, {kVornType_Wavefolder}, {kVornType_BitMask}, {kVornType_DcBlocker}, {kVornType_AllPass},
    {kVornType_Gain}, {kVornType_EnvFollow}, {kVornType_TapLine5, 1},
};

constexpr const char* kAbPositions[]{"none", "a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"};
constexpr const char* kPreAbPostPositions[]{"none", "pre1", "pre2", "a1", "a2", "b1", "b2", "post1", "post2"};
constexpr VornRackOrder kOrdersOfEight[]{
    kSerialOrder,
    kParallelOrder,
    //              names                flow                          before branches length
    {"AB bus",      kAbPositions,        VornRackOrder::kMonoBranches, 0,     2,       4},
    {"pre AB post", kPreAbPostPositions, VornRackOrder::kMonoBranches, 2,     2,       2},
};

constexpr auto leadingRows(uint32_t feedFlags) {
    return rows({
        kIoModeRow,
        {"out level", -1, 1, 1, 0.01, showTenthPercent},
        feedRow("flt1 in lev", showTenthPercent, feedFlags), feedRow("flt2 in lev", showTenthPercent, feedFlags),
        feedRow("flt1 in pan", showBalance, feedFlags),         feedRow("flt2 in pan", showBalance, feedFlags),
        orderRow(4),
        VornParam("num filters", 0, 3.9, 0, 0.01).readOnly(),
    });
}
// clang-format on

constexpr VornBlockType containerType(FourCC code, const char* name) {
    return {code, name, kMaskVoiceFilter, kFigContainer, 0x01000000, kContainerErrors};
}

constexpr VornBankKind bankKind(int positions, std::span<const VornRackOrder> orders) {
    return {.buses = VornBuses::Filter,
            .rule = {positions, kFilterTypes},
            .orders = orders,
            .firstPosition = fltbank::kFirstPosition,
            .childCountRow = bank::kNumChildren,
            .laterSlots = {kVornSlot_Filter2, kVornSlot_Filter3},
            .feedPorts = {kPortFilter1, kPortFilter2}};
}

}  // namespace

struct vornfflt_fltbank : VornBlock<vornfflt_fltbank, fltbank::kParamCount, VornBank> {
    static constexpr VornBlockType kType = containerType(kVornType_FilterBank, "filter bank");
    static constexpr auto kParams = join(leadingRows(0), kPositionRows<"1", "2", "3", "4", "5", "6", "7", "8">);
    static constexpr VornBankKind kKind = bankKind(fltbank::kPositions, kOrdersOfEight);

    const VornBankKind& kind() const override { return kKind; }
};

struct vornfflt_fltblock : VornBlock<vornfflt_fltblock, fltblock::kParamCount, VornBank> {
    static constexpr VornBlockType kType = containerType(kVornType_FilterBlock, "filter block");
    static constexpr auto kParams = join(leadingRows(kParmNoDest), kPositionRows<"1", "2", "3">);
    static constexpr VornBankKind kKind = bankKind(fltblock::kPositions, kOrdersOfThree);

    const VornBankKind& kind() const override { return kKind; }
};

struct vornfflt_fltsplit : VornBlock<vornfflt_fltsplit, 1, VornSplit> {
    static constexpr VornBlockType kType = containerType(kVornType_FilterSplit, "filter split");

    VornFigGroupRule GroupRule() const override { return {kChildren, kFilterTypes}; }
    VornBuses buses() const override { return VornBuses::Filter; }
};

template struct VornRegistered<vornfflt_fltbank>;
template struct VornRegistered<vornfflt_fltblock>;
template struct VornRegistered<vornfflt_fltsplit>;
