#include "patch_editor_fixture.h"
#include "support/gallery.h"

using testing::HasSubstr;

namespace {

class PagesTest : public PatchEditorTest {
protected:
    // Visits the tab that is on show, and then each of the others.
    void forEachTab(FourCC barId, const std::function<void(int)>& visit) {
        auto& bar = find<zux_view>(barId);
        for (int step = 0, shown = int(bar.getValue()); step < bar.getChildCount(); ++step) {
            const int tab = (shown + step) % bar.getChildCount();
            if (step > 0) press(*bar.getChildAt(tab)).release();
            ASSERT_EQ(bar.getValue(), float(tab));
            visit(tab);
        }
    }

    void expectStacked(FourCC context) {
        int bottom = 0;
        for (const auto* block : editorsIn(context)) {
            EXPECT_EQ(block->getDesignBounds().w, context == kVedCentre ? kCentreWidth : kSideWidth);
            EXPECT_GT(block->getDesignBounds().y, bottom);
            bottom = block->getDesignBounds().bottom();
        }
    }

    void visitEveryPage(const std::function<void(const juce::String& name)>& atEachCentreTab) {
        for (const auto& button : zuxvedit_FocusButtons()) {
            SCOPED_TRACE(fourCCText(button.id));
            press(find(button.id)).release();
            ASSERT_EQ(editor->mxve_GetConfig().getFocusId(), button.id);
            forEachTab(zuxvedit::kCentreTabs, [&](int tab) {
                expectStacked(kVedCentre);
                atEachCentreTab(fourCCText(button.id).substr(2) + "-" + button.text + "-" + std::to_string(tab));
                forEachTab(zuxvedit::kLeftTabs, [&](int) { expectStacked(kVedLeft); });
                forEachTab(zuxvedit::kRightTabs, [&](int) { expectStacked(kVedRight); });
            });
        }
    }
};

TEST_F(PagesTest, EveryTabOpensForEveryFactoryKit) {
    ASSERT_EQ(zuxvedit_FocusButtons().size(), 17u);
    takeLog();
    visitEveryPage([&](const juce::String& name) { saveToGallery(*app, "pages/" + name); });
    const auto presets = app->allPresets();
    ASSERT_GE(presets.size(), 300u);
    for (const auto& preset : presets) {
        SCOPED_TRACE(preset.name);
        ASSERT_GE(app->patches().selectPresetByID(preset.presetID), 0);
        visitEveryPage([](auto&) {});
        drainMessages();  // JUCE's queue takes quadratic time over a long backlog
        ASSERT_THAT(takeLog(), Not(HasSubstr("KIVERR")));
    }
}

}  // namespace
