// No page of the patch editor shows the program's own workings: codes, error numbers, untranslated keys or the marks
// of the engine's tables. The block editors are walked in every slot by the every-editor test.
#include "support/shown_words.h"
#include "patch_editor_fixture.h"

using testing::IsEmpty;

namespace {

TEST_F(PatchEditorTest, NoPageShowsTheProgramsOwnWords) {
    for (const std::string preset : {"Ostrevan", "Bare Saw"}) {
        loadPreset(preset);
        for (const FourCC barId : {zuxvedit::kCentreTabs, zuxvedit::kLeftTabs, zuxvedit::kRightTabs}) {
            for (int tab = 0; tab < find<zux_view>(barId).getChildCount(); ++tab) {
                zux& chosen = *find<zux_view>(barId).getChildAt(tab);
                SCOPED_TRACE(preset + ", tab " + chosen.getText().toStdString());
                click(chosen);
                EXPECT_THAT(internalWordingIn(*app->topDialog()), IsEmpty());
            }
        }
    }
}

}  // namespace
