/*
 * Sends constant signals through containers of effect blocks and works out from the output level
 * which children the signal met, and whether in series, in parallel or on one side only. BankRig
 * builds the container, adds gain children and scales the result so that the left input counts as
 * 1 and the right as 10. Children are numbered from 1 in paths, while the rows that hold their
 * positions count from firstPosition. Other tests cover feeds from earlier slots, the swapping of
 * positions, and loading chunks with unusable values.
 */
#include "engine/effect/effect_rig.h"

using namespace bank;

namespace {

constexpr VornPortSlots kEffectPorts{{kPortEffect3, kPortEffect3 + 1}, kSlotStereo};

// Its children are plain gains, so that what comes out of a constant input tells the way that it took.
struct BankRig : BlockRig {
    explicit BankRig(FourCC type, const VornPortSlots& ports = kStereo, FourCC slot = kVornSlot_Filter3)
        : BlockRig(type, 44100, ports, slot),
          firstPosition(type == kVornType_EffectBank ? int(efxbank::kFirstPosition) : fltbank::kFirstPosition) {
        // A port that a test does not fill itself holds NaN, so reading one by mistake spoils the
        // output and fails the comparison in expectOutput.
        for (int port = kPortEffectBus; port < kPortScratch; ++port) fill(port, NAN);
    }

    // Position 0 leaves the child where AddChild put it, which in a bank is at no position. A
    // failed ASSERT here ends only this helper, not the test that called it.
    void add(float gain, int position = 0) {
        ASSERT_EQ(block->AddChild(kVornType_Gain), KIV_OK);
        const int child = block->children.size();
        set(audioblock::kOutBoost, gain, VornPath(child));
        // The size after adding is the child's number from 1, hence the - 1 for its row.
        if (position) set(firstPosition + child - 1, position);
    }

    void fill(int port, float value) { std::fill_n(ports[size_t(port)], kVornMaxSubBlock, value); }

    // For 1 on the left and 10 on the right.
    void expectOutput(float left, float right = 0) {
        // Inputs of 0.0001 and 0.001 come back as 1 and 10 after the scaling by 10000, so a
        // right-hand result of 60 means a gain of 6 on the right input.
        const auto out = process(Signal(8, 0.0001f), Signal(8, 0.001f));
        EXPECT_NEAR(out.left[7] * 10000, left, 0.01);
        EXPECT_NEAR(out.right[7] * 10000, right, 0.01);
    }

    // May ask for more rows than there are children; the tests expect those to read 0.
    std::vector<float> positions(int count) {
        std::vector<float> values;
        for (int child = 0; child < count; ++child) values.push_back(get(firstPosition + child));
        return values;
    }

