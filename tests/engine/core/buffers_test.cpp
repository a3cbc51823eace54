// Saving and loading, with bytes that cannot be trusted.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/support/engine_rig.h"
#include "params/filters.h"
#include "params/modulators.h"
#include "params/system.h"

namespace {

using Bytes = EngineRig::Bytes;
constexpr VornBlockAddress kSystem{kVornSlot_System}, kFilter{kVornSlot_Filter1};

struct Buffers : testing::Test {
    Buffers() {
        engine.setType(kFilter.slot, kVornType_Ladder);
        engine.set(kFilter, xladder::kCutoffF, 1234);
        engine.setProp(engine.add({kVornSlot_VoiceMods}, kVornType_Lfo), kVornPropID_Bypass, 1);
        engine.setProp(kSystem, kVornPropID_KitName, 0, "Grüße");
        kit = engine.save();
    }

    // The kit with the word at `offset` after the first `code` replaced.
    Bytes patched(FourCC code, size_t offset, uint32_t word) const {
        // The code must occur in the kit, since an empty match has no front. Offset 0 replaces the
        // code itself, 8 the second word after it.
        Bytes bytes = kit;
        const auto found = std::ranges::search(bytes, std::as_bytes(std::span(&code, 1)));
        std::memcpy(&found.front() + offset, &word, 4);
        return bytes;
    }

