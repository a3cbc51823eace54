#include "patch_editor_fixture.h"
#include "support/gallery.h"

using testing::HasSubstr;

namespace {

class PagesTest : public PatchEditorTest {
protected:
    // Clicks each tab of a bar in turn. The side bars are made anew with each centre tab.
    void forEachTab(FourCC barId, const std::function<void(int)>& visit) {
        auto& bar = find<zux_view>(barId);
        for (int i = bar.getChildCount(); i-- > 0;) {
            press(*bar.getChildAt(i)).release();
            ASSERT_EQ(bar.getValue(), float(i));
            visit(i);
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
                forEachTab(zuxvedit::kLeftTabs, [&](int) { expectStacked(kVedLeft); });
                forEachTab(zuxvedit::kRightTabs, [&](int) { expectStacked(kVedRight); });
                atEachCentreTab(fourCCText(button.id).substr(2) + "-" + button.text + "-" + std::to_string(tab));
            });
        }
    }
};

TEST_F(PagesTest, EveryTabOpensForEveryFactoryKit) {
    ASSERT_EQ(zuxvedit_FocusButtons().size(), 17u);
    takeLog();
    visitEveryPage([&](const juce::String& name) { saveToGallery(*app, "pages/" + name); });
    app->patches().clearSearch();
    for (int position = 0; position < app->patches().getNumPresets(); ++position) {
        SCOPED_TRACE(app->patches().getPresetAt(position).name);
        ASSERT_GE(app->patches().selectPresetAt(position), 0);
        visitEveryPage([](auto&) {});
        ASSERT_THAT(takeLog(), Not(HasSubstr("KIVERR")));
    }
}

}  // namespace
