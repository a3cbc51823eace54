#include <set>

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
            expectInside(*block, *block);
        }
    }

    // Each widget lies within its editor, and each one-line label keeps its whole text: JUCE narrows a text to 70 %
    // of its width before it cuts it.
    static void expectInside(const zuxveditor_blk& block, const juce::Component& parent) {
        for (const auto* child : parent.getChildren()) {
            if (!child->isVisible()) continue;
            const auto bounds = block.getLocalArea(&parent, child->getBounds());
            EXPECT_TRUE(block.getLocalBounds().contains(bounds)) << block.ve_getTitle() << ": " << bounds.toString();
            if (const auto* label = dynamic_cast<const juce::Label*>(child)) {
                const auto font = label->getFont();
                const auto area = label->getBorderSize().subtractedFrom(label->getLocalBounds());
                if (area.getHeight() < 2 * font.getHeight()) {
                    EXPECT_LT(font.getStringWidthFloat(label->getText().trim()) * 0.7f, float(area.getWidth()))
                        << block.ve_getTitle() << ": " << label->getText();
                }
            }
            expectInside(block, *child);
        }
    }

    // Calls back at each tab of the centre, and at each tab of the sides while it is on show, with a name for it.
    void visitEveryPage(const std::function<void(const juce::String& name)>& atEachTab) {
        for (const auto& button : zuxvedit_FocusButtons()) {
            SCOPED_TRACE(fourCCText(button.id));
            press(find(button.id)).release();
            ASSERT_EQ(editor->mxve_GetConfig().getFocusId(), button.id);
            forEachTab(zuxvedit::kCentreTabs, [&](int tab) {
                expectStacked(kVedCentre);
                const juce::String page =
                    juce::String(fourCCText(button.id).substr(2)) + "-" + button.text + "-" + juce::String(tab);
                atEachTab(page);
                const auto side = [&](FourCC bar, FourCC context, const char* letter) {
                    forEachTab(bar, [&](int sideTab) {
                        expectStacked(context);
                        atEachTab(page + "-" + letter + juce::String(sideTab) + "-" +
                                  find<zux_view>(bar).getChildAt(sideTab)->getText());
                    });
                };
                side(zuxvedit::kLeftTabs, kVedLeft, "L");
                side(zuxvedit::kRightTabs, kVedRight, "R");
            });
        }
    }
};

// The chosen kits are pictured at every tab: a plain one, a filter container in the second and in the third slot, a
// third filter that is no container, a control on the third effect and one of the kits with the most routes. Few kits
// fill the third filter slot, or route anything to the third effect.
TEST_F(PagesTest, EveryTabOpensForEveryFactoryKit) {
    const std::set<juce::String> pictured{
        "INIT",          "Filter Block Drive Chain", "Filter Split Stereo", "Low Strings at Dusk", "FX Reverb Large",
        "Village Fiddle"};
    ASSERT_EQ(zuxvedit_FocusButtons().size(), 17u);
    takeLog();
    visitEveryPage([&](const juce::String& name) {
        if (!name.contains("-L") && !name.contains("-R")) saveToGallery(*app, "pages/" + name);
    });
    const auto presets = app->allPresets();
    ASSERT_GE(presets.size(), 300u);
    for (const auto& preset : presets) {
        SCOPED_TRACE(preset.name);
        ASSERT_GE(app->patches().selectPresetByID(preset.presetID), 0);
        visitEveryPage([&](const juce::String& name) {
            if (pictured.contains(preset.name)) saveToGallery(*app, "pages/" + preset.name + "/" + name);
        });
        drainMessages();  // JUCE's queue takes quadratic time over a long backlog
        ASSERT_THAT(takeLog(), Not(HasSubstr("KIVERR")));
    }
}

}  // namespace
