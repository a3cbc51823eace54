// The frame that all audio blocks share, tried on the gain block.
#include <gtest/gtest.h>

#include "engine/support/block_rig.h"
#include "params/gain.h"

using namespace audioblock;
using namespace gainblock;

TEST(Gain, ClipsByItsMode) {
    const struct {
        ClipMode mode;
        Signal in, out;
    } cases[]{
        {kChop, {0.5f, 3, -3}, {0.5f, 1, -1}},
        {kWrap, {1.5f, 2.5f, -1.25f}, {0.5f, 0.5f, -0.25f}},
        {kFold, {1.5f, 2.5f, -1.5f}, {0.5f, 0.5f, -0.5f}},
        {kFoldZ, {1.5f, 3.5f, -1.5f}, {0.5f, 0, -0.5f}},
        {kZero, {1.01f, 0.99f, -2}, {0, 0.99f, 0}},
    };
    for (const auto& [mode, in, expected] : cases) {
        BlockRig gain(kVornType_Gain);
        gain.set(kClipThresh, 0);
        gain.set(kClipMode, double(mode));
        const Signal out = gain.process(in);
        for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-5) << gain.text(kClipMode);
    }
}

TEST(Frame, IoModePicksAmongTheOfferedPorts) {
    BlockRig stereo(kVornType_Gain);
    EXPECT_EQ(stereo.text(kIoMode), "AB->AB (2->2)");
    stereo.set(kIoMode, double(kBToAB));
    const auto out = stereo.process({0.25f}, {0});
    EXPECT_EQ(stereo->portAssign.inA, kPortFilter3 + 1);
    EXPECT_NEAR(out.left[0], 0.25, 1e-6);
    EXPECT_EQ(out.right, out.left);

    BlockRig mono(kVornType_Gain, 44100, BlockRig::kMono);
    EXPECT_EQ(mono.set(kIoMode, double(kBToB)), KIV_OK);
    EXPECT_FLOAT_EQ(mono.get(kIoMode), 4.49f);
}

TEST(Frame, ShortAndLyingChunksLoadOnlyWhatIsThere) {
    BlockRig gain(kVornType_Gain);
    gain.set(kInLevel, 0.5);
    gain.set(kClipThresh, -12);
    const auto chunk = gain.save();
    ASSERT_EQ(chunk.size(), 8 + 4 * size_t(kParamCount));

    BlockRig other(kVornType_Gain);
    EXPECT_EQ(other.load(std::span(chunk).first(7)), KIV_ERR_INVALID_PARAM);
    auto negativeCount = chunk;
    negativeCount[7] = std::byte{0x80};
    EXPECT_EQ(other.load(negativeCount), KIV_OK);
    EXPECT_EQ(other.get(kInLevel), 1);
    EXPECT_EQ(other.load(std::span(chunk).first(8 + 4 * 2)), KIV_OK);
    EXPECT_EQ(other.get(kInLevel), 0.5f);
    EXPECT_EQ(other.get(kClipThresh), 6);
}

TEST(Midi, NotesAndAllNotesOffBecomeEventsOfTheirOwn) {
    const struct {
        int status, data1, data2;
        FourCC code;
        int dataA, dataB;
    } cases[]{
        {0x93, 60, 0, kEvent_NoteOff, 60, 100}, {0x90, 64, 127, kEvent_NoteOn, 64, 127},
        {0x80, 64, 5, kEvent_NoteOff, 64, 5},   {0xB5, 123, 0, kEvent_NoteOffAll, 0xB5, 0},
        {0xB0, 7, 99, kEvent_Midi, 0xB0, 7},
    };
    for (const auto& [status, data1, data2, code, dataA, dataB] : cases) {
        kivMediaEvent event = kivMakeMidiEvent(status, data1, data2);
        kivMediaEventConvert(event);
        EXPECT_EQ(std::tie(event.code, event.dataA, event.dataB, event.dataC), std::tie(code, dataA, dataB, data2));
        EXPECT_FLOAT_EQ(event.valueA, code == kEvent_Midi ? 0 : float(dataB) / 127);
    }
}
