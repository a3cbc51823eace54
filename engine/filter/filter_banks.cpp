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

// Entry 0 stands for no position, so position 0 is "a1". Branches of four put positions 0 to 3 in
// A and 4 to 7 in B.
constexpr const char* kAbPositions[]{"none", "a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"};
// Positions 0 and 1 come first, 2 and 3 form A, 4 and 5 form B, and the last two run after the
// sum. The names have to follow the numbers in the order below.
constexpr const char* kPreAbPostPositions[]{"none", "pre1", "pre2", "a1", "a2", "b1", "b2", "post1", "post2"};
constexpr VornRackOrder kOrdersOfEight[]{
    kSerialOrder,
    kParallelOrder,
    //              names                flow                          before branches length
    {"AB bus",      kAbPositions,        VornRackOrder::kMonoBranches, 0,     2,       4},
    {"pre AB post", kPreAbPostPositions, VornRackOrder::kMonoBranches, 2,     2,       2},
};
// clang-format on

constexpr auto leadingRows(uint32_t feedFlags) {
    return bankLeadingRows({"flt1 in lev", "flt2 in lev", "flt1 in pan", "flt2 in pan"}, 4, "num filters", feedFlags);
}

constexpr VornBlockType containerType(FourCC code, const char* name) {
    return {code, name, kMaskVoiceFilter, kFigContainer, 0x01000000, kContainerErrors};
}

// What the bank and the block share; they differ in how many children they may hold and in the
// orders on offer.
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

struct vornfflt_fltbank : VornBankBlock<vornfflt_fltbank, fltbank::kParamCount> {
    static constexpr VornBlockType kType = containerType(kVornType_FilterBank, "filter bank");
    // One row name for each of the eight positions that the orders of eight lay out.
    static constexpr auto kParams = join(leadingRows(0), kPositionRows<"1", "2", "3", "4", "5", "6", "7", "8">);
    static constexpr VornBankKind kKind = bankKind(fltbank::kPositions, kOrdersOfEight);
};

// Three positions, with the same orders of three that the configuration containers use. Unlike the
// bank, its leading rows are built with kParmNoDest.
struct vornfflt_fltblock : VornBankBlock<vornfflt_fltblock, fltblock::kParamCount> {
    static constexpr VornBlockType kType = containerType(kVornType_FilterBlock, "filter block");
    static constexpr auto kParams = join(leadingRows(kParmNoDest), kPositionRows<"1", "2", "3">);
    static constexpr VornBankKind kKind = bankKind(fltblock::kPositions, kOrdersOfThree);
};

// Accepts the same child types as the other two, and works on the filter buses as they do.
struct vornfflt_fltsplit : VornSplitBlock<vornfflt_fltsplit, VornBuses::Filter, kFilterTypes> {
    static constexpr VornBlockType kType = containerType(kVornType_FilterSplit, "filter split");
};

// Explicit instantiation makes the compiler generate the template's members for each block, though
// no other code here uses them.
template struct VornRegistered<vornfflt_fltbank>;
template struct VornRegistered<vornfflt_fltblock>;
template struct VornRegistered<vornfflt_fltsplit>;
