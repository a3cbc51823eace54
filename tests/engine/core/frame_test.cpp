// The frame that all audio blocks share, tried on the gain block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/support/block_rig.h"
#include "params/gain.h"

using namespace audioblock;
using namespace gainblock;

TEST(Gain, ClipsByItsMode) {
    // Wrapping keeps the fraction, so 2.5 gives 0.5. Folding mirrors the size at 1 and again at 0:
    // 1.5 gives 2 - 1.5 = 0.5, and 2.5 gives 0.5 as well. kFoldZ mirrors once and stops at 0, so
    // 3.5, at 2 - 3.5 = -1.5, gives 0. kZero mutes whatever is past the threshold.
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
        // A threshold of 0 sets the limit at a level of 1.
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
    // With one input, B takes the place of the block's first input, one port past kPortFilter3,
    // and feeds both outputs.
    EXPECT_EQ(stereo->portAssign.inA, kPortFilter3 + 1);
    EXPECT_NEAR(out.left[0], 0.25, 1e-6);
    EXPECT_EQ(out.right, out.left);

    BlockRig mono(kVornType_Gain, 44100, BlockRig::kMono);
    EXPECT_EQ(mono.set(kIoMode, double(kBToB)), KIV_OK);
    // The mono block accepts the mode but holds it at the top of its own range; 4.49 still rounds
    // to 4, where 4.5 would round to 5.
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
    // Byte 7 is the top byte of the second little-endian word, the count, so 0x80 makes it
    // negative. Such a count loads no rows: the in level stays at its default of 1.
    negativeCount[7] = std::byte{0x80};
    EXPECT_EQ(other.load(negativeCount), KIV_OK);
    EXPECT_EQ(other.get(kInLevel), 1);
    // The count still promises all rows, but only two are there: the in level is read, and the
    // clip threshold keeps its 6.
    EXPECT_EQ(other.load(std::span(chunk).first(8 + 4 * 2)), KIV_OK);
    EXPECT_EQ(other.get(kInLevel), 0.5f);
    EXPECT_EQ(other.get(kClipThresh), 6);
}

// A row that a route or a knob moves glides across the next render along its law: a straight line between the
// law's values at every stretch point, so that no sample strays from the law by more than a stretch's chord, and the
// last sample stands at the target. One straight line across the render would miss by 0.1 to 0.5.
TEST(RowGlide, FollowsTheLawOfTheRowsThatMove) {
    // Both laws run from 0 at 0 to 1 at 1, as 2^6 - 1 = 63 and 2^8 - 1 = 255.
    const auto pow6 = [](double x) { return (std::pow(x + 1, 6) - 1) / 63; };
    const auto pow8 = [](double x) { return (std::pow(x + 1, 8) - 1) / 255; };
    const struct {
        const char* name;
        int row;
        double from, to;
        std::function<std::pair<double, double>(double)> law;  // the row's value to the gains of the two sides
        double chord;                                          // the most that a stretch's chord strays
    } cases[]{
        {"in level", kInLevel, 0.2, 0.9,
         [&](double x) {
             return std::pair{pow6(x), pow6(x)};
         },
         2e-3},
        {"out pan", kOutPan, -0.6, 0.6,
         [&](double x) {
             // Only the side away from the pan is turned down: at 0.6 the left gets pow8(0.4),
             // about 0.054, and the right stays at 1.
             return std::pair{x > 0 ? pow8(1 - x) : 1, x < 0 ? pow8(1 + x) : 1};
         },
         1.2e-2},
        {"out level, panned", kOutLevel, 0.3, 0.8,
         [&](double x) {
             return std::pair{x, x * pow8(0.5)};
         },
         1e-6},
    };
    for (const auto& [name, row, from, to, law, chord] : cases) {
        BlockRig gain(kVornType_Gain);
        if (row == kOutLevel) gain.set(kOutPan, -0.5);
        gain.set(row, from);
        const Signal ones(kVornMaxSubBlock, 1);
        // Settles the gain at its starting value, so that the next render glides from there. With
        // an input of ones the output is the gain itself.
        gain.process(ones, ones);
        gain.set(row, to);
        const StereoSignal glide = gain.process(ones, ones), after = gain.process(ones, ones);
        double strays = 0;
        for (size_t i = 0; i < ones.size(); ++i) {
            // The first of n samples is already 1/n of the way along.
            const auto [left, right] = law(from + (to - from) * double(i + 1) / double(ones.size()));
            strays = std::max({strays, std::abs(glide.left[i] - left), std::abs(glide.right[i] - right)});
        }
        EXPECT_LT(strays, chord) << name;
        const auto [left, right] = law(to);
        EXPECT_NEAR(glide.left.back(), left, 1e-6) << name;
        EXPECT_NEAR(glide.right.back(), right, 1e-6) << name;
        EXPECT_EQ(std::ranges::count(after.left, after.left[0]), std::ssize(after.left)) << name;
        EXPECT_NEAR(after.left[0], left, 1e-6) << name;
    }
}

TEST(Midi, NotesAndAllNotesOffBecomeEventsOfTheirOwn) {
    // A note on with velocity 0 becomes a note off with velocity 100, so its value is 100 / 127,
    // about 0.787, while dataC keeps the 0 that came in. Controller 7 stays a raw message with a
    // value of 0.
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
