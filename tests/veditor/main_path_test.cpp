// A new user's first sound, made with the mouse alone.
#include "ctl/zuxi_valuecontrol.h"
#include "params/filters.h"
#include "params/mixers.h"
#include "params/modulators.h"
#include "params/routes.h"
#include "patch_editor_fixture.h"
#include "route/zuxveditor_blk_matrix_route.h"
#include "support/gallery.h"
#include "zuxz_menus.h"

namespace {

using Block = zuxveditor_blk;
using Route = zuxveditor_blk_matrix_route;

// The level and the brightness of a note and its tail, slice by slice.
using Sound = std::vector<float>;

// The largest difference in dB. What lies 50 dB below the peak does not count.
float distance(const Sound& a, const Sound& b) {
    // With peaks of -10 and -14 the floor is -60. A slice at -58 against one at -90 then differs
    // by 2 dB, and -70 against -90 by nothing.
    const float floor = std::max(std::ranges::max(a), std::ranges::max(b)) - 50;
    float largest = 0;
    // Both sounds must have the same length, as they do when they come from listen: 8 slices with
    // 2 values each.
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(std::max(a[i], floor) - std::max(b[i], floor)));
    return largest;
}

// A step must move at least one value by more than the first; a return to an earlier state must
// keep all of them within less than the second.
constexpr float kAudibleDb = 1, kSameDb = 0.1f;

class MainPathTest : public PatchEditorTest {
protected:
    // Holds a note for five slices, 0.4 s, and follows its tail for three more. The answer
    // alternates between level and brightness.
    Sound listen() {
        constexpr int kSlices = 8, kHeldSlices = 5;
        constexpr double kSliceSeconds = 0.08, kLongestTailSeconds = 8;
        app->bridge().allNotesOff();
        // The result is dropped. This only lets earlier notes and echoes die away, so that they do
        // not colour the measurement.
        app->render(kLongestTailSeconds);
        app->noteOn(57);
        Sound sound;
        for (int slice = 0; slice < kSlices; ++slice) {
            if (slice == kHeldSlices) app->noteOff(57);
            auto audio = app->render(kSliceSeconds);
            float* samples = audio.getWritePointer(0);
            // The first pass measures the samples as they are. They are then replaced by their
            // differences, which weigh high frequencies more, so the second pass measures
            // brightness.
            for (int pass = 0; pass < 2; ++pass) {
                sound.push_back(juce::Decibels::gainToDecibels(audio.getRMSLevel(0, 0, audio.getNumSamples())));
                std::adjacent_difference(samples, samples + audio.getNumSamples(), samples);
                // adjacent_difference keeps the first sample unchanged, which would count as a
                // jump from zero.
                samples[0] = 0;
            }
        }
        return sound;
    }

    // Each step is compared with the one before it, so the test must put a first sound into the
    // list before it calls this.
    void expectToHear(const char* step) {
        const Sound now = listen();
        EXPECT_GT(distance(now, heard.back()), kAudibleDb) << step;
        heard.push_back(now);
    }

    Block& first() const { return *editorsIn(kVedCentre).at(0); }
    Block& last() const { return *editorsIn(kVedCentre).back(); }

    static zux& controlOf(const Block& block, int index) {
        // Only the index is compared, not the block, so the first row that has it and a control
        // wins.
        for (const auto& row : block.ve_getRows())
            if (row.index == index && row.control) return *row.control;
        throw std::runtime_error("no control for parameter " + std::to_string(index));
    }

    // The last one of that name, in the sub-menu whose title ends so.
    void chooseRouteEnd(FourCC menuId, const juce::String& group, const juce::String& parameter) {
        // The predicate first notes the wanted child when it is given the group, and later says
        // yes to that child. This relies on a group being offered before its children. A later
        // match replaces an earlier one.
        const zux_listitem* wanted = nullptr;
        choose(find(last(), menuId), [&](const zux_listitem& item) {
            if (item.getText().contains(group))
                for (int i = 0; i < item.getChildCount(); ++i)
                    if (item.getItemAt(i)->getText() == parameter) wanted = item.getItemAt(i);
            return &item == wanted;
        });
    }

    // The limit of 100 keeps a button that stays enabled from hanging the test.
    int stepAll(FourCC button) {
        int steps = 0;
        for (; steps < 100 && find(button).isEnabled(); ++steps) click(button);
        return steps;
    }

    std::vector<Sound> heard;
};

TEST_F(MainPathTest, ASoundIsBuiltUndoneRedoneSavedAndFoundAgain) {
    loadPreset("INIT");
    takeLog();
    heard.push_back(listen());
    ASSERT_GT(std::ranges::max(heard.front()), -40);

    click(kOsc2Page);
    ASSERT_EQ(first().ve_getType(), kVornType_Null);
    chooseId(find(first(), Block::kTypeMenuId), kVornType_OscShape);
    expectToHear("a second oscillator");

    click(kFilter1Page);
    chooseId(find(first(), Block::kTypeMenuId), kVornType_Svf);
    expectToHear("another filter");
    drag(controlOf(first(), svf2pole::kCutoffS), -8, 30);
    expectToHear("its cutoff");

    click(kModsPage);
    chooseText(find(zuxvedit::kCentreAddMenu), "add : LFO");
    // The path is kept to find the LFO's name again after the restart.
    const VornPath lfo = last().ve_getSub();
    chooseId(find(last(), Block::kBlockMenuId), Block::kRenameItem);
    enter({"shimmer"});
    EXPECT_TRUE(last().ve_getTitle().endsWith("shimmer"));

    click(kMatrixPage);
    choose(find(zuxvedit::kCentreAddMenu), [](auto&) { return true; });
    chooseId(find(last(), Block::kBlockMenuId), Route::kAddDestItem);
    chooseRouteEnd(Route::kSourceMenuId, "shimmer", "output");
    chooseRouteEnd(Route::kDestMenuId, "Filter 1", "cutoff(s)");
    expectToHear("the LFO on the cutoff");
    saveToGallery(*app, "pages/main-path");

    click(kEffect1Page);
    chooseId(find(first(), Block::kTypeMenuId), kVornType_Delay);
    drag(controlOf(*editorsIn(kVedRight).at(0), kitmixer::kBusLevel + int(kitbus::kEffect1)), 60, -60);
    expectToHear("an effect");

    click(kFilter1Page);
    click(find(first(), Block::kBypassId));
    expectToHear("the filter bypassed");

    const int steps = stepAll(zuxvedit::kUndo);
    // Twelve edits led here, from the oscillator type to the bypass, so edits and undo steps do
    // not pair one to one.
    EXPECT_EQ(steps, 10);
    EXPECT_LT(distance(listen(), heard.front()), kSameDb);
    // The last step undone was the first edit, and the editor must have turned to the page where
    // it was made.
    EXPECT_TRUE(find(kOsc2Page).isOn());
    EXPECT_EQ(stepAll(zuxvedit::kRedo), steps);
    EXPECT_LT(distance(listen(), heard.back()), kSameDb);

    chooseId(find(zuxvedit::kSaveMenu), zuxz_savemenu::kSaveAs);
    enter({"My First"});
    // From here on, name and sound can only come from what was stored; the list of sounds heard
    // belongs to the test and survives.
    restart();
    EXPECT_EQ(app->patches().getName(), "My First");
    EXPECT_LT(distance(listen(), heard.back()), kSameDb);
    EXPECT_EQ(engine().text(kVornSlot_VoiceMods, lfo, kVornPropID_Name), "shimmer");
    EXPECT_THAT(takeLog(), Not(testing::HasSubstr("KIVERR")));
}

}  // namespace