    int firstPosition;
};

TEST(Banks, EveryOrderRoutesAsItsPositionsAreNamed) {
    // Sums and products of these gains differ enough to tell the routes apart: 2 and 3 give 6 in
    // series and 5 in parallel.
    constexpr float kGains[]{2, 3, 5, 4, 1.5f, 0.5f};
    constexpr FourCC kBlock = kVornType_FilterBlock, kBank = kVornType_FilterBank, kEffects = kVornType_EffectBank;
    const struct {
        FourCC type;
        int order;
        std::vector<int> positions;  // of the children with those gains
        const char* names;
        // In stereo, some orders give each branch a side. Filter bank order 3 with pre 2, a 3, b 5
        // and post 4 gives 2 * (3 + 5) * 4 = 64 in mono, but 2 * 3 * 4 = 24 on the left and 2 * 5
        // * 4 * 10 = 400 on the right. An empty branch passes its input: effect order 5 with only
        // a gain of 2 in a1 gives 2 + 1 + 1 + 1 = 5 in mono. If no branch has a child, the signal
        // passes once, as "pre1 post4" shows with 6.
        float mono, left, right;
    } kCases[]{
        // clang-format off
        {kBlock,   0, {3, 1, 0},            "3 1 none ",        6,  6,  60},
        {kBlock,   1, {1, 2, 3},            "1 2 3 ",           10, 10, 100},
        {kBlock,   1, {0},                  "none ",            1,  1,  10},
        {kBlock,   2, {1, 2, 3},            "pre A B ",         16, 6,  100},
        {kBlock,   2, {1},                  "pre ",             2,  2,  20},
        {kBlock,   3, {1, 2, 3},            "- - - ",           25, 10, 150},
        {kBank,    1, {8, 1},               "8 1 ",             5,  5,  50},
        {kBank,    2, {1, 4, 5},            "a1 a4 b1 ",        11, 6,  50},
        {kBank,    2, {8},                  "b4 ",              3,  1,  20},
        {kBank,    3, {2, 4, 5, 7},         "pre2 a2 b1 post1 ", 64, 24, 400},
        {kEffects, 0, {16, 1},              "16 1 ",            6,  6,  60},
        {kEffects, 1, {16, 1},              "16 1 ",            5,  5,  50},
        {kEffects, 2, {1, 8, 9},            "a1 a8 b1 ",        11, 11, 110},
        {kEffects, 3, {1, 8, 9},            "a1 a8 b1 ",        11, 6,  50},
        {kEffects, 4, {4, 8, 9, 13},        "pre4 a4 b1 post1 ", 64, 64, 640},
        {kEffects, 4, {1, 16},              "pre1 post4 ",      6,  6,  60},
        {kEffects, 5, {2, 5, 6, 11, 12, 15}, "pre2 a3 b1 c3 d1 post1 ", 13.5f, 8, 55},
        {kEffects, 5, {3},                  "a1 ",              5,  3,  20},
        // clang-format on
    };
    for (const auto& [type, order, positions, names, mono, left, right] : kCases) {
        for (const bool stereo : {false, true}) {
            SCOPED_TRACE(fourCCText(type) + " " + names + std::to_string(order) + (stereo ? " stereo" : " mono"));
            BankRig rig(type, stereo ? BlockRig::kStereo : BlockRig::kMono);
            for (size_t child = 0; child < positions.size(); ++child) rig.add(kGains[child], positions[child]);
            rig.set(kOrder, order);
            rig.expectOutput(stereo ? left : mono, stereo ? right : 0);
            // A position's text depends on the order, so it is read after kOrder is set: filter
            // bank position 8 reads "8" in order 1 and "b4" in order 2.
            std::string shown;
            for (size_t child = 0; child < positions.size(); ++child)
                shown += rig.text(rig.firstPosition + int(child)) + " ";
            EXPECT_EQ(shown, names);
        }
    }
}

TEST(Banks, ABypassedParallelChildPassesTheSignal) {
    for (const FourCC type : {kVornType_FilterBank, kVornType_EffectBank}) {
        BankRig rig(type);
        rig.add(2, 1);
        rig.add(3, 2);
        rig.set(kOrder, fltbank::kParallel);
        rig->pPropSet(2, kVornPropID_Bypass, 1, nullptr);
        // The bypassed gain of 3 counts as 1, so the left is 2 + 1 = 3; a muted child would leave
        // 2.
        rig.expectOutput(3, 30);
    }
}

TEST(Banks, WithOneInputAndTwoOutputsTheChildrenAreMono) {
    BankRig rig(kVornType_EffectBank, kEffectPorts);
    rig->AddChild(kVornType_Reverb);
    rig.set(rig.firstPosition, 1);
    rig.set(fxreverb::kDryLevel, 1, 1);
    rig.set(audioblock::kIoMode, audioblock::kAToAB);
    // The right input's 10 must not appear: both outputs carry the left input.
    rig.expectOutput(1, 1);

    BankRig loaded(kVornType_EffectBank, kEffectPorts);
    loaded.load(rig.save());
    EXPECT_EQ(loaded.text(audioblock::kIoMode), "A->AB (1->2)");
}

TEST(Banks, AChildThatIsDisplacedSwapsOrTakesTheLowestEmptyPosition) {
    BankRig rig(kVornType_FilterBank);
    for (const int position : {2, 1, 5, 0}) rig.add(1, position);
    // Position 1 belongs to the second child, which takes the mover's old position 5 in exchange.
    // A position n reads back as n + 0.5.
    rig.set(rig.firstPosition + 2, 1);
    EXPECT_EQ(rig.positions(5), (std::vector{2.5f, 5.5f, 1.5f, 0.f, 0.f}));
    // The fourth child has no position to give in exchange, so the displaced second child goes to
    // the lowest free one, 3, as 1, 2 and 5 are taken.
    rig.set(rig.firstPosition + 3, 5);
    EXPECT_EQ(rig.positions(5), (std::vector{2.5f, 3.5f, 1.5f, 5.5f, 0.f}));
    EXPECT_EQ(rig.set(rig.firstPosition, 9), KIV_ERR_OBJ_NOT_INITIALIZED);

    // Index 0 removes the last child here: the first three keep their positions and the fourth row
    // falls to 0.
    rig->RemoveChild(0);
    EXPECT_EQ(rig.positions(5), (std::vector{2.5f, 3.5f, 1.5f, 0.f, 0.f}));
    EXPECT_EQ(rig.get(kNumChildren), 3);
    EXPECT_STREQ(rig->ParamInfo(rig.firstPosition + 3).name, "sub f4 pos(n)");
    EXPECT_EQ(rig->ParamInfo(rig.firstPosition + 2).ena, 1);
}

TEST(Banks, FeedsComeOnlyFromEarlierSlots) {
    const struct {
        FourCC type, slot;
        VornPortSlots ports;
        float left, right;
    } kCases[]{
        // The first feed is 100 (and 200 on its right) at half level, panned right; the second 1000 (and 2000).
        {kVornType_FilterBank, kVornSlot_Filter1, BlockRig::kMono, 1, 0},
        {kVornType_FilterBlock, kVornSlot_Filter2, {{kPortFilter3}, kSlotMono}, 17.493f, 0},
        {kVornType_FilterBank, kVornSlot_Filter3, BlockRig::kStereo, 1001, 1060},
        {kVornType_FilterBank, kVornSlot_KitEffect3, kEffectPorts, 1, 10},
        {kVornType_EffectBank, kVornSlot_KitEffect1, kEffectPorts, 1, 10},
        {kVornType_EffectBank, kVornSlot_KitEffect2, kEffectPorts, 1, 110},
        {kVornType_EffectBank, kVornSlot_KitEffect3, kEffectPorts, 1001, 2110},
        {kVornType_EffectBank, kVornSlot_KitEffect3, {{kPortEffect3}, kSlotMono}, 3101, 0},
    };
    // Filter3 in stereo gets both feeds: 1 + 1000 on the left and 10 + 50 + 1000 on the right. The
    // mono effect bank in KitEffect3 folds both sides of its feeds together: 1 + 100 + 3000 =
    // 3101. A filter bank in an effect slot takes no feed.
    for (const auto& [type, slot, ports, left, right] : kCases) {
        SCOPED_TRACE(fourCCText(type) + " in " + fourCCText(slot));
        BankRig rig(type, ports, slot);
        for (const int port : {kPortFilter1, kPortEffect1}) rig.fill(port, 0.01f);
        for (const int port : {kPortFilter2, kPortEffect2}) rig.fill(port, 0.1f);
        rig.fill(kPortEffect1 + 1, 0.02f);
        rig.fill(kPortEffect2 + 1, 0.2f);
        rig.set(kFeed1Level, 0.5);
        rig.set(kFeed1Pan, 1);
        rig.set(kFeed2Level, 1);
        rig.expectOutput(left, right);
        EXPECT_EQ(rig->runState, kStageFinished);
    }
}

TEST(Containers, WildValuesInAChunkDoNoHarm) {
    for (const FourCC type : {kVornType_FilterBank, kVornType_FilterBlock, kVornType_EffectBank, kVornType_FilterSplit,
                              kVornType_FilterLumo, kVornType_EffectConfig}) {
        // NaN, infinity and 3e9 have no int value, so converting them unchecked is undefined; -7
        // and 17 convert, but lie outside the banks' positions.
        for (const float wild : {NAN, INFINITY, 3e9f, -7.f, 17.f}) {
            SCOPED_TRACE(fourCCText(type) + " " + std::to_string(wild));
            BankRig rig(type);
            VornChunkWriter chunk;
            chunk.word(rig->type->version);
            chunk.values(Signal(size_t(rig->ParamCount()), wild));
            ASSERT_EQ(rig->LoadChunk(VornChunkReader(chunk.bytes)), KIV_OK);
            // The child arrives after the values, so positions read from the chunk meet a child
            // only now, before FinishLoad.
            rig->AddChild(rig->GroupRule().types[0].type);
            rig->FinishLoad();
            for (int index = 0; index < rig->ParamCount(); ++index) {
                EXPECT_TRUE(std::isfinite(rig.get(index)));
                // The text itself is not compared; the call only has to cope with the value.
                rig.text(index);
            }
            EXPECT_TRUE(isFinite(rig.process(noise(256))));
            EXPECT_EQ(rig->LoadChunk(VornChunkReader(std::span(chunk.bytes).first(7))), KIV_ERR_INVALID_PARAM);
        }
    }
}

TEST(Splits, EachChildMakesOneSide) {
    using namespace audioblock;
    const struct {
        int mode, children;
        float left, right;
    } kCases[]{
        {kABToAB, 2, 2, 30},       {kABToAB, 1, 2, 10},       {kAToAB, 2, 2, 3}, {kBToAB, 2, 2, 3},
        {kAToA, 2, 5 * 0.707f, 0}, {kAToA, 1, 3 * 0.707f, 0}, {kAToA, 0, 1, 0},
    };
    // The children have gains 2 and 3, and a side without a child passes unchanged: kABToAB with
    // one child gives 2 and 10. kAToA adds both sides at 0.707, so one child gives (2 + 1) *
    // 0.707, but with no children the signal passes at 1.
    for (const FourCC type : {kVornType_FilterSplit, kVornType_EffectSplit}) {
        for (const auto& [mode, children, left, right] : kCases) {
            BankRig rig(type);
            for (int child = 0; child < children; ++child) rig.add(float(2 + child));
            rig.set(kIoMode, mode);
            rig.expectOutput(left, right);
        }
    }
}

}  // namespace