    EngineRig engine{48000, {.maxVoices = 4}};
    Bytes kit;
};

TEST_F(Buffers, AKitComesBackWithItsValuesAndItsSound) {
    EngineRig other;
    ASSERT_EQ(other.load(kit), KIV_OK);
    EXPECT_EQ(other.save(), kit);
    EXPECT_NEAR(other.get(kFilter, xladder::kCutoffF), 1234, 0.01);
    EXPECT_EQ(other.getProp({kVornSlot_VoiceMods, 1}, kVornPropID_Bypass), 1);
    engine.noteOn(60);
    other.noteOn(60);
    const auto sound = engine.render(4096);
    // Rules out two silent engines, which would pass the comparison below.
    EXPECT_GT(peak(sound.left), 0.01);
    EXPECT_EQ(other.render(4096), sound);
}

TEST_F(Buffers, PatchesTraksAndBlocksLoadWithoutTheRest) {
    const Bytes patch = engine.save(kVornPropID_PatchBuffer), filter = engine.save(kVornPropID_BlockBuffer, kFilter);
    EngineRig other;
    // The gain and the trak's name lie outside a patch, so they must outlast the two loads.
    other.setType(kVornSlot_KitEffect1, kVornType_Gain);
    other.setProp(kSystem, kVornPropID_TrakName, 0, "mine");
    ASSERT_EQ(other.load(patch, kVornPropID_PatchBuffer), KIV_OK);
    ASSERT_EQ(other.load(filter, kVornPropID_BlockBuffer, {kVornSlot_Filter2}), KIV_OK);
    EXPECT_EQ(other.typeOf({kVornSlot_KitEffect1}), kVornType_Gain);
    EXPECT_NEAR(other.get(kFilter, xladder::kCutoffF), 1234, 0.01);
    EXPECT_NEAR(other.get({kVornSlot_Filter2}, xladder::kCutoffF), 1234, 0.01);
    EXPECT_EQ(other.load(filter, kVornPropID_BlockBuffer, {kVornSlot_Amp}), KIV_ERR_FILE_CHUNKDATABAD);

    ASSERT_EQ(engine.load(other.save(kVornPropID_TrakBuffer), kVornPropID_TrakBuffer), KIV_OK);
    // Loaded after the trak, the kit must leave the trak's name as it is.
    ASSERT_EQ(engine.load(kit), KIV_OK);
    char name[kVornTextSize];
    engine.getProp(kSystem, kVornPropID_TrakName, 0, name);
    EXPECT_STREQ(name, "mine");
}

TEST_F(Buffers, EitherByteOrderIsRead) {
    Bytes filter = engine.save(kVornPropID_BlockBuffer, kFilter);
    // Swapping the bytes of each word gives what a machine of the other byte order would write.
    // The length must be a multiple of 4, or the loop would step past the end.
    for (auto word = filter.begin(); word != filter.end(); word += 4) std::reverse(word, word + 4);
    ASSERT_EQ(engine.load(filter, kVornPropID_BlockBuffer, {kVornSlot_Filter2}), KIV_OK);
    EXPECT_NEAR(engine.get({kVornSlot_Filter2}, xladder::kCutoffF), 1234, 0.01);
}

TEST_F(Buffers, ARefusedLoadGivesItsCodeAndChangesNothing) {
    // The length 0xFFFFFFF0 lies 16 below 2^32, so that adding a position of 16 or more to it in
    // 32 bits would wrap to a small number and slip past a bounds check.
    const struct {
        const char* fault;
        Bytes bytes;
        int code;
    } cases[]{
        {"empty", {}, KIV_ERR_FILE_UNKNOWNTYPE},
        {"a patch", engine.save(kVornPropID_PatchBuffer), KIV_ERR_FILE_UNKNOWNTYPE},
        {"newer", patched("INFO"_cc, 8, 0x00020000), KIV_ERR_FILE_FORMATISNEWER},
        {"unknown type", patched(kVornType_Ladder, 0, "FF??"_cc), KIV_ERR_FILE_CHUNKDATABAD},
        {"type in the wrong slot", patched(kVornType_Ladder, 0, kVornType_Lfo), KIV_ERR_FILE_CHUNKDATABAD},
        {"child of the wrong kind", patched(kVornType_Lfo, 0, kVornType_Ladder), KIV_ERR_FILE_CHUNKDATABAD},
        {"data too long", patched(kVornType_Ladder, 8, 0xFFFFFFF0), KIV_ERR_FILE_CHUNKDATABAD},
    };
    engine.noteOn(60);
    for (const auto& [fault, bytes, code] : cases) EXPECT_EQ(engine.load(bytes), code) << fault;
    // Steps of 7 put the cuts at every place within a 4-byte word, not only between words. The
    // voice started above must still be there after all these refusals.
    for (size_t size = 0; size < kit.size(); size += 7)
        ASSERT_LT(engine.load(Bytes(kit.begin(), kit.begin() + long(size))), 0) << size;
    EXPECT_EQ(engine.save(), kit);
    engine.render(256);
    EXPECT_EQ(engine.voices(), 1);
}

TEST_F(Buffers, ARefusedSystemBlockLeavesTheClockAlone) {
    const Bytes whole = engine.save(kVornPropID_BlockBuffer);
    Bytes empty(whole.begin(), whole.begin() + 24);
    // The block is cut to its first 24 bytes. The size at byte 4 leaves out the first two words,
    // 24 - 8 = 16, and the data size at byte 20 says that nothing follows.
    const uint32_t size = 16, dataSize = 0;
    std::memcpy(&empty[4], &size, 4);
    std::memcpy(&empty[20], &dataSize, 4);

    const VornBlockAddress lfo{kVornSlot_VoiceMods, 1};
    const std::function<int()> refused[]{
        [&] { return engine.load(empty, kVornPropID_BlockBuffer); },
        [&] { return engine.load(whole, kVornPropID_BlockBuffer, lfo); },
        [&] { return engine.setProp(lfo, kVornPropID_ObjID, int32_t(kVornType_System)); },
    };
    double tempo = 90;
    for (const auto& change : refused) {
        // A new tempo each time, 91, 92 and 93, so that a clock put back to an earlier value
        // shows.
        engine.set(kSystem, sysblock::kTempo, ++tempo);
        EXPECT_LT(change(), 0);
        EXPECT_EQ(engine.get(kSystem, sysblock::kTempo), tempo);
    }
    // The buffer was saved before the tempo moved, so this shows that a load that is accepted does
    // set the clock.
    EXPECT_EQ(engine.load(whole, kVornPropID_BlockBuffer), KIV_OK);
    EXPECT_EQ(engine.get(kSystem, sysblock::kTempo), 120);
}

TEST_F(Buffers, RandomDamageIsRefusedOrPlayedSafely) {
    // Default-seeded, so that each run damages the same bytes, at one to eight random places per
    // round.
    std::minstd_rand random;
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = kit;
        for (int i = 0; i <= round % 8; ++i) damaged[random() % damaged.size()] = std::byte(random());
        // Taken anew each round, because a damaged kit that does load becomes the state that the
        // next refusal must keep.
        const Bytes before = engine.save();
        if (engine.load(damaged) < 0) {
            ASSERT_EQ(engine.save(), before);
        }
        engine.noteOn(60);
        ASSERT_TRUE(isFinite(engine.render(256).left));
    }
}

TEST_F(Buffers, NamesAreCutBetweenCharacters) {
    char name[kVornTextSize];
    // The 28 digits and one ü of two bytes make 30 bytes; a cut one byte later would split the
    // second ü and leave invalid UTF-8.
    engine.setProp(kSystem, kVornPropID_KitName, 0, "0123456789012345678901234567üüü");
    engine.getProp(kSystem, kVornPropID_KitName, 0, name);
    EXPECT_STREQ(name, "0123456789012345678901234567ü");
}

}  // namespace
